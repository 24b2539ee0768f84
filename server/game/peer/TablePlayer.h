#pragma once
// A player at full speed: logs on to a game server with a known account, quick-sits, and plays
// hand after hand, answering every offer the moment it may (the rules' bot seat decides, from
// this client's messages only). It times each of its discards and claims from the request to
// the table's broadcast of it (101 OutCard / 105 OperateResult). TableSeatPlay is the player
// without its link; play_table() gives it a blocking link, EventedPlayers many on a few threads.
//
//     TablePlan plan { port, user_id, password };
//     plan.hands = 2;                                  // or plan.until = Clock::now() + 10min
//     TableOutcome outcome = play_table(plan);

#include "server/logon/peer/PacketCodec.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kqsrv::game {

struct TablePlan {
    std::uint16_t port { 0 };
    std::uint32_t user_id { 0 };
    std::string password;
    // Stop after this many hands (0: no count), or at the first hand's end past `until`.
    int hands { 0 };
    std::optional<std::chrono::steady_clock::time_point> until;
    // How long the player thinks before each answer (0: it answers at once).
    std::chrono::milliseconds think { 0 };
    // How long the player waits for any message before it calls the link dead.
    std::chrono::milliseconds patience { std::chrono::seconds(60) };
};

struct TableOutcome {
    bool ok { false };
    std::string failure; // what went wrong when not ok
    int hands { 0 }; // hands this player saw to their end
    std::uint16_t chair { 0xFFFF };
    std::vector<double> latencies_ms;
};

// What a player sends: its logon, its sit and readiness, and its answers at the table.
struct TableRequest {
    std::uint16_t main { 0 };
    std::uint16_t sub { 0 };
    std::vector<std::uint8_t> payload;
    bool answer { false }; // decided by the bot seat: thought over for the plan's `think`
    bool timed { false }; // a discard or claim whose broadcast is timed
};

// One player's side of the conversation without the link: what it sends for what it receives.
// The caller sends each request in order, calls sent_timed() as a timed one leaves, and answers
// heartbeats itself.
class TableSeatPlay {
public:
    using Clock = std::chrono::steady_clock;

    explicit TableSeatPlay(const TablePlan& plan);
    ~TableSeatPlay();
    TableSeatPlay(TableSeatPlay&&) noexcept;
    TableSeatPlay& operator=(TableSeatPlay&&) noexcept;

    // The logon.
    std::vector<TableRequest> start();
    // Takes one message (not a heartbeat) received at `at`; false once play is over.
    bool take(const PeerMessage& message, Clock::time_point at, std::vector<TableRequest>& out);
    void sent_timed(Clock::time_point at);
    // How long to wait for the next message before the link counts as silent: past the end a table
    // mate may have stopped instead of readying again, and that ends this player's play.
    std::chrono::milliseconds patience(Clock::time_point now) const;
    bool may_end(Clock::time_point now) const;
    // False, with the first reason kept.
    bool fail(std::string why);
    bool over() const { return m_over; }
    TableOutcome finish();

private:
    struct Bot;
    TablePlan m_plan;
    TableOutcome m_outcome;
    std::unique_ptr<Bot> m_bot;
    bool m_waiting { false }; // a timed request waits for its broadcast
    bool m_readied { false }; // ready for a hand that has not been dealt yet
    bool m_over { false };
    Clock::time_point m_sent {};
};

// The player on a blocking link of its own (one player a thread).
TableOutcome play_table(const TablePlan& plan);

// The game logon (1,1) of an account by its user id and password, as the client sends it.
std::vector<std::uint8_t> game_logon_request(std::uint32_t user_id, const std::string& password);
// (3,3): any table, any chair, no password.
std::vector<std::uint8_t> quick_sit_request();

// The value below which a fraction `p` of `values` lies (0 when empty).
double percentile(std::vector<double> values, double p);

} // namespace kqsrv::game
