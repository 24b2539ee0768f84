#pragma once
// The audio interface: one background track and short effects. Paths are resource names or
// absolute paths. Volumes are 0..1. The desktop installs an SDL2_mixer engine
// (engine::backend::install()); tests install a RecordingAudioEngine and read what was asked.
// Until one is installed, a SilentAudioEngine answers (it plays nothing and remembers the state).

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void play_background_music(std::string_view path, bool loop) = 0;
    virtual void stop_background_music() = 0;
    virtual void pause_background_music() = 0;
    virtual void resume_background_music() = 0;
    virtual bool is_background_music_playing() const = 0;
    virtual void set_background_music_volume(float volume) = 0;
    virtual float background_music_volume() const = 0;

    // pitch 1 = as recorded (engines may ignore it), pan -1 left .. 0 centre .. 1 right, gain 0..1
    // on top of the effects volume. Returns an id for stop_effect (0 when nothing could be played).
    virtual unsigned play_effect(std::string_view path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void preload_effect(std::string_view path) = 0;
    virtual void stop_effect(unsigned id) = 0;
    virtual void pause_all_effects() = 0;
    virtual void resume_all_effects() = 0;
    virtual void stop_all_effects() = 0;
    virtual void set_effects_volume(float volume) = 0;
    virtual float effects_volume() const = 0;

    static AudioEngine& shared();
    // Installs the engine (not owned). Null restores the silent one.
    static void set_shared(AudioEngine* engine);
};

} // namespace engine
