#pragma once
// Table talk: one record for the four kinds of message, carried as frame message (100, 12) in
// both directions and relayed unchanged by the server. A text, phrase or expression is sent as
// the 134-byte head alone; a voice message as the head followed by the AMR-NB file's bytes.

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t TALK_TYPE_FILE = 0; // voice
inline constexpr std::uint8_t TALK_TYPE_STRING = 1; // typed text
inline constexpr std::uint8_t TALK_TYPE_DEFINE = 2; // predefined phrase: "sound path:words"
inline constexpr std::uint8_t TALK_TYPE_BIAOQING = 3; // expression: image path

// One frame message carries at most 16376 bytes (the packet less header and key bytes).
inline constexpr std::size_t TALK_MAX_FRAME = 16376;

#pragma pack(push, 1)

struct CMD_GR_C_TableTalk {
    std::uint8_t cbType; // @0 one of TALK_TYPE_*
    std::uint8_t cbChairID; // @1 the speaker
    char strString[128]; // @2 zero-terminated text (types 1 to 3)
    std::uint32_t strTalkSize; // @130 voice bytes that follow (type 0); 0 otherwise
};

#pragma pack(pop)

inline constexpr std::size_t TALK_HEAD_SIZE = sizeof(CMD_GR_C_TableTalk);
inline constexpr std::size_t TALK_MAX_VOICE = TALK_MAX_FRAME - TALK_HEAD_SIZE;

static_assert(TALK_HEAD_SIZE == 134);
static_assert(offsetof(CMD_GR_C_TableTalk, strTalkSize) == 130);
static_assert(TALK_MAX_VOICE == 16242);
