#pragma once
// An audio engine for tests of the module: it plays nothing and records every call with its
// arguments, and keeps the state those calls leave (current track, volumes, paused flags,
// playing and preloaded effects), so a test can assert what was asked of the audio.
//
//     engine::RecordingAudioEngine audio;
//     engine::AudioEngine::set_shared(&audio);
//     ... SoundFun::Instance().playEffect("Audio_Button_Click.mp3", false);
//     EXPECT_EQ(audio.played_effects(), std::vector<std::string> { "Audio_Button_Click.mp3" });
//
// An effect has no length here: it counts as playing until stop_effect or stop_all_effects.
// Effect ids start at 1 and are never reused within one recorder. Main thread only.

#include "engine/media/SilentAudioEngine.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class RecordingAudioEngine final : public SilentAudioEngine {
public:
    enum class Call {
        PlayBackgroundMusic,
        StopBackgroundMusic,
        PauseBackgroundMusic,
        ResumeBackgroundMusic,
        SetBackgroundMusicVolume,
        PlayEffect,
        PreloadEffect,
        StopEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        SetEffectsVolume,
    };

    // One call. Only the fields of its kind are set; the others keep their defaults.
    struct Event {
        Call call { Call::PlayEffect };
        std::string path;     // play/preload calls
        bool loop { false };  // play calls
        float pitch { 1.0f }; // play_effect
        float pan { 0.0f };   // play_effect
        float gain { 1.0f };  // play_effect
        float volume { 0.0f }; // volume setters, as given (not clamped)
        unsigned id { 0 };    // play_effect: the id returned; stop_effect: the id asked for

        // Readable form for test failures: "play_effect a.mp3 loop=0 pitch=1 pan=0 gain=1 -> 3".
        std::string to_string() const;
    };

    void play_background_music(std::string_view path, bool loop) override;
    void stop_background_music() override;
    void pause_background_music() override;
    void resume_background_music() override;
    void set_background_music_volume(float volume) override;

    unsigned play_effect(std::string_view path, bool loop, float pitch, float pan, float gain) override;
    void preload_effect(std::string_view path) override;
    void stop_effect(unsigned id) override;
    void pause_all_effects() override;
    void resume_all_effects() override;
    void stop_all_effects() override;
    void set_effects_volume(float volume) override;

    const std::vector<Event>& events() const { return m_events; }
    std::vector<Event> events_of(Call call) const;
    std::size_t count(Call call) const;
    // Paths of every play_effect call, in order.
    std::vector<std::string> played_effects() const;
    // Effects started and not stopped since: id -> path.
    const std::map<unsigned, std::string>& playing_effects() const { return m_playing; }
    const std::set<std::string, std::less<>>& preloaded_effects() const { return m_preloaded; }
    // Forgets the recorded calls, keeping the state.
    void clear_events() { m_events.clear(); }

private:
    Event& record(Call call);

    std::vector<Event> m_events;
    std::map<unsigned, std::string> m_playing;
    std::set<std::string, std::less<>> m_preloaded;
    unsigned m_next_id { 1 };
};

const char* to_string(RecordingAudioEngine::Call call);

} // namespace engine
