/*
 * Keeps the client's identity in one heap object that is never deleted, so the pointer from
 * shared() stays valid until the process ends.
 */
#include "GameLib/Kernel/kernel/server/DF.h"

#include <algorithm>
#include <cstring>

DF* DF::shared()
{
    static DF* instance = new DF();
    return instance;
}

void DF::init(std::uint16_t wKindID, std::uint16_t wPlayers, std::uint32_t dwClientVersion, const char* szGameName)
{
    m_wKindID = wKindID;
    m_wGamePlayers = wPlayers;
    m_dwGameVersion = dwClientVersion;
    m_szGameName = szGameName ? szGameName : "";
}

void DF::GetGameName(char szName[33]) const
{
    // A 40-byte name is cut to 32, which leaves index 32 for the terminator.
    std::size_t length = std::min<std::size_t>(m_szGameName.size(), 32);
    std::memcpy(szName, m_szGameName.data(), length);
    szName[length] = '\0';
}
