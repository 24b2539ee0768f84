/*
 * Carries out one probe command and turns its outcome into an exit code. run_probe() builds a
 * Probe, which picks the command; notices and replays start without sign_in(), and the record
 * lookup signs in only when an openid is given. Answers come back through sink objects that print
 * JSON lines and, where a command must know when to stop, count or flag what arrived. In between,
 * run_frames_until() turns the frames and tests for the end. Sinks are registered before the
 * requests they listen for, and UserInfo is torn down last, once the command has returned.
 */
#include "tools/kqmj-probe/ProbeCommands.h"
#include "tools/kqmj-probe/ReplayCommand.h"

#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"
#include "GameLib/Platform/PFKernel/ServerText.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"
#include "tools/kqmj-probe/FrameLoop.h"
#include "tools/kqmj-probe/GameLogon.h"
#include "tools/kqmj-probe/PlayCommand.h"
#include "tools/kqmj-probe/ProbeJson.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace kqprobe {

namespace {
using weixin_account::SignInSession;
using weixin_account::WeChatProfile;

// Both conditions count: a mission whose queue is empty but which is still alive is busy, so an
// empty queue alone does not end a wait.
bool mission_idle(CCallMission& mission)
{
    return mission.getQueuedCallCount() == 0 && !mission.isAlive();
}

// Prints the server list as the sign-in builds it: kinds in the order they arrived, servers in
// ascending id once the list is finished.
class ServerListPrinter final : public IServerListDataSink {
public:
    // Registered for exactly its own lifetime, so the shared list is not left pointing at a dead
    // printer. Only one can be in use at a time: the destructor sets the sink to null, not back to
    // an earlier one.
    ServerListPrinter() { CServerListData::shared()->SetServerListDataSink(this); }
    ~ServerListPrinter() override { CServerListData::shared()->SetServerListDataSink(nullptr); }

    void OnGameItemFinish() override
    {
        for (CGameKindItem* kind : m_kinds)
            print_line(kind_line(*kind));
        CServerListData* list = CServerListData::shared();
        auto position = list->GameServerEnd();
        for (std::size_t i = 0; i < list->GetGameServerCount(); ++i)
            print_line(server_line(*list->EmunGameServerItem(position)));
        // Emptied so that a later finish prints only the kinds noted since this one.
        m_kinds.clear();
    }
    void OnGameKindFinish(unsigned short) override { }
    void OnGameItemUpdateFinish() override { }
    void OnGameItemInsert(CGameListItem* item) override { note(item); }
    void OnGameItemUpdate(CGameListItem* item) override { note(item); }
    void OnGameItemDelete(CGameListItem*) override { }

private:
    // Inserts and updates both land here, and a kind is kept once, at the place it first came:
    // insert A, insert B, update A gives A, B. Kinds are told apart by address and are not owned.
    // The genre check is what makes the downcast below valid.
    void note(CGameListItem* item)
    {
        if (item->GetItemGenre() != ItemGenre_Kind)
            return;
        auto* kind = static_cast<CGameKindItem*>(item);
        for (CGameKindItem* known : m_kinds) {
            if (known == kind)
                return;
        }
        m_kinds.push_back(kind);
    }

    std::vector<CGameKindItem*> m_kinds;
};

// Prints what UserInfo's profile mission hears (the scene's changes, the account info).
class IndividualPrinter final : public IGPIndividualMissionSink {
public:
    void onGPAccountInfo(CMD_GP_UserAccountInfo* info) override { print_line(account_info_line(*info)); }
    void onGPAccountInfoHttpIP(TAG_UserIndividual* profile) override { print_line(profile_line(*profile)); }
    void onGPIndividualInfo(int kind) override
    {
        print_line(JsonLine("individual-info").add("kind", static_cast<std::int64_t>(kind)).str());
    }
    void onGPIndividualSuccess(int kind, const char* text) override { print_change("change-success", kind, text); }
    void onGPIndividualFailure(int kind, const char* text) override { print_change("change-failure", kind, text); }

private:
    static void print_change(const char* result, int kind, const char* text)
    {
        print_line(JsonLine(result)
                       .add("kind", static_cast<std::int64_t>(kind))
                       .add("text", server_text::to_utf8(text ? text : ""))
                       .str());
    }
};

class NoticePrinter final : public CGPublicNoticMissionSink {
public:
    void onGPPublicNoticeResult(std::string key, int code, const char* text) override
    {
        // Failed answers are counted here too, so one bad notice does not keep notice() waiting
        // for its full number.
        ++answers;
        if (code != 0)
            ++failures;
        print_line(JsonLine("notice")
                       .add("key", key)
                       .add("code", static_cast<std::int64_t>(code))
                       .add("text", server_text::to_utf8(text ? text : ""))
                       .str());
    }
    std::size_t answers { 0 };
    std::size_t failures { 0 };
};

class RecordPrinter final : public CGGameRecordSink {
public:
    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) override
    {
        print_line(JsonLine("room-list")
                       .add("rooms", static_cast<std::int64_t>(list->records.size()))
                       .add("spareValue", static_cast<std::int64_t>(list->spareValue))
                       .str());
        for (const tagPrivateRandTotalRecord& room : list->records)
            print_line(room_line("room", room));
        // Raised for an empty list as well, after a line with rooms 0: records() waits for the
        // arrival, not for content.
        list_arrived = true;
    }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) override
    {
        print_line(room_line("room-detail", *record));
        detail_arrived = true;
    }
    bool list_arrived { false };
    bool detail_arrived { false };
};

// Runs a single command. The options are kept by reference and must outlive the object; the
// sign-in session is a member so that it stays alive through the step that follows the sign-in.
class Probe {
public:
    explicit Probe(const ProbeOptions& options)
        : m_options(options)
        , m_timeout(std::chrono::seconds(options.timeout_seconds))
    {
        // Set before any command runs, so that code taking its server from these script values
        // meets the one in the options. A play session writes them again after loading the
        // resource pack's own values.
        ScriptDataManager::getInterface()->setValue<std::string>("address", options.address);
        ScriptDataManager::getInterface()->setValue<int>("Port", options.port);
    }

    int run()
    {
        // There is no default case, so a compiler can warn when a new Command is left out; the
        // return after the switch covers a value outside the enum.
        switch (m_options.command) {
        case Command::Login:
            return login();
        case Command::Profile:
            return profile();
        case Command::Notice:
            return notice();
        case Command::Records:
            return records();
        case Command::GameLogon:
            return game_logon();
        case Command::Play:
            return play();
        case Command::Replay:
            return run_replay(m_options, m_timeout);
        }
        return 1;
    }

private:
    std::string password() const
    {
        if (m_options.logon_config.empty())
            return weixin_account::deployment_password();
        auto loaded = weixin_account::load_password(m_options.logon_config);
        if (loaded.is_error()) {
            print_line(JsonLine("error").add("reason", loaded.error().message).str());
            return {};
        }
        return loaded.release_value();
    }

    int timed_out(const char* waiting_for)
    {
        print_line(JsonLine("timeout").add("waitingFor", waiting_for).str());
        return 1;
    }

    // Signs in and reports every step; false (with the reason printed) unless it completed.
    bool sign_in(SignInSession::FollowUp follow_up, int& exit_code)
    {
        // Lives only as long as this call, so the server list is printed for the sign-in and not
        // for anything later.
        ServerListPrinter list_printer;
        m_session = std::make_unique<SignInSession>(m_options.address, m_options.port, password(), follow_up);
        SignInSession& session = *m_session;
        // The handlers capture nothing local, because the session outlives this call, and they are
        // set before start() so that no step goes unreported.
        session.on_refusal = [](unsigned int code, const std::string& text) {
            print_line(JsonLine("logon-failure").add("code", static_cast<std::int64_t>(code)).add("text", text).str());
        };
        session.on_register = [] { print_line(JsonLine("register").str()); };
        session.on_success = [] { print_line(user_data_line(*CGlobalUserInfo::GetInstance()->GetGlobalUserData())); };
        session.on_complete = [] { print_line(JsonLine("complete").str()); };
        session.on_error
            = [](int code) { print_line(JsonLine("error").add("code", static_cast<std::int64_t>(code)).str()); };
        WeChatProfile profile { m_options.openid, m_options.nickname, m_options.head_url, m_options.gender };
        session.start(profile);
        // The wait ends on success, refusal and error alike; the state is sorted out below.
        // exit_code is written only on the false returns, so callers use it only then.
        if (!run_frames_until([&] { return session.finished(); }, m_timeout)) {
            exit_code = timed_out("sign-in");
            return false;
        }
        if (session.state() == SignInSession::State::Refused) {
            print_line(JsonLine("refused")
                           .add("code", static_cast<std::int64_t>(session.refusal_code()))
                           .add("text", session.refusal_text())
                           .add("registered", session.registered())
                           .str());
            exit_code = 1;
            return false;
        }
        if (session.state() != SignInSession::State::Complete) {
            exit_code = 1;
            return false;
        }
        return true;
    }

    // The time limit starts afresh here, after the sign-in's own: with timeout_seconds at 20,
    // login() can take about 40 s. Going idle is enough for 0; a change-failure line printed on
    // the way does not alter the exit code.
    int wait_for_user_info(const char* waiting_for)
    {
        CGPIndividualMission& mission = UserInfo::Instance().getIndividualMission();
        if (!run_frames_until([&] { return mission_idle(mission); }, m_timeout))
            return timed_out(waiting_for);
        return 0;
    }

    int login()
    {
        IndividualPrinter printer;
        // Set before the sign-in, so that answers arriving while the sign-in's frames run are
        // printed too.
        UserInfo::Instance().getIndividualMission().setMissionSink(&printer);
        int exit_code = 0;
        if (!sign_in(SignInSession::FollowUp::Scene, exit_code))
            return exit_code;
        return wait_for_user_info("profile changes and account info");
    }

    int profile()
    {
        IndividualPrinter printer;
        UserInfo::Instance().getIndividualMission().setMissionSink(&printer);
        int exit_code = 0;
        if (!sign_in(SignInSession::FollowUp::None, exit_code))
            return exit_code;
        std::int64_t user = m_options.user_id.value_or(UserInfo::Instance().getUserID());
        UserInfo::Instance().getIndividualMission().query(static_cast<int>(user));
        return wait_for_user_info("profile");
    }

    int notice()
    {
        // Declared before the mission and so destroyed after it, which keeps the mission's sink
        // pointer valid to the end. records() relies on the same order.
        NoticePrinter printer;
        CGPublicNoticMission mission(m_options.address.c_str(), m_options.port);
        mission.setMissionSink(&printer);
        for (const std::string& key : m_options.keys)
            mission.PublicNotice(key);
        // One answer is awaited for each key, a repeated key counting each time: with three keys,
        // two answers keep the frames going. With no keys the counts agree at 0 and only the
        // mission's idleness is awaited.
        if (!run_frames_until(
                [&] { return printer.answers == m_options.keys.size() && mission_idle(mission); }, m_timeout))
            return timed_out("notices");
        return printer.failures == 0 ? 0 : 1;
    }

    int records()
    {
        int exit_code = 0;
        if (!m_options.openid.empty() && !sign_in(SignInSession::FollowUp::None, exit_code))
            return exit_code;
        RecordPrinter printer;
        CGPGameRecordMission mission(m_options.address.c_str(), m_options.port);
        mission.setMissionSink(&printer);
        std::int64_t user = m_options.user_id.value_or(CGlobalUserInfo::getUserID());
        mission.GetGameRecordList(static_cast<int>(user));
        if (m_options.record_id)
            mission.GetPrivateRandTotalRecord(static_cast<int>(*m_options.record_id));
        bool wants_detail = m_options.record_id.has_value();
        // The list is awaited in every case, the detail only when a record id was given. The
        // time-out names the part still missing: with the list here and the detail not, it says
        // room detail.
        if (!run_frames_until(
                [&] { return printer.list_arrived && (!wants_detail || printer.detail_arrived); }, m_timeout))
            return timed_out(printer.list_arrived ? "room detail" : "room list");
        return 0;
    }

    int game_logon()
    {
        int exit_code = 0;
        if (!sign_in(SignInSession::FollowUp::None, exit_code))
            return exit_code;
        return run_game_logon(static_cast<std::uint16_t>(m_options.server_type), m_timeout);
    }

    int play()
    {
        int exit_code = 0;
        if (!sign_in(SignInSession::FollowUp::None, exit_code)) {
            // Standard error gets a line as well, matching how run_play() reports its own
            // failures.
            std::fprintf(
                stderr, "kqmj-probe play: the sign-in at %s:%d failed\n", m_options.address.c_str(), m_options.port);
            return exit_code;
        }
        return run_play(m_options, m_timeout);
    }

    const ProbeOptions& m_options;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<SignInSession> m_session;
};

} // namespace

int run_probe(const ProbeOptions& options)
{
    Probe probe(options);
    int exit_code = probe.run();
    // The missions die with the probe; UserInfo's must not outlive its printer either.
    if (UserInfo* info = UserInfo::pInstance()) {
        // The printers are locals of login() and profile() and are gone by now, so the sink is
        // cleared before the delete; otherwise the mission could call one while it is torn down.
        info->getIndividualMission().setMissionSink(nullptr);
        delete info;
    }
    return exit_code;
}

} // namespace kqprobe
