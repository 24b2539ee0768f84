/*
 * Drives SoundFun through its public calls and checks what reaches the audio engine, using a
 * recording engine that stores calls instead of making sound. Delayed resumes go through
 * TimeManager, so those tests step real frames and count recorded resume calls before and after
 * the due time. Settings live in a fresh folder for each test, which lets the mute test read back
 * what was stored. The recorder is installed before a test first asks for the player, and is
 * uninstalled only after the player is deleted.
 */
#include "GameLib/Game/Script/SoundFun.h"
#include "ShellFixture.h"

#include "engine/media/RecordingAudioEngine.h"
#include "engine/platform/Settings.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

using Call = engine::RecordingAudioEngine::Call;

namespace {

class SoundFunTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the frame driver, which has to exist
        // before a timer manager does.
        ShellTest::SetUp();
        m_settings_path = fresh_test_folder() + "settings.xml";
        engine::Settings::reset_shared(m_settings_path);
        engine::AudioEngine::set_shared(&m_audio);
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, which covers a test that has already destroyed the
        // player. The player goes before the recorder is uninstalled and before the base class
        // releases the timer manager.
        delete SoundFun::pInstance();
        // The recorder is a member of this fixture, so the shared pointer must not outlast it.
        engine::AudioEngine::set_shared(nullptr);
        ShellTest::TearDown();
    }

    engine::RecordingAudioEngine m_audio;
    std::string m_settings_path;
};

} // namespace

TEST_F(SoundFunTest, the_same_music_is_not_restarted_but_a_stopped_one_starts_again)
{
    auto& sound = SoundFun::Instance();
    sound.playBackMusic("dlbj.mp3");
    sound.playBackMusic("dlbj.mp3");
    EXPECT_EQ(m_audio.count(Call::PlayBackgroundMusic), 1u);
    sound.playBackMusic("GameKQMJ/sound/csmj.mp3");
    auto plays = m_audio.events_of(Call::PlayBackgroundMusic);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].path, "GameKQMJ/sound/csmj.mp3");
    EXPECT_TRUE(plays[1].loop);

    // Stopping makes the player forget the current track, so the same path now counts as new and
    // gives the third play.
    sound.stopBackMusic();
    sound.playBackMusic("GameKQMJ/sound/csmj.mp3");
    EXPECT_EQ(m_audio.count(Call::PlayBackgroundMusic), 3u);
}

TEST_F(SoundFunTest, effects_play_once_at_unit_pitch_and_gain_and_by_gender)
{
    auto& sound = SoundFun::Instance();
    sound.playEffect("warning.mp3");
    // With true as the second argument the sound is only preloaded: big.mp3 is missing from the
    // played list below and present in the preloaded one.
    sound.playEffect("big.mp3", true);
    // Gender 0 selects the M_ prefix; 1 and 2 both select F_. The preload by gender further down
    // takes no gender and loads both variants.
    sound.playCardByGender(0, "11.mp3");
    sound.playCardByGender(1, "11.mp3");
    sound.playCardByGender(2, "hu.mp3", true);
    sound.PreloadEffectByGender("gang.mp3");
    sound.playCustomEffect("/tmp/TableTalk1.wav");

    EXPECT_EQ(m_audio.played_effects(), (std::vector<std::string> { "warning.mp3", "M_11.mp3", "F_11.mp3", "/tmp/TableTalk1.wav" }));
    auto first = m_audio.events_of(Call::PlayEffect).front();
    EXPECT_FALSE(first.loop);
    EXPECT_FLOAT_EQ(first.pitch, 1.0f);
    EXPECT_FLOAT_EQ(first.pan, 0.0f);
    EXPECT_FLOAT_EQ(first.gain, 1.0f);
    for (const char* preloaded : { "big.mp3", "F_hu.mp3", "M_gang.mp3", "F_gang.mp3" })
        EXPECT_TRUE(m_audio.preloaded_effects().contains(preloaded)) << preloaded;

    // The standard click stays silent until the switch is turned on.
    sound.playButtonEffect();
    // Still the four plays listed above, so the click added none.
    EXPECT_EQ(m_audio.count(Call::PlayEffect), 4u);
    sound.setPlayButton(true);
    sound.playButtonEffect();
    EXPECT_EQ(m_audio.played_effects().back(), "Audio_Button_Click.mp3");
}

TEST_F(SoundFunTest, muted_effects_are_not_played_and_unmuting_restores_the_remembered_volumes)
{
    auto& sound = SoundFun::Instance();
    sound.SetSoundBackground(0.7f);
    sound.SetSoundEffect(0.4f);
    sound.setMute(true);
    EXPECT_FLOAT_EQ(m_audio.background_music_volume(), 0.0f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.0f);

    sound.playEffect("warning.mp3");
    sound.playEffectDirect("GameKQMJ/sound/csmj.mp3", true);
    sound.playCustomEffect("voice.wav");
    // Muting holds the calls back instead of playing at zero volume: neither a play nor a preload
    // is recorded.
    EXPECT_EQ(m_audio.count(Call::PlayEffect), 0u);
    EXPECT_EQ(m_audio.count(Call::PreloadEffect), 0u);

    // Volumes set while muted are remembered and stay silent.
    sound.SetSoundEffect(0.5f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.0f);
    // Reloading before the read means the flag has to come from the stored settings.
    engine::Settings::shared().reload();
    EXPECT_TRUE(engine::Settings::shared().get_bool("Mute"));

    // Clears the earlier calls so that the check below sees only what the repeated setMute(true)
    // does.
    m_audio.clear_events();
    sound.setMute(true); // no change: nothing re-applied
    EXPECT_TRUE(m_audio.events().empty());
    sound.setMute(false);
    EXPECT_FLOAT_EQ(m_audio.background_music_volume(), 0.7f);
    // The value set during the mute wins: 0.5, not the earlier 0.4.
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.5f);
    engine::Settings::shared().reload();
    // The default is true here, so a missing key would fail the check; false must really have been
    // stored.
    EXPECT_FALSE(engine::Settings::shared().get_bool("Mute", true));
}

TEST_F(SoundFunTest, music_resumes_after_the_voice_message_unless_a_new_one_intervenes)
{
    auto& sound = SoundFun::Instance();
    sound.SetSoundEffect(0.05f);
    sound.PaseBackMusic();
    sound.ResumeBackMusic(0.005f); // short enough to resume now
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 1u);

    sound.PaseBackMusic();
    sound.ResumeBackMusic(3.0f);
    // Eleven quarter-second frames make 2.75 s, just short of the 3 s delay.
    for (int i = 0; i < 11; ++i)
        frame(0.25f);
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 1u);
    frame(0.25f); // 3 s after the request
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 2u);

    // A second message 1 s into the first: only the second one's resume happens.
    sound.PaseBackMusic();
    sound.ResumeBackMusic(2.0f);
    for (int i = 0; i < 4; ++i)
        frame(0.25f);
    sound.PaseBackMusic();
    sound.ResumeBackMusic(2.0f);
    // Seven frames put the clock 1.75 s after the second request and 2.75 s after the first. The
    // first resume would have come at 2 s, so an unchanged count shows it was dropped.
    for (int i = 0; i < 7; ++i)
        frame(0.25f);
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 2u);
    frame(0.25f);
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 3u);
    for (int i = 0; i < 20; ++i)
        frame(0.25f);
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 3u);

    // A pause cancels the pending resume.
    sound.ResumeBackMusic(1.0f);
    sound.PaseBackMusic();
    for (int i = 0; i < 8; ++i)
        frame(0.25f);
    EXPECT_EQ(m_audio.count(Call::ResumeBackgroundMusic), 3u);
}

TEST_F(SoundFunTest, the_raised_effect_volume_stays_until_a_volume_is_set)
{
    auto& sound = SoundFun::Instance();
    sound.SetSoundEffect(0.05f);
    sound.ResumeBackMusic(0.0f);
    // 0.05 becomes 0.5, while 0.3 below stops at 1.0; both fit a tenfold raise with a ceiling of
    // 1.
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.5f);
    sound.SetSoundEffect(0.3f);
    sound.ResumeBackMusic(0.0f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 1.0f); // capped
    // Five seconds pass to show that no timer lowers the volume again.
    for (int i = 0; i < 10; ++i)
        frame(0.5f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 1.0f);
    sound.SetSoundEffect(0.3f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.3f);
    sound.setMute(true);
    sound.ResumeBackMusic(0.0f);
    EXPECT_FLOAT_EQ(m_audio.effects_volume(), 0.0f);
}

TEST_F(SoundFunTest, effects_resume_after_their_delay_and_timers_die_with_the_player)
{
    auto& sound = SoundFun::Instance();
    sound.PaseEffectMusic();
    sound.ResumeEffectMusic(1.0f);
    frame(0.5f);
    EXPECT_EQ(m_audio.count(Call::ResumeAllEffects), 0u);
    frame(0.5f);
    EXPECT_EQ(m_audio.count(Call::ResumeAllEffects), 1u);
    sound.ResumeEffectMusic(0.0f);
    EXPECT_EQ(m_audio.count(Call::ResumeAllEffects), 2u);

    sound.ResumeEffectMusic(1.0f);
    sound.ResumeBackMusic(1.0f);
    // Shows that the player owns timers at this point, so the zero count after its deletion means
    // something.
    EXPECT_TRUE(TimeManager::Instance().isUseRef(&sound));
    // The reference dangles from here on, so the remaining checks use only the manager and the
    // recorder.
    delete &sound;
    EXPECT_EQ(TimeManager::Instance().timerCount(), 0u);
    frame(2.0f);
    EXPECT_EQ(m_audio.count(Call::ResumeAllEffects), 2u);
}
