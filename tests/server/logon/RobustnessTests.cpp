// Bad clients: every malformed, short, oversized or out-of-turn request closes that client's
// connection, and a client beside it carries on undisturbed.

#include "tests/server/logon/LogonFixture.h"

#include "GameLib/Kernel/network/TCPHead.h"

#include <optional>
#include <random>

namespace logontest {

namespace {

using Step = std::pair<std::uint16_t, std::uint16_t>;

// One message as its main and sub numbers and its payload bytes. The payload goes out as it
// stands, so a case can give it a size that disagrees with its record.
struct Request {
    std::uint16_t main;
    std::uint16_t sub;
    Bytes payload;
};

Bytes notice_key(const char* key)
{
    CMD_GP_QueryNotice request {};
    // The copy stops at the size of the field, and the zeroed record ends a shorter key. A key
    // that filled the field would have no zero after it.
    std::memcpy(request.key, key, std::min(std::strlen(key), sizeof request.key));
    return bytes(request);
}

// Works on its own copy, so the caller's record stays whole for the next case. Growing appends
// zero bytes, shrinking drops the tail.
Bytes resized(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Lays out a change request as the fixed record, with user id and password filled in, followed
// directly by the tagged bytes. With a real id and password, the tagged part is left as the thing
// that is wrong. The password must fit the record's field, since its whole length is copied.
Bytes change_with_tagged(const std::string& password, std::uint32_t user_id, const Bytes& tagged)
{
    CMD_GP_ModifyIndividual head {};
    head.userId = user_id;
    std::memcpy(head.password, password.data(), password.size());
    Bytes payload(sizeof head + tagged.size());
    std::memcpy(payload.data(), &head, sizeof head);
    std::copy(tagged.begin(), tagged.end(), payload.begin() + sizeof head);
    return payload;
}

// Keeps one good link open through a test while other links misbehave. Tests call
// expect_bystander_served() after the bad links, so harm that spreads beyond them shows up there.
class RobustnessTest : public LogonFixture {
protected:
    // The bystander asks for a notice on its own, long-lived call link.
    void expect_bystander_served()
    {
        // A failed ASSERT returns from this helper and not from the test that called it, so the
        // caller goes on with the failure recorded.
        ASSERT_FALSE(bystander->send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, notice_key("KQ_QF_SHOP")).is_error());
        auto reply = bystander->receive();
        ASSERT_FALSE(reply.is_error()) << reply.error().message;
        EXPECT_EQ(reply.value().sub, SUB_GP_PUBLIC_NOTICE);
    }

    void SetUp() override
    {
        // The base fixture is set up first because port() and sign_in() are used right after it.
        LogonFixture::SetUp();
        // sign_in() takes the name without its prefix: the tests below reach the same account as
        // WeiXinoKQMJrobust.
        player = sign_in("oKQMJrobust");
        auto peer = kqsrv::LogonTestPeer::connect(port());
        ASSERT_FALSE(peer.is_error());
        bystander = peer.release_value();
        // Asked once before the test starts, so that a later failure can be put down to what the
        // test did.
        expect_bystander_served();
    }

    SignedIn player;
    std::unique_ptr<kqsrv::LogonTestPeer> bystander;
};

// Each case opens a link, completes one good request on it if the case has one, then sends the bad
// request and expects the server to close.
TEST_F(RobustnessTest, malformed_and_out_of_turn_requests_close_only_their_own_connection)
{
    // Valid as built and 106 bytes long, so the cases at 105 and 107 miss the size by one byte
    // either way.
    Bytes logon = bytes(kqsrv::logon_request("WeiXinoKQMJrobust", password()));
    CMD_GP_LogonAccounts unterminated = kqsrv::logon_request("WeiXinoKQMJrobust", password());
    // Leaves no zero in the account field while the record keeps its right size, so a size check
    // alone cannot catch it.
    std::memset(unterminated.accounts, 'A', sizeof unterminated.accounts);
    Bytes registration = bytes(kqsrv::register_request("WeiXinfresh", password(), "x", 1));
    Bytes own_id = user_id_payload(player.user_id);
    // An entry starts with a two-byte length, low byte first, and a two-byte type. This one
    // declares 10 data bytes and brings 2.
    Bytes past_end = change_with_tagged(password(), player.user_id, { 10, 0, DTP_GP_UI_NICKNAME, 0, 'a', 'b' });
    // The length of 1 agrees with the one data byte, which leaves the type of 0 as the fault.
    Bytes no_type = change_with_tagged(password(), player.user_id, { 1, 0, 0, 0, 'a' });
    // A descriptor takes four bytes, two for the length and two for the type; here the payload
    // ends after two.
    Bytes cut_descriptor = change_with_tagged(password(), player.user_id, { 1, 0 });
    // Four descriptor bytes and LEN_HEAD_HTTP + 1 bytes of text, all of them present. The entry is
    // consistent in itself and is refused for its length.
    Bytes long_head(4 + LEN_HEAD_HTTP + 1, 'h');
    kqwire::write_u16le(long_head.data(), static_cast<std::uint16_t>(LEN_HEAD_HTTP + 1));
    kqwire::write_u16le(long_head.data() + 2, DTP_GP_UI_HEAD_HTTP);
    Bytes oversized_head = change_with_tagged(password(), player.user_id, long_head);

    // The full answer to a good sign-in: the success, three messages of the server list and the
    // finish.
    const std::vector<Step> signed_in { { 1, 100 }, { 2, 101 }, { 2, 104 }, { 2, 200 }, { 1, 102 } };
    const Request sign_in_first { 1, 2, logon };
    struct Case {
        const char* what;
        Request bad;
        std::optional<Request> before {}; // a good request first, answered before the bad one goes out
        std::vector<Step> before_replies {};
    } cases[] = {
        { "short logon record", { 1, 2, resized(logon, 105) } },
        { "long logon record", { 1, 2, resized(logon, 107) } },
        { "empty registration", { 1, 3, {} } },
        { "short registration", { 1, 3, resized(registration, 237) } },
        { "unterminated account name", { 1, 2, bytes(unterminated) } },
        { "unknown sub of main 1", { 1, 9, {} } },
        { "unknown main", { 7, 1, {} } },
        { "unknown sub of main 3", { 3, 999, {} } },
        { "second logon on one link", { 1, 2, logon }, sign_in_first, signed_in },
        { "registration after the sign-in", { 1, 3, registration }, sign_in_first, signed_in },
        { "call on a sign-in link", { 3, 302, own_id }, sign_in_first, signed_in },
        { "sign-in on a call link", { 1, 2, logon }, Request { 3, 500, notice_key("KQ_QF_SHOP") }, { { 3, 501 } } },
        { "short profile query", { 3, 302, resized(own_id, 3) } },
        { "long account-info query", { 3, 304, resized(own_id, 5) } },
        { "short notice request", { 3, 500, resized(notice_key("KQ_QF_SHOP"), 31) } },
        { "short room-detail request", { 3, 551, Bytes(7, 0) } },
        { "short change request", { 3, 303, Bytes(37, 0) } },
        { "change with a tagged entry past the end", { 3, 303, past_end } },
        { "change with a tagged entry without type", { 3, 303, no_type } },
        { "change with a cut descriptor", { 3, 303, cut_descriptor } },
        { "change with a head address longer than its field", { 3, 303, oversized_head } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = kqsrv::LogonTestPeer::connect(port());
        ASSERT_FALSE(peer.is_error());
        if (c.before) {
            ASSERT_FALSE(peer.value()->send(c.before->main, c.before->sub, c.before->payload).is_error());
            // The replies are read to the last one before the bad request goes out. Otherwise it
            // could be refused for coming before the answer was complete, which is another rule
            // than the one under test.
            for (const Step& expected : c.before_replies) {
                auto reply = peer.value()->receive();
                ASSERT_FALSE(reply.is_error()) << reply.error().message;
                EXPECT_EQ(Step(reply.value().main, reply.value().sub), expected);
            }
        }
        ASSERT_FALSE(peer.value()->send(c.bad.main, c.bad.sub, c.bad.payload).is_error());
        EXPECT_TRUE(peer.value()->closed_by_server());
        expect_bystander_served();
    }
    // A closed link does not tell the reason, so the log is checked for two of them.
    EXPECT_TRUE(capture.contains("a second sign-in on one link"));
    EXPECT_TRUE(capture.contains("no such request (7, 1)"));
}

// Works below the level of requests: send_raw() puts bytes on the link without the peer's own
// encoding, so the server has to refuse the frame itself.
TEST_F(RobustnessTest, garbage_and_broken_frames_close_the_link)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240501);
    Bytes garbage(600);
    for (auto& byte : garbage)
        byte = static_cast<std::uint8_t>(random());
    garbage[0] = 0x55; // not a packet's data kind
    // The length sits in bytes 2 and 3, low byte first: 0x01, 0x40 is 0x4001. Only the header is
    // sent, so the server has to refuse on the declared size and not wait for a body.
    Bytes oversized_header { DK_MAPPED, 0, 0x01, 0x40, 0, 0, 0, 0 }; // declares 16385 bytes
    const Bytes cases[] = { garbage, oversized_header };
    for (const Bytes& bytes_sent : cases) {
        auto peer = kqsrv::LogonTestPeer::connect(port());
        ASSERT_FALSE(peer.is_error());
        ASSERT_FALSE(peer.value()->send_raw(bytes_sent).is_error());
        EXPECT_TRUE(peer.value()->closed_by_server());
        expect_bystander_served();
    }
    // A packet whose check fails after a good one.
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    ASSERT_FALSE(peer.value()->send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, notice_key("KQ_QF_SHOP")).is_error());
    ASSERT_FALSE(peer.value()->receive().is_error());
    // The declared length of 12 matches the 12 bytes sent, so the frame is complete and its
    // contents are what fails.
    Bytes spoiled { DK_MAPPED, 0x11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    ASSERT_FALSE(peer.value()->send_raw(spoiled).is_error());
    EXPECT_TRUE(peer.value()->closed_by_server());
    expect_bystander_served();
}

TEST_F(RobustnessTest, a_request_sent_while_a_password_is_checked_is_out_of_turn)
{
    // Both in one write: the second arrives while the first one's password is being checked.
    Bytes logon = bytes(kqsrv::logon_request("WeiXinoKQMJrobust", password()));
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    // encode() returns the packets without sending them, which lets both go out in one write. Sent
    // apart, the first could be answered before the second arrived, and the second would then be
    // refused as a second sign-in.
    auto first = peer.value()->encode(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logon);
    auto second = peer.value()->encode(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logon);
    ASSERT_FALSE(first.is_error() || second.is_error());
    Bytes both = first.value();
    both.insert(both.end(), second.value().begin(), second.value().end());
    ASSERT_FALSE(peer.value()->send_raw(both).is_error());
    EXPECT_TRUE(peer.value()->closed_by_server());
    EXPECT_TRUE(capture.contains("a request before the last one was answered"));
    expect_bystander_served();
}

TEST_F(RobustnessTest, random_payloads_for_every_request_never_break_the_server)
{
    // Random sizes around each record's own and random bytes, with the real user id now and
    // then so that the deeper checks are reached too.
    const std::pair<std::uint16_t, std::uint16_t> requests[] = {
        { 1, 2 }, { 1, 3 }, { 3, 302 }, { 3, 303 }, { 3, 304 }, { 3, 500 }, { 3, 550 }, { 3, 551 },
    };
    // Goes with requests by index: sizes[3], 38, belongs to the change request (3, 303).
    const std::size_t sizes[] = { 106, 238, 4, 38, 4, 32, 4, 8 };
    std::mt19937 random(7);
    for (int round = 0; round < 160; ++round) {
        std::size_t which = random() % std::size(requests);
        // About a third of the rounds use the exact size. The others draw from 0 up to 63 bytes
        // over it, which for a logon is 0 to 169.
        std::size_t size = random() % 3 == 0 ? sizes[which] : random() % (sizes[which] + 64);
        Bytes payload(size);
        for (auto& byte : payload)
            byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
        // Index 3 is the change request, whose user id starts one byte in, hence the minimum of 5
        // bytes: 1 + 4.
        if (payload.size() >= 5 && random() % 2 == 0)
            kqwire::write_u32le(payload.data() + (which == 3 ? 1 : 0), player.user_id);
        auto peer = kqsrv::LogonTestPeer::connect(port());
        ASSERT_FALSE(peer.is_error());
        ASSERT_FALSE(peer.value()->send(requests[which].first, requests[which].second, payload).is_error());
        // Whatever the answer, the link ends or answers; the server never goes away.
        (void)peer.value()->receive(std::chrono::milliseconds(2000));
    }
    expect_bystander_served();
    // The same id shows that the account outlived the 160 rounds and still takes its password.
    SignedIn again = sign_in("oKQMJrobust");
    EXPECT_EQ(again.user_id, player.user_id);
}

TEST_F(RobustnessTest, a_half_done_sign_in_beside_the_bad_clients_finishes_normally)
{
    // A client refused as unknown keeps its link while others misbehave, then registers on it.
    auto waiting = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(waiting.is_error());
    ASSERT_FALSE(waiting.value()
                     ->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, kqsrv::logon_request("WeiXinpatient", password()))
                     .is_error());
    auto refusal = waiting.value()->receive();
    ASSERT_FALSE(refusal.is_error());
    EXPECT_EQ(code_of(refusal.value()), LOGON_CODE_UNKNOWN_ACCOUNT);

    // Three bytes are far short of a logon record's 106, so these links close while the waiting
    // one sits idle.
    for (int i = 0; i < 5; ++i) {
        auto bad = kqsrv::LogonTestPeer::connect(port());
        ASSERT_FALSE(bad.is_error());
        ASSERT_FALSE(bad.value()->send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, Bytes(3, 0)).is_error());
        EXPECT_TRUE(bad.value()->closed_by_server());
    }

    // Goes out on the link that was refused before the bad clients came, so the server must have
    // kept that link's state apart from theirs.
    ASSERT_FALSE(waiting.value()
                     ->send_record(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS,
                                   kqsrv::register_request("WeiXinpatient", password(), "耐心", 1))
                     .is_error());
    auto success = waiting.value()->receive();
    ASSERT_FALSE(success.is_error()) << success.error().message;
    EXPECT_EQ(success.value().sub, SUB_GP_LOGON_SUCCESS);
    expect_bystander_served();
}

} // namespace

} // namespace logontest
