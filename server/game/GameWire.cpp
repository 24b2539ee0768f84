/*
 * Translates between the game protocol's raw payloads and typed values. The readers take a client
 * payload, check its size before touching a byte, and give nullopt for anything malformed, which
 * the caller treats as a reason to close the link. The builders fill fixed layouts through Writer
 * at explicit byte offsets, low byte first, and append texts converted from UTF-8 to GBK. Nothing
 * here keeps state between calls.
 */
#include "server/game/GameWire.h"

#include "GameLib/Platform/PFDefine/PacketHelper.h"
#include "server/logon/GbkText.h"

#include <cstring>

namespace kqsrv::game {

namespace {

// Low byte first: bytes 34 12 (hex) give 0x1234. There is no bounds check, so the caller must have
// tested the payload's size.
std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8
        | static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The text of a fixed field up to its zero; none when the field holds no zero.
std::optional<std::string> get_text(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + at);
    // The search stops at the field's end, so a missing zero cannot run on into the next field. A
    // field of 33 bytes therefore holds at most 32 characters.
    const void* zero = std::memchr(begin, 0, size);
    if (!zero)
        return std::nullopt;
    return std::string(begin, static_cast<const char*>(zero));
}

// A buffer of fixed size, filled with zeros, so fields that are not written go out as 0. The
// setters do not check the offset: offset plus width must stay within the size given to the
// constructor.
class Writer {
public:
    explicit Writer(std::size_t size)
        : m_bytes(size, 0)
    {
    }
    Writer& u8(std::size_t at, std::uint8_t value)
    {
        m_bytes[at] = value;
        return *this;
    }
    Writer& u16(std::size_t at, std::uint16_t value)
    {
        for (std::size_t i = 0; i < 2; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    Writer& u32(std::size_t at, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    Writer& i64(std::size_t at, std::int64_t value)
    {
        // Shifted as unsigned bits, so a negative value keeps its two's complement form: -1
        // becomes eight bytes of FF.
        auto bits = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < 8; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        return *this;
    }
    // Moves the buffer out, so it has to be the last call on a Writer.
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

constexpr std::size_t kMaxShownText = 127;

} // namespace

std::optional<LogonRequest> read_logon(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kLogonRequestSize)
        return std::nullopt;
    // The password field covers bytes 16 to 48. Bytes 4 to 7 and 49 to 81 are not looked at.
    auto password = get_text(payload, 16, 33);
    if (!password)
        return std::nullopt;
    LogonRequest request;
    request.plaza_version = get32(payload, 0);
    request.game_version = get32(payload, 8);
    request.user_id = get32(payload, 12);
    request.password = std::move(*password);
    request.kind_id = get16(payload, 82);
    return request;
}

std::optional<SitRequest> read_sit(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kSitRequestSize)
        return std::nullopt;
    auto password = get_text(payload, 4, 33);
    if (!password)
        return std::nullopt;
    return SitRequest { get16(payload, 0), get16(payload, 2), std::move(*password) };
}

std::optional<StandRequest> read_stand(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kStandRequestSize)
        return std::nullopt;
    return StandRequest { get16(payload, 0), get16(payload, 2), payload[4] };
}

std::optional<GameOption> read_game_option(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kGameOptionSize)
        return std::nullopt;
    // The two 32-bit values start at odd offsets, 1 and 5, which the bytewise reads handle without
    // any alignment.
    return GameOption { payload[0], get32(payload, 1), get32(payload, 5) };
}

// The head is a kind byte, a second byte, a text field in bytes 2 to 129 and a voice length at
// 130. Kinds 1 to 3 must have a voice length of 0 and end with the head; kind 0 must carry a
// voice.
std::optional<TalkHead> read_talk(std::span<const std::uint8_t> payload)
{
    if (payload.size() < kTalkHeadSize || payload[0] > 3 || !get_text(payload, 2, 128))
        return std::nullopt;
    std::uint32_t voice = get32(payload, 130);
    if (payload[0] != 0)
        return voice == 0 && payload.size() == kTalkHeadSize ? std::optional(TalkHead { payload[0], payload[1] })
                                                             : std::nullopt;
    static constexpr char kAmrMagic[] = "#!AMR\n";
    // The stated length must match the bytes that came: a voice of 100 needs exactly kTalkHeadSize
    // + 100. With the minimum of 6, this also ensures the magic can be compared without reading
    // past the end; its closing zero is not part of the comparison.
    if (voice < 6 || voice > kMaxTalkVoice || payload.size() != kTalkHeadSize + voice
        || std::memcmp(payload.data() + kTalkHeadSize, kAmrMagic, 6) != 0)
        return std::nullopt;
    return TalkHead { payload[0], payload[1] };
}

Bytes logon_success(std::uint32_t user_right, std::uint32_t master_right)
{
    return Writer(8).u32(0, user_right).u32(4, master_right).take();
}

Bytes code_text(std::int32_t code, std::string_view utf8)
{
    std::string_view gbk_cut;
    std::string gbk = text::to_gbk(utf8);
    // The cut is a view into gbk, so gbk must live until the bytes are copied. With the closing
    // zero the text takes at most 128 bytes, and an empty one still sends its zero: 5 bytes in
    // all.
    gbk_cut = text::cut_gbk(gbk, kMaxShownText);
    Bytes bytes = Writer(4).u32(0, static_cast<std::uint32_t>(code)).take();
    bytes.insert(bytes.end(), gbk_cut.begin(), gbk_cut.end());
    bytes.push_back(0);
    return bytes;
}

Bytes config_server(std::uint16_t tables, std::uint16_t chairs, std::uint16_t server_type, std::uint32_t server_rule)
{
    return Writer(10).u16(0, tables).u16(2, chairs).u16(4, server_type).u32(6, server_rule).take();
}

Bytes user_enter(const UserView& user)
{
    Writer head(kUserEnterHeadSize);
    head.u32(0, user.game_id).u32(4, user.user_id).u32(8, 0);
    head.u16(12, user.face_id).u32(14, 0).u8(18, user.gender).u8(19, user.member_order).u8(20, user.master_order);
    head.u16(21, user.table).u16(23, user.chair).u8(25, static_cast<std::uint8_t>(user.status));
    head.i64(26, user.score).i64(34, 0).i64(42, user.insure);
    // Win, lost, draw and flee counts (50..65), experience (70) and loveliness (74) stay 0: the
    // reference server keeps no such statistics.
    Bytes bytes = head.take();

    // The client keeps 31 bytes of each text (the field's last byte is forced to zero).
    std::string gbk = text::to_gbk(user.nickname);
    // A string of its own, because the cut view need not end in a zero and AddPacket is given a C
    // string.
    std::string nickname(text::cut_gbk(gbk, 31));
    std::uint8_t tagged[4 + 32] = {};
    CSendPacketHelper helper(tagged, sizeof tagged);
    helper.AddPacket(nickname.c_str(), 10);
    // Only the part the helper filled is sent, so the message's length follows the nickname's.
    bytes.insert(bytes.end(), tagged, tagged + helper.GetDataSize());
    return bytes;
}

Bytes user_status(std::uint32_t user_id, std::uint16_t table, std::uint16_t chair, UserStatus status)
{
    return Writer(9).u32(0, user_id).u16(4, table).u16(6, chair).u8(8, static_cast<std::uint8_t>(status)).take();
}

Bytes game_status(std::uint8_t status, bool lookon)
{
    return Writer(2).u8(0, status).u8(1, lookon ? 1 : 0).take();
}

Bytes system_message(std::uint16_t type, std::string_view utf8)
{
    std::string gbk = text::to_gbk(utf8);
    std::string_view cut = text::cut_gbk(gbk, 1024);
    // The length counts the closing zero: 5 bytes of text give 6, and a message of 10 bytes with
    // the head. The cut at 1024 keeps it at 1025 or less, well within 16 bits.
    auto length = static_cast<std::uint16_t>(cut.size() + 1);
    Bytes bytes = Writer(4).u16(0, type).u16(2, length).take();
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace kqsrv::game
