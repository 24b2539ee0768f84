#pragma once
// AMR-NB encoding of 8000 Hz mono 16-bit samples into the storage format ("#!AMR\n" and one
// frame per 20 ms), as voice messages travel.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// 12.2 kbit/s: 32 bytes per frame. A last partial frame is padded with silence.
std::string encode_amr_nb(const std::vector<std::int16_t>& samples);

inline constexpr int kAmrSampleRate = 8000;
inline constexpr int kAmrFrameSamples = 160;

} // namespace host
