/*
 * Selects the engine that answers audio calls and implements two that make no sound. The silent
 * one keeps only state: the current track, the pause flags and the volumes. The recording one logs
 * each request as an event, then passes music, volume and effect-pause calls on to the silent base
 * so that its state queries still answer. Effects it tracks itself, handing out ids and keeping a
 * table of those not yet stopped.
 */
#include "engine/media/Audio.h"

#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SilentAudioEngine.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

SilentAudioEngine& silent_engine()
{
    // Never destroyed: a sound player torn down at exit may still stop its music.
    static auto* engine = new SilentAudioEngine;
    return *engine;
}

// Not owned: whoever installs an engine must keep it alive until another, or null, replaces it.
AudioEngine* s_installed = nullptr;

} // namespace

AudioEngine& AudioEngine::shared()
{
    return s_installed ? *s_installed : silent_engine();
}

void AudioEngine::set_shared(AudioEngine* engine)
{
    // Only the pointer changes. Music and volumes set on the previous engine are neither stopped
    // nor carried over.
    s_installed = engine;
}

float SilentAudioEngine::clamp_volume(float volume)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    // So -0.5 gives 0, 0.4 stays 0.4 and 1.5 gives 1.
    if (!(volume > 0.0f))
        return 0.0f;
    return volume < 1.0f ? volume : 1.0f;
}

void SilentAudioEngine::play_background_music(std::string_view path, bool loop)
{
    m_music = std::string(path);
    m_music_loops = loop;
    // A new track starts unpaused even if the previous one was paused.
    m_music_paused = false;
}

void SilentAudioEngine::stop_background_music()
{
    // An empty path stands for "no track"; is_background_music_playing() relies on it.
    m_music.clear();
    m_music_paused = false;
}

void SilentAudioEngine::pause_background_music()
{
    // Without a track there is nothing to pause, so the flag stays clear.
    if (!m_music.empty())
        m_music_paused = true;
}

void SilentAudioEngine::resume_background_music()
{
    m_music_paused = false;
}

bool SilentAudioEngine::is_background_music_playing() const
{
    return !m_music.empty() && !m_music_paused;
}

void SilentAudioEngine::set_background_music_volume(float volume)
{
    m_music_volume = clamp_volume(volume);
}

unsigned SilentAudioEngine::play_effect(std::string_view, bool, float, float, float)
{
    // 0 is the interface's id for "nothing played", so callers get no handle to stop.
    return 0;
}

void SilentAudioEngine::preload_effect(std::string_view) {}

void SilentAudioEngine::stop_effect(unsigned) {}

void SilentAudioEngine::pause_all_effects()
{
    m_effects_paused = true;
}

void SilentAudioEngine::resume_all_effects()
{
    m_effects_paused = false;
}

void SilentAudioEngine::stop_all_effects() {}

void SilentAudioEngine::set_effects_volume(float volume)
{
    m_effects_volume = clamp_volume(volume);
}

// --- RecordingAudioEngine ---

const char* to_string(RecordingAudioEngine::Call call)
{
    using Call = RecordingAudioEngine::Call;
    switch (call) {
    case Call::PlayBackgroundMusic:
        return "play_background_music";
    case Call::StopBackgroundMusic:
        return "stop_background_music";
    case Call::PauseBackgroundMusic:
        return "pause_background_music";
    case Call::ResumeBackgroundMusic:
        return "resume_background_music";
    case Call::SetBackgroundMusicVolume:
        return "set_background_music_volume";
    case Call::PlayEffect:
        return "play_effect";
    case Call::PreloadEffect:
        return "preload_effect";
    case Call::StopEffect:
        return "stop_effect";
    case Call::PauseAllEffects:
        return "pause_all_effects";
    case Call::ResumeAllEffects:
        return "resume_all_effects";
    case Call::StopAllEffects:
        return "stop_all_effects";
    case Call::SetEffectsVolume:
        return "set_effects_volume";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "?";
}

std::string RecordingAudioEngine::Event::to_string() const
{
    // Holds only the numeric part; the path goes straight into the string, so a long path is not
    // cut off. The longest case, PlayEffect with three floats and an id, fits.
    char buffer[96];
    std::string text = engine::to_string(call);
    switch (call) {
    case Call::PlayBackgroundMusic:
        std::snprintf(buffer, sizeof buffer, " loop=%d", loop ? 1 : 0);
        text += ' ' + path + buffer;
        break;
    case Call::PlayEffect:
        std::snprintf(buffer, sizeof buffer, " loop=%d pitch=%g pan=%g gain=%g -> %u", loop ? 1 : 0,
                      static_cast<double>(pitch), static_cast<double>(pan), static_cast<double>(gain), id);
        text += ' ' + path + buffer;
        break;
    case Call::PreloadEffect:
        text += ' ' + path;
        break;
    case Call::StopEffect:
        text += ' ' + std::to_string(id);
        break;
    case Call::SetBackgroundMusicVolume:
    case Call::SetEffectsVolume:
        std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(volume));
        text += buffer;
        break;
    // The remaining calls carry no arguments, so the name alone describes them.
    default:
        break;
    }
    return text;
}

// Appends an event with only its kind set and returns it for the caller to fill in. Use the
// reference before the next record(), since growing the log may move the events.
RecordingAudioEngine::Event& RecordingAudioEngine::record(Call call)
{
    Event& event = m_events.emplace_back();
    event.call = call;
    return event;
}

void RecordingAudioEngine::play_background_music(std::string_view path, bool loop)
{
    Event& event = record(Call::PlayBackgroundMusic);
    event.path = std::string(path);
    event.loop = loop;
    // Qualified call to the base: an unqualified one would dispatch back here and recurse without
    // end.
    SilentAudioEngine::play_background_music(path, loop);
}

void RecordingAudioEngine::stop_background_music()
{
    record(Call::StopBackgroundMusic);
    SilentAudioEngine::stop_background_music();
}

void RecordingAudioEngine::pause_background_music()
{
    record(Call::PauseBackgroundMusic);
    SilentAudioEngine::pause_background_music();
}

void RecordingAudioEngine::resume_background_music()
{
    record(Call::ResumeBackgroundMusic);
    SilentAudioEngine::resume_background_music();
}

void RecordingAudioEngine::set_background_music_volume(float volume)
{
    // The log keeps the volume as requested, while the base stores it clamped: a request for 1.5
    // is recorded as 1.5 but takes effect as 1.
    record(Call::SetBackgroundMusicVolume).volume = volume;
    SilentAudioEngine::set_background_music_volume(volume);
}

unsigned RecordingAudioEngine::play_effect(std::string_view path, bool loop, float pitch, float pan, float gain)
{
    unsigned id = m_next_id++;
    // Unsigned overflow wraps to 0, which means "not played", so numbering continues at 1 instead.
    if (m_next_id == 0)
        m_next_id = 1;
    Event& event = record(Call::PlayEffect);
    event.path = std::string(path);
    event.loop = loop;
    event.pitch = pitch;
    event.pan = pan;
    event.gain = gain;
    event.id = id;
    // The entry does not expire when a one-shot would have finished; stop_effect() or
    // stop_all_effects() takes it out.
    m_playing[id] = std::string(path);
    return id;
}

void RecordingAudioEngine::preload_effect(std::string_view path)
{
    record(Call::PreloadEffect).path = std::string(path);
    m_preloaded.emplace(path);
}

void RecordingAudioEngine::stop_effect(unsigned id)
{
    record(Call::StopEffect).id = id;
    // An unknown or already stopped id is still logged, and erasing it does nothing.
    m_playing.erase(id);
}

void RecordingAudioEngine::pause_all_effects()
{
    record(Call::PauseAllEffects);
    SilentAudioEngine::pause_all_effects();
}

void RecordingAudioEngine::resume_all_effects()
{
    record(Call::ResumeAllEffects);
    SilentAudioEngine::resume_all_effects();
}

void RecordingAudioEngine::stop_all_effects()
{
    record(Call::StopAllEffects);
    // Clears the table but not the log or the id counter, so later effects get fresh ids.
    m_playing.clear();
}

void RecordingAudioEngine::set_effects_volume(float volume)
{
    record(Call::SetEffectsVolume).volume = volume;
    SilentAudioEngine::set_effects_volume(volume);
}

// Returns copies in call order, which stay valid while further calls are recorded.
std::vector<RecordingAudioEngine::Event> RecordingAudioEngine::events_of(Call call) const
{
    std::vector<Event> result;
    for (const auto& event : m_events) {
        if (event.call == call)
            result.push_back(event);
    }
    return result;
}

std::size_t RecordingAudioEngine::count(Call call) const
{
    std::size_t n = 0;
    for (const auto& event : m_events)
        n += event.call == call ? 1 : 0;
    return n;
}

// Paths come from the log, not the table: stopped effects are included, and a path played twice
// appears twice.
std::vector<std::string> RecordingAudioEngine::played_effects() const
{
    std::vector<std::string> paths;
    for (const auto& event : m_events) {
        if (event.call == Call::PlayEffect)
            paths.push_back(event.path);
    }
    return paths;
}

} // namespace engine
