// Load check from the client's side: 200 clients at once, each the real client missions on one
// frame loop (this thread, as the game runs them), against the reference logon server in this
// process on loopback with the deployment's settings (password hashing cost included).
//
// Each client signs in as the logon scene does (logon; registration on refusal 1 or 3; server
// list; finish), then asks for its own profile and account info on a profile mission and for
// three notices in one burst on a notice mission.
//
// Counters: sign_ins_per_second (sign-ins completed per wall second, follow-up requests
// included in the time), failed (clients that did not get every answer right; must be 0) and
// connections (links the server accepted; 3 per client when every burst shares its link).
//
//     build/test/bench/logon-client/logon_client_bench

#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"
#include "server/logon/LogonServer.h"
#include "tools/kqmj-probe/FrameLoop.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kClients = 200;
constexpr std::array<const char*, 3> kNotices { "KQ_QF_NOTICE", "KQ_QF_SHOP", "GameScriptNotic" };

struct LoadServer {
    LoadServer()
    {
        data = std::filesystem::temp_directory_path() / ("kqmj-logon-client-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        auto config = kqsrv::load_logon_config(std::string(KQ_SOURCE_DIR) + "/config");
        if (config.is_error()) {
            error = config.error().message;
            return;
        }
        password = config.value().settings.wechat_password;
        auto store = kqsrv::LogonStore::open(data, config.value().settings.password_iterations);
        if (store.is_error()) {
            error = store.error().message;
            return;
        }
        auto server = kqsrv::LogonServer::create(config.release_value(), store.release_value(), {});
        if (server.is_error()) {
            error = server.error().message;
            return;
        }
        logon = server.release_value();
        logon->start();
    }
    ~LoadServer()
    {
        if (logon)
            logon->stop();
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    std::filesystem::path data;
    std::unique_ptr<kqsrv::LogonServer> logon;
    std::string password;
    std::string error;
};

// One client: a sign-in, then its own profile mission and notice mission.
class Client final : public IGPIndividualMissionSink, public CGPublicNoticMissionSink {
public:
    Client(std::uint16_t port, const std::string& password, std::string openid)
        : m_sign_in("127.0.0.1", port, password, weixin_account::SignInSession::FollowUp::None)
        , m_profile("127.0.0.1", port)
        , m_notices("127.0.0.1", port)
        , m_openid(std::move(openid))
    {
        m_profile.setMissionSink(this);
        m_notices.setMissionSink(this);
        // The global user data holds whoever signed in last; each client takes its own id at its
        // own success (all on this thread, so nothing comes in between).
        m_sign_in.on_success = [this] { m_user_id = CGlobalUserInfo::getUserID(); };
        m_sign_in.on_complete = [this] {
            m_profile.query(static_cast<int>(m_user_id));
            m_profile.queryAccountInfo(static_cast<int>(m_user_id));
            for (const char* key : kNotices)
                m_notices.PublicNotice(key);
        };
    }

    void start() { m_sign_in.start({ m_openid, "压力测试", "", 1 }); }

    bool finished() const
    {
        if (m_sign_in.finished() && m_sign_in.state() != weixin_account::SignInSession::State::Complete)
            return true;
        return m_profile_answers == 2 && m_notice_answers == kNotices.size();
    }
    bool succeeded() const
    {
        return m_sign_in.state() == weixin_account::SignInSession::State::Complete && m_user_id != 0 && m_failures == 0
            && m_profile_answers == 2 && m_notice_answers == kNotices.size();
    }

    void onGPIndividualInfo(int) override { ++m_profile_answers; }
    void onGPAccountInfo(CMD_GP_UserAccountInfo* info) override
    {
        ++m_profile_answers;
        if (info->userId != m_user_id)
            ++m_failures;
    }
    void onGPIndividualFailure(int, const char*) override
    {
        ++m_profile_answers;
        ++m_failures;
    }
    void onGPPublicNoticeResult(std::string, int code, const char*) override
    {
        ++m_notice_answers;
        if (code != 0)
            ++m_failures;
    }

private:
    weixin_account::SignInSession m_sign_in;
    CGPIndividualMission m_profile;
    CGPublicNoticMission m_notices;
    std::string m_openid;
    std::uint32_t m_user_id { 0 };
    int m_profile_answers { 0 };
    std::size_t m_notice_answers { 0 };
    int m_failures { 0 };
};

// Runs 200 clients to the end on this thread's frame loop; answers the wall time taken.
double run_clients(LoadServer& server, const std::string& openid_prefix, int& failed)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(
            std::make_unique<Client>(server.logon->port(), server.password, openid_prefix + std::to_string(i)));
    auto started = std::chrono::steady_clock::now();
    for (auto& client : clients)
        client->start();
    auto last = started;
    auto deadline = started + std::chrono::seconds(120);
    auto all_finished = [&] {
        for (auto& client : clients) {
            if (!client->finished())
                return false;
        }
        return true;
    };
    while (!all_finished() && std::chrono::steady_clock::now() < deadline) {
        auto now = std::chrono::steady_clock::now();
        kqprobe::run_frame(std::chrono::duration<float>(now - last).count());
        last = now;
        std::this_thread::yield();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    failed = 0;
    for (auto& client : clients) {
        if (!client->succeeded())
            ++failed;
    }
    return seconds;
}

void report(benchmark::State& state, int sign_ins, int failed, std::uint64_t connections)
{
    state.counters["sign_ins_per_second"] = benchmark::Counter(sign_ins, benchmark::Counter::kIsRate);
    state.counters["failed"] = failed;
    state.counters["connections_per_client"]
        = static_cast<double>(connections) / static_cast<double>(sign_ins > 0 ? sign_ins : 1);
}

void BM_ClientFirstSignIn200(benchmark::State& state)
{
    engine::LogCapture quiet; // the missions log every step
    LoadServer server;
    if (!server.logon) {
        state.SkipWithError(("no logon server: " + server.error).c_str());
        return;
    }
    int round = 0;
    int sign_ins = 0;
    int failed_total = 0;
    for (auto _ : state) {
        int failed = 0;
        double seconds = run_clients(server, "oBenchFirst" + std::to_string(round++) + "x", failed);
        state.SetIterationTime(seconds);
        sign_ins += kClients;
        failed_total += failed;
    }
    report(state, sign_ins, failed_total, server.logon->network().accepted_count());
    if (failed_total > 0)
        state.SkipWithError("some clients failed");
}
BENCHMARK(BM_ClientFirstSignIn200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ClientRepeatSignIn200(benchmark::State& state)
{
    engine::LogCapture quiet;
    LoadServer server;
    if (!server.logon) {
        state.SkipWithError(("no logon server: " + server.error).c_str());
        return;
    }
    int failed = 0;
    run_clients(server, "oBenchRepeat", failed); // registers everyone once
    std::uint64_t connections_before = server.logon->network().accepted_count();
    int sign_ins = 0;
    int failed_total = failed;
    for (auto _ : state) {
        double seconds = run_clients(server, "oBenchRepeat", failed);
        state.SetIterationTime(seconds);
        sign_ins += kClients;
        failed_total += failed;
    }
    report(state, sign_ins, failed_total, server.logon->network().accepted_count() - connections_before);
    if (failed_total > 0)
        state.SkipWithError("some clients failed");
}
BENCHMARK(BM_ClientRepeatSignIn200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
