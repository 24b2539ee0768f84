// The action row (pass, chi with its choice panel, peng, gang, CS gang, hu, small hu, bu) and the
// table's other buttons.
#include "Bridge/JniFun.h"
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/platform/Settings.h"

#include <bit>

using namespace KQMJ;

namespace {

// Name of the node that holds the whole action row. The row is looked up by this name whenever an
// offer is shown, and hidden by it as soon as an answer is sent.
constexpr const char* kSelfAction = "SelfActionNode";

// Reads a number from a widget's user values and narrows it to the byte the requests carry. Just
// the low eight bits survive, so 257 would become 1; card values and CSGangIdex must fit in 0 to
// 255.
uint8_t userByte(WidgetUserInfo* pInfo, const char* kKey)
{
    return static_cast<uint8_t>(WidgetFun::getUserInfoInt(pInfo, kKey));
}

} // namespace

// Binds a button name from the screen files to a member function of this table. The name is the
// only link between the two, so renaming a button in a screen file without changing it here leaves
// the button without a handler.
void KQMJGameScence::registerAction(
    const char* kName, void (KQMJGameScence::*pFunction)(engine::Node*, WidgetUserInfo*))
{
    WidgetManager::Instance().addButtonCB(kName, this, pFunction);
}

// Registers the handlers by button name, not by node. Buttons that share a name therefore share a
// handler, which then has to find out from the pressed node or its user values which one was
// meant.
void KQMJGameScence::initButton()
{
    registerAction("KQMJButton_GameExit", &KQMJGameScence::Button_GameExit);
    registerAction("KQMJButton_Ready", &KQMJGameScence::Button_Ready);
    static constexpr struct {
        const char* name;
        void (KQMJGameScence::*handler)(engine::Node*, WidgetUserInfo*);
    } kActions[] = {
        { "KQMJButton_GuoAction", &KQMJGameScence::KQMJButton_GuoAction },
        { "KQMJButton_GangAction", &KQMJGameScence::KQMJButton_GangAction },
        { "KQMJButton_PengAction", &KQMJGameScence::KQMJButton_PengAction },
        { "KQMJButton_ChiAction", &KQMJGameScence::KQMJButton_ChiAction },
        { "KQMJButton_HuAction", &KQMJGameScence::KQMJButton_HuAction },
        { "KQMJButton_XiaoHuAction", &KQMJGameScence::KQMJButton_XiaoHuAction },
        { "KQMJButton_GangCS", &KQMJGameScence::KQMJButton_GangCS },
        { "KQMJButton_BuAction", &KQMJGameScence::KQMJButton_BuAction },
    };
    for (const auto& kAction : kActions) {
        registerAction(kAction.name, kAction.handler);
        // Each action also has a card face named with the suffix "_Card". It gets the same
        // handler, so a tap on the face counts as a tap on the button; the handler may then
        // receive the face's user values instead of the button's.
        registerAction((std::string(kAction.name) + "_Card").c_str(), kAction.handler);
    }
    // The three names stand for the card positions within a chi row and are repeated in each row
    // of the choice panel. KQMJButton_ChiCardList finds the chosen row through the parents of the
    // pressed card.
    for (int i = 0; i < 3; ++i)
        registerAction(("KQMJButton_ChiCard" + std::to_string(i)).c_str(), &KQMJGameScence::KQMJButton_ChiCardList);
    registerAction("KQMJButton_QuXiaoTuoGuan", &KQMJGameScence::Button_QuXiaoTuoGuan);
    registerAction("KQMJButton_HaiDiYao", &KQMJGameScence::Button_HaiDiYao);
    registerAction("KQMJButton_HaiDiGuo", &KQMJGameScence::Button_HaiDiGuo);
    registerAction("KQMJButtonAction_ShowCard", &KQMJGameScence::Button_ShowCard);
    registerAction("KQMJButtonAction_ShowNext", &KQMJGameScence::Button_ShowNext);
    registerAction("KQMJButton_JieSuanShare", &KQMJGameScence::Button_JieSuanShare);
    initMasterButton();
    registerAction("KQMJButton_JieSuanStart", &KQMJGameScence::Button_JieSuanStart);
    registerAction("KQMJButton_JieSuanClose", &KQMJGameScence::Button_JieSuanClose);
    // The talk button works by holding: this callback starts the recording on the press, and the
    // ordinary one registered next ends and sends it on release.
    WidgetManager::Instance().addButtonCBBegin("KQMJButton_Talk", this, &KQMJGameScence::Button_TalkBegin);
    registerAction("KQMJButton_Talk", &KQMJGameScence::Button_TalkEnd);
    registerAction("Button_TalkDefine", &KQMJGameScence::Button_TalkDefine);
    registerAction("Button_Send_TalkStr", &KQMJGameScence::Button_Send_TalkStr);
    // The count must match kEmoticonsPerPanel. The panels reuse these eight names, and the picture
    // to send is read from the pressed button's "File" value.
    for (int k = 0; k < 8; ++k)
        registerAction(("KQMJButton_BiaoQing" + std::to_string(k)).c_str(), &KQMJGameScence::Button_BiaoQing);
}

// --- Action row --------------------------------------------------------------------------------

void KQMJGameScence::setActionBtnCard(engine::Node* pButton, uint8_t cbCard, const std::string& kPrefix)
{
    WidgetFun::setButtonImagic(pButton, KQMJPlayer::getCardImagicFile(kPrefix, cbCard), true);
}

// Shows or hides one button of the row together with its optional card face. kPos is the running
// position of the row: it moves on by "AddPos" for a shown button only, so hidden actions leave no
// gap and the order of the calls is the order on screen.
void KQMJGameScence::checkActionBtn(bool bShow, const std::string& kName, uint8_t cbCard, engine::Point& kPos)
{
    engine::Node* pRow = WidgetFun::getChildWidget(this, kSelfAction);
    engine::Node* pButton = WidgetFun::getChildWidget(pRow, kName);
    engine::Node* pCard = WidgetFun::getChildWidgetByName(pRow, kName + "_Card");
    // Both nodes are hidden before bShow is looked at, so nothing from an earlier offer stays
    // visible when this action is not offered now.
    WidgetFun::setVisible(pButton, false);
    if (pCard)
        pCard->set_visible(false);
    if (!bShow)
        return;
    WidgetFun::setVisible(pButton, true);
    WidgetFun::setPos(pButton, kPos);
    // A card value of 0 means there is no card to picture, so the button appears without its face.
    if (pCard && cbCard != 0) {
        pCard->set_visible(true);
        setActionBtnCard(pCard, cbCard, WidgetFun::getWidgetUserInfo(pRow, "ImagicFront"));
    }
    kPos += utility::parsePoint(WidgetFun::getWidgetUserInfo(pRow, "AddPos"));
}

// Builds the action row for an offer: it stores on the buttons what their handlers will need
// later, lays out the offered actions from "StartPos" and then shows the row. A mask of 0 returns
// at once and does not hide a row that is already showing.
void KQMJGameScence::checkActionBtns(uint32_t dwActionMask, uint8_t cbActionCard)
{
    if (dwActionMask == 0)
        return;
    engine::Node* pRow = WidgetFun::getChildWidget(this, kSelfAction);
    if (!pRow)
        return;
    // The gang, bu and CS gang handlers read the card back from here when pressed. It is written
    // for all three whether or not they are offered, which replaces the card of the previous
    // offer.
    for (const char* kName : { "KQMJButton_GangAction", "KQMJButton_BuAction", "KQMJButton_GangCS" })
        WidgetFun::setWidgetUserInfo(pRow, kName, "NotifyCard", std::to_string(cbActionCard));
    // Two different bits can offer a hu. Both lead to the same button, and KQMJButton_HuAction
    // answers with ACT_HU in either case.
    const bool bHu = dwActionMask & (ACT_HU | ACT_HU_ALT);
    const bool bChi = dwActionMask & ACT_CHI_ANY;
    const bool bXiaoHu = dwActionMask & ACT_XIAO_HU;
    bool bCSGang = dwActionMask & ACT_CS_GANG;
    // Under rule 15 the server's bit alone is not enough: the button appears only if the local
    // player's isGangTing accepts the card as well.
    if (bCSGang && HaveOptionRule(15))
        bCSGang = m_pLocal->isGangTing(cbActionCard);
    engine::Point kPos = utility::parsePoint(WidgetFun::getWidgetUserInfo(pRow, "StartPos"));
    // Pass is placed first and so takes "StartPos". With peng and hu offered, peng lands one
    // "AddPos" further and hu two, because the chi and gang calls in between leave kPos alone.
    checkActionBtn(true, "KQMJButton_GuoAction", 0, kPos);
    checkActionBtn(bChi, "KQMJButton_ChiAction", cbActionCard, kPos);
    checkActionBtn(dwActionMask & ACT_PENG, "KQMJButton_PengAction", cbActionCard, kPos);
    checkActionBtn(dwActionMask & ACT_GANG, "KQMJButton_GangAction", cbActionCard, kPos);
    checkActionBtn(bCSGang, "KQMJButton_GangCS", cbActionCard, kPos);
    checkActionBtn(bHu, "KQMJButton_HuAction", cbActionCard, kPos);
    checkActionBtn(bXiaoHu, "KQMJButton_XiaoHuAction", 0, kPos);
    checkActionBtn(dwActionMask & ACT_BU, "KQMJButton_BuAction", 0, kPos);
    pRow->set_visible(true);
    if (bChi) {
        // A new offer starts with the choice panel closed; KQMJButton_ChiAction opens it only when
        // there is more than one way to chi.
        WidgetFun::setVisible(pRow, "ChiCardBg", false);
        // The chi handler reads these values from the node that was pressed, so the button and its
        // card face both need them. The full mask is stored, and the handler cuts it down to the
        // chi bits.
        for (const char* kName : { "KQMJButton_ChiAction", "KQMJButton_ChiAction_Card" }) {
            if (!WidgetFun::getChildWidgetByName(pRow, kName))
                continue;
            WidgetFun::setWidgetUserInfo(pRow, kName, "Chi_Type", std::to_string(dwActionMask));
            WidgetFun::setWidgetUserInfo(pRow, kName, "Chi_Card", std::to_string(cbActionCard));
        }
    }
    // Tells the pass handler which request to send, since a small hu is refused with a different
    // message. It is written on every offer: the empty text clears the mark of an earlier small
    // hu, which would otherwise turn a normal pass into a small hu refusal.
    WidgetFun::setWidgetUserInfo(pRow, "KQMJButton_GuoAction", "IsXiaoHu", bXiaoHu ? "XiaoHu" : "");
    // Rule 7 takes away the choice to pass on a hu. This has to follow the layout, which always
    // shows the pass button; its place at the start of the row stays empty.
    if (HaveOptionRule(7) && bHu)
        WidgetFun::setVisible(pRow, "KQMJButton_GuoAction", false);
}

// Common way out for the answers to an offer, except those to a small hu. The row is hidden first
// so that it takes no second answer, and the pending automatic action is removed so that it cannot
// answer the same offer again. The request's fields are filled by position, with the CS gang index
// ahead of the code.
void KQMJGameScence::sendOperateCMD(uint32_t dwCode, uint8_t cbCard, uint8_t cbCSGangIdex)
{
    WidgetFun::setVisible(this, kSelfAction, false);
    OperateCardRequest kRequest { cbCSGangIdex, dwCode, cbCard };
    SendSocketData(SUB_C_OPERATE_CARD, &kRequest, sizeof(kRequest));
    remmoveAutoAction();
}

// Passes on the current offer. pNode may be null, in which case the CS gang index is taken from
// the pass button itself.
void KQMJGameScence::KQMJButton_GuoAction(engine::Node* pNode, WidgetUserInfo*)
{
    // The "IsXiaoHu" mark is written only on the main button, so it is read there even if another
    // node was pressed.
    engine::Node* pGuo = WidgetFun::getChildWidget(this, "KQMJButton_GuoAction");
    if (WidgetFun::getWidgetUserInfo(pGuo, "IsXiaoHu") == "XiaoHu") {
        WidgetFun::setVisible(this, kSelfAction, false);
        // A zero action code refuses the small hu; KQMJButton_XiaoHuAction sends ACT_XIAO_HU in
        // the same field. This path bypasses sendOperateCMD, so it hides the row and removes the
        // automatic action itself.
        CMD_C_XiaoHu kRefuse { 0, 0 };
        SendSocketData(SUB_C_XIAO_HU, &kRefuse, sizeof(kRefuse));
        remmoveAutoAction();
        return;
    }
    sendOperateCMD(ACT_NULL, 0, userByte(WidgetFun::getUserInfo(pNode ? pNode : pGuo), "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_PengAction(engine::Node*, WidgetUserInfo* pUserInfo)
{
    sendOperateCMD(ACT_PENG, 0, userByte(pUserInfo, "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_GangAction(engine::Node*, WidgetUserInfo* pUserInfo)
{
    // The card comes from the main button because checkActionBtns stores "NotifyCard" only there,
    // while pUserInfo may belong to the card face. The CS gang and bu handlers do the same with
    // their own buttons.
    const uint8_t cbCard
        = userByte(WidgetFun::getUserInfo(WidgetFun::getChildWidget(this, "KQMJButton_GangAction")), "NotifyCard");
    sendOperateCMD(ACT_GANG, cbCard, userByte(pUserInfo, "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_GangCS(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const uint8_t cbCard
        = userByte(WidgetFun::getUserInfo(WidgetFun::getChildWidget(this, "KQMJButton_GangCS")), "NotifyCard");
    sendOperateCMD(ACT_CS_GANG, cbCard, userByte(pUserInfo, "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_BuAction(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const uint8_t cbCard
        = userByte(WidgetFun::getUserInfo(WidgetFun::getChildWidget(this, "KQMJButton_BuAction")), "NotifyCard");
    sendOperateCMD(ACT_BU, cbCard, userByte(pUserInfo, "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_HuAction(engine::Node*, WidgetUserInfo* pUserInfo)
{
    sendOperateCMD(ACT_HU, 0, userByte(pUserInfo, "CSGangIdex"));
}

void KQMJGameScence::KQMJButton_XiaoHuAction(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, kSelfAction, false);
    CMD_C_XiaoHu kDeclare { ACT_XIAO_HU, 0 };
    SendSocketData(SUB_C_XIAO_HU, &kDeclare, sizeof(kDeclare));
    remmoveAutoAction();
}

// Answers a chi offer directly when there is one way to form the run, and otherwise opens the
// choice panel. If left and right are both offered, the popcount is 2 and nothing is sent until a
// row is picked; if only left is offered, the mask is itself the code to send.
void KQMJGameScence::KQMJButton_ChiAction(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const uint32_t dwMask = static_cast<uint32_t>(WidgetFun::getUserInfoInt(pUserInfo, "Chi_Type")) & ACT_CHI_ANY;
    const uint8_t cbCard = userByte(pUserInfo, "Chi_Card");
    const int iCount = std::popcount(dwMask);
    if (iCount == 0)
        return;
    if (iCount == 1) {
        sendOperateCMD(dwMask, 0, userByte(pUserInfo, "CSGangIdex"));
        return;
    }
    engine::Node* pPanel = WidgetFun::getChildWidget(this, "ChiCardBg");
    WidgetFun::setVisible(pPanel, true);
    showChiCheckNode(pPanel, dwMask, cbCard, iCount);
}

// Fills the choice panel with one row for each way to chi. Only counts of 2 and 3 are accepted, as
// one way needs no choice and there are three chi bits in all.
void KQMJGameScence::showChiCheckNode(engine::Node* pPanel, uint32_t dwChiMask, uint8_t cbCard, int iCount)
{
    if (!pPanel || (iCount != 2 && iCount != 3))
        return;
    const std::string kPrefix = WidgetFun::getWidgetUserInfo(pPanel, "ImagicFront");
    const int c = cbCard;
    std::vector<uint32_t> kBits;
    // The rows follow this fixed order without gaps. With center and right offered, Chi_Card_Temp1
    // shows center and Chi_Card_Temp2 shows right, so a row's number does not tell its chi kind;
    // "ChiIndex" does.
    for (uint32_t dwBit : { ACT_CHI_LEFT, ACT_CHI_CENTER, ACT_CHI_RIGHT }) {
        if (dwChiMask & dwBit)
            kBits.push_back(dwBit);
    }
    WidgetFun::set9Size(
        pPanel, utility::parseSize(WidgetFun::getWidgetUserInfo(pPanel, iCount == 2 ? "TowSize" : "ThreeSize")));
    // The third row is switched both ways, because the panel may still show it from an earlier
    // offer with three choices.
    WidgetFun::setVisible(pPanel, "Chi_Card_Temp3", iCount == 3);
    for (std::size_t r = 0; r < kBits.size(); ++r) {
        engine::Node* pRow = WidgetFun::getChildWidget(pPanel, "Chi_Card_Temp" + std::to_string(r + 1));
        if (!pRow)
            continue;
        // Stores the chi bit itself, not the row number, so KQMJButton_ChiCardList can send the
        // value as the operation code.
        WidgetFun::setWidgetUserInfo(pRow, "ChiIndex", std::to_string(kBits[r]));
        int kCards[3];
        KQMJPlayer::getChiShowCards(kBits[r], c, kCards);
        for (int k = 0; k < 3; ++k) {
            engine::Node* pButton = WidgetFun::getChildWidget(pRow, "KQMJButton_ChiCard" + std::to_string(k));
            if (pButton)
                setActionBtnCard(pButton, static_cast<uint8_t>(kCards[k]), kPrefix);
        }
    }
}

// Sends the chi whose row was tapped. The pressed node is one card, so the search climbs from its
// parent until it meets a node with a "ChiIndex"; "Not Find" is the text returned for a missing
// value.
void KQMJGameScence::KQMJButton_ChiCardList(engine::Node* pNode, WidgetUserInfo*)
{
    engine::Node* pRow = pNode ? pNode->get_parent() : nullptr;
    while (pRow && WidgetFun::getWidgetUserInfo(pRow, "ChiIndex") == "Not Find")
        pRow = pRow->get_parent();
    if (!pRow) {
        FV_ASSERT_FAILED("KQMJButton_ChiCardList: no chi row");
        return;
    }
    const uint32_t dwCode = static_cast<uint32_t>(utility::parseInt(WidgetFun::getWidgetUserInfo(pRow, "ChiIndex")));
    const std::string kIdex = WidgetFun::getWidgetUserInfo(pRow, "CSGangIdex");
    // The mask keeps the code to chi bits. The card is sent as 0, and a row without a CS gang
    // index counts as index 0.
    sendOperateCMD(dwCode & ACT_CHI_ANY, 0, kIdex == "Not Find" ? 0 : static_cast<uint8_t>(utility::parseInt(kIdex)));
}

// --- Table buttons -----------------------------------------------------------------------------

void KQMJGameScence::Button_Ready(engine::Node*, WidgetUserInfo*)
{
    sendReady();
    defaultState();
}

// Asks the server to end the automatic play by sending 0. Nothing changes on the table here.
void KQMJGameScence::Button_QuXiaoTuoGuan(engine::Node*, WidgetUserInfo*)
{
    CMD_C_Trustee kTrustee { 0 };
    SendSocketData(SUB_C_TRUSTEE, &kTrustee, sizeof(kTrustee));
}

// Accepts the sea-bottom card by sending 1, where Button_HaiDiGuo sends 0 to decline. Both hide
// the question at once so that it is answered only once.
void KQMJGameScence::Button_HaiDiYao(engine::Node*, WidgetUserInfo*)
{
    CMD_C_UseHaiDi kTake { 1 };
    SendSocketData(SUB_C_USE_HAIDI, &kTake, sizeof(kTake));
    WidgetFun::setVisible(this, "GameHaiDiNode", false);
}

void KQMJGameScence::Button_HaiDiGuo(engine::Node*, WidgetUserInfo*)
{
    CMD_C_UseHaiDi kPass { 0 };
    SendSocketData(SUB_C_USE_HAIDI, &kPass, sizeof(kPass));
    WidgetFun::setVisible(this, "GameHaiDiNode", false);
}

void KQMJGameScence::Button_ShowCard(engine::Node*, WidgetUserInfo*)
{
    showHandAll();
}

// Passes the number kept in the dice node's "NextValue" to showSaiZi.
void KQMJGameScence::Button_ShowNext(engine::Node*, WidgetUserInfo*)
{
    showSaiZi(static_cast<uint32_t>(utility::parseInt(WidgetFun::getWidgetUserInfo(this, "SaiZiNode", "NextValue"))));
}

void KQMJGameScence::Button_GameExit(engine::Node* pNode, WidgetUserInfo* pUserInfo)
{
    Button_ExitGameBase(pNode, pUserInfo);
}

// --- Settings panel ----------------------------------------------------------------------------

namespace {

// Volumes are stored as fractions, while the sliders and bars of the panel count to 100. An
// untouched setting of 0.7 thus shows as 70.
constexpr float kDefaultVolume = 0.7f;

float storedVolume(const char* kKey)
{
    return engine::Settings::shared().get_float(kKey, kDefaultVolume);
}

} // namespace

// Applies the stored volumes at start-up and registers the settings controls. A screen without
// "GameSetPlane" skips both, so the current volumes stay as they are.
void KQMJGameScence::initSetButton()
{
    if (!WidgetFun::getChildWidgetByName(this, "GameSetPlane"))
        return;
    SoundFun::Instance().SetSoundEffect(storedVolume("SetBar1"));
    SoundFun::Instance().SetSoundBackground(storedVolume("SetBar2"));
    registerAction("SetBarSider1", &KQMJGameScence::Button_SetBarSider1);
    registerAction("SetBarSider2", &KQMJGameScence::Button_SetBarSider2);
    registerAction("KQMJ_Button_GameSet", &KQMJGameScence::Button_GameSet);
    registerAction("KQMJ_Button_HideSet", &KQMJGameScence::Button_HideSet);
}

// Opens the panel with sliders, bars and sound all set from the stored values. SetBar1 is the
// effect volume and SetBar2 the music volume.
void KQMJGameScence::Button_GameSet(engine::Node*, WidgetUserInfo*)
{
    const float fEffect = storedVolume("SetBar1");
    const float fMusic = storedVolume("SetBar2");
    WidgetFun::setSliderMenuActValue(this, "SetBarSider1", fEffect * 100.0f);
    WidgetFun::setSliderMenuActValue(this, "SetBarSider2", fMusic * 100.0f);
    WidgetFun::setProgress(this, "SetBar1", fEffect * 100.0f, 100.0f);
    WidgetFun::setProgress(this, "SetBar2", fMusic * 100.0f, 100.0f);
    SoundFun::Instance().SetSoundEffect(fEffect);
    SoundFun::Instance().SetSoundBackground(fMusic);
    WidgetFun::setVisible(this, "GameSetPlane", true);
}

// Stores both slider positions as fractions, so a slider at 35 is saved as 0.35. A slider that is
// missing or of another type leaves its stored value alone.
void KQMJGameScence::Button_HideSet(engine::Node*, WidgetUserInfo*)
{
    engine::Settings& kSettings = engine::Settings::shared();
    for (auto [kSlider, kKey] : { std::pair { "SetBarSider1", "SetBar1" }, std::pair { "SetBarSider2", "SetBar2" } }) {
        if (auto* pSlider = dynamic_cast<SliderMenu*>(WidgetFun::getChildWidget(this, kSlider)))
            kSettings.set_float(kKey, pSlider->getValue() / 100.0f);
    }
}

namespace {

// Applies value / maximum of the moved slider and stores value / 100 under the key.
void applySlider(engine::Node* pNode, const char* kKey, void (SoundFun::*pApply)(float))
{
    // The cast rejects a null node or one that is not a slider, and the check on the maximum keeps
    // the division below from dividing by zero.
    auto* pSlider = dynamic_cast<SliderMenu*>(pNode);
    if (!pSlider || pSlider->getMaxValue() <= 0.0f)
        return;
    (SoundFun::Instance().*pApply)(pSlider->getValue() / pSlider->getMaxValue());
    engine::Settings::shared().set_float(kKey, pSlider->getValue() / 100.0f);
}

} // namespace

void KQMJGameScence::Button_SetBarSider1(engine::Node* pNode, WidgetUserInfo*)
{
    applySlider(pNode, "SetBar1", &SoundFun::SetSoundEffect);
}

void KQMJGameScence::Button_SetBarSider2(engine::Node* pNode, WidgetUserInfo*)
{
    applySlider(pNode, "SetBar2", &SoundFun::SetSoundBackground);
}

// --- Table talk (the sending side) -------------------------------------------------------------

namespace {

constexpr int kTalkPhrases = 9;
constexpr int kEmoticonPanels = 6;
constexpr int kEmoticonsPerPanel = 8;
constexpr float kTalkLongest = 8.0f; // a voice message ends by itself after this many seconds

} // namespace

// Fills the list of ready phrases and gives the emoticon buttons their pictures. The data to send
// is stored on the buttons, where the talk handlers read it. Without the list the function returns
// early, and the emoticon panels are left untouched too.
void KQMJGameScence::initTalkList()
{
    engine::ui::ListView* pList = WidgetFun::getChildWidgetByName(this, "GameTalkList")
        ? WidgetFun::getListViewWidget(this, "GameTalkList")
        : nullptr;
    if (!pList)
        return;
    // Emptying the list first lets the function run again without doubling the phrases.
    pList->remove_all_items();
    for (int i = 0; i < kTalkPhrases; ++i) {
        engine::Node* pItem = WidgetManager::Instance().createWidget("KQMJGameTalkListItem", pList->inner_container());
        if (!pItem)
            continue;
        // Made under the container so that its actions find a running parent, then placed.
        engine::RefPtr<engine::Node> kKeep(pItem);
        // Taking the item out of the container drops the parent's hold on it. kKeep keeps it alive
        // until the list has taken it over, and Cleanup::No leaves its actions in place for the
        // move.
        pItem->remove_from_parent(engine::Cleanup::No);
        pList->push_back_custom_item(pItem);
        const std::string kText = ScriptData<std::string>("GameTalkTxt" + std::to_string(i)).Value();
        WidgetFun::setText(pItem, "TalkListItemTxt", kText);
        WidgetFun::setWidgetUserInfo(pItem, "Button_TalkDefine", "Idex", std::to_string(i));
        WidgetFun::setWidgetUserInfo(pItem, "Button_TalkDefine", "Txt", kText);
    }
    for (int p = 0; p < kEmoticonPanels; ++p) {
        engine::Node* pPanel = WidgetFun::getChildWidget(this, "BiaoQing" + std::to_string(p));
        if (!pPanel)
            continue;
        for (int k = 0; k < kEmoticonsPerPanel; ++k) {
            engine::Node* pButton = WidgetFun::getChildWidget(pPanel, "KQMJButton_BiaoQing" + std::to_string(k));
            // The pictures are numbered across the panels: button 3 of panel 2 gets 2 * 8 + 3,
            // which is EE19.png. The last one, button 7 of panel 5, gets EE47.png.
            const std::string kFile = "GameKQMJ/Talk/EE" + std::to_string(p * kEmoticonsPerPanel + k) + ".png";
            WidgetFun::setButtonImagic(pButton, kFile, true);
            WidgetFun::setWidgetUserInfo(pButton, "File", kFile);
        }
    }
}

// Starts a voice message on the press. The visibility of "TalkImagic" doubles as the recording
// flag, which endTalk also relies on, so it must change together with the recorder.
void KQMJGameScence::Button_TalkBegin(engine::Node*, WidgetUserInfo*)
{
    engine::Node* pTalk = WidgetFun::getChildWidget(this, "TalkImagic");
    if (!pTalk)
        return;
    if (pTalk->is_visible()) {
        // A second press while recording drops the message.
        TimeManager::Instance().removeByID(utility::parseInt(WidgetFun::getWidgetUserInfo(pTalk, "TimeID")));
        // The recorded file's name is ignored here, so nothing is sent. The music stays paused
        // until the button is released, when endTalk resumes it.
        JniFun::stopSoundRecord();
        pTalk->set_visible(false);
        return;
    }
    SoundFun::Instance().PaseBackMusic();
    pTalk->set_visible(true);
    JniFun::startSoundRecord();
    const int iID = TimeManager::Instance().addCerterTimeCB(&KQMJGameScence::endTalk, this, kTalkLongest, false)->m_iID;
    // The timer's ID is kept on the talk node so that a release or a second press can cancel it. A
    // timer left running could cut short a later recording.
    WidgetFun::setWidgetUserInfo(pTalk, "TimeID", std::to_string(iID));
}

void KQMJGameScence::Button_TalkEnd(engine::Node*, WidgetUserInfo*)
{
    endTalk();
}

// Ends and sends a voice message, called by the release of the button or by the timer, whichever
// comes first. The first call hides "TalkImagic"; the other finds it hidden and returns, so one
// recording is sent once.
void KQMJGameScence::endTalk()
{
    // This comes before the visibility check because the release after a dropped message also ends
    // up here and has to bring the music back.
    SoundFun::Instance().OnResumeBackMusic();
    engine::Node* pTalk = WidgetFun::getChildWidget(this, "TalkImagic");
    if (!pTalk || !pTalk->is_visible())
        return;
    TimeManager::Instance().removeByID(utility::parseInt(WidgetFun::getWidgetUserInfo(pTalk, "TimeID")));
    pTalk->set_visible(false);
    const std::string kFile = JniFun::stopSoundRecord();
    sendTalkFile(m_pLocal->GetChairID(), kFile);
}

void KQMJGameScence::Button_TalkDefine(engine::Node* pNode, WidgetUserInfo*)
{
    if (!IsInGame())
        return;
    // The list counts phrases from 0 but the sounds are asked for from 1, so "Idex" 0 becomes
    // sound 1.
    const int n = utility::parseInt(WidgetFun::getWidgetUserInfo(pNode, "Idex")) + 1;
    // The sound name and the phrase travel as one text with a colon between them. The sound is
    // chosen by the local player's gender.
    sendTalkDefine(m_pLocal->GetChairID(),
        KQMJSoundFun::getDefineSound(m_pLocal->GetGender(), n) + ":" + WidgetFun::getWidgetUserInfo(pNode, "Txt"));
    WidgetFun::setVisible(this, "GameTalkPlane", false);
}

// Sends the typed text, then closes the panel and empties the field so that the next message
// starts blank. Outside a game it returns first, and the text stays in the field.
void KQMJGameScence::Button_Send_TalkStr(engine::Node*, WidgetUserInfo*)
{
    if (!IsInGame())
        return;
    sendTalkString(m_pLocal->GetChairID(), WidgetFun::getEditeText(this, "GameTalkEdit"));
    WidgetFun::setVisible(this, "GameTalkPlane", false);
    WidgetFun::setEditeText(this, "GameTalkEdit", "");
}

// Sends the picture's file path that initTalkList stored on the button, not the picture itself.
void KQMJGameScence::Button_BiaoQing(engine::Node* pNode, WidgetUserInfo*)
{
    if (!IsInGame())
        return;
    sendTalkBiaoQing(m_pLocal->GetChairID(), WidgetFun::getWidgetUserInfo(pNode, "File"));
    WidgetFun::setVisible(this, "GameTalkPlane", false);
}
