// The private-room records against fixed bytes, and the server item's main-10 dispatch: who
// hears which message, and which sizes are refused (a refusal ends the connection).

#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Kernel/kernel/server/CMD_TableTalk.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gametest;

namespace {

// Room 123456, owner 77, 8 hands of which 2 are played, scores 10, -5, 0, -5.
const Bytes kRoomInfo44 {
    0x01, // value 1
    0x00, // game type
    0x8A, 0x10, 0x04, 0x00, // rules 0x4108A
    0x01, // started
    0x02, 0x00, 0x00, 0x00, // hands played
    0x40, 0xE2, 0x01, 0x00, // room 123456
    0x4D, 0x00, 0x00, 0x00, // owner 77
    0x08, 0x00, 0x00, 0x00, // total hands
    0x04, 0x00, 0x00, 0x00, // four scores
    0x0A, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF,
    0x07, // value 10
};

// Layout: a four-byte count, four 8-byte signed results, a second count of 32 and that many
// one-byte actions, so 4 + 32 + 4 + 32 = 72 bytes. Each action byte equals its index, so a shifted
// or shortened read shows up when entry 31 is checked.
Bytes end_info()
{
    Bytes bytes { 0x04, 0, 0, 0 };
    for (long long result : { 30LL, -10LL, -10LL, -10LL })
        append(bytes, &result, 8);
    bytes.insert(bytes.end(), { 32, 0, 0, 0 });
    for (int i = 0; i < 32; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// Each callback adds its name to the trace shared with the other recorders, so one list shows the
// order across sinks. The callbacks that have a record member copy the whole record, which lets a
// test check it after delivery has returned.
class RecordingPrivateSink : public IServerPrivateSink {
public:
    explicit RecordingPrivateSink(Trace& trace)
        : m_trace(trace)
    {
    }
    void OnSocketSubPrivateInfo(CMD_GR_Private_Info* info) override
    {
        m_trace.add("private.Info");
        last_info = *info;
    }
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) override { m_trace.add("private.Create"); }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override
    {
        m_trace.add("private.RoomInfo");
        room = *info;
    }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override
    {
        m_trace.add("private.End");
        end = *info;
    }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override
    {
        m_trace.add("private.Dismiss");
        dismiss = *info;
    }

    CMD_GR_Private_Info last_info {};
    CMD_GF_Private_Room_Info room;
    CMD_GF_Private_End_Info end;
    CMD_GF_Private_Dismiss_Info dismiss {};

private:
    Trace& m_trace;
};

// Members are built in declaration order and destroyed in reverse: the trace exists before the
// three recorders that refer to it, and the item, declared last, goes away while its sinks still
// exist. The log capture comes first, so it covers the item's whole life.
class ServerItemPrivateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user data sits in a singleton that outlives a test, so it is reset before the item
        // is made.
        CGlobalUserInfo::GetInstance()->ResetUserData();
        item = std::make_unique<CServerItem>();
        item->SetServerItemSink(&sink);
        item->SetServerPrivateSink(&privates);
        item->SetClientKernelSink(&kernel);
        // Drops whatever connecting the sinks may have recorded, so a test's expected list starts
        // with its first delivery.
        trace.clear();
    }

    engine::LogCapture log;
    Trace trace;
    RecordingItemSink sink { trace };
    RecordingPrivateSink privates { trace };
    RecordingKernel kernel { trace };
    std::unique_ptr<CServerItem> item;
};

TEST(PrivateRecords, requests_have_the_servers_exact_layout)
{
    CMD_GR_Create_Private create {};
    create.bPlayCoutIdex = 1;
    create.bGameRuleIdex = 0x4008A | PRIVATE_RULE_CREATED;
    // The expected rules bytes 8A 10 04 read as 0x4108A, so the flag adds 0x1000 to 0x4008A. They
    // begin at offset 3, which shows that the record is packed: with normal alignment a four-byte
    // field would start at offset 4.
    Bytes expected(39, 0);
    expected[1] = 1;
    expected[3] = 0x8A;
    expected[4] = 0x10;
    expected[5] = 0x04;
    EXPECT_EQ(bytes_of(create), expected);
    EXPECT_EQ(bytes_of(CMD_GR_Join_Private { 123456 }), (Bytes { 0x40, 0xE2, 0x01, 0x00 }));
    EXPECT_EQ(bytes_of(CMD_GR_Again_Private {}), Bytes(32, 0));
    EXPECT_EQ(sizeof(CMD_GR_C_TableTalk), 134u);
}

TEST(PrivateRecords, room_numbers_name_their_server)
{
    struct Case {
        int room;
        int server;
    };
    // The expected numbers fit room / 10000 - 10: 123456 gives 12 - 10 = 2 and 999999 gives 99 -
    // 10 = 89. The five-digit 99999 falls below the range and gives -1.
    for (Case c : { Case { 123456, 2 }, Case { 99999, -1 }, Case { 100000, 0 }, Case { 999999, 89 } })
        EXPECT_EQ(PrivateRoomServerID(c.room), c.server) << c.room;
}

TEST(PrivateRecords, room_information_stream_reads_and_writes_the_same_44_bytes)
{
    datastream stream(kRoomInfo44.data(), static_cast<int>(kRoomInfo44.size()));
    CMD_GF_Private_Room_Info room;
    room.StreamValue(stream, false);
    // An empty stream means the read took all 44 bytes: 27 up to and including the score count, 16
    // of scores and 1 final byte.
    EXPECT_TRUE(stream.empty());
    EXPECT_EQ(room.bPlayCoutIdex, 1);
    EXPECT_EQ(room.bGameRuleIdex, 0x4108Au);
    EXPECT_EQ(room.bStartGame, 1);
    EXPECT_EQ(room.dwPlayCout, 2u);
    EXPECT_EQ(room.dwRoomNum, 123456u);
    EXPECT_EQ(room.dwCreateUserID, 77u);
    EXPECT_EQ(room.dwPlayTotal, 8u);
    EXPECT_EQ(room.kWinLoseScore, (std::vector<int> { 10, -5, 0, -5 }));
    EXPECT_EQ(room.bStartGame2, 7);

    datastream written;
    room.StreamValue(written, true);
    EXPECT_EQ(Bytes(written.begin(), written.end()), kRoomInfo44);
}

TEST(PrivateRecords, a_cut_room_information_keeps_what_arrived_and_stops_the_scores_at_the_end)
{
    // Cut inside the third score: two scores kept, and the last value is not there.
    Bytes cut(kRoomInfo44.begin(), kRoomInfo44.begin() + 37);
    // The scores start at byte 27, so 37 bytes leave 10 for them: two full scores and 2 bytes of
    // the third. The count still says 4, so the reader has to stop where the data ends and not go
    // by the count.
    datastream stream(cut.data(), static_cast<int>(cut.size()));
    CMD_GF_Private_Room_Info room;
    room.StreamValue(stream, false);
    EXPECT_EQ(room.dwRoomNum, 123456u);
    EXPECT_EQ(room.kWinLoseScore, (std::vector<int> { 10, -5 }));
    EXPECT_EQ(room.bStartGame2, 0);
}

TEST_F(ServerItemPrivateTest, room_information_and_end_reach_the_private_sink_then_the_game)
{
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GF_PRIVATE_ROOM_INFO, kRoomInfo44));
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GF_PRIVATE_END, end_info()));
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> {
            "private.RoomInfo", "kernel.OnSocketSubPrivateRoomInfo", "private.End", "kernel.OnSocketSubPrivateEnd" }));
    EXPECT_EQ(privates.room.dwRoomNum, 123456u);
    EXPECT_EQ(privates.end.lPlayerWinLose, (std::vector<long long> { 30, -10, -10, -10 }));
    ASSERT_EQ(privates.end.lPlayerAction.size(), 32u);
    EXPECT_EQ(privates.end.lPlayerAction[31], 31);
    EXPECT_EQ(log.count("CServerItem::OnSocketSubPrivateRoomInfo\n"), 1u);
}

TEST_F(ServerItemPrivateTest, private_information_goes_to_the_private_sink_only_whatever_its_size)
{
    Bytes info(294, 0);
    info[0] = 0x11;
    info[293] = 0x22;
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GR_PRIVATE_INFO, info));
    EXPECT_EQ(privates.last_info.cbData[293], 0x22);
    // Longer and shorter ones are copied as far as the record goes.
    Bytes longer(400, 0x33);
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GR_PRIVATE_INFO, longer));
    EXPECT_EQ(privates.last_info.cbData[293], 0x33);
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GR_PRIVATE_INFO, Bytes(3, 0x44)));
    EXPECT_EQ(privates.last_info.cbData[2], 0x44);
    // The previous delivery left 0x33 here, so a zero shows that the short message was put into a
    // cleared record and not over the old one.
    EXPECT_EQ(privates.last_info.cbData[3], 0);
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "private.Info", "private.Info", "private.Info" }));
}

TEST_F(ServerItemPrivateTest, fixed_records_of_the_wrong_size_are_refused_and_reach_nobody)
{
    struct Case {
        std::uint16_t sub;
        std::size_t size;
        bool accepted;
    };
    // The refused sizes lie on both sides of the accepted one, 11 and 13 around 12, 807 and 812
    // around 808, so a check for a minimum or a maximum alone would fail here.
    const Case cases[] = {
        { SUB_GR_CREATE_PRIVATE_SUCESS, 12, true },
        { SUB_GR_CREATE_PRIVATE_SUCESS, 11, false },
        { SUB_GR_CREATE_PRIVATE_SUCESS, 13, false },
        { SUB_GR_PRIVATE_DISMISS, 808, true },
        { SUB_GR_PRIVATE_DISMISS, 807, false },
        { SUB_GR_PRIVATE_DISMISS, 0, false },
        { SUB_GR_PRIVATE_DISMISS, 812, false },
    };
    for (const Case& c : cases) {
        trace.clear();
        EXPECT_EQ(deliver(*item, MDM_GR_PRIVATE, c.sub, Bytes(c.size, 0)), c.accepted) << c.sub << ":" << c.size;
        // The trace was cleared for this case, so a refused record must leave it empty and an
        // accepted one must leave at least one line.
        EXPECT_EQ(trace.lines().empty(), !c.accepted) << c.sub << ":" << c.size;
    }
    // Our own requests echoed back change nothing.
    trace.clear();
    // Four bytes match neither the 39-byte create request nor the 32-byte again request, so
    // acceptance here does not depend on the record's size.
    for (std::uint16_t sub : { SUB_GR_CREATE_PRIVATE, SUB_GR_JOIN_PRIVATE, SUB_GR_PRIVATE_AGAIN })
        EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, sub, Bytes(4, 0)));
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(ServerItemPrivateTest, a_dismiss_vote_carries_its_chairs_and_the_remaining_time)
{
    Bytes vote(808, 0);
    // Offsets are in bytes and each value fills four. The first count is at 0 with its chairs from
    // 4, the second count is at 404 with its chairs from 408, and the time takes the last four
    // bytes, 804 to 807.
    auto put = [&vote](std::size_t at, std::uint32_t value) { std::memcpy(vote.data() + at, &value, 4); };
    put(0, 2);
    put(4, 3);
    put(8, 1);
    put(404, 1);
    put(408, 0);
    put(804, 97);
    EXPECT_TRUE(deliver(*item, MDM_GR_PRIVATE, SUB_GR_PRIVATE_DISMISS, vote));
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "private.Dismiss", "kernel.OnSocketSubPrivateDismissInfo" }));
    EXPECT_EQ(privates.dismiss.dwDissUserCout, 2u);
    EXPECT_EQ(privates.dismiss.dwDissChairID[0], 3u);
    EXPECT_EQ(privates.dismiss.dwDissChairID[1], 1u);
    EXPECT_EQ(privates.dismiss.dwNotAgreeUserCout, 1u);
    EXPECT_EQ(privates.dismiss.GetRemainingTime(), 97u);
}

} // namespace
