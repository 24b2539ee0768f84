/*
 * Takes a signed-in player to a game server, sits down, stands up again and leaves, with a JSON
 * line for each thing heard on the way. run_game_logon() connects a game manager subclass whose
 * handlers do two jobs: they print, and they raise flags. run_frames_until() keeps the engine's
 * frames turning and tests those flags between them. The server is picked from the shared server
 * list, so a sign-in must have filled that list first.
 */
#include "tools/kqmj-probe/GameLogon.h"

#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Platform/PFKernel/ServerText.h"
#include "tools/kqmj-probe/FrameLoop.h"
#include "tools/kqmj-probe/ProbeJson.h"

#include <cstring>

namespace kqprobe {

namespace {

std::string user_line(const char* result, IClientUserItem& user)
{
    return JsonLine(result)
        .add("userId", static_cast<std::int64_t>(user.GetUserID()))
        .add("gameId", static_cast<std::int64_t>(user.GetGameID()))
        .add("nickname", server_text::to_utf8(user.GetNickName()))
        .add("table", static_cast<std::int64_t>(user.GetTableID()))
        .add("chair", static_cast<std::int64_t>(user.GetChairID()))
        .add("status", static_cast<std::int64_t>(user.GetUserStatus()))
        .add("score", static_cast<std::int64_t>(user.GetUserScore()))
        .str();
}

// The client's game manager, run without screens: it prints what it hears. A seat is where the
// table screen would start; the probe has none, so it only reports the seat.
class PrintingGameManager final : public KQGameManager {
public:
    // The four flags are raised and never lowered, so several can be true at once: a seat followed
    // by a socket error leaves both seated and failed set. That is why run_game_logon() asks about
    // refused and failed before it looks at seated.
    bool seated { false };
    bool refused { false };
    bool failed { false };
    bool logon_finished { false };

    void OnGRLogonSuccess(void* data, int size) override
    {
        KQGameManager::OnGRLogonSuccess(data, size);
        JsonLine line("game-logon-success");
        // The rights are read only from a payload of exactly the expected size; with any other
        // size the line still goes out, without them. The bytes are copied into a local struct
        // because data carries no promise of alignment.
        if (size == static_cast<int>(sizeof(CMD_GR_LogonSuccess))) {
            CMD_GR_LogonSuccess success {};
            std::memcpy(&success, data, sizeof success);
            line.add("userRight", static_cast<std::int64_t>(success.dwUserRight))
                .add("masterRight", static_cast<std::int64_t>(success.dwMasterRight));
        }
        print_line(line.str());
    }
    void OnGRLogonFailure(long code, const char* text) override
    {
        KQGameManager::OnGRLogonFailure(code, text);
        refused = true;
        print_line(JsonLine("refused")
                       .add("code", static_cast<std::int64_t>(code))
                       .add("text", server_text::to_utf8(text ? text : ""))
                       .str());
    }
    void OnGRConfigServer() override
    {
        KQGameManager::OnGRConfigServer();
        // Read after the base handler, so the line shows the attributes as that handler leaves
        // them.
        const tagServerAttribute& room = GetServerItem()->GetServerAttribute();
        print_line(JsonLine("room-config")
                       .add("serverId", static_cast<std::int64_t>(room.wServerID))
                       .add("kindId", static_cast<std::int64_t>(room.wKindID))
                       .add("serverKind", static_cast<std::int64_t>(room.wServerKind))
                       .add("tableCount", static_cast<std::int64_t>(room.wTableCount))
                       .add("chairCount", static_cast<std::int64_t>(room.wChairCount))
                       .str());
    }
    // Own or other is decided by comparing pointers with GetMeUserItem(), asked after the base
    // handler so that it reflects what that handler changed.
    void OnGRUserEnter(IClientUserItem* user) override
    {
        KQGameManager::OnGRUserEnter(user);
        print_line(user_line(user == GetServerItem()->GetMeUserItem() ? "own-user" : "user", *user));
    }
    void OnGRUserUpdate(IClientUserItem* user) override
    {
        KQGameManager::OnGRUserUpdate(user);
        print_line(user_line(user == GetServerItem()->GetMeUserItem() ? "own-status" : "user-status", *user));
    }
    void OnGRUserDelete(IClientUserItem* user) override
    {
        KQGameManager::OnGRUserDelete(user);
        print_line(JsonLine("user-left").add("userId", static_cast<std::int64_t>(user->GetUserID())).str());
    }
    // The base handler goes last here, so the finish line is printed and the flag raised ahead of
    // anything it sets off in the other overrides.
    void OnGRLogonFinish() override
    {
        print_line(JsonLine("game-logon-finish").str());
        logon_finished = true;
        KQGameManager::OnGRLogonFinish();
    }
    bool StartGame() override
    {
        IClientUserItem* me = GetServerItem()->GetMeUserItem();
        if (me)
            print_line(user_line("seated", *me));
        // Raised even when there is no own user item to print, so the wait in run_game_logon()
        // ends either way.
        seated = true;
        return true;
    }
    void onEventTCPSocketError(int code) override
    {
        print_line(JsonLine("error").add("code", static_cast<std::int64_t>(code)).str());
        failed = true;
        KQGameManager::onEventTCPSocketError(code);
    }
    bool InsertSystemString(const char* text) override { return message("system", text); }
    bool InsertPromptString(const char* text, int) override { return message("prompt", text); }

private:
    bool message(const char* kind, const char* text)
    {
        print_line(JsonLine("message").add("kind", kind).add("text", server_text::to_utf8(text ? text : "")).str());
        return true;
    }
};

int timed_out(const char* waiting_for)
{
    print_line(JsonLine("timeout").add("waitingFor", waiting_for).str());
    return 1;
}

} // namespace

// Each wait has its own limit: timeout for the logon, one second of grace for the seat, then
// timeout again for the stand-up. With 10 s given, a slow run that still succeeds can take about
// 21 s.
int run_game_logon(std::uint16_t server_type, std::chrono::milliseconds timeout)
{
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(KQGameManager::kKindID, server_type);
    if (!server) {
        print_line(JsonLine("error")
                       .add("reason", "no game server of kind 310 and type " + std::to_string(server_type))
                       .str());
        return 1;
    }
    print_line(server_line(*server));

    PrintingGameManager manager;
    CServerItem& item = *manager.GetServerItem();
    manager.connectGameServer(server);
    // A finished logon is not among these ends because a seat may still follow it; it stops the
    // first wait only.
    auto settled = [&] { return manager.seated || manager.refused || manager.failed; };
    if (!run_frames_until([&] { return settled() || manager.logon_finished; }, timeout))
        return timed_out("game logon");
    if (!settled()) {
        // Seats come from the server: give the quick sit a moment (a private-room server never
        // answers it).
        run_frames_until(settled, std::chrono::seconds(1));
    }
    if (manager.refused || manager.failed)
        return 1;
    if (!manager.seated) {
        print_line(JsonLine("not-seated").add("serverType", static_cast<std::int64_t>(server_type)).str());
        manager.disconnectServer();
        print_line(JsonLine("left").str());
        return 0;
    }

    item.PerformStandUpAction();
    // The server answers with the free status, which closes the game and the link.
    if (!run_frames_until([&] { return !item.IsService() || manager.failed; }, timeout))
        return timed_out("stand up");
    // The wait above also ends when the link breaks; this check keeps that from being printed as a
    // normal leave.
    if (manager.failed)
        return 1;
    print_line(JsonLine("left").str());
    return 0;
}

} // namespace kqprobe
