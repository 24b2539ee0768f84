#pragma once
// GameBase: the base of every game scene. While a game runs the server item talks to it as its
// kernel sink; it keeps the players of the local player's table as GamePlayer objects, routes
// each game message (main 200) to the handlers the derived scene registered for its
// sub-command, sends game messages, asks the logon server for each player's profile, carries
// the game's option-rule bits, relays table talk (GameBaseTalk.cpp) and leaves the game.
//
// The scene object is made once and reused for every game: entering a game makes it the kernel
// sink (clearInfo() first), players come and go as the server item reports users at the table,
// and leaving clears them again. Player objects are recycled through a spare list, so a derived
// scene must treat CreatePlayer() results as possibly recycled. GameBase owns every player it
// created (in the list or spare) and deletes them with itself. Main thread only.
//
// Chairs are valid below kMaxChair; anything else (INVALID_CHAIR included) has no player and no
// view.

#include "GameLib/Game/Game/GamePlayer.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Kernel/kernel/server/IClientKernelSink.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"

#include "engine/nodes/Node.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IServerItem;

class GameBase : public engine::Node, public IClientKernelSink, public IGPIndividualMissionSink {
public:
    static constexpr std::uint16_t kMaxChair = 4;
    static constexpr int kInvalidView = -1;

    struct NET_CBInfo {
        using Function = std::function<void(void*, int)>;
        int iIdex { 0 }; // sub-command
        engine::Node* pSrc { nullptr }; // the registering node (not owned)
        std::string kCallFunName; // logged on dispatch
        Function pCallBack;
    };

    GameBase(unsigned int iGameType, unsigned int iOption);
    ~GameBase() override;

    // Only initialises the node.
    bool init() override;

    virtual void ExitGame();

    // IClientKernelSink
    void clearInfo() override;
    bool SetupGameClient() override { return true; }
    void ResetGameClient() override { }
    void CloseGameClient() override;
    bool OnGFTableMessage(const char*) override { return true; }
    bool OnGFMatchInfo(tagMatchInfo*) override { return true; }
    bool OnGFMatchWaitTips(tagMatchWaitTip*) override { return true; }
    bool OnGFMatchResult(tagMatchResult*) override { return true; }
    bool OnEventLookonMode(void*, int) override { return true; }
    // Derived scenes restore the table here; false refuses the message (the link closes).
    bool OnEventSceneMessage(std::uint8_t, bool, void*, int) override { return true; }
    bool OnEventGameMessage(int iSubCmdID, void* data, int dataSize) override;
    void OnEventUserEnter(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserLeave(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserScore(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserStatus(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    virtual void OnEventUserStatus(GamePlayer* pPlayer) { (void)pPlayer; }
    void OnEventUserAttrib(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventCustomFace(IClientUserItem* pIClientUserItem, bool bLookonUser) override;

    // IGPIndividualMissionSink
    void onGPAccountInfo(CMD_GP_UserAccountInfo*) override { }
    void onGPAccountInfoHttpIP(TAG_UserIndividual* pUserInfo) override;

    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info*) override { }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override { }

    // While a hand runs: asks before leaving and answers true; otherwise false.
    bool BackKey() override;
    // Whether a hand is in progress.
    virtual bool IsInGame() = 0;
    bool RevTalk(void* data, int dataSize) override;

    virtual GamePlayer* CreatePlayer(IClientUserItem* pIClientUserItem);
    virtual void DeletePlayer(GamePlayer* pPlayer);
    virtual void LocalPlayerEnter();
    virtual void upSelfPlayerInfo() { }
    void OnGameServerItem(CGameServerItem*) override { }

    void addNetCB(int iIdex, engine::Node* pNode, NET_CBInfo::Function kCallBack, const std::string& kCallName);
    template <typename T>
    void addNetCB(int iIdex, T* pNode, void (T::*pFun)(void*, int), const std::string& kCallName)
    {
        addNetCB(
            iIdex, pNode, [pNode, pFun](void* data, int size) { (pNode->*pFun)(data, size); }, kCallName);
    }

    void SendSocketData(std::uint16_t wSubCmdID);
    void SendSocketData(std::uint16_t wSubCmdID, void* data, std::uint16_t wDataSize);
    void sendReady();

    void setOptionRule(unsigned int iRule) { m_iOptionRule = iRule; }
    bool HaveOptionRule(int iRule) const;
    unsigned int getGameType() const { return m_iGameType; }
    bool IsPrivateGame();

    GamePlayer* getSelfGamePlayer() { return m_pSelfPlayer; }
    std::uint16_t getSelfChairID();
    // The seat view of a chair as the table lays it out: (self chair - chair + 4) % 4; every
    // chair is view 0 before the local player has a user item; kInvalidView for a bad chair.
    int getViewIDByChairID(std::uint16_t wChairID);
    GamePlayer* getBasePlayerByUserItem(IClientUserItem* pIClientUserItem);
    GamePlayer* getBasePlayerByChairID(std::uint16_t wChairID);
    GamePlayer* getBasePlayerByUserID(std::uint32_t dwUserID);
    const std::vector<GamePlayer*>& getPlayers() const { return m_kPlayers; }

    void addGamePlayerToList(GamePlayer* pPlayer);
    void removeGamePlayerToList(GamePlayer* pPlayer);
    GamePlayer* getPoolPlayer(IClientUserItem* pIClientUserItem);

    void Button_ExitGameBase(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_CB_OnExit(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ExitRecordGame();

    // Table talk (GameBaseTalk.cpp). The chair is the speaker's; texts are cut to 127 bytes.
    void sendTalkFile(int iChair, const std::string& kFile);
    void sendTalkString(int iChair, const std::string& strString);
    void sendTalkDefine(int iChair, const std::string& strSoundPath);
    void sendTalkBiaoQing(int iChair, const std::string& strFilePath);

protected:
    void RevTalk_File(CMD_GR_C_TableTalk* pNetInfo, const char* pVoice);
    void RevTalk_String(CMD_GR_C_TableTalk* pNetInfo);
    void RevTalk_TalkIdex(CMD_GR_C_TableTalk* pNetInfo);
    void RevTalk_BiaoQing(CMD_GR_C_TableTalk* pNetInfo);

    IServerItem* serverItem() const;
    // The profile (head address, IP, place) of a user who need not be at the table; the answer
    // comes to onGPAccountInfoHttpIP.
    void queryPlayerInfo(std::uint32_t dwUserID);

private:
    void sendTalk(int iChair, std::uint8_t cbType, const std::string& kText, const std::string& kVoice);
    void showTalk(CMD_GR_C_TableTalk* pNetInfo);
    void leaveGame();

    GamePlayer* m_pSelfPlayer { nullptr };
    std::vector<GamePlayer*> m_kPlayers;
    std::vector<NET_CBInfo> m_kNetCB;
    CGPIndividualMission m_kReqPlayerInfo;
    std::vector<GamePlayer*> m_kPoolPlayer;
    unsigned int m_iGameType { 0 };
    unsigned int m_iOptionRule { 0 };
};
