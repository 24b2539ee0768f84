// Replay of a recorded hand on the table's own seats: the dealt hands face up, then one step of
// the record per interval, with play, pause, slower, faster and leave.
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

#include <algorithm>
#include <string>

using namespace KQMJ;

namespace {

// Also the value the interval falls back to when a faster step would go below the floor.
constexpr float kIntervalStep = 0.5f;
// A threshold only, as the interval is never set to it: 0.5 less 0.5 gives 0, which is under 0.2,
// so the interval returns to 0.5.
constexpr float kShortestInterval = 0.2f;

} // namespace

// StartRecord calls this once, when it creates the record object; later replays in the same scene
// reuse the controls and their actions.
void KQMJGameScence::initRecord()
{
    WidgetScenceXMLparse kControls("Script/KQGameRecordChild.xml", this);
    registerAction("Button_GameRecordPlay", &KQMJGameScence::Button_GameRecordPlay);
    registerAction("Button_GameRecordPase", &KQMJGameScence::Button_GameRecordPase);
    registerAction("Button_GameRecordLeft", &KQMJGameScence::Button_GameRecordLeft);
    registerAction("Button_GameRecordRight", &KQMJGameScence::Button_GameRecordRight);
    registerAction("Button_GameRecordExit", &KQMJGameScence::Button_GameRecordExit);
}

void KQMJGameScence::defaultRecordState()
{
    // The plane is looked up with a null check because the replay controls are loaded only by
    // initRecord, on the first replay.
    if (engine::Node* pPlane = WidgetFun::getChildWidgetByName(this, "GameRecordControlPlane"))
        pPlane->set_visible(false);
}

// Maps a chair of the record to a seat on screen, counting backwards from the viewer's chair so
// that this chair gets seat 0. With m_wRecordSelfIndex 1, chair 1 gives seat 0 and chair 0 gives
// seat 1. The pointer is borrowed; m_pPlayer keeps ownership.
KQMJPlayer* KQMJGameScence::getRecordPlayer(int iChair) const
{
    // A chair outside the table names no seat (a damaged record); the step is skipped.
    if (iChair < 0 || iChair >= GAME_PLAYER)
        return nullptr;
    // GAME_PLAYER is added before the remainder because the difference can be negative: viewer 0
    // and chair 1 give -1, which must become the last seat and not a negative index.
    return m_pPlayer[(m_wRecordSelfIndex - iChair + GAME_PLAYER) % GAME_PLAYER].get();
}

bool KQMJGameScence::StartRecord(datastream kData)
{
    // Creating the record object doubles as the mark that the controls exist, so the layout is
    // loaded and the buttons are registered only the first time.
    if (!m_pGameRecord) {
        m_pGameRecord = std::make_unique<KQMJGameRecord>();
        initRecord();
    }
    defaultState();
    WidgetFun::setVisible(this, "PrivateInfo", false);
    WidgetFun::setVisible(this, "GameRecordControlPlane", true);
    WidgetFun::setText(this, "GameRecordPercentTxt", std::string("0%"));

    *m_pGameRecord = KQMJGameRecord {};
    WidgetFun::setVisible(this, "Button_GameRecordPlay", true);
    WidgetFun::setVisible(this, "Button_GameRecordPase", false);
    // Position, speed and timer all start afresh; a timer left from an earlier replay would
    // otherwise play a step of the new record too early.
    m_iActRecordIdex = 0;
    m_fRecordTime = kRecordStartInterval;
    removeRecordTimer();

    m_pGameRecord->StreamValue(kData, false);
    // The seat loop below indexes players by chair up to GAME_PLAYER, so a record with any other
    // number of players is given up here.
    if (m_pGameRecord->players.size() != GAME_PLAYER) {
        utility::log(
            "KQMJGameScence::StartRecord: a record of %d players", static_cast<int>(m_pGameRecord->players.size()));
        ExitRecordGame();
        return false;
    }
    // Chair 0 stays the point of view when the local user is not among the recorded players.
    m_wRecordSelfIndex = 0;
    const uint32_t dwSelfUserID = selfUserID();
    for (std::size_t i = 0; i < m_pGameRecord->players.size(); ++i) {
        if (m_pGameRecord->players[i].userID == dwSelfUserID)
            m_wRecordSelfIndex = static_cast<uint16_t>(i);
    }
    for (int i = 0; i < GAME_PLAYER; ++i) {
        KQMJGameRecordPlayer& kRecordPlayer = m_pGameRecord->players[i];
        KQMJPlayer* pPlayer = getRecordPlayer(i);
        if (!pPlayer)
            return false;
        queryPlayerInfo(kRecordPlayer.userID);
        pPlayer->defaultState();
        pPlayer->setGameRecord(true);
        pPlayer->PlayerEnter();
        pPlayer->startGameNoTime();
        // A short hand is padded with empty places rather than read past its end.
        uint8_t kCards[MAX_COUNT] {};
        std::copy_n(kRecordPlayer.cards.begin(), std::min<std::size_t>(kRecordPlayer.cards.size(), MAX_COUNT), kCards);
        pPlayer->setHandCard(kCards, MAX_COUNT - 1);
        pPlayer->showHandCard();
        pPlayer->showCard();
        WidgetFun::setVisible(this, "Player" + std::to_string(pPlayer->getIdex()), true);
        pPlayer->setRecordName(utility::a_u8(kRecordPlayer.nickName));
    }
    // Arms the timer for the first step; a record without steps leaves the play button showing and
    // no timer running.
    Button_GameRecordPlay(nullptr, nullptr);
    WidgetFun::setVisible(this, "Button_Master", false);
    WidgetFun::setVisible(this, "GoldRoomInfo", false);
    return true;
}

// An ID of 0 means that no timer is pending, so repeated calls do nothing.
void KQMJGameScence::removeRecordTimer()
{
    if (m_iRecordTimerID)
        TimeManager::Instance().removeByID(m_iRecordTimerID);
    m_iRecordTimerID = 0;
}

// Arms the timer for one step only. NextRecordAction comes back here after playing it, so the
// replay runs as a chain of single timers that ends when the steps run out.
void KQMJGameScence::Button_GameRecordPlay(engine::Node*, WidgetUserInfo*)
{
    if (!m_pGameRecord || m_iActRecordIdex >= m_pGameRecord->steps.size()) {
        WidgetFun::setVisible(this, "Button_GameRecordPlay", true);
        WidgetFun::setVisible(this, "Button_GameRecordPase", false);
        return;
    }
    WidgetFun::setVisible(this, "Button_GameRecordPlay", false);
    WidgetFun::setVisible(this, "Button_GameRecordPase", true);
    // The old timer goes before its ID is overwritten; otherwise two chains would run and pause
    // could stop only the newer one.
    removeRecordTimer();
    m_iRecordTimerID
        = TimeManager::Instance().addCerterTimeCB(&KQMJGameScence::NextRecordAction, this, m_fRecordTime, false)->m_iID;
}

void KQMJGameScence::Button_GameRecordPase(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "Button_GameRecordPlay", true);
    WidgetFun::setVisible(this, "Button_GameRecordPase", false);
    removeRecordTimer();
}

void KQMJGameScence::Button_GameRecordLeft(engine::Node*, WidgetUserInfo*)
{
    // A pending timer keeps the interval it was armed with, so a change of speed shows from the
    // step after it.
    m_fRecordTime += kIntervalStep;
}

void KQMJGameScence::Button_GameRecordRight(engine::Node*, WidgetUserInfo*)
{
    m_fRecordTime -= kIntervalStep;
    if (m_fRecordTime < kShortestInterval)
        m_fRecordTime = kIntervalStep;
}

void KQMJGameScence::Button_GameRecordExit(engine::Node*, WidgetUserInfo*)
{
    removeRecordTimer();
    ExitRecordGame();
}

void KQMJGameScence::NextRecordAction()
{
    // The timer that led here has fired, so its ID is dropped before the calls below try to remove
    // it.
    m_iRecordTimerID = 0;
    // Besides the end of the record, a hidden scene or a left game also breaks the chain here, as
    // no new timer is armed.
    if (!m_pGameRecord || m_iActRecordIdex >= m_pGameRecord->steps.size() || !is_visible() || !IsInGame()) {
        Button_GameRecordPase(nullptr, nullptr);
        WidgetFun::setText(this, "GameRecordPercentTxt", std::string("100%"));
        return;
    }
    playRecordStep(m_pGameRecord->steps[m_iActRecordIdex]);
    // The position moves on before Button_GameRecordPlay checks it, so after the last step that
    // call brings back the play button instead of arming another timer.
    m_iActRecordIdex += 1;
    Button_GameRecordPlay(nullptr, nullptr);
    // Whole-number division rounds down: 3 of 7 steps show 300 / 7 = 42%. The size cannot be 0, as
    // the check above has passed.
    const std::size_t nPercent = m_iActRecordIdex * 100 / m_pGameRecord->steps.size();
    WidgetFun::setText(this, "GameRecordPercentTxt", std::to_string(nPercent) + "%");
}

void KQMJGameScence::playRecordStep(const KQMJGameRecordOperateResult& kStep)
{
    const uint16_t wChairA = kStep.chairA;
    const uint16_t wChairB = kStep.chairB;
    const uint32_t dwCode = kStep.operateCode;
    const uint8_t cbCard = kStep.card;
    KQMJPlayer* pA = getRecordPlayer(wChairA);
    KQMJPlayer* pB = getRecordPlayer(wChairB);
    // Only the acting chair is required; pB may be null and is tested wherever it is used.
    if (!pA)
        return;
    switch (kStep.stepKind) {
    case KQMJ_RECORD_OPERATE: {
        const bool bChiPeng = (dwCode & (ACT_CHI_ANY | ACT_PENG)) != 0;
        const bool bGang = (dwCode & (ACT_GANG | ACT_CS_GANG | ACT_BU)) != 0;
        // Chi and peng take the card from chair B's discards. A gang does so only when the chairs
        // differ; with equal chairs nothing is taken from the table.
        if (pB && (bChiPeng || (bGang && wChairA != wChairB))) {
            pB->removeHandOutCard(cbCard);
            pB->clearActOutCard();
        }
        const CMD_S_OperateResult kResult { wChairA, wChairB, dwCode, cbCard };
        pA->setOperateResoult(&kResult);
        pA->showCard();
        break;
    }
    case KQMJ_RECORD_DRAW:
        if (cbCard != 0)
            pA->addNewInCard(cbCard);
        pA->showCard();
        break;
    case KQMJ_RECORD_DISCARD:
        // Every seat's last discard is cleared first, so only the new one stands out.
        for (auto& pPlayer : m_pPlayer)
            pPlayer->clearActOutCard();
        pA->sendOutCard(cbCard);
        pA->showCard();
        break;
    case KQMJ_RECORD_HU:
        for (auto& pPlayer : m_pPlayer)
            pPlayer->clearActOutCard();
        pA->showEffect("Hu");
        // Equal chairs mean a self-drawn win, so no card is added. Otherwise the winning card
        // joins the winner's hand and leaves chair B's discards.
        if (wChairA == wChairB) {
            pA->showHuPai(true);
            pA->showStatusImagic("ZiMo");
            pA->runAniZiMo();
        } else {
            pA->addNewInCard(cbCard);
            pA->showHandCard();
            pA->showHuPai(false);
            pA->showStatusImagic("Hu");
            pA->runAniDianPao();
            if (pB) {
                pB->removeHandOutCard(cbCard);
                pB->clearActOutCard();
            }
        }
        pA->showCard();
        break;
    default:
        // NextRecordAction still advances past an unknown step, so the replay goes on.
        utility::log("KQMJGameScence: replay step of kind %d skipped", static_cast<int>(kStep.stepKind));
        break;
    }
}
