/*
 * Builds voice and effect paths from small parts and hands them to SoundFun. The play calls for
 * cards and call words compose a gender folder with a file name, and playEffect adds base, style
 * and extension around it. Only the choice of a take depends on state, the random engine inside
 * next_random.
 */
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/SoundFun.h"

#include <random>

namespace {

unsigned int next_random()
{
    // Seeded once, on the first call, and then shared by all callers; it has no lock.
    static std::minstd_rand s_random { std::random_device {}() };
    return static_cast<unsigned int>(s_random());
}

struct KindTakes {
    const char* word;
    unsigned int takes; // 1 = a single file without a number
};

constexpr KindTakes kKinds[] = {
    { "hu", 3 },
    { "gang", 3 },
    { "peng", 4 },
    { "chi", 4 },
    { "zimo", 2 },
    { "buzhang", 1 },
};

} // namespace

std::string KQMJSoundFun::genderFolder(int gender)
{
    return gender != 0 ? "man/" : "woman/";
}

// The high four bits choose the prefix and the low four bits the number: 0x13 gives colour 2 and
// "mjt1_3", 0x05 gives colour 1 and "mjt2_5". High parts of 3 and above all share "mjt4_".
std::string KQMJSoundFun::cardVoiceName(uint8_t card)
{
    const int colour = (card >> 4) + 1;
    const char* prefix = colour == 2 ? "mjt1_" : colour == 1 ? "mjt2_" : colour == 3 ? "mjt3_" : "mjt4_";
    return prefix + std::to_string(card & 0x0F);
}

std::string KQMJSoundFun::kindFileWord(const std::string& word, unsigned int r)
{
    // The remainder keeps the take within 1 to takes: "peng" with r = 7 gives 7 % 4 + 1 = 4, so
    // "peng4". A word with one take stays bare.
    for (const KindTakes& kind : kKinds) {
        if (word == kind.word)
            return kind.takes == 1 ? word : word + std::to_string(r % kind.takes + 1);
    }
    return {};
}

void KQMJSoundFun::playBackMusic(const std::string& name)
{
    SoundFun::Instance().playBackMusic(kBase + name);
}

void KQMJSoundFun::playEffect(const std::string& name, bool)
{
    SoundFun::Instance().playEffectDirect(std::string(kBase) + kStyle + name + kExt);
}

void KQMJSoundFun::playEffectEX(const std::string& name)
{
    SoundFun::Instance().playEffectDirect(kBase + name);
}

void KQMJSoundFun::playCardByGender(int gender, uint8_t card)
{
    playEffect(genderFolder(gender) + cardVoiceName(card));
    playEffect("man/out");
}

void KQMJSoundFun::playEffectByKind(int gender, const std::string& word)
{
    const std::string file = kindFileWord(word, next_random());
    if (file.empty()) {
        FV_ASSERT_FAILED("KQMJSoundFun: no voice for " + word);
        return;
    }
    playEffect(genderFolder(gender) + file);
}

std::string KQMJSoundFun::getDefineSound(int gender, int n)
{
    return std::string(kBase) + kStyle + genderFolder(gender) + "fix_msg_" + std::to_string(n) + kExt;
}
