// The private room at the table: room number, rules, bird count and hands played, the owner's
// marks, the dismiss vote with its count-down, the final summary and the invitation.
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"

#include "Bridge/MissionWeiXin.h"
#include "GameLib/Game/Game/GameScencePrompt.h"
#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityGeometry.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Widget/MoveExTxtTime.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "engine/nodes/ScreenCapture.h"

#include <algorithm>
#include <array>
#include <string>

using namespace KQMJ;

namespace {

// The layout has rule lines RoomGameRule0 to RoomGameRule7; setPrivateInfo hides and fills them by
// this count.
constexpr int kRuleLines = 8;
constexpr float kDismissHideDelay = 3.0f;
constexpr int kPrivateEndTag = 1;
// Marks the delayed score write on a seat's node, so that a newer room message can cancel the
// pending one.
constexpr int kSeatScoreTag = 41;
constexpr float kSeatScoreDelay = 5.0f;
constexpr float kSeatCheckInterval = 0.1f;
constexpr uint32_t kShownIDOffset = 300000;
constexpr int kShownIDDigits = 6;
constexpr const char* kNameWarning = "255 0 0";
constexpr const char* kNameNormal = "255 255 255";

// The range test comes first because shifting a 32-bit word by 32 or more, or by a negative count,
// is undefined in C++.
bool hasBit(uint32_t dwWord, int iBit)
{
    return iBit >= 0 && iBit < 32 && ((dwWord >> iBit) & 1u) != 0;
}

// Every "#" of the text, in order, takes the next value; values left over are dropped.
std::string fillMarks(const std::string& kText, std::initializer_list<std::string> kValues)
{
    std::string kOut;
    auto it = kValues.begin();
    for (char c : kText) {
        // Once the values run out, further marks are copied as they stand: "#-#" with the single
        // value "7" gives "7-#".
        if (c == '#' && it != kValues.end())
            kOut += *it++;
        else
            kOut += c;
    }
    return kOut;
}

} // namespace

// Bird count for the table display. The first matching entry in table order wins, so a word of
// 0x30 gives 2, and a word with none of the four bits gives 0.
int KQMJGameScence::getRoomBirdCount(uint32_t dwRuleWord)
{
    static constexpr std::array<std::pair<uint32_t, int>, 4> kBirds { { { 0x10, 2 }, { 0x20, 4 }, { 0x40, 6 },
        { 0x40000, 1 } } };
    for (const auto& [dwMask, iCount] : kBirds) {
        if (dwRuleWord & dwMask)
            return iCount;
    }
    return 0;
}

// Bird count for the invitation text. There is no early return, so the last matching entry wins:
// 0x30 gives 4, and 0x40000 overrides the others with 1. No match gives 0.
int KQMJGameScence::getInviteBirdCount(uint32_t dwRuleWord)
{
    static constexpr std::array<std::pair<uint32_t, int>, 6> kBirds { { { 0x10, 2 }, { 0x200, 3 }, { 0x20, 4 },
        { 0x400, 5 }, { 0x40, 6 }, { 0x40000, 1 } } };
    int iBirds = 0;
    for (const auto& [dwMask, iCount] : kBirds) {
        if (dwRuleWord & dwMask)
            iBirds = iCount;
    }
    return iBirds;
}

// Binds the private room's buttons and starts the repeating seat check. The widgets are looked up
// by name from this node, so the layout must be loaded before this runs.
void KQMJGameScence::initPrivate()
{
    registerAction("Button_PrivateWeiXinFriend", &KQMJGameScence::Button_WeiXinFriend);
    registerAction("KQMJButton_PrivateEndWeiXinShare", &KQMJGameScence::Button_WeiXinImagic);
    registerAction("ButtonPlayerHeadClick", &KQMJGameScence::ButtonPlayerHeadClick);
    for (const char* kName : { "Button_PrivateReturnHome", "Button_PrivateReturnHome2" })
        registerAction(kName, &KQMJGameScence::Button_PrivateExit);
    if (engine::Node* pOther = WidgetFun::getChildWidgetByName(this, "HomeOtherPrivatePlane"))
        WidgetFun::setVisible(pOther, "KQMJButton_GameExit", false);
    // Runs ten times a second, so visibility set elsewhere on the widgets it handles lasts at most
    // until the next tick.
    schedule(
        "HidePlayerWhoNoEnter", [this](float fDelta) { HidePlayerWhoNoEnter(fDelta); }, kSeatCheckInterval);
}

// Polls the seats and matches the widgets to who is sitting there, instead of reacting to each
// arrival or departure.
void KQMJGameScence::HidePlayerWhoNoEnter(float)
{
    // A replay's seats are the record's players, not the users at a table.
    if (WidgetFun::getChildWidgetByName(this, "GameRecordControlPlane")
        && WidgetFun::isWidgetVisble(this, "GameRecordControlPlane"))
        return;
    bool bAnyone = false;
    for (auto& pPlayer : m_pPlayer) {
        WidgetFun::setVisible(this, "Player" + std::to_string(pPlayer->getIdex()), pPlayer->hasUserItem());
        bAnyone = bAnyone || pPlayer->hasUserItem();
    }
    // With nobody seated, each seat is shown again rather than leaving an empty table; the bird
    // and multiple labels are hidden in that case.
    if (!bAnyone) {
        for (auto& pPlayer : m_pPlayer)
            WidgetFun::setVisible(this, "Player" + std::to_string(pPlayer->getIdex()), true);
    }
    for (const char* kName : { "ZhaMaShuNum", "BeiShuNum", "ZhaMaShuTxt", "BeiShuTxt" })
        WidgetFun::setVisible(this, kName, bAnyone);
    // The leave and dismiss buttons belong to a private room only.
    if (!WidgetFun::isWidgetVisble(this, "PrivateInfo"))
        return;
    // The zero test keeps an unknown local user from matching an owner ID that is still zero.
    const bool bOwner = selfUserID() != 0 && selfUserID() == m_dwOwnerUserID;
    // A guest may leave only while the table is in the free state; the owner does not get this
    // button.
    const bool bLeave = m_iGameState == KQMJ_STATE_FREE && !bOwner;
    WidgetFun::setVisible(this, "Button_PrivateReturnHome2", bLeave);
    WidgetFun::setVisible(this, "Button_DismissPrivate", true);
}

// Takes a screenshot and shares it. The capture reports through a callback, so the sharing happens
// there and not when this method returns.
void KQMJGameScence::Button_WeiXinImagic(engine::Node*, WidgetUserInfo*)
{
    // The table may be destroyed before the capture finishes. A weak pointer neither keeps it
    // alive nor dangles; the callback gives up when it yields null.
    engine::WeakPtr<engine::Node> pTable(this);
    engine::capture_screen(
        [pTable](bool bOk, const std::string& kPath) {
            auto* pScence = static_cast<KQMJGameScence*>(pTable.get());
            if (!bOk || !pScence)
                return;
            MissionWeiXin::Instance().shareScreenWeiXin(kPath, 0);
        },
        "screenshot.png");
}

// Puts the dismiss vote away at once, without the delay used when a vote ends. The final summary
// calls it first.
void KQMJGameScence::defaultPrivateState()
{
    if (engine::Node* pDismiss = WidgetFun::getChildWidgetByName(this, "PrivateDismissPlane"))
        pDismiss->set_visible(false);
}

// Both return buttons, on the table and on the summary, end up in the common exit handling.
void KQMJGameScence::Button_PrivateExit(engine::Node* pNode, WidgetUserInfo* pUserInfo)
{
    Button_GameExit(pNode, pUserInfo);
}

// The pointer overloads here and below drop a null message and pass anything else to the overload
// taking a reference, which does the work.
void KQMJGameScence::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pRoom)
{
    if (pRoom)
        OnSocketSubPrivateRoomInfo(*pRoom);
}

void KQMJGameScence::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pEnd)
{
    if (pEnd)
        OnSocketSubPrivateEnd(*pEnd);
}

void KQMJGameScence::OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pDismiss)
{
    if (pDismiss)
        OnSocketSubPrivateDismissInfo(*pDismiss);
}

// Clamped before narrowing: a stored 256 becomes 255, whereas a plain cast would give 0, which the
// room handler reads as no multiple set.
uint8_t KQMJGameScence::getStoredMultiple()
{
    return static_cast<uint8_t>(std::min<std::uint32_t>(SaveGlobalData::getInstance().m_dwDiFen, 255));
}

// Same clamp as the multiple. The invitation only tests this for zero or non-zero, so a large
// value must not wrap to 0.
uint8_t KQMJGameScence::getStoredOption()
{
    return static_cast<uint8_t>(std::min<std::uint32_t>(SaveGlobalData::getInstance().m_dwGameType, 255));
}

// Refreshes the whole private display from one room message and answers the server with the
// owner's options. It can run many times in a session, so each step overwrites what an earlier
// message left.
void KQMJGameScence::OnSocketSubPrivateRoomInfo(const CMD_GF_Private_Room_Info& kRoom)
{
    // Kept because the invitation is built later, on a button press, from this copy.
    m_kPrivateRoomInfo = kRoom;
    WidgetFun::setVisible(this, "PrivateInfo", true);
    WidgetFun::setVisible(this, "GoldRoomInfo", false);
    setPrivateInfo(kRoom);
    setPlayCount(static_cast<int>(kRoom.dwPlayCout));
    // Must be stored before the ownership test below, which would otherwise compare against the
    // owner from the previous message.
    m_dwOwnerUserID = kRoom.dwCreateUserID;
    const bool bOwner = selfUserID() != 0 && selfUserID() == m_dwOwnerUserID;

    // Dismissing is offered to everyone once the game has started; the owner also gets it before
    // the first hand is counted.
    bool bDismiss = kRoom.bStartGame != 0;
    if (bOwner) {
        WidgetFun::setText(this, "BeiShuNum", static_cast<int>(getStoredMultiple()));
        bDismiss = bDismiss || kRoom.dwPlayCout == 0;
    }
    // Only an owner with a non-zero stored multiple sends real options. Guests, and an owner
    // without one, send the no-option message with both fields zero.
    if (bOwner && getStoredMultiple() != 0) {
        CMD_C_GameOption kOption { getStoredMultiple(), getStoredOption() };
        SendSocketData(SUB_C_GAME_OPTION, &kOption, sizeof(kOption));
    } else {
        CMD_C_GameOption kNone { 0, 0 };
        SendSocketData(SUB_C_NO_GAME_OPTION, &kNone, sizeof(kNone));
    }

    int iSeated = 0;
    for (auto& pPlayer : m_pPlayer)
        iSeated += pPlayer->hasUserItem() ? 1 : 0;
    // Bit 14 is the table's option rule (the game's), not a bit of the room's rule word.
    const bool bInvite = HaveOptionRule(14) ? (bOwner && kRoom.bStartGame == 0) : iSeated < GAME_PLAYER;
    WidgetFun::setVisible(this, "Button_PrivateWeiXinFriend", bInvite);

    // The three planes can each hold a button of the same name, so the search starts inside each
    // plane; a search from the table would not tell them apart.
    for (const char* kPlane : { "SetExitPlane", "HomeDismissPrivatePlane", "HomeOtherPrivatePlane" }) {
        if (engine::Node* pPlane = WidgetFun::getChildWidgetByName(this, kPlane)) {
            if (engine::Node* pButton = WidgetFun::getChildWidgetByName(pPlane, "Button_DismissPrivate"))
                pButton->set_visible(bDismiss);
        }
    }
    WidgetFun::setVisible(this, "Button_PrivateReturnHome2", !bOwner);
    WidgetFun::setVisible(this, "Button_DismissPrivate", bOwner);

    // Runs for each seat, not just the owner's, so the mark is also removed from a seat the owner
    // no longer holds.
    for (auto& pPlayer : m_pPlayer)
        pPlayer->showFangZhu(pPlayer->hasUserItem() && pPlayer->GetUserID() == m_dwOwnerUserID);

    // Under this rule scores are shown from a base of 1000: a running total of -30 reads 970. The
    // chair count is also limited by the length of the score list received.
    if (HaveOptionRule(2)) {
        const std::size_t nChairs = std::min<std::size_t>(GAME_PLAYER, kRoom.kWinLoseScore.size());
        for (std::size_t c = 0; c < nChairs; ++c) {
            if (KQMJPlayer* pPlayer = getPlayerByChairID(static_cast<int>(c)))
                // In 64 bits: the server's running total may be near the end of int's range.
                WidgetFun::setText(
                    pPlayer->getPlayerNode(), "GoldTxt", static_cast<std::int64_t>(kRoom.kWinLoseScore[c]) + 1000);
        }
    }
    // Here the plain total is written after five seconds. If rule 2 is also on, the seat first
    // shows the total plus 1000 and then changes to the plain one.
    if (HaveOptionRule(4)) {
        const std::size_t nChairs = std::min<std::size_t>(GAME_PLAYER, kRoom.kWinLoseScore.size());
        for (std::size_t c = 0; c < nChairs; ++c) {
            KQMJPlayer* pPlayer = getPlayerByChairID(static_cast<int>(c));
            if (!pPlayer)
                continue;
            // Copied by value for the callback below, since the message reference may no longer be
            // valid when it runs.
            const int iScore = kRoom.kWinLoseScore[c];
            const bool bLocal = pPlayer == m_pLocal;
            engine::Node* pSeat = pPlayer->getPlayerNode();
            // Without this, a write still pending from an earlier message could put an old score
            // on the seat.
            pSeat->stop_action_by_tag(kSeatScoreTag);
            WidgetFun::CallFuncN(
                pSeat, kSeatScoreDelay,
                [iScore, bLocal](engine::Node* pNode) {
                    WidgetFun::setText(pNode, "GoldTxt", iScore);
                    if (bLocal) {
                        if (engine::Node* pGold = WidgetFun::getChildWidget(pNode, "GoldTxt"))
                            pGold->set_position(-10, -33);
                    }
                },
                kSeatScoreTag);
            if (pPlayer->getIdex() == 3) {
                if (engine::Node* pName = WidgetFun::getChildWidget(pSeat, "Name"))
                    pName->set_position(8, -84);
            }
        }
    }
    // The second set of labels copies the text of the first, so this has to follow setPrivateInfo
    // and the owner's multiple above. For a guest it copies whatever BeiShuNum already shows.
    WidgetFun::setText(this, "BeiShuNum2", WidgetFun::getText(this, "BeiShuNum"));
    WidgetFun::setText(this, "RoomID2", WidgetFun::getText(this, "RoomID"));
    WidgetFun::setText(this, "ZhaMaShuNum2", WidgetFun::getText(this, "ZhaMaShuNum"));
}

// Fills the room number, birds, hand counter and rule lines. It reads only the message and the
// option rules, not the stored room copy.
void KQMJGameScence::setPrivateInfo(const CMD_GF_Private_Room_Info& kRoom)
{
    WidgetFun::setText(this, "RoomID", static_cast<int>(kRoom.dwRoomNum));
    WidgetFun::setText(this, "ZhaMaShuNum", getRoomBirdCount(kRoom.bGameRuleIdex));
    // Between hands the counter names the hand about to start: 3 played of 8 reads "4/8". While a
    // hand runs the count is used as it is, and the limit keeps a finished room at "8/8" rather
    // than "9/8".
    uint32_t dwHand = kRoom.dwPlayCout;
    if (kRoom.bStartGame == 0 && dwHand < kRoom.dwPlayTotal)
        dwHand += 1;
    WidgetFun::setPlaceTextKey(
        this, "RoomNum", "Txt", std::to_string(dwHand) + "/" + std::to_string(kRoom.dwPlayTotal));

    // The game type takes the first line unless rule 5 drops it; the rules from the rule word
    // follow.
    std::vector<std::string> kRules;
    if (!HaveOptionRule(5))
        kRules.push_back(utility::getScriptString("KQGameType" + std::to_string(kRoom.cbGameType)));
    getGameRuleStr(kRules, kRoom.bGameRuleIdex);
    // All lines are hidden first, because a shorter list than last time would leave old rules on
    // show.
    for (int i = 0; i < kRuleLines; ++i)
        WidgetFun::setVisible(this, "RoomGameRule" + std::to_string(i), false);
    // The type and the twelve possible rules can make thirteen entries; those past the eighth are
    // not shown.
    for (std::size_t i = 0; i < kRules.size() && i < kRuleLines; ++i) {
        const std::string kName = "RoomGameRule" + std::to_string(i);
        WidgetFun::setVisible(this, kName, true);
        WidgetFun::setText(this, kName, kRules[i]);
    }
}

// Appends one text per set bit, in the order of the list below and not by bit number: a word of
// 0x802 gives MJRule11 and then MJRule1. Rule 6 leaves the list as it was. Used by both the table
// display and the invitation.
void KQMJGameScence::getGameRuleStr(std::vector<std::string>& kList, uint32_t dwRuleWord)
{
    if (HaveOptionRule(6))
        return;
    for (int iBit : { 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14 })
        pushGameRule(kList, dwRuleWord, iBit, true);
}

void KQMJGameScence::pushGameRule(std::vector<std::string>& kList, uint32_t dwRuleWord, int iBit, bool bAllowed)
{
    if (bAllowed && hasBit(dwRuleWord, iBit))
        kList.push_back(utility::getScriptString("MJRule" + std::to_string(iBit)));
}

// Redraws the vote from the full state in each message. Rows fill from the top: those who agreed,
// those who refused, then seated players yet to answer. With four seats, if chair 2 agrees and
// chair 0 refuses, the rows run 2, 0, 1, 3.
void KQMJGameScence::OnSocketSubPrivateDismissInfo(const CMD_GF_Private_Dismiss_Info& kDismiss)
{
    engine::Node* pPlane = WidgetFun::getChildWidgetByName(this, "PrivateDismissPlane");
    if (!pPlane)
        return;
    // Nobody agreeing means there is no vote in progress; the plane stays up three seconds more so
    // that the last state can be read.
    if (kDismiss.dwDissUserCout == 0) {
        WidgetFun::setVisibleByTime(pPlane, kDismissHideDelay, false);
        return;
    }
    // The count-down starts only when the plane first opens. Later votes arrive while it is
    // visible and must not restart the clock.
    if (!pPlane->is_visible()) {
        if (engine::Node* pTime = WidgetFun::getChildWidget(pPlane, "DissPrivateStateWaiteTime")) {
            pTime->stop_all_actions();
            pTime->run_action(MoveExTxtTime::create(static_cast<float>(kDismiss.GetRemainingTime())));
        }
    }
    pPlane->set_visible(true);
    std::array<bool, GAME_PLAYER> bDecided {};
    bool bShowVote = true;
    // Next free row. It is separate from the chair number, and the lambda and both loops after it
    // advance the same counter.
    int k = 0;
    auto line = [&](uint32_t dwChair, const char* kKey) {
        // A chair outside the table (a damaged record) takes no line.
        if (dwChair >= GAME_PLAYER || k >= GAME_PLAYER)
            return;
        KQMJPlayer* pPlayer = getPlayerByChairID(static_cast<int>(dwChair));
        const std::string kName = pPlayer && pPlayer->hasUserItem() ? pPlayer->GetNickName() : std::string();
        WidgetFun::setText(pPlane, "DissPrivateName" + std::to_string(k), kName);
        engine::Node* pState = WidgetFun::getChildWidget(pPlane, "DissPrivateState" + std::to_string(k));
        // The wording is held in the state widget's own user info, under Text0 for agreement and
        // Text1 for refusal.
        WidgetFun::setTextStr(pState, WidgetFun::getWidgetUserInfo(pState, kKey));
        bDecided[dwChair] = true;
        // A local player who has already answered no longer gets the voting buttons.
        if (pPlayer == m_pLocal)
            bShowVote = false;
        ++k;
    };
    // The counts come from the message, so they are capped before they are used to walk the chair
    // lists.
    const uint32_t nAgree = std::min<uint32_t>(kDismiss.dwDissUserCout, PRIVATE_DISMISS_CHAIRS);
    const uint32_t nRefuse = std::min<uint32_t>(kDismiss.dwNotAgreeUserCout, PRIVATE_DISMISS_CHAIRS - 1);
    for (uint32_t i = 0; i < nAgree; ++i)
        line(kDismiss.dwDissChairID[i], "Text0");
    for (uint32_t i = 0; i < nRefuse; ++i)
        line(kDismiss.dwNotAgreeChairID[i], "Text1");
    for (int c = 0; c < GAME_PLAYER && k < GAME_PLAYER; ++c) {
        if (bDecided[c])
            continue;
        // The row is cleared before the seat is checked. An empty chair does not advance the
        // counter, so the next seated player takes this same row.
        WidgetFun::setText(pPlane, "DissPrivateName" + std::to_string(k), std::string());
        WidgetFun::setText(pPlane, "DissPrivateState" + std::to_string(k), std::string());
        KQMJPlayer* pPlayer = getPlayerByChairID(c);
        if (pPlayer && pPlayer->hasUserItem()) {
            WidgetFun::setText(pPlane, "DissPrivateName" + std::to_string(k), pPlayer->GetNickName());
            ++k;
        }
    }
    // Blanks the rows nobody filled, which may still hold names from an earlier vote.
    for (; k < GAME_PLAYER; ++k) {
        WidgetFun::setText(pPlane, "DissPrivateName" + std::to_string(k), std::string());
        WidgetFun::setText(pPlane, "DissPrivateState" + std::to_string(k), std::string());
    }
    WidgetFun::setVisible(pPlane, "PrivateDismissAction", bShowVote);
}

// Fills the final summary, one row per seat, and shows it at once or after the last hand's
// settlement. Rows follow the view order on screen while the message is indexed by chair, so each
// row translates through the player's chair.
void KQMJGameScence::OnSocketSubPrivateEnd(const CMD_GF_Private_End_Info& kEnd)
{
    defaultPrivateState();
    // Each chair owns eight consecutive action values. Checking both sizes here is what keeps the
    // indexing below in range; a message of another shape is logged and dropped, with the vote
    // plane already hidden.
    if (kEnd.lPlayerWinLose.size() != GAME_PLAYER || kEnd.lPlayerAction.size() != GAME_PLAYER * 8) {
        utility::log("pNetInfo->lPlayerWinLose.size() != MAX_PLAYER");
        return;
    }
    engine::Node* pEnd = WidgetFun::getChildWidgetByName(this, "PrivateEndPlane");
    if (!pEnd)
        return;
    int iBestGunner = -1;
    int iBestWinner = -1;
    for (int iView = 0; iView < GAME_PLAYER; ++iView) {
        KQMJPlayer* pPlayer = m_pPlayer[iView].get();
        engine::Node* pRow = WidgetFun::getChildWidget(pEnd, "PrivateEndPlayer" + std::to_string(iView));
        if (!pRow)
            continue;
        const uint16_t wChair = pPlayer->GetChairID();
        // A seat without a valid chair has no values in the message, so its row is hidden and it
        // cannot become a best player.
        if (wChair >= GAME_PLAYER) {
            pRow->set_visible(false);
            continue;
        }
        pRow->set_visible(true);
        const uint32_t dwUserID = pPlayer->GetUserID();
        const std::string kHeadHttp = pPlayer->GetHeadHttp();
        WidgetFun::setText(pRow, "Name", pPlayer->GetNickName());
        WidgetFun::setText(pRow, "ID", static_cast<long long>(dwUserID));
        // Only the first five of the eight values are shown. For chair 2, value 3 is at index 8 *
        // 2 + 3 = 19.
        for (int a = 0; a < 5; ++a)
            WidgetFun::setText(
                pRow, "ActionTxt" + std::to_string(a), static_cast<int>(kEnd.lPlayerAction[8 * wChair + a]));
        WidgetFun::setText(pRow, "TotalScore", kEnd.lPlayerWinLose[wChair]);
        WidgetFun::setVisible(pRow, "FangZhu", dwUserID == m_dwOwnerUserID);
        if (engine::Node* pHead = WidgetFun::getChildWidgetByName(pRow, "Head"); pHead && !kHeadHttp.empty())
            ImagicDownManager::Instance().addDown(pHead, kHeadHttp, static_cast<int>(dwUserID), true);
        // Both marks are cleared on each row, since the winners are known only after the loop and
        // an earlier summary may have left them on.
        WidgetFun::setVisible(pRow, "DaYingJia", false);
        WidgetFun::setVisible(pRow, "ZuiJiaPaoShou", false);
        // The third action value decides this mark. It must be above zero, and the strict
        // comparison leaves a tie with the earlier view.
        const uint8_t cbGun = kEnd.lPlayerAction[8 * wChair + 2];
        if (cbGun > 0 && (iBestGunner < 0 || cbGun > kEnd.lPlayerAction[8 * m_pPlayer[iBestGunner]->GetChairID() + 2]))
            iBestGunner = iView;
        // Same scheme for the winner: only a positive total qualifies, so if no total is above
        // zero nobody is marked.
        const long long lScore = kEnd.lPlayerWinLose[wChair];
        if (lScore > 0 && (iBestWinner < 0 || lScore > kEnd.lPlayerWinLose[m_pPlayer[iBestWinner]->GetChairID()]))
            iBestWinner = iView;
    }
    if (iBestGunner >= 0)
        WidgetFun::setVisible(pEnd, "PrivateEndPlayer" + std::to_string(iBestGunner) + ":ZuiJiaPaoShou", true);
    if (iBestWinner >= 0)
        WidgetFun::setVisible(pEnd, "PrivateEndPlayer" + std::to_string(iBestWinner) + ":DaYingJia", true);

    engine::Node* pJieSuan = WidgetFun::getChildWidgetByName(this, "GameJieSuanNode");
    // The settlement counts as pending while it is visible or while its action tagged 1 is still
    // running, which covers the time before it appears.
    const bool bPending = pJieSuan && (pJieSuan->is_visible() || pJieSuan->has_running_action_with_tag(1));
    // Cancels a delayed opening left by an earlier end message before deciding again.
    pEnd->stop_action_by_tag(kPrivateEndTag);
    if (!bPending) {
        pEnd->set_visible(true);
    } else {
        // The summary waits for the hand's settlement to have been seen.
        const int iTime = static_cast<int>(utility::parseFloat(WidgetFun::getWidgetUserInfo(pJieSuan, "Time")));
        // The wait is the settlement's own Time, cut to whole seconds, plus six: a Time of 2.5
        // gives 8 seconds.
        WidgetFun::CallFuncN(
            pEnd, static_cast<float>(iTime + 6), [](engine::Node* pNode) { pNode->set_visible(true); }, kPrivateEndTag);
    }
    if (HaveOptionRule(8)) {
        WidgetFun::setVisible(pEnd, "Button_PrivateReturnHome", true);
        WidgetFun::setVisible(pEnd, "Button_PrivateAgagin", false);
    }
}

// Builds the title and description of the invitation. The values passed to fillMarks must stay in
// the order of the marks in the script strings, as they are matched by position only.
void KQMJGameScence::getInviteText(std::string& kTitle, std::string& kDescription)
{
    const CMD_GF_Private_Room_Info& kRoom = m_kPrivateRoomInfo;
    // Read from the label, so a room message must have filled it first.
    const std::string kRoomID = WidgetFun::getText(this, "RoomID");
    if (isHZ()) {
        kTitle = fillMarks(utility::getScriptString("HZWeiXinSharTitle"), { kRoomID });
        kDescription = fillMarks(utility::getScriptString("HZWeiXinSharDes"),
            { WidgetFun::getText(this, "BeiShuNum"), std::to_string(getInviteBirdCount(kRoom.bGameRuleIdex)),
                std::to_string(kRoom.dwPlayTotal) });
        kDescription += utility::getScriptString(getStoredOption() ? "HuHuType1" : "HuHuType0");
        return;
    }
    std::vector<std::string> kRules;
    getGameRuleStr(kRules, kRoom.bGameRuleIdex);
    std::string kRuleText;
    // Each rule is followed by a comma, the last one included; with no rules the text is empty.
    for (const std::string& kRule : kRules)
        kRuleText += kRule + ",";
    kDescription = fillMarks(utility::getScriptString("KQWeiXinSharDes"),
        { utility::getScriptString("KQGameType" + std::to_string(kRoom.cbGameType)), std::to_string(kRoom.dwRoomNum),
            std::to_string(kRoom.dwPlayTotal), kRuleText });
    kTitle = utility::getScriptString("KQWeiXinSharTitle") + "-" + kRoomID;
}

// Does nothing outside a game, where there is no room to invite anyone to.
void KQMJGameScence::Button_WeiXinFriend(engine::Node*, WidgetUserInfo*)
{
    if (!IsInGame())
        return;
    std::string kTitle;
    std::string kDescription;
    getInviteText(kTitle, kDescription);
    const std::string kUrl = utility::getScriptString("KQWeiXinSharUrl");
    MissionWeiXin::Instance().shareUrlWeiXin(kUrl, kTitle, kDescription, 0);
}

// Rule 10 shifts the displayed number only: user 1234 is shown from the value 301234, while
// lookups keep the real ID. The sum is taken in 64 bits so that an ID near the top of the 32-bit
// range does not wrap.
std::string KQMJGameScence::getShownUserID(uint32_t dwUserID) const
{
    const uint64_t qwShown = static_cast<uint64_t>(dwUserID) + (HaveOptionRule(10) ? kShownIDOffset : 0);
    return utility::paseInt(static_cast<long long>(qwShown), kShownIDDigits);
}

void KQMJGameScence::ButtonPlayerHeadClick(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const int iUserID = WidgetFun::getUserInfoInt(pUserInfo, "UserID");
    // An empty seat (or a replayed one) carries no user: there is nobody to show.
    GamePlayer* pPlayer = iUserID > 0 ? getBasePlayerByUserID(static_cast<uint32_t>(iUserID)) : nullptr;
    if (!pPlayer || !pPlayer->getUserItem(false))
        return;
    // The user record can be null even here; the address is then passed as empty text and the rest
    // is still shown.
    const tagUserInfo* pInfo = pPlayer->GetUserInfo();
    GameScencePrompt::showIPInfo(pPlayer->GetNickName(), getShownUserID(pPlayer->GetUserID()),
        pInfo ? text_field::read(pInfo->szUserIP) : std::string(), pPlayer->GetHeadHttp(), pPlayer->GetGPS());
}

// Lets the base class take in the account data first, then refreshes what depends on it: the
// distance warning, and in a replay the head pictures.
void KQMJGameScence::onGPAccountInfoHttpIP(TAG_UserIndividual* pUserInfo)
{
    GameBase::onGPAccountInfoHttpIP(pUserInfo);
    if (!pUserInfo)
        return;
    if (HaveOptionRule(17))
        checkPlayerDistance();
    const bool bReplay = WidgetFun::getChildWidgetByName(this, "GameRecordControlPlane")
        && WidgetFun::isWidgetVisble(this, "GameRecordControlPlane");
    if (!bReplay || !m_pGameRecord)
        return;
    const std::string kHeadHttp = text_field::read(pUserInfo->szHeadHttp);
    // Matches record entries by user ID, and the entry's index leads to the seat. There is no
    // early exit, so a user listed twice gets the picture on both seats.
    for (std::size_t i = 0; i < m_pGameRecord->players.size(); ++i) {
        if (m_pGameRecord->players[i].userID != pUserInfo->dwUserID)
            continue;
        KQMJPlayer* pSeat = getRecordPlayer(static_cast<int>(i));
        engine::Node* pHead = pSeat ? WidgetFun::getChildWidgetByName(pSeat->getPlayerNode(), "HeadImagic") : nullptr;
        if (pHead && !kHeadHttp.empty())
            ImagicDownManager::Instance().addDown(pHead, kHeadHttp, static_cast<int>(pUserInfo->dwUserID), true);
    }
}

// Colours the names of seated players by position. The list is gathered first so that empty seats,
// and players whose user data is not there, take no part in the comparison.
void KQMJGameScence::checkPlayerDistance()
{
    std::vector<KQMJPlayer*> kSeated;
    for (auto& pPlayer : m_pPlayer) {
        if (pPlayer->hasUserItem() && pPlayer->GetUserInfo())
            kSeated.push_back(pPlayer.get());
    }
    for (KQMJPlayer* pPlayer : kSeated) {
        const std::string kGPS = pPlayer->GetGPS();
        // A player with no position is warned about straight away; otherwise one match with
        // another seat is enough. The player is left out of the comparison with himself.
        bool bWarn = kGPS.empty();
        for (KQMJPlayer* pOther : kSeated)
            bWarn = bWarn || (pOther != pPlayer && utility::isGPS100In(kGPS, pOther->GetGPS()));
        // The normal colour is written too, so a warning goes away once the next check no longer
        // finds a reason for it.
        WidgetFun::setTextColor(pPlayer->getPlayerNode(), "Name", bWarn ? kNameWarning : kNameNormal);
    }
}
