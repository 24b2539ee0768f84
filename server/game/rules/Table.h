#pragma once
// One hand at a four-seat table as a pure, deterministic state machine (server/game/RULES.md).
//
// No sockets and no clock: the caller feeds each seat's game requests (main 200, by sub command
// and raw payload) to apply(), and the expiry of its timers to timeout(); each call answers with
// the messages to send, one per addressed chair and already personalised (a chair never receives
// another chair's concealed tiles), or with a refusal that changed nothing. The wall comes from a
// seed or, for tests, from a stacked wall. Every accepted call is appended to the action log, from
// which rebuild() makes the same table again.

#include "server/game/rules/ActionLog.h"
#include "server/game/rules/HandEval.h"
#include "server/game/rules/HandResult.h"
#include "server/game/rules/RuleTypes.h"
#include "server/game/rules/Wall.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kqmj::rules {

// One record for one chair (main command 200).
struct Outgoing {
    uint16_t chair { 0 };
    uint16_t sub { 0 };
    std::vector<uint8_t> bytes;
};

struct Outcome {
    bool accepted { false };
    std::string reason; // why a request was refused (for the caller's log)
    std::vector<Outgoing> messages;
};

enum class Phase : uint8_t {
    NotStarted,
    SmallHu, // Changsha opening declarations
    Turn, // the current seat draws its choice or discards
    Claims, // offers on a discard, a robbed gang, a CS gang reveal or the sea-bottom tile
    SeaBottom, // the last tile is offered to one seat
    Ended,
};

// What the table waits for; the caller runs one timer per wait and passes its id to timeout().
struct Wait {
    uint32_t id { 0 };
    Phase phase { Phase::NotStarted };
    uint8_t seats { 0 }; // bit c: chair c has not answered yet
    uint8_t trustee { 0 }; // bit c: chair c is in trustee (the caller may act for it sooner)
};

class Table {
public:
    Table(const TableConfig& config, uint32_t seed);
    // A stacked wall, dealt from the front; it must hold exactly the variant's tiles.
    static std::optional<Table> with_wall(const TableConfig& config, const std::vector<uint8_t>& wall);
    // The same table again from its log (config, wall and every accepted call).
    static std::optional<Table> rebuild(const ActionLog& log);

    // Deals; once only.
    Outcome start();
    Outcome apply(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload);
    // The caller's timer of wait `wait_id` ran out for the chairs in `chairs` (bit c = chair c):
    // each of them that has not answered is played for and put into trustee.
    Outcome timeout(uint32_t wait_id, uint8_t chairs = 0x0F);

    Phase phase() const { return m_phase; }
    Wait wait() const;
    bool ended() const { return m_phase == Phase::Ended; }
    // A hand is under way (dealt and not ended): the room keeps its players seated.
    bool playing() const { return m_phase != Phase::NotStarted && m_phase != Phase::Ended; }
    // The status byte of the scene-restore message: play while a hand is under way, else free
    // (whose restore record is CMD_S_StatusFree, 14 zero bytes).
    uint8_t game_status() const { return playing() ? KQMJ::GS_MJ_PLAY : KQMJ::GS_MJ_FREE; }
    const std::optional<HandResult>& result() const { return m_result; }
    const ActionLog& log() const { return m_log; }
    const TableConfig& config() const { return m_config; }

    // Scene restore for a reconnecting chair: CMD_S_StatusPlay (429 bytes) with its own hand only,
    // and the messages to send after it (the chair's pending offer, trustee).
    std::vector<uint8_t> status_play(uint16_t chair) const;
    std::vector<Outgoing> pending_for(uint16_t chair) const;

    // Read-only views for tests, invariant checks and the room above (chairs below 4).
    const Hand& hand(uint16_t chair) const { return m_seats[chair].hand; }
    const std::vector<uint8_t>& discards(uint16_t chair) const { return m_seats[chair].discards; }
    uint8_t wall_left() const { return m_wall.left(); }
    uint16_t current_chair() const { return m_current; }
    bool trustee(uint16_t chair) const { return m_seats[chair].trustee; }
    // Every tile is in exactly one place: wall, hands, groups, discards, the tile on offer or the
    // birds.
    bool tiles_conserved() const;

private:
    struct Seat {
        Hand hand;
        std::vector<uint8_t> discards;
        uint8_t drawn { kNoCard }; // the tile drawn this turn (0 after a claim or a discard)
        bool locked { false }; // made its CS gang
        bool trustee { false };
        uint32_t small_hu { 0 }; // declared small-hu rights
        uint32_t offer { 0 }; // actions offered and not yet answered
        uint8_t offer_card { kNoCard };
        bool answered { true };
        uint32_t answer { 0 };
        uint8_t answer_card { kNoCard };
        uint8_t answer_index { 0 };
        std::array<uint8_t, 5> stats {}; // see HandResult
    };

    // Where the tile of a claims phase comes from.
    enum class ClaimSource : uint8_t { Discard, RobGang, CSGang, SeaBottom };

    Table(const TableConfig& config, Wall wall);

    // Requests.
    Outcome discard(uint16_t chair, uint8_t card);
    Outcome operate(uint16_t chair, const OperateCardRequest& request);
    Outcome turn_operate(uint16_t chair, uint32_t code, uint8_t card);
    Outcome claim_answer(uint16_t chair, uint32_t code, uint8_t card, uint8_t index);
    Outcome small_hu_answer(uint16_t chair, bool declare);
    Outcome sea_bottom_answer(uint16_t chair, bool take);
    Outcome cancel_trustee(uint16_t chair);
    Outcome master(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload);

    // Flow.
    void deal(Outcome& out);
    void begin_play(Outcome& out);
    void draw_for(uint16_t chair, Outcome& out, WinContext context);
    void offer_turn(uint16_t chair, uint8_t card, WinContext context, Outcome& out);
    void open_claims(ClaimSource source, uint16_t provider, Outcome& out);
    void try_resolve_claims(Outcome& out);
    void after_claims_passed(Outcome& out);
    void make_weave(uint16_t chair, uint32_t kind, uint8_t card, uint16_t provider, Outcome& out);
    void complete_self_gang(uint16_t chair, uint32_t kind, uint8_t card, Outcome& out);
    void reveal_cs_gang(uint16_t chair, Outcome& out);
    void offer_sea_bottom(uint16_t chair, Outcome& out);
    void win(uint16_t winner, uint16_t provider, uint8_t card, uint32_t rights, Outcome& out);
    void finish(std::optional<uint16_t> winner, uint16_t provider, uint8_t card, uint32_t rights, Outcome& out);
    void set_trustee(uint16_t chair, bool on, Outcome& out);
    void auto_play(uint16_t chair, Outcome& out);
    void new_wait();
    void send_gang_score(uint16_t chair, uint8_t card, const std::array<int64_t, kSeats>& delta, Outcome& out) const;

    // Claims helpers.
    uint32_t claim_offer(uint16_t chair, uint8_t& card) const;
    WinContext claim_context() const;
    uint32_t situational_rights(uint16_t winner, WinContext context) const;

    // Messages.
    void to_all(Outcome& out, uint16_t sub, const std::vector<uint8_t>& bytes) const;
    void to_one(Outcome& out, uint16_t chair, uint16_t sub, std::vector<uint8_t> bytes) const;
    void send_draw(uint16_t chair, uint8_t card, uint32_t mask, uint8_t action_card, Outcome& out) const;
    void send_offer(uint16_t chair, Outcome& out) const;
    std::vector<uint8_t> master_hands() const;
    std::vector<uint8_t> master_wall(uint16_t chair) const;

    static Outcome refuse(std::string reason);
    void record(LogEntry entry);

    TableConfig m_config;
    HandEval m_eval;
    Wall m_wall;
    std::vector<uint8_t> m_dealt_wall;
    std::array<Seat, kSeats> m_seats {};
    Phase m_phase { Phase::NotStarted };
    uint16_t m_current { KQMJ::INVALID_CHAIR };
    uint32_t m_wait_id { 0 };

    // The tile of the current claims phase (two for a CS gang) and who provided it.
    ClaimSource m_source { ClaimSource::Discard };
    uint16_t m_provider { KQMJ::INVALID_CHAIR };
    std::array<uint8_t, 2> m_claim_cards {};
    uint32_t m_rob_kind { 0 }; // the added gang waiting to be completed
    bool m_replacement_draw { false }; // the next draw replaces a bu (never the sea-bottom offer)
    std::array<int64_t, kSeats> m_gang_points {};
    uint16_t m_last_discard_chair { KQMJ::INVALID_CHAIR };
    uint8_t m_last_discard { kNoCard };

    // Turn state.
    uint32_t m_turn_offer { 0 };
    uint8_t m_turn_card { kNoCard };
    WinContext m_turn_context { WinContext::SelfDrawn };
    uint16_t m_sea_bottom_first { KQMJ::INVALID_CHAIR };
    uint8_t m_sea_bottom_offers { 0 };
    uint32_t m_discard_total { 0 };
    bool m_claimed_before_discard { false };

    std::array<uint8_t, kSeats> m_master_next {};
    std::array<bool, kSeats> m_master_open {}; // opened the master panel: its records follow every draw
    std::optional<uint8_t> m_master_birds;

    std::optional<HandResult> m_result;
    ActionLog m_log;
    ReplayRecord m_replay;
};

} // namespace kqmj::rules
