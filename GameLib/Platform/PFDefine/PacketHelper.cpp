/*
 * Writes and reads runs of tagged entries in a buffer owned by the caller. The sender checks that
 * a whole entry fits before it writes a byte, then moves its size forward; the receiver checks
 * each descriptor and its data against the end before handing out a pointer into the buffer. Both
 * copy descriptors with memcpy, because an entry may start at an odd offset.
 */
#include "GameLib/Platform/PFDefine/PacketHelper.h"

#include "engine/core/Log.h"

#include <cstring>

namespace {
// The module's internal-check line, written here directly: this code is shared with the servers,
// which do not link the module's helpers.
void report_bug(const char* message, const char* function, int line)
{
    engine::log_format(engine::LogLevel::Error, "%s function:%s line:%d", message, function, line);
}
} // namespace

CSendPacketHelper::CSendPacketHelper(void* buffer, unsigned short maxBytes)
    : m_wMaxBytes(maxBytes)
    , m_pcbBuffer(static_cast<unsigned char*>(buffer))
{
}

bool CSendPacketHelper::AddPacket(const void* data, unsigned short size, unsigned short type)
{
    if (type == 0 || m_pcbBuffer == nullptr || (data == nullptr && size > 0)) {
        report_bug("CSendPacketHelper::AddPacket bad type or buffer", __FUNCTION__, __LINE__);
        return false;
    }
    // With 4 bytes used and maxBytes 10, 2 data bytes end at 4 + 4 + 2 = 10 and fit; 3 would end
    // at 11 and are refused.
    std::uint32_t end = std::uint32_t { m_wDataSize } + sizeof(tagDataDescribe) + size;
    if (end > m_wMaxBytes)
        return false;

    tagDataDescribe describe { size, type };
    std::memcpy(m_pcbBuffer + m_wDataSize, &describe, sizeof describe);
    if (size > 0)
        std::memcpy(m_pcbBuffer + m_wDataSize + sizeof describe, data, size);
    // The cast loses nothing: end is at most m_wMaxBytes here.
    m_wDataSize = static_cast<unsigned short>(end);
    return true;
}

bool CSendPacketHelper::AddPacket(const char* text, unsigned short type)
{
    if (text == nullptr || text[0] == '\0')
        return true;
    std::size_t length = std::strlen(text);
    if (length > 0xFFFF)
        return false; // could never fit a 16-bit size
    return AddPacket(static_cast<const void*>(text), static_cast<unsigned short>(length), type);
}

CRecvPacketHelper::CRecvPacketHelper(const void* data, unsigned short size)
    : m_wDataSize(data ? size : 0)
    , m_pcbBuffer(static_cast<const unsigned char*>(data))
{
}

void* CRecvPacketHelper::GetData(tagDataDescribe& describe)
{
    describe = {};
    if (m_wDataPos >= m_wDataSize)
        return nullptr;
    std::uint32_t data_at = std::uint32_t { m_wDataPos } + sizeof(tagDataDescribe);
    if (data_at > m_wDataSize) {
        // Jumping to the end makes every later call stop at the first test.
        m_wDataPos = m_wDataSize;
        return nullptr;
    }
    tagDataDescribe found;
    std::memcpy(&found, m_pcbBuffer + m_wDataPos, sizeof found);
    std::uint32_t end = data_at + found.wDataSize;
    if (end > m_wDataSize) {
        m_wDataPos = m_wDataSize;
        return nullptr;
    }
    describe = found;
    m_wDataPos = static_cast<unsigned short>(end);
    // Null alone does not mean the end: here the descriptor is filled and the position has moved
    // on, so a reading loop tests wDataType instead.
    if (found.wDataSize == 0)
        return nullptr;
    // The caller reads the data through the same const-less pointer the record code always used.
    return const_cast<unsigned char*>(m_pcbBuffer + data_at);
}
