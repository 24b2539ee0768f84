// Load check of the reference game server: 1,000 players at once, each signing in at the logon
// part (registering on first use), then logging on to the game part and quick-sitting, against a
// kqmj-server process (--logon-port 0 --game-port 0 --game-type 0) on loopback with the
// deployment's settings (password hashing cost included) and enough tables for everybody.
//
// Counters:
//   logons_per_second  game logons (logon request to logon finish) per wall second of the burst
//   p50_logon_ms, p99_logon_ms  latency of one game logon, request to finish, under that burst
//   p99_seated_ms      latency from the connect to the seat confirmation
//   kib_per_client     the server process's resident memory per connected, seated, idle client
//   failed             players whose visit did not end seated; any failure skips the run
//
//     build/test/bench/game/game_load_bench
//     KQ_BENCH_CLIENTS=200 build/test/bench/game/game_load_bench

#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/game/peer/ServerProcess.h"
#include "server/game/peer/TablePlayer.h"
#include "server/logon/peer/LogonTestPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <regex>
#include <sstream>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int client_count()
{
    const char* text = std::getenv("KQ_BENCH_CLIENTS");
    int n = text ? std::atoi(text) : 1000;
    return n > 0 ? n : 1000;
}

// kqmj-server in a process of its own with a chair for everybody (four players a table).
kqsrv::game::ServerProcess start_server(const std::filesystem::path& work, int clients)
{
    return kqsrv::game::ServerProcess({ std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server",
        std::string(KQ_SOURCE_DIR) + "/config", work, { { "table_count", std::to_string((clients + 3) / 4) } },
        { "--logon-port", "0", "--game-port", "0", "--game-type", "0" } });
}

// The WeChat-account password the deployment's logon part expects.
std::string wechat_password(const kqsrv::game::ServerProcess& server)
{
    return std::regex_replace(
        server.config_text("logon.json"), std::regex("(?:.|\\n)*\"wechat_password\": *\"([^\"]*)\"(?:.|\\n)*"), "$1");
}

// Every player's game link, driven by one epoll loop on this thread, so the figures are the
// server's and not the scheduling of a thousand client threads.
class Players {
public:
    struct Player {
        std::uint32_t user_id { 0 };
        int fd { -1 };
        enum class Step { Connecting, LoggingOn, Sitting, Seated, Failed } step { Step::Connecting };
        std::optional<kqsrv::PacketCodec> codec;
        Clock::time_point started, sent_logon, finished_logon, seated;
    };

    Players(std::uint16_t port, std::string password, const std::vector<std::uint32_t>& user_ids)
        : m_port(port)
        , m_password(std::move(password))
        , m_tables(kqwire::cipher_tables())
        , m_players(user_ids.size())
    {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        for (std::size_t i = 0; i < user_ids.size(); ++i)
            m_players[i].user_id = user_ids[i];
    }
    ~Players()
    {
        for (Player& p : m_players) {
            if (p.fd >= 0)
                ::close(p.fd);
        }
        ::close(m_epoll);
    }

    // Connects everybody at once and runs until every player is seated or has failed.
    void run(std::chrono::seconds patience)
    {
        for (std::size_t i = 0; i < m_players.size(); ++i)
            open(i);
        auto deadline = Clock::now() + patience;
        std::vector<epoll_event> events(256);
        while (m_open > 0 && Clock::now() < deadline) {
            int n = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 100);
            for (int e = 0; e < n; ++e) {
                auto& event = events[static_cast<std::size_t>(e)];
                Player& p = m_players[event.data.u64];
                if (p.step == Player::Step::Connecting && (event.events & EPOLLOUT))
                    on_connected(p);
                if (event.events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    on_readable(p);
            }
        }
        for (Player& p : m_players) {
            if (p.step != Player::Step::Seated)
                p.step = Player::Step::Failed;
        }
    }

    // Keeps the links open (idle, seated) while the caller measures; heartbeats are answered.
    void idle_for(std::chrono::milliseconds time)
    {
        auto until = Clock::now() + time;
        std::vector<epoll_event> events(256);
        while (Clock::now() < until) {
            int n = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 20);
            for (int e = 0; e < n; ++e)
                on_readable(m_players[events[static_cast<std::size_t>(e)].data.u64]);
        }
    }

    const std::vector<Player>& players() const { return m_players; }

private:
    void fail(Player& p)
    {
        if (p.step != Player::Step::Seated && p.step != Player::Step::Failed)
            --m_open;
        p.step = Player::Step::Failed;
    }

    void open(std::size_t index)
    {
        Player& p = m_players[index];
        p.started = Clock::now();
        p.codec.emplace(m_tables);
        p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ++m_open;
        if (::connect(p.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
            fail(p);
            return;
        }
        epoll_event event {};
        event.events = EPOLLIN | EPOLLOUT;
        event.data.u64 = index;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, p.fd, &event);
    }

    void on_connected(Player& p)
    {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            return fail(p);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = static_cast<std::uint64_t>(&p - m_players.data());
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, p.fd, &event);
        p.step = Player::Step::LoggingOn;
        p.sent_logon = Clock::now();
        send(p, 1, 1, kqsrv::game::game_logon_request(p.user_id, m_password));
    }

    void send(Player& p, std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& payload)
    {
        auto packet = p.codec->encode(main, sub, payload);
        // Small packets on a fresh loopback link: the socket takes them whole.
        if (packet.is_error()
            || ::send(p.fd, packet.value().data(), packet.value().size(), MSG_NOSIGNAL)
                != static_cast<ssize_t>(packet.value().size()))
            fail(p);
    }

    void on_readable(Player& p)
    {
        std::uint8_t chunk[16384];
        for (;;) {
            ssize_t n = ::recv(p.fd, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0)
                return fail(p);
            p.codec->feed(std::span(chunk, static_cast<std::size_t>(n)));
        }
        for (;;) {
            auto message = p.codec->next();
            if (message.is_error())
                return fail(p);
            if (!message.value())
                return;
            on_message(p, message.value()->main, message.value()->sub, message.value()->payload);
            if (p.step == Player::Step::Failed)
                return;
        }
    }

    void on_message(Player& p, std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& payload)
    {
        if (main == 0 && sub == 1)
            return send(p, 0, 1, payload); // the heartbeat's echo
        if (p.step == Player::Step::LoggingOn && main == 1 && sub == 101)
            return fail(p);
        if (p.step == Player::Step::LoggingOn && main == 1 && sub == 102) {
            p.finished_logon = Clock::now();
            p.step = Player::Step::Sitting;
            return send(p, 3, 3, kqsrv::game::quick_sit_request());
        }
        if (p.step == Player::Step::Sitting && main == 3 && sub == 103)
            return fail(p);
        if (p.step == Player::Step::Sitting && main == 3 && sub == 102 && payload.size() == 9
            && kqwire::read_u32le(payload.data()) == p.user_id && payload[8] == 2) {
            p.seated = Clock::now();
            p.step = Player::Step::Seated;
            --m_open;
        }
    }

    std::uint16_t m_port;
    std::string m_password;
    kqwire::CipherTables m_tables;
    std::vector<Player> m_players;
    int m_epoll { -1 };
    int m_open { 0 };
};

using kqsrv::game::percentile;

// Runs `work(i)` for every client at once on threads of their own; answers the wall seconds.
template <typename Work>
double burst(int clients, Work work)
{
    std::latch ready(clients + 1);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            work(i);
        });
    }
    ready.arrive_and_wait();
    auto start = Clock::now();
    for (auto& thread : threads)
        thread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ThousandPlayersLogOnAndSit(benchmark::State& state)
{
    const int clients = client_count();
    auto work = std::filesystem::temp_directory_path() / ("kqmj-game-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(work);
    for (auto _ : state) {
        state.PauseTiming();
        kqsrv::game::ServerProcess server = start_server(work, clients);
        const std::string password = wechat_password(server);
        if (!server.running()) {
            state.SkipWithError("kqmj-server did not start");
            break;
        }
        // Everybody signs in at the logon part first (that conversation ends with the link closed).
        std::vector<std::uint32_t> user_ids(static_cast<std::size_t>(clients), 0);
        burst(clients, [&](int i) {
            auto outcome = kqsrv::sign_in(
                server.logon_port, "WeiXinbench" + std::to_string(i), password, "bench" + std::to_string(i));
            if (!outcome.is_error() && outcome.value().success)
                user_ids[static_cast<std::size_t>(i)] = outcome.value().success->userId;
        });
        if (std::count(user_ids.begin(), user_ids.end(), 0u) > 0) {
            state.SkipWithError("a sign-in at the logon part failed");
            break;
        }
        long before_kib = server.resident_kib();
        state.ResumeTiming();

        Players players(server.game_port, password, user_ids);
        auto began = Clock::now();
        players.run(std::chrono::seconds(60));
        double seconds = 0;
        for (const auto& p : players.players())
            seconds = std::max(seconds, std::chrono::duration<double>(p.seated - began).count());
        state.SetIterationTime(seconds);

        state.PauseTiming();
        players.idle_for(std::chrono::milliseconds(300)); // every client seated and idle
        long after_kib = server.resident_kib();
        int failed = 0;
        std::vector<double> logons, seated, connects;
        for (const auto& p : players.players()) {
            if (p.step != Players::Player::Step::Seated) {
                ++failed;
                continue;
            }
            connects.push_back(std::chrono::duration<double, std::milli>(p.sent_logon - p.started).count());
            logons.push_back(std::chrono::duration<double, std::milli>(p.finished_logon - p.sent_logon).count());
            seated.push_back(std::chrono::duration<double, std::milli>(p.seated - p.started).count());
        }
        state.counters["clients"] = clients;
        state.counters["failed"] = failed;
        state.counters["logons_per_second"] = clients / seconds;
        state.counters["p50_logon_ms"] = percentile(logons, 0.50);
        state.counters["p99_logon_ms"] = percentile(logons, 0.99);
        state.counters["p99_connect_ms"] = percentile(connects, 0.99);
        state.counters["p99_seated_ms"] = percentile(seated, 0.99);
        state.counters["kib_per_client"] = static_cast<double>(after_kib - before_kib) / clients;
        state.counters["server_rss_mib"] = static_cast<double>(after_kib) / 1024.0;
        state.ResumeTiming();
        if (failed > 0) {
            state.SkipWithError("some players were not seated");
            break;
        }
    }
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_ThousandPlayersLogOnAndSit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
