/*
 * Puts a plain interface over the signed-in player's data: the getters read CGlobalUserInfo on
 * each call, and the profile changes and requests go out through the mission object. The
 * constructor registers this object as the sink, so CGlobalUserInfo's notifications arrive at
 * upPlayerInfo and LoginSucess, which call the registered targets. A finished sign-in also leads
 * to the private-room check, which ties the saved server id, the server list and the game manager
 * together.
 */
#include "GameLib/Game/Game/UserInfo.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include "Bridge/NativeCallbacks.h"

#include "engine/platform/Settings.h"

#include <algorithm>

// Both script values are read once, here, so they must be in the store before this object is
// built; a missing one is reported and the mission gets "" or 0.
UserInfo::UserInfo()
    : m_kIndividualMission(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
{
    // Done in the body, after the members are built, so a notification finds the mission and both
    // callback lists ready.
    CGlobalUserInfo::setSink(this);
    // Locations the host reports become the player's location on the logon server. The receiver
    // looks the instance up when a location arrives, so one that comes late finds none.
    Native::setGPSHandler([](const std::string& location) {
        if (UserInfo* info = UserInfo::pInstance())
            info->modeGPS(location);
    });
}

UserInfo::~UserInfo()
{
    // Its timers go with the TimeNode base.
    CGlobalUserInfo::setSink(nullptr);
    // Another instance may be the registered one; its location handler must then stay in place.
    if (UserInfo::pInstance() == this)
        Native::setGPSHandler(nullptr);
}

tagGlobalUserData* UserInfo::getUserData()
{
    // Callers get the pointer itself, not a copy, so a write through it changes the data the other
    // getters read.
    return CGlobalUserInfo::GetInstance()->GetGlobalUserData();
}

unsigned int UserInfo::getUserID()
{
    return CGlobalUserInfo::getUserID();
}

unsigned int UserInfo::getSpreakerID()
{
    return getUserData()->dwSpreaderID;
}

unsigned char UserInfo::getGender()
{
    return CGlobalUserInfo::getGender();
}

long long UserInfo::getUserScore()
{
    return CGlobalUserInfo::getUserScore();
}

long long UserInfo::getUserInsure()
{
    return CGlobalUserInfo::getUserInsure();
}

std::string UserInfo::getAccounts()
{
    return CGlobalUserInfo::getAccounts();
}

std::string UserInfo::getUserNicName()
{
    return CGlobalUserInfo::getNickName();
}

std::string UserInfo::getHeadHttp()
{
    return CGlobalUserInfo::getHeadHttp();
}

std::string UserInfo::getUserChannel()
{
    return CGlobalUserInfo::getUserChannel();
}

std::string UserInfo::getUserIP()
{
    return text_field::read(getUserData()->szUserIP);
}

std::string UserInfo::getPhoneNumber()
{
    return CGlobalUserInfo::getPhoneNumber();
}

void UserInfo::modeGender(unsigned char gender)
{
    m_kIndividualMission.modifyGender(gender);
}

void UserInfo::modeName(std::string nickname)
{
    m_kIndividualMission.modifyName(nickname);
}

void UserInfo::modeHeadHttp(std::string headHttp)
{
    m_kIndividualMission.modifyHeadHttp(headHttp);
}

void UserInfo::modeGPS(std::string location)
{
    m_kIndividualMission.modifyUserGps(location);
}

void UserInfo::setPhoneNumber(std::string phoneNumber)
{
    text_field::write(CGlobalUserInfo::GetInstance()->GetIndividualUserData()->szPhoneNumber, phoneNumber);
}

void UserInfo::reqIndividual()
{
    m_kIndividualMission.query(static_cast<int>(getUserID()));
}

void UserInfo::reqAccountInfo(float delay)
{
    // A delay of 2 sets a one-shot timer, while 0 or 0.01 asks at once. Timers are not merged: two
    // delayed calls give two requests.
    if (delay > 0.01f) {
        TimeManager::Instance().addCerterTimeCB(&UserInfo::reqAccountInfoNow, this, delay, false);
        return;
    }
    reqAccountInfoNow();
}

// Split off because a timer callback can take no arguments, which reqAccountInfo does.
void UserInfo::reqAccountInfoNow()
{
    m_kIndividualMission.queryAccountInfo(-1);
}

void UserInfo::addCallback(std::vector<UserCallInfo>& list, engine::Ref* target, USER_CALL_FUN fun)
{
    // Entries whose target is gone make room; they would never be called again.
    std::erase_if(list, [](const UserCallInfo& entry) { return !entry.pTarget; });
    // Compares the target alone, not the function: a second function for the same target is
    // refused and the first stays registered.
    bool known = std::any_of(
        list.begin(), list.end(), [target](const UserCallInfo& entry) { return entry.pTarget.get() == target; });
    if (known) {
        FV_ASSERT_FAILED("UserInfo callback target already added");
        return;
    }
    list.push_back(UserCallInfo { engine::WeakPtr<engine::Ref>(target), fun });
}

void UserInfo::callAll(const std::vector<UserCallInfo>& list)
{
    // A copy: a callback may add callbacks.
    std::vector<UserCallInfo> calls = list;
    // The weak pointer is read just before each call, so a target destroyed by an earlier callback
    // of this round is skipped. Callbacks added during the round wait for the next one.
    for (const UserCallInfo& call : calls) {
        if (engine::Ref* target = call.pTarget.get(); target && call.pFun)
            (target->*call.pFun)();
    }
}

void UserInfo::upPlayerInfo()
{
    callAll(m_kUpPlayerInfoCB);
}

void UserInfo::LoginSucess()
{
    // The callbacks run before the room check, so a server id they save or reset is the one the
    // check uses.
    callAll(m_kLoginSucessCB);
    checkInGameServer();
    reqAccountInfo(0);
}

void UserInfo::checkInGameServer()
{
    int serverId = getPrivateInGameServerID();
    // -1 is "no room"; its low 16 bits must not be taken for server 65535.
    if (serverId < 0)
        return;
    // Just the low 16 bits name the server: a stored 65541 (0x10005) looks up server 5.
    unsigned short id = static_cast<unsigned short>(serverId & 0xFFFF);
    CGameServerItem* server = CServerListData::shared()->SearchGameServer(id);
    // An id that is not in the list, or belongs to another kind of server, ends the attempt
    // quietly; the setting is left as it is.
    if (!server || !server->IsPrivateRoom())
        return;
    GameManagerBase* manager = GameManagerBase::pInstanceBase();
    // The saved id survives this exit too, so the next sign-in tries again.
    if (!manager) {
        utility::log("UserInfo::checkInGameServer no game manager for server %d", id);
        return;
    }
    manager->connectGameServerByServerID(id);
}

void UserInfo::setPrivateInGameServerID(int serverId)
{
    engine::Settings::shared().set_int(kInGameServerID, serverId);
}

int UserInfo::getPrivateInGameServerID()
{
    // The default of -1 makes a setting that was never written read the same as "no room".
    return engine::Settings::shared().get_int(kInGameServerID, -1);
}
