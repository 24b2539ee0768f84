// Replay of a recorded hand on the table: a hand the server's rules engine played and recorded
// replays step by step to the hands the server ended with; the controls and a refused record.
#include "TableFixture.h"

#include "GameLib/Game/Game/GameScencePrompt.h"

#include "server/game/rules/ReplayRecord.h"
#include "server/game/rules/SelfPlay.h"

#include <array>

using namespace table_test;

namespace {

using kqmj::rules::TableConfig;
using kqmj::rules::Variant;

// Plays recorded hands back on the client's table and compares the result with the record. Records
// come either from the server's rules engine or from small_record(); stream_of() serialises them,
// StartRecord() loads them, and steps then advance by direct calls to NextRecordAction() or by the
// driver's clock. The fixture installs its own prompt, which counts the ways out of the table, so
// a refused or closed replay can be seen. The helpers turn a record's chair into a seat and read
// its hand back as tile counts and as shown pictures.
class ReplayTable : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        // Taken after the base setup and put back before the base teardown, so the base class
        // finds the prompt it left.
        m_saved_prompt = GameScencePrompt::installed();
        GameScencePrompt::install(&m_prompt);
    }
    void TearDown() override
    {
        // The installed prompt is a member of this fixture; leaving it installed would keep a
        // pointer to a destroyed object.
        GameScencePrompt::install(m_saved_prompt);
        Table::TearDown();
    }

    // The lobby's side: only the way back to the game records is counted.
    class RecordPrompt final : public IGameScencePrompt {
    public:
        void ShowTopMsg(const std::string&) override { }
        void ShowTopMsgByScript(const std::string&) override { }
        void showExitQuestion(GameBase*, const std::string&) override { }
        void showDismissQuestion(KQPrivateScenceBase*, const std::string&) override { }
        // Counted only so that tests can assert it stays at zero.
        void GameBackScence() override { ++lobby; }
        void GameBackRecordScence() override { ++records; }
        int lobby { 0 };
        int records { 0 };
    };

    // Takes a copy because StreamValue() is not const, while callers may hold a const record. The
    // flag true selects writing into the stream.
    static datastream stream_of(KQMJGameRecord record)
    {
        datastream stream;
        record.StreamValue(stream, true);
        return stream;
    }

    // The local user (100) is the record's third player: its seat is at the bottom.
    static constexpr std::array<uint32_t, 4> kUsers { 200, 201, 100, 203 };
    static constexpr int kSelfIndex = 2;

    // Turns a chair into a seat with the local player at 0: chairs 0, 1, 2, 3 give seats 2, 1, 0,
    // 3. Adding 4 keeps chair 3 from giving -1.
    KQMJPlayer* record_seat(int chair) const { return m_table->getPlayer((kSelfIndex - chair + 4) % 4); }

    // Counts tiles by kind so that hands can be compared whatever their order. The high digit is
    // the suit and the low one the rank: 0x13 gives 1 * 9 + 3 - 1 = 11. It needs real tiles, as
    // 0x00 would give index -1.
    static std::array<uint8_t, KQMJ::MAX_INDEX> counts_of(KQMJPlayer* seat)
    {
        std::array<uint8_t, KQMJ::MAX_INDEX> counts {};
        for (int i = 0; i < seat->getHandCount(); ++i) {
            const uint8_t card = seat->getHandCards()[i];
            ++counts[(card >> 4) * 9 + (card & 0x0F) - 1];
        }
        return counts;
    }

    // True when each card node shows the face of the hand card at the same index, using the
    // picture prefix stored in that node. An empty hand counts as not open, so a missing hand
    // cannot pass.
    static bool lies_open(KQMJPlayer* seat)
    {
        const std::vector<engine::Node*> cards = seat->handCardNodes();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const std::string prefix = WidgetFun::getWidgetUserInfo(cards[i], "MingImagic");
            if (!shows(cards[i], KQMJPlayer::getCardImagicFile(prefix, seat->getHandCards()[i])))
                return false;
        }
        return !cards.empty();
    }

    // Every player gets the same thirteen tiles plus 0x00 in the fourteenth place. The player
    // count can be lowered to build a record that must be refused; it must not exceed the four
    // entries of kUsers.
    static KQMJGameRecord small_record(std::vector<KQMJGameRecordOperateResult> steps, std::size_t players = 4)
    {
        KQMJGameRecord record;
        for (std::size_t i = 0; i < players; ++i) {
            KQMJGameRecordPlayer player;
            player.userID = kUsers[i];
            player.nickName = "p" + std::to_string(i);
            player.cards = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14, 0x00 };
            record.players.push_back(player);
        }
        record.steps = std::move(steps);
        return record;
    }

    std::string percent() const { return WidgetFun::getText(widget("GameRecordPercentTxt")); }

    RecordPrompt m_prompt;
    IGameScencePrompt* m_saved_prompt { nullptr };
};

// The seed fixes the shuffle, so each listed hand plays out the same way in every run.
struct PlayedHand {
    const char* name;
    TableConfig config;
    uint32_t seed;
};

TableConfig config_of(Variant variant, uint32_t rule_word)
{
    TableConfig config;
    config.variant = variant;
    config.rule_word = rule_word;
    config.discard_win = true;
    return config;
}

// The strongest check here: the rules engine is the reference, and the client must reach the same
// hands from the record alone. The driver's clock never runs, so each step comes from the explicit
// call, and the same table takes three records in a row.
TEST_F(ReplayTable, a_hand_recorded_by_the_server_replays_step_by_step_to_the_hands_it_ended_with)
{
    const PlayedHand hands[] = { { "changsha", config_of(Variant::Changsha, 1u << 4), 5 },
        { "changsha", config_of(Variant::Changsha, 1u << 5), 11 },
        { "hongzhong", config_of(Variant::Hongzhong, 1u << 5), 7 } };
    for (const PlayedHand& hand : hands) {
        SCOPED_TRACE(std::string(hand.name) + " seed " + std::to_string(hand.seed));
        kqmj::rules::Table table(hand.config, hand.seed);
        // The hand must have ended, because the result read below is what carries the replay.
        ASSERT_TRUE(kqmj::rules::play_bot_hand(table).ended);
        std::array<kqmj::rules::ReplayPlayer, 4> players;
        for (int c = 0; c < 4; ++c)
            players[c] = { kUsers[c], "seat" + std::to_string(c) };
        const KQMJGameRecord record = kqmj::rules::game_record(table.result()->replay, players);
        ASSERT_FALSE(record.steps.empty());

        log().clear();
        ASSERT_TRUE(m_table->StartRecord(stream_of(record)));
        EXPECT_EQ(queried_users(), std::vector<uint32_t>(kUsers.begin(), kUsers.end()));
        EXPECT_TRUE(visible("GameRecordControlPlane"));
        EXPECT_FALSE(visible("PrivateInfo"));
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(record_seat(c)->getHandCount(), 13);
            EXPECT_TRUE(lies_open(record_seat(c))) << "chair " << c;
            EXPECT_EQ(WidgetFun::getText(
                          m_table->getRootNode(), "Player" + std::to_string(record_seat(c)->getIdex()) + ":Name"),
                "seat" + std::to_string(c));
        }

        for (std::size_t k = 0; k < record.steps.size(); ++k) {
            const KQMJGameRecordOperateResult& step = record.steps[k];
            const uint16_t chair = step.chairA;
            const uint8_t card = step.card;
            KQMJPlayer* seat = record_seat(chair);
            // The sizes are read before the step is applied, since the checks compare the seat
            // with its own earlier state.
            const int hand_before = seat->getHandCount();
            const int weaves_before = seat->getWeaveCount();
            const std::size_t discards_before = seat->getOutCards().size();
            m_table->NextRecordAction();
            SCOPED_TRACE("step " + std::to_string(k) + " kind " + std::to_string(step.stepKind));
            switch (step.stepKind) {
            case KQMJ_RECORD_DRAW:
                EXPECT_EQ(seat->getHandCount(), hand_before + 1);
                break;
            case KQMJ_RECORD_DISCARD:
                EXPECT_EQ(seat->getHandCount(), hand_before - 1);
                ASSERT_EQ(seat->getOutCards().size(), discards_before + 1);
                EXPECT_EQ(seat->getOutCards().back().nCardDarw, card);
                break;
            case KQMJ_RECORD_OPERATE:
                // The weave count may stay the same, as when a drawn tile turns an existing
                // triplet into a kong; the hand shrinks in any case.
                EXPECT_GE(seat->getWeaveCount(), weaves_before);
                EXPECT_LT(seat->getHandCount(), hand_before);
                break;
            default:
                break;
            }
            EXPECT_TRUE(lies_open(seat));
            // Whole-number division: with three steps the label runs 33%, 66%, 100%, and it
            // reaches 100% only on the last one.
            EXPECT_EQ(percent(), std::to_string((k + 1) * 100 / record.steps.size()) + "%");
        }
        for (int c = 0; c < 4; ++c) {
            // Compared as counts for each tile kind, because the seat may order its cards
            // differently from the engine.
            EXPECT_EQ(counts_of(record_seat(c)), table.hand(c).counts) << "chair " << c;
            EXPECT_EQ(record_seat(c)->getWeaveCount(), table.hand(c).weave_count) << "chair " << c;
        }
        // Past the last step the replay stops on "100%" with Play offered again.
        m_table->NextRecordAction();
        EXPECT_EQ(percent(), "100%");
        EXPECT_TRUE(visible("Button_GameRecordPlay"));
        EXPECT_FALSE(visible("Button_GameRecordPase"));
    }
    expect_clean_log();
}

// Uses the clock instead of direct calls. At 60 frames a second the first interval of 2.0 s is 120
// frames, so 119 frames must do nothing and one more must act.
TEST_F(ReplayTable, steps_follow_the_interval_and_the_controls)
{
    using S = KQMJGameRecordOperateResult;
    // The first draw carries card 0, an unseen tile; its step counts as played but adds nothing to
    // the hand.
    KQMJGameRecord record = small_record({ S { KQMJ_RECORD_DRAW, 1, 1, 0, 0 }, S { KQMJ_RECORD_DISCARD, 1, 1, 0, 0x13 },
        S { KQMJ_RECORD_DRAW, 3, 3, 0, 0x25 } });
    ASSERT_TRUE(m_table->StartRecord(stream_of(record)));
    EXPECT_FALSE(visible("Button_GameRecordPlay"));
    EXPECT_TRUE(visible("Button_GameRecordPase"));
    driver().run_frames(119);
    EXPECT_EQ(m_table->getRecordStep(), 0u);
    driver().run_frames(1);
    ASSERT_EQ(m_table->getRecordStep(), 1u) << "the first step 2.0 s after the start";
    EXPECT_EQ(percent(), "33%");
    EXPECT_EQ(record_seat(1)->getHandCount(), 13) << "a draw nobody saw changes no hand";

    press("Button_GameRecordPase");
    EXPECT_TRUE(visible("Button_GameRecordPlay"));
    // Five seconds, well past the 2.0 s interval, so a replay that kept running would have moved
    // on.
    driver().run_frames(300);
    EXPECT_EQ(m_table->getRecordStep(), 1u) << "paused";

    std::vector<float> intervals;
    for (int i = 0; i < 4; ++i) {
        press("Button_GameRecordRight");
        intervals.push_back(m_table->getRecordInterval());
    }
    // Each press takes 0.5 s off the starting 2.0 s and stops at 0.5 s, which is why the fourth
    // press changes nothing. Left adds 0.5 s back.
    EXPECT_EQ(intervals, (std::vector<float> { 1.5f, 1.0f, 0.5f, 0.5f }));
    press("Button_GameRecordLeft");
    EXPECT_FLOAT_EQ(m_table->getRecordInterval(), 1.0f);
    press("Button_GameRecordPlay");
    // Exactly the 1.0 s interval now in force, enough for one step, the discard of chair 1.
    driver().run_frames(60);
    EXPECT_EQ(m_table->getRecordStep(), 2u);
    EXPECT_EQ(record_seat(1)->getOutCards().size(), 1u);

    press("Button_GameRecordExit");
    EXPECT_EQ(m_prompt.records, 1);
    EXPECT_EQ(m_prompt.lobby, 0) << "a replay goes back to the records, not the lobby";
    // Two seconds would be enough for the remaining step at this interval if the replay were still
    // running.
    driver().run_frames(120);
    EXPECT_EQ(m_table->getRecordStep(), 2u) << "leaving stops the steps";
    expect_clean_log();
}

// A refusal must both return false and lead back to the records exactly once. The counter is reset
// before each attempt, while the lobby counter is left to run, so its final zero covers them all.
TEST_F(ReplayTable, a_record_without_four_players_is_refused_and_the_table_left)
{
    for (std::size_t players : { 3u, 0u }) {
        SCOPED_TRACE(players);
        m_prompt.records = 0;
        EXPECT_FALSE(m_table->StartRecord(stream_of(small_record({}, players))));
        EXPECT_EQ(m_prompt.records, 1);
    }
    // A damaged stream: the count promises more than the bytes hold.
    datastream cut = stream_of(small_record({}));
    // Cutting the bytes in half leaves the start readable, so loading fails partway through the
    // record and not at once.
    cut.resize(cut.size() / 2);
    m_prompt.records = 0;
    EXPECT_FALSE(m_table->StartRecord(cut));
    EXPECT_EQ(m_prompt.records, 1);
    EXPECT_EQ(m_prompt.lobby, 0);
}

// Chair 7 lies outside the four seats. Its step must change no seat and still be used up, so that
// the next call plays the valid discard of chair 0.
TEST_F(ReplayTable, a_damaged_chair_is_skipped)
{
    using S = KQMJGameRecordOperateResult;
    KQMJGameRecord record
        = small_record({ S { KQMJ_RECORD_DISCARD, 7, 7, 0, 0x01 }, S { KQMJ_RECORD_DISCARD, 0, 0, 0, 0x01 } });
    ASSERT_TRUE(m_table->StartRecord(stream_of(record)));
    m_table->NextRecordAction();
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(record_seat(c)->getOutCards().empty());
    m_table->NextRecordAction();
    EXPECT_EQ(record_seat(0)->getOutCards().size(), 1u);
}

} // namespace
