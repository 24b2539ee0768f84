// The hand split and the waiting searches, fast against literal, over fixed corpora:
//   Random          hands dealt at random from the Hongzhong wall (the Changsha ones from the
//                   suits)
//   WorstCase       four red dragons (five once getTingCardHZ adds its own) beside nine cards
//                   drawn mostly from one suit: every index has a peng candidate and most runs a
//                   chi one; for isTingCardCS, suit cards only and no magic card
//   WorstCaseMagic  isTingCardCS only: the same four red dragons with the red dragon as the
//                   magic card, as getTingCardHZ leaves it; every split the search tries has
//                   four wild cards to place (a fifth cannot occur: honours are never tried)
// Each benchmark iteration runs the whole corpus once and times every call on its own; the
// counters give the per-call median, 99th percentile, maximum and mean in microseconds, and on
// the literal runs x_median and x_mean, the literal time over the fast time on the same corpus;
// the isTingCardCS runs also count the waiting hands.
// Before timing, both implementations run over the corpus and must agree item for item.
//
//   build/test/bench/cards/kqmj_cards_bench --benchmark_counters_tabular=true

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "bench/cards/HandCorpus.h"
#include "bench/cards/LiteralSplit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>

using namespace KQMJ;
using kqmj_bench::CorpusHand;
using kqmj_bench::CorpusRecipe;
using kqmj_bench::HandShape;

namespace {

constexpr uint8_t kRed = 31;

enum class Corpus { Random, WorstCase, WorstCaseMagic };
enum class Impl { Fast, Literal };

// Hongzhong hands for getTingCardHZ (13 cards) and AnalyseCard (14 cards).
const std::vector<CorpusHand>& hz_hands(Corpus corpus, uint8_t cards)
{
    static std::vector<CorpusHand> cache[2][2];
    auto& hands = cache[corpus == Corpus::WorstCase][cards == 14];
    if (hands.empty()) {
        CorpusRecipe recipe { .seed = cards == 14 ? 7001u : 7002u, .count = 1000, .cards = cards };
        if (corpus == Corpus::WorstCase) {
            recipe.seed += 100;
            recipe.count = 40;
            recipe.min_red = recipe.max_red = 4;
            recipe.one_suit_bias = true;
        }
        hands = kqmj_bench::make_corpus(recipe);
    }
    return hands;
}

// Changsha hands (13 cards) for isTingCardCS; only WorstCaseMagic holds magic cards.
const std::vector<CorpusHand>& cs_hands(Corpus corpus)
{
    static std::vector<CorpusHand> cache[3];
    auto& hands = cache[static_cast<int>(corpus)];
    if (hands.empty()) {
        CorpusRecipe recipe { .seed = 7003, .count = 1000, .cards = 13, .red_in_wall = false };
        if (corpus == Corpus::WorstCase) {
            // Not waiting is the slow answer: every card is tried. One suit gives many splits.
            recipe.seed = 7103;
            recipe.count = 200;
            recipe.one_suit_bias = true;
        } else if (corpus == Corpus::WorstCaseMagic) {
            // Few hands: the literal enumeration takes up to seconds on one of them.
            recipe.seed = 7203;
            recipe.count = 24;
            recipe.min_red = recipe.max_red = 4;
            recipe.red_in_wall = true;
            recipe.one_suit_bias = true;
        }
        hands = kqmj_bench::make_corpus(recipe);
    }
    return hands;
}

uint8_t cs_magic(Corpus corpus)
{
    return corpus == Corpus::WorstCaseMagic ? kRed : MAX_INDEX;
}

bool same_items(const AnalyseItemList& a, const AnalyseItemList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].eyeCard != b[i].eyeCard || a[i].magicEye != b[i].magicEye
            || std::memcmp(a[i].weaveKinds, b[i].weaveKinds, sizeof a[i].weaveKinds) != 0
            || std::memcmp(a[i].centerCards, b[i].centerCards, sizeof a[i].centerCards) != 0
            || std::memcmp(a[i].weaveCards, b[i].weaveCards, sizeof a[i].weaveCards) != 0
            || std::memcmp(a[i].magicStandIns, b[i].magicStandIns, sizeof a[i].magicStandIns) != 0)
            return false;
    }
    return true;
}

// One call of the operation under test; the result goes through DoNotOptimize.
using Call = void (*)(CGameLogic&, const CorpusHand&);

void analyse_fast(CGameLogic& logic, const CorpusHand& hand)
{
    AnalyseItemList items;
    logic.AnalyseCard(hand.counts, hand.weaves, hand.weave_count, items);
    benchmark::DoNotOptimize(items.data());
}
void analyse_literal(CGameLogic& logic, const CorpusHand& hand)
{
    AnalyseItemList items;
    kqmj_bench::literal_analyse_card(logic, hand.counts, hand.weaves, hand.weave_count, items);
    benchmark::DoNotOptimize(items.data());
}
void ting_hz_fast(CGameLogic& logic, const CorpusHand& hand)
{
    std::vector<uint8_t> cards;
    logic.getTingCardHZ(hand.counts, hand.weaves, hand.weave_count, cards);
    benchmark::DoNotOptimize(cards.data());
}
void ting_hz_literal(CGameLogic& logic, const CorpusHand& hand)
{
    std::vector<uint8_t> cards;
    kqmj_bench::literal_ting_hz(logic, hand.counts, hand.weaves, hand.weave_count, cards);
    benchmark::DoNotOptimize(cards.data());
}
void ting_cs_fast(CGameLogic& logic, const CorpusHand& hand)
{
    bool waiting = logic.isTingCardCS(hand.counts, hand.weaves, hand.weave_count);
    benchmark::DoNotOptimize(waiting);
}
void ting_cs_literal(CGameLogic& logic, const CorpusHand& hand)
{
    bool waiting = kqmj_bench::literal_ting_cs(logic, hand.counts, hand.weaves, hand.weave_count);
    benchmark::DoNotOptimize(waiting);
}

// Empty when both implementations agree on every hand, else what differs.
std::string compare(const std::vector<CorpusHand>& hands, uint8_t magic, const char* what)
{
    CGameLogic& logic = CGameLogic::Instance();
    for (size_t h = 0; h < hands.size(); ++h) {
        const CorpusHand& hand = hands[h];
        logic.SetMagicIndex(magic);
        bool same = true;
        if (std::strcmp(what, "analyse") == 0) {
            AnalyseItemList fast, literal;
            logic.AnalyseCard(hand.counts, hand.weaves, hand.weave_count, fast);
            kqmj_bench::literal_analyse_card(logic, hand.counts, hand.weaves, hand.weave_count, literal);
            same = same_items(fast, literal);
        } else if (std::strcmp(what, "tingHZ") == 0) {
            std::vector<uint8_t> fast, literal;
            logic.getTingCardHZ(hand.counts, hand.weaves, hand.weave_count, fast);
            kqmj_bench::literal_ting_hz(logic, hand.counts, hand.weaves, hand.weave_count, literal);
            same = fast == literal;
        } else {
            same = logic.isTingCardCS(hand.counts, hand.weaves, hand.weave_count)
                == kqmj_bench::literal_ting_cs(logic, hand.counts, hand.weaves, hand.weave_count);
        }
        if (!same)
            return std::string(what) + ": fast and literal differ on hand " + std::to_string(h);
    }
    return {};
}

struct Stats {
    double median { 0 };
    double p99 { 0 };
    double max { 0 };
    double mean { 0 };
};

Stats stats_of(std::vector<double>& micros)
{
    Stats stats;
    if (micros.empty())
        return stats;
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros)
        sum += m;
    stats.median = micros[micros.size() / 2];
    stats.p99 = micros[micros.size() * 99 / 100];
    stats.max = micros.back();
    stats.mean = sum / static_cast<double>(micros.size());
    return stats;
}

// Times each call on its own, appending microseconds.
void time_corpus(const std::vector<CorpusHand>& hands, uint8_t magic, Call call, std::vector<double>& micros)
{
    CGameLogic& logic = CGameLogic::Instance();
    for (const CorpusHand& hand : hands) {
        logic.SetMagicIndex(magic);
        auto start = std::chrono::steady_clock::now();
        call(logic, hand);
        auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
}

// `fast` is set for a literal run: its counters then also give how many times slower the
// literal enumeration is than the fast search on the same corpus.
void run_timed(benchmark::State& state, const std::vector<CorpusHand>& hands, uint8_t magic, const char* what, Call call,
               Call fast = nullptr)
{
    // The library calls a benchmark more than once; compare each corpus once.
    static std::map<std::pair<const void*, std::string>, std::string> compared;
    auto key = std::make_pair(static_cast<const void*>(&hands), std::string(what));
    if (!compared.contains(key))
        compared[key] = compare(hands, magic, what);
    const std::string& mismatch = compared[key];
    if (!mismatch.empty()) {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    std::vector<double> micros;
    micros.reserve(hands.size() * 4);
    for (auto _ : state)
        time_corpus(hands, magic, call, micros);
    const Stats stats = stats_of(micros);
    state.counters["median_us"] = stats.median;
    state.counters["p99_us"] = stats.p99;
    state.counters["max_us"] = stats.max;
    state.counters["mean_us"] = stats.mean;
    state.counters["hands"] = static_cast<double>(hands.size());
    if (fast) {
        std::vector<double> fast_micros;
        for (int pass = 0; pass < 20; ++pass)
            time_corpus(hands, magic, fast, fast_micros);
        const Stats fast_stats = stats_of(fast_micros);
        state.counters["x_median"] = stats.median / fast_stats.median;
        state.counters["x_mean"] = stats.mean / fast_stats.mean;
    }
}

void BM_AnalyseCard(benchmark::State& state, Corpus corpus, Impl impl)
{
    if (impl == Impl::Fast)
        run_timed(state, hz_hands(corpus, 14), kRed, "analyse", analyse_fast);
    else
        run_timed(state, hz_hands(corpus, 14), kRed, "analyse", analyse_literal, analyse_fast);
}
void BM_TingCardHZ(benchmark::State& state, Corpus corpus, Impl impl)
{
    if (impl == Impl::Fast)
        run_timed(state, hz_hands(corpus, 13), kRed, "tingHZ", ting_hz_fast);
    else
        run_timed(state, hz_hands(corpus, 13), kRed, "tingHZ", ting_hz_literal, ting_hz_fast);
}
void BM_TingCardCS(benchmark::State& state, Corpus corpus, Impl impl)
{
    if (impl == Impl::Fast)
        run_timed(state, cs_hands(corpus), cs_magic(corpus), "tingCS", ting_cs_fast);
    else
        run_timed(state, cs_hands(corpus), cs_magic(corpus), "tingCS", ting_cs_literal, ting_cs_fast);
    // A corpus that is nearly all waiting mostly stops at the first card tried.
    CGameLogic& logic = CGameLogic::Instance();
    logic.SetMagicIndex(cs_magic(corpus));
    double waiting = 0;
    for (const CorpusHand& hand : cs_hands(corpus))
        waiting += logic.isTingCardCS(hand.counts, hand.weaves, hand.weave_count) ? 1 : 0;
    state.counters["waiting"] = waiting;
}

} // namespace

BENCHMARK_CAPTURE(BM_AnalyseCard, Random_Fast, Corpus::Random, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyseCard, Random_Literal, Corpus::Random, Impl::Literal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyseCard, WorstCase_Fast, Corpus::WorstCase, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyseCard, WorstCase_Literal, Corpus::WorstCase, Impl::Literal)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TingCardHZ, Random_Fast, Corpus::Random, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardHZ, Random_Literal, Corpus::Random, Impl::Literal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardHZ, WorstCase_Fast, Corpus::WorstCase, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardHZ, WorstCase_Literal, Corpus::WorstCase, Impl::Literal)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TingCardCS, Random_Fast, Corpus::Random, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardCS, Random_Literal, Corpus::Random, Impl::Literal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardCS, WorstCase_Fast, Corpus::WorstCase, Impl::Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardCS, WorstCase_Literal, Corpus::WorstCase, Impl::Literal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardCS, WorstCaseMagic_Fast, Corpus::WorstCaseMagic, Impl::Fast)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TingCardCS, WorstCaseMagic_Literal, Corpus::WorstCaseMagic, Impl::Literal)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1);
