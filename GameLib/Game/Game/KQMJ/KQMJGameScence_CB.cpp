// The settlement of a hand: the bird animation, one line per seat, title and mascot.
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

using namespace KQMJ;

namespace {

// Right bits in the order their texts are written ("HuRight" + position).
constexpr uint32_t kHuRightBits[19] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x4000, 0x8000,
    0x10000, 0x20000, 0x800, 0x1000, 0x4000000, 0x2000 };

constexpr float kBirdDelay = 1.0f; // the birds appear this long after the end record
constexpr float kBirdStep = 0.4f; // each bird adds this to the panel's delay
// Width over which the birds are spread. The row is centred on x = 0, so it runs from -350 to 350.
constexpr float kBirdRowWidth = 700.0f;

std::string text(const char* kKey)
{
    return ScriptData<std::string>(kKey).Value();
}

engine::Point userPoint(engine::Node* pNode, const char* kKey)
{
    return utility::parsePoint(WidgetFun::getWidgetUserInfo(pNode, kKey));
}

std::string cardFile(const char* kPrefix, uint8_t cbCard)
{
    return KQMJPlayer::getCardImagicFile(kPrefix, cbCard);
}

} // namespace

// Tests the word against the table above and joins the texts of the bits found. The number in the
// key is the place in the table, not the bit number: 0x801 gives "HuRight0" and then "HuRight15",
// since 0x800 stands at place 15. Zero gives an empty string, and a bit missing from the table
// adds nothing.
std::string KQMJGameScence::getStringHuRight(uint32_t dwRight)
{
    std::string kText;
    CChiHuRight kRight;
    kRight.SetRightData(&dwRight, 1);
    // 19 is the length of kHuRightBits; the two have to change together.
    for (int i = 0; i < 19; ++i) {
        if (!(kRight & kHuRightBits[i]).IsEmpty())
            kText += text(("HuRight" + std::to_string(i)).c_str());
    }
    return kText;
}

// Adds one text for each gang among the weaves of iChair and skips other kinds. A gang whose
// provider is iChair itself counts as its own, and isPublic then picks the open or the concealed
// wording; a gang fed by another chair reads "MingGang".
std::string KQMJGameScence::getStringGang(int iChair, const CMD_WeaveItem* pWeave, int iWeaveCount)
{
    std::string kText;
    // The count comes from a server record, so it is clamped to keep the loop inside MAX_WEAVE
    // weaves.
    iWeaveCount = std::clamp(iWeaveCount, 0, static_cast<int>(MAX_WEAVE));
    for (int i = 0; i < iWeaveCount; ++i) {
        const CMD_WeaveItem& kWeave = pWeave[i];
        if (kWeave.weaveKind != ACT_GANG && kWeave.weaveKind != ACT_CS_GANG && kWeave.weaveKind != ACT_BU)
            continue;
        if (kWeave.provideChair == iChair)
            kText += text(kWeave.isPublic ? "ZiMoMingGang" : "AnGang");
        else
            kText += text("MingGang");
    }
    return kText;
}

// Rebuilds the row of bird cards on the settlement panel and puts a tick on each card of value 1,
// 5 or 9. The caller passes a count already cut to 10.
void KQMJGameScence::setJieSuanNiaoCard(engine::Node* pPanel, const uint8_t* pCards, int iCount)
{
    engine::Node* pRow = WidgetFun::getChildWidget(pPanel, "JieSuan_CardNiao");
    if (!pRow)
        return;
    // Clears the cards and ticks of the previous hand, which would otherwise stay under the new
    // ones.
    pRow->remove_all_children();
    const engine::Point kAdd = userPoint(pRow, "JieSuanAddPos");
    for (int i = 0; i < iCount; ++i) {
        engine::Node* pCard = WidgetManager::Instance().createWidget("KQMJ_HAND_0", pRow);
        pCard->set_tag(1);
        pCard->set_local_z_order(i);
        pCard->set_position(kAdd * static_cast<float>(i));
        KQMJPlayer::setCardImagic(pCard, pCards[i], WidgetFun::getWidgetUserInfo(pCard, "MingImagic"));
        // The low four bits are the card's value and the high ones its suit: 0x15 has value 5 and
        // gets a tick, 0x12 has value 2 and gets none.
        const int iValue = pCards[i] & 0x0F;
        if (iValue == 1 || iValue == 5 || iValue == 9) {
            engine::Sprite* pTick = WidgetFun::createSprite("GameKQMJ/play_gou.png");
            if (!pTick)
                continue;
            // The tick hangs on the row, not on the card, so it has its own step of 85: the third
            // bird (i = 2) has its tick at x = 220. A change of JieSuanAddPos does not move the
            // ticks.
            pTick->set_position(static_cast<float>(i * 85 + 50), -30.0f);
            pTick->set_scale(1.5f);
            // Order 10 lies above the cards, whose orders run from 0 to 9 at most.
            pRow->add_child(pTick, 10);
        }
    }
}

namespace {

// The bird nodes of both styles, evenly spread over the row; calls place(node, card, i) for
// each one created.
template <typename Place>
void layBirds(engine::Node* pNode, const char* kSkin, const uint8_t* pCards, int iCount, Place place)
{
    engine::Node* pRow = WidgetFun::getChildWidget(pNode, "NiaoCardAniNode");
    if (!pRow || iCount <= 0)
        return;
    pRow->remove_all_children();
    const float w = userPoint(pRow, "JieSuanAddPos").x;
    // Distance between two bird centres: the width left free is shared among iCount + 1 gaps, and
    // one card width is added. With w = 80 and two birds that is (700 - 160) / 3 + 80 = 260, which
    // puts them at -130 and 130. When the cards are wider than the row the gap turns negative, and
    // they overlap but stay centred.
    const float fGap = (kBirdRowWidth - w * static_cast<float>(iCount)) / static_cast<float>(iCount + 1) + w;
    // Starts half a card left of the row's edge, so that the first step leaves one full gap before
    // the first card.
    float x = -kBirdRowWidth / 2.0f - w / 2.0f;
    for (int i = 0; i < iCount; ++i) {
        x += fGap;
        engine::Node* pBird = WidgetManager::Instance().createWidget(kSkin, pRow);
        pBird->set_tag(1);
        pBird->set_local_z_order(i);
        pBird->set_position(x, 0.0f);
        place(pBird, pCards[i]);
    }
}

// Widget user info holds strings, so times are written as text with three decimals: 1.4 becomes
// "1.400".
std::string seconds(float fTime)
{
    char kText[32];
    std::snprintf(kText, sizeof(kText), "%.3f", static_cast<double>(fTime));
    return kText;
}

} // namespace

// Style 1 plays the birds one after another, each with a card and a bomb. fTime comes in as the
// moment of the first bird and goes out as the moment after the last. With a BombDelay of 0.6 and
// a start at 1.0, two birds begin at 1.0 and 2.0 and fTime ends at 3.0.
void KQMJGameScence::setGameEndNiaoCardAni1(engine::Node* pNode, const uint8_t* pCards, int iCount, float& fTime)
{
    const bool bNoDelay = HaveOptionRule(11);
    layBirds(pNode, "KQMJ_NIAO_CARD_NODE1", pCards, iCount, [&](engine::Node* pBird, uint8_t cbCard) {
        engine::Node* pCard = WidgetFun::getChildWidget(pBird, "KQMJ_NIAO_CARD");
        engine::Node* pBomb = WidgetFun::getChildWidget(pBird, "Bomb");
        const float d = utility::parseFloat(WidgetFun::getWidgetUserInfo(pBird, "BombDelay"));
        // Both delays are stored before ShowAni is run, so that they are in place when the actions
        // start.
        WidgetFun::setWidgetUserInfo(pCard, "ShowDelayTime", seconds(fTime));
        WidgetFun::setWidgetUserInfo(pBomb, "BombDelayTime", seconds(fTime + d));
        KQMJPlayer::setCardImagic(pCard, cbCard, WidgetFun::getWidgetUserInfo(pCard, "MingImagic"));
        WidgetFun::setVisible(pCard, false);
        WidgetFun::setVisible(pBomb, false);
        WidgetFun::runWidgetAction(pCard, "ShowAni");
        WidgetFun::runWidgetAction(pBomb, "ShowAni");
        // Under rule 11 fTime stands still: the birds share one start time, and the settlement
        // panel does not wait for them.
        if (!bNoDelay)
            fTime += d + kBirdStep;
    });
}

// Style 2 has no bomb: each bird gets two pictures of the same card, and fTime grows by kBirdStep
// alone. It is in and out as in style 1, so three birds starting at 1.0 leave it at 2.2.
void KQMJGameScence::setGameEndNiaoCardAni2(engine::Node* pNode, const uint8_t* pCards, int iCount, float& fTime)
{
    const bool bNoDelay = HaveOptionRule(11);
    layBirds(pNode, "KQMJ_NIAO_CARD_NODE2", pCards, iCount, [&](engine::Node* pBird, uint8_t cbCard) {
        engine::Node* pCard = WidgetFun::getChildWidget(pBird, "KQMJ_NIAO_CARD");
        WidgetFun::setWidgetUserInfo(pCard, "ShowDelayTime", seconds(fTime));
        WidgetFun::setWidgetUserInfo(pCard, "Pic1", cardFile("GameKQMJ/2/handmah_", cbCard));
        WidgetFun::setWidgetUserInfo(pCard, "Pic2", cardFile("GameKQMJ/2/mingmah_", cbCard));
        WidgetFun::runWidgetAction(pCard, "ShowAni");
        if (!bNoDelay)
            fTime += kBirdStep;
    });
}

// Starts the birds, queues the panel to appear after them and fills the panel at once while it
// waits. The seats are walked twice, because the second pass words the losers' lines by whether
// any winner drew the card himself, which is known only after the first. The record is read during
// this call alone; the queued callbacks do not hold it.
void KQMJGameScence::showJieSuanInfo(const CMD_S_GameEnd* pGameEnd)
{
    const CMD_S_GameEnd& kEnd = *pGameEnd;
    WidgetFun::setText(this, "BeiShuNum2", WidgetFun::getText(this, "BeiShuNum"));
    WidgetFun::setText(this, "RoomID2", WidgetFun::getText(this, "RoomID"));
    WidgetFun::setText(this, "ZhaMaShuNum2", WidgetFun::getText(this, "ZhaMaShuNum"));

    // The running clock of the settlement. The bird animation moves it on by reference, and the
    // delays below are counted from where it ends.
    float t = kBirdDelay;
    engine::Node* pBirdAni = WidgetFun::getChildWidget(this, "GameEndNiaoCardAni");
    WidgetFun::setVisible(pBirdAni, false);
    // The server's count is cut to 10, and both the animation and the panel's card row use the cut
    // value.
    const int iBirds = std::min<int>(kEnd.birdCount, 10);
    if (iBirds != 0) {
        WidgetFun::setVisibleByTime(pBirdAni, kBirdDelay, true);
        if (HaveOptionRule(12))
            setGameEndNiaoCardAni2(pBirdAni, kEnd.birdCards, iBirds, t);
        else
            setGameEndNiaoCardAni1(pBirdAni, kEnd.birdCards, iBirds, t);
    }
    // From here t is the moment the panel opens: 1.01 without birds, 2.21 after three birds of
    // style 2 played in turn.
    t += 0.01f;
    // Comes before the panel lookup, so the manager hears of the end of the hand even when the
    // scene has no settlement panel.
    if (GameManagerBase* pManager = GameManagerBase::pInstanceBase())
        pManager->OnGameEnd(this, t + 0.5f);

    engine::Node* pPanel = WidgetFun::getChildWidget(this, "GameJieSuanNode");
    if (!pPanel)
        return;
    WidgetFun::setWidgetUserInfo(pPanel, "Time", seconds(t));
    // Tag 1 is the one given to the panel's opening below, so an opening still pending from an
    // earlier hand is dropped before the new one is queued.
    pPanel->stop_action_by_tag(1);
    WidgetFun::CallFuncN(
        pPanel, t, [](engine::Node* pNode) { pNode->set_visible(true); }, 1);
    // The bird animation goes at the same moment as the panel comes.
    WidgetFun::CallFuncN(
        pBirdAni, t, [](engine::Node* pNode) { pNode->set_visible(false); }, 2);
    WidgetFun::CallFuncN(
        this, t + 1.0f, [this](engine::Node*) { upSelfFreeReadState(); }, 3);

    WidgetFun::setText(pPanel, "JieSuan_JuShu", m_iPlayCount);
    setJieSuanNiaoCard(pPanel, kEnd.birdCards, iBirds);

    // Indexed by seat, as m_pPlayer is, while the arrays of the record are indexed by chair.
    int64_t kNet[GAME_PLAYER] {};
    bool kSelfDrawn[GAME_PLAYER] {};
    // A room that never received its multiple plays for the server's base of 1.
    const int64_t lMultiple = getStoredMultiple() != 0 ? getStoredMultiple() : 1;
    bool bAllZero = true;
    for (int i = 0; i < GAME_PLAYER; ++i) {
        KQMJPlayer* pPlayer = m_pPlayer[i].get();
        // A seat without a user falls back to its own index as the chair. A chair outside the
        // table is skipped below, before it can index the record.
        const int c = pPlayer->hasUserItem() ? pPlayer->GetChairID() : i;
        engine::Node* pLine = WidgetFun::getChildWidget(pPanel, "JieSuanInfo" + std::to_string(i));
        if (!pLine || c >= GAME_PLAYER)
            continue;
        // What the hand itself won or lost, without the adjustment and the gang money. A total of
        // 30 with an adjustment of 4, a gang score of 3 and a multiple of 2 leaves 30 - 4 - 6 =
        // 20. A seat that gained through gangs alone comes out at 0 and is not marked as a winner.
        kNet[i] = kEnd.totalScore[c] - kEnd.scoreAdjust[c] - lMultiple * kEnd.gangScore[c];
        WidgetFun::setText(pLine, "Jiesuan_Nicke", pPlayer->GetNickName());
        const int64_t lTotal = kEnd.totalScore[c];
        // A negative number brings its own sign, so only the others get a plus; zero is written
        // "+0".
        WidgetFun::setText(pLine, "Jiesuan_GoldNum", (lTotal < 0 ? "" : "+") + std::to_string(lTotal));
        // The lines are reused from hand to hand, so the marks are hidden first and then shown
        // where they apply.
        for (const char* kName : { "JieSuan_Zhuang", "JieSuan_Hu", "Jiesuan_HuType" })
            WidgetFun::setVisible(pLine, kName, false);
        if (kNet[i] > 0) {
            WidgetFun::setVisible(pLine, "JieSuan_Hu", true);
            // A winner who is his own provider drew the card himself.
            kSelfDrawn[i] = kEnd.provideChair[c] == c;
        }
        if (c == m_iBankerUser)
            WidgetFun::setVisible(pLine, "JieSuan_Zhuang", true);
        pPlayer->showJieSuanCard(WidgetFun::getChildWidget(pLine, "JieSuanCardNode"), kEnd.weaves[c],
            kEnd.weaveCount[c], kEnd.handCards[c], kEnd.handCount[c]);
        // Goes by the full total, not the net, so a hand where only gangs paid does not count as a
        // draw for the title.
        if (lTotal != 0)
            bAllZero = false;
    }
    const bool bAnySelfDrawn = std::any_of(std::begin(kSelfDrawn), std::end(kSelfDrawn), [](bool b) { return b; });
    for (int i = 0; i < GAME_PLAYER; ++i) {
        KQMJPlayer* pPlayer = m_pPlayer[i].get();
        const int c = pPlayer->hasUserItem() ? pPlayer->GetChairID() : i;
        engine::Node* pLine = WidgetFun::getChildWidget(pPanel, "JieSuanInfo" + std::to_string(i));
        if (!pLine || c >= GAME_PLAYER)
            continue;
        WidgetFun::setVisible(pLine, "Jiesuan_HuType", true);
        WidgetFun::setNodeKeepAfter(pLine, WidgetFun::getChildWidget(pLine, "Jiesuan_Nicke"), "Jiesuan_HuType");
        std::string kText;
        // A winner reads as self-drawn or as winning on a discard. A loser is named as the one who
        // fed the win only when nobody drew it himself, and a net of zero gets neither text.
        if (kNet[i] > 0)
            kText += text(kSelfDrawn[i] ? "HU_TYPE_ZIMO" : "HU_TYPE_JIEPAO");
        else if (kNet[i] < 0 && !bAnySelfDrawn)
            kText += text("HU_TYPE_FANGPAO");
        // With bit 16 of the rule word set, each seat shows its own bird hits, winner or not;
        // without it, the winners alone show the total of the hand.
        if (m_dwPrivateRule & (1u << 16)) {
            if (kEnd.birdHits[c] != 0)
                kText += text("ZHONG_NIAO") + std::to_string(kEnd.birdHits[c]) + text("ZHONG_GE");
        } else if (kNet[i] > 0 && kEnd.birdHitTotal != 0) {
            kText += text("ZHONG_NIAO") + std::to_string(kEnd.birdHitTotal) + text("ZHONG_GE");
        }
        if (kEnd.gangScore[c] > 0)
            kText += getStringGang(c, kEnd.weaves[c], kEnd.weaveCount[c]);
        kText += getStringHuRight(kEnd.huRightC[c]);
        kText += getStringHuRight(kEnd.huRightA[c]);
        kText += getStringHuRight(kEnd.huRightB[c]);
        WidgetFun::setText(pLine, "Jiesuan_HuType", kText);
    }
    // With no local user, chair 0 stands in; a chair outside the table counts as a score of zero.
    const int c = m_pLocal->hasUserItem() ? m_pLocal->GetChairID() : 0;
    const int64_t lSelf = c < GAME_PLAYER ? kEnd.totalScore[c] : 0;
    // A local score of zero has two titles: "Title_LiuJu" when the shown seats all ended at zero,
    // "Title_Ping" when others won or lost.
    const char* kTitle = lSelf > 0 ? "Title_Win" : lSelf < 0 ? "Title_Lose" : bAllZero ? "Title_LiuJu" : "Title_Ping";
    WidgetFun::setPlaceImagicKey(pPanel, "JieSuan_Title", kTitle);
    WidgetFun::setPlaceImagicKey(pPanel, "JieSuan_NPC", lSelf < 0 ? "NPC_Cry" : "NPC_Smile");
}

// Tells the server this player is ready and resets the table. The ready state is refreshed last,
// so that it works on the table as the reset left it.
void KQMJGameScence::Button_JieSuanStart(engine::Node*, WidgetUserInfo*)
{
    sendReady();
    defaultState();
    upSelfFreeReadState();
}

// Closing only hides the panel: unlike the start button it sends no ready and leaves the table as
// the hand ended.
void KQMJGameScence::Button_JieSuanClose(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "GameJieSuanNode", false);
    upSelfFreeReadState();
}

void KQMJGameScence::Button_JieSuanShare(engine::Node* pNode, WidgetUserInfo* pUserInfo)
{
    Button_WeiXinImagic(pNode, pUserInfo);
}
