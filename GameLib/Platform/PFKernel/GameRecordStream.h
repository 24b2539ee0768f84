#pragma once
// The records of the game-record conversation (main 3, subs 550 and 551): the list of a player's
// rooms and the detail of one room with its hands. They travel as whole datastream payloads;
// each record's StreamValue(stream, write) defines its format in both directions (write true
// pushes the fields in the order below, write false pops them into the record).
//
// Reading is bounded by the stream: a count larger than what follows appends only the records
// that are there, and a short stream leaves the missing fields as they were.

#include "GameLib/Platform/PFDefine/datastream.h"

#include <cstdint>
#include <string>
#include <vector>

// When a room or hand was played: 16 raw bytes on the wire, eight unsigned 16-bit values.
struct tagRecordTime {
    std::uint16_t wYear { 0 };
    std::uint16_t wMonth { 0 };
    std::uint16_t wDayOfWeek { 0 }; // 0 = Sunday
    std::uint16_t wDay { 0 };
    std::uint16_t wHour { 0 };
    std::uint16_t wMinute { 0 };
    std::uint16_t wSecond { 0 };
    std::uint16_t wMilliseconds { 0 };

    static constexpr int kWireSize = 16;
    void StreamValue(datastream& stream, bool write);
    bool operator==(const tagRecordTime&) const = default;
};

// One hand of a room.
struct tagPrivateRandRecordChild {
    int spareInt { 0 };
    int childId { 0 };              // starts the hand's replay
    std::vector<int> scores;        // per player, in seat order
    datastream replay;              // a KQMJGameRecord stream (KQMJGameRecord.h)
    tagRecordTime playTime;
    std::string spareText;
    unsigned int spareValue1 { 0 };
    unsigned int spareValue2 { 0 };

    void StreamValue(datastream& stream, bool write);
};

// One room.
struct tagPrivateRandTotalRecord {
    int roomNum { 0 };
    std::vector<int> userIds;
    std::vector<std::string> nickNames; // GBK
    std::vector<int> scores;            // totals per player
    tagRecordTime playTime;
    std::vector<tagPrivateRandRecordChild> children; // int count, then the hands
    int recordId { 0 };
    std::string spareText;
    unsigned int spareValue1 { 0 };
    unsigned int spareValue2 { 0 };

    void StreamValue(datastream& stream, bool write);
};

// A player's rooms, in the server's order.
struct tagPrivateRandTotalRecordList {
    unsigned int spareValue { 0 };
    std::vector<tagPrivateRandTotalRecord> records; // int count, then the rooms

    void StreamValue(datastream& stream, bool write);
};

// Writes an int count and each record, or reads them (appending to `records`). Reading stops at
// the end of the stream or at a tail no record can be read from, and a negative count reads
// nothing.
template<typename Record>
void StreamRecords(datastream& stream, bool write, std::vector<Record>& records)
{
    if (write) {
        stream.pushValue(static_cast<int>(records.size()));
        for (Record& record : records)
            record.StreamValue(stream, true);
        return;
    }
    int count = 0;
    if (!stream.popValue(count))
        return;
    for (int i = 0; i < count && !stream.empty(); ++i) {
        std::size_t left = stream.size();
        Record record;
        record.StreamValue(stream, false);
        // A tail too short for the record's first field is never read: without this, a huge
        // count over 1 to 3 stray bytes would append empty records until memory runs out.
        if (stream.size() == left)
            break;
        records.push_back(std::move(record));
    }
}
