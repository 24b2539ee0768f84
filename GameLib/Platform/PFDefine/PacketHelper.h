#pragma once
// Optional tagged fields behind a fixed-size request or reply record: a run of entries, each a
// tagDataDescribe followed by its wDataSize data bytes, from the end of the fixed part to the
// end of the payload. Bounds are computed in 32 bits, so no size near 65535 can wrap.

#include <cstdint>

#pragma pack(push, 1)
struct tagDataDescribe {
    std::uint16_t wDataSize; // data bytes that follow the descriptor
    std::uint16_t wDataType; // never 0; the values belong to the record that carries them
};
#pragma pack(pop)
static_assert(sizeof(tagDataDescribe) == 4);

// Appends entries to a caller's buffer (not owned).
class CSendPacketHelper {
public:
    CSendPacketHelper(void* buffer, unsigned short maxBytes);

    // Appends a descriptor and `size` bytes of data. False, with nothing appended, when the
    // entry does not fit in maxBytes. A type of 0 or a missing buffer is our bug (logged).
    bool AddPacket(const void* data, unsigned short size, unsigned short type);
    // A text without its terminator; an empty (or null) text appends nothing and succeeds.
    bool AddPacket(const char* text, unsigned short type);

    unsigned short GetDataSize() const { return m_wDataSize; }

private:
    unsigned short m_wDataSize { 0 };
    unsigned short m_wMaxBytes { 0 };
    unsigned char* m_pcbBuffer { nullptr };
};

// Walks the entries of received bytes (not owned).
class CRecvPacketHelper {
public:
    CRecvPacketHelper(const void* data, unsigned short size);

    // The next entry's data (null when it has no data bytes) with its descriptor. At the end, or
    // at an entry that would run past the end, the descriptor is zeroed, the result is null and
    // the walk is over.
    void* GetData(tagDataDescribe& describe);

private:
    unsigned short m_wDataPos { 0 };
    unsigned short m_wDataSize { 0 };
    const unsigned char* m_pcbBuffer { nullptr };
};
