// The master panel: for an account whose right word carries the master bit, every hand face up,
// the wall's counts by card, the choice of the next card it draws and of the hand's bird count.
//
// The right is checked on every entry point, not only through the button's visibility: the
// server sends 120/121 to master accounts alone, but a forged or misrouted message must not
// reveal anything, and a hidden button can still be reached by name.
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/utility.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"

#include <string>
#include <vector>

using namespace KQMJ;

namespace {

// The boxes are numbered from 1, so loops over them run from 1 to kBirdBoxes inclusive.
constexpr int kBirdBoxes = 6;
constexpr int kCardsPerRow = 9;
// Serves both as the widget's skin and as the name its press handler is registered under, so the
// two cannot drift apart.
constexpr const char* kCardSkin = "KQMJMasterCard";

// The card of a card index: three suits of nine, then the honours.
uint8_t cardOfIndex(int iIdex)
{
    // The suit goes into the high four bits and the value, counted from 1, into the low ones:
    // index 0 is 0x01, index 13 is 0x15 and index 27, the first honour, is 0x31.
    return static_cast<uint8_t>(((iIdex / 9) << 4) | (iIdex % 9 + 1));
}

std::string birdBox(int iIdex)
{
    return "MasterZhaNiao" + std::to_string(iIdex);
}

} // namespace

// Reads the right afresh on each call, so a change takes effect at the next message or press.
// Without a user record the answer is no.
bool KQMJGameScence::isMasterUser() const
{
    const UserInfo* pUser = UserInfo::pInstance();
    return pUser && CUserRight::IsGameCheatUser(pUser->getUserRight());
}

// The left cards share one handler and so do the six boxes; each handler tells which widget was
// pressed from that widget's user info.
void KQMJGameScence::initMasterButton()
{
    registerAction("Button_Master", &KQMJGameScence::KQMJButton_Master);
    registerAction("Button_MasterClose", &KQMJGameScence::Button_MasterClose);
    registerAction(kCardSkin, &KQMJGameScence::Button_MasterLeftCard);
    for (int i = 1; i <= kBirdBoxes; ++i)
        registerAction(birdBox(i).c_str(), &KQMJGameScence::MasterZhaNiao);
}

// Brings the button in line with the present right. It has to be called again when the right
// changes, and defaultMaster does so as well.
void KQMJGameScence::updateUserRight()
{
    engine::Node* pButton = WidgetFun::getChildWidgetByName(this, "Button_Master");
    if (!pButton) {
        utility::log("KQMJGameScence: no Button_Master");
        return;
    }
    pButton->set_visible(isMasterUser());
}

// Loads the panel under the scene and fills it with one button per card index, nine to a row.
// showMater calls it only while the panel does not exist, since a second run would add a second
// set.
void KQMJGameScence::initMaster()
{
    WidgetScenceXMLparse kPanel("GameKQMJ/xml/MasterGameScence.xml", this);
    engine::Node* pCardNode = WidgetFun::getChildWidget(this, "MasterCardNode");
    if (!pCardNode)
        return;
    const engine::Point kAddX = utility::parsePoint(WidgetFun::getWidgetUserInfo(pCardNode, "HandAddPosX"));
    const engine::Point kAddY = utility::parsePoint(WidgetFun::getWidgetUserInfo(pCardNode, "HandAddPosY"));
    const std::string kImagic = WidgetFun::getWidgetUserInfo(pCardNode, "MingImagic");
    engine::Point kPos { 0, 100 };
    for (int i = 0; i < MAX_INDEX; ++i) {
        // Each row starts with a step in y, the first one included, so the top row lies at 100 +
        // HandAddPosY.y. Index 9 opens the second row at x = 0.
        if (i % kCardsPerRow == 0) {
            kPos.y += kAddY.y;
            kPos.x = 0;
        }
        engine::Node* pCard = WidgetManager::Instance().createWidget(kCardSkin, pCardNode);
        if (!pCard)
            return;
        const uint8_t cbCard = cardOfIndex(i);
        // The two strings link the button to its users: Button_MasterLeftCard sends MasterCardData
        // to the server, and OnMasterLeftCard finds the card's count by MasterCardindex.
        WidgetFun::setWidgetUserInfo(pCard, "MasterCardData", std::to_string(cbCard));
        WidgetFun::setWidgetUserInfo(pCard, "MasterCardindex", std::to_string(i));
        pCard->set_position(kPos);
        WidgetFun::setWidgetScale(pCard, utility::parseFloat(WidgetFun::getWidgetUserInfo(pCard, "HuScale")));
        WidgetFun::setButtonImagic(pCard, KQMJPlayer::getCardImagicFile(kImagic, cbCard), true);
        kPos.x += kAddX.x;
    }
}

// Switches the open flag on the seats, the local one included, and redraws each hand, since the
// flag alone changes nothing on screen.
void KQMJGameScence::setAllMingPai(bool bOpen)
{
    for (auto& pPlayer : m_pPlayer) {
        pPlayer->setMingPai(bOpen);
        pPlayer->showHandCard();
    }
}

// Opens the panel, building it on first use, and asks the server for the data. Hands and wall
// counts arrive later, through OnMasterHandCard and OnMasterLeftCard.
void KQMJGameScence::showMater()
{
    if (!WidgetFun::getChildWidgetByName(this, "GameMaterPlane"))
        initMaster();
    WidgetFun::setVisible(this, "GameMaterPlane", true);
    SendSocketData(SUB_C_MASTER_REQUEST, nullptr, 0);
    // Hides the card chosen earlier until the server's answer, or a new press, shows it again
    // through setMasterCheakCard.
    WidgetFun::setVisible(this, "MasterCheakCard", false);
    setAllMingPai(true);
}

void KQMJGameScence::KQMJButton_Master(engine::Node*, WidgetUserInfo*)
{
    if (!IsInGame() || !isMasterUser())
        return;
    showMater();
}

// Asks for no master right, as it only hides the panel and turns the open flag off, so a player
// who lost the right can still close it. The bird boxes keep their ticks.
void KQMJGameScence::Button_MasterClose(engine::Node*, WidgetUserInfo*)
{
    if (!IsInGame())
        return;
    defaultMaster(false);
    setAllMingPai(false);
}

// Hides the panel if it was ever built and refreshes the button. bClearBirds also unticks the
// boxes; nothing is sent, so this changes the display alone.
void KQMJGameScence::defaultMaster(bool bClearBirds)
{
    if (engine::Node* pPanel = WidgetFun::getChildWidgetByName(this, "GameMaterPlane")) {
        if (bClearBirds) {
            for (int i = 1; i <= kBirdBoxes; ++i)
                WidgetFun::setChecked(pPanel, birdBox(i), false);
        }
        pPanel->set_visible(false);
    }
    updateUserRight();
}

void KQMJGameScence::OnMasterHandCard(const void* pData, std::size_t wDataSize)
{
    if (!IsInGame() || !isMasterUser())
        return;
    // A message that does not hold exactly one hand per seat is dropped whole, before any seat has
    // been changed.
    std::vector<MasterHandCardInfo> kHands;
    if (!DecodeMasterHandCard(pData, wDataSize, kHands) || kHands.size() != GAME_PLAYER)
        return;
    for (auto& pPlayer : m_pPlayer) {
        // The local player already has his real hand, which this message must not replace.
        if (pPlayer.get() == m_pLocal)
            continue;
        pPlayer->setMaskHandCard(kHands);
        // The cards are stored even while the hands are closed, but redrawn only when they are
        // open.
        if (pPlayer->getMingPai())
            pPlayer->showHandCard();
    }
}

void KQMJGameScence::OnMasterLeftCard(const void* pData, std::size_t wDataSize)
{
    MasterLeftCard kLeft {};
    if (!IsInGame() || !isMasterUser() || !DecodeRecord(pData, wDataSize, kLeft))
        return;
    engine::Node* pCardNode = WidgetFun::getChildWidget(this, "MasterCardNode");
    if (!pCardNode)
        return;
    for (engine::Node* pCard : pCardNode->get_children()) {
        const std::string kIdex = WidgetFun::getWidgetUserInfo(pCard, "MasterCardindex");
        // Children without an index are not card buttons of initMaster and are passed over.
        if (kIdex.empty())
            continue;
        const int iIdex = utility::parseInt(kIdex);
        // The index comes from widget text, so it is checked before it reaches leftCount.
        if (iIdex < 0 || iIdex >= MAX_INDEX)
            continue;
        WidgetFun::setText(pCard, "LeftNum", static_cast<int>(kLeft.leftCount[iIdex]));
        // A card with none left in the wall cannot be pressed, and so cannot be asked for.
        WidgetFun::setButtonEnabled(pCard, kLeft.leftCount[iIdex] != 0);
    }
    setMasterCheakCard(kLeft.checkCard);
}

void KQMJGameScence::setMasterCheakCard(uint8_t cbCard)
{
    engine::Node* pCheck = WidgetFun::getChildWidget(this, "MasterCheakCard");
    if (!pCheck)
        return;
    pCheck->set_visible(true);
    WidgetFun::setImagic(
        pCheck, KQMJPlayer::getCardImagicFile(WidgetFun::getWidgetUserInfo(pCheck, "MingImagic"), cbCard), false);
}

// Shows the chosen card at once, without waiting for the server. A later OnMasterLeftCard replaces
// it with the choice the server holds.
void KQMJGameScence::Button_MasterLeftCard(engine::Node*, WidgetUserInfo* pUserInfo)
{
    if (!IsInGame() || !isMasterUser())
        return;
    CMD_C_MasterCheckCard kCheck { static_cast<uint8_t>(WidgetFun::getUserInfoInt(pUserInfo, "MasterCardData")) };
    setMasterCheakCard(kCheck.cardData);
    SendSocketData(SUB_C_MASTER_CHECK_CARD, &kCheck, sizeof(kCheck));
}

// Turns the six boxes into one choice and sends it. Pressing box B while A is ticked takes B's
// count and unticks A; pressing the ticked box again leaves none ticked, and MASTER_NO_BIRD is
// sent instead of a count.
void KQMJGameScence::MasterZhaNiao(engine::Node*, WidgetUserInfo* pUserInfo)
{
    if (!IsInGame() || !isMasterUser())
        return;
    engine::Node* pPanel = WidgetFun::getChildWidgetByName(this, "GameMaterPlane");
    if (!pPanel)
        return;
    int iCount = WidgetFun::getUserInfoInt(pUserInfo, "NiaoCout");
    bool bAnyChecked = false;
    // The boxes are read as they stand after the press, before the loop below changes them.
    for (int i = 1; i <= kBirdBoxes; ++i)
        bAnyChecked = bAnyChecked || WidgetFun::isChecked(pPanel, birdBox(i));
    if (!bAnyChecked)
        iCount = MASTER_NO_BIRD;
    // The boxes act as one choice: the pressed one stays, the others go.
    for (int i = 1; i <= kBirdBoxes; ++i) {
        engine::Node* pBox = WidgetFun::getChildWidget(pPanel, birdBox(i));
        const int iBoxCount = pBox ? utility::parseInt(WidgetFun::getWidgetUserInfo(pBox, "NiaoCout")) : -1;
        if (pBox)
            WidgetFun::setChecked(pBox, iBoxCount == iCount);
    }
    CMD_C_MasterBirdCount kBird { static_cast<uint8_t>(iCount) };
    SendSocketData(SUB_C_MASTER_BIRD_COUNT, &kBird, sizeof(kBird));
}
