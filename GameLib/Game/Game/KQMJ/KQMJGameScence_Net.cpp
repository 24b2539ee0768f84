// The game messages of the table and the restore of a table after a reconnection.
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"

#include <algorithm>

using namespace KQMJ;

namespace {

// A record of the wrong length is not that record: report it and let the caller drop it.
template <typename Record>
bool decode(const void* pBuffer, std::size_t wDataSize, Record& kRecord, const char* kWhat)
{
    if (DecodeRecord(pBuffer, wDataSize, kRecord))
        return true;
    FV_ASSERT_FAILED(std::string(kWhat) + ": size " + std::to_string(wDataSize));
    return false;
}

} // namespace

// Keeps the wall count at zero or above: a draw of two with one card left gives 0, not -1. The
// label is set here too, so changes to the count should go through this method.
void KQMJGameScence::setLeftCardCount(int iCount)
{
    m_iLeftCardCount = std::max(0, iCount);
    WidgetFun::setText(this, "LastCardCout", m_iLeftCardCount);
}

// Binds each message number to a member function through one table; a new message needs a row
// here. The name in the row is passed on to addNetCB with the callback.
void KQMJGameScence::registerNetCB()
{
    // Each handler decodes its own record and drops one of the wrong length.
    using Handler = void (KQMJGameScence::*)(const void*, std::size_t);
    const struct {
        int iSub;
        Handler pHandler;
        const char* kName;
    } kHandlers[] = {
        { SUB_S_GAME_START, &KQMJGameScence::OnSubGameStart, "KQMJGameScence::OnSubGameStart" },
        { SUB_S_OUT_CARD, &KQMJGameScence::OnSubOutCard, "KQMJGameScence::OnSubOutCard" },
        { SUB_S_OUT_CARD_CSGANG, &KQMJGameScence::OnSubOutCardCSGang, "KQMJGameScence::OnSubOutCardCSGang" },
        { SUB_S_SEND_CARD, &KQMJGameScence::OnSubSendCard, "KQMJGameScence::OnSubSendCard" },
        { SUB_S_SEND_CARD_CSGANG, &KQMJGameScence::OnSubSendCard_CSGang, "KQMJGameScence::OnSubSendCard_CSGang" },
        { SUB_S_OPERATE_NOTIFY, &KQMJGameScence::OnSubOperateNotify, "KQMJGameScence::OnSubOperateNotify" },
        { SUB_S_OPERATE_RESULT, &KQMJGameScence::OnSubOperateResult, "KQMJGameScence::OnSubOperateResult" },
        { SUB_S_GAME_END, &KQMJGameScence::OnSubGameEnd, "KQMJGameScence::OnSubGameEnd" },
        { SUB_S_GAME_END_LAST_CARD, &KQMJGameScence::OnSubGameEndLastCard, "KQMJGameScence::OnSubGameEndLastCard" },
        { SUB_S_TRUSTEE, &KQMJGameScence::OnSubTrustee, "KQMJGameScence::OnSubTrustee" },
        { SUB_S_CHI_HU, &KQMJGameScence::OnSubUserChiHu, "KQMJGameScence::OnSubUserChiHu" },
        { SUB_S_GANG_SCORE, &KQMJGameScence::OnSubGangScore, "KQMJGameScence::OnSubGangScore" },
        { SUB_S_XIAO_HU, &KQMJGameScence::OnSubXiaoHu, "KQMJGameScence::OnSubXiaoHu" },
        { SUB_S_USE_HAIDI, &KQMJGameScence::OnSubUseHaiDiCard, "KQMJGameScence::OnSubUseHaiDiCard" },
        { SUB_S_GAME_OPTIONS, &KQMJGameScence::OnSubGetGameOption, "KQMJGameScence::OnSubGetGameOption" },
        { SUB_S_MASTER_HANDCARD, &KQMJGameScence::OnMasterHandCard, "KQMJGameScence::OnMasterHandCard" },
        { SUB_S_MASTER_LEFTCARD, &KQMJGameScence::OnMasterLeftCard, "KQMJGameScence::OnMasterLeftCard" },
    };
    for (const auto& kEntry : kHandlers) {
        // Copied out because the callback keeps it by value: kHandlers is a local array and is
        // gone once this method returns.
        Handler pHandler = kEntry.pHandler;
        addNetCB(
            kEntry.iSub, this,
            [this, pHandler](
                void* pData, int iSize) { (this->*pHandler)(pData, iSize < 0 ? 0 : static_cast<std::size_t>(iSize)); },
            kEntry.kName);
    }
}

// Restores the table from the status the server reports on entry. Both play statuses carry the
// same record; for any other status the answer is false and nothing is touched.
bool KQMJGameScence::OnEventSceneMessage(uint8_t cbGameStatus, bool, void* pData, int iDataSize)
{
    const std::size_t wDataSize = iDataSize < 0 ? 0 : static_cast<std::size_t>(iDataSize);
    if (cbGameStatus == GS_MJ_FREE) {
        OnFreeScence(pData, wDataSize);
        return true;
    }
    if (cbGameStatus == GS_MJ_PLAY || cbGameStatus == GS_MJ_PLAY_ALT) {
        OnPlayScence(pData, wDataSize);
        return true;
    }
    return false;
}

// Resets the table first, then sets banker, wall and hands from the record. The order matters: a
// reset after these steps could undo them.
void KQMJGameScence::OnSubGameStart(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_GameStart kStart;
    if (!decode(pBuffer, wDataSize, kStart, "OnSubGameStart"))
        return;
    defaultState();
    m_iBankerUser = kStart.bankerChair;
    m_iCurrentUser = kStart.currentChair;
    setLeftCardCount(kStart.leftCardCount);
    // The record holds the local player's cards alone. The other seats get the same number of zero
    // cards, which stand for hands not known here.
    const uint8_t kHidden[MAX_COUNT] {};
    for (auto& pPlayer : m_pPlayer) {
        pPlayer->setHandCard(pPlayer.get() == m_pLocal ? kStart.cards : kHidden, MAX_COUNT - 1);
        pPlayer->startGame();
    }
    showHandAll();
    // The lookup gives null for a chair without a player, so its result is tested here and in the
    // handlers below.
    if (KQMJPlayer* pBanker = getPlayerByChairID(m_iBankerUser))
        pBanker->setZhuang();
    // Phase 1 opens the hand with the round of small wins; otherwise play begins directly.
    setGameState(kStart.xiaoHuPhase == 1 ? KQMJ_STATE_XIAO_HU : KQMJ_STATE_PLAYING);
    if (HaveOptionRule(9))
        m_pLocal->showTingCard();
    if (engine::Node* pDismiss = WidgetFun::getChildWidgetByName(this, "HomeDismissPrivatePlane"))
        pDismiss->set_visible(false);
}

void KQMJGameScence::OnSubOutCard(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_OutCard kOut;
    if (!decode(pBuffer, wDataSize, kOut, "OnSubOutCard"))
        return;
    // Runs on the seats before the new card is handed over, so that the clearing cannot touch the
    // new discard.
    for (auto& pPlayer : m_pPlayer)
        pPlayer->clearActOutCard();
    KQMJPlayer* pPlayer = getPlayerByChairID(kOut.outChair);
    if (!pPlayer)
        return;
    pPlayer->sendOutCard(kOut.outCard);
    if (pPlayer == m_pLocal && HaveOptionRule(9))
        m_pLocal->showTingCard();
    // The choices offered to the players belong to the moment before this discard, so they are
    // reset; new ones come with OnSubOperateNotify.
    defaultPlayerActionState();
}

// Two cards are thrown together after this kind of gang. It ends the pause begun by
// OnSubSendCard_CSGang by putting the state back to playing.
void KQMJGameScence::OnSubOutCardCSGang(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_OutCard_CSGang kOut;
    if (!decode(pBuffer, wDataSize, kOut, "OnSubOutCardCSGang"))
        return;
    if (KQMJPlayer* pPlayer = getPlayerByChairID(kOut.outChair))
        pPlayer->showCSGangCard(kOut.card1, kOut.card2, true);
    setGameState(KQMJ_STATE_PLAYING);
}

void KQMJGameScence::OnSubSendCard(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_SendCard kSend;
    if (!decode(pBuffer, wDataSize, kSend, "OnSubSendCard"))
        return;
    // Choices still open from the previous turn are void once a card is dealt.
    WidgetFun::setVisible(this, "SelfActionNode", false);
    WidgetFun::setVisible(this, "CSGangActionNode", false);
    KQMJPlayer* pPlayer = getPlayerByChairID(kSend.currentChair);
    // A card of 0 means nothing was drawn: hand and wall count stay as they are, but the turn
    // below still moves.
    if (kSend.card != 0 && pPlayer) {
        pPlayer->addNewInCard(kSend.card);
        pPlayer->showHandCard();
        setLeftCardCount(m_iLeftCardCount - 1);
        m_pLocal->setHasCSGang();
    }
    // The state is playing before the turn moves, so that the local turn shows its outline.
    setGameState(KQMJ_STATE_PLAYING);
    setCurrentPlayer(kSend.currentChair, kSend.actionMask, kSend.actionCard);
}

// Shows the two cards drawn after the gang. They are not added to the hand; the last argument of
// showCSGangCard marks them as drawn here and as thrown in OnSubOutCardCSGang.
void KQMJGameScence::OnSubSendCard_CSGang(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_SendCard_CSGang kSend;
    if (!decode(pBuffer, wDataSize, kSend, "OnSubSendCard_CSGang"))
        return;
    WidgetFun::setVisible(this, "SelfActionNode", false);
    WidgetFun::setVisible(this, "CSGangActionNode", false);
    if (KQMJPlayer* pPlayer = getPlayerByChairID(kSend.chair))
        pPlayer->showCSGangCard(kSend.card1, kSend.card2, false);
    // The turn is set only when one of the two cards can win. Otherwise there is nothing to
    // choose.
    if (kSend.actionMask & ACT_HU)
        setCurrentPlayer(kSend.chair, kSend.actionMask, 0);
    // Both cards come off the wall at once.
    setLeftCardCount(m_iLeftCardCount - 2);
    // The state stays free until the two cards are thrown or the next card is dealt, either of
    // which sets it to playing.
    setGameState(KQMJ_STATE_FREE);
}

// The record names no chair: it is meant for whoever receives it, so the choices go to the local
// player.
void KQMJGameScence::OnSubOperateNotify(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_OperateNotify kNotify;
    if (!decode(pBuffer, wDataSize, kNotify, "OnSubOperateNotify"))
        return;
    setCurrentPlayer(m_pLocal->GetChairID(), kNotify.actionMask, kNotify.actionCard);
}

// Hands the meld to the player who made it, takes the claimed card off the provider's discards and
// passes the turn to the operator.
void KQMJGameScence::OnSubOperateResult(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_OperateResult kResult;
    if (!decode(pBuffer, wDataSize, kResult, "OnSubOperateResult"))
        return;
    KQMJPlayer* pPlayer = getPlayerByChairID(kResult.operateChair);
    if (!pPlayer)
        return;
    pPlayer->setOperateResoult(&kResult);
    const uint32_t code = kResult.operateCode;
    const bool bChiPeng = (code & (ACT_CHI_ANY | ACT_PENG)) != 0;
    const bool bGang = (code & (ACT_GANG | ACT_BU | ACT_CS_GANG)) != 0;
    KQMJPlayer* pProvider = getPlayerByChairID(kResult.provideChair);
    // A chi or peng is made with another player's discard, which has to leave that player's row. A
    // gang does so only if another chair provided the card: for a concealed one by chair 2,
    // operator and provider are both 2 and no discard is removed.
    if (pProvider && (bChiPeng || (bGang && kResult.operateChair != kResult.provideChair))) {
        pProvider->removeHandOutCard(kResult.operateCard);
        pProvider->clearActOutCard();
    }
    // Compares the whole code, not a bit of it, and concerns the local player alone.
    if (code == ACT_CS_GANG && pPlayer == m_pLocal)
        m_pLocal->setHasCSGang(true);
    // The operator is next to act, with no choices offered yet: his possible actions come with a
    // later message.
    setCurrentPlayer(kResult.operateChair, 0, 0);
    WidgetFun::setVisible(this, "SelfActionNode", false);
    WidgetFun::setVisible(this, "CSGangActionNode", false);
}

// Adds the winning card to the winner's hand and shows it with the effect for a self-drawn win or
// for a win on a discard. Scores and the other hands wait for OnSubGameEnd.
void KQMJGameScence::OnSubUserChiHu(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_ChiHu kHu;
    if (!decode(pBuffer, wDataSize, kHu, "OnSubUserChiHu"))
        return;
    KQMJPlayer* pWinner = getPlayerByChairID(kHu.huChair);
    if (!pWinner)
        return;
    pWinner->setChiHuCard(kHu.huCard);
    pWinner->addNewInCard(kHu.huCard);
    pWinner->showHandCard();
    const bool bSelfDrawn = kHu.huChair == kHu.provideChair;
    pWinner->showHuPai(bSelfDrawn);
    // With a self-drawn win no discard was claimed, so the method ends before the part that takes
    // one back.
    if (bSelfDrawn) {
        pWinner->showStatusImagic("ZiMo");
        pWinner->runAniZiMo();
        return;
    }
    pWinner->showStatusImagic("Hu");
    // If the provider is not found, only the removal is skipped; the winner's animation still
    // runs.
    if (KQMJPlayer* pProvider = getPlayerByChairID(kHu.provideChair)) {
        pProvider->removeHandOutCard(kHu.huCard);
        pProvider->clearActOutCard();
    }
    pWinner->runAniDianPao();
}

// Lays open the cards of a small win together with the player's present weaves, then leaves the
// end of the display to a timer.
void KQMJGameScence::OnSubXiaoHu(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_XiaoHu kXiaoHu;
    if (!decode(pBuffer, wDataSize, kXiaoHu, "OnSubXiaoHu"))
        return;
    KQMJPlayer* pPlayer = getPlayerByChairID(kXiaoHu.chair);
    if (!pPlayer)
        return;
    pPlayer->showXiaoHu(kXiaoHu.xiaoHuRight);
    // The count comes from the server and is limited to the size of a hand.
    const int iCount = std::min<int>(kXiaoHu.cardCount, MAX_COUNT);
    pPlayer->showHandCard(pPlayer->getWeaves(), pPlayer->getWeaveCount(), kXiaoHu.cards, iCount);
    pPlayer->showCard(kXiaoHu.cards, iCount);
    // The chair is handed to the timer as a value, because kXiaoHu is gone when the callback runs
    // after kXiaoHuShowTime.
    const int iChair = kXiaoHu.chair;
    TimeManager::Instance().addCerterTimeCB1<int>(
        [this](int chair) {
            OnXiaoHuEnd(chair);
            return false;
        },
        this, kXiaoHuShowTime, iChair, -1.0f);
}

// Passes the turn to the player offered the last card. The question itself appears only on that
// player's own screen.
void KQMJGameScence::OnSubUseHaiDiCard(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_UseHaiDi kHaiDi;
    if (!decode(pBuffer, wDataSize, kHaiDi, "OnSubUseHaiDiCard"))
        return;
    setCurrentPlayer(kHaiDi.chair, 0, 0);
    // The user test keeps the question away from a client with nobody in the local seat.
    if (getPlayerByChairID(kHaiDi.chair) == m_pLocal && m_pLocal->hasUserItem())
        WidgetFun::setVisible(this, "GameHaiDiNode", true);
}

// The seat shows its state for any player, while the large overlay belongs to the local player
// alone.
void KQMJGameScence::OnSubTrustee(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_Trustee kTrustee;
    if (!decode(pBuffer, wDataSize, kTrustee, "OnSubTrustee"))
        return;
    KQMJPlayer* pPlayer = getPlayerByChairID(kTrustee.chair);
    if (!pPlayer)
        return;
    pPlayer->setTuoGuan(kTrustee.trustee != 0);
    if (pPlayer == m_pLocal)
        WidgetFun::setVisible(this, "TuoGuanStateNode", kTrustee.trustee != 0);
}

// Closes the hand: the settlement is prepared first, then the hands are opened, then the leftovers
// of play are cleared. The settlement panel itself appears later, after the birds, so the open
// hands can be seen before it.
void KQMJGameScence::OnSubGameEnd(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_GameEnd kEnd;
    if (!decode(pBuffer, wDataSize, kEnd, "OnSubGameEnd"))
        return;
    for (const char* kName : { "TuoGuanStateNode", "CSGangActionNode", "SelfActionNode" })
        WidgetFun::setVisible(this, kName, false);
    showJieSuanInfo(&kEnd);
    setGameState(KQMJ_STATE_FREE);
    for (int iChair = 0; iChair < GAME_PLAYER; ++iChair) {
        KQMJPlayer* pPlayer = getPlayerByChairID(iChair);
        // The lookup may give the local player for a chair that is not his; such a chair is
        // skipped, or its cards would overwrite his own.
        if (!pPlayer || (pPlayer == m_pLocal && iChair != m_pLocal->GetChairID()))
            continue;
        // Weaves and hands are replaced by the server's final ones, since the other players' cards
        // were unknown here until now.
        pPlayer->setWeaveItem(kEnd.weaves[iChair], kEnd.weaveCount[iChair]);
        pPlayer->setHandCard(kEnd.handCards[iChair], kEnd.handCount[iChair]);
        pPlayer->showHandCard();
        pPlayer->showCard();
    }
    if (engine::Node* pMaster = WidgetFun::getChildWidgetByName(this, "GameMaterPlane"))
        pMaster->set_visible(false);
    // Sounds, automatic actions and choices left from play must not reach into the settlement.
    removeWaringSound();
    remmoveAutoAction();
    defaultPlayerActionState();
    if (engine::Node* pDismiss = WidgetFun::getChildWidgetByName(this, "HomeDismissPrivatePlane"))
        pDismiss->set_visible(true);
}

// Under rule 13, shows the cards left in the wall, in rows of seven. Without the rule or the plane
// the record is ignored.
void KQMJGameScence::OnSubGameEndLastCard(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_GameEnd_LastCard kLast;
    if (!decode(pBuffer, wDataSize, kLast, "OnSubGameEndLastCard"))
        return;
    engine::Node* pPlane = WidgetFun::getChildWidgetByName(this, "PlaneGameEndLastCard");
    if (!pPlane || !HaveOptionRule(13))
        return;
    pPlane->set_visible(true);
    engine::Node* pCards = WidgetFun::getChildWidget(pPlane, "GameEndLastCardNode");
    if (!pCards)
        return;
    pCards->remove_all_children();
    // Limits the server's count to 108 cards, which makes at most 16 rows.
    const int iCount = std::min<int>(kLast.count, 108);
    engine::Node* pRow = nullptr;
    for (int i = 0; i < iCount; ++i) {
        // Every seventh card opens a new row, 50 lower than the last. Card 9 is in row 1 (y =
        // 110), slot 2.
        const int k = i % 7;
        if (k == 0) {
            pRow = WidgetManager::Instance().createWidget("KQMJJieSuanCardNode", pCards);
            pRow->set_position(0.0f, 160.0f - 50.0f * static_cast<float>(i / 7));
        }
        engine::Node* pCard = WidgetFun::getChildWidget(pRow, "KQMJ_ChiCard" + std::to_string(k));
        if (!pCard)
            continue;
        pCard->set_visible(true);
        KQMJPlayer::setCardImagic(pCard, kLast.cards[i], "GameKQMJ/2/mingmah_");
    }
}

void KQMJGameScence::OnSubGangScore(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_GangScore kScore;
    decode(pBuffer, wDataSize, kScore, "OnSubGangScore");
}

// Keeps the table's options beyond this message. The multiple is also written to the label that
// showJieSuanInfo later copies to the settlement.
void KQMJGameScence::OnSubGetGameOption(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_GetGameOptions kOption;
    if (!decode(pBuffer, wDataSize, kOption, "OnSubGetGameOption"))
        return;
    SaveGlobalData::getInstance().m_dwDiFen = kOption.multiple;
    SaveGlobalData::getInstance().m_dwGameType = kOption.option2;
    WidgetFun::setText(this, "BeiShuNum", static_cast<int>(kOption.multiple));
}

// Between hands there are no cards to restore, so only the ready state, the dismiss button and the
// game state are set.
void KQMJGameScence::OnFreeScence(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_StatusFree kFree;
    if (!decode(pBuffer, wDataSize, kFree, "OnFreeScence"))
        return;
    upSelfFreeReadState();
    if (engine::Node* pDismiss = WidgetFun::getChildWidgetByName(this, "HomeDismissPrivatePlane"))
        pDismiss->set_visible(true);
    setGameState(KQMJ_STATE_FREE);
}

// Rebuilds a hand in progress. After the reset, weaves, hidden hands and discards are laid for
// each chair, then the local hand is filled in, the seats are drawn, and turn, last discard and
// wall count follow.
void KQMJGameScence::OnPlayScence(const void* pBuffer, std::size_t wDataSize)
{
    CMD_S_StatusPlay kPlay;
    if (!decode(pBuffer, wDataSize, kPlay, "OnPlayScence"))
        return;
    defaultState();
    m_iBankerUser = kPlay.bankerChair;
    if (KQMJPlayer* pBanker = getPlayerByChairID(m_iBankerUser))
        pBanker->setZhuang();
    for (int iChair = 0; iChair < GAME_PLAYER; ++iChair) {
        KQMJPlayer* pPlayer = getPlayerByChairID(iChair);
        // As in OnSubGameEnd, but with nobody in the local seat the chair is not compared, so that
        // seat still gets its cards.
        if (!pPlayer || (pPlayer == m_pLocal && m_pLocal->hasUserItem() && iChair != m_pLocal->GetChairID()))
            continue;
        const int iWeaves = std::min<int>(kPlay.weaveCount[iChair], MAX_WEAVE);
        pPlayer->setWeaveItem(kPlay.weaves[iChair], iWeaves);
        const uint8_t kHidden[MAX_COUNT] {};
        // Each weave takes three cards out of the hand: with two weaves, MAX_COUNT - 7 hidden
        // cards remain. A card just drawn is not counted; it is added below for the player on
        // turn.
        pPlayer->setHandCard(kHidden, MAX_COUNT - 1 - 3 * iWeaves);
        // At most 60 discards per chair are read, whatever count the record states.
        const int iOut = std::min<int>(kPlay.discardCount[iChair], 60);
        for (int n = 0; n < iOut; ++n)
            pPlayer->addHandOutCard(kPlay.discardCards[iChair][n]);
        if (pPlayer == m_pLocal)
            m_pLocal->setHasCSGang(kPlay.hasCSGang[iChair] != 0);
    }
    // Comes after the loop, which also gave the local player hidden cards; these are now replaced
    // by his real hand.
    m_pLocal->setHandCard(kPlay.handCards, kPlay.handCount);
    for (auto& pPlayer : m_pPlayer) {
        pPlayer->showHandCard();
        pPlayer->startGame();
    }
    defaultPlayerActionState();
    setGameState(KQMJ_STATE_PLAYING);
    // No chair is on turn while claims on a discard are awaited. If the record offers the local
    // player any, they are put to him again.
    if (kPlay.currentChair == INVALID_CHAIR) {
        if (kPlay.actionMask != 0)
            setCurrentPlayer(m_pLocal->GetChairID(), kPlay.actionMask, kPlay.actionCard);
    } else {
        setCurrentPlayer(kPlay.currentChair, kPlay.actionMask, kPlay.actionCard);
        KQMJPlayer* pCurrent = getPlayerByChairID(kPlay.currentChair);
        // Another player on turn already holds a drawn card that is not known here, so a zero card
        // completes his hand. The local player needs none, as his hand came with the record.
        if (pCurrent && pCurrent != m_pLocal) {
            pCurrent->addNewInCard(0);
            pCurrent->showHandCard();
        }
    }
    // Marks the last discard again, provided there was one and its chair has a player.
    if (kPlay.outCardChair != INVALID_CHAIR && kPlay.outCard != 0) {
        if (KQMJPlayer* pOut = getPlayerByChairID(kPlay.outCardChair))
            pOut->showMJPoint();
    }
    WidgetFun::setVisible(this, "TimeNode", true);
    WidgetFun::setVisible(this, "LastCardNode", true);
    // Taken from the record as it is; from here on the draws of the dealing messages count it
    // down.
    setLeftCardCount(kPlay.leftCardCount);
    if (engine::Node* pDismiss = WidgetFun::getChildWidgetByName(this, "HomeDismissPrivatePlane"))
        pDismiss->set_visible(false);
}
