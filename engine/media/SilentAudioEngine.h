#pragma once
// The audio engine that plays nothing: it answers until a real one is installed, and in builds
// or on machines without sound. It keeps the state a caller can observe: the current track and
// whether it loops, playing and paused, the two volumes (clamped to 0..1; NaN reads 0), and
// whether effects are paused. A track counts as playing from play until stop or pause, since
// nothing ever ends it. Effects play nothing and return id 0. Other engines build on it for
// that bookkeeping.

#include "engine/media/Audio.h"

#include <string>

namespace engine {

class SilentAudioEngine : public AudioEngine {
public:
    void play_background_music(std::string_view path, bool loop) override;
    void stop_background_music() override;
    void pause_background_music() override;
    void resume_background_music() override;
    bool is_background_music_playing() const override;
    void set_background_music_volume(float volume) override;
    float background_music_volume() const override { return m_music_volume; }

    unsigned play_effect(std::string_view path, bool loop, float pitch, float pan, float gain) override;
    void preload_effect(std::string_view path) override;
    void stop_effect(unsigned id) override;
    void pause_all_effects() override;
    void resume_all_effects() override;
    void stop_all_effects() override;
    void set_effects_volume(float volume) override;
    float effects_volume() const override { return m_effects_volume; }

    // The track last asked for ("" when stopped), as given.
    const std::string& background_music() const { return m_music; }
    bool background_music_loops() const { return m_music_loops; }
    bool is_background_music_paused() const { return m_music_paused; }
    bool are_effects_paused() const { return m_effects_paused; }

    // Volumes as the engines apply them: clamped to 0..1, NaN as 0.
    static float clamp_volume(float volume);

private:
    std::string m_music;
    bool m_music_loops { false };
    bool m_music_paused { false };
    bool m_effects_paused { false };
    float m_music_volume { 1.0f };
    float m_effects_volume { 1.0f };
};

} // namespace engine
