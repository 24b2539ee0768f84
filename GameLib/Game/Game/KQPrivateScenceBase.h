#pragma once
// KQPrivateScenceBase: the private-room screen's common part. It is the server item's private
// sink: it keeps the pending create or join request until the server's private information
// arrives (then sends it and remembers the server as the player's in-game server), keeps the last
// room information, and forgets the in-game server when the room ends. It also runs the join
// pad (six digits, delete, reset; the room number names its server: number / 10000 - 10) and
// the dismiss buttons.
//
// Made once by the scene manager, lives for the run. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Kernel/kernel/server/IServerItemSink.h"

#include "engine/nodes/Node.h"

#include <cstdint>

class KQPrivateScenceBase : public engine::Node,
                            public IServerPrivateSink,
                            public TimeNode,
                            public FvSingletonBase<KQPrivateScenceBase> {
public:
    static constexpr int kJoinDigits = 6;
    static constexpr float kJoinErrorClearDelay = 0.5f;

    enum PendingAction { Type_Null = 0, Type_Create = 1, Type_Join = 2 };

    KQPrivateScenceBase();
    ~KQPrivateScenceBase() override;

    void ConnectAndCreatePrivateByKindID(int iKindID, const CMD_GR_Create_Private& kNetInfo);
    void ConnectAndCreatePrivateByServerID(int iServerID, const CMD_GR_Create_Private& kNetInfo);

    // IServerPrivateSink
    void OnSocketSubPrivateInfo(CMD_GR_Private_Info* pNetInfo) override;
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) override { }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pNetInfo) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override { }

    void upJoinNumTxt();
    void Button_JoinNum(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_JoinNumDel(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_JoinNumReset(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void DelayToClearJoinNum(float fTime);

    void Button_DismissPrivate(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_SureeDismissPrivate(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_DismissPrivateNot(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    int getJoinNumCout() const { return m_iJoinCout; }
    const char* getJoinNum() const { return m_kJoinNumTxt; }
    int getJoinRoomNum() const { return m_iJoinRoomNum; }
    int getPendingAction() const { return m_eLinkAction; }
    const CMD_GF_Private_Room_Info& getRoomInfo() const { return m_kPrivateRoomInfo; }
    const CMD_GR_Private_Info& getPrivateInfo() const { return m_kPrivateInfo; }

protected:
    void sendPrivateAgain();
    void sendDismissVote(bool bAgree);

    int m_iJoinCout { 0 };
    char m_kJoinNumTxt[kJoinDigits + 1] {};
    int m_iJoinRoomNum { 0 };
    CMD_GR_Private_Info m_kPrivateInfo {};
    CMD_GF_Private_Room_Info m_kPrivateRoomInfo;
    CMD_GR_Create_Private m_kCreatePrivateNet {};
    int m_eLinkAction { Type_Null };

private:
    void onJoinNumComplete();
    void clearJoinNumLater();
};
