#pragma once
// The signed-in player as the application sees it.
//
// UserInfo listens to CGlobalUserInfo and offers typed getters over its data, forwards profile
// changes to its own profile mission, keeps two lists of callbacks (data changed, sign-in
// completed), remembers the game server of a private room in progress ("InGameServerID" in the
// persistent settings) and rejoins it after a sign-in, and holds the player's rights on the game
// server. One instance for the whole run (FvSingleton); main thread only.
//
// Callback targets are engine objects held weakly: a target that is gone is skipped. A target
// may be in each list once.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"

#include "engine/core/Ref.h"

#include <concepts>
#include <string>
#include <vector>

using USER_CALL_FUN = void (engine::Ref::*)();

struct UserCallInfo {
    engine::WeakPtr<engine::Ref> pTarget; // not owned
    USER_CALL_FUN pFun { nullptr };
};

class UserInfo : public GlobalUserInfoSink, public TimeNode, public FvSingleton<UserInfo> {
public:
    // The persistent setting of the private room's game server; -1 (or absent) for none.
    static constexpr const char* kInGameServerID = "InGameServerID";

    // Builds the profile mission with the script values "address" and "Port" and becomes the
    // listener of CGlobalUserInfo.
    UserInfo();
    ~UserInfo() override;

    tagGlobalUserData* getUserData();
    unsigned int getUserID();
    unsigned int getSpreakerID();
    unsigned char getGender();
    long long getUserScore();
    long long getUserInsure();
    std::string getAccounts();
    std::string getUserNicName();
    std::string getHeadHttp();
    std::string getUserChannel();
    std::string getUserIP();
    std::string getPhoneNumber();

    // Changes on the server through the profile mission.
    void modeGender(unsigned char gender);
    void modeName(std::string nickname);
    void modeHeadHttp(std::string headHttp);
    void modeGPS(std::string location);
    // Kept on this client: the logon protocol has no request that carries a phone number.
    void setPhoneNumber(std::string phoneNumber);

    // The profile of the own user id.
    void reqIndividual();
    // The own account info, after `delay` seconds when that is more than 0.01, else at once.
    void reqAccountInfo(float delay = 0.0f);

    template <typename Target>
    requires std::derived_from<Target, engine::Ref>
    void addUpPlayerInfoCB(Target* target, void (Target::*fun)())
    {
        addCallback(m_kUpPlayerInfoCB, target, static_cast<USER_CALL_FUN>(fun));
    }
    template <typename Target>
    requires std::derived_from<Target, engine::Ref>
    void addLoginSucessCB(Target* target, void (Target::*fun)())
    {
        addCallback(m_kLoginSucessCB, target, static_cast<USER_CALL_FUN>(fun));
    }

    // Rejoins the private room in progress: when "InGameServerID" names a private-room server of
    // the server list, the game manager (when one is registered) connects to it.
    void checkInGameServer();
    void setPrivateInGameServerID(int serverId);
    int getPrivateInGameServerID();

    void setUserRight(unsigned int right) { m_dwUserRight = right; }
    void setMasterRight(unsigned int right) { m_dwMasterRight = right; }
    unsigned int getUserRight() const { return m_dwUserRight; }
    unsigned int getMasterRight() const { return m_dwMasterRight; }

    CGPIndividualMission& getIndividualMission() { return m_kIndividualMission; }

    // GlobalUserInfoSink
    void upPlayerInfo() override;
    void LoginSucess() override;

private:
    void reqAccountInfoNow();
    void addCallback(std::vector<UserCallInfo>& list, engine::Ref* target, USER_CALL_FUN fun);
    static void callAll(const std::vector<UserCallInfo>& list);

    std::vector<UserCallInfo> m_kUpPlayerInfoCB;
    std::vector<UserCallInfo> m_kLoginSucessCB;
    CGPIndividualMission m_kIndividualMission;
    unsigned int m_dwUserRight { 0 };
    unsigned int m_dwMasterRight { 0 };
};
