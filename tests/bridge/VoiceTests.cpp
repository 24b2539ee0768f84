// Voice messages: AMR-NB encoded here is decoded into a WAV of the right length; malformed
// files produce no WAV; received files keep only the newest pair on disk.

#include "BridgeTestSupport.h"

#include "Bridge/ArmFun.h"
#include "Bridge/TalkFiles.h"
#include "engine/core/Log.h"
#include "host/bridge/AmrEncoder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::uint32_t u32_at(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}

std::vector<std::int16_t> tone(int frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * host::kAmrFrameSamples));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 8000.0));
    return samples;
}

class Voice : public BridgeTest {};

TEST_F(Voice, an_encoded_message_becomes_a_wav_of_its_length)
{
    std::string amr = host::encode_amr_nb(tone(50));
    ASSERT_EQ(amr.substr(0, 6), "#!AMR\n");
    EXPECT_EQ(amr.size(), 6u + 50u * 32u) << "12.2 kbit/s frames";
    write_file(writable() + "msg.arm", amr);

    ArmFun::ArmToWav(writable() + "msg.arm", "msg.wav"); // a relative name lands in the writable directory
    std::string wav = read_file(writable() + "msg.wav");
    ASSERT_EQ(wav.size(), 44u + 50u * 320u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32_at(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32_at(wav, 24), 8000u);
    EXPECT_EQ(u32_at(wav, 40), 50u * 320u);
    // Decoded speech, not silence: the tone comes back with real energy.
    double energy = 0;
    for (std::size_t i = 44 + 320 * 10; i + 1 < wav.size(); i += 2) {
        auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                (static_cast<unsigned char>(wav[i + 1]) << 8));
        energy += std::abs(static_cast<double>(sample));
    }
    EXPECT_GT(energy / (40.0 * 160.0), 1000.0);
}

TEST_F(Voice, frames_of_every_size_are_stepped_and_a_cut_frame_ends_the_file)
{
    // Header byte per frame type (type << 3 | quality bit), then the type's payload bytes.
    std::string amr = "#!AMR\n";
    const int sizes[16] = { 12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0 };
    for (int type = 0; type < 16; ++type) {
        amr.push_back(static_cast<char>((type << 3) | 0x04));
        amr.append(static_cast<std::size_t>(sizes[type]), '\0');
    }
    amr.push_back(static_cast<char>((7 << 3) | 0x04));
    amr.append(10, '\0'); // a 12.2 frame cut short
    write_file(writable() + "types.arm", amr);
    ArmFun::ArmToWav(writable() + "types.arm", writable() + "types.wav");
    EXPECT_EQ(read_file(writable() + "types.wav").size(), 44u + 16u * 320u);
}

TEST_F(Voice, a_bad_header_or_a_missing_file_makes_no_wav)
{
    engine::LogCapture log;
    write_file(writable() + "bad.arm", "#!AMR-WB\n" + std::string(64, '\0'));
    ArmFun::ArmToWav(writable() + "bad.arm", writable() + "bad.wav");
    EXPECT_FALSE(fs::exists(writable() + "bad.wav"));
    EXPECT_TRUE(log.contains("ArmToWav Bad header"));

    write_file(writable() + "short.arm", "#!AM");
    ArmFun::ArmToWav(writable() + "short.arm", writable() + "short.wav");
    EXPECT_FALSE(fs::exists(writable() + "short.wav"));
    EXPECT_EQ(log.count("ArmToWav Bad header"), 2u);

    ArmFun::ArmToWav(writable() + "none.arm", writable() + "none.wav");
    EXPECT_FALSE(fs::exists(writable() + "none.wav"));
    EXPECT_TRUE(log.contains("ArmToWav Unable to open AMR file " + writable() + "none.arm"));

    write_file(writable() + "ok.arm", host::encode_amr_nb(tone(2)));
    ArmFun::ArmToWav(writable() + "ok.arm", writable() + "no-such-folder/ok.wav");
    EXPECT_TRUE(log.contains("ArmToWav Unable to open WAV file"));
}

TEST_F(Voice, received_messages_keep_only_the_newest_pair)
{
    auto& talk = TalkVoiceFiles::shared();
    talk.reset();
    write_file(writable() + "TableTalk7.arm", "left by an earlier run");
    write_file(writable() + "TableTalk7.wav", "left by an earlier run");
    write_file(writable() + "keep.wav", "not ours");
    EXPECT_EQ(talk.remove_leftovers(), 2u);
    EXPECT_TRUE(fs::exists(writable() + "keep.wav"));

    auto first = talk.store(host::encode_amr_nb(tone(5)));
    ASSERT_FALSE(first.is_error());
    EXPECT_EQ(first.value().arm_path, writable() + "TableTalk1.arm");
    EXPECT_EQ(first.value().wav_path, writable() + "TableTalk1.wav");
    EXPECT_EQ(fs::file_size(first.value().wav_path), 44u + 5u * 320u);

    auto second = talk.store(host::encode_amr_nb(tone(3)));
    ASSERT_FALSE(second.is_error());
    EXPECT_EQ(second.value().arm_path, writable() + "TableTalk2.arm");
    EXPECT_TRUE(fs::exists(second.value().wav_path));
    EXPECT_FALSE(fs::exists(first.value().arm_path));
    EXPECT_FALSE(fs::exists(first.value().wav_path));
    EXPECT_EQ(talk.count(), 2);
}

TEST_F(Voice, talk_resources_named_by_other_players_come_from_the_pack_only)
{
    std::string pack = folder() + "pack/";
    fs::create_directories(pack + "GameKQMJ/sound/putong/man");
    fs::create_directories(pack + "GameKQMJ/Talk");
    write_file(pack + "GameKQMJ/sound/putong/man/fix_msg_1.mp3", "mp3");
    write_file(pack + "GameKQMJ/Talk/EE0.png", "png");
    write_file(writable() + "TableTalk1.mp3", "written by this client");
    fs::create_symlink(writable(), pack + "link-to-writable");
    engine::Files::shared().set_search_paths({ pack, writable() });

    using K = TalkResourceKind;
    EXPECT_EQ(talk_resource_path("GameKQMJ/sound/putong/man/fix_msg_1.mp3", K::PhraseSound),
              pack + "GameKQMJ/sound/putong/man/fix_msg_1.mp3");
    EXPECT_EQ(talk_resource_path("GameKQMJ/Talk/EE0.png", K::EmoticonImage), pack + "GameKQMJ/Talk/EE0.png");
    struct Case {
        const char* name;
        K kind;
        const char* why;
    };
    for (Case c : {
             Case { "GameKQMJ/Talk/EE0.png", K::PhraseSound, "wrong extension for a phrase" },
             Case { "GameKQMJ/sound/putong/man/fix_msg_1.mp3", K::EmoticonImage, "wrong extension for an emoticon" },
             Case { "GameKQMJ/Talk/../Talk/EE0.png", K::EmoticonImage, "a parent step" },
             Case { "/etc/passwd.png", K::EmoticonImage, "absolute" },
             Case { "TableTalk1.mp3", K::PhraseSound, "found only in the writable directory" },
             Case { "link-to-writable/TableTalk1.mp3", K::PhraseSound, "a link into the writable directory" },
             Case { "GameKQMJ/Talk/EE99.png", K::EmoticonImage, "missing" },
             Case { "", K::PhraseSound, "empty" },
             Case { ".mp3", K::PhraseSound, "only an extension" },
         })
        EXPECT_EQ(talk_resource_path(c.name, c.kind), "") << c.why;
    engine::Files::shared().set_search_paths({});
}

} // namespace
