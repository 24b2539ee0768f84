// The table's records against bytes made by the independent game peer (tools/game-peer): the
// module's codec must read the peer's records and requests as the peer meant them, our builders
// must make the peer's bytes from the same inputs, and the peer's requests must play at our table
// on the peer's stacked wall. The inputs are those of tools/game-peer/table_vectors.py.

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "server/game/rules/Table.h"
#include "server/game/rules/TableMessages.h"
#include "tests/server/game/TableFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kqmj::rules {

namespace {

#include "tests/server/game/TablePeerVectors.inc"

using namespace KQMJ;

// Unlike decode() in the fixtures, this reports a refused record as a test failure with its size.
// The check is not fatal, so the zero-initialised record is still returned and the caller's field
// checks run on.
template <typename Record>
Record decoded(const std::vector<uint8_t>& bytes)
{
    Record record {};
    EXPECT_TRUE(DecodeRecord(bytes.data(), bytes.size(), record)) << bytes.size() << " bytes";
    return record;
}

// Gives the complete bytes of a record, so comparing them with the peer's also covers the fields a
// test left at zero.
template <typename Record>
std::vector<uint8_t> rebuilt(const Record& record)
{
    return bytes_of(record);
}

// Copies the used part of a fixed array out of a record, so it can be compared with a plain list.
// The caller must keep n within the array; several calls pass the count field of the same record.
std::vector<uint8_t> prefix(const uint8_t* data, std::size_t n)
{
    // Two pointers do not convert to uint8_t, so the braces pick the vector's iterator constructor
    // and not a list of two bytes.
    return { data, data + n };
}

} // namespace

// Compares lengths before any content, since a field of the wrong width would shift whatever
// follows it.
TEST(TablePeerVectors, every_record_has_the_size_the_peer_gives_its_sub_command)
{
    // Holds pointers, so the vectors are not copied into the table. The master's hand record is
    // not listed, because its length varies with the hands in it.
    const std::pair<uint16_t, const std::vector<uint8_t>*> records[] {
        { SUB_S_GAME_START, &kPeerGameStart },
        { SUB_S_OUT_CARD, &kPeerOutCard },
        { SUB_S_SEND_CARD, &kPeerSendCard },
        { SUB_S_SEND_CARD_CSGANG, &kPeerSendCardCSGang },
        { SUB_S_OPERATE_NOTIFY, &kPeerOperateNotify },
        { SUB_S_OPERATE_RESULT, &kPeerOperateResult },
        { SUB_S_GAME_END, &kPeerGameEnd },
        { SUB_S_TRUSTEE, &kPeerTrustee },
        { SUB_S_CHI_HU, &kPeerChiHu },
        { SUB_S_OUT_CARD_CSGANG, &kPeerOutCardCSGang },
        { SUB_S_XIAO_HU, &kPeerXiaoHu },
        { SUB_S_GAME_END_LAST_CARD, &kPeerLastCard },
        { SUB_S_USE_HAIDI, &kPeerUseHaiDi },
        { SUB_S_MASTER_LEFTCARD, &kPeerMasterLeft },
        { SUB_S_GAME_OPTIONS, &kPeerGameOptions },
    };
    for (const auto& [sub, bytes] : records)
        EXPECT_EQ(ServerRecordSize(sub), bytes->size()) << "sub " << sub;
    // The two scenes are compared by the size of their structs, not through the lookup by sub
    // command.
    EXPECT_EQ(sizeof(CMD_S_StatusPlay), kPeerStatusPlay.size());
    EXPECT_EQ(sizeof(CMD_S_StatusFree), kPeerStatusFree.size());
}

// Reads the peer's bytes through our structs. The values mostly differ from field to field, so two
// swapped fields are noticed and not just a wrong length.
TEST(TablePeerVectors, the_peers_server_records_read_as_it_meant_them)
{
    auto start = decoded<CMD_S_GameStart>(kPeerGameStart);
    EXPECT_EQ(testing::v(start.bankerChair), 1);
    EXPECT_EQ(testing::v(start.currentChair), 1);
    EXPECT_EQ(testing::v(start.actionMask), 0u);
    // The record's tile array is compared over the 13 dealt tiles.
    EXPECT_EQ(prefix(start.cards, 13),
        (std::vector<uint8_t> { 0x01, 0x02, 0x03, 0x05, 0x11, 0x12, 0x13, 0x19, 0x21, 0x25, 0x27, 0x35, 0x35 }));
    EXPECT_EQ(testing::v(start.leftCardCount), 60);
    EXPECT_EQ(testing::v(start.xiaoHuPhase), 0);

    auto out = decoded<CMD_S_OutCard>(kPeerOutCard);
    EXPECT_EQ(testing::v(out.outChair), 2);
    EXPECT_EQ(testing::v(out.outCard), 0x17);

    auto draw = decoded<CMD_S_SendCard>(kPeerSendCard);
    EXPECT_EQ(testing::v(draw.card), 0x23);
    EXPECT_EQ(testing::v(draw.actionMask), ACT_HU | ACT_GANG);
    EXPECT_EQ(testing::v(draw.currentChair), 3);
    EXPECT_EQ(testing::v(draw.actionCard), 0x23);

    auto reveal = decoded<CMD_S_SendCard_CSGang>(kPeerSendCardCSGang);
    EXPECT_EQ(testing::v(reveal.card1), 0x14);
    EXPECT_EQ(testing::v(reveal.card2), 0x26);
    EXPECT_EQ(testing::v(reveal.actionMask), ACT_HU);
    EXPECT_EQ(testing::v(reveal.chair), 0);

    auto notify = decoded<CMD_S_OperateNotify>(kPeerOperateNotify);
    EXPECT_EQ(testing::v(notify.actionMask), ACT_PENG | ACT_GANG);
    EXPECT_EQ(testing::v(notify.actionCard), 0x09);

    auto result = decoded<CMD_S_OperateResult>(kPeerOperateResult);
    EXPECT_EQ(testing::v(result.operateChair), 1);
    EXPECT_EQ(testing::v(result.provideChair), 3);
    EXPECT_EQ(testing::v(result.operateCode), ACT_PENG);
    EXPECT_EQ(testing::v(result.operateCard), 0x09);

    auto trustee = decoded<CMD_S_Trustee>(kPeerTrustee);
    EXPECT_EQ(testing::v(trustee.trustee), 1);
    EXPECT_EQ(testing::v(trustee.chair), 3);

    auto hu = decoded<CMD_S_ChiHu>(kPeerChiHu);
    EXPECT_EQ(testing::v(hu.huChair), 1);
    EXPECT_EQ(testing::v(hu.provideChair), 1);
    EXPECT_EQ(testing::v(hu.huCard), 0x23);

    auto cs_out = decoded<CMD_S_OutCard_CSGang>(kPeerOutCardCSGang);
    EXPECT_EQ(testing::v(cs_out.outChair), 0);
    EXPECT_EQ(testing::v(cs_out.card1), 0x14);
    EXPECT_EQ(testing::v(cs_out.card2), 0x26);

    auto small = decoded<CMD_S_XiaoHu>(kPeerXiaoHu);
    EXPECT_EQ(testing::v(small.chair), 2);
    // Two rights set at once, the higher one beyond 16 bits, so a field that is too narrow would
    // lose it.
    EXPECT_EQ(testing::v(small.xiaoHuRight), 0x8000u | 0x10000u);
    // The tile at index 12 is the last one counted, and index 13 behind it must be zero. Together
    // they pin down where the list ends.
    EXPECT_EQ(testing::v(small.cardCount), 13);
    EXPECT_EQ(testing::v(small.cards[12]), 0x19);
    EXPECT_EQ(testing::v(small.cards[13]), 0);

    auto last = decoded<CMD_S_GameEnd_LastCard>(kPeerLastCard);
    EXPECT_EQ(prefix(last.cards, last.count), (std::vector<uint8_t> { 0x01, 0x35, 0x29 }));

    EXPECT_EQ(testing::v(decoded<CMD_S_UseHaiDi>(kPeerUseHaiDi).chair), 3);

    auto left = decoded<MasterLeftCard>(kPeerMasterLeft);
    // Checks the first entry and two neighbours near the end of the counts, 0 at index 30 and 2 at
    // index 31, so an array that is off by one entry is noticed.
    EXPECT_EQ(testing::v(left.leftCount[0]), 3);
    EXPECT_EQ(testing::v(left.leftCount[30]), 0);
    EXPECT_EQ(testing::v(left.leftCount[31]), 2);
    EXPECT_EQ(testing::v(left.checkCard), 0x11);

    std::vector<MasterHandCardInfo> hands;
    // This record has a variable length, so it has its own decoder, which fills a vector. The size
    // is checked fatally before the entries are indexed.
    ASSERT_TRUE(DecodeMasterHandCard(kPeerMasterHand.data(), kPeerMasterHand.size(), hands));
    ASSERT_EQ(hands.size(), 4u);
    EXPECT_EQ(testing::v(hands[0].cardData), (std::vector<uint8_t> { 0x01, 0x02 }));
    // An empty hand still takes up an entry. Chair 3 comes after it and reads correctly only if
    // the empty one was measured right.
    EXPECT_TRUE(hands[2].cardData.empty());
    EXPECT_EQ(testing::v(hands[3].chairID), 3u);
    // The round brackets make three copies of 0x29; braces would make the two bytes 3 and 0x29.
    EXPECT_EQ(testing::v(hands[3].cardData), (std::vector<uint8_t>(3, 0x29)));

    auto options = decoded<CMD_S_GetGameOptions>(kPeerGameOptions);
    EXPECT_EQ(testing::v(options.multiple), 2);
    EXPECT_EQ(testing::v(options.option2), 1);
}

// The two largest records hold arrays per chair, so the checks pick entries of different chairs to
// prove the spacing between the rows as well as the order of the fields.
TEST(TablePeerVectors, the_peers_scenes_and_settlement_read_field_by_field)
{
    auto play = decoded<CMD_S_StatusPlay>(kPeerStatusPlay);
    EXPECT_EQ(testing::v(play.bankerChair), 0);
    EXPECT_EQ(testing::v(play.currentChair), 2);
    EXPECT_EQ(testing::v(play.actionCard), 0x09);
    EXPECT_EQ(testing::v(play.actionMask), ACT_PENG);
    EXPECT_EQ(testing::v(play.leftCardCount), 40);
    EXPECT_EQ(testing::v(play.outCardChair), 1);
    EXPECT_EQ(testing::v(play.outCard), 0x09);
    // The row of chair 0 holds two discards and that of chair 1 one. Each is cut to its own count,
    // as the rows have a fixed width.
    EXPECT_EQ(prefix(play.discardCards[0], play.discardCount[0]), (std::vector<uint8_t> { 0x01, 0x29 }));
    EXPECT_EQ(prefix(play.discardCards[1], play.discardCount[1]), (std::vector<uint8_t> { 0x09 }));
    EXPECT_EQ(testing::v(play.handCount), 13);
    EXPECT_EQ(testing::v(play.handCards[11]), 0x35);
    EXPECT_EQ(testing::v(play.weaveCount[3]), 1);
    // A concealed gang: it is not public, and the chair that made it is its own provider.
    EXPECT_EQ(testing::v(play.weaves[3][0].weaveKind), ACT_GANG);
    EXPECT_EQ(testing::v(play.weaves[3][0].centerCard), 0x26);
    EXPECT_EQ(testing::v(play.weaves[3][0].isPublic), 0);
    EXPECT_EQ(testing::v(play.weaves[3][0].provideChair), 3);

    auto end = decoded<CMD_S_GameEnd>(kPeerGameEnd);
    // Chair 1 won and shows 14 tiles, the winning 0x23 last. Chair 2 has 10 in hand because its
    // peng took three of the 13.
    EXPECT_EQ(testing::v(end.handCount[1]), 14);
    EXPECT_EQ(testing::v(end.handCount[2]), 10);
    EXPECT_EQ(testing::v(end.handCards[1][13]), 0x23);
    EXPECT_EQ(testing::v(end.provideChair[1]), 1);
    EXPECT_EQ(testing::v(end.provideChair[0]), INVALID_CHAIR);
    EXPECT_EQ(testing::v(end.huRightA[2]), 0x8000u);
    EXPECT_EQ(testing::v(end.huRightC[1]), 0x1u);
    EXPECT_EQ(testing::v(end.scoreAdjust[2]), 6);
    // A negative and a positive total, so a score that is read as unsigned or at the wrong width
    // fails.
    EXPECT_EQ(testing::v(end.totalScore[0]), -8);
    EXPECT_EQ(testing::v(end.totalScore[1]), 20);
    EXPECT_EQ(testing::v(end.gangScore[1]), 2);
    EXPECT_EQ(testing::v(end.gangScore[3]), -1);
    EXPECT_EQ(testing::v(end.weaveCount[2]), 1);
    EXPECT_EQ(testing::v(end.weaves[2][0].weaveKind), ACT_PENG);
    EXPECT_EQ(testing::v(end.weaves[2][0].centerCard), 0x09);
    EXPECT_EQ(testing::v(end.weaves[2][0].provideChair), 3);
    // Two birds were turned and one of them hit, so the number of birds and the number of hits
    // cannot be mistaken for each other.
    EXPECT_EQ(prefix(end.birdCards, end.birdCount), (std::vector<uint8_t> { 0x05, 0x12 }));
    EXPECT_EQ(testing::v(end.birdHits[1]), 1);
    EXPECT_EQ(testing::v(end.birdHitTotal), 1);
}

// The other direction: the values read above are put into our records, and the result must equal
// the peer's bytes exactly.
TEST(TablePeerVectors, our_builders_make_the_peers_bytes)
{
    // Starts from a zeroed record. The fields not set here, such as the action mask and the small
    // hu phase, must be zero in the bytes too.
    auto start = zeroed<CMD_S_GameStart>();
    start.bankerChair = 1;
    start.currentChair = 1;
    const uint8_t deal[] { 0x01, 0x02, 0x03, 0x05, 0x11, 0x12, 0x13, 0x19, 0x21, 0x25, 0x27, 0x35, 0x35 };
    // Fills the first 13 places of the tile array; the places behind them keep their zeros.
    std::copy(std::begin(deal), std::end(deal), start.cards);
    start.leftCardCount = 60;
    EXPECT_EQ(rebuilt(start), kPeerGameStart);

    EXPECT_EQ(rebuilt(CMD_S_OutCard { 2, 0x17 }), kPeerOutCard);
    auto draw = zeroed<CMD_S_SendCard>();
    draw.card = 0x23;
    draw.actionMask = ACT_HU | ACT_GANG;
    draw.currentChair = 3;
    draw.actionCard = 0x23;
    EXPECT_EQ(rebuilt(draw), kPeerSendCard);
    // The values are given by position, so they follow the order of the struct's fields. Moving a
    // field there changes what these initialisers mean without an error from the compiler.
    EXPECT_EQ(rebuilt(CMD_S_SendCard_CSGang { 0, 0x14, 0x26, ACT_HU, 0 }), kPeerSendCardCSGang);
    auto notify = zeroed<CMD_S_OperateNotify>();
    notify.actionMask = ACT_PENG | ACT_GANG;
    notify.actionCard = 0x09;
    EXPECT_EQ(rebuilt(notify), kPeerOperateNotify);
    EXPECT_EQ(rebuilt(CMD_S_OperateResult { 1, 3, ACT_PENG, 0x09 }), kPeerOperateResult);
    // The flag comes first and the chair second: this switches chair 3 on.
    EXPECT_EQ(rebuilt(CMD_S_Trustee { 1, 3 }), kPeerTrustee);
    auto hu = zeroed<CMD_S_ChiHu>();
    hu.huChair = 1;
    hu.provideChair = 1;
    hu.huCard = 0x23;
    EXPECT_EQ(rebuilt(hu), kPeerChiHu);
    EXPECT_EQ(rebuilt(CMD_S_OutCard_CSGang { 0, 0x14, 0x26 }), kPeerOutCardCSGang);
    EXPECT_EQ(rebuilt(CMD_S_UseHaiDi { 3 }), kPeerUseHaiDi);
    auto last = zeroed<CMD_S_GameEnd_LastCard>();
    // The count has to match the tiles set below, as a reader takes just that many from the array.
    last.count = 3;
    last.cards[0] = 0x01;
    last.cards[1] = 0x35;
    last.cards[2] = 0x29;
    EXPECT_EQ(rebuilt(last), kPeerLastCard);

    EXPECT_EQ(game_options_record(2, 1), kPeerGameOptions);
    EXPECT_EQ(status_free_record(), kPeerStatusFree);
    // Chair 2's empty hand is written as an entry of its own, so the result still has four
    // entries.
    EXPECT_EQ(EncodeMasterHandCard({ { 0, { 0x01, 0x02 } }, { 1, { 0x35 } }, { 2, {} }, { 3, { 0x29, 0x29, 0x29 } } }),
        kPeerMasterHand);
}

// Requests travel from client to server, so here the peer stands for the client and our codec
// reads what it sent.
TEST(TablePeerVectors, the_peers_requests_read_as_it_meant_them)
{
    EXPECT_EQ(testing::v(decoded<CMD_C_OutCard>(kPeerDiscard).cardData), 0x11);
    CMD_C_OutCard wrong {};
    // A discard of the wrong length must be refused as a whole instead of being read as far as it
    // goes.
    EXPECT_FALSE(DecodeRecord(kPeerDiscardWrongSize.data(), kPeerDiscardWrongSize.size(), wrong));

    struct Operate {
        const std::vector<uint8_t>* bytes;
        uint8_t index;
        uint32_t code;
        uint8_t card;
    };
    // A peng leaves the card at 0, while the gang names its tile. Passing is code 0, and the index
    // is non-zero just for the hu on the second revealed tile.
    const Operate operates[] {
        { &kPeerPeng, 0, ACT_PENG, 0 },
        { &kPeerGangOn09, 0, ACT_GANG, 0x09 },
        { &kPeerPass, 0, 0, 0 },
        { &kPeerHuOnSecondCSGangTile, 1, ACT_HU, 0 },
    };
    for (const auto& o : operates) {
        auto request = decoded<OperateCardRequest>(*o.bytes);
        EXPECT_EQ(testing::v(request.csGangIndex), o.index);
        EXPECT_EQ(testing::v(request.operateCode), o.code);
        EXPECT_EQ(testing::v(request.operateCard), o.card);
    }
    EXPECT_EQ(testing::v(decoded<CMD_C_Trustee>(kPeerCancelTrustee).trustee), 0);
    auto small = decoded<CMD_C_XiaoHu>(kPeerXiaoHuDeclare);
    EXPECT_EQ(testing::v(small.action), ACT_XIAO_HU);
    EXPECT_EQ(testing::v(small.zero), 0);
    EXPECT_EQ(testing::v(decoded<CMD_C_UseHaiDi>(kPeerHaiDiTake).take), 1u);
    auto multiple = decoded<CMD_C_GameOption>(kPeerMultiple);
    EXPECT_EQ(testing::v(multiple.multiple), 2);
    EXPECT_EQ(testing::v(multiple.option2), 1);
    // A multiple of 0 is a well-formed record and decodes like any other; the codec does not judge
    // the range.
    auto none = decoded<CMD_C_GameOption>(kPeerNoMultiple);
    EXPECT_EQ(testing::v(none.multiple), 0);
    EXPECT_EQ(testing::v(none.option2), 0);
    EXPECT_EQ(testing::v(decoded<CMD_C_MasterCheckCard>(kPeerMasterCard).cardData), 0x23);
    // The full range of the byte must survive: read as a signed byte, 255 would turn into -1.
    EXPECT_EQ(testing::v(decoded<CMD_C_MasterBirdCount>(kPeerMasterNoBirds).birdCount), 255);
}

// Plays the peer's raw request bytes through apply(), so size check, turn check and decoding run
// together as they do for a client's message.
TEST(TablePeerVectors, the_peers_discard_plays_at_our_table_on_its_wall)
{
    auto table = Table::with_wall(testing::hongzhong(), kPeerTableWall);
    // Building a table from a given wall can fail, so the result is tested before it is used.
    ASSERT_TRUE(table);
    auto dealt = table->start();
    ASSERT_TRUE(dealt.accepted);
    ASSERT_EQ(testing::messages_for(dealt, 0, SUB_S_SEND_CARD).size(), 1u);
    EXPECT_EQ(decoded<CMD_S_SendCard>(testing::messages_for(dealt, 0, SUB_S_SEND_CARD)[0]).card, 0x11)
        << "the banker's first draw is the wall's 53rd tile";

    // Refused, changing nothing: another chair's discard, a wrong size, a peng nobody offered.
    EXPECT_FALSE(table->apply(1, SUB_C_OUT_CARD, kPeerDiscard).accepted);
    EXPECT_FALSE(table->apply(0, SUB_C_OUT_CARD, kPeerDiscardWrongSize).accepted);
    EXPECT_FALSE(table->apply(0, SUB_C_OPERATE_CARD, kPeerPeng).accepted);
    // After the three refusals it is still the banker's turn, which the accepted discard below
    // depends on.
    EXPECT_EQ(table->current_chair(), 0);

    // The request names 0x11, the tile the banker has just drawn.
    auto out = table->apply(0, SUB_C_OUT_CARD, kPeerDiscard);
    ASSERT_TRUE(out.accepted) << out.reason;
    // The discard is announced once to each chair, the discarder included, with bytes identical to
    // the peer's record.
    for (uint16_t chair = 0; chair < 4; ++chair) {
        auto records = testing::messages_for(out, chair, SUB_S_OUT_CARD);
        ASSERT_EQ(records.size(), 1u) << "chair " << chair;
        EXPECT_EQ(records[0], kPeerBankerDiscard) << "chair " << chair;
    }
}

} // namespace kqmj::rules
