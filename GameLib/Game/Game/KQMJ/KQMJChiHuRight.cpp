/*
 * Keeps a set of right bits in one word and combines it with 32-bit values through assignment and
 * bit operators. The top four bits of a value say which word it belongs to; the operators check
 * them with IsValidRight() and leave the set unchanged when a value is not accepted.
 * GetRightData() and SetRightData() move the raw word out and in without that check.
 */
#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

namespace KQMJ {

bool CChiHuRight::m_bInit = false;
uint32_t CChiHuRight::m_dwRightMask[CChiHuRight::kRightWords];

CChiHuRight::CChiHuRight()
{
    m_dwRight[0] = 0;
    // The masks are shared by all objects and filled by the first one constructed, before any
    // operator can consult them.
    if (!m_bInit) {
        m_bInit = true;
        for (uint8_t i = 0; i < kRightWords; ++i)
            m_dwRightMask[i] = static_cast<uint32_t>(i) << 28;
    }
}

bool CChiHuRight::IsValidRight(uint32_t dwRight)
{
    uint32_t head = dwRight & 0xF0000000;
    for (uint8_t i = 0; i < kRightWords; ++i) {
        if (m_dwRightMask[i] == head)
            return true;
    }
    return false;
}

CChiHuRight& CChiHuRight::operator=(uint32_t dwRight)
{
    if (!IsValidRight(dwRight)) {
        if (!IsValidRight(~dwRight))
            return *this;
        // Assigning the complement of a right stores the right itself.
        dwRight = ~dwRight;
    }
    m_dwRight[0] = dwRight & kRightBits;
    return *this;
}

CChiHuRight& CChiHuRight::operator&=(uint32_t dwRight)
{
    // A complement of a right clears that right; its low bits are exactly the bits to keep.
    if (!IsValidRight(dwRight) && !IsValidRight(~dwRight))
        return *this;
    m_dwRight[0] &= dwRight & kRightBits;
    return *this;
}

CChiHuRight& CChiHuRight::operator|=(uint32_t dwRight)
{
    // Unlike = and &=, this does not try the complement: adding one would set nearly every bit.
    if (!IsValidRight(dwRight))
        return *this;
    m_dwRight[0] |= dwRight & kRightBits;
    return *this;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight)
{
    CChiHuRight copy = *this;
    copy &= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight) const
{
    CChiHuRight copy = *this;
    copy &= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight)
{
    CChiHuRight copy = *this;
    copy |= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight) const
{
    CChiHuRight copy = *this;
    copy |= dwRight;
    return copy;
}

bool CChiHuRight::IsEmpty() const
{
    return m_dwRight[0] == 0;
}

void CChiHuRight::SetEmpty()
{
    m_dwRight[0] = 0;
}

uint8_t CChiHuRight::GetRightData(uint32_t dwRight[], uint8_t cbMaxCount) const
{
    if (cbMaxCount < kRightWords || !dwRight)
        return 0;
    dwRight[0] = m_dwRight[0];
    return kRightWords;
}

bool CChiHuRight::SetRightData(const uint32_t dwRight[], uint8_t cbRightCount)
{
    if (cbRightCount > kRightWords || (cbRightCount > 0 && !dwRight))
        return false;
    // A count of 0 is valid and leaves the set empty; a rejected call has already returned with
    // the old rights in place.
    m_dwRight[0] = 0;
    if (cbRightCount > 0)
        m_dwRight[0] = dwRight[0];
    return true;
}

} // namespace KQMJ
