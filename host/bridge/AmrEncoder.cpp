/*
 * Cuts the samples into fixed frames, encodes each with opencore-amrnb and appends the bytes to
 * the file header.
 */
#include "host/bridge/AmrEncoder.h"

#include <opencore-amrnb/interf_enc.h>

#include <algorithm>

namespace host {

std::string encode_amr_nb(const std::vector<std::int16_t>& samples)
{
    std::string out = "#!AMR\n";
    void* encoder = Encoder_Interface_init(0);
    // Without an encoder the result is the bare header, the same as for empty input.
    if (!encoder)
        return out;
    std::int16_t frame[kAmrFrameSamples];
    unsigned char bytes[64];
    for (std::size_t start = 0; start < samples.size(); start += kAmrFrameSamples) {
        // 350 samples give counts of 160, 160 and 30; the fill keeps the second frame's samples
        // out of the third's tail.
        std::size_t count = std::min<std::size_t>(kAmrFrameSamples, samples.size() - start);
        std::fill(std::begin(frame), std::end(frame), std::int16_t { 0 });
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), count, frame);
        int written = Encoder_Interface_Encode(encoder, MR122, frame, bytes, 0);
        if (written > 0)
            out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(written));
    }
    Encoder_Interface_exit(encoder);
    return out;
}

} // namespace host
