#pragma once
// The mahjong table screen: it loads the table's screen files, owns the four seat views, follows
// a hand from the game messages (deal, draws, discards, offers, results, small hu, CS gang,
// sea-bottom, hu, end), runs the turn clock with its warning sound and the automatic actions,
// restores a running hand after a reconnection, shows the action row and the settlement.
//
// Source files: KQMJGameScence (start-up, states, turn), _Net (game messages and restore),
// _Button (action row and table buttons), _CB (settlement), _Touch (picking and discarding),
// _Master (the hidden panel of accounts with the master right), _Record (replay of a recorded
// hand), _Private (the private room's panel, dismiss vote, final summary and invitation).
//
// The table is a game scene: GameBase carries the game link (requests, readiness, talk), the
// room's rule bits and the users at the table, whom CreatePlayer() puts on the four fixed seat
// views. The game manager makes the one table through the KQGameTable registration
// (registerGameTable()) and reuses it for every game.
//
// Timers: at most one warning timer and one automatic-action timer exist at a time; both go
// with setCurrentPlayer, a sent action or discard, and defaultState. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Game/GameBase.h"
#include "GameLib/Game/Game/KQGameTable.h"
#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Node.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KQMJGameScence : public GameBase, public TimeNode, public FvSingleton<KQMJGameScence>, public KQGameTable {
public:
    enum {
        KQMJ_STATE_FREE = 0,
        KQMJ_STATE_XIAO_HU = 2,
        KQMJ_STATE_PLAYING = 3,
    };
    static constexpr int kOutCardWaitTime = 30; // seconds of a plain discard turn
    static constexpr int kActionWaitTime = 15; // seconds of a turn with an offer
    static constexpr float kWarningLead = 3.0f; // the warning sound this long before the end
    static constexpr float kAutoHuDelay = 2.0f;
    static constexpr float kXiaoHuShowTime = 7.0f;

    // variant 2 = Hongzhong, 3 = THJ, anything else the default rules; rule = option rule mask.
    static KQMJGameScence* create(int iGameType, unsigned int dwOptionRule);
    KQMJGameScence(int iGameType, unsigned int dwOptionRule);
    ~KQMJGameScence() override;

    // Makes the game manager create this table (variant 2, the manager's rules) for kind 310.
    static void registerGameTable();

    bool init() override;
    void EnterScence() override;
    void HideAll() override;
    bool isHZ() const { return m_iGameType == 2; }
    bool isTHJ() const { return m_iGameType == 3; }

    // --- KQGameTable ----------------------------------------------------------------------
    engine::Node* getTableNode() override { return this; }
    IClientKernelSink* getKernelSink() override { return this; }
    // The record's four players take the seats as the local player saw them (the local user's
    // seat at the bottom, every hand face up); one step is played per interval.
    bool StartRecord(datastream kRecord) override;

    // --- GameBase -------------------------------------------------------------------------
    // A user at the table takes its seat view: the local user view 0, others by chair.
    GamePlayer* CreatePlayer(IClientUserItem* pIClientUserItem) override;
    // The four seats belong to the table and are reused; only a stray player goes back to the base.
    void DeletePlayer(GamePlayer* pPlayer) override;
    void OnEventUserStatus(GamePlayer* pPlayer) override;
    using GameBase::OnEventUserStatus;
    bool OnEventSceneMessage(uint8_t cbGameStatus, bool bLookonUser, void* pData, int iDataSize) override;
    void upSelfPlayerInfo() override;
    bool IsInGame() override;
    bool BackKey() override;
    // The room's private rule word (bit 16: birds counted per seat) and hands played.
    void setPrivateRule(unsigned int dwRule) { m_dwPrivateRule = dwRule; }
    void setPlayCount(int iCount) { m_iPlayCount = iCount; }

    // --- State ----------------------------------------------------------------------------
    void setGameState(int iState) { m_iGameState = iState; }
    int getGameState() const { return m_iGameState; }
    void defaultState();
    void defaultPlayerActionState();
    void setCurrentPlayer(int iChair, uint32_t dwActionMask, uint8_t cbActionCard);
    int getCurrentChair() const { return m_iCurrentUser; }
    int getBankerChair() const { return m_iBankerUser; }
    KQMJPlayer* getPlayerByChairID(int iChair);
    void registerNetCB();
    KQMJPlayer* getSelfPlayer() const { return m_pLocal; }
    KQMJPlayer* getPlayer(int iIdex) const { return m_pPlayer[iIdex].get(); }
    void upSelfFreeReadState();
    // The wall count shown in "LastCardCout"; never below 0.
    void setLeftCardCount(int iCount);
    int getLeftCardCount() const { return m_iLeftCardCount; }
    void showSaiZi(uint32_t dwValue);

    // --- Game messages --------------------------------------------------------------------
    void OnSubGameStart(const void* pBuffer, std::size_t wDataSize);
    void OnSubOutCard(const void* pBuffer, std::size_t wDataSize);
    void OnSubOutCardCSGang(const void* pBuffer, std::size_t wDataSize);
    void OnSubSendCard(const void* pBuffer, std::size_t wDataSize);
    void OnSubSendCard_CSGang(const void* pBuffer, std::size_t wDataSize);
    void OnSubOperateNotify(const void* pBuffer, std::size_t wDataSize);
    void OnSubOperateResult(const void* pBuffer, std::size_t wDataSize);
    void OnSubGameEnd(const void* pBuffer, std::size_t wDataSize);
    void OnSubGameEndLastCard(const void* pBuffer, std::size_t wDataSize);
    void OnSubTrustee(const void* pBuffer, std::size_t wDataSize);
    void OnSubUserChiHu(const void* pBuffer, std::size_t wDataSize);
    void OnSubGangScore(const void* pBuffer, std::size_t wDataSize);
    void OnSubXiaoHu(const void* pBuffer, std::size_t wDataSize);
    void OnSubUseHaiDiCard(const void* pBuffer, std::size_t wDataSize);
    void OnSubGetGameOption(const void* pBuffer, std::size_t wDataSize);
    void OnFreeScence(const void* pBuffer, std::size_t wDataSize);
    void OnPlayScence(const void* pBuffer, std::size_t wDataSize);

    // --- Timers ---------------------------------------------------------------------------
    void OnPlayWaring();
    void AutoCard();
    void HuPaiAutoAction();
    void OnXiaoHuEnd(int iChair);
    void removeWaringSound();
    void remmoveAutoAction();
    void getLocationTime();

    // --- Action row -----------------------------------------------------------------------
    void checkActionBtns(uint32_t dwActionMask, uint8_t cbActionCard);
    void checkActionBtn(bool bShow, const std::string& kName, uint8_t cbCard, engine::Point& kPos);
    void setActionBtnCard(engine::Node* pButton, uint8_t cbCard, const std::string& kPrefix);
    void showChiCheckNode(engine::Node* pPanel, uint32_t dwChiMask, uint8_t cbCard, int iCount);
    void sendOperateCMD(uint32_t dwCode, uint8_t cbCard, uint8_t cbCSGangIdex);
    void KQMJButton_GuoAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_ChiAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_ChiCardList(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_PengAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_GangAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_GangCS(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_BuAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_HuAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void KQMJButton_XiaoHuAction(engine::Node* pNode, WidgetUserInfo* pUserInfo);

    // --- Table buttons --------------------------------------------------------------------
    void Button_Ready(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_QuXiaoTuoGuan(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_HaiDiYao(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_HaiDiGuo(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_ShowCard(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_ShowNext(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameExit(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameSet(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_HideSet(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_SetBarSider1(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_SetBarSider2(engine::Node* pNode, WidgetUserInfo* pUserInfo);

    // --- Table talk (the sending side) -------------------------------------------------------
    void initTalkList();
    void Button_TalkBegin(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_TalkEnd(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_TalkDefine(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_Send_TalkStr(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_BiaoQing(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void endTalk();

    // --- Settlement -----------------------------------------------------------------------
    void showJieSuanInfo(const CMD_S_GameEnd* pGameEnd);
    std::string getStringHuRight(uint32_t dwRight);
    std::string getStringGang(int iChair, const CMD_WeaveItem* pWeave, int iWeaveCount);
    void setJieSuanNiaoCard(engine::Node* pPanel, const uint8_t* pCards, int iCount);
    void setGameEndNiaoCardAni1(engine::Node* pNode, const uint8_t* pCards, int iCount, float& fTime);
    void setGameEndNiaoCardAni2(engine::Node* pNode, const uint8_t* pCards, int iCount, float& fTime);
    void Button_JieSuanStart(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_JieSuanClose(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    // The screenshot share of the private room.
    void Button_JieSuanShare(engine::Node* pNode, WidgetUserInfo* pUserInfo);

    // --- Touch ----------------------------------------------------------------------------
    void initTouch();
    bool onTableTouchBegan(const engine::Point& kPoint);
    void onTableTouchMoved(const engine::Point& kDelta);
    void onTableTouchEnded(const engine::Point& kPoint);
    void SendOutCard(engine::Node* pCard);
    engine::Node* getTouchedCard() const { return m_pTouchCardNode.get(); }

    // --- Master panel ---------------------------------------------------------------------
    // Everything here answers only to an account whose right word carries the master bit: the
    // button is hidden otherwise, and the handlers check the right again, so a forged message
    // or a press on a hidden button changes nothing.
    bool isMasterUser() const;
    void updateUserRight();
    void initMaster();
    void showMater();
    void defaultMaster(bool bClearBirds);
    void OnMasterHandCard(const void* pData, std::size_t wDataSize);
    void OnMasterLeftCard(const void* pData, std::size_t wDataSize);
    void setMasterCheakCard(uint8_t cbCard);
    void KQMJButton_Master(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_MasterClose(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_MasterLeftCard(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void MasterZhaNiao(engine::Node* pNode, WidgetUserInfo* pUserInfo);

    // --- Private room ----------------------------------------------------------------------
    // Bird counts of a rule word: the room panel takes the first of 2/4/6/1 that is set; the
    // Hongzhong invitation also knows 3 and 5 and keeps the last match.
    static int getRoomBirdCount(uint32_t dwRuleWord);
    static int getInviteBirdCount(uint32_t dwRuleWord);
    void initPrivate();
    void defaultPrivateState();
    // The base's room callbacks, forwarded with the decoded records.
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pRoom) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pEnd) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pDismiss) override;
    void OnSocketSubPrivateRoomInfo(const CMD_GF_Private_Room_Info& kRoom);
    void setPrivateInfo(const CMD_GF_Private_Room_Info& kRoom);
    void getGameRuleStr(std::vector<std::string>& kList, uint32_t dwRuleWord);
    void pushGameRule(std::vector<std::string>& kList, uint32_t dwRuleWord, int iBit, bool bAllowed);
    int getPlayCount() const { return m_iPlayCount; }
    void OnSocketSubPrivateDismissInfo(const CMD_GF_Private_Dismiss_Info& kDismiss);
    void OnSocketSubPrivateEnd(const CMD_GF_Private_End_Info& kEnd);
    // The invitation's title and description as shared.
    void getInviteText(std::string& kTitle, std::string& kDescription);
    void Button_WeiXinFriend(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_PrivateExit(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    // Screenshot share: the screen captured to "screenshot.png", then shared.
    void Button_WeiXinImagic(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void HidePlayerWhoNoEnter(float fDelta);
    uint32_t getOwnerUserID() const { return m_dwOwnerUserID; }
    // The player pop-up of the seat whose head was tapped (its user value "UserID").
    void ButtonPlayerHeadClick(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    // The ID a player is shown with: six digits, 300000 added under rule bit 10.
    std::string getShownUserID(uint32_t dwUserID) const;
    // A profile answer: the base keeps it on the player; then the distance warning and, during a
    // replay, the head image of the record player it names.
    void onGPAccountInfoHttpIP(TAG_UserIndividual* pUserInfo) override;
    // Rule bit 17: a seated player's name turns red without a location or within 100 m of
    // another seated player; white otherwise.
    void checkPlayerDistance();

    // --- Replay of a recorded hand -----------------------------------------------------------
    static constexpr float kRecordStartInterval = 2.0f;
    void NextRecordAction();
    void initRecord();
    void defaultRecordState();
    void Button_GameRecordPlay(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameRecordPase(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameRecordLeft(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameRecordRight(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    void Button_GameRecordExit(engine::Node* pNode, WidgetUserInfo* pUserInfo);
    float getRecordInterval() const { return m_fRecordTime; }
    std::size_t getRecordStep() const { return m_iActRecordIdex; }

    engine::Node* getRootNode() { return this; }
    // The user signed in on this device.
    static uint32_t selfUserID();

private:
    void initButton();
    void initSetButton();
    void registerAction(const char* kName, void (KQMJGameScence::*pFunction)(engine::Node*, WidgetUserInfo*));
    void showHandAll();
    int chairToView(int iChair) const;
    void setCardImagic(engine::Node* pNode, int iCard, const std::string& kPrefix);
    void initMasterButton();
    KQMJPlayer* getRecordPlayer(int iChair) const;
    void removeRecordTimer();
    void playRecordStep(const KQMJGameRecordOperateResult& kStep);
    void setAllMingPai(bool bOpen);
    // The room's multiple and option byte, kept in SaveGlobalData: the create panel's base score
    // and game type until the server's game option (300) replaces them.
    static uint8_t getStoredMultiple();
    static uint8_t getStoredOption();

    int m_iGameType { 0 };
    unsigned int m_dwPrivateRule { 0 };
    int m_iGameState { KQMJ_STATE_FREE };
    int m_iBankerUser { 0 };
    int m_iCurrentUser { 0 };
    int m_iOutCardWaiteTime { kOutCardWaitTime };
    int m_iPlayCount { 0 };
    int m_iLeftCardCount { 0 };
    KQMJPlayer* m_pLocal { nullptr };
    std::array<std::unique_ptr<KQMJPlayer>, 4> m_pPlayer;
    engine::WeakPtr<engine::Node> m_pTouchCardNode;
    engine::Point m_kTouchCardPos {};
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_pTouchListener;
    int m_iWaringTimerID { 0 }; // 0 = none
    int m_iAutoTimerID { 0 }; // 0 = none
    CMD_GF_Private_Room_Info m_kPrivateRoomInfo;
    uint32_t m_dwOwnerUserID { 0 };
    std::unique_ptr<KQMJGameRecord> m_pGameRecord; // created by the first replay
    uint16_t m_wRecordSelfIndex { 0 };
    std::size_t m_iActRecordIdex { 0 };
    float m_fRecordTime { kRecordStartInterval };
    int m_iRecordTimerID { 0 }; // 0 = none
};
