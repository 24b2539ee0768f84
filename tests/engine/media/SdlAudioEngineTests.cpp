/*
 * Runs the audio engine against the real SDL_mixer and checks its answers against the mixer's own
 * state. Sounds are synthesised as WAV or MP3 bytes and written to the fixture's folder, and the
 * engine then loads them by name. Creating an engine opens no device; the first sound does, so
 * tests set volumes before it and check them afterwards. Apart from the test that forces a missing
 * driver, these tests need a device that SDL can open, which may be a dummy one.
 */
#include "MediaTestSupport.h"

#include "engine/backend/SdlAudioEngine.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

using engine::LogCapture;
using engine::backend::SdlAudioEngine;
using Device = SdlAudioEngine::Device;

namespace {

// Writes the lowest byte first, as WAV requires: 22050 is 0x5622, so with 4 bytes it becomes 22 56
// 00 00.
void put_le(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV file of a sine tone.
std::string wav_tone(double seconds, int rate = 22050, double frequency = 440)
{
    auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string wav = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 44 header bytes less 8, plus the samples.
    // Two seconds at 22050 Hz are 44100 samples, so the field holds 88236.
    put_le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put_le(wav, 16, 4);
    put_le(wav, 1, 2); // PCM
    put_le(wav, 1, 2); // mono
    put_le(wav, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame: one channel of 16 bits takes 2 bytes.
    put_le(wav, static_cast<std::uint32_t>(rate * 2), 4);
    put_le(wav, 2, 2);
    put_le(wav, 16, 2);
    wav += "data";
    put_le(wav, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        auto value = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * frequency * i / rate));
        // The cast to unsigned 16 bits keeps the two's complement pattern, so -1 is written as FF
        // FF.
        put_le(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono) with empty side information: silence.
std::string mp3_silence(int frames)
{
    std::string frame("\xff\xfb\x90\xc4", 4);
    // A frame without padding takes 144 * 128000 / 44100 bytes, rounded down to 417. A wrong size
    // would put the next header where the decoder does not expect it.
    frame.resize(417, '\0');
    std::string mp3;
    for (int i = 0; i < frames; ++i)
        mp3 += frame;
    return mp3;
}

// Sets an environment variable for the life of the object and puts the earlier state back on
// destruction. The change is seen by the whole process.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_old.empty())
            ::unsetenv(m_name);
        else
            ::setenv(m_name, m_old.c_str(), 1);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; a literal does.
    const char* m_name;
    std::string m_old;
};

} // namespace

class SdlAudio : public media_test::MediaTest { };

TEST_F(SdlAudio, device_opens_on_first_sound_and_music_states_follow_the_mixer)
{
    put("dlbj.wav", wav_tone(2.0));
    SdlAudioEngine audio;
    EXPECT_EQ(audio.device(), Device::NotOpened);
    audio.set_background_music_volume(0.5f); // remembered before the device exists
    EXPECT_EQ(audio.device(), Device::NotOpened);

    audio.play_background_music("dlbj.wav", true);
    // Fatal, since the mixer calls below mean nothing without an open device.
    ASSERT_EQ(audio.device(), Device::Open);
    EXPECT_TRUE(audio.is_background_music_playing());
    // An argument of -1 asks for the volume without changing it. The 0.5 set earlier must now be
    // in force: half of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio.pause_background_music();
    EXPECT_FALSE(audio.is_background_music_playing());
    EXPECT_TRUE(Mix_PausedMusic());
    audio.resume_background_music();
    EXPECT_TRUE(audio.is_background_music_playing());
    // Volumes above 1 are clamped, so 1.5 gives the mixer's maximum and not 192.
    audio.set_background_music_volume(1.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    audio.stop_background_music();
    EXPECT_FALSE(audio.is_background_music_playing());
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(SdlAudio, effects_play_on_channels_and_pause_resume_and_stop)
{
    put("click.wav", wav_tone(0.2));
    // Eight seconds keep this effect playing through the checks below, while the short click lasts
    // because it loops.
    put("voice.wav", wav_tone(8.0));
    SdlAudioEngine audio;
    audio.set_effects_volume(0.25f);
    unsigned looping = audio.play_effect("click.wav", true, 1.0f, 0.0f, 1.0f);
    unsigned voice = audio.play_effect(folder() + "voice.wav", false, 1.0f, 0.5f, 0.5f);
    ASSERT_EQ(audio.device(), Device::Open);
    EXPECT_NE(looping, 0u);
    EXPECT_NE(voice, 0u);
    EXPECT_NE(looping, voice);
    EXPECT_EQ(audio.playing_effect_count(), 2);
    // 0.25 of the mixer's maximum of 128 is 32. The volume was set before the device was opened.
    EXPECT_EQ(Mix_MasterVolume(-1), 32);

    audio.pause_all_effects();
    // Paused effects are not counted as playing, yet they are kept: resuming brings the count back
    // to 2.
    EXPECT_EQ(audio.playing_effect_count(), 0);
    EXPECT_TRUE(audio.are_effects_paused());
    audio.resume_all_effects();
    EXPECT_EQ(audio.playing_effect_count(), 2);

    audio.stop_effect(looping);
    EXPECT_EQ(audio.playing_effect_count(), 1);
    audio.stop_effect(looping); // stale ids are harmless
    audio.stop_all_effects();
    EXPECT_EQ(audio.playing_effect_count(), 0);
    // Stopping ends playback but does not unload, so both sounds remain loaded.
    EXPECT_EQ(audio.loaded_effect_count(), 2u);
}

TEST_F(SdlAudio, mp3_music_and_effects_decode)
{
    put("dlbj.mp3", mp3_silence(60));
    SdlAudioEngine audio;
    audio.play_background_music("dlbj.mp3", true);
    ASSERT_EQ(audio.device(), Device::Open);
    // Separates an SDL_mixer without MP3 support from a failure in the engine.
    EXPECT_TRUE(Mix_HasMusicDecoder("MP3"));
    EXPECT_TRUE(audio.is_background_music_playing());
    EXPECT_NE(audio.play_effect("dlbj.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(SdlAudio, missing_and_junk_files_play_nothing_and_are_logged_once_each)
{
    put("junk.wav", "RIFF but not really");
    put("good.wav", wav_tone(1.0));
    SdlAudioEngine audio;
    audio.play_background_music("good.wav", true);
    // Capture starts after the good track is playing, so what was logged while opening the device
    // is not counted.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.play_effect("M_nothing.mp3", false, 1, 0, 1), 0u);
        EXPECT_EQ(audio.play_effect("junk.wav", false, 1, 0, 1), 0u);
        audio.preload_effect("M_nothing.mp3");
    }
    // Three rounds with a play and a preload make six attempts on this name, but one log line.
    EXPECT_EQ(log.count("M_nothing.mp3"), 1u);
    EXPECT_EQ(log.count("junk.wav"), 1u);

    // A missing track still replaces the old one: the caller asked for a change of music.
    audio.play_background_music("nothing.mp3", true);
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(audio.background_music(), "nothing.mp3");
}

namespace {

// Length in bytes of the sound on the one channel that is playing (0 when none is).
Uint32 playing_chunk_length()
{
    // Passing -1 returns the number of channels without changing it.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        // Mix_Playing is asked first because a halted channel may still return the chunk it played
        // last.
        if (Mix_Playing(channel) && Mix_GetChunk(channel))
            return Mix_GetChunk(channel)->alen;
    }
    return 0;
}

} // namespace

TEST_F(SdlAudio, a_rewritten_file_is_reloaded_and_loaded_effects_stay_bounded)
{
    SdlAudioEngine audio;
    put("TableTalk1.wav", wav_tone(2.0));
    ASSERT_NE(audio.play_effect("TableTalk1.wav", false, 1, 0, 1), 0u);
    ASSERT_EQ(audio.device(), Device::Open);
    Uint32 old_length = playing_chunk_length();
    ASSERT_GT(old_length, 0u);
    // Needed before the next length is read, as the helper returns the first playing channel it
    // finds.
    audio.stop_all_effects();

    // A new voice message written under the same name must play the new sound.
    put("TableTalk1.wav", wav_tone(8.0));
    ASSERT_NE(audio.play_effect("TableTalk1.wav", false, 1, 0, 1), 0u);
    // Eight seconds against two is a factor of 4; asking for more than 3 leaves room for format
    // conversion, as the length is in bytes of the converted sound.
    EXPECT_GT(playing_chunk_length(), old_length * 3);
    EXPECT_EQ(audio.loaded_effect_count(), 1u);
    audio.stop_all_effects();

    // Ten more distinct names than the limit, so older sounds have to be dropped. Nothing is
    // playing at this point.
    for (std::size_t i = 0; i < SdlAudioEngine::max_loaded_effects + 10; ++i) {
        std::string name = "fx" + std::to_string(i) + ".wav";
        put(name, wav_tone(0.01));
        audio.preload_effect(name);
    }
    EXPECT_LE(audio.loaded_effect_count(), SdlAudioEngine::max_loaded_effects);
}

TEST_F(SdlAudio, without_an_audio_device_it_stays_silent_and_keeps_states)
{
    put("click.wav", wav_tone(0.1));
    // Declared before the engine so that SDL sees the name when audio starts, and restored only
    // after the engine is destroyed.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    SdlAudioEngine audio;
    audio.play_background_music("click.wav", true);
    EXPECT_EQ(audio.device(), Device::Unavailable);
    // There is no mixer to ask here, so the answer comes from the state that the engine itself
    // keeps.
    EXPECT_TRUE(audio.is_background_music_playing());
    audio.pause_background_music();
    EXPECT_FALSE(audio.is_background_music_playing());
    EXPECT_EQ(audio.play_effect("click.wav", false, 1, 0, 1), 0u);
    audio.pause_all_effects();
    EXPECT_TRUE(audio.are_effects_paused());
    audio.set_effects_volume(0.3f);
    EXPECT_FLOAT_EQ(audio.effects_volume(), 0.3f);
    EXPECT_EQ(log.count("AUDIO:"), 1u); // said once, not on every sound
}
