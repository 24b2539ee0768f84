/*
 * Turns an AMR-NB voice file into a WAV file by decoding it frame by frame. ArmToWav resolves both
 * paths, checks the input's magic bytes, writes a header with zero sizes, appends 160 samples per
 * frame, and finally rewrites the header with the counted bytes. The File and Decoder guards
 * release the handles on each early return, so the function needs no clean-up code of its own.
 */
#include "Bridge/ArmFun.h"

#include "Bridge/BridgeLog.h"
#include "engine/platform/Files.h"

#include <opencore-amrnb/interf_dec.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Bytes after the frame header byte, by frame type (the AMR-NB storage format).
constexpr std::array<int, 16> kFrameBytes = { 12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0 };
constexpr int kSamplesPerFrame = 160;
constexpr std::uint32_t kSampleRate = 8000;

// Empty and absolute paths come back unchanged. A name that full_path cannot find is joined to the
// writable directory without a separator, so that directory has to end in a slash.
std::string absolute_path(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::string found = engine::Files::shared().full_path(path);
    if (!found.empty())
        return found;
    return engine::Files::shared().writable_directory() + path;
}

void put_u32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

void put_u16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The 44-byte header of a PCM WAV file holding `data_bytes` bytes of samples.
std::array<unsigned char, 44> wav_header(std::uint32_t data_bytes)
{
    std::array<unsigned char, 44> h {};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the samples. One decoded
    // frame of 320 bytes gives 356.
    put_u32(&h[4], 36 + data_bytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put_u32(&h[16], 16);
    put_u16(&h[20], 1); // PCM
    put_u16(&h[22], 1); // mono
    put_u32(&h[24], kSampleRate);
    // Bytes per second: 8000 samples of 2 bytes make 16000.
    put_u32(&h[28], kSampleRate * 2);
    put_u16(&h[32], 2);
    put_u16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    put_u32(&h[40], data_bytes);
    return h;
}

struct File {
    std::FILE* handle { nullptr };
    ~File()
    {
        if (handle)
            std::fclose(handle);
    }
};

struct Decoder {
    void* state { Decoder_Interface_init() };
    ~Decoder()
    {
        if (state)
            Decoder_Interface_exit(state);
    }
};

} // namespace

void ArmFun::ArmToWav(const std::string& kAmrPath, const std::string& kWavPath)
{
    std::string amr_path = absolute_path(kAmrPath);
    std::string wav_path = absolute_path(kWavPath);

    File amr { std::fopen(amr_path.c_str(), "rb") };
    if (!amr.handle) {
        BridgeLog("ArmToWav Unable to open AMR file %s\n", amr_path.c_str());
        return;
    }
    char header[6];
    if (std::fread(header, 1, sizeof header, amr.handle) != sizeof header || std::memcmp(header, "#!AMR\n", 6) != 0) {
        BridgeLog("ArmToWav Bad header\n");
        return;
    }
    // Opened only after the AMR header has passed, because "wb" empties an existing file.
    File wav { std::fopen(wav_path.c_str(), "wb") };
    if (!wav.handle) {
        BridgeLog("ArmToWav Unable to open WAV file %s\n", wav_path.c_str());
        return;
    }
    Decoder decoder;
    if (!decoder.state) {
        BridgeLog("ArmToWav Unable to start the AMR decoder\n");
        return;
    }

    // The sizes are written once the frames are counted.
    auto placeholder = wav_header(0);
    std::fwrite(placeholder.data(), 1, placeholder.size(), wav.handle);

    std::uint32_t data_bytes = 0;
    unsigned char frame[32];
    std::int16_t samples[kSamplesPerFrame];
    while (std::fread(frame, 1, 1, amr.handle) == 1) {
        // The frame type is in bits 3 to 6 of the header byte. For 0x3C, 0x3C >> 3 is 7, so 31
        // bytes follow; with the header byte that is 32, exactly the size of the frame buffer. A
        // larger table entry would need a larger buffer.
        int size = kFrameBytes[(frame[0] >> 3) & 0x0F];
        // Types with size 0 consist of the header byte alone and still go to the decoder, so they
        // too add 160 samples.
        if (size > 0 && std::fread(frame + 1, 1, static_cast<std::size_t>(size), amr.handle)
                            != static_cast<std::size_t>(size))
            break;
        Decoder_Interface_Decode(decoder.state, frame, samples, 0);
        // The samples go out little-endian whatever the machine.
        unsigned char bytes[kSamplesPerFrame * 2];
        for (int i = 0; i < kSamplesPerFrame; ++i)
            put_u16(&bytes[i * 2], static_cast<std::uint16_t>(samples[i]));
        if (std::fwrite(bytes, 1, sizeof bytes, wav.handle) != sizeof bytes) {
            BridgeLog("ArmToWav Unable to write WAV file %s\n", wav_path.c_str());
            break;
        }
        data_bytes += sizeof bytes;
    }

    auto final_header = wav_header(data_bytes);
    // Also reached after a break. data_bytes counts only the frames written in full, so the header
    // matches them.
    std::fseek(wav.handle, 0, SEEK_SET);
    std::fwrite(final_header.data(), 1, final_header.size(), wav.handle);
}
