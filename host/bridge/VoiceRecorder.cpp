/*
 * Records a short voice clip and writes it as AMR. start() notes the path and, if it can, opens
 * the capture device; stop() gathers the sound, converts it, cuts it to the limit and writes the
 * file. The device id carries the choice of source between the two: non-zero means the queued
 * microphone audio is used, zero means the WAV file is read. A non-empty m_path marks a recording
 * in progress.
 */
#include "host/bridge/VoiceRecorder.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "host/bridge/AmrEncoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace host {

namespace {

// Any PCM layout to 8000 Hz mono signed 16-bit samples. The whole buffer is converted at once
// (an audio stream would keep its resampler's tail back).
std::vector<std::int16_t> to_voice_samples(const std::uint8_t* data, std::size_t bytes, SDL_AudioFormat format,
                                           int channels, int rate)
{
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 1, kAmrSampleRate);
    // SDL converts in place and may need len_mult times the input as working space, so that
    // product has to fit SDL's int sizes.
    if (built < 0 || bytes > static_cast<std::size_t>(INT32_MAX / (cvt.len_mult > 0 ? cvt.len_mult : 1))) {
        engine::log_format(engine::LogLevel::Error, "HOST: cannot convert the recording: %s", SDL_GetError());
        return {};
    }
    std::vector<std::uint8_t> buffer(bytes * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::copy_n(data, bytes, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (built == 1 && SDL_ConvertAudio(&cvt) != 0) {
        engine::log_format(engine::LogLevel::Error, "HOST: cannot convert the recording: %s", SDL_GetError());
        return {};
    }
    // SDL_BuildAudioCVT gives 0 when the input already has the wanted layout; no conversion runs
    // then and the size is the input's own. One second of 48000 Hz stereo 16-bit sound is 192000
    // bytes and comes out as about 16000 bytes, or 8000 samples.
    std::size_t out_bytes = built == 1 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    std::vector<std::int16_t> samples(out_bytes / sizeof(std::int16_t));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

// Turns away the empty name left by a path ending in a slash, and the two directory entries, since
// none of them can name a file to write.
bool is_plain_file_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

VoiceRecorder::VoiceRecorder(Source source, std::string wav_path, int max_seconds)
    : m_source(source), m_wav_path(std::move(wav_path)), m_max_seconds(max_seconds > 0 ? max_seconds : 8)
{
}

VoiceRecorder::~VoiceRecorder()
{
    // The device must be closed while the audio subsystem is still up. The quit below matches the
    // one successful init in open_microphone().
    close_microphone();
    if (m_audio_started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool VoiceRecorder::open_microphone()
{
    if (!m_audio_started) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine::log_format(engine::LogLevel::Warning, "HOST: no audio: %s", SDL_GetError());
            return false;
        }
        m_audio_started = true;
    }
    if (m_source == Source::Auto) {
        // The dummy and disk drivers "capture" silence: no microphone worth the name.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)
            return false;
        // SDL may return -1 when it cannot list the devices; that counts as none here.
        if (SDL_GetNumAudioDevices(1) <= 0)
            return false;
    }
    SDL_AudioSpec want {};
    want.freq = kAmrSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr; // queued: SDL_DequeueAudio collects at stop()
    SDL_AudioSpec have {};
    // The null name asks for the default device and the 1 for capture. Any change is allowed, so
    // the granted format can differ from the wanted one and is kept for the conversion.
    m_device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (m_device == 0) {
        engine::log_format(engine::LogLevel::Warning, "HOST: no microphone: %s", SDL_GetError());
        return false;
    }
    m_device_rate = have.freq;
    m_device_channels = have.channels;
    m_device_format = have.format;
    // SDL opens devices paused; nothing is captured before this call.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void VoiceRecorder::close_microphone()
{
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

std::vector<std::int16_t> VoiceRecorder::take_microphone_samples()
{
    // Pausing first stops the queue from growing, so the loop below reaches its end. The queue
    // must be drained before the close, which discards it.
    SDL_PauseAudioDevice(m_device, 1);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (true) {
        Uint32 got = SDL_DequeueAudio(m_device, chunk, sizeof chunk);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close_microphone();
    return to_voice_samples(bytes.data(), bytes.size(), m_device_format, m_device_channels, m_device_rate);
}

std::vector<std::int16_t> VoiceRecorder::load_wav_samples() const
{
    if (m_wav_path.empty()) {
        engine::log_warning("HOST: no microphone and no recording WAV configured");
        return {};
    }
    SDL_AudioSpec wav {};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(m_wav_path.c_str(), &wav, &buffer, &length)) {
        engine::log_format(engine::LogLevel::Error, "HOST: cannot read the recording WAV %s: %s", m_wav_path.c_str(),
                           SDL_GetError());
        return {};
    }
    auto samples = to_voice_samples(buffer, length, wav.format, wav.channels, wav.freq);
    SDL_FreeWAV(buffer);
    return samples;
}

void VoiceRecorder::start(const std::string& path)
{
    // Closing the device drops any sound an earlier recording had queued. The path is cleared
    // before the name check, so a refused name leaves no recording in progress.
    close_microphone();
    m_path.clear();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (!is_plain_file_name(name)) {
        engine::log_error("HOST: refused a recording name that is not a plain file name");
        return;
    }
    m_path = path;
    if (m_source != Source::WavFile && open_microphone()) {
        engine::log_info("HOST: recording from the microphone");
        return;
    }
    if (m_source == Source::Microphone)
        engine::log_warning("HOST: the microphone cannot be opened; using the recording WAV");
}

std::string VoiceRecorder::stop()
{
    if (m_path.empty())
        return {};
    // Emptied before any work, so each way out leaves the recorder idle and a second stop()
    // returns an empty string.
    std::string path = std::exchange(m_path, std::string());
    std::vector<std::int16_t> samples = m_device != 0 ? take_microphone_samples() : load_wav_samples();
    if (samples.empty())
        return {};
    // With the default 8 seconds at 8000 Hz the limit is 64000 samples; a 12 second take keeps its
    // first 8 seconds.
    std::size_t limit = static_cast<std::size_t>(m_max_seconds) * kAmrSampleRate;
    if (samples.size() > limit)
        samples.resize(limit);
    if (auto written = engine::Files::shared().write(path, encode_amr_nb(samples)); written.is_error()) {
        engine::log_format(engine::LogLevel::Error, "HOST: %s", written.error().message.c_str());
        return {};
    }
    engine::log_format(engine::LogLevel::Info, "HOST: recorded %.1f s of voice into %s",
                       static_cast<double>(samples.size()) / kAmrSampleRate, path.c_str());
    return path;
}

} // namespace host
