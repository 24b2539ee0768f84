// The game-record replies: a player's rooms (3,550) and one room with its hands (3,551), each a
// whole stream that must fit one packet.

#include "server/logon/LogonReplies.h"

#include "server/logon/GbkText.h"

#include "engine/core/Log.h"

#include <cstring>

namespace kqsrv::replies {

namespace {

Bytes bytes_of(const datastream& stream)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.data());
    return Bytes(begin, begin + stream.size());
}

tagPrivateRandRecordChild wire_hand(const StoredHand& hand)
{
    tagPrivateRandRecordChild child;
    child.spareInt = hand.spare_int;
    child.childId = hand.child_id;
    child.scores = hand.scores;
    child.replay = hand.replay;
    child.playTime = hand.played;
    child.spareText = text::to_gbk(hand.spare_text);
    child.spareValue1 = hand.spare_value1;
    child.spareValue2 = hand.spare_value2;
    return child;
}

// Measures a hand by streaming it into a scratch stream, since its length varies with the replay
// and the texts.
std::size_t streamed_size(tagPrivateRandRecordChild& child)
{
    datastream stream;
    child.StreamValue(stream, true);
    return stream.size();
}

} // namespace

// The user ids, nicknames and scores are parallel lists: index i is the same player in all three,
// so each must get one entry per player. Without hands `children` stays empty, which room_list
// relies on and room_detail uses as its starting point.
tagPrivateRandTotalRecord wire_room(const StoredRoom& room, bool with_hands)
{
    tagPrivateRandTotalRecord record;
    record.roomNum = room.room_num;
    for (const FinishedRoomPlayer& player : room.players) {
        record.userIds.push_back(static_cast<int>(player.user_id));
        record.nickNames.push_back(text::to_gbk(player.nickname));
        record.scores.push_back(player.total_score);
    }
    record.playTime = room.played;
    if (with_hands) {
        for (const StoredHand& hand : room.hands)
            record.children.push_back(wire_hand(hand));
    }
    record.recordId = room.record_id;
    record.spareText = text::to_gbk(room.spare_text);
    record.spareValue1 = room.spare_value1;
    record.spareValue2 = room.spare_value2;
    return record;
}

// Packs whole rooms until the next one would pass `max_bytes`. If not even the first fits, the
// reply is still a list, with a count of 0, and `omitted` reports all rooms.
Bytes room_list(const std::vector<StoredRoom>& rooms, std::size_t max_bytes, std::size_t* omitted)
{
    // The list's own fields: the spare value, then the room count (patched below).
    datastream stream;
    stream.pushValue(0u);
    stream.pushValue(0);
    int count = 0;
    for (const StoredRoom& room : rooms) {
        datastream one;
        wire_room(room, false).StreamValue(one, true);
        if (stream.size() + one.size() > max_bytes)
            break; // rooms come newest first: what is left out is the oldest
        stream.insert(stream.end(), one.begin(), one.end());
        ++count;
    }
    // The count is known only now, so it is written over the placeholder at bytes 4 to 7, lowest
    // byte first: 300 rooms give 2c 01 00 00.
    auto bits = static_cast<std::uint32_t>(count);
    for (int i = 0; i < 4; ++i)
        stream[4 + static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
    if (omitted)
        *omitted = rooms.size() - static_cast<std::size_t>(count);
    return bytes_of(stream);
}

// Returns nothing when the room does not fit even without hands, and `omitted` is then left
// untouched. Otherwise the oldest hands are dropped as needed. With a bare size of 100, hands of
// 40 each and a limit of 200, the total goes 140, 180, and the next hand would make 220, so two
// are kept.
std::optional<Bytes> room_detail(const StoredRoom& room, std::size_t max_bytes, std::size_t* omitted)
{
    tagPrivateRandTotalRecord record = wire_room(room, false);
    std::size_t total;
    {
        datastream bare;
        record.StreamValue(bare, true);
        total = bare.size();
    }
    if (total > max_bytes)
        return std::nullopt;
    // Newest hands first, as many as fit; then back into play order.
    std::vector<tagPrivateRandRecordChild> kept;
    for (auto it = room.hands.rbegin(); it != room.hands.rend(); ++it) {
        tagPrivateRandRecordChild child = wire_hand(*it);
        std::size_t size = streamed_size(child);
        if (total + size > max_bytes)
            break;
        total += size;
        kept.push_back(std::move(child));
    }
    if (omitted)
        *omitted = room.hands.size() - kept.size();
    // `kept` runs from newest to oldest, so walking it backwards restores play order. The hands
    // are moved out of it, which is why `omitted` is worked out beforehand from its size.
    record.children.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
    datastream stream;
    record.StreamValue(stream, true);
    return bytes_of(stream);
}

} // namespace kqsrv::replies
