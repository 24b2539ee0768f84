// The table's voices and sounds: file names by gender, card and call word, through the module's
// sound player.

#include "TableFixture.h"

#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"

#include <set>

using namespace table_test;

namespace {

// Gender 0 picks the woman's folder for the voice, but the click comes from the man's folder for
// either gender. The voice must come first.
TEST_F(Table, a_discard_speaks_the_card_for_the_seats_gender_then_clicks)
{
    m_audio.clear_events();
    KQMJSoundFun::playCardByGender(0, 0x13);
    EXPECT_EQ(m_audio.played_effects(),
        (std::vector<std::string> { "GameKQMJ/sound/putong/woman/mjt1_3.mp3", "GameKQMJ/sound/putong/man/out.mp3" }));
    struct Case {
        uint8_t card;
        const char* file;
    };
    // The digit after mjt is not simply the colour plus one: colour 1 speaks as mjt1 and colour 0
    // as mjt2, while colours 2 and 3 give mjt3 and mjt4.
    for (const Case& c : { Case { 0x09, "mjt2_9" }, Case { 0x21, "mjt3_1" }, Case { 0x35, "mjt4_5" } }) {
        m_audio.clear_events();
        KQMJSoundFun::playCardByGender(1, c.card);
        // Only the first effect is compared, as the click follows it.
        EXPECT_EQ(m_audio.played_effects().front(), std::string("GameKQMJ/sound/putong/man/") + c.file + ".mp3");
    }
}

// The take is picked inside playEffectByKind, so the test plays peng 40 times and judges the set
// of files heard, not their order. buzhang has a single file without a number.
TEST_F(Table, call_words_pick_one_of_their_takes_and_bu_has_one)
{
    m_audio.clear_events();
    for (int i = 0; i < 3; ++i)
        KQMJSoundFun::playEffectByKind(1, "buzhang");
    EXPECT_EQ(m_audio.played_effects(), std::vector<std::string>(3, "GameKQMJ/sound/putong/man/buzhang.mp3"));
    m_audio.clear_events();
    for (int i = 0; i < 40; ++i)
        KQMJSoundFun::playEffectByKind(0, "peng");
    std::set<std::string> takes;
    for (const std::string& file : m_audio.played_effects())
        takes.insert(file);
    const std::set<std::string> allowed
        = { "GameKQMJ/sound/putong/woman/peng1.mp3", "GameKQMJ/sound/putong/woman/peng2.mp3",
              "GameKQMJ/sound/putong/woman/peng3.mp3", "GameKQMJ/sound/putong/woman/peng4.mp3" };
    for (const std::string& file : takes)
        EXPECT_TRUE(allowed.contains(file)) << file;
    // At least two different takes show that the pick varies; a fixed choice would leave one.
    EXPECT_GE(takes.size(), 2u);
    EXPECT_LE(takes.size(), 4u);
    EXPECT_EQ(KQMJSoundFun::kindFileWord("zimo", 5), "zimo2");
    // With the number given, the take is predictable and counted from 1: 5 % 3 + 1 = 3 for hu.
    EXPECT_EQ(KQMJSoundFun::kindFileWord("hu", 5), "hu3");
    EXPECT_EQ(KQMJSoundFun::getDefineSound(0, 4), "GameKQMJ/sound/putong/woman/fix_msg_4.mp3");
}

// Builds the names through the same functions the player uses, so a change in naming that no
// longer matches the pack fails here. Each gender adds 34 cards, 24 call words and 9 phrases.
TEST_F(Table, every_voice_the_table_can_play_is_in_the_resource_pack)
{
    std::vector<std::string> files
        = { "GameKQMJ/sound/csmj.mp3", "GameKQMJ/sound/warning.mp3", "GameKQMJ/sound/putong/man/out.mp3" };
    for (const char* gender : { "man/", "woman/" }) {
        for (int colour = 0; colour < 4; ++colour) {
            // Colour 3 has seven values, the others nine. The card byte is colour in the high half
            // and value in the low: colour 2, value 5 gives 0x25.
            for (int value = 1; value <= (colour == 3 ? 7 : 9); ++value)
                files.push_back(std::string("GameKQMJ/sound/putong/") + gender
                    + KQMJSoundFun::cardVoiceName(static_cast<uint8_t>(colour << 4 | value)) + ".mp3");
        }
        for (const char* word : { "hu", "gang", "peng", "chi", "zimo", "buzhang" }) {
            // Four picks reach every take of a word with up to four; shorter ones just repeat
            // names.
            for (unsigned r = 0; r < 4; ++r)
                files.push_back(
                    std::string("GameKQMJ/sound/putong/") + gender + KQMJSoundFun::kindFileWord(word, r) + ".mp3");
        }
        for (int n = 1; n <= 9; ++n)
            files.push_back(KQMJSoundFun::getDefineSound(gender[0] == 'm', n));
    }
    for (const std::string& file : files)
        EXPECT_TRUE(engine::Files::shared().exists(file)) << file;
}

// Takes no action of its own: the music must already have been started by the fixture's set-up.
TEST_F(Table, entering_the_table_starts_its_music)
{
    const auto music = m_audio.events_of(engine::RecordingAudioEngine::Call::PlayBackgroundMusic);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().path, "GameKQMJ/sound/csmj.mp3");
}

} // namespace
