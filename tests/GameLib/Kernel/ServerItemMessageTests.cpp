// The server item's handlers against fixed bytes, delivered as the socket engine delivers them:
// no server needed. Sent requests are checked over loopback in ServerItemLoopbackTests.cpp.

#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Kernel/kernel/user/CClientUserItem.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gametest;

namespace {

// The id SetUp writes into the signed-in user's data, so a user record or status carrying 7 is
// taken as the local player; 8 stands for somebody else in the room.
constexpr std::uint32_t kMe = 7;
constexpr std::uint32_t kOther = 8;

// Each test hands raw messages to a fresh item through deliver and then compares state and
// callbacks. The room sink and the game kernel write into one shared trace, so the order of calls
// between the two can be checked as well as the calls themselves.
class ServerItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The signed-in user's data is a singleton that outlives the fixture, and one test changes
        // its balance. It is reset before every test, and the id is written after the reset so
        // that it survives.
        CGlobalUserInfo::GetInstance()->ResetUserData();
        CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = kMe;
        item = std::make_unique<CServerItem>();
        // One object serves as both the room sink and the text sink, which is why OnGR lines and
        // InsertSystemString lines appear interleaved in a single trace.
        item->SetServerItemSink(&sink);
        item->SetStringMessageSink(&sink);
    }

    // Connected and through the logon: a room of `tables` x 4 chairs with our own record.
    void log_on(std::uint16_t tables = 3, UserRecord me = { kMe, 1007 })
    {
        // The state is set by hand in place of a real connection. That also lets a test call
        // log_on again on an item that an earlier step closed, as the table-driven tests do for
        // each case. A failed ASSERT in here returns from log_on, not from the calling test.
        item->SetServiceStatus(ServiceStatus_Entering);
        ASSERT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, Bytes(8, 0)));
        ASSERT_TRUE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config_server(tables, 4)));
        ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter(me)));
        ASSERT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
        ASSERT_TRUE(item->IsService());
        // The logon's own callbacks are dropped, so the lines and counts a test checks afterwards
        // start from zero.
        trace.clear();
    }

    // Moves the local player by a status message, the same way the server would. The same call
    // with INVALID_TABLE, INVALID_CHAIR and US_FREE stands the player up.
    void seat_me(std::uint16_t table, std::uint16_t chair, std::uint8_t status = US_SIT)
    {
        ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(kMe, table, chair, status)));
    }

    // Members are destroyed in reverse order. Declared first, the capture is already in place when
    // the item is built and still there when it is destroyed.
    engine::LogCapture log;
    Trace trace;
    // The sink and the kernel refer to the trace, so it has to be declared before them.
    RecordingItemSink sink { trace };
    RecordingKernel kernel { trace };
    // Declared last and so destroyed first: the sinks the item points at are still alive while it
    // is torn down.
    std::unique_ptr<CServerItem> item;
};

// Both create calls answer the same object and raise its count to 2; each destory lowers it by
// one, and the object goes when the count reaches 0. The test relies on no instance being held
// when it starts.
TEST(ServerItemInstance, is_counted_and_destroyed_with_the_last_release)
{
    engine::LogCapture log;
    IServerItem* first = IServerItem::create();
    IServerItem* second = IServerItem::create();
    EXPECT_EQ(first, second);
    IServerItem::destory();
    EXPECT_EQ(IServerItem::get(), first) << "one count left";
    IServerItem::destory();
    EXPECT_EQ(IServerItem::get(), nullptr);
    IServerItem::destory();
    // The second release logs ref:0 as it reaches zero, and the third logs ref:0 again with
    // nothing left to release, which makes two.
    EXPECT_EQ(log.count("IServerItem::destory ref:0"), 2u) << "a third release only logs";
    EXPECT_EQ(log.count("IServerItem::create ref:2"), 1u);
}

// Walks through the whole logon conversation message by message, where log_on takes a shortcut,
// and puts another player's record ahead of our own. The local player is picked by matching the
// signed-in id, not by order of arrival.
TEST_F(ServerItemTest, logon_takes_the_room_and_our_own_record_whatever_arrives_first)
{
    item->SetServiceStatus(ServiceStatus_Entering);
    EXPECT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, Bytes(8, 0)));
    // The logon success alone does not open the service: it moves the item from Entering to
    // Validate, and the logon finish takes it the rest of the way.
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_Validate);
    EXPECT_TRUE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_COLUMN));
    EXPECT_TRUE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config_server(5, 4)));
    EXPECT_TRUE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH));
    // Another player's record before ours must not become the local player.
    EXPECT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kOther, 1008, 0, 1, US_SIT })));
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kMe, 1007 })));
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kMe);
    EXPECT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH));

    EXPECT_TRUE(item->IsService());
    EXPECT_EQ(item->GetUserAttribute().dwUserID, kMe);
    EXPECT_EQ(item->GetServerAttribute().wTableCount, 5);
    EXPECT_EQ(item->GetServerAttribute().wChairCount, 4);
    EXPECT_EQ(item->GetTotalTableCount(), 5);
    // The other player's record named table 0, chair 1, so entering the room also filled that seat
    // in the table view.
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(0, 1), item->SearchUserByUserID(kOther)) << "seated user";
    // The 8 after OnGRLogonSuccess matches the eight zero bytes sent, while the 8 after
    // OnGRUserEnter is the id kOther.
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> { "OnGRLogonSuccess:8", "OnGRConfigColumn", "OnGRConfigServer", "OnGRConfigFinish",
            "OnGRUserEnter:8", "OnGRUserEnter:7", "OnGRLogonFinish" }));
}

// Each wrongly sized message is refused (the engine then drops the link) and changes nothing.
struct SizeCase {
    const char* name;
    std::uint16_t main;
    std::uint16_t sub;
    Bytes payload;
    // What deliver must return. False makes the engine drop the link; true means the message was
    // taken, even where the item has nothing to do with it.
    bool accepted;
};

TEST_F(ServerItemTest, every_fixed_layout_message_is_size_checked)
{
    // Several rows sit right at a limit. A score of 55 bytes is refused while 56 passes the size
    // check, even for an unknown user; a game status is refused at 1 and 3 bytes because it has to
    // be exactly 2. The game message is refused because log_on attaches no kernel.
    const SizeCase cases[] = {
        { "logon failure without its code", 1, 101, Bytes(3, 0), false },
        { "update notice shorter than its head", 1, 200, Bytes(14, 0), false },
        { "server configuration of 9 bytes", 2, 101, Bytes(9, 0), false },
        { "user enter shorter than its head", 3, 100, Bytes(77, 0), false },
        { "user score of 55 bytes", 3, 101, Bytes(55, 0), false },
        { "user status of 8 bytes", 3, 102, Bytes(8, 0), false },
        { "request failure without text", 3, 103, Bytes(4, 0), false },
        { "game status of 1 byte", 100, 100, Bytes(1, 0), false },
        { "game status of 3 bytes", 100, 100, Bytes(3, 0), false },
        { "system message of 4 bytes", 1000, 1, system_message(1, ""), false },
        { "frame message over 16376 bytes", 100, 10, Bytes(16377, 0), false },
        { "game message without a game scene", 200, 100, Bytes(3, 0), false },
        { "score of an unknown user", 3, 101, Bytes(56, 0), true },
        { "status of an unknown user", 3, 102, user_status(99, 0, 0, US_SIT), true },
        { "table status", 4, 101, Bytes(3, 0), true },
        { "match message", 9, 1, {}, true },
        { "unknown main command", 77, 5, {}, true },
        { "unknown configuration sub", 2, 99, {}, true },
        { "user chat", 3, 201, Bytes(10, 0), true },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new logon, so one row cannot influence the next. The pointer to
        // the local player is taken afterwards and must be unchanged once the message was handled.
        log_on();
        IClientUserItem* me = item->GetMeUserItem();
        EXPECT_EQ(deliver(*item, c.main, c.sub, c.payload), c.accepted);
        EXPECT_TRUE(item->IsService()) << "only the engine ends the link";
        EXPECT_EQ(item->GetMeUserItem(), me);
        EXPECT_EQ(item->GetTotalTableCount(), 3) << "table views untouched";
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();
    }
    // The count covers all the rows together: main command 77 writes the one line, and the unknown
    // sub-command 99 of a known main command adds none.
    EXPECT_EQ(log.count("function:onEventTCPSocketRead"), 1u) << "the unknown main command is logged";
}

// The message has the right size but asks for 101 chairs per table. Unlike a wrongly sized
// message, which leaves the state alone, this one also closes the item, and neither the table
// views nor the sink see the configuration.
TEST_F(ServerItemTest, a_configuration_beyond_100_chairs_is_refused_and_closes)
{
    item->SetServiceStatus(ServiceStatus_Validate);
    EXPECT_FALSE(deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config_server(2, 101)));
    EXPECT_EQ(item->GetTotalTableCount(), 0);
    EXPECT_EQ(trace.count("OnGRConfigServer"), 0u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_NetworkDown);
}

TEST_F(ServerItemTest, logon_refusals_show_the_text_and_close)
{
    item->SetServiceStatus(ServiceStatus_Entering);
    // The message itself is well formed, so the handler answers true; the item closes by its own
    // decision and not through a refused message.
    EXPECT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, code_and_text(3, "wrong password")));
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_NetworkDown);
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> { "OnGRLogonFailure:3:wrong password", "InsertSystemString:wrong password" }));

    // A logon finish before our own record has no local player: a failed logon too.
    trace.clear();
    // The refusal above left the item closed, so the state is put back by hand before the next
    // scenario. The same is done again for the update notice.
    item->SetServiceStatus(ServiceStatus_Validate);
    EXPECT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kOther, 1008 })));
    EXPECT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_NetworkDown);
    EXPECT_EQ(trace.count("OnGRLogonFinish"), 0u);
    // Closing also empties the user list, so the other player who had just entered is gone too.
    EXPECT_EQ(item->GetActiveUserCount(), 0u);

    // An update notice closes and hands the address on.
    trace.clear();
    item->SetServiceStatus(ServiceStatus_Validate);
    // The address starts after 15 head bytes and has no closing zero, so its end comes from the
    // message size. With a head of 0xAA, any head byte taken into the address would break the
    // comparison below.
    Bytes notice(15, 0xAA);
    std::string url = "https://kq.example/update";
    notice.insert(notice.end(), url.begin(), url.end());
    EXPECT_TRUE(deliver(*item, MDM_GR_LOGON, SUB_GR_UPDATE_NOTIFY, notice));
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_NetworkDown);
    EXPECT_EQ(trace.count("OnGRUpdateNotify:" + url), 1u);
}

TEST_F(ServerItemTest, user_enter_reads_the_head_and_the_tagged_texts)
{
    log_on();
    // Table 2, chair 3, ready, with a negative score to show that the sign survives the reading.
    UserRecord other { kOther, 1008, 2, 3, US_READY, -1234 };
    other.nickname = std::string(32, 'n'); // exactly the field: the last byte becomes zero
    other.signature = std::string(33, 's'); // longer than the field: ignored
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter(other)));
    IClientUserItem* user = item->SearchUserByUserID(kOther);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetGameID(), 1008u);
    EXPECT_EQ(user->GetTableID(), 2);
    EXPECT_EQ(user->GetChairID(), 3);
    EXPECT_EQ(user->GetUserStatus(), US_READY);
    EXPECT_EQ(user->GetUserScore(), -1234);
    EXPECT_EQ(std::string(user->GetNickName()), std::string(31, 'n'));
    EXPECT_EQ(std::string(user->GetUnderWrite()), "");
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(2, 3), user);

    // The same user again: updated in place and reported as active again.
    other.score = 50;
    other.nickname = "again";
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter(other)));
    // The pointer stays the same, so code that holds a user item sees the new values without
    // searching again. The count of 2 below is the local player and this one, not a third entry.
    EXPECT_EQ(item->SearchUserByUserID(kOther), user);
    EXPECT_EQ(user->GetUserScore(), 50);
    EXPECT_EQ(std::string(user->GetNickName()), "again");
    EXPECT_EQ(item->GetActiveUserCount(), 2u);
    EXPECT_EQ(trace.count("OnGRUserEnter:8"), 2u);
}

TEST_F(ServerItemTest, an_empty_tagged_text_leaves_its_field_empty_and_the_next_item_is_read)
{
    log_on();
    UserRecord other { kOther, 1008 };
    other.signature = "sig";
    Bytes record = user_enter(other);
    // An empty nickname item (size 0, so it carries no data) before the signature.
    const std::uint16_t empty[2] = { 0, DTP_GR_NICK_NAME };
    // The four bytes go directly behind the fixed head, ahead of the first tagged text. The reader
    // has to step over just the size and the tag: if it stopped at size 0, the signature "sig"
    // would be lost.
    record.insert(record.begin() + sizeof(tagMobileUserInfoHead), reinterpret_cast<const std::uint8_t*>(empty),
        reinterpret_cast<const std::uint8_t*>(empty) + sizeof empty);
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, record));
    IClientUserItem* user = item->SearchUserByUserID(kOther);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::string(user->GetNickName()), "");
    EXPECT_EQ(std::string(user->GetUnderWrite()), "sig");
}

TEST_F(ServerItemTest, a_user_record_with_a_chair_beyond_the_table_gets_no_seat)
{
    log_on();
    // Chairs run from 0 to 3 and tables from 0 to 2, so chair 4 and table 3 are each one past the
    // end. The records are still accepted as users; it is the seat that is left out.
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kOther, 1008, 0, 4, US_SIT })));
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ 9, 1009, 3, 0, US_SIT })));
    for (std::uint16_t chair = 0; chair < 4; ++chair)
        EXPECT_EQ(item->GetTableFrame().GetClientUserItem(0, chair), nullptr);
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(3, 0), nullptr) << "table 3 of 3 does not exist";
}

TEST_F(ServerItemTest, the_local_player_leaving_the_list_is_told_to_the_game_and_its_item_stays_readable)
{
    log_on();
    seat_me(1, 2);
    item->SetClientKernelSink(&kernel);
    // Kept from before the removal, because the item no longer hands it out afterwards.
    IClientUserItem* me = item->GetMeUserItem();
    trace.clear();
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(kMe, 1, 2, US_NULL)));
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(1, 2), nullptr);
    // The room sink hears of the removal before the game does.
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "OnGRUserDelete:7", "kernel.OnEventUserLeave:7" }));
    // The removed item keeps its address, its record zeroed.
    EXPECT_EQ(me->GetUserID(), 0u);
    // A zeroed record reads as table 0, not INVALID_TABLE, so a removed item's table id must not
    // be taken for a seat.
    EXPECT_EQ(me->GetTableID(), 0);
}

// StartGame is called when the local player takes a seat, and its answer decides whether the item
// stays in service.
TEST_F(ServerItemTest, taking_a_seat_starts_the_game_once_and_a_refused_start_closes_it)
{
    log_on();
    seat_me(1, 2);
    EXPECT_EQ(trace.count("StartGame"), 1u);
    EXPECT_TRUE(item->IsService());
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(1, 2), item->GetMeUserItem());

    // Ready at the same seat: a status change, no new game.
    seat_me(1, 2, US_READY);
    EXPECT_EQ(trace.count("StartGame"), 1u);

    // The new logon clears the trace, so the single StartGame counted below belongs to this second
    // round.
    log_on();
    sink.start_game_answer = false;
    // The kernel is attached from inside StartGame, as a game scene being opened would do. Without
    // it, nobody would receive the CloseGameClient that follows the refusal.
    sink.on_start_game = [this] { item->SetClientKernelSink(&kernel); };
    seat_me(0, 0);
    EXPECT_EQ(trace.count("StartGame"), 1u);
    EXPECT_EQ(trace.count("kernel.CloseGameClient"), 1u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_NetworkDown);
    EXPECT_TRUE(log.contains("flow->OnGFGameClose 1"));
}

TEST_F(ServerItemTest, standing_up_closes_the_game)
{
    log_on();
    seat_me(1, 2);
    item->SetClientKernelSink(&kernel);
    trace.clear();
    seat_me(INVALID_TABLE, INVALID_CHAIR, US_FREE);
    EXPECT_EQ(trace.count("kernel.CloseGameClient"), 1u);
    // Closing also detaches the kernel, so a test that goes on with the same item has to attach it
    // again.
    EXPECT_EQ(item->GetClientKernelSink(), nullptr);
    EXPECT_FALSE(item->IsService());
}

// What the game is told depends on the seat: arriving at our table 1 is an enter, a change at the
// same seat is a status, and the move to table 2 yields just the sink's update. Entering the room
// without a seat comes before the trace is cleared and is not part of the comparison.
TEST_F(ServerItemTest, table_mates_are_reported_to_the_game_by_seat)
{
    log_on();
    seat_me(1, 0);
    item->SetClientKernelSink(&kernel);
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kOther, 1008 })));
    trace.clear();
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(kOther, 1, 3, US_SIT)));
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(kOther, 1, 3, US_READY)));
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_STATUS, user_status(kOther, 2, 0, US_SIT)));
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> { "OnGRUserUpdate:8", "kernel.OnEventUserEnter:8", "OnGRUserUpdate:8",
            "kernel.OnEventUserStatus:8", "OnGRUserUpdate:8" }));
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(1, 3), nullptr);
    EXPECT_EQ(item->GetTableFrame().GetClientUserItem(2, 0), item->SearchUserByUserID(kOther));
}

TEST_F(ServerItemTest, our_score_update_moves_the_signed_in_balance_by_the_difference)
{
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore = 100;
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserInsure = 10;
    // Our record logs on with a score of 40 while the signed-in balance is 100; the logon itself
    // must leave that balance alone.
    log_on(3, { kMe, 1007, INVALID_TABLE, INVALID_CHAIR, US_FREE, 40 });
    CMD_GR_UserScore score {};
    score.dwUserID = kMe;
    score.UserScore.lScore = 55;
    score.UserScore.lInsure = 3;
    score.UserScore.dwWinCount = 2;
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_SCORE, bytes_of(score)));
    // The score went from 40 to 55, so the balance moves by 15, from 100 to 115. The insured
    // amount went from 0 to 3, so 10 becomes 13. Writing the new values straight in would give 55
    // and 3.
    EXPECT_EQ(CGlobalUserInfo::getUserScore(), 115);
    EXPECT_EQ(CGlobalUserInfo::getUserInsure(), 13);
    EXPECT_EQ(item->GetMeUserItem()->GetUserWinCount(), 2u);
    // Two wins and no other results make 2 of 2, a rate of 100 percent.
    EXPECT_FLOAT_EQ(item->GetMeUserItem()->GetUserWinRate(), 100.0f);
}

struct SystemCase {
    const char* name;
    // A set of bits, where each known bit triggers its own action.
    std::uint16_t type;
    // The lines left after the test filters out those that come from emptying the room.
    std::vector<std::string> expected;
    bool stays_in_service;
};

TEST_F(ServerItemTest, system_messages_act_on_every_flag_they_carry)
{
    const SystemCase cases[] = {
        { "chat", 0x0001, { "InsertSystemString:hey" }, true },
        { "prompt", 0x0002, { "InsertPromptString:hey:0" }, true },
        { "close link", 0x0400, { "InsertSystemString:hey", "kernel.CloseGameClient" }, false },
        { "close game", 0x0200, { "InsertSystemString:hey", "kernel.CloseGameClient" }, false },
        { "close room: shown and closed twice", 0x0100,
            { "InsertSystemString:hey", "kernel.CloseGameClient", "InsertSystemString:hey" }, false },
        { "other bits", 0x0800, {}, true },
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.name);
        log_on();
        // Attached again for every case, since the closing ones detach it.
        item->SetClientKernelSink(&kernel);
        trace.clear();
        EXPECT_TRUE(deliver(*item, MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE, system_message(c.type, "hey")));
        std::vector<std::string> seen;
        // Closing also empties the room, which adds user and server-close lines that say nothing
        // about the flag under test. rfind with position 0 matches at the start of the line only,
        // so it works as a prefix check.
        for (const std::string& line : trace.lines()) {
            if (line.rfind("kernel.OnEventUserLeave", 0) != 0 && line.rfind("OnGRUserDelete", 0) != 0
                && line != "OnGFServerClose")
                seen.push_back(line);
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(item->IsService(), c.stays_in_service);
        // The cases that stay in service still hold the kernel here. Detaching it lets the next
        // logon run without a game scene, and that logon clears whatever line this leaves in the
        // trace.
        item->SetClientKernelSink(nullptr);
    }
}

TEST_F(ServerItemTest, a_system_message_text_ends_at_its_length_or_its_first_zero)
{
    log_on();
    // wLength 3 in a message of 7 bytes: valid, shown once, the game stays open.
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, system_message(0x0001, std::string("ab\0", 3))));
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "InsertSystemString:ab" }));
    EXPECT_TRUE(item->IsService());
    Bytes too_long = system_message(0x0001, "abc");
    // The length field still says 3 while four characters follow, so the message is 8 bytes where
    // 7 are announced, and it is refused as a whole.
    too_long.push_back('d');
    EXPECT_FALSE(deliver(*item, MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE, too_long));
    EXPECT_EQ(trace.lines().size(), 1u) << "nothing shown";
}

TEST_F(ServerItemTest, frame_and_game_messages_reach_the_game_scene)
{
    log_on();
    seat_me(0, 1);
    item->SetClientKernelSink(&kernel);
    trace.clear();
    // Braces give the two bytes 101 and 0, which read as a little-endian 101; Bytes(14, 0) below
    // means fourteen zeros. The status has to arrive before the scene, which passes it on as the
    // 101 in its trace line.
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_GAME_STATUS, Bytes { 101, 0 }));
    EXPECT_EQ(item->GetGameStatus(), 101);
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_GAME_SCENE, Bytes(14, 0)));
    EXPECT_TRUE(deliver(*item, MDM_GF_GAME, 101, Bytes(3, 0)));
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_TABLE_TALK, Bytes(134, 0)));
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_MATCH_WAIT_TIP));
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> { "kernel.OnEventSceneMessage:101:player:14", "kernel.OnEventGameMessage:101:3",
            "kernel.RevTalk:134", "kernel.OnGFMatchWaitTips:null" }));

    // The scene's refusal is the handler's answer.
    kernel.scene_answer = false;
    kernel.game_answer = false;
    // The sizes are fine here, so the false can only come from the kernel's own answer.
    EXPECT_FALSE(deliver(*item, MDM_GF_FRAME, SUB_GF_GAME_SCENE, Bytes(14, 0)));
    EXPECT_FALSE(deliver(*item, MDM_GF_GAME, 102, Bytes(18, 0)));
}

TEST_F(ServerItemTest, a_readiness_request_is_answered_only_before_playing)
{
    log_on();
    seat_me(0, 1);
    item->SetClientKernelSink(&kernel);
    trace.clear();
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_USER_READY));
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "kernel.OnGFMatchWaitTips:null" }));
    // The same request at the same seat, now while playing: it is still accepted, but the game
    // hears nothing.
    seat_me(0, 1, US_PLAYING);
    trace.clear();
    EXPECT_TRUE(deliver(*item, MDM_GF_FRAME, SUB_GF_USER_READY));
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(ServerItemTest, replacing_the_game_scene_clears_the_old_one_once)
{
    RecordingKernel second { trace, "second" };
    item->SetClientKernelSink(&kernel);
    item->SetClientKernelSink(&second);
    // Besides checking the second clearInfo, this detaches a kernel that is local to the test,
    // while the item lives on until the fixture is destroyed.
    item->SetClientKernelSink(nullptr);
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "kernel.clearInfo", "second.clearInfo" }));
}

TEST_F(ServerItemTest, connecting_is_refused_unless_idle_or_closed)
{
    CGameServerItem server;
    server.m_GameServer.kindId = 310;
    server.m_GameServer.serverId = 0;
    EXPECT_FALSE(item->ConnectServer(&server, 0, 0)) << "server id 0";
    EXPECT_EQ(item->GetServiceStatus(), ServiceStatus_Unknow);
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "InsertPromptString:System_Tips_2:1" }));

    // A connection attempt in any of these states must leave the state as it was; each adds one
    // log line, hence the 3 below.
    for (enServiceStatus busy : { ServiceStatus_Entering, ServiceStatus_Validate, ServiceStatus_ServiceIng }) {
        item->SetServiceStatus(busy);
        server.m_GameServer.serverId = 12;
        EXPECT_FALSE(item->ConnectServer(&server, 0, 0));
        EXPECT_EQ(item->GetServiceStatus(), busy);
    }
    EXPECT_EQ(log.count("CServerItem::System_Tips_1"), 3u);

    // Nothing to close on an idle or closed item.
    for (enServiceStatus quiet : { ServiceStatus_Unknow, ServiceStatus_NetworkDown }) {
        item->SetServiceStatus(quiet);
        EXPECT_FALSE(item->IntermitConnect(true));
    }
    EXPECT_FALSE(log.contains("flow->OnGFGameClose"));
}

TEST_F(ServerItemTest, a_socket_error_empties_the_room)
{
    log_on();
    // With a second user in the room, the reset has more to remove than the local player.
    ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ kOther, 1008 })));
    trace.clear();
    item->onEventTCPSocketError(-1);
    EXPECT_EQ(trace.lines().front(), "onEventTCPSocketError:-1") << "the sink hears it before the reset";
    EXPECT_EQ(item->GetActiveUserCount(), 0u);
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_FALSE(item->IsService());
}

TEST(TableViewFrame, finds_empty_chairs_and_the_own_chair_of_a_full_table)
{
    CTableViewFrame frame;
    EXPECT_FALSE(frame.ConfigTableFrame(2, 101, 1));
    ASSERT_TRUE(frame.ConfigTableFrame(2, 4, 1));
    CClientUserItem users[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Chair i holds user 20 + i, so user 22 sits at chair 2.
        users[i].GetUserInfo()->dwUserID = 20 + i;
        ASSERT_TRUE(frame.SetClientUserItem(0, static_cast<std::uint16_t>(i), &users[i]));
    }
    std::uint16_t chair = 0;
    EXPECT_EQ(frame.GetNullChairCount(0, chair, 22), 0);
    EXPECT_EQ(chair, 2) << "a full table answers the chair of the user asked about";
    EXPECT_EQ(frame.GetNullChairCount(0, chair, 99), 0);
    EXPECT_EQ(chair, INVALID_CHAIR);
    frame.SetClientUserItem(0, 1, nullptr);
    // A free chair comes before the user's own: 22 still sits at chair 2, yet chair 1 is the one
    // returned.
    EXPECT_EQ(frame.GetNullChairCount(0, chair, 22), 1);
    EXPECT_EQ(chair, 1);
    EXPECT_EQ(frame.GetNullChairCount(1, chair, 22), 4);
    EXPECT_EQ(chair, 0);
    EXPECT_EQ(frame.GetTableViewItem(INVALID_TABLE), nullptr);
    EXPECT_EQ(frame.GetClientUserItem(2, 0), nullptr);
    EXPECT_FALSE(frame.SetClientUserItem(0, 4, &users[0]));
}

TEST_F(ServerItemTest, table_search_prefers_a_partly_filled_table)
{
    log_on(4);
    // Table 0 full, table 1 playing with one free chair, table 2 with one player, table 3 empty.
    std::uint32_t id = 100;
    // Each call enters a new user by raising the id, so nobody is moved from one seat to another.
    auto sit = [&](std::uint16_t table, std::uint16_t chair) {
        ASSERT_TRUE(deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, user_enter({ id, id, table, chair, US_SIT })));
        ++id;
    };
    for (std::uint16_t chair = 0; chair < 4; ++chair)
        sit(0, chair);
    for (std::uint16_t chair = 0; chair < 3; ++chair)
        sit(1, chair);
    item->GetTableFrame().SetTableStatus(1, true, false);
    sit(2, 3);

    // The fields are filled by position, and the search writes the table and chair it found back
    // into the same structure.
    tagFindTable find { 1, 1, 0, 1, 1, 0, 0, 0 };
    ASSERT_TRUE(item->FindGameTable(find));
    // Table 0 has no chair left, table 1 is playing, and table 3 is empty, so table 2 is chosen.
    // Its one player sits at chair 3, which leaves chair 0 as the first free one.
    EXPECT_EQ(find.wResultTableID, 2);
    EXPECT_EQ(find.wResultChairID, 0);
    tagFindTable empty_only { 0, 0, 1, 0, 1, 3, 0, 0 };
    ASSERT_TRUE(item->FindGameTable(empty_only));
    EXPECT_EQ(empty_only.wResultTableID, 3);
    item->GetTableFrame().SetTableStatus(3, false, true);
    EXPECT_FALSE(item->FindGameTable(empty_only)) << "locked";
    // Tables 0 to 2 all have players, so locking table 3 leaves no empty table. The failed search
    // overwrites the 3 left in the result by the search before.
    EXPECT_EQ(empty_only.wResultTableID, INVALID_TABLE);
    EXPECT_EQ(item->GetSpaceTableId(), 1) << "the first table with an empty chair, playing or not";
    EXPECT_EQ(item->GetSpaceChairId(2), 0);
}

} // namespace
