/*
 * Moves game records between memory and a datastream. One StreamValue per type serves both
 * directions, so the order of its statements is the wire format. The list streams its rooms and a
 * room its hands through StreamRecords, while a hand carries its replay as a nested stream that is
 * not interpreted here.
 */
#include "GameLib/Platform/PFKernel/GameRecordStream.h"

#include <array>

void tagRecordTime::StreamValue(datastream& stream, bool write)
{
    // Wire order for both directions: the day of the week stands before the day.
    std::uint16_t* fields[] = { &wYear, &wMonth, &wDayOfWeek, &wDay, &wHour, &wMinute, &wSecond, &wMilliseconds };
    if (write) {
        for (std::uint16_t* field : fields)
            stream.pushValue(static_cast<unsigned short>(*field));
        return;
    }
    // All 16 bytes or nothing, like any raw field of a stream.
    std::array<unsigned char, kWireSize> raw {};
    if (!stream.popValue(raw.data(), kWireSize))
        return;
    // Low byte first: the raw bytes E8 07 give 0x07E8, the year 2024.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
}

void tagPrivateRandRecordChild::StreamValue(datastream& stream, bool write)
{
    StreamField(stream, write, spareInt);
    StreamField(stream, write, childId);
    StreamField(stream, write, scores);
    if (write)
        stream.pushValueData(replay);
    else
        stream.popValueData(replay);
    playTime.StreamValue(stream, write);
    StreamField(stream, write, spareText);
    StreamField(stream, write, spareValue1);
    StreamField(stream, write, spareValue2);
}

void tagPrivateRandTotalRecord::StreamValue(datastream& stream, bool write)
{
    StreamField(stream, write, roomNum);
    StreamField(stream, write, userIds);
    StreamField(stream, write, nickNames);
    StreamField(stream, write, scores);
    playTime.StreamValue(stream, write);
    StreamRecords(stream, write, children);
    StreamField(stream, write, recordId);
    StreamField(stream, write, spareText);
    StreamField(stream, write, spareValue1);
    StreamField(stream, write, spareValue2);
}

void tagPrivateRandTotalRecordList::StreamValue(datastream& stream, bool write)
{
    StreamField(stream, write, spareValue);
    // Reading appends, so reading into a list that already holds rooms keeps those in front of the
    // new ones.
    StreamRecords(stream, write, records);
}
