/*
 * Plays one music track and up to 32 overlapping effects through SDL_mixer, on top of the
 * bookkeeping in SilentAudioEngine. Calls that change music, pause or volume state go to the base
 * class first, so the request is recorded even without a device, and then touch the mixer only if
 * it is open. An effect goes from its path through resolve() and chunk_for() to a mixer channel,
 * and m_channel_ids remembers which id that channel carries so that stop_effect() can find it.
 */
#include "engine/backend/SdlAudioEngine.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace engine::backend {

namespace {

constexpr int channel_count = 32;

// Rounds to the nearest mixer step instead of truncating: with MIX_MAX_VOLUME at 128, a volume of
// 0.7 gives 89.6 and so 90.
int mixer_volume(float volume)
{
    return static_cast<int>(std::lround(SilentAudioEngine::clamp_volume(volume) * MIX_MAX_VOLUME));
}

// Leaves both outputs untouched on failure, so a caller that starts from zeros gets the stamp 0/0.
// The time is in nanoseconds, which can tell apart two writes within the same second.
bool file_stamp(const std::string& path, std::int64_t& time, std::int64_t& size)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    size = static_cast<std::int64_t>(st.st_size);
    return true;
}

} // namespace

SdlAudioEngine::SdlAudioEngine() = default;

SdlAudioEngine::~SdlAudioEngine()
{
    close_device();
}

bool SdlAudioEngine::ensure_device()
{
    if (m_device != Device::NotOpened)
        return m_device == Device::Open;
    // Set before the first attempt, so each early return below leaves the engine Unavailable and
    // later calls return at the top without trying or logging again.
    m_device = Device::Unavailable;
    auto audio = ScopedSdlSubsystem::acquire(SdlSubsystem::Audio);
    if (audio.is_error()) {
        log_format(LogLevel::Warning, "AUDIO: no audio (%s); sound is off", audio.error().message.c_str());
        return false;
    }
    int decoders = Mix_Init(MIX_INIT_MP3);
    if ((decoders & MIX_INIT_MP3) == 0)
        log_format(LogLevel::Warning, "AUDIO: no MP3 decoder (%s); only WAV will play", Mix_GetError());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        log_format(LogLevel::Warning, "AUDIO: cannot open the audio device (%s); sound is off", Mix_GetError());
        Mix_Quit();
        return false;
    }
    m_audio = audio.release_value();
    int channels = Mix_AllocateChannels(channel_count);
    // Sized by what the mixer really allocated, because channel numbers index this table directly.
    m_channel_ids.assign(static_cast<std::size_t>(std::max(channels, 0)), 0);
    m_device = Device::Open;
    // These two do nothing unless m_device is Open, so they must follow the line above; they carry
    // over volumes set before the device existed.
    apply_music_volume();
    apply_effects_volume();
    if (is_background_music_paused())
        Mix_PauseMusic();
    return true;
}

// Undoes ensure_device() in reverse: sounds first, then the device, the decoders and last the SDL
// subsystem. An Unavailable engine holds none of these and returns at once.
void SdlAudioEngine::close_device()
{
    if (m_device != Device::Open)
        return;
    Mix_HaltChannel(-1);
    free_music();
    for (auto& [path, loaded] : m_chunks)
        Mix_FreeChunk(loaded.chunk);
    m_chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    m_audio.reset();
    m_device = Device::NotOpened;
}

void SdlAudioEngine::report_once(const std::string& path, const char* what)
{
    // The path alone is the key, so a second failure of the same path stays quiet even when its
    // reason differs.
    if (m_reported.insert(path).second)
        log_format(LogLevel::Warning, "AUDIO: %s %s", what, path.c_str());
}

std::string SdlAudioEngine::resolve(std::string_view path)
{
    std::string full = Files::shared().full_path(path);
    if (full.empty())
        report_once(std::string(path), "sound file not found:");
    return full;
}

// m_music is set only while the device is open, so this needs no device check. Clearing the
// pointer makes repeated calls harmless.
void SdlAudioEngine::free_music()
{
    if (!m_music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(m_music);
    m_music = nullptr;
}

void SdlAudioEngine::apply_music_volume()
{
    if (m_device == Device::Open)
        Mix_VolumeMusic(mixer_volume(background_music_volume()));
}

// The master volume multiplies with each channel's own: a gain of 0.5 under an effects volume of
// 0.5 sounds at a quarter. It also reaches effects already playing.
void SdlAudioEngine::apply_effects_volume()
{
    if (m_device == Device::Open)
        Mix_MasterVolume(mixer_volume(effects_volume()));
}

void SdlAudioEngine::play_background_music(std::string_view path, bool loop)
{
    SilentAudioEngine::play_background_music(path, loop);
    if (!ensure_device())
        return;
    // The old track stops even when the new one cannot play: the caller asked for a change.
    free_music();
    std::string full = resolve(path);
    if (full.empty())
        return;
    m_music = Mix_LoadMUS(full.c_str());
    if (!m_music) {
        // The joined text is a temporary that lives until the call returns, which is enough
        // because report_once() does not keep it.
        report_once(full, (std::string("cannot decode music (") + Mix_GetError() + "):").c_str());
        return;
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 0) != 0)
        log_format(LogLevel::Warning, "AUDIO: cannot play %s: %s", full.c_str(), Mix_GetError());
}

void SdlAudioEngine::stop_background_music()
{
    SilentAudioEngine::stop_background_music();
    free_music();
}

void SdlAudioEngine::pause_background_music()
{
    SilentAudioEngine::pause_background_music();
    if (m_device == Device::Open && m_music)
        Mix_PauseMusic();
}

void SdlAudioEngine::resume_background_music()
{
    SilentAudioEngine::resume_background_music();
    if (m_device == Device::Open && m_music)
        Mix_ResumeMusic();
}

// With a device the mixer decides, so a track that ended or failed to load reads as not playing.
// Mix_PlayingMusic() stays true for a paused track, hence the last test.
bool SdlAudioEngine::is_background_music_playing() const
{
    if (m_device != Device::Open)
        return SilentAudioEngine::is_background_music_playing();
    return m_music && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::set_background_music_volume(float volume)
{
    SilentAudioEngine::set_background_music_volume(volume);
    apply_music_volume();
}

// The chunk stays owned by m_chunks. Use it before calling this again, since a later call may free
// it to make room or because its file changed.
Mix_Chunk* SdlAudioEngine::chunk_for(const std::string& full_path)
{
    std::int64_t time = 0;
    std::int64_t size = 0;
    file_stamp(full_path, time, size);
    auto it = m_chunks.find(full_path);
    if (it != m_chunks.end()) {
        // Voice messages reuse file names across runs: a rewritten file must not play stale audio.
        if (it->second.file_time == time && it->second.file_size == size) {
            // A counter and not a clock: a larger value simply means used later, which is what
            // drop_spare_chunks() compares.
            it->second.last_use = ++m_use_clock;
            return it->second.chunk;
        }
        Mix_FreeChunk(it->second.chunk); // halts the channels still playing it
        m_chunks.erase(it);
    }
    Mix_Chunk* chunk = Mix_LoadWAV(full_path.c_str());
    if (!chunk) {
        report_once(full_path, (std::string("cannot decode sound (") + Mix_GetError() + "):").c_str());
        return nullptr;
    }
    // Make room before inserting, so the new chunk, which is not playing yet, cannot be picked as
    // the one to drop.
    drop_spare_chunks();
    m_chunks.emplace(full_path, LoadedChunk { chunk, time, size, ++m_use_clock });
    return chunk;
}

void SdlAudioEngine::drop_spare_chunks()
{
    // With 48 chunks loaded and 32 channels at least 16 are idle, so dropping one is enough for
    // the next insert.
    while (m_chunks.size() >= max_loaded_effects) {
        auto oldest = m_chunks.end();
        for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
            bool playing = false;
            // Mix_GetChunk() may still name the last chunk of a finished channel, so Mix_Playing()
            // is asked first. It counts paused channels too, which keeps a paused effect loaded.
            for (int channel = 0; channel < static_cast<int>(m_channel_ids.size()) && !playing; ++channel)
                playing = Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk;
            if (!playing && (oldest == m_chunks.end() || it->second.last_use < oldest->second.last_use))
                oldest = it;
        }
        if (oldest == m_chunks.end())
            return; // everything is sounding right now; keep it
        Mix_FreeChunk(oldest->second.chunk);
        m_chunks.erase(oldest);
    }
}

// Returns an id for stop_effect(), or 0 when nothing was started. Pitch is passed to the base
// class only.
unsigned SdlAudioEngine::play_effect(std::string_view path, bool loop, float pitch, float pan, float gain)
{
    SilentAudioEngine::play_effect(path, loop, pitch, pan, gain);
    if (!ensure_device())
        return 0;
    std::string full = resolve(path);
    if (full.empty())
        return 0;
    Mix_Chunk* chunk = chunk_for(full);
    if (!chunk)
        return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(m_channel_ids.size())) {
        // Every channel busy: a dropped click is better than cutting off a voice message.
        log_format(LogLevel::Info, "AUDIO: no free channel for %s", full.c_str());
        return 0;
    }
    // A channel keeps the volume of its previous effect, so it is set again on each play.
    Mix_Volume(channel, mixer_volume(gain));
    // A NaN would pass through the clamp and has no valid integer conversion, so a pan that is not
    // finite counts as centre.
    float side = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Only the far side gets quieter: pan 0.5 gives left 128 and right 255, pan 0 gives 255 on
    // both, and pan -1 gives left 255 and right 0.
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - side)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + side)));
    Mix_SetPanning(channel, left, right);
    unsigned id = m_next_id++;
    // Skip 0 when the counter wraps, because 0 means "no effect" to callers and in the table.
    if (m_next_id == 0)
        m_next_id = 1;
    // Overwriting the channel's old entry retires that id, so stopping an effect that finished
    // earlier cannot halt this one.
    m_channel_ids[static_cast<std::size_t>(channel)] = id;
    return id;
}

void SdlAudioEngine::preload_effect(std::string_view path)
{
    if (!ensure_device())
        return;
    std::string full = resolve(path);
    if (!full.empty())
        chunk_for(full);
}

void SdlAudioEngine::stop_effect(unsigned id)
{
    // Without the zero test, id 0 would match each channel whose entry is empty.
    if (m_device != Device::Open || id == 0)
        return;
    for (std::size_t channel = 0; channel < m_channel_ids.size(); ++channel) {
        if (m_channel_ids[channel] == id) {
            Mix_HaltChannel(static_cast<int>(channel));
            m_channel_ids[channel] = 0;
        }
    }
}

void SdlAudioEngine::pause_all_effects()
{
    SilentAudioEngine::pause_all_effects();
    if (m_device == Device::Open)
        Mix_Pause(-1);
}

void SdlAudioEngine::resume_all_effects()
{
    SilentAudioEngine::resume_all_effects();
    if (m_device == Device::Open)
        Mix_Resume(-1);
}

void SdlAudioEngine::stop_all_effects()
{
    if (m_device != Device::Open)
        return;
    Mix_HaltChannel(-1);
    std::fill(m_channel_ids.begin(), m_channel_ids.end(), 0u);
}

void SdlAudioEngine::set_effects_volume(float volume)
{
    SilentAudioEngine::set_effects_volume(volume);
    apply_effects_volume();
}

int SdlAudioEngine::playing_effect_count() const
{
    if (m_device != Device::Open)
        return 0;
    // Mix_Playing() includes paused channels, so they are taken off again.
    return Mix_Playing(-1) - Mix_Paused(-1);
}

} // namespace engine::backend
