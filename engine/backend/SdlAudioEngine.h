#pragma once
// The audio engine on SDL2_mixer: MP3 and WAV, one streamed background track (looping when
// asked) and effects on mixer channels. Volumes 0..1 map to 0..MIX_MAX_VOLUME; the effects
// volume is the mixer's master volume for channels and each effect's gain its channel volume.
// Pitch is ignored (SDL_mixer cannot shift pitch).
//
// The audio device opens on the first call that needs sound, not at construction, so a client
// that never plays a sound never opens one. When no device can be opened (no sound card, no
// driver) the engine stays silent for good and keeps the bookkeeping of SilentAudioEngine, so
// callers see the same states either way. A missing or undecodable file plays nothing and is
// logged once per file. Loaded effects are kept (bounded, least recently used dropped first)
// and reloaded when their file changes on disk. Main thread only.

#include "engine/backend/SdlContext.h"
#include "engine/media/SilentAudioEngine.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::backend {

class SdlAudioEngine final : public SilentAudioEngine {
public:
    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    void play_background_music(std::string_view path, bool loop) override;
    void stop_background_music() override;
    void pause_background_music() override;
    void resume_background_music() override;
    bool is_background_music_playing() const override;
    void set_background_music_volume(float volume) override;

    unsigned play_effect(std::string_view path, bool loop, float pitch, float pan, float gain) override;
    void preload_effect(std::string_view path) override;
    void stop_effect(unsigned id) override;
    void pause_all_effects() override;
    void resume_all_effects() override;
    void stop_all_effects() override;
    void set_effects_volume(float volume) override;

    enum class Device { NotOpened, Open, Unavailable };
    Device device() const { return m_device; }
    // Effects currently sounding (0 without a device).
    int playing_effect_count() const;
    std::size_t loaded_effect_count() const { return m_chunks.size(); }

    // Most effects kept loaded at once.
    static constexpr std::size_t max_loaded_effects = 48;

private:
    struct LoadedChunk {
        Mix_Chunk* chunk { nullptr };
        std::int64_t file_time { 0 };
        std::int64_t file_size { 0 };
        std::uint64_t last_use { 0 };
    };

    bool ensure_device();
    void close_device();
    // Full path of a sound, or "" (logged once) when it exists nowhere.
    std::string resolve(std::string_view path);
    Mix_Chunk* chunk_for(const std::string& full_path);
    void drop_spare_chunks();
    void free_music();
    void report_once(const std::string& path, const char* what);
    void apply_music_volume();
    void apply_effects_volume();

    Device m_device { Device::NotOpened };
    ScopedSdlSubsystem m_audio;
    Mix_Music* m_music { nullptr };
    std::map<std::string, LoadedChunk, std::less<>> m_chunks;
    std::vector<unsigned> m_channel_ids; // effect id per mixer channel (0 = none)
    unsigned m_next_id { 1 };
    std::uint64_t m_use_clock { 0 };
    std::set<std::string, std::less<>> m_reported;
};

} // namespace engine::backend
