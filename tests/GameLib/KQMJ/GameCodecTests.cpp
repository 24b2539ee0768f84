// Game records as bytes: fixed byte vectors for the layouts, exact sizes on decode, and the
// MasterHandCard stream against truncation and lying counts.

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace KQMJ;

namespace {

// Copies the encoded record into a vector so that it can be compared with a plain byte list, size
// included.
template<typename Record>
std::vector<uint8_t> bytes_of(const Record& record)
{
    auto encoded = EncodeRecord(record);
    return std::vector<uint8_t>(encoded.begin(), encoded.end());
}

// Writes the low byte first whatever the host's byte order, so the expected layouts don't depend
// on the machine. It doesn't check bounds: offset + width must stay within the vector.
void put_le(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Record fields are packed: compare copies (unary +), never references into the record.

} // namespace

TEST(GameCodec, client_requests_encode_to_their_wire_bytes)
{
    EXPECT_EQ(bytes_of(CMD_C_OutCard { 0x15 }), (std::vector<uint8_t> { 0x15 }));
    // The mask takes four bytes straight after the one-byte first field, with no padding: 0x200
    // becomes 00 02 00 00, and the card follows at offset 5.
    EXPECT_EQ(bytes_of(OperateCardRequest { 1, ACT_CS_GANG, 0x13 }), (std::vector<uint8_t> { 0x01, 0x00, 0x02, 0x00, 0x00, 0x13 }));
    EXPECT_EQ(bytes_of(CMD_C_XiaoHu { ACT_XIAO_HU, 0 }), (std::vector<uint8_t> { 0x20, 0, 0, 0, 0 }));
    EXPECT_EQ(bytes_of(CMD_C_UseHaiDi { 1 }), (std::vector<uint8_t> { 1, 0, 0, 0 }));
    EXPECT_EQ(bytes_of(CMD_C_GameOption { 3, 7 }), (std::vector<uint8_t> { 3, 7 }));
    EXPECT_EQ(bytes_of(CMD_C_MasterBirdCount { MASTER_NO_BIRD }), (std::vector<uint8_t> { 255 }));
    // Eight bytes: the kind 0x100 in four, the centre card, a one-byte flag, and a last field of
    // two bytes, which is why 3 is followed by 0.
    EXPECT_EQ(bytes_of(CMD_WeaveItem { ACT_BU, 0x27, 1, 3 }), (std::vector<uint8_t> { 0x00, 0x01, 0, 0, 0x27, 1, 3, 0 }));
}

TEST(GameCodec, server_records_decode_fields_from_their_offsets)
{
    std::vector<uint8_t> out_card { 0x02, 0x00, 0x15 };
    CMD_S_OutCard discard {};
    ASSERT_TRUE(DecodeRecord(out_card.data(), out_card.size(), discard));
    EXPECT_EQ(+discard.outChair, 2);
    EXPECT_EQ(+discard.outCard, 0x15);

    // Only a few bytes are set and the rest stay zero, so a field read from a wrong offset shows
    // up as a wrong value. The cards start at 12, which puts cards[12] at 24.
    std::vector<uint8_t> start(70, 0);
    put_le(start, 4, 3, 2);
    put_le(start, 8, ACT_HU | ACT_GANG, 4);
    start[12] = 0x01;
    start[24] = 0x29;
    start[68] = 55;
    start[69] = 1;
    CMD_S_GameStart game_start {};
    ASSERT_TRUE(DecodeRecord(start.data(), start.size(), game_start));
    EXPECT_EQ(+game_start.bankerChair, 3);
    EXPECT_EQ(+game_start.actionMask, ACT_HU | ACT_GANG);
    EXPECT_EQ(+game_start.cards[0], 0x01);
    EXPECT_EQ(+game_start.cards[12], 0x29);
    EXPECT_EQ(+game_start.leftCardCount, 55);
    EXPECT_EQ(+game_start.xiaoHuPhase, 1);

    std::vector<uint8_t> end(422, 0);
    put_le(end, 60 + 2 * 3, 1, 2);
    put_le(end, 100 + 4 * 2, 0x4000, 4);
    // Negative scores travel as 64-bit two's complement. The cast keeps the bit pattern, and
    // decoding must bring back -12 rather than a huge positive number.
    put_le(end, 148 + 8 * 1, static_cast<uint64_t>(-12), 8);
    put_le(end, 204, static_cast<uint64_t>(-5), 8);
    end[274 + 2] = 1;
    // Weaves take 8 bytes each, four to a chair, so weaves[2][0] starts at 278 + 8 * 8 = 342 and
    // its centre card is at 346. The whole block is 4 * 4 * 8 = 128 bytes long, which puts the
    // bird cards at 406.
    put_le(end, 278 + 8 * (2 * 4 + 0), ACT_PENG, 4);
    end[278 + 8 * (2 * 4 + 0) + 4] = 0x33;
    end[406 + 9] = 0x19;
    end[420] = 10;
    end[421] = 2;
    CMD_S_GameEnd game_end {};
    ASSERT_TRUE(DecodeRecord(end.data(), end.size(), game_end));
    EXPECT_EQ(+game_end.provideChair[3], 1);
    EXPECT_EQ(+game_end.huRightC[2], 0x4000u);
    EXPECT_EQ(+game_end.totalScore[1], -12);
    EXPECT_EQ(+game_end.gangScore[0], -5);
    EXPECT_EQ(+game_end.weaveCount[2], 1);
    EXPECT_EQ(+game_end.weaves[2][0].weaveKind, ACT_PENG);
    EXPECT_EQ(+game_end.weaves[2][0].centerCard, 0x33);
    EXPECT_EQ(+game_end.birdCards[9], 0x19);
    EXPECT_EQ(+game_end.birdCount, 10);
    EXPECT_EQ(+game_end.birdHitTotal, 2);

    std::vector<uint8_t> play(429, 0);
    put_le(play, 10, INVALID_CHAIR, 2);
    // The last discard of the last chair: 37 + 180 + 59 = 276, directly before the hand count at
    // 277. Picking last elements shows that the arrays have their full length.
    play[37 + 60 * 3 + 59] = 0x07;
    play[277] = 14;
    play[278 + 13] = 0x35;
    play[293 + 1] = 4;
    play[297 + 8 * (1 * 4 + 3) + 4] = 0x18;
    // The last byte of the record: the weaves end at 297 + 128 = 425, and the four one-byte flags
    // fill 425 to 428.
    play[428] = 1;
    CMD_S_StatusPlay status {};
    ASSERT_TRUE(DecodeRecord(play.data(), play.size(), status));
    EXPECT_EQ(+status.currentChair, INVALID_CHAIR);
    EXPECT_EQ(+status.discardCards[3][59], 0x07);
    EXPECT_EQ(+status.handCount, 14);
    EXPECT_EQ(+status.handCards[13], 0x35);
    EXPECT_EQ(+status.weaveCount[1], 4);
    EXPECT_EQ(+status.weaves[1][3].centerCard, 0x18);
    EXPECT_EQ(+status.hasCSGang[3], 1);
}

TEST(GameCodec, a_message_of_another_length_is_not_the_record)
{
    std::vector<uint8_t> bytes(71, 0xAB);
    CMD_S_GameStart start {};
    // The buffer really holds 71 bytes, so only the stated size decides. One byte too few and one
    // too many are both refused, and just 70 is accepted.
    for (size_t size : { size_t { 0 }, size_t { 69 }, size_t { 71 } }) {
        EXPECT_FALSE(DecodeRecord(bytes.data(), size, start)) << size;
        EXPECT_EQ(+start.bankerChair, 0) << "a refused decode leaves the record alone";
    }
    EXPECT_TRUE(DecodeRecord(bytes.data(), 70, start));
    MasterLeftCard left {};
    // Here the size is right but there is no data, which must be refused without reading.
    EXPECT_FALSE(DecodeRecord(nullptr, sizeof left, left));
}

TEST(GameCodec, each_server_sub_command_names_its_record_size)
{
    // A size of 0 means that no fixed record belongs to the number. The master hand cards give 0
    // because their length varies and they have a stream decoder of their own.
    const std::pair<uint16_t, size_t> table[] = {
        { SUB_S_GAME_START, 70 }, { SUB_S_OUT_CARD, 3 },     { SUB_S_SEND_CARD, 18 },        { SUB_S_SEND_CARD_CSGANG, 9 },
        { SUB_S_OPERATE_NOTIFY, 12 }, { SUB_S_OPERATE_RESULT, 9 }, { SUB_S_GAME_END, 422 },   { SUB_S_TRUSTEE, 3 },
        { SUB_S_CHI_HU, 15 },    { SUB_S_GANG_SCORE, 35 },   { SUB_S_OUT_CARD_CSGANG, 4 },   { SUB_S_XIAO_HU, 21 },
        { SUB_S_GAME_END_LAST_CARD, 109 }, { SUB_S_USE_HAIDI, 2 }, { SUB_S_MASTER_LEFTCARD, 35 }, { SUB_S_GAME_OPTIONS, 2 },
        { SUB_S_MASTER_HANDCARD, 0 }, { 109, 0 }, { 1, 0 },
    };
    for (auto [sub, size] : table)
        EXPECT_EQ(ServerRecordSize(sub), size) << sub;
}

TEST(GameCodec, master_hand_cards_stream_round_trips)
{
    // The hands include an empty one and a full one of 14, so a length of zero must survive the
    // trip without shifting the hands after it.
    const std::vector<MasterHandCardInfo> hands {
        { 0, { 0x01, 0x02, 0x35 } }, { 1, {} }, { 2, std::vector<uint8_t>(14, 0x19) }, { 3, { 0x31 } },
    };
    std::vector<uint8_t> bytes = EncodeMasterHandCard(hands);
    // Four bytes of hand count, then eight per hand for chair and card count, then the cards: 4 +
    // 32 + 18 = 54.
    ASSERT_EQ(bytes.size(), 4u + 4 * 8 + 3 + 14 + 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 15),
              (std::vector<uint8_t> { 4, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x01, 0x02, 0x35 }));
    std::vector<MasterHandCardInfo> decoded;
    ASSERT_TRUE(DecodeMasterHandCard(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(decoded, hands);
}

TEST(GameCodec, master_hand_cards_stream_refuses_what_is_cut_short_or_lies)
{
    const std::vector<MasterHandCardInfo> hands { { 0, { 0x01 } }, { 3, { 0x02, 0x03 } } };
    const std::vector<uint8_t> bytes = EncodeMasterHandCard(hands);
    // Different from the encoded hands, so a decode that fails halfway after writing something
    // would be noticed.
    const std::vector<MasterHandCardInfo> untouched { { 9, { 9 } } };

    // Every cut, read from a buffer of exactly that size so a read past it would be caught.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        std::vector<MasterHandCardInfo> decoded = untouched;
        EXPECT_FALSE(DecodeMasterHandCard(cut.data(), cut.size(), decoded)) << size;
        EXPECT_EQ(decoded, untouched);
    }

    // All the hands decode here, but one byte is left over; the decoder must use up the input
    // exactly.
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    std::vector<uint8_t> huge_count = bytes;
    put_le(huge_count, 0, 0xFFFFFFFF, 4);
    std::vector<uint8_t> huge_vector = bytes;
    // Offset 8 is the first hand's card count, after the four bytes of hand count and the four of
    // its chair.
    put_le(huge_vector, 8, 0x7FFFFFFF, 4);
    for (const auto& lie : { trailing, huge_count, huge_vector }) {
        std::vector<MasterHandCardInfo> decoded = untouched;
        EXPECT_FALSE(DecodeMasterHandCard(lie.data(), lie.size(), decoded));
        EXPECT_EQ(decoded, untouched);
    }

    // A count of zero is a valid stream. The result replaces what the vector held before instead
    // of being added to it.
    std::vector<uint8_t> none { 0, 0, 0, 0 };
    std::vector<MasterHandCardInfo> decoded = untouched;
    EXPECT_TRUE(DecodeMasterHandCard(none.data(), none.size(), decoded));
    EXPECT_TRUE(decoded.empty());
}
