/*
 * Checks two audio engines behind the AudioEngine interface: the silent one that is shared by
 * default, and one that records calls. Both keep playing state and clamp volumes to the range 0 to
 * 1. The recording engine also keeps an event list holding the arguments exactly as they were
 * passed, so record and state can differ. The shared engine is a process-wide pointer, so a test
 * that replaces it has to put the default back before its own engine goes away.
 */
#include "engine/media/Audio.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SilentAudioEngine.h"

#include <cmath>
#include <gtest/gtest.h>

using engine::AudioEngine;
using engine::RecordingAudioEngine;
using engine::SilentAudioEngine;
using Call = RecordingAudioEngine::Call;

// This holds only while no other engine is installed, so it depends on other tests in the same
// process restoring the default.
TEST(SilentAudio, is_the_default_and_remembers_track_states_and_clamped_volumes)
{
    AudioEngine& audio = AudioEngine::shared();
    ASSERT_NE(dynamic_cast<SilentAudioEngine*>(&audio), nullptr);
    EXPECT_FLOAT_EQ(audio.background_music_volume(), 1.0f);

    audio.play_background_music("dlbj.mp3", true);
    EXPECT_TRUE(audio.is_background_music_playing());
    audio.pause_background_music();
    EXPECT_FALSE(audio.is_background_music_playing());
    audio.resume_background_music();
    EXPECT_TRUE(audio.is_background_music_playing());
    audio.stop_background_music();
    EXPECT_FALSE(audio.is_background_music_playing());
    audio.resume_background_music(); // nothing to resume
    EXPECT_FALSE(audio.is_background_music_playing());

    audio.set_background_music_volume(0.7f);
    audio.set_effects_volume(7.0f);
    EXPECT_FLOAT_EQ(audio.background_music_volume(), 0.7f);
    EXPECT_FLOAT_EQ(audio.effects_volume(), 1.0f);
    audio.set_effects_volume(-1.0f);
    EXPECT_FLOAT_EQ(audio.effects_volume(), 0.0f);
    // NaN compares false with every bound, so a clamp made of plain comparisons can let it
    // through. The volume must still read 0.
    audio.set_effects_volume(std::nanf(""));
    EXPECT_FLOAT_EQ(audio.effects_volume(), 0.0f);
    // The silent engine starts nothing and returns 0, an id the recording engine does not hand out
    // for the effects it plays.
    EXPECT_EQ(audio.play_effect("Audio_Button_Click.mp3", false, 1, 0, 1), 0u);
}

TEST(RecordingAudio, records_every_call_with_its_arguments_in_order)
{
    RecordingAudioEngine audio;
    AudioEngine::set_shared(&audio);
    AudioEngine& shared = AudioEngine::shared();
    shared.play_background_music("dlbj.mp3", true);
    shared.set_background_music_volume(0.5f);
    unsigned click = shared.play_effect("Audio_Button_Click.mp3", false, 1.0f, -0.5f, 0.8f);
    shared.preload_effect("M_1.mp3");
    shared.stop_effect(click);
    shared.set_effects_volume(3.0f);
    // The shared pointer refers to a local object, so it must be reset before this function
    // returns. Reading the local engine afterwards is still fine.
    AudioEngine::set_shared(nullptr);

    std::vector<std::string> seen;
    for (const auto& event : audio.events())
        seen.push_back(event.to_string());
    // The number after the arrow is the id play_effect returned, 1 for the first effect, and
    // stop_effect is recorded with that same id.
    EXPECT_EQ(seen, (std::vector<std::string> {
                        "play_background_music dlbj.mp3 loop=1",
                        "set_background_music_volume 0.5",
                        "play_effect Audio_Button_Click.mp3 loop=0 pitch=1 pan=-0.5 gain=0.8 -> 1",
                        "preload_effect M_1.mp3",
                        "stop_effect 1",
                        "set_effects_volume 3", // as asked; the state holds the clamped value
                    }));
    EXPECT_FLOAT_EQ(audio.effects_volume(), 1.0f);
    EXPECT_EQ(audio.count(Call::PlayEffect), 1u);
    ASSERT_EQ(audio.events_of(Call::PlayEffect).size(), 1u);
    EXPECT_FLOAT_EQ(audio.events_of(Call::PlayEffect)[0].gain, 0.8f);

    audio.clear_events();
    EXPECT_TRUE(audio.events().empty());
    EXPECT_EQ(audio.background_music(), "dlbj.mp3"); // state survives clearing the record
}

TEST(RecordingAudio, keeps_the_state_the_calls_leave)
{
    RecordingAudioEngine audio;
    audio.play_background_music("a.mp3", false);
    // Starting a second track replaces the first without a stop in between, and the loop flag is
    // the new track's.
    audio.play_background_music("b.mp3", true);
    EXPECT_EQ(audio.background_music(), "b.mp3");
    EXPECT_TRUE(audio.background_music_loops());
    audio.pause_background_music();
    EXPECT_TRUE(audio.is_background_music_paused());
    EXPECT_FALSE(audio.is_background_music_playing());
    audio.resume_background_music();
    EXPECT_TRUE(audio.is_background_music_playing());
    audio.stop_background_music();
    EXPECT_EQ(audio.background_music(), "");

    unsigned first = audio.play_effect("x.wav", false, 1, 0, 1);
    unsigned second = audio.play_effect("y.wav", true, 1, 0, 1);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.playing_effects().size(), 2u);
    audio.pause_all_effects();
    EXPECT_TRUE(audio.are_effects_paused());
    audio.resume_all_effects();
    EXPECT_FALSE(audio.are_effects_paused());
    audio.stop_effect(first);
    EXPECT_EQ(audio.playing_effects(), (std::map<unsigned, std::string> { { second, "y.wav" } }));
    audio.stop_all_effects();
    EXPECT_TRUE(audio.playing_effects().empty());
    // Two lists are kept: playing_effects() holds what is still running, by id, while
    // played_effects() is a history in order of play that stopping does not shorten.
    EXPECT_EQ(audio.played_effects(), (std::vector<std::string> { "x.wav", "y.wav" }));

    audio.preload_effect("F_2.mp3");
    // Preloading the same file twice leaves one entry, since the names are kept as a set.
    audio.preload_effect("F_2.mp3");
    EXPECT_EQ(audio.preloaded_effects().size(), 1u);
    EXPECT_TRUE(audio.preloaded_effects().contains("F_2.mp3"));
}
