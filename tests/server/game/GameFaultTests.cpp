// Faulty links beside tables in play: a client that connects and sends nothing, half a header,
// a header and half its body, a flood of malformed packets, and a logged-on client that stops
// answering. Each is dropped - the malformed at once, the silent ones within the silence time -
// while two tables play hand after hand without a pause and their hands end.

#include "tests/server/game/HandPlayer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gametest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSilence = 800ms;

// A plain TCP link to the game part, for bytes no well-behaved client sends.
class RawLink {
public:
    explicit RawLink(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawLink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    bool open() const { return m_fd >= 0; }
    void send(const Bytes& bytes) const
    {
        if (!bytes.empty())
            (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Whether the server has closed the link (reading gives its end or a reset); never waits.
    bool closed()
    {
        if (m_closed)
            return true;
        pollfd poll_fd { m_fd, POLLIN, 0 };
        if (::poll(&poll_fd, 1, 0) <= 0)
            return false;
        std::uint8_t sink[4096];
        ssize_t got = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
        m_closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        return m_closed;
    }

private:
    int m_fd { -1 };
    bool m_closed { false };
};

// The first four bytes of a packet header: mapped data, any check byte, the packet's size.
Bytes head_of(std::uint16_t size)
{
    return { 2, 0, static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8) };
}

class GameFaults : public GameFixture {
protected:
    void SetUp() override
    {
        start([](kqsrv::game::GameSettings& s) {
            s.heartbeat_interval = 100ms;
            s.silence_timeout = kSilence;
            s.play.turn_time = 15s; // every seat answers at once: no clock runs out
        });
    }

    // Eight players quick-sat at two tables, game option sent and ready.
    void seat_two_tables()
    {
        for (std::size_t i = 0; i < players.size(); ++i) {
            HandPlayer& p = players[i];
            p.peer = player("oFault" + std::to_string(i), &p.user_id);
            ASSERT_TRUE(p.peer);
            ASSERT_FALSE(p.peer->send(3, 3, sit_request()).is_error());
            ASSERT_TRUE(play_until(
                all(), [&] { return p.chair != 0xFFFF; }, 10s));
            ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
            ASSERT_FALSE(p.peer->send(100, 2).is_error());
        }
    }

    // Pumps every player once: a player whose hand ended gets ready for the next, and the
    // longest wait between two messages to a player is kept.
    void pump()
    {
        auto now = Clock::now();
        for (std::size_t i = 0; i < players.size(); ++i) {
            HandPlayer& p = players[i];
            std::size_t before = p.game.size() + p.statuses.size();
            int ended = p.hands_ended;
            ASSERT_TRUE(p.pump());
            if (p.game.size() + p.statuses.size() != before) {
                if (heard[i] != Clock::time_point {})
                    longest_gap = std::max(longest_gap, now - heard[i]);
                heard[i] = now;
            }
            if (p.hands_ended != ended) {
                ASSERT_FALSE(p.peer->send(100, 2).is_error());
            }
        }
    }

    std::vector<HandPlayer*> all()
    {
        std::vector<HandPlayer*> pointers;
        for (HandPlayer& p : players)
            pointers.push_back(&p);
        return pointers;
    }

    std::array<HandPlayer, 8> players;
    std::array<Clock::time_point, 8> heard {};
    Clock::duration longest_gap { 0 };
};

TEST_F(GameFaults, broken_and_silent_links_are_dropped_while_two_tables_play_on_undisturbed)
{
    seat_two_tables();
    ASSERT_TRUE(play_until(
        all(),
        [&] { return players[0].count(KQMJ::SUB_S_GAME_START) >= 1 && players[7].count(KQMJ::SUB_S_GAME_START) >= 1; },
        10s));
    auto quiet = player("oFaultQuiet"); // logged on, then never reads nor answers again

    Bytes half_body = head_of(200);
    half_body.insert(half_body.end(), { 0x11, 0x22, 0x33, 0x44, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 });
    Bytes flood;
    for (int k = 0; k < 2000; ++k) {
        Bytes bad = head_of(12);
        bad.insert(bad.end(), { 0xDE, 0xAD, 0xBE, 0xEF, static_cast<std::uint8_t>(k), 0x5A, 0xA5, 0x01 });
        flood.insert(flood.end(), bad.begin(), bad.end());
    }
    struct Fault {
        const char* what;
        Bytes bytes;
        std::chrono::milliseconds within; // from its connection to its drop
        std::unique_ptr<RawLink> link {};
        std::optional<Clock::duration> dropped_after {};
    };
    std::vector<Fault> faults;
    faults.push_back({ "connects and sends nothing", {}, kSilence + 1s });
    faults.push_back({ "half a header", { 2, 0, 40 }, kSilence + 1s });
    faults.push_back({ "a header and half its body", half_body, kSilence + 1s });
    faults.push_back({ "a flood of malformed packets", flood, kSilence / 2 });
    auto opened = Clock::now();
    for (Fault& fault : faults) {
        fault.link = std::make_unique<RawLink>(game->port());
        ASSERT_TRUE(fault.link->open()) << fault.what;
        fault.link->send(fault.bytes);
    }
    const int hands_before = players[0].hands_ended + players[7].hands_ended;
    auto deadline = opened + 20s;
    auto all_dropped = [&] {
        return std::all_of(faults.begin(), faults.end(), [](const Fault& f) { return f.dropped_after.has_value(); });
    };
    // Both tables finish at least two more hands, and every faulty link is gone meanwhile.
    while (Clock::now() < deadline
        && (!all_dropped() || players[0].hands_ended + players[7].hands_ended < hands_before + 4)) {
        pump();
        for (Fault& fault : faults) {
            if (!fault.dropped_after && fault.link->closed())
                fault.dropped_after = Clock::now() - opened;
        }
    }
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        ASSERT_TRUE(fault.dropped_after) << "still open";
        EXPECT_LE(*fault.dropped_after, fault.within);
    }
    EXPECT_TRUE(quiet->closed_by_server(0ms) || quiet->closed_by_server(kSilence + 1s)) << "the quiet client";
    EXPECT_GE(capture.count("silent for"), 4u) << "the three silent links and the quiet client";
    EXPECT_GE(players[0].hands_ended + players[7].hands_ended, hands_before + 4) << "both tables played on";
    EXPECT_LT(longest_gap, 2s) << "a table's players waited "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(longest_gap).count() << " ms";
    for (const HandPlayer& p : players)
        EXPECT_FALSE(p.peer->closed_by_server(0ms)) << "a player at a table was dropped";
}

} // namespace

} // namespace gametest
