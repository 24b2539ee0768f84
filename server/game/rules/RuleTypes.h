#pragma once
// Types shared by the table engine, its hand evaluation and its bots: the variant, the room's
// settings, the right bits of the settlement and a seat's hand (see server/game/RULES.md).

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"

#include <array>
#include <cstdint>

namespace kqmj::rules {

constexpr uint8_t kSeats = 4;
constexpr uint8_t kNoCard = 0;

enum class Variant : uint8_t {
    Changsha,
    Hongzhong,
};

// Right bits of the settlement ("HuRight0".."HuRight18"), one per win type.
namespace right {
constexpr uint32_t PingHu = 0x1;
constexpr uint32_t PengPengHu = 0x2;
constexpr uint32_t JiangJiangHu = 0x4;
constexpr uint32_t QingYiSe = 0x8;
constexpr uint32_t QiXiaoDui = 0x10;
constexpr uint32_t HaoHuaQiXiaoDui = 0x20;
constexpr uint32_t QuanQiuRen = 0x40;
constexpr uint32_t GangShangKaiHua = 0x80;
constexpr uint32_t QiangGangHu = 0x100;
constexpr uint32_t GangShangPao = 0x200;
constexpr uint32_t HaiDiLaoYue = 0x400;
constexpr uint32_t HaiDiPao = 0x800;
constexpr uint32_t TianHu = 0x1000;
constexpr uint32_t DiHu = 0x2000;
constexpr uint32_t DaSiXi = 0x4000;
constexpr uint32_t BanBanHu = 0x8000;
constexpr uint32_t QueYiSe = 0x10000;
constexpr uint32_t LiuLiuShun = 0x20000;
constexpr uint32_t SiHongZhong = 0x4000000;

constexpr uint32_t SmallHuMask = DaSiXi | BanBanHu | QueYiSe | LiuLiuShun;
// Every bit the settlement names; nothing else is ever sent.
constexpr uint32_t KnownMask = 0x3FFF | SmallHuMask | SiHongZhong;
} // namespace right

// Rule-word bits the table acts on (bit n = 1 << n of the room's rule word).
namespace rule_bit {
constexpr uint32_t Birds2 = 1u << 4;
constexpr uint32_t Birds4 = 1u << 5;
constexpr uint32_t Birds6 = 1u << 6;
constexpr uint32_t Birds1 = 1u << 18;
} // namespace rule_bit

constexpr uint8_t kMaxBirds = 10;

// The bird count of a rule word: the room panel's rule, first match wins.
constexpr uint8_t bird_count_of(uint32_t rule_word)
{
    if (rule_word & rule_bit::Birds2)
        return 2;
    if (rule_word & rule_bit::Birds4)
        return 4;
    if (rule_word & rule_bit::Birds6)
        return 6;
    if (rule_word & rule_bit::Birds1)
        return 1;
    return 0;
}

// What the room above a table decides for one hand.
struct TableConfig {
    Variant variant { Variant::Hongzhong };
    uint32_t rule_word { 0 };
    uint32_t base_score { 1 }; // the room's multiple; 0 counts as 1
    bool discard_win { false }; // Hongzhong: hu on another seat's discard allowed
    uint16_t banker { 0 };
    std::array<bool, kSeats> master {}; // seats whose accounts the operator lists as masters
};

// A seat's concealed tiles and laid-down groups.
struct Hand {
    std::array<uint8_t, KQMJ::MAX_INDEX> counts {};
    std::array<KQMJ::tagWeaveItem, KQMJ::MAX_WEAVE> weaves {};
    uint8_t weave_count { 0 };

    uint8_t tile_count() const;
};

constexpr uint16_t next_chair(uint16_t chair)
{
    return static_cast<uint16_t>((chair + 1) % kSeats);
}
// Steps from `from` to `to` in play order (0 = the same seat).
constexpr uint8_t distance(uint16_t from, uint16_t to)
{
    return static_cast<uint8_t>((to + kSeats - from) % kSeats);
}

} // namespace kqmj::rules
