/*
 * Gives the fixed sizes of server records and converts the variable-length list of hands to bytes
 * and back. Its layout is a count, then per hand the chair, the number of cards and the cards,
 * with numbers as four little-endian bytes. Encoding appends through push_u32(); decoding goes
 * through Reader, which refuses to read past the end, and hands over the result only when the
 * message is used up exactly.
 */
#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"

#include <utility>

namespace KQMJ {

std::size_t ServerRecordSize(uint16_t wSubCmdID)
{
    switch (wSubCmdID) {
    case SUB_S_GAME_START:
        return sizeof(CMD_S_GameStart);
    case SUB_S_OUT_CARD:
        return sizeof(CMD_S_OutCard);
    case SUB_S_SEND_CARD:
        return sizeof(CMD_S_SendCard);
    case SUB_S_SEND_CARD_CSGANG:
        return sizeof(CMD_S_SendCard_CSGang);
    case SUB_S_OPERATE_NOTIFY:
        return sizeof(CMD_S_OperateNotify);
    case SUB_S_OPERATE_RESULT:
        return sizeof(CMD_S_OperateResult);
    case SUB_S_GAME_END:
        return sizeof(CMD_S_GameEnd);
    case SUB_S_TRUSTEE:
        return sizeof(CMD_S_Trustee);
    case SUB_S_CHI_HU:
        return sizeof(CMD_S_ChiHu);
    case SUB_S_GANG_SCORE:
        return sizeof(CMD_S_GangScore);
    case SUB_S_OUT_CARD_CSGANG:
        return sizeof(CMD_S_OutCard_CSGang);
    case SUB_S_XIAO_HU:
        return sizeof(CMD_S_XiaoHu);
    case SUB_S_GAME_END_LAST_CARD:
        return sizeof(CMD_S_GameEnd_LastCard);
    case SUB_S_USE_HAIDI:
        return sizeof(CMD_S_UseHaiDi);
    case SUB_S_MASTER_LEFTCARD:
        return sizeof(MasterLeftCard);
    case SUB_S_GAME_OPTIONS:
        return sizeof(CMD_S_GetGameOptions);
    // SUB_S_MASTER_HANDCARD lands here too, because its length varies with the hands: 0 means "no
    // fixed size", not only "unknown command".
    default:
        return 0;
    }
}

namespace {

void push_u32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads from a byte range; every read checks what is left first.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size)
        : m_data(data)
        , m_left(size)
    {
    }

    bool u32(uint32_t& value)
    {
        if (m_left < 4)
            return false;
        // Built from single bytes, so the data may sit at any address; the widening casts keep a
        // top byte of 0x80 or more from being shifted into an int's sign bit.
        value = static_cast<uint32_t>(m_data[0]) | static_cast<uint32_t>(m_data[1]) << 8
            | static_cast<uint32_t>(m_data[2]) << 16 | static_cast<uint32_t>(m_data[3]) << 24;
        advance(4);
        return true;
    }
    bool bytes(std::vector<uint8_t>& out, uint32_t count)
    {
        if (count > m_left)
            return false;
        out.assign(m_data, m_data + count);
        advance(count);
        return true;
    }
    std::size_t left() const { return m_left; }

private:
    void advance(std::size_t n)
    {
        m_data += n;
        m_left -= n;
    }

    const uint8_t* m_data;
    std::size_t m_left;
};

} // namespace

std::vector<uint8_t> EncodeMasterHandCard(const std::vector<MasterHandCardInfo>& hands)
{
    std::vector<uint8_t> out;
    // A list with one hand of 3 cards takes 4 + 4 + 4 + 3 = 15 bytes; an empty list is just the
    // four count bytes.
    push_u32(out, static_cast<uint32_t>(hands.size()));
    for (const MasterHandCardInfo& hand : hands) {
        push_u32(out, hand.chairID);
        push_u32(out, static_cast<uint32_t>(hand.cardData.size()));
        out.insert(out.end(), hand.cardData.begin(), hand.cardData.end());
    }
    return out;
}

bool DecodeMasterHandCard(const void* data, std::size_t size, std::vector<MasterHandCardInfo>& hands)
{
    if (!data && size > 0)
        return false;
    Reader reader(static_cast<const uint8_t*>(data), size);
    uint32_t count = 0;
    // Null data of size 0 passes the check above and fails here, since even an empty list needs
    // its count.
    if (!reader.u32(count))
        return false;
    // Each entry takes at least eight bytes: a count beyond that is a lie, not a reserve size.
    if (count > reader.left() / 8)
        return false;
    std::vector<MasterHandCardInfo> decoded(count);
    for (MasterHandCardInfo& hand : decoded) {
        uint32_t cards = 0;
        // The order of the reads is the wire order, and the first one that fails stops the rest.
        if (!reader.u32(hand.chairID) || !reader.u32(cards) || !reader.bytes(hand.cardData, cards))
            return false;
    }
    if (reader.left() != 0)
        return false;
    // The caller's list is replaced only here, so a failed decode leaves it as it was.
    hands = std::move(decoded);
    return true;
}

} // namespace KQMJ
