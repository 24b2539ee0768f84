#pragma once
// Voice recording for table talk: the microphone through SDL audio capture when there is one,
// otherwise a configured WAV file stands in for what was said. Either way the result is
// converted to 8000 Hz mono and written as AMR-NB into the file the module named.
//
// start() returns at once; the capture runs on SDL's audio thread. stop() finishes the file
// before it returns, so the module can read it straight away. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class VoiceRecorder {
public:
    enum class Source { Auto, Microphone, WavFile };

    VoiceRecorder(Source source, std::string wav_path, int max_seconds);
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder&) = delete;
    VoiceRecorder& operator=(const VoiceRecorder&) = delete;

    // Starts a recording into `path` (an earlier one still running is dropped).
    void start(const std::string& path);
    // Ends the recording and returns the written file's path; "" when nothing could be recorded.
    std::string stop();

    bool is_recording() const { return !m_path.empty(); }

private:
    bool open_microphone();
    void close_microphone();
    std::vector<std::int16_t> take_microphone_samples();
    std::vector<std::int16_t> load_wav_samples() const;

    Source m_source;
    std::string m_wav_path;
    int m_max_seconds;
    std::string m_path;
    std::uint32_t m_device { 0 };
    bool m_audio_started { false };
    // What the opened device delivers (SDL may not give 8000 Hz mono).
    int m_device_rate { 0 };
    int m_device_channels { 0 };
    std::uint16_t m_device_format { 0 };
};

} // namespace host
