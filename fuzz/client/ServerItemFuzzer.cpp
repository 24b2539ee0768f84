// The client's game-server messages: every main command the server item routes (logon,
// configuration, users, table status, match, private rooms, frame, game and system messages),
// with arbitrary sub commands and payloads, delivered as the socket engine delivers them. A
// refused message shuts the link as the engine would, and the next messages arrive on a reset
// item. The kernel sink reads every byte it is handed, so a payload pointer that does not cover
// its size is reported.
//
// Input: one flag byte (bit 0: a game kernel is attached; bit 1: the item is first taken through
// a well-formed logon into a 3-table room with our own record; bit 2: and seated at table 0;
// bit 3: and the game scene reports ready), then the messages (fuzz/support/MessageSplit.h).

#include "fuzz/support/MessageSplit.h"
#include "fuzz/support/QuietLog.h"
#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint32_t kMe = 7;
constexpr std::uint16_t kMains[] = { MDM_GR_LOGON, MDM_GR_CONFIG, MDM_GR_USER, MDM_GR_STATUS, MDM_GR_MATCH,
    MDM_GR_PRIVATE, MDM_GF_FRAME, MDM_GF_GAME, MDM_CM_SYSTEM, 7 };

void touch(const void* data, int size)
{
    if (size < 0 || (size > 0 && data == nullptr))
        std::abort();
    volatile std::uint8_t sum = 0;
    for (int i = 0; i < size; ++i)
        sum = static_cast<std::uint8_t>(sum + static_cast<const std::uint8_t*>(data)[i]);
}

void touch_text(const char* text)
{
    if (text)
        touch(text, static_cast<int>(std::strlen(text)));
}

class ReadingKernel : public gametest::RecordingKernel {
public:
    using RecordingKernel::RecordingKernel;
    bool OnEventLookonMode(void* data, int size) override
    {
        touch(data, size);
        return true;
    }
    bool OnEventSceneMessage(std::uint8_t status, bool lookon, void* data, int size) override
    {
        touch(data, size);
        return RecordingKernel::OnEventSceneMessage(status, lookon, data, size);
    }
    bool OnEventGameMessage(int sub, void* data, int size) override
    {
        touch(data, size);
        return RecordingKernel::OnEventGameMessage(sub, data, size);
    }
    bool OnGFTableMessage(const char* text) override
    {
        touch_text(text);
        return true;
    }
    bool RevTalk(void* data, int size) override
    {
        touch(data, size);
        return true;
    }
};

class ReadingItemSink : public gametest::RecordingItemSink {
public:
    using RecordingItemSink::RecordingItemSink;
    void onGRRequestFailure(const char* text) override { touch_text(text); }
    void OnGRLogonSuccess(void* data, int size) override { touch(data, size); }
    void OnGRLogonFailure(long, const char* text) override { touch_text(text); }
    void OnGRUpdateNotify(std::uint8_t, const char* text) override { touch_text(text); }
    bool InsertSystemString(const char* text) override
    {
        touch_text(text);
        return true;
    }
    bool InsertPromptString(const char* text, int) override
    {
        touch_text(text);
        return true;
    }
};

bool deliver(CServerItem& item, std::uint16_t main, std::uint16_t sub, gametest::Bytes payload = {})
{
    return gametest::deliver(item, main, sub, std::move(payload));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsplit::quiet_log();
    fuzzsplit::Reader input(data, size);
    const std::uint8_t flags = input.byte();

    CGlobalUserInfo::GetInstance()->ResetUserData();
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = kMe;
    gametest::Trace trace;
    ReadingItemSink sink(trace);
    ReadingKernel kernel(trace);
    CServerItem item;
    item.SetServerItemSink(&sink);
    item.SetStringMessageSink(&sink);
    if (flags & 1)
        item.SetClientKernelSink(&kernel);
    if (flags & 2) {
        item.SetServiceStatus(ServiceStatus_Entering);
        deliver(item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, gametest::Bytes(8, 0));
        deliver(item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, gametest::config_server(3, 4));
        deliver(item, MDM_GR_USER, SUB_GR_USER_ENTER, gametest::user_enter({ kMe, 1007 }));
        deliver(item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
        if (flags & 4)
            deliver(item, MDM_GR_USER, SUB_GR_USER_STATUS, gametest::user_status(kMe, 0, 0, US_PLAYING));
    }
    if (flags & 8)
        item.OnGFGameReady();

    fuzzsplit::Message message;
    while (input.next(kMains, message)) {
        if (!item.onEventTCPSocketRead(message.main, message.sub, message.data(), static_cast<int>(message.size)))
            item.onEventTCPSocketShut(); // the engine drops the link over a refused message
        trace.clear();
        // Our own record, when there is one, is the one the list holds under our id.
        IClientUserItem* me = item.GetMeUserItem();
        if (me && item.SearchUserByUserID(kMe) != me)
            std::abort();
    }
    item.SetClientKernelSink(nullptr);
    return 0;
}
