#pragma once
// Which client this is, as the game servers are told in the logon request and the game option.
// One instance for the run (created on first use); the game manager fills it once per game kind.

#include <cstdint>
#include <string>

class DF {
public:
    static DF* shared();

    void init(std::uint16_t wKindID, std::uint16_t wPlayers, std::uint32_t dwClientVersion, const char* szGameName);

    static std::uint32_t GetPlazaVersion() { return 0x060A0003; }
    static std::uint32_t GetFrameVersion() { return 0x06060003; }
    static std::uint8_t GetDeviceType() { return 0x10; }
    std::uint32_t GetGameVersion() const { return m_dwGameVersion; }
    std::uint16_t GetGameKindID() const { return m_wKindID; }
    std::uint16_t GetPlazzKindID() const { return m_wKindID; }
    std::uint16_t GetGamePlayer() const { return m_wGamePlayers; }
    // Copies the name into `szName` (room for 32 characters and the terminator).
    void GetGameName(char szName[33]) const;

private:
    DF() = default;

    std::string m_szGameName;
    std::uint32_t m_dwGameVersion { 0 };
    std::uint16_t m_wKindID { 0 };
    std::uint16_t m_wGamePlayers { 0 };
};
