/*
 * Hands out parameter objects by id from one shared CParameterGlobal. Each object is made on the
 * first request and returned again later, so a change made through one pointer is seen by later
 * callers.
 */
#include "GameLib/Kernel/kernel/server/ParameterGlobal.h"

#include <cstring>

CGlobalUnits gGlobalUnits;

namespace {
CParameterGlobal* s_pParameterGlobal = nullptr;
}

CParameterGame::CParameterGame() = default;

void CParameterGame::InitParameter(const char* szProcessName)
{
    std::memset(m_szProcessName, 0, sizeof m_szProcessName);
    if (!szProcessName)
        return;
    // The last index written is 14, so the final byte keeps its zero from the memset; "Game.exe"
    // is stored as "Game".
    for (std::size_t i = 0; i + 1 < sizeof m_szProcessName && szProcessName[i] && szProcessName[i] != '.'; ++i)
        m_szProcessName[i] = szProcessName[i];
}

CParameterGlobal* CParameterGlobal::shared()
{
    if (!s_pParameterGlobal)
        s_pParameterGlobal = new CParameterGlobal();
    return s_pParameterGlobal;
}

void CParameterGlobal::purge()
{
    // Pointers from GetParameterGame and GetParameterServer die here with the maps; the next
    // shared() starts again from defaults.
    delete s_pParameterGlobal;
    s_pParameterGlobal = nullptr;
}

CParameterGame* CParameterGlobal::GetParameterGame(const tagGameKind* pGameKind)
{
    if (!pGameKind)
        return nullptr;
    auto& slot = m_ParameterGameMap[pGameKind->kindId];
    if (!slot)
        slot = std::make_unique<CParameterGame>();
    return slot.get();
}

CParameterServer* CParameterGlobal::GetParameterServer(const tagGameServer* pGameServer)
{
    if (!pGameServer)
        return nullptr;
    auto& slot = m_ParameterServerMap[pGameServer->serverId];
    if (!slot)
        slot = std::make_unique<CParameterServer>();
    return slot.get();
}
