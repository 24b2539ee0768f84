// Seat life, marks, animations and talk of one seat view.
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityMarquee.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "GameLib/Kernel/kernel/server/CMD_TableTalk.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "engine/nodes/Node.h"

// Turns the events of a seat's life into changes on its widget tree: reset, game start and end, a
// user entering or leaving, status marks, action animations and talk. The methods find child
// widgets of m_pSeatNode by name, then show or hide them, set their text or picture, or run an
// action named in the widget data. Leaving passes through defaultState, which also empties the
// hand, group and discard model that the card drawing code works from. The action animations meet
// in runAnimation, and the emoticon is taken down later by a timer callback.
KQMJPlayer::KQMJPlayer(int iIdex, engine::Node* pSeatNode, KQMJGameScence* pTable)
    : m_iIdex(iIdex)
    , m_pSeatNode(pSeatNode)
    , m_pTable(pTable)
{
}

KQMJPlayer::~KQMJPlayer() = default;

// Brings the seat back to an empty table. The discard pointers are dropped before the children of
// "CardNode2" are removed, so nothing is left pointing at a removed node. The group entries
// themselves stay in place, because a count of zero keeps them from being read.
void KQMJPlayer::defaultState()
{
    m_kHandCardCout = 0;
    // The slots are zeroed as well as the count, because getNewInCard reads its slot without
    // looking at the count.
    std::fill(std::begin(m_kHandCardData), std::end(m_kHandCardData), 0);
    m_kWeaveCount = 0;
    m_kChiHuCard = 0;
    m_pHandOutCard = nullptr;
    m_kOutCardList.clear();
    WidgetFun::setVisible(m_pSeatNode, "BigOutNode", false);
    WidgetFun::setVisible(m_pSeatNode, "TuoGuanImagic", false);
    WidgetFun::runWidgetAction(m_pSeatNode, "MJPoint", "End");
    for (const char* name : { "Zhuang", "ReadyState", "AnimateNode", "CSGangCardBg" })
        WidgetFun::setVisible(m_pSeatNode, name, false);
    WidgetFun::getChildWidget(m_pSeatNode, "CardNode1")->remove_all_children();
    WidgetFun::getChildWidget(m_pSeatNode, "CardNode2")->remove_all_children();
    // Has to come after "ReadyState" was hidden above: for a seated user who is already ready it
    // shows that mark again, and the reverse order would lose it.
    upPlayerState();
    m_bMingPai = false;
    m_bGameRecord = false;
    // Set directly instead of through setHasCSGang, as the hand cards that would need recolouring
    // have just been removed.
    m_bHasCSGang = false;
    if (m_iIdex == 0)
        WidgetFun::setVisible(m_pSeatNode, "TingNode", false);
}

void KQMJPlayer::startGame()
{
    WidgetFun::runWidgetAction(m_pSeatNode, "Head", "Start");
    WidgetFun::setVisible(m_pSeatNode, "ReadyState", false);
    WidgetFun::setVisible(m_pSeatNode, "Name", true);
    WidgetFun::setVisible(m_pSeatNode, "GoldImagic", true);
}

void KQMJPlayer::startGameNoTime()
{
    WidgetFun::runWidgetAction(m_pSeatNode, "Head", "StartNoTime");
    WidgetFun::setVisible(m_pSeatNode, "ReadyState", false);
}

// An empty seat stops after the head action, so its name and score stay as PlayerLeave left them.
// The local seat plays an action on the score widget where the other views just show it.
void KQMJPlayer::EndGame()
{
    WidgetFun::runWidgetAction(m_pSeatNode, "Head", "End");
    if (!hasUserItem())
        return;
    WidgetFun::setVisible(m_pSeatNode, "Name", true);
    if (m_iIdex == 0)
        WidgetFun::runWidgetAction(m_pSeatNode, "GoldImagic", "End");
    else
        WidgetFun::setVisible(m_pSeatNode, "GoldImagic", true);
}

void KQMJPlayer::PlayerEnter()
{
    for (const char* name : { "Name", "GoldImagic", "HeadImagic" })
        WidgetFun::setVisible(m_pSeatNode, name, true);
    WidgetFun::setVisible(m_pSeatNode, "HeadImagicEmpty", false);
    WidgetFun::setVisible(m_pSeatNode, "Offline", false);
    if (engine::Node* pButton = WidgetFun::getChildWidgetByName(m_pSeatNode, "ButtonPlayerHeadClick"))
        WidgetFun::setWidgetUserInfo(pButton, "UserID", std::to_string(GetUserID()));
}

// The FangZhu mark is hidden separately because defaultState does not touch it. Both texts are
// emptied, so a later user does not briefly appear under the previous name or score.
void KQMJPlayer::PlayerLeave()
{
    showFangZhu(false);
    defaultState();
    WidgetFun::setVisible(m_pSeatNode, "HeadImagicEmpty", true);
    for (const char* name : { "HeadImagic", "Name", "GoldImagic" })
        WidgetFun::setVisible(m_pSeatNode, name, false);
    WidgetFun::setText(m_pSeatNode, "Name", std::string());
    WidgetFun::setText(m_pSeatNode, "GoldTxt", std::string());
}

void KQMJPlayer::setRecordName(const std::string& kName)
{
    WidgetFun::setText(m_pSeatNode, "Name", kName);
    WidgetFun::setVisible(m_pSeatNode, "GoldImagic", false);
}

void KQMJPlayer::upPlayerInfo()
{
    if (!hasUserItem())
        return;
    std::string kName = GetNickName();
    // With this rule on, the star value and the unit text stored on the name widget are appended:
    // a value of 5 and a unit text "x" turn "Ann" into "Ann(5x)".
    if (m_pTable && m_pTable->HaveOptionRule(16)) {
        kName += "(" + std::to_string(GetUserStarValue()) + WidgetFun::getWidgetUserInfo(m_pSeatNode, "Name", "Txt")
            + ")";
    }
    WidgetFun::setText(m_pSeatNode, "Name", kName);
    // Under rule 2 or 4 the score text is left as it stands; without a table the score is written.
    if (!m_pTable || (!m_pTable->HaveOptionRule(2) && !m_pTable->HaveOptionRule(4)))
        WidgetFun::setText(m_pSeatNode, "GoldTxt", std::to_string(GetUserScore()));
    engine::Node* pHead = WidgetFun::getChildWidgetByName(m_pSeatNode, "HeadImagic");
    if (!pHead)
        return;
    // The default picture is set before the download is requested, so a user with an empty picture
    // address still gets a head.
    WidgetFun::setImagic(pHead, ScriptData<std::string>("KQMJHeadImgic").Value(), true);
    const std::string kHeadHttp = GetHeadHttp();
    if (!kHeadHttp.empty())
        ImagicDownManager::Instance().addDown(pHead, kHeadHttp, static_cast<int>(GetUserID()), true);
}

// The ready mark is switched on here but not off; startGame, startGameNoTime and defaultState hide
// it. "Offline" is written both ways, and an empty seat counts as not offline.
void KQMJPlayer::upPlayerState()
{
    const bool bUser = hasUserItem();
    if (bUser && GetUserStatus() == US_READY)
        showStatusImagic("Ready");
    WidgetFun::setVisible(m_pSeatNode, "Offline", bUser && GetUserStatus() == US_OFFLINE);
}

void KQMJPlayer::setZhuang()
{
    WidgetFun::setVisible(m_pSeatNode, "Zhuang", true);
}

void KQMJPlayer::showFangZhu(bool bShow)
{
    if (engine::Node* pMark = WidgetFun::getChildWidgetByName(m_pSeatNode, "FangZhu"))
        pMark->set_visible(bShow);
}

void KQMJPlayer::setTuoGuan(bool bShow)
{
    WidgetFun::setVisible(m_pSeatNode, "TuoGuanImagic", bShow);
}

void KQMJPlayer::showEffect(const std::string& kKey)
{
    engine::Node* pEffect = WidgetFun::getChildWidget(m_pSeatNode, "EffectImagic");
    WidgetFun::setPlaceImagicKey(pEffect, kKey);
    WidgetFun::runWidgetAction(pEffect, "Start");
}

void KQMJPlayer::showStatusImagic(const std::string& kKey)
{
    engine::Node* pState = WidgetFun::getChildWidget(m_pSeatNode, "ReadyState");
    WidgetFun::setPlaceImagicKey(pState, kKey);
    WidgetFun::setVisible(pState, true);
}

void KQMJPlayer::showXiaoHu(uint32_t dwRights)
{
    runAniXiaoHu(dwRights);
}

// A null kWord plays no sound, which runAniXiaoHu relies on. The picture key is set before the
// action starts, and every animation shares the one "AnimateNode", so a new one replaces the
// picture of the one before.
void KQMJPlayer::runAnimation(const char* kWord, const char* kImageKey)
{
    if (kWord)
        KQMJSoundFun::playEffectByKind(GetGender(), kWord);
    engine::Node* pAni = WidgetFun::getChildWidget(m_pSeatNode, "AnimateNode");
    WidgetFun::setPlaceImagicKey(pAni, kImageKey);
    WidgetFun::runWidgetAction(pAni, "Start");
}

void KQMJPlayer::runAniPeng()
{
    runAnimation("peng", "PengAni");
}
void KQMJPlayer::runAniChi()
{
    runAnimation("chi", "ChiAni");
}
void KQMJPlayer::runAniAnGang()
{
    runAnimation("gang", "GangAni");
}
void KQMJPlayer::runAniBu()
{
    runAnimation("buzhang", "GangAni");
}
void KQMJPlayer::runAniDianPao()
{
    runAnimation("hu", "HuAni");
}
void KQMJPlayer::runAniZiMo()
{
    runAnimation("zimo", "HuAni");
}

// Shows one animation at most: the table is walked in order and the first matching bit wins. For
// 0x18000 both 0x8000 and 0x10000 are set, and "BanBanHuAni" is shown. Without a matching bit
// nothing happens.
void KQMJPlayer::runAniXiaoHu(uint32_t dwRights)
{
    static constexpr struct {
        uint32_t right;
        const char* key;
    } kRights[]
        = { { 0x4000, "DaSiXiAni" }, { 0x8000, "BanBanHuAni" }, { 0x10000, "QueYiSeAni" }, { 0x20000, "66ShunAni" } };
    for (const auto& kRight : kRights) {
        if (dwRights & kRight.right) {
            runAnimation(nullptr, kRight.key);
            return;
        }
    }
}

void KQMJPlayer::hideBiaoQing()
{
    WidgetFun::setVisible(m_pSeatNode, "BiaoQingNode", false);
}

void KQMJPlayer::showTalkState(CMD_GR_C_TableTalk* pNetInfo)
{
    if (pNetInfo)
        showTalkState(pNetInfo->cbType, text_field::read(pNetInfo->strString));
}

// Types other than 0, 2 and 3 are ignored. Optional widgets are checked before use, so a seat
// layout without them simply shows nothing.
void KQMJPlayer::showTalkState(int iType, const std::string& kText)
{
    engine::Node* pTalkFile = WidgetFun::getChildWidgetByName(m_pSeatNode, "TalkFile");
    if (iType == 0) {
        if (pTalkFile)
            WidgetFun::runWidgetAction(pTalkFile, "Start");
    } else if (iType == 3) {
        engine::Node* pNode = WidgetFun::getChildWidgetByName(m_pSeatNode, "BiaoQingNode");
        if (!pNode)
            return;
        WidgetFun::setImagic(pNode, "BiaoQingPic", kText, true);
        pNode->set_visible(true);
        // A pending hide is cancelled first. Otherwise an emoticon sent 3 seconds after another
        // would vanish after 1 second, when the first timer fires, instead of after its own 4.
        TimeManager::Instance().removeByFun(&KQMJPlayer::hideBiaoQing, this);
        TimeManager::Instance().addCerterTimeCB(&KQMJPlayer::hideBiaoQing, this, 4.0f, false);
    } else if (iType == 2) {
        const std::vector<std::string> kParts = utility::split(kText, ":");
        engine::Node* pLayout = WidgetFun::getChildWidgetByName(m_pSeatNode, "LayoutNode");
        // Checked before anything starts, so a malformed phrase gives neither sound nor bubble.
        // Exactly two parts are required, which means the phrase text cannot itself contain a
        // colon.
        if (kParts.size() != 2 || !pTalkFile || !pLayout)
            return;
        WidgetFun::runWidgetAction(pTalkFile, "Start");
        SoundFun::Instance().playEffectDirect(kParts[0]);
        utility::runPaoMaDeng(m_pSeatNode, "TalkTxt", "LayoutNode", kParts[1], nullptr);
    }
}
