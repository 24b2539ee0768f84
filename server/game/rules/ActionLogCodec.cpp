/*
 * Turns an action log into a flat run of bytes and back. The encoder appends fields through
 * Writer, and the decoder takes them in the same order through Reader, so a field added, moved or
 * resized on one side needs the same change on the other. Decoding refuses instead of repairing: a
 * short input, another version, an out-of-range variant or entry kind, or leftover bytes all give
 * nullopt.
 */
#include "server/game/rules/ActionLogCodec.h"

#include <cstring>

namespace kqmj::rules {

namespace {

constexpr uint8_t kVersion = 1;

class Writer {
public:
    // Copies the value's own bytes, so the type of the argument decides how many are written and
    // their order is the machine's. That is why callers cast enums, flags and sizes to a fixed
    // width first.
    template <typename T>
    void put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
    }
    void put_bytes(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads never pass the end; once a read fails every later one fails too.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    template <typename T>
    bool get(T& value)
    {
        // m_at never exceeds the size, so this subtraction cannot wrap, whereas adding a large
        // count to m_at could. On failure the target is left untouched.
        if (!m_ok || m_bytes.size() - m_at < sizeof(T))
            return m_ok = false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool get_bytes(std::size_t count, std::vector<uint8_t>& out)
    {
        if (!m_ok || m_bytes.size() - m_at < count)
            return m_ok = false;
        out.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
            m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + count));
        m_at += count;
        return true;
    }
    bool finished() const { return m_ok && m_at == m_bytes.size(); }
    std::size_t left() const { return m_bytes.size() - m_at; }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_at { 0 };
    bool m_ok { true };
};

} // namespace

std::vector<uint8_t> encode_action_log(const ActionLog& log)
{
    Writer out;
    out.put(kVersion);
    out.put(static_cast<uint8_t>(log.config.variant));
    out.put(log.config.rule_word);
    out.put(log.config.base_score);
    out.put(static_cast<uint8_t>(log.config.discard_win ? 1 : 0));
    out.put(log.config.banker);
    // One bit per chair: masters at chairs 0 and 2 give 1 + 4 = 5.
    uint8_t masters = 0;
    for (uint16_t c = 0; c < kSeats; ++c)
        if (log.config.master[c])
            masters = static_cast<uint8_t>(masters | (1u << c));
    out.put(masters);
    // The length takes one byte, so the wall may hold at most 255 tiles; likewise a payload's
    // length below has 16 bits.
    out.put(static_cast<uint8_t>(log.wall.size()));
    out.put_bytes(log.wall);
    out.put(static_cast<uint32_t>(log.entries.size()));
    // Each entry writes every field whatever its kind, so its fixed part is 1 + 2 + 2 + 2 + 4 + 1
    // = 12 bytes, the figure the decoder divides by.
    for (const LogEntry& entry : log.entries) {
        out.put(static_cast<uint8_t>(entry.kind));
        out.put(entry.chair);
        out.put(entry.sub);
        out.put(static_cast<uint16_t>(entry.payload.size()));
        out.put_bytes(entry.payload);
        out.put(entry.wait_id);
        out.put(entry.chairs);
    }
    return out.take();
}

std::optional<ActionLog> decode_action_log(std::span<const uint8_t> bytes)
{
    Reader in(bytes);
    ActionLog log;
    uint8_t version = 0, variant = 0, discard_win = 0, masters = 0, wall_size = 0;
    uint32_t count = 0;
    // The variant is checked before the cast, so no value above Hongzhong enters the enum. A
    // variant added after it is refused until this bound moves.
    if (!in.get(version) || version != kVersion || !in.get(variant)
        || variant > static_cast<uint8_t>(Variant::Hongzhong))
        return std::nullopt;
    log.config.variant = static_cast<Variant>(variant);
    // The || chain stops at the first failure and runs left to right, so wall_size is already read
    // when get_bytes uses it.
    if (!in.get(log.config.rule_word) || !in.get(log.config.base_score) || !in.get(discard_win)
        || !in.get(log.config.banker) || !in.get(masters) || !in.get(wall_size) || !in.get_bytes(wall_size, log.wall)
        || !in.get(count))
        return std::nullopt;
    log.config.discard_win = discard_win != 0;
    for (uint16_t c = 0; c < kSeats; ++c)
        log.config.master[c] = (masters >> c) & 1;
    // Every entry takes at least 12 bytes: a count beyond that is a lie, not a reason to reserve.
    if (count > in.left() / 12)
        return std::nullopt;
    for (uint32_t k = 0; k < count; ++k) {
        LogEntry entry;
        uint8_t kind = 0;
        uint16_t size = 0;
        if (!in.get(kind) || kind > static_cast<uint8_t>(LogEntry::Kind::Timeout) || !in.get(entry.chair)
            || !in.get(entry.sub) || !in.get(size) || !in.get_bytes(size, entry.payload) || !in.get(entry.wait_id)
            || !in.get(entry.chairs))
            return std::nullopt;
        entry.kind = static_cast<LogEntry::Kind>(kind);
        log.entries.push_back(std::move(entry));
    }
    if (!in.finished())
        return std::nullopt;
    return log;
}

} // namespace kqmj::rules
