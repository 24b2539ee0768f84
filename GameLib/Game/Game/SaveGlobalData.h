#pragma once
// The room's base score (its score multiple) and game type, handed from the create panel to the
// table: the panel writes both when it creates a room, the table overwrites them with its game
// option message and reads them. One record for the process, made with zeros on first use.

#include <cstdint>

class SaveGlobalData {
public:
    static SaveGlobalData& getInstance();

    std::uint32_t m_dwDiFen { 0 };
    std::uint32_t m_dwGameType { 0 };
};
