/*
 * Defines the wire order of a hand's replay, with one StreamValue per type for both directions.
 * StreamRecords writes each count and calls the StreamValue of every element.
 */
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"

#include "GameLib/Platform/PFKernel/GameRecordStream.h"

void KQMJGameRecordOperateResult::StreamValue(datastream& stream, bool write)
{
    // Packed fields cannot bind to references: go through locals.
    unsigned char kind = stepKind;
    unsigned short a = chairA;
    unsigned short b = chairB;
    unsigned int code = operateCode;
    unsigned char value = card;
    StreamField(stream, write, kind);
    StreamField(stream, write, a);
    StreamField(stream, write, b);
    StreamField(stream, write, code);
    StreamField(stream, write, value);
    // The locals started as copies of the fields, so a value the stream did not supply is written
    // back unchanged.
    if (!write) {
        stepKind = kind;
        chairA = a;
        chairB = b;
        operateCode = code;
        card = value;
    }
}

void KQMJGameRecordPlayer::StreamValue(datastream& stream, bool write)
{
    StreamField(stream, write, userID);
    StreamField(stream, write, headText);
    StreamField(stream, write, nickName);
    StreamField(stream, write, cards);
}

void KQMJGameRecord::StreamValue(datastream& stream, bool write)
{
    // An empty vector still writes its count of 0; the reader needs it to find the steps.
    StreamRecords(stream, write, players);
    StreamRecords(stream, write, steps);
    StreamField(stream, write, value1);
    StreamField(stream, write, value2);
}
