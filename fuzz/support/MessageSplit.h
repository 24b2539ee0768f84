#pragma once
// Cuts a fuzzer's input into the messages a link would deliver: each record is one byte choosing
// the main command from the target's list (so most inputs reach a routed handler), the sub
// command (u16 LE), the payload length (u16 LE, cut to what is left) and the payload. Each
// payload is copied into a buffer of exactly its size, so ASan sees every overread.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace fuzzsplit {

struct Message {
    std::uint16_t main { 0 };
    std::uint16_t sub { 0 };
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size { 0 };

    void* data() const { return size ? bytes.get() : nullptr; }
    std::span<const std::uint8_t> payload() const { return { bytes.get(), size }; }
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // One byte of the input, 0 past its end.
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool done() const { return m_at >= m_size; }
    // Four bytes, little-endian (0 past the end).
    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }

    // The next message, its main command taken from `mains`; false at the end of the input.
    bool next(std::span<const std::uint16_t> mains, Message& message)
    {
        if (m_at + 5 > m_size)
            return false;
        message.main = mains[m_data[m_at] % mains.size()];
        message.sub = static_cast<std::uint16_t>(m_data[m_at + 1] | (m_data[m_at + 2] << 8));
        std::size_t length = static_cast<std::size_t>(m_data[m_at + 3] | (m_data[m_at + 4] << 8));
        m_at += 5;
        message.size = std::min(length, m_size - m_at);
        message.bytes = std::make_unique<std::uint8_t[]>(message.size ? message.size : 1);
        if (message.size)
            std::memcpy(message.bytes.get(), m_data + m_at, message.size);
        m_at += message.size;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

} // namespace fuzzsplit
