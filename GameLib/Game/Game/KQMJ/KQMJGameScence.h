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
// What the game scene base provides (requests to the game server, the room's rule bits, the
// seated users, the hand-end notice to the game manager) is reached through the small "base
// services" section below, so that the table runs the same whether it sits on a game server
// link or on a test's handlers.
//
// Timers: at most one warning timer and one automatic-action timer exist at a time; both go
// with setCurrentPlayer, a sent action or discard, and defaultState. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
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

class KQMJGameScence : public engine::Node, public TimeNode, public FvSingleton<KQMJGameScence> {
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

    bool init() override;
    void EnterScence();
    void HideAll();
    bool isHZ() const { return m_iGameType == 2; }
    bool isTHJ() const { return m_iGameType == 3; }

    // --- Base services --------------------------------------------------------------------
    using SendHandler = std::function<void(uint16_t wSubCmdID, const void* pData, std::size_t wSize)>;
    void setSendHandler(SendHandler kHandler) { m_kSendHandler = std::move(kHandler); }
    void SendSocketData(uint16_t wSubCmdID, const void* pData, std::size_t wSize);
    // The hand-end notice to the game manager, with its delay in seconds.
    void setHandEndHandler(std::function<void(float)> kHandler) { m_kHandEndHandler = std::move(kHandler); }
    void setOptionRule(unsigned int dwRule) { m_dwOptionRule = dwRule; }
    unsigned int getOptionRule() const { return m_dwOptionRule; }
    bool HaveOptionRule(int iBit) const { return iBit >= 0 && iBit < 32 && (m_dwOptionRule >> iBit) & 1u; }
    // The private room's rule word (bit 16: birds counted per seat) and hands played.
    void setPrivateRule(unsigned int dwRule) { m_dwPrivateRule = dwRule; }
    void setPlayCount(int iCount) { m_iPlayCount = iCount; }
    // Seats a user: the local user (by user id) to view 0, others by chair.
    void setSelfUserID(uint32_t dwUserID) { m_dwSelfUserID = dwUserID; }
    void CreatePlayer(const KQMJSeatUser& kUser);
    void DeletePlayer() { }
    void OnEventUserStatus(uint32_t dwUserID, uint8_t cbStatus);
    bool OnEventGameMessage(uint16_t wSubCmdID, const void* pData, std::size_t wDataSize);
    bool OnEventSceneMessage(uint8_t cbGameStatus, const void* pData, std::size_t wDataSize);
    void upSelfPlayerInfo();
    bool IsInGame();
    bool BackKey();

    // --- State ----------------------------------------------------------------------------
    void setGameState(int iState) { m_iGameState = iState; }
    int getGameState() const { return m_iGameState; }
    void defaultState();
    void defaultPlayerActionState();
    void setCurrentPlayer(int iChair, uint32_t dwActionMask, uint8_t cbActionCard);
    int getCurrentChair() const { return m_iCurrentUser; }
    int getBankerChair() const { return m_iBankerUser; }
    KQMJPlayer* getPlayerByChairID(int iChair);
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
    // The base's exit and its ready request (frame message, not a game sub command).
    void setExitHandler(std::function<void()> kHandler) { m_kExitHandler = std::move(kHandler); }
    void setReadyHandler(std::function<void()> kHandler) { m_kReadyHandler = std::move(kHandler); }
    // The settlement's share button (a screenshot through the private-room overlay).
    void setShareHandler(std::function<void()> kHandler) { m_kShareHandler = std::move(kHandler); }

    // --- Table talk (the sending side) -------------------------------------------------------
    enum class TalkKind { File, String, Define, BiaoQing };
    // The base's sendTalkFile / sendTalkString / sendTalkDefine / sendTalkBiaoQing, for a chair.
    using TalkSender = std::function<void(TalkKind eKind, int iChair, const std::string& kText)>;
    void setTalkSender(TalkSender kSender) { m_kTalkSender = std::move(kSender); }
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
    // The WeChat link sharing of the bridge: (link, title, description).
    using ShareUrlHandler = std::function<void(const std::string&, const std::string&, const std::string&)>;
    void setShareUrlHandler(ShareUrlHandler kHandler) { m_kShareUrlHandler = std::move(kHandler); }
    // The WeChat image sharing of the bridge, with the captured file's path.
    void setShareImageHandler(std::function<void(const std::string&)> kHandler)
    {
        m_kShareImageHandler = std::move(kHandler);
    }
    uint32_t getOwnerUserID() const { return m_dwOwnerUserID; }

    // --- Replay of a recorded hand -----------------------------------------------------------
    // The record's four players take the seats as the local player saw them (the local user's
    // seat at the bottom, every hand face up); one step is played per interval.
    static constexpr float kRecordStartInterval = 2.0f;
    bool StartRecord(const datastream& kStream);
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
    // The base's ExitRecordGame (back to the record screen) and its profile query, whose answer
    // brings a replay player's head image.
    void setRecordExitHandler(std::function<void()> kHandler) { m_kRecordExitHandler = std::move(kHandler); }
    void setProfileQueryHandler(std::function<void(uint32_t)> kHandler) { m_kProfileQuery = std::move(kHandler); }

    engine::Node* getRootNode() { return this; }

private:
    void initButton();
    void initSetButton();
    void registerAction(const char* kName, void (KQMJGameScence::*pFunction)(engine::Node*, WidgetUserInfo*));
    void showHandAll();
    int chairToView(int iChair) const;
    void sendReady();
    void sendTalk(TalkKind eKind, const std::string& kText);
    void setCardImagic(engine::Node* pNode, int iCard, const std::string& kPrefix);
    void initMasterButton();
    KQMJPlayer* getRecordPlayer(int iChair) const;
    void removeRecordTimer();
    void playRecordStep(const KQMJGameRecordOperateResult& kStep);
    void setAllMingPai(bool bOpen);

    int m_iGameType { 0 };
    unsigned int m_dwOptionRule { 0 };
    unsigned int m_dwPrivateRule { 0 };
    int m_iGameState { KQMJ_STATE_FREE };
    int m_iBankerUser { 0 };
    int m_iCurrentUser { 0 };
    int m_iOutCardWaiteTime { kOutCardWaitTime };
    int m_iPlayCount { 0 };
    int m_iLeftCardCount { 0 };
    uint32_t m_dwSelfUserID { 0 };
    uint8_t m_cbMultiple { 1 };
    uint8_t m_cbOption2 { 0 };
    KQMJPlayer* m_pLocal { nullptr };
    std::array<std::unique_ptr<KQMJPlayer>, 4> m_pPlayer;
    engine::WeakPtr<engine::Node> m_pTouchCardNode;
    engine::Point m_kTouchCardPos {};
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_pTouchListener;
    SendHandler m_kSendHandler;
    std::function<void(float)> m_kHandEndHandler;
    std::function<void()> m_kExitHandler;
    std::function<void()> m_kReadyHandler;
    std::function<void()> m_kShareHandler;
    TalkSender m_kTalkSender;
    int m_iWaringTimerID { 0 }; // 0 = none
    int m_iAutoTimerID { 0 }; // 0 = none
    CMD_GF_Private_Room_Info m_kPrivateRoomInfo;
    uint32_t m_dwOwnerUserID { 0 };
    ShareUrlHandler m_kShareUrlHandler;
    std::function<void(const std::string&)> m_kShareImageHandler;
    std::unique_ptr<KQMJGameRecord> m_pGameRecord; // created by the first replay
    uint16_t m_wRecordSelfIndex { 0 };
    std::size_t m_iActRecordIdex { 0 };
    float m_fRecordTime { kRecordStartInterval };
    int m_iRecordTimerID { 0 }; // 0 = none
    std::function<void()> m_kRecordExitHandler;
    std::function<void(uint32_t)> m_kProfileQuery;
};
