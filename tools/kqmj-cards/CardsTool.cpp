/*
 * Answers one line of JSON with one line of JSON by running the game's card logic on it.
 * CardsTool::handle parses the line, finds the operation by name in a table and gives it the
 * request and a fresh writer. Each operation first turns the JSON into checked values, then calls
 * the logic and writes what it returns. A failed check travels up through TRY as an Error, and
 * handle turns it into an error object in place of the output. The logic object is shared by all
 * requests, so operations that take a wild card set its index before they ask their question.
 */
#include "tools/kqmj-cards/CardsTool.h"

#include "engine/core/Result.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kqmj_cards_tool {

using namespace KQMJ;
using engine::Error;
using engine::Result;
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

namespace {

// Compared after the count is raised, so a fifth copy passes and a sixth is refused. The error
// text in hand_of spells the number out and has to change with it.
constexpr unsigned kMaxCopies = 5;

// The counts are indexed by card index, not by card byte, and must start at zero because hand_of
// only increments them.
struct Hand {
    uint8_t counts[MAX_INDEX] {};
    std::vector<tagWeaveItem> weaves;
};

Error invalid(std::string message)
{
    return Error::with_message(std::move(message));
}

// Both bounds are inclusive. The type test has to come first, since RapidJSON's GetInt64 requires
// a value that holds such an integer; 5.0 is parsed as a double and refused.
Result<int64_t> integer_in(const rapidjson::Value& value, int64_t low, int64_t high, const char* what)
{
    if (!value.IsInt64() || value.GetInt64() < low || value.GetInt64() > high)
        return invalid(std::string(what) + " must be an integer " + std::to_string(low) + "-" + std::to_string(high));
    return value.GetInt64();
}

// Returns nullptr only when the name is absent. An explicit JSON null comes back as a value, so
// "weaves": null fails the array test and does not count as left out. The pointer refers into the
// request and lives no longer than it does.
const rapidjson::Value* member(const rapidjson::Value& request, const char* name)
{
    auto it = request.FindMember(name);
    return it == request.MemberEnd() ? nullptr : &it->value;
}

Result<uint8_t> card_at(const rapidjson::Value& value, const CGameLogic& logic, const char* what)
{
    // The range is checked before the cast, otherwise 257 would wrap to 1 and be judged as a
    // different card.
    auto byte = TRY(integer_in(value, 0, 255, what));
    if (!logic.IsValidCard(static_cast<uint8_t>(byte)))
        return invalid(std::string(what) + ": " + std::to_string(byte) + " is not a card");
    return static_cast<uint8_t>(byte);
}

Result<std::vector<uint8_t>> card_list(const rapidjson::Value& request, const char* name, const CGameLogic& logic)
{
    const rapidjson::Value* list = member(request, name);
    if (!list || !list->IsArray())
        return invalid(std::string("\"") + name + "\" must be an array of cards");
    // The size is tested before any card is read, which also keeps later casts of the count to
    // uint8_t lossless. An empty array is accepted.
    if (list->Size() > MAX_COUNT)
        return invalid(std::string("\"") + name + "\" holds more than 14 cards");
    std::vector<uint8_t> cards;
    for (const rapidjson::Value& value : list->GetArray())
        cards.push_back(TRY(card_at(value, logic, name)));
    return cards;
}

Result<tagWeaveItem> weave_at(const rapidjson::Value& value, const CGameLogic& logic)
{
    if (!value.IsArray() || value.Size() != 4)
        return invalid("a weave must be [kind,center,public,provider]");
    // The upper bound matches the uint32_t the kind is stored in, so the cast below loses nothing.
    auto kind = TRY(integer_in(value[0], 0, UINT32_MAX, "weave kind"));
    // Only a single listed kind passes; a combination such as 1 + 2 = 3 is refused. A new kind
    // needs a case here and a place in the message.
    switch (kind) {
    case ACT_CHI_LEFT:
    case ACT_CHI_CENTER:
    case ACT_CHI_RIGHT:
    case ACT_PENG:
    case ACT_GANG:
    case ACT_BU:
    case ACT_CS_GANG:
        break;
    default:
        return invalid("weave kind must be one of 1, 2, 4, 8, 16, 256, 512");
    }
    tagWeaveItem weave {};
    weave.weaveKind = static_cast<uint32_t>(kind);
    weave.centerCard = TRY(card_at(value[1], logic, "weave center"));
    weave.isPublic = static_cast<uint8_t>(TRY(integer_in(value[2], 0, 255, "weave public")));
    weave.provideChair = static_cast<uint16_t>(TRY(integer_in(value[3], 0, 65535, "weave provider")));
    return weave;
}

// Builds the position most operations start from. Hand and weaves are limited separately, and
// their sizes are not compared with each other. On an error the partly filled Hand is dropped.
Result<Hand> hand_of(const rapidjson::Value& request, const CGameLogic& logic)
{
    Hand hand;
    for (uint8_t card : TRY(card_list(request, "hand", logic))) {
        uint8_t& count = hand.counts[logic.SwitchToCardIndex(card)];
        if (++count > kMaxCopies)
            return invalid("\"hand\" holds more than five copies of a card");
    }
    const rapidjson::Value* weaves = member(request, "weaves");
    // Leaving out "weaves" means none, whereas a missing "hand" is an error from card_list.
    if (!weaves)
        return hand;
    if (!weaves->IsArray())
        return invalid("\"weaves\" must be an array");
    if (weaves->Size() > MAX_WEAVE)
        return invalid("\"weaves\" holds more than four weaves");
    for (const rapidjson::Value& value : weaves->GetArray())
        hand.weaves.push_back(TRY(weave_at(value, logic)));
    return hand;
}

Result<uint8_t> magic_of(const rapidjson::Value& request)
{
    const rapidjson::Value* magic = member(request, "magic");
    if (!magic)
        return invalid("\"magic\" is missing");
    // MAX_INDEX itself is allowed on purpose: it is one past the last card index and stands for no
    // wild card.
    return static_cast<uint8_t>(TRY(integer_in(*magic, 0, MAX_INDEX, "\"magic\"")));
}

// With a count of 0 this writes [] and never touches the pointer, so the data() of an empty vector
// is fine here.
void write_cards(Writer& out, const uint8_t* cards, size_t count)
{
    out.StartArray();
    for (size_t i = 0; i < count; ++i)
        out.Uint(cards[i]);
    out.EndArray();
}

void write_item(Writer& out, const tagAnalyseItem& item)
{
    out.StartObject();
    out.Key("eye");
    out.Uint(item.eyeCard);
    out.Key("magicEye");
    out.Bool(item.magicEye);
    out.Key("kinds");
    out.StartArray();
    for (uint32_t kind : item.weaveKinds)
        out.Uint(kind);
    out.EndArray();
    out.Key("centers");
    write_cards(out, item.centerCards, 4);
    out.Key("cards");
    out.StartArray();
    for (const auto& group : item.weaveCards)
        write_cards(out, group, 4);
    out.EndArray();
    out.Key("standIns");
    write_cards(out, item.magicStandIns, MAX_INDEX);
    out.EndObject();
}

// data() of an empty vector may or may not be null, so the logic is given a definite nullptr when
// there are no weaves.
const tagWeaveItem* weave_data(const Hand& hand)
{
    return hand.weaves.empty() ? nullptr : hand.weaves.data();
}

uint8_t weave_count(const Hand& hand)
{
    // Lossless, because hand_of admits at most MAX_WEAVE weaves.
    return static_cast<uint8_t>(hand.weaves.size());
}

using Op = Result<void> (*)(CGameLogic&, const rapidjson::Value&, Writer&);

Result<void> op_analyse(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    Hand hand = TRY(hand_of(request, logic));
    // The index must be set before AnalyseCard runs, or the hand would be judged with the one left
    // by an earlier request.
    logic.SetMagicIndex(TRY(magic_of(request)));
    AnalyseItemList items;
    bool ok = logic.AnalyseCard(hand.counts, weave_data(hand), weave_count(hand), items);
    out.StartObject();
    out.Key("ok");
    out.Bool(ok);
    out.Key("items");
    out.StartArray();
    for (const tagAnalyseItem& item : items)
        write_item(out, item);
    out.EndArray();
    out.EndObject();
    return {};
}

Result<void> op_ting_hz(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    Hand hand = TRY(hand_of(request, logic));
    std::vector<uint8_t> cards;
    logic.getTingCardHZ(hand.counts, weave_data(hand), weave_count(hand), cards);
    out.StartObject();
    out.Key("cards");
    write_cards(out, cards.data(), cards.size());
    out.EndObject();
    return {};
}

// Returns a Result so that both waiting checks can end by returning this call directly.
Result<void> write_ting(Writer& out, bool ting)
{
    out.StartObject();
    out.Key("ting");
    out.Bool(ting);
    out.EndObject();
    return {};
}

Result<void> op_ting_cs(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    Hand hand = TRY(hand_of(request, logic));
    logic.SetMagicIndex(TRY(magic_of(request)));
    return write_ting(out, logic.isTingCardCS(hand.counts, weave_data(hand), weave_count(hand)));
}

Result<void> op_gang_ting_cs(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    Hand hand = TRY(hand_of(request, logic));
    logic.SetMagicIndex(TRY(magic_of(request)));
    return write_ting(out, logic.isGangTingCS(hand.counts, weave_data(hand), weave_count(hand)));
}

Result<void> op_eat(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    // Weaves are still checked if the request has them, though only the counts and the card reach
    // EstimateEatCard.
    Hand hand = TRY(hand_of(request, logic));
    const rapidjson::Value* card = member(request, "card");
    if (!card)
        return invalid("\"card\" is missing");
    uint8_t current = TRY(card_at(*card, logic, "\"card\""));
    logic.SetMagicIndex(TRY(magic_of(request)));
    out.StartObject();
    out.Key("mask");
    out.Uint(logic.EstimateEatCard(hand.counts, current));
    out.EndObject();
    return {};
}

Result<void> op_gang(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    Hand hand = TRY(hand_of(request, logic));
    logic.SetMagicIndex(TRY(magic_of(request)));
    // Zeroed first, so cardCount is 0 and the list comes out empty if the logic fills in nothing.
    tagGangCardResult result {};
    uint32_t mask = logic.AnalyseGangCard(hand.counts, weave_data(hand), weave_count(hand), result);
    out.StartObject();
    out.Key("mask");
    out.Uint(mask);
    out.Key("cards");
    write_cards(out, result.cards, result.cardCount);
    out.EndObject();
    return {};
}

Result<void> op_sort(CGameLogic& logic, const rapidjson::Value& request, Writer& out)
{
    std::vector<uint8_t> cards = TRY(card_list(request, "cards", logic));
    // Sorts in place, and skips the call for an empty list, whose data() may be null. The
    // five-copy limit is not applied here, because the cards never pass through hand_of.
    if (!cards.empty())
        logic.SortCardList(cards.data(), static_cast<uint8_t>(cards.size()));
    out.StartObject();
    out.Key("cards");
    write_cards(out, cards.data(), cards.size());
    out.EndObject();
    return {};
}

struct OpEntry {
    std::string_view name;
    Op run;
};

// The array's size is deduced, so a new operation needs only its function and an entry here to be
// reachable.
constexpr std::array kOps {
    OpEntry { "analyse", op_analyse },
    OpEntry { "tingHZ", op_ting_hz },
    OpEntry { "tingCS", op_ting_cs },
    OpEntry { "gangTingCS", op_gang_ting_cs },
    OpEntry { "eat", op_eat },
    OpEntry { "gang", op_gang },
    OpEntry { "sort", op_sort },
};

std::string error_line(std::string_view message)
{
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    out.Key("error");
    // The writer escapes quotes and control characters, so a message that quotes part of the
    // request still makes valid JSON on a single line.
    out.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    out.EndObject();
    return buffer.GetString();
}

} // namespace

CardsTool::CardsTool(CGameLogic& logic)
    : m_logic(logic)
{
}

std::string CardsTool::handle(std::string_view line)
{
    rapidjson::Document request;
    // Iterative parsing: a deeply nested line must not exhaust the stack.
    request.Parse<rapidjson::kParseIterativeFlag>(line.data(), line.size());
    if (request.HasParseError())
        return error_line(std::string("malformed JSON: ") + rapidjson::GetParseError_En(request.GetParseError()));
    // Has to precede the first call to member, because FindMember works only on an object.
    if (!request.IsObject())
        return error_line("a request must be a JSON object");
    const rapidjson::Value* op = member(request, "op");
    if (!op || !op->IsString())
        return error_line("\"op\" must be a string");
    std::string_view name(op->GetString(), op->GetStringLength());
    for (const OpEntry& entry : kOps) {
        if (entry.name != name)
            continue;
        rapidjson::StringBuffer buffer;
        Writer out(buffer);
        auto result = entry.run(m_logic, request, out);
        // An operation may fail after it has begun writing; its buffer is simply abandoned, so
        // half a result never gets out.
        if (result.is_error())
            return error_line(result.error().message);
        return buffer.GetString();
    }
    return error_line("unknown op \"" + std::string(name) + "\"");
}

} // namespace kqmj_cards_tool
