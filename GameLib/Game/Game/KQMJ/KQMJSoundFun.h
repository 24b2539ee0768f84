#pragma once
// File names of the table's sounds, handed to the module's sound player (SoundFun).
//
// Voices are kept per gender ("man/" for any gender but 0, "woman/" for 0) and per card; the
// common calls have several takes, one picked at random. Everything is static; the only state is
// the random source of the takes.

#include <cstdint>
#include <string>

class KQMJSoundFun {
public:
    static constexpr const char* kBase = "GameKQMJ/sound/";
    static constexpr const char* kStyle = "putong/";
    static constexpr const char* kExt = ".mp3";

    // Music: base + name.
    static void playBackMusic(const std::string& name);
    // Effect: base + style + name + extension. The table never loops an effect; a loop request
    // is played once.
    static void playEffect(const std::string& name, bool loop = false);
    // Effect: base + name.
    static void playEffectEX(const std::string& name);
    // The card's voice, then the discard click "man/out".
    static void playCardByGender(int gender, uint8_t card);
    // One take of a call word: "hu", "gang", "peng", "chi", "zimo" or "buzhang".
    static void playEffectByKind(int gender, const std::string& word);
    // The quick phrase n of the gender, as a full path.
    static std::string getDefineSound(int gender, int n);

    // The parts of the names above (also what tests compare with).
    static std::string genderFolder(int gender);
    static std::string cardVoiceName(uint8_t card);
    // The file word of a call for the random number r; empty for an unknown word.
    static std::string kindFileWord(const std::string& word, unsigned int r);
};
