/*
 * Builds the probe's output lines from the client's records and writes them to standard output.
 * Each line function starts a JsonLine, chains add calls in the order the members are to appear,
 * and takes the text with str(), which closes the object. Text values pass through valid_utf8 on
 * their way to the writer, while member names and add_raw values go in as given. room_line nests
 * one level deeper: it finishes a JsonLine for each hand, joins them into an array by hand and
 * hands that over through add_raw.
 */
#include "tools/kqmj-probe/ProbeJson.h"

#include "Bridge/WebSafety.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "GameLib/Platform/PFKernel/ServerText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

namespace kqprobe {

namespace {

// Length of the well-formed UTF-8 character at the front of `text`, or 0 when it is not one.
std::size_t utf8_character(std::string_view text)
{
    // Plain char may be signed, and then a byte such as 0xE4 would compare as negative in the
    // range tests below. The text must not be empty, since byte(0) is read at once; valid_utf8
    // calls this only while bytes remain.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // Lead bytes outside these ranges leave length at 0: 0x80 to 0xBF are continuation bytes, 0xC0
    // and 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A character cut off by the end of the text is refused here, before the loop below could read
    // past the end.
    if (length == 0 || text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90)
        || (lead == 0xF4 && byte(1) > 0x8F))
        return 0;
    return length;
}

// A text that failed its GBK conversion is kept as the server sent it (the missions' rule), and
// those bytes would make the line unreadable JSON: each byte that starts no UTF-8 character
// becomes U+FFFD.
std::string valid_utf8(std::string_view text)
{
    std::string out;
    // Only a starting size: a replaced byte grows to the three bytes of U+FFFD, so the result can
    // be longer than the input.
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = utf8_character(text);
        // Only one byte is dropped on a failure, so that a good character right behind it is still
        // found. The bytes C4 E3 give two replacements: C4 wants a continuation byte and E3 is
        // none, then E3 stands alone and is too short. In 41 FF 42 only the middle byte is
        // replaced.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace

// Kept out of the header so that its users need not include RapidJSON. The buffer must stay
// declared before the writer, which is constructed with a reference to it.
struct JsonLine::Impl {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer { buffer };

    void key(std::string_view name) { writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size())); }
    void text(std::string_view value)
    {
        // The checked copy has to outlive the String call, which reads it through a bare pointer
        // and a length.
        std::string checked = valid_utf8(value);
        writer.String(checked.data(), static_cast<rapidjson::SizeType>(checked.size()));
    }
};

// Opens the object and writes "result" straight away, which is what puts it first in every line,
// the nested hand objects included.
JsonLine::JsonLine(std::string_view result)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->writer.StartObject();
    add("result", result);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
JsonLine::~JsonLine() = default;

JsonLine& JsonLine::add(std::string_view name, std::string_view text)
{
    m_impl->key(name);
    m_impl->text(text);
    return *this;
}

// Integers of other types must be cast by the caller: they convert equally well to std::int64_t
// and to bool, so an uncast call would be ambiguous. That is why the line functions below are full
// of casts.
JsonLine& JsonLine::add(std::string_view name, std::int64_t value)
{
    m_impl->key(name);
    m_impl->writer.Int64(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, bool value)
{
    m_impl->key(name);
    m_impl->writer.Bool(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, const std::vector<int>& values)
{
    m_impl->key(name);
    m_impl->writer.StartArray();
    for (int value : values)
        m_impl->writer.Int(value);
    m_impl->writer.EndArray();
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, const std::vector<std::string>& texts)
{
    m_impl->key(name);
    m_impl->writer.StartArray();
    for (const std::string& text : texts)
        m_impl->text(text);
    m_impl->writer.EndArray();
    return *this;
}

// RawValue copies the text unchecked, so the caller answers for its being one complete JSON value.
// The first byte alone decides the type told to the writer: '[' means an array, anything else,
// empty text included, an object.
JsonLine& JsonLine::add_raw(std::string_view name, std::string_view json)
{
    m_impl->key(name);
    m_impl->writer.RawValue(json.data(), json.size(),
        !json.empty() && json.front() == '[' ? rapidjson::kArrayType : rapidjson::kObjectType);
    return *this;
}

// Closes the object on the first call only. Once the root object is closed IsComplete is true, so
// a second call returns the same text again. No member can be added after the first call.
std::string JsonLine::str()
{
    if (!m_impl->writer.IsComplete())
        m_impl->writer.EndObject();
    return std::string(m_impl->buffer.GetString(), m_impl->buffer.GetSize());
}

namespace {

// Formats the fields with zero padding and does not check that they form a date: a zeroed time
// becomes "0000-00-00 00:00:00". The result sorts by time as plain text while the year has four
// digits.
std::string time_text(const tagRecordTime& time)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
        time.wMinute, time.wSecond);
    return text;
}

} // namespace

// The nickname is taken without server_text::to_utf8, unlike in account_info_line; any bytes that
// are not UTF-8 would come out as U+FFFD.
std::string user_data_line(const tagGlobalUserData& user)
{
    return JsonLine("user")
        .add("userId", static_cast<std::int64_t>(user.dwUserID))
        .add("gameId", static_cast<std::int64_t>(user.dwGameID))
        .add("accounts", web_safety::mask_secret(text_field::read(user.szAccounts)))
        .add("nickname", text_field::read(user.szNickName))
        .add("gender", static_cast<std::int64_t>(user.cbGender))
        .add("faceId", static_cast<std::int64_t>(user.wFaceID))
        .add("score", static_cast<std::int64_t>(user.lUserScore))
        .add("insure", static_cast<std::int64_t>(user.lUserInsure))
        .add("spreaderId", static_cast<std::int64_t>(user.dwSpreaderID))
        .add("keptValue", static_cast<std::int64_t>(user.dwKeptValue))
        .add("keptFlag", static_cast<std::int64_t>(user.cbKeptFlag))
        .str();
}

std::string kind_line(CGameKindItem& kind)
{
    const tagGameKind& record = kind.m_GameKind;
    return JsonLine("kind")
        .add("kindId", static_cast<std::int64_t>(record.kindId))
        .add("sortId", static_cast<std::int64_t>(record.sortId))
        .add("name", server_text::to_utf8(text_field::read(record.kindName)))
        .str();
}

// kindId is copied from the server's own record, whether or not the kind is known. kindKnown tells
// if the item is also linked to a kind item.
std::string server_line(CGameServerItem& server)
{
    const tagGameServer& record = server.m_GameServer;
    return JsonLine("server")
        .add("serverId", static_cast<std::int64_t>(record.serverId))
        .add("kindId", static_cast<std::int64_t>(record.kindId))
        .add("sortId", static_cast<std::int64_t>(record.sortId))
        .add("serverType", static_cast<std::int64_t>(record.serverType))
        .add("privateRoom", server.IsPrivateRoom())
        .add("matchRoom", server.IsMatchRoom())
        .add("address", text_field::read(record.serverAddr))
        .add("port", static_cast<std::int64_t>(record.serverPort))
        .add("baseScore", static_cast<std::int64_t>(record.baseScore))
        .add("onlineCount", static_cast<std::int64_t>(record.onlineCount))
        .add("name", server_text::to_utf8(text_field::read(record.serverName)))
        .add("kindKnown", server.m_pGameKindItem != nullptr)
        .str();
}

std::string profile_line(const TAG_UserIndividual& profile)
{
    return JsonLine("profile")
        .add("userId", static_cast<std::int64_t>(profile.dwUserID))
        .add("starTotal", static_cast<std::int64_t>(profile.dwStarTotal))
        .add("starCount", static_cast<std::int64_t>(profile.dwStarCount))
        .add("ip", text_field::read(profile.szUserIP))
        .add("headHttp", text_field::read(profile.szHeadHttp))
        .add("channel", text_field::read(profile.szUserChannel))
        .add("location", text_field::read(profile.szUserGps))
        .str();
}

std::string account_info_line(const CMD_GP_UserAccountInfo& info)
{
    return JsonLine("account")
        .add("userId", static_cast<std::int64_t>(info.userId))
        .add("gameId", static_cast<std::int64_t>(info.gameId))
        .add("accounts", web_safety::mask_secret(text_field::read(info.accounts)))
        .add("nickname", server_text::to_utf8(text_field::read(info.nickName)))
        .add("ip", text_field::read(info.userIp))
        .add("gender", static_cast<std::int64_t>(info.gender))
        .add("faceId", static_cast<std::int64_t>(info.faceId))
        .add("score", static_cast<std::int64_t>(info.userScore))
        .add("insure", static_cast<std::int64_t>(info.userInsure))
        .add("spreaderId", static_cast<std::int64_t>(info.spreaderId))
        .str();
}

// Writes one room with its hands nested inside; `result` lets the caller choose the kind of line.
// Of each hand's replay only the size in bytes is given, not the content.
std::string room_line(std::string_view result, const tagPrivateRandTotalRecord& room)
{
    std::vector<std::string> nicknames;
    for (const std::string& nickname : room.nickNames)
        nicknames.push_back(server_text::to_utf8(nickname));
    JsonLine line(result);
    line.add("recordId", static_cast<std::int64_t>(room.recordId))
        .add("roomNum", static_cast<std::int64_t>(room.roomNum))
        .add("playTime", time_text(room.playTime))
        .add("userIds", room.userIds)
        .add("nicknames", nicknames)
        .add("scores", room.scores);
    std::string hands = "[";
    for (const tagPrivateRandRecordChild& hand : room.children) {
        // A size above 1 means something already follows the opening bracket, so the comma goes
        // between entries only. Two hands give [{...},{...}] and a room without hands gives [].
        if (hands.size() > 1)
            hands += ",";
        JsonLine entry("hand");
        entry.add("childId", static_cast<std::int64_t>(hand.childId))
            .add("playTime", time_text(hand.playTime))
            .add("scores", hand.scores)
            .add("replayBytes", static_cast<std::int64_t>(hand.replay.size()));
        hands += entry.str();
    }
    hands += "]";
    line.add_raw("hands", hands);
    return line.str();
}

void print_line(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Standard output is fully buffered when it goes to a pipe, so without the flush a reader
    // would get lines late and in blocks.
    std::fflush(stdout);
}

} // namespace kqprobe
