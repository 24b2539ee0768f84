#pragma once
// The server-list records the logon server sends after a successful sign-in (main 2): game kinds
// (sub 101) and game servers (sub 104), each message an array of whole records. Packed,
// little-endian; the client carries the fields it does not read as received.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are laid out as they travel");

// serverType bits.
inline constexpr std::uint16_t GAME_GENRE_MATCH = 0x0004;
inline constexpr std::uint16_t GAME_GENRE_PRIVATE = 0x0008;

inline constexpr std::size_t LEN_SERVER_ADDR = 32;
inline constexpr std::size_t LEN_SERVER_NAME = 32;

#pragma pack(push, 1)

// A game type (a group of kinds). The type list (2,100) is only logged, so the client never
// fills one; the layout is kept for the list item that would carry it.
struct tagGameType {
    std::uint16_t reserved0; // @0
    std::uint16_t sortId;    // @2
    char reserved4[34];      // @4
};

struct tagGameKind {
    std::uint32_t reserved0; // @0
    std::uint16_t sortId;    // @4
    std::uint16_t kindId;    // @6 the key of the kind
    std::uint16_t reserved8; // @8
    char kindName[72];       // @10 the reference server puts the kind's GBK name here
};

struct tagGameServer {
    std::uint16_t kindId;                // @0
    std::uint16_t reserved2;             // @2
    std::uint16_t sortId;                // @4
    std::uint16_t serverId;              // @6 the key of the server
    std::uint16_t serverType;            // @8 GAME_GENRE_* bits
    std::uint16_t serverPort;            // @10
    std::int64_t baseScore;              // @12
    char reserved20[12];                 // @20
    std::uint32_t onlineCount;           // @32
    char reserved36[8];                  // @36
    char serverAddr[LEN_SERVER_ADDR];    // @44 dotted IPv4
    char serverName[LEN_SERVER_NAME];    // @76 GBK
};

// One entry of the match list (2,105): the server it belongs to, then match data the client
// carries without reading.
struct tagGameMatch {
    std::uint16_t serverId; // @0
    char reserved2[97];     // @2
};

#pragma pack(pop)

static_assert(sizeof(tagGameType) == 38);
static_assert(offsetof(tagGameType, sortId) == 2);
static_assert(sizeof(tagGameMatch) == 99);
static_assert(sizeof(tagGameKind) == 82);
static_assert(offsetof(tagGameKind, sortId) == 4);
static_assert(offsetof(tagGameKind, kindId) == 6);
static_assert(sizeof(tagGameServer) == 108);
static_assert(offsetof(tagGameServer, serverId) == 6);
static_assert(offsetof(tagGameServer, serverType) == 8);
static_assert(offsetof(tagGameServer, serverPort) == 10);
static_assert(offsetof(tagGameServer, baseScore) == 12);
static_assert(offsetof(tagGameServer, onlineCount) == 32);
static_assert(offsetof(tagGameServer, serverAddr) == 44);
static_assert(offsetof(tagGameServer, serverName) == 76);
