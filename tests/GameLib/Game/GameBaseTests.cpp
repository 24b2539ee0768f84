// The game scene base against the server item's own user events (fixed bytes, no server): the
// players of the table, chair to view, game messages by sub-command, option rules, the back key,
// leaving, the profile answer, and received table talk with its checks and voice playback.

#include "tests/GameLib/Game/GameBaseTestSupport.h"

#include "Bridge/TalkFiles.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "host/bridge/AmrEncoder.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace gametest;

namespace {

// The rig is built for this user id and seated_at_table puts the same id in chair 2, so the
// chair-to-view numbers expected below depend on that pairing.
constexpr std::uint32_t kMe = 7;

// Lays out a talk record as the fixed head followed directly by the voice bytes. Text is cut at
// the size of its field, and a text that fills the field leaves no terminator, which one of the
// cases below relies on. The default for declared stands for "use the real voice size"; another
// value is written as it is, so a test can announce more bytes than it sends.
Bytes talk_record(std::uint8_t type, std::uint8_t chair, const std::string& text, const std::string& voice = {},
    std::uint32_t declared = 0xFFFFFFFF)
{
    CMD_GR_C_TableTalk talk {};
    talk.cbType = type;
    talk.cbChairID = chair;
    std::memcpy(talk.strString, text.data(), std::min(text.size(), sizeof talk.strString));
    talk.strTalkSize = declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(voice.size()) : declared;
    Bytes bytes = bytes_of(talk);
    append(bytes, voice.data(), voice.size());
    return bytes;
}

// Reads in binary so that no byte is translated. A file that can't be opened gives an empty
// string, which a comparison with real voice data then reports as a difference.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Encodes a tone and cuts the result to exactly the size asked for. The sample count assumes 32
// bytes per frame: 1199 gives 1199 / 32 + 1 = 38 frames, or 1216 bytes before any file header, so
// there is enough to cut from. The cut can fall inside the last frame.
std::string amr_of_size(std::size_t size)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>((size / 32 + 1) * host::kAmrFrameSamples));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(6000.0 * std::sin(static_cast<double>(i) * 0.3));
    return host::encode_amr_nb(samples).substr(0, size);
}

// Gives each test its own folder, settings file, recording audio engine and scene. The shared
// services are pointed at the test's own copies before the rig is built, and TearDown takes the
// rig down before the audio engine is detached.
class GameBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KQ_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests running side by side don't delete each
        // other's files. KQ_TEST_TMP chooses the parent, with /tmp as the fallback.
        folder = std::filesystem::path(root ? root : "/tmp") / "game-base" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "pack" / "GameKQMJ" / "Talk");
        std::filesystem::create_directories(folder / "pack" / "GameKQMJ" / "sound");
        // The contents are placeholders, not a real picture or sound. The talk tests depend on
        // these two paths being found in the pack.
        std::ofstream(folder / "pack" / "GameKQMJ" / "Talk" / "EE3.png") << "png";
        std::ofstream(folder / "pack" / "GameKQMJ" / "sound" / "fix_msg_1.mp3") << "mp3";
        engine::Files::shared().set_search_paths({ (folder / "pack").string() + "/" });
        // The writable directory is not part of the pack: talk resources never come from it.
        std::filesystem::create_directories(folder / "w");
        engine::Files::shared().set_writable_directory((folder / "w").string() + "/");
        engine::Settings::reset_shared((folder / "w" / "settings.xml").string());
        // The shared pointer refers to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        engine::AudioEngine::set_shared(&audio);
        // Restarts the file numbering, since the voice test expects its first message to be stored
        // as TableTalk1.
        TalkVoiceFiles::shared().reset();
        ScriptDataManager::getInterface()->setValue<std::string>("GameExitKeyBack", "leave the table?");
        rig = std::make_unique<GameSceneRig>(kMe);
        // Both pointers are borrowed from the rig and dangle once rig.reset() has run.
        item = rig->item;
        game = rig->game;
    }

    void TearDown() override
    {
        // The scene goes first, while the sound singleton and the audio engine still exist for
        // whatever its destruction calls. Deleting the singleton keeps its state from passing to
        // the next test.
        rig.reset();
        delete SoundFun::pInstance();
        engine::AudioEngine::set_shared(nullptr);
    }

    // Logged on with our own record at table 0, chair 2, seated; the game is the kernel sink.
    void seated_at_table()
    {
        // The order matters: the logon and the table configuration come before our own user
        // record, and the game is made the sink only once that record has been delivered. Tests
        // then announce the local player themselves with local_player_enters.
        item->SetServiceStatus(ServiceStatus_Entering);
        ASSERT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, Bytes(8, 0)));
        ASSERT_TRUE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config_server(3, 4)));
        ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kMe, 1007, 0, 2, US_SIT })));
        item->SetClientKernelSink(game);
    }

    // A failed ASSERT inside a helper returns from the helper only, so the calling test carries on
    // and may report further failures that follow from the first.
    void enter(UserRecord user) { ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter(user))); }
    void local_player_enters() { game->OnEventUserEnter(item->GetMeUserItem(), false); }
    std::vector<std::uint32_t> player_ids() const
    {
        std::vector<std::uint32_t> ids;
        for (GamePlayer* player : game->getPlayers())
            ids.push_back(player->GetUserID());
        return ids;
    }
    // Advances time in steps of 0.1 s and rounds up: tick(1.75f) runs 18 steps, about 1.8 s. Float
    // rounding can add one more step, so a check placed just before a deadline needs some room.
    void tick(float seconds)
    {
        for (float t = 0; t < seconds; t += 0.1f)
            engine::Scheduler::main().tick(0.1f);
    }

    engine::LogCapture log;
    std::filesystem::path folder;
    engine::RecordingAudioEngine audio;
    std::unique_ptr<GameSceneRig> rig;
    CServerItem* item { nullptr };
    TestGame* game { nullptr };
    Trace& trace() { return rig->trace; }
};

TEST_F(GameBaseTest, game_messages_reach_every_handler_of_their_sub_in_registration_order)
{
    game->addNetCB(
        101, game, [this](void*, int size) { trace().add("first:" + std::to_string(size)); }, "OnSubOutCard");
    game->addNetCB(
        102, game, [this](void*, int) { trace().add("other"); }, "OnSubSendCard");
    game->addNetCB(
        101, game,
        [this](void*, int) {
            // Registers a handler for the very sub-command being dispatched. The running dispatch
            // must neither call it nor be upset by the list growing under it.
            trace().add("second");
            game->addNetCB(
                101, game, [this](void*, int) { trace().add("late"); }, "OnLate");
        },
        "OnSubOutCardToo");

    Bytes card { 0x11, 0x02, 0x00 };
    EXPECT_TRUE(game->OnEventGameMessage(101, card.data(), 3));
    EXPECT_EQ(trace().lines(), (std::vector<std::string> { "first:3", "second" }))
        << "registered during dispatch: next time";
    EXPECT_EQ(log.count("OnSubOutCard"), 2u) << "both names, OnSubOutCardToo contains the first";
    EXPECT_EQ(log.count("OnSubOutCardToo"), 1u);
    trace().clear();
    // A null body of size 0 still reaches the handlers. "second" runs again here and registers
    // another "late", yet only the one from the first dispatch is called, so the trace holds a
    // single "late".
    EXPECT_TRUE(game->OnEventGameMessage(101, nullptr, 0));
    EXPECT_EQ(trace().lines(), (std::vector<std::string> { "first:0", "second", "late" }));
    EXPECT_TRUE(game->OnEventGameMessage(999, nullptr, 0)) << "no handler: accepted";
}

TEST_F(GameBaseTest, the_local_player_picks_up_the_table_mates_but_no_lookers_on_or_other_tables)
{
    seated_at_table();
    // The four arrivals cover the cases: 8 sits and 9 is ready at our table, 10 only looks on
    // there, and 11 sits at table 1. Only the first two may become players.
    enter({ 8, 1008, 0, 1, US_SIT });
    enter({ 9, 1009, 0, 3, US_READY });
    enter({ 10, 1010, 0, 0, US_LOOKON });
    enter({ 11, 1011, 1, 0, US_SIT });
    EXPECT_TRUE(game->getPlayers().empty()) << "nobody before the local player";

    local_player_enters();
    EXPECT_EQ(player_ids(), (std::vector<std::uint32_t> { kMe, 8, 9 }));
    EXPECT_EQ(game->getSelfGamePlayer(), game->getPlayers()[0]);
    EXPECT_EQ(game->getSelfChairID(), 2);
    EXPECT_EQ(trace().count("LocalPlayerEnter"), 1u);

    // A fifth arrival at the table, after the local player, gets a player at once.
    trace().clear();
    // User 12 takes chair 0, the number the looker-on 10 also carries, so the chair lookup below
    // has to find the player and not the onlooker.
    enter({ 12, 1012, 0, 0, US_SIT });
    EXPECT_EQ(player_ids(), (std::vector<std::uint32_t> { kMe, 8, 9, 12 }));
    EXPECT_EQ(trace().lines(),
        (std::vector<std::string> { "OnGRUserEnter:12", "CreatePlayer", "12.PlayerEnter", "12.upPlayerState" }));

    struct Case {
        std::uint16_t chair;
        int view;
        std::uint32_t user;
    };
    // With ourselves in chair 2, the views follow (2 - chair + 4) % 4: chair 1 gives 1, chair 0
    // gives 2 and chair 3 gives 3. Chair 4 is one past the last seat and, like INVALID_CHAIR, has
    // neither a view nor a player.
    for (Case c : { Case { 2, 0, kMe }, Case { 1, 1, 8 }, Case { 0, 2, 12 }, Case { 3, 3, 9 },
             Case { 4, GameBase::kInvalidView, 0 }, Case { INVALID_CHAIR, GameBase::kInvalidView, 0 } }) {
        EXPECT_EQ(game->getViewIDByChairID(c.chair), c.view) << c.chair;
        GamePlayer* player = game->getBasePlayerByChairID(c.chair);
        EXPECT_EQ(player ? player->GetUserID() : 0u, c.user) << c.chair;
    }
    EXPECT_EQ(game->getBasePlayerByUserID(9), game->getPlayers()[2]);
    EXPECT_EQ(game->getBasePlayerByUserID(10), nullptr);
}

TEST_F(GameBaseTest, a_leaving_player_is_kept_and_reused_for_the_next_arrival)
{
    seated_at_table();
    enter({ 8, 1008, 0, 1, US_SIT });
    local_player_enters();
    GamePlayer* eight = game->getBasePlayerByUserID(8);
    ASSERT_NE(eight, nullptr);

    trace().clear();
    // A status of US_NULL with no table and no chair reports that the user has gone, which must
    // take the player out of the list.
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(8, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    EXPECT_EQ(player_ids(), (std::vector<std::uint32_t> { kMe }));
    EXPECT_EQ(eight->getUserItem(false), nullptr) << "detached from the user";
    EXPECT_EQ(trace().count("8.PlayerLeave"), 1u);

    enter({ 13, 1013, 0, 3, US_SIT });
    // The earlier object still exists as a spare, so a newly created one could not share its
    // address; equal pointers therefore prove reuse.
    EXPECT_EQ(game->getBasePlayerByUserID(13), eight) << "the spare object comes back";

    // Clearing hands every player back, the local one included.
    game->clearInfo();
    EXPECT_TRUE(game->getPlayers().empty());
    EXPECT_EQ(game->getSelfGamePlayer(), nullptr);
}

TEST_F(GameBaseTest, option_rules_star_values_and_a_player_without_user)
{
    EXPECT_TRUE(game->HaveOptionRule(4));
    EXPECT_FALSE(game->HaveOptionRule(7));
    // Rule 40 lies past the bits of a 32-bit word, where a plain shift would be undefined, and has
    // to read as not set.
    EXPECT_FALSE(game->HaveOptionRule(40));
    // Rule numbers are bit positions: 0x80 is 1 << 7, so it switches on rule 7.
    game->setOptionRule(0x80);
    EXPECT_TRUE(game->HaveOptionRule(7));

    // A player without a user answers with neutral values. Chair 0 is also a real seat, so the
    // chair number alone doesn't tell an empty player from a seated one.
    GamePlayer nobody;
    EXPECT_EQ(nobody.GetChairID(), 0);
    EXPECT_EQ(nobody.GetUserID(), 0u);
    EXPECT_EQ(nobody.GetNickName(), "");
    EXPECT_EQ(nobody.GetUserStarValue(), 0u);
    EXPECT_EQ(nobody.getUserItem(true), nullptr);
    EXPECT_TRUE(log.contains("getUserItem"));

    seated_at_table();
    local_player_enters();
    TAG_UserIndividual profile {};
    profile.dwUserID = kMe;
    profile.dwStarTotal = 7;
    profile.dwStarCount = 2;
    std::strcpy(profile.szUserIP, "10.0.0.8");
    std::strcpy(profile.szHeadHttp, "http://127.0.0.1/h.png");
    std::strcpy(profile.szUserGps, "28.2:112.9");
    game->onGPAccountInfoHttpIP(&profile);
    GamePlayer* me = game->getSelfGamePlayer();
    // The average is a real division rounded to the nearest whole: 3.5 + 0.5 gives 4. An integer
    // division would give 3 + 0.5, cut down to 3.
    EXPECT_EQ(me->GetUserStarValue(), 4u) << "7 / 2 + 0.5";
    EXPECT_EQ(me->GetHeadHttp(), "http://127.0.0.1/h.png");
    EXPECT_EQ(me->GetGPS(), "28.2:112.9");
    EXPECT_STREQ(me->GetUserInfo()->szUserIP, "10.0.0.8");
}

TEST_F(GameBaseTest, the_back_key_asks_only_during_a_hand_and_leaving_returns_to_the_lobby)
{
    // Outside a hand the key is reported as not handled and no prompt appears.
    game->in_game = false;
    EXPECT_FALSE(game->BackKey());
    EXPECT_TRUE(trace().lines().empty());

    game->in_game = true;
    EXPECT_TRUE(game->BackKey());
    EXPECT_EQ(trace().lines(), (std::vector<std::string> { "prompt.showExitQuestion:leave the table?" }));
    EXPECT_EQ(rig->prompt.exit_target, game);

    seated_at_table();
    local_player_enters();
    trace().clear();
    // The button callback is called directly with null arguments, so leaving must not depend on
    // either of them.
    game->Button_CB_OnExit(nullptr, nullptr);
    EXPECT_TRUE(game->getPlayers().empty());
    EXPECT_EQ(trace().count("prompt.GameBackScence"), 1u);
}

TEST_F(GameBaseTest, leaving_a_replay_returns_to_the_game_records_not_the_lobby)
{
    game->ExitRecordGame();
    EXPECT_EQ(trace().count("prompt.GameBackRecordScence"), 1u);
    EXPECT_EQ(trace().count("prompt.GameBackScence"), 0u);
}

TEST_F(GameBaseTest, talk_records_are_checked_before_a_seat_shows_them)
{
    seated_at_table();
    enter({ 8, 1008, 0, 1, US_SIT });
    local_player_enters();
    auto* eight = static_cast<TestPlayer*>(game->getBasePlayerByUserID(8));

    // Longer than the text field, so talk_record fills the field to its last byte without a
    // terminator, and the seat must still receive a terminated text of 127 characters.
    std::string long_text(130, 'a');
    struct Case {
        const char* what;
        Bytes record;
        bool in_game;
        std::string shown; // "" when the seat shows nothing
    };
    // One record is cut to 133 bytes, which is less than the fixed head, so its fields can't all
    // be read.
    Bytes short_head = talk_record(1, 1, "hi");
    short_head.resize(133);
    // The size cases sit on the edges: 7 bytes announced with 6 sent, and 0xFFFFFFF0, which added
    // to the head size in 32 bits would wrap to 16 less than the head and so pass a careless
    // length check. A phrase or expression whose path is refused is still shown, but with the path
    // removed: "2::hello" keeps the words and "3:" keeps nothing.
    const Case cases[] = {
        { "a text", talk_record(1, 1, "hi"), true, "1:hi" },
        { "no hand in progress", talk_record(1, 1, "hi"), false, "" },
        { "shorter than its head", short_head, true, "" },
        { "voice announced beyond the bytes", talk_record(0, 1, "", "#!AMR\n", 7), true, "" },
        { "a huge announced size", talk_record(0, 1, "", "", 0xFFFFFFF0u), true, "" },
        { "an unknown type", talk_record(4, 1, "hi"), true, "" },
        { "a chair with nobody", talk_record(1, 3, "hi"), true, "" },
        { "a bad chair", talk_record(1, 200, "hi"), true, "" },
        { "a text filling the field ends inside it", talk_record(1, 1, long_text), true, "1:" + std::string(127, 'a') },
        { "a phrase from the pack", talk_record(2, 1, "GameKQMJ/sound/fix_msg_1.mp3:hello"), true,
            "2:GameKQMJ/sound/fix_msg_1.mp3:hello" },
        { "a phrase naming another file", talk_record(2, 1, "../settings.xml:hello"), true, "2::hello" },
        { "a phrase with a missing sound", talk_record(2, 1, "GameKQMJ/sound/nope.mp3:hello"), true, "2::hello" },
        { "an expression from the pack", talk_record(3, 1, "GameKQMJ/Talk/EE3.png"), true, "3:GameKQMJ/Talk/EE3.png" },
        { "an expression outside the pack", talk_record(3, 1, "/etc/passwd.png"), true, "3:" },
    };
    for (const Case& c : cases) {
        eight->talks.clear();
        game->in_game = c.in_game;
        // Delivery succeeds for refused records too. Only the seat's list of talks shows whether a
        // record was accepted.
        EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_TABLE_TALK, c.record)) << c.what;
        if (c.shown.empty()) {
            EXPECT_TRUE(eight->talks.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(eight->talks.size(), 1u) << c.what;
        const CMD_GR_C_TableTalk& talk = eight->talks[0];
        EXPECT_EQ(std::to_string(talk.cbType) + ":" + talk.strString, c.shown) << c.what;
    }
    EXPECT_EQ(audio.count(engine::RecordingAudioEngine::Call::PlayEffect), 0u);
}

TEST_F(GameBaseTest, a_voice_message_is_stored_converted_played_and_mutes_the_music_for_its_length)
{
    seated_at_table();
    enter({ 8, 1008, 0, 1, US_SIT });
    local_player_enters();
    auto* eight = static_cast<TestPlayer*>(game->getBasePlayerByUserID(8));
    using Call = engine::RecordingAudioEngine::Call;

    struct Case {
        std::size_t size;
        float muted; // seconds
    };
    int message = 0;
    // The mute is not the exact playing time. Counting 32 bytes per 20 ms AMR frame, 1199 bytes
    // hold about 0.75 s and 12000 bytes about 7.5 s, while the music is expected to stay muted for
    // 2 s and 10 s.
    for (Case c : { Case { 1199, 2.0f }, Case { 12000, 10.0f } }) {
        ++message;
        audio.clear_events();
        std::string voice = amr_of_size(c.size);
        EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_TABLE_TALK, talk_record(0, 1, "", voice))) << c.size;
        // The number counts the voice messages since the reset in SetUp, and the wav file shares
        // its base name with the stored recording.
        std::string arm = (folder / "w").string() + "/TableTalk" + std::to_string(message) + ".arm";
        std::string wav = arm.substr(0, arm.size() - 3) + "wav";
        EXPECT_EQ(read_file(arm), voice) << c.size;
        // A plain WAV header takes 44 bytes, so a larger file holds samples.
        EXPECT_GT(std::filesystem::file_size(wav), 44u) << "decoded frames";
        EXPECT_EQ(audio.played_effects(), (std::vector<std::string> { wav })) << c.size;
        EXPECT_EQ(audio.count(Call::PauseBackgroundMusic), 1u);
        EXPECT_EQ(audio.count(Call::PauseAllEffects), 1u);
        ASSERT_EQ(eight->talks.size(), static_cast<std::size_t>(message));

        // Checks both sides of the deadline. For the 2 s case this stops at about 1.8 s, still
        // muted, and the next call goes on to about 2.3 s, by which time the music must be back
        // exactly once.
        tick(c.muted - 0.25f);
        EXPECT_EQ(audio.count(Call::ResumeBackgroundMusic), 0u) << c.size;
        tick(0.5f);
        EXPECT_EQ(audio.count(Call::ResumeBackgroundMusic), 1u) << c.size;
        EXPECT_EQ(audio.count(Call::ResumeAllEffects), 1u) << c.size;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "w" / "TableTalk1.arm")) << "only the newest pair stays";

    // An empty voice record does nothing.
    audio.clear_events();
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_TABLE_TALK, talk_record(0, 1, "")));
    EXPECT_TRUE(audio.events().empty());
    // The count is still that of the two messages above, so the empty record was not shown either.
    EXPECT_EQ(eight->talks.size(), 2u);
}

TEST_F(GameBaseTest, a_phrase_mutes_the_music_for_five_seconds)
{
    seated_at_table();
    enter({ 8, 1008, 0, 1, US_SIT });
    local_player_enters();
    using Call = engine::RecordingAudioEngine::Call;
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_TABLE_TALK, talk_record(2, 1, "GameKQMJ/sound/fix_msg_1.mp3:hi")));
    EXPECT_EQ(audio.count(Call::PauseBackgroundMusic), 1u);
    // Stops just short of five seconds; the following 0.4 s then crosses the mark.
    tick(4.8f);
    EXPECT_EQ(audio.count(Call::ResumeBackgroundMusic), 0u);
    tick(0.4f);
    EXPECT_EQ(audio.count(Call::ResumeBackgroundMusic), 1u);
}

} // namespace
