/*
 * Builds raw game-server messages as byte vectors, feeds them to a CServerItem, and logs the calls
 * that come back. A test makes a payload with one of the builders, passes it to deliver(), then
 * compares the lines held in a Trace. Both recording sinks write to a Trace they hold by
 * reference, so giving them the same one yields a single list in call order across the item sink
 * and the kernels. That Trace must outlive the sinks. Public answer fields and hooks let a test
 * steer what some callbacks return or do.
 */
#pragma once
// Shared pieces of the game-server client tests: message builders with the game server's exact
// layouts, and sinks that record what the server item tells them, in order.

#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Kernel/kernel/server/IClientKernelSink.h"
#include "GameLib/Kernel/kernel/server/IServerItemSink.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gametest {

using Bytes = std::vector<std::uint8_t>;

// Copies the object's memory as it stands, any padding included, so Record must be a trivially
// copyable struct whose packing already matches the wire layout. A record holding a pointer or
// std::string would yield addresses, not contents.
template <typename Record>
Bytes bytes_of(const Record& record)
{
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(raw, raw + sizeof(Record));
}

// The source must not lie inside bytes itself, because insert may reallocate the vector while it
// is still reading the range.
inline void append(Bytes& bytes, const void* data, std::size_t size)
{
    const auto* raw = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), raw, raw + size);
}

// Lays out a 4-byte code in host byte order, the text, then one terminating zero. On a
// little-endian machine, code 7 with "ab" gives 07 00 00 00 61 62 00, seven bytes.
inline Bytes code_and_text(std::int32_t code, const std::string& text)
{
    std::string raw(4, '\0');
    std::memcpy(raw.data(), &code, 4);
    raw += text;
    raw.push_back('\0');
    return Bytes(raw.begin(), raw.end());
}

inline Bytes config_server(std::uint16_t tables, std::uint16_t chairs)
{
    // Value-initialised so that fields not set below go out as zero, not as stack garbage.
    CMD_GR_ConfigServer config {};
    config.wTableCount = tables;
    config.wChairCount = chairs;
    return bytes_of(config);
}

// Input for user_enter(). The constructor covers the numeric fields; nickname and signature start
// empty and are assigned afterwards by tests that need them.
struct UserRecord {
    UserRecord(std::uint32_t user, std::uint32_t game, std::uint16_t at_table = INVALID_TABLE,
        std::uint16_t at_chair = INVALID_CHAIR, std::uint8_t with_status = US_FREE, std::int64_t with_score = 0)
        : user_id(user)
        , game_id(game)
        , table(at_table)
        , chair(at_chair)
        , status(with_status)
        , score(with_score)
    {
    }
    std::uint32_t user_id { 0 };
    std::uint32_t game_id { 0 };
    std::uint16_t table { INVALID_TABLE };
    std::uint16_t chair { INVALID_CHAIR };
    std::uint8_t status { US_FREE };
    std::int64_t score { 0 };
    std::string nickname;
    std::string signature;
};

// A user-enter message (3,100): the 78-byte head, then the tagged nickname and signature.
inline Bytes user_enter(const UserRecord& user)
{
    tagMobileUserInfoHead head {};
    head.dwGameID = user.game_id;
    head.dwUserID = user.user_id;
    head.wTableID = user.table;
    head.wChairID = user.chair;
    head.cbUserStatus = user.status;
    head.lScore = user.score;
    Bytes bytes = bytes_of(head);
    // Appends one tagged item: 2-byte text length, 2-byte type, then the text without a
    // terminator. "Bob" takes 2 + 2 + 3 = 7 bytes with a length of 3. An empty text adds no item
    // at all, not one of length zero. The length is 16 bits wide, so texts must stay below 65536
    // bytes.
    auto item = [&bytes](std::uint16_t type, const std::string& text) {
        if (text.empty())
            return;
        std::uint16_t size = static_cast<std::uint16_t>(text.size());
        append(bytes, &size, 2);
        append(bytes, &type, 2);
        append(bytes, text.data(), text.size());
    };
    item(DTP_GR_NICK_NAME, user.nickname);
    item(DTP_GR_UNDER_WRITE, user.signature);
    return bytes;
}

inline Bytes user_status(std::uint32_t user_id, std::uint16_t table, std::uint16_t chair, std::uint8_t status)
{
    CMD_GR_UserStatus message {};
    message.dwUserID = user_id;
    // Positional initialisation: the values follow the member order of the status struct, so
    // reordering its fields would silently swap table and chair.
    message.UserStatus = { table, chair, status };
    return bytes_of(message);
}

// The length in the head counts the text bytes only and no terminating zero follows, unlike
// code_and_text().
inline Bytes system_message(std::uint16_t type, const std::string& text)
{
    CMD_CM_SystemMessageHead head { type, static_cast<std::uint16_t>(text.size()) };
    Bytes bytes = bytes_of(head);
    append(bytes, text.data(), text.size());
    return bytes;
}

// Every call as one line: "Name" or "Name:argument".
class Trace {
public:
    void add(std::string line) { m_lines.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // Compares whole lines, so "OnGRUserEnter" does not match a recorded "OnGRUserEnter:7"; the
    // argument has to be part of the line asked for.
    std::size_t count(const std::string& line) const
    {
        std::size_t found = 0;
        for (const std::string& l : m_lines)
            found += l == line ? 1 : 0;
        return found;
    }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};

// Stands in for both the item sink and the string message sink. Text arguments that are recorded
// go straight into std::string, so they must not be null.
class RecordingItemSink : public IServerItemSink, public IStringMessageSink {
public:
    explicit RecordingItemSink(Trace& trace)
        : m_trace(trace)
    {
    }

    // What StartGame() answers.
    bool start_game_answer { true };
    // Optional hooks, skipped while empty. Each runs inside its callback, after the line is
    // recorded, so whatever the hook triggers appears later in the trace.
    std::function<void()> on_start_game;
    std::function<void()> on_logon_finish;
    std::function<void(int)> on_socket_error;

    void onGRRequestFailure(const char* text) override { m_trace.add(std::string("onGRRequestFailure:") + text); }
    void OnGRLogonSuccess(void*, int size) override { m_trace.add("OnGRLogonSuccess:" + std::to_string(size)); }
    void OnGRLogonFailure(long code, const char* text) override
    {
        m_trace.add("OnGRLogonFailure:" + std::to_string(code) + ":" + text);
    }
    void OnGRLogonFinish() override
    {
        m_trace.add("OnGRLogonFinish");
        if (on_logon_finish)
            on_logon_finish();
    }
    // The first argument is dropped; only the text reaches the trace.
    void OnGRUpdateNotify(std::uint8_t, const char* text) override
    {
        m_trace.add(std::string("OnGRUpdateNotify:") + text);
    }
    void OnGRConfigColumn() override { m_trace.add("OnGRConfigColumn"); }
    void OnGRConfigServer() override { m_trace.add("OnGRConfigServer"); }
    void OnGRConfigProperty() override { m_trace.add("OnGRConfigProperty"); }
    void OnGRConfigUserRight() override { m_trace.add("OnGRConfigUserRight"); }
    void OnGRConfigFinish() override { m_trace.add("OnGRConfigFinish"); }
    void OnGRUserEnter(IClientUserItem* user) override
    {
        m_trace.add("OnGRUserEnter:" + std::to_string(user->GetUserID()));
    }
    void OnGRUserUpdate(IClientUserItem* user) override
    {
        m_trace.add("OnGRUserUpdate:" + std::to_string(user->GetUserID()));
    }
    void OnGRUserDelete(IClientUserItem* user) override
    {
        m_trace.add("OnGRUserDelete:" + std::to_string(user->GetUserID()));
    }
    void OnGFUserInvite(const char*) override { m_trace.add("OnGFUserInvite"); }
    void OnGFUserInviteFailure(const char*) override { m_trace.add("OnGFUserInviteFailure"); }
    void OnGFServerClose(const char*) override { m_trace.add("OnGFServerClose"); }
    // Always refuses and leaves no line, so a test cannot see this call in the trace.
    bool CreateKernel() override { return false; }
    bool StartGame() override
    {
        m_trace.add("StartGame");
        if (on_start_game)
            on_start_game();
        // Read after the hook has run, so on_start_game may still change the answer.
        return start_game_answer;
    }
    void HeartTick() override { m_trace.add("HeartTick"); }
    void onEventTCPSocketError(int code) override
    {
        m_trace.add("onEventTCPSocketError:" + std::to_string(code));
        if (on_socket_error)
            on_socket_error(code);
    }

    // These three accept the text without a trace line, so user enter, leave and offline notices
    // do not disturb expected sequences.
    bool InsertUserEnter(const char*) override { return true; }
    bool InsertUserLeave(const char*) override { return true; }
    bool InsertUserOffLine(const char*) override { return true; }
    bool InsertNormalString(const char* text) override { return note("InsertNormalString", text); }
    bool InsertSystemString(const char* text) override { return note("InsertSystemString", text); }
    bool InsertSystemStringScript(const char* text) override { return note("InsertSystemStringScript", text); }
    bool InsertPromptString(const char* text, int type) override
    {
        // The type goes last: text "Full" with type 2 is recorded as "InsertPromptString:Full:2".
        return note("InsertPromptString", std::string(text) + ":" + std::to_string(type));
    }
    bool InsertGladString(const char*, const char*, const char*, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return true;
    }

private:
    // Always returns true so that the string callbacks can record and answer in one statement.
    bool note(const char* name, const std::string& text)
    {
        m_trace.add(std::string(name) + ":" + text);
        return true;
    }
    Trace& m_trace;
};

// Prefixes each line with its name, as in "kernel.BackKey", so several kernels sharing one Trace
// can be told apart by giving them different names.
class RecordingKernel : public IClientKernelSink {
public:
    explicit RecordingKernel(Trace& trace, std::string name = "kernel")
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }

    // Returned by the scene and game message handlers. The other bool callbacks always answer true
    // through add().
    bool scene_answer { true };
    bool game_answer { true };

    void clearInfo() override { add("clearInfo"); }
    bool SetupGameClient() override { return add("SetupGameClient"); }
    void ResetGameClient() override { add("ResetGameClient"); }
    void CloseGameClient() override { add("CloseGameClient"); }
    bool OnGFTableMessage(const char*) override { return add("OnGFTableMessage"); }
    bool OnGFMatchInfo(tagMatchInfo*) override { return add("OnGFMatchInfo"); }
    bool OnGFMatchWaitTips(tagMatchWaitTip* tip) override
    {
        // A null tip is a legal call here and gets its own line, so a test can tell the two cases
        // apart.
        return add(tip ? "OnGFMatchWaitTips" : "OnGFMatchWaitTips:null");
    }
    bool OnGFMatchResult(tagMatchResult*) override { return add("OnGFMatchResult"); }
    bool OnEventLookonMode(void*, int) override { return add("OnEventLookonMode"); }
    bool OnEventSceneMessage(std::uint8_t status, bool lookon, void*, int size) override
    {
        // Status 0 for a seated player with 16 bytes reads "OnEventSceneMessage:0:player:16" after
        // the kernel's prefix. The status prints as a number because std::to_string promotes the
        // byte to int.
        add("OnEventSceneMessage:" + std::to_string(status) + ":" + (lookon ? "lookon" : "player") + ":"
            + std::to_string(size));
        return scene_answer;
    }
    bool OnEventGameMessage(int sub, void*, int size) override
    {
        add("OnEventGameMessage:" + std::to_string(sub) + ":" + std::to_string(size));
        return game_answer;
    }
    // The user callbacks read the id during the call and keep no pointer, so the trace stays valid
    // after the user item is gone. The user must not be null, and the bool argument is not
    // recorded.
    void OnEventUserEnter(IClientUserItem* user, bool) override { add("OnEventUserEnter:" + id(user)); }
    void OnEventUserLeave(IClientUserItem* user, bool) override { add("OnEventUserLeave:" + id(user)); }
    void OnEventUserScore(IClientUserItem* user, bool) override { add("OnEventUserScore:" + id(user)); }
    void OnEventUserStatus(IClientUserItem* user, bool) override { add("OnEventUserStatus:" + id(user)); }
    void OnEventUserAttrib(IClientUserItem* user, bool) override { add("OnEventUserAttrib:" + id(user)); }
    void OnEventCustomFace(IClientUserItem* user, bool) override { add("OnEventCustomFace:" + id(user)); }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info*) override { add("OnSocketSubPrivateRoomInfo"); }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { add("OnSocketSubPrivateEnd"); }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override { add("OnSocketSubPrivateDismissInfo"); }
    bool RevTalk(void*, int size) override { return add("RevTalk:" + std::to_string(size)); }
    bool BackKey() override { return add("BackKey"); }
    void OnGameServerItem(CGameServerItem*) override { add("OnGameServerItem"); }

private:
    static std::string id(IClientUserItem* user) { return std::to_string(user->GetUserID()); }
    bool add(const std::string& what)
    {
        m_trace.add(m_name + "." + what);
        return true;
    }
    Trace& m_trace;
    std::string m_name;
};

// Hands a message to the server item as the socket engine does; the handler's answer.
inline bool deliver(CServerItem& item, std::uint16_t main, std::uint16_t sub, Bytes payload = {})
{
    // An empty payload arrives as a null pointer with size 0. Otherwise the handler gets a mutable
    // buffer owned by this function's by-value parameter; it is gone once deliver() has returned,
    // so the pointer must not be kept.
    return item.onEventTCPSocketRead(
        main, sub, payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()));
}

} // namespace gametest
