// kqmj-selfplay: plays bot-only hands on the table engine and writes one JSON line per hand: the
// settings, the winner and how it won, its final tiles and groups, the birds and every chair's
// score. tools/rules-audit/audit.py judges these lines against server/game/RULES.md on its own.

#include "server/game/rules/SelfPlay.h"

#include "engine/cli/Checks.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

namespace {

using namespace kqmj::rules;

// The numbers are signed ints so that the checks in declare_options can turn away a negative value
// before main casts it to the unsigned fields of TableConfig. A default stands when its option is
// not given.
struct SelfPlayOptions {
    engine::cli::HelpRequest help;
    std::string variant { "changsha" };
    int hands { 100 };
    int seed { 1 };
    int rule_word { static_cast<int>(rule_bit::Birds2) };
    int base_score { 1 };
};

void declare_options(CLI::App& app, SelfPlayOptions& options)
{
    app.add_option("--variant", options.variant, "changsha, hongzhong or hongzhong-discard (discard wins allowed)")
        ->check(CLI::IsMember({ "changsha", "hongzhong", "hongzhong-discard" }));
    app.add_option("--hands", options.hands, "how many hands")->check(engine::cli::positive);
    app.add_option("--seed", options.seed, "the first hand's wall seed; each next hand takes the next")
        ->check(engine::cli::non_negative);
    app.add_option("--rules", options.rule_word, "the room's rule word (birds: 0x10 2, 0x20 4, 0x40 6, 0x40000 1)")
        ->check(engine::cli::non_negative);
    app.add_option("--base", options.base_score, "the room's base score")->check(engine::cli::positive);
}

// Ties the program name, the help text and declare_options together for parse_with in main.
constexpr engine::cli::Declaration<SelfPlayOptions> kCommandLine { "kqmj-selfplay",
    "Bot-only hands of the table engine, one JSON line per hand on standard output.", declare_options };

// Every value is widened to a 64-bit integer, so tiles held as uint8_t come out as JSON numbers
// and one template serves all the element types used below.
template <typename Writer, typename Range>
void write_array(Writer& json, const Range& values)
{
    json.StartArray();
    for (auto value : values)
        json.Int64(static_cast<int64_t>(value));
    json.EndArray();
}

// The table must already hold a result, since it is dereferenced here without a check; main tests
// that before calling.
std::string hand_line(const Table& table, uint32_t seed, const SelfPlayReport& report)
{
    const HandResult& result = *table.result();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
    json.StartObject();
    json.Key("seed");
    json.Uint(seed);
    json.Key("variant");
    // Both hongzhong variants print the same name here; the discard_win field that follows tells
    // them apart.
    json.String(table.config().variant == Variant::Changsha ? "changsha" : "hongzhong");
    json.Key("discard_win");
    json.Bool(table.config().discard_win);
    json.Key("rules");
    json.Uint(table.config().rule_word);
    json.Key("base");
    json.Uint(table.config().base_score);
    json.Key("banker");
    json.Uint(table.config().banker);
    json.Key("clean");
    // One refused action, one timeout or a tile count that does not add up is enough to make this
    // false, even when the hand has a result.
    json.Bool(report.ended && report.refused == 0 && report.timeouts == 0 && table.tiles_conserved());
    json.Key("winner");
    // A hand without a winner writes null rather than dropping the key, so each line has the same
    // set of keys.
    if (result.winner)
        json.Uint(*result.winner);
    else
        json.Null();
    json.Key("provider");
    json.Uint(result.provider);
    json.Key("card");
    json.Uint(result.hu_card);
    json.Key("rights");
    write_array(json, result.rights);
    json.Key("small_hu");
    write_array(json, result.small_hu);
    json.Key("dealt");
    json.StartArray();
    // Only the first 13 tiles of each deal are written, so each entry must hold at least that
    // many.
    for (const auto& dealt : result.replay.dealt)
        write_array(json, std::vector<uint8_t>(dealt.begin(), dealt.begin() + 13));
    json.EndArray();
    json.Key("hands");
    json.StartArray();
    for (uint16_t c = 0; c < kSeats; ++c)
        write_array(json, hand_tiles(table.hand(c)));
    json.EndArray();
    json.Key("weaves");
    json.StartArray();
    for (uint16_t c = 0; c < kSeats; ++c) {
        json.StartArray();
        const Hand& hand = table.hand(c);
        // Only the first weave_count slots are read. Each group becomes four numbers in a fixed
        // order: kind, centre card, public flag, providing chair.
        for (uint8_t w = 0; w < hand.weave_count; ++w) {
            const auto& weave = hand.weaves[w];
            write_array(
                json, std::array<int64_t, 4> { weave.weaveKind, weave.centerCard, weave.isPublic, weave.provideChair });
        }
        json.EndArray();
    }
    json.EndArray();
    json.Key("birds");
    write_array(json, result.birds);
    json.Key("bird_hits");
    write_array(json, result.bird_hits);
    json.Key("gang_points");
    write_array(json, result.gang_points);
    json.Key("small_hu_score");
    write_array(json, result.small_hu_score);
    json.Key("total");
    write_array(json, result.total);
    json.EndObject();
    // The plain Writer adds no line breaks of its own, so this newline is the only one and ends
    // the record.
    return std::string(buffer.GetString()) + "\n";
}

} // namespace

int main(int argc, char** argv)
{
    auto parsed = engine::cli::parse_with(kCommandLine, engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kqmj-selfplay", parsed))
        return *status;
    const SelfPlayOptions& options = parsed.value();
    TableConfig config;
    // The option check leaves three names, so whatever is not changsha is one of the two hongzhong
    // forms; the next line sets them apart.
    config.variant = options.variant == "changsha" ? Variant::Changsha : Variant::Hongzhong;
    config.discard_win = options.variant == "hongzhong-discard";
    config.rule_word = static_cast<uint32_t>(options.rule_word);
    config.base_score = static_cast<uint32_t>(options.base_score);
    for (int k = 0; k < options.hands; ++k) {
        // With --seed 5 and --hands 3 the seeds are 5, 6 and 7.
        uint32_t seed = static_cast<uint32_t>(options.seed + k);
        // The banker follows from the seed alone, so the chair moves on by one each hand, and
        // --seed N --hands 1 gives hand N the same banker and wall seed as in a longer run.
        config.banker = static_cast<uint16_t>(seed % kSeats);
        Table table(config, seed);
        SelfPlayReport report = play_bot_hand(table);
        // Stops the whole run at the first hand without a result; the lines of earlier hands have
        // already been written.
        if (!table.result()) {
            std::fprintf(stderr, "kqmj-selfplay: hand %u did not end\n", seed);
            return 1;
        }
        std::string line = hand_line(table, seed, report);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
