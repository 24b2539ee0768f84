#pragma once
// Client-side parameters of game kinds and servers, and the global option bytes.
//
// Loading and saving do nothing here, so every object holds its defaults for the whole run. The
// switches that would enable the table-rule limits are off by default and nothing turns them on;
// the limits are kept so that the records stay whole.

#include "GameLib/Platform/PFDefine/GameListDefine.h"

#include <cstdint>
#include <map>
#include <memory>

class CParameterGame {
public:
    CParameterGame();
    // The process name up to its first ".", at most 15 characters.
    void InitParameter(const char* szProcessName);
    void LoadParameter() { }
    void SaveParameter() { }
    const char* GetProcessName() const { return m_szProcessName; }

    std::uint16_t m_wMinWinRate { 0 };
    std::uint16_t m_wMaxFleeRate { 5000 };
    std::int32_t m_lMaxGameScore { 2147483647 };
    std::int32_t m_lMinGameScore { -2147483646 };
    bool m_bLimitDetest { false };
    bool m_bLimitGameScore { false };

private:
    char m_szProcessName[16] {};
};

class CParameterServer {
public:
    void LoadParameter() { }
    void SaveParameter() { }

    std::uint8_t m_bTakePassword { 0 };
    char m_szPassword[33] {};
};

class CParameterGlobal {
public:
    // Created on first use; purge() destroys it.
    static CParameterGlobal* shared();
    static void purge();

    void LoadParameter() { }
    void SaveParameter() { }

    // Found by kind id or server id, created with defaults when missing; owned here.
    CParameterGame* GetParameterGame(const tagGameKind* pGameKind);
    CParameterServer* GetParameterServer(const tagGameServer* pGameServer);

    std::uint8_t m_cbOptions[8] { 1, 1, 1, 0, 0, 1, 1, 0 };

private:
    CParameterGlobal() = default;

    std::map<std::uint16_t, std::unique_ptr<CParameterGame>> m_ParameterGameMap;
    std::map<std::uint16_t, std::unique_ptr<CParameterServer>> m_ParameterServerMap;
};

// The global option bytes. Only the sixth is used: the allow-look-on byte of the game option.
class CGlobalUnits {
public:
    bool LoadParameter() { return true; }
    bool SaveParameter() { return true; }
    std::uint8_t GetAllowLookon() const { return m_cbOptions[5]; }

    std::uint8_t m_cbOptions[8] { 0, 1, 1, 1, 0, 0, 1, 1 };
};

extern CGlobalUnits gGlobalUnits;
