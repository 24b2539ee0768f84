/*
 * Turns a TableEvent into one JSON object whose kind decides both the "result" name and which
 * fields are written. The same field can appear under different keys: chair is "banker" in a deal,
 * and hand is "played" in a room event. Fields a kind does not use are left out rather than
 * written with their defaults.
 */
#include "tools/kqmj-probe/ProbeJson.h"
#include "tools/kqmj-probe/TableEvent.h"

namespace kqprobe {

namespace {

// Readers of the output match on these words, and Restored is written as "scene". The switch has
// no default, so a compiler can warn when a new kind is missing here.
const char* kind_name(TableEvent::Kind kind)
{
    switch (kind) {
    case TableEvent::Kind::Room:
        return "room";
    case TableEvent::Kind::Deal:
        return "deal";
    case TableEvent::Kind::Draw:
        return "draw";
    case TableEvent::Kind::Discard:
        return "discard";
    case TableEvent::Kind::Offer:
        return "offer";
    case TableEvent::Kind::Operate:
        return "operate";
    case TableEvent::Kind::XiaoHu:
        return "xiaohu";
    case TableEvent::Kind::HaiDi:
        return "haidi";
    case TableEvent::Kind::Win:
        return "win";
    case TableEvent::Kind::Action:
        return "action";
    case TableEvent::Kind::HandEnd:
        return "hand-end";
    case TableEvent::Kind::RoomEnd:
        return "room-end";
    case TableEvent::Kind::LinkLost:
        return "link-lost";
    case TableEvent::Kind::Restored:
        return "scene";
    }
    return "unknown";
}

// The values 3, -1, 0 become [3,-1,0], and an empty list becomes [].
template <typename Number>
std::string json_array(const std::vector<Number>& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
}

// Widening from unsigned keeps a mask with its top bit set positive: 0x80000000 is written as
// 2147483648.
std::int64_t wide(std::uint32_t value)
{
    return static_cast<std::int64_t>(value);
}

} // namespace

std::string event_json(const TableEvent& event)
{
    using Kind = TableEvent::Kind;
    JsonLine line(kind_name(event.kind));
    switch (event.kind) {
    case Kind::Room:
        line.add("room", std::int64_t { event.room })
            .add("played", std::int64_t { event.hand })
            .add("hands", std::int64_t { event.hands })
            .add("owner", event.owner);
        break;
    case Kind::Deal:
        line.add("hand", std::int64_t { event.hand })
            .add("banker", std::int64_t { event.chair })
            .add("cards", event.cards)
            .add("left", std::int64_t { event.left });
        break;
    case Kind::Draw:
        line.add("chair", std::int64_t { event.chair }).add("card", std::int64_t { event.card });
        // A draw without an offer has no "mask" key at all, so a reader has to take its absence as
        // 0.
        if (event.mask)
            line.add("mask", wide(event.mask));
        break;
    case Kind::Discard:
    case Kind::HaiDi:
        line.add("chair", std::int64_t { event.chair });
        // Both kinds name a chair, but only the discard has a card to tell.
        if (event.kind == Kind::Discard)
            line.add("card", std::int64_t { event.card });
        break;
    case Kind::Offer:
        line.add("mask", wide(event.mask)).add("card", std::int64_t { event.card });
        break;
    case Kind::Operate:
        line.add("chair", std::int64_t { event.chair })
            .add("provider", std::int64_t { event.provider })
            .add("code", wide(event.mask))
            .add("card", std::int64_t { event.card });
        break;
    case Kind::XiaoHu:
        line.add("chair", std::int64_t { event.chair }).add("right", wide(event.mask)).add("cards", event.cards);
        break;
    case Kind::Win:
        line.add("chair", std::int64_t { event.chair })
            .add("provider", std::int64_t { event.provider })
            .add("card", std::int64_t { event.card });
        break;
    case Kind::Action:
        line.add("action", event.action);
        // Card 0 means a press that concerns no card, such as "ready".
        if (event.card)
            line.add("card", std::int64_t { event.card });
        break;
    case Kind::HandEnd: {
        // Builds an array of arrays, one inner array per chair: two chairs give [[1,0,0],[0,2,0]].
        // The outer bracket is closed where the text is added.
        std::string rights = "[";
        for (std::size_t i = 0; i < event.rights.size(); ++i)
            rights += (i ? "," : "") + json_array(event.rights[i]);
        line.add("hand", std::int64_t { event.hand })
            .add_raw("scores", json_array(event.scores))
            .add_raw("rights", rights + "]")
            .add("birds", event.cards);
        break;
    }
    // Here "hands" is the number played, taken from hand; in a room event the same key is the
    // number of hands in all.
    case Kind::RoomEnd:
        line.add("room", std::int64_t { event.room })
            .add("hands", std::int64_t { event.hand })
            .add_raw("totals", json_array(event.scores));
        break;
    case Kind::LinkLost:
        break;
    case Kind::Restored:
        line.add("playing", event.playing);
        // Without a running hand there are no cards or wall to tell, so only "playing" is written.
        if (event.playing)
            line.add("cards", event.cards).add("left", std::int64_t { event.left });
        break;
    }
    return line.str();
}

} // namespace kqprobe
