#pragma once
// What the server item knows about the local player and the room it is connected to.

#include <cstdint>

enum enServiceStatus : std::int32_t {
    ServiceStatus_Unknow = 0, // idle, never connected
    ServiceStatus_Entering = 1, // connecting
    ServiceStatus_Validate = 3, // logged on, receiving the room data
    ServiceStatus_ServiceIng = 4, // in service
    ServiceStatus_NetworkDown = 5, // connection closed
};

struct tagUserAttribute {
    std::uint32_t dwUserID; // taken from the local player at logon finish
    std::uint16_t wTableID; // the local player's table when the game option went out
    std::uint16_t wChairID;
    std::uint32_t dwUserRight; // right bits (CUserRight)
    std::uint32_t dwMasterRight;
};
static_assert(sizeof(tagUserAttribute) == 16);

struct tagServerAttribute {
    std::uint16_t wKindID;
    std::uint16_t wServerID;
    char szServerName[32];
    std::uint16_t wServerType; // as given to ConnectServer
    std::uint32_t dwServerRule; // as given to ConnectServer
    std::uint16_t wServerKind; // the server record's type bits: 4 match, 8 private room
    std::uint16_t wTableCount; // from the server configuration
    std::uint16_t wChairCount;
};
