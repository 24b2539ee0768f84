// The client's readers of logon-server replies: an arbitrary payload under one of the commands
// the sign-in and the call missions understand (and some they do not) goes straight into each
// mission's read handler, which must never read past the payload, write past a field or leave
// a text unterminated. The payload is copied into a buffer of exactly its size so ASan sees
// every overread.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"
#include "GameLib/Platform/PFKernel/CGPLoginMission.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Command {
    std::uint16_t main;
    std::uint16_t sub;
};

constexpr Command kCommands[] = {
    { 1, 100 },
    { 1, 101 },
    { 1, 102 },
    { 1, 103 },
    { 1, 106 },
    { 1, 107 },
    { 1, 200 },
    { 1, 55 },
    { 2, 100 },
    { 2, 101 },
    { 2, 104 },
    { 2, 105 },
    { 2, 200 },
    { 2, 301 },
    { 2, 7 },
    { 9, 1 },
    { 3, 301 },
    { 3, 304 },
    { 3, 900 },
    { 3, 901 },
    { 3, 501 },
    { 3, 550 },
    { 3, 551 },
    { 3, 1 },
};

class Sinks : public IGPLoginMissionSink,
              public IGPIndividualMissionSink,
              public CGPublicNoticMissionSink,
              public CGGameRecordSink {
public:
    void onGPLoginFailure(unsigned int, const char* text) override { touch(text); }
    void onGPAccountInfoHttpIP(TAG_UserIndividual* profile) override
    {
        touch(profile->szHeadHttp);
        touch(profile->szUserIP);
        touch(profile->szUserChannel);
        touch(profile->szUserGps);
    }
    void onGPIndividualSuccess(int, const char* text) override { touch(text); }
    void onGPIndividualFailure(int, const char* text) override { touch(text); }
    void onGPPublicNoticeResult(std::string, int, const char* text) override { touch(text); }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) override
    {
        for (const auto& child : record->children)
            sum = sum + child.replay.size();
    }

    static void touch(const char* text)
    {
        // Reads up to the terminator: ASan reports a text that has none inside its buffer.
        sum = sum + std::strlen(text);
    }
    static inline volatile std::size_t sum = 0;
};

void check_user_data()
{
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    for (const char* field : { user.szAccounts, user.szNickName, user.szUserIP, user.szUserChannel })
        if (std::memchr(field, 0, 32) == nullptr)
            std::abort();
    if (std::memchr(user.szHeadHttp, 0, sizeof user.szHeadHttp) == nullptr)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = [] {
        engine::set_log_console_echo(false);
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const Command command = kCommands[data[0] % std::size(kCommands)];
    std::vector<std::uint8_t> payload(data + 1, data + size);
    if (payload.size() > SOCKET_TCP_PAYLOAD)
        payload.resize(SOCKET_TCP_PAYLOAD);
    auto exact = std::make_unique<std::uint8_t[]>(payload.size());
    if (!payload.empty())
        std::memcpy(exact.get(), payload.data(), payload.size());
    int length = static_cast<int>(payload.size());

    Sinks sinks;
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = 0; // a profile of id 0 is "own"
    CServerListData::shared()->ClearAll();
    {
        CGPLoginMission login("127.0.0.1", 9);
        login.setMissionSink(&sinks);
        login.onEventTCPSocketRead(command.main, command.sub, exact.get(), length);
    }
    {
        CGPIndividualMission profile("127.0.0.1", 9);
        profile.setMissionSink(&sinks);
        profile.onEventTCPSocketRead(command.main, command.sub, exact.get(), length);
    }
    {
        CGPublicNoticMission notices("127.0.0.1", 9);
        notices.setMissionSink(&sinks);
        notices.onEventTCPSocketRead(command.main, command.sub, exact.get(), length);
    }
    {
        CGPGameRecordMission records("127.0.0.1", 9);
        records.setMissionSink(&sinks);
        records.onEventTCPSocketRead(command.main, command.sub, exact.get(), length);
    }
    check_user_data();
    return 0;
}
