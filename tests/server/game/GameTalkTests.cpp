// Table talk over loopback: each kind relayed unchanged to the other players at the table, talk
// that does not hold together or speaks for another chair closing only its link, and the
// per-player allowance.

#include "tests/server/game/GameFixture.h"

namespace gametest {

namespace {

// (100,12): type, chair, text[128], voice size u32 @130, voice @134.
Bytes talk(std::uint8_t type, std::uint8_t chair, const std::string& text, const Bytes& voice = {})
{
    // With no voice the record is 134 bytes: 2 for type and chair, 128 of text and 4 of size.
    Bytes bytes { type, chair };
    // Text is zero-padded to 128 bytes and cut beyond that. A text of exactly 128 leaves no
    // terminating zero, which is how the unterminated case is made.
    for (std::size_t i = 0; i < 128; ++i)
        bytes.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    // Low byte first, so 70 voice bytes are written as 46 00 00 00 in hex.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(voice.size() >> shift));
    for (std::uint8_t b : voice)
        bytes.push_back(b);
    return bytes;
}

// Each frame adds 32 bytes to the 6-byte magic, so amr(2) is 70 bytes and amr(100) is 3206.
Bytes amr(std::size_t frames)
{
    Bytes bytes { '#', '!', 'A', 'M', 'R', '\n' };
    for (std::size_t i = 0; i < frames; ++i) {
        bytes.push_back(0x3C); // a 12.2 kbit/s frame header, then 31 bytes
        bytes.insert(bytes.end(), 31, static_cast<std::uint8_t>(i));
    }
    return bytes;
}

} // namespace

class TableTalk : public GameFixture {
protected:
    // Four players seated at table 0, chairs 0..3, every record of the seating read.
    void seat_four()
    {
        for (int i = 0; i < 4; ++i) {
            std::uint32_t id = 0;
            peers.push_back(player("oTalk" + std::to_string(i), &id));
            ASSERT_FALSE(peers.back()->send(3, 3, sit_request()).is_error());
            // Records of other players' seating may come first, so it reads on until the status
            // that carries this player's own id.
            for (PeerMessage m = next(*peers.back()); !(m.sub == 102 && get32(m.payload, 0) == id);)
                m = next(*peers.back());
        }
        // Without this draining, the next() calls in the tests would return a leftover seat record
        // instead of the talk they compare.
        for (auto& peer : peers) // the later players' records
            while (!peer->receive(std::chrono::milliseconds(100)).is_error())
                ;
    }

    std::vector<std::unique_ptr<kqsrv::LogonTestPeer>> peers;
};

TEST_F(TableTalk, every_kind_reaches_the_other_three_unchanged)
{
    seat_four();
    // Types 1 to 3 carry text and a zero voice size; type 0 carries voice and an empty text.
    const Bytes kinds[] = { talk(1, 0, "你好"), talk(2, 0, "sound/phrase1.mp3:快点出牌"), talk(3, 0, "face/smile.png"),
        talk(0, 0, "", amr(100)) };
    for (const Bytes& record : kinds) {
        ASSERT_FALSE(peers[0]->send(100, 12, record).is_error());
        for (int i = 1; i < 4; ++i) {
            PeerMessage got = next(*peers[static_cast<std::size_t>(i)]);
            EXPECT_EQ(got.main, 100);
            EXPECT_EQ(got.sub, 12);
            EXPECT_EQ(got.payload, record) << "type " << +record[0] << " to chair " << i;
        }
    }
    EXPECT_TRUE(peers[0]->receive(std::chrono::milliseconds(200)).is_error()) << "the speaker gets no echo";
}

TEST_F(TableTalk, talk_that_does_not_hold_together_closes_only_its_link)
{
    seat_four();
    Bytes short_text = talk(1, 1, "hi");
    short_text.pop_back();
    Bytes text_with_voice = talk(1, 1, "hi");
    // The size field now claims 4 bytes while the record still ends at 134.
    put32(text_with_voice, 130, 4);
    // The size says 70, but only 69 voice bytes follow once the last is removed.
    Bytes voice_cut = talk(0, 1, "", amr(2));
    voice_cut.pop_back();
    Bytes unterminated = talk(1, 1, std::string(128, 'x'));
    const std::pair<const char*, Bytes> cases[] = {
        { "133 bytes", short_text },
        { "a text claiming voice", text_with_voice },
        { "voice shorter than its size", voice_cut },
        { "voice that is not AMR", talk(0, 1, "", Bytes(40, 7)) },
        { "type 4", talk(4, 1, "hi") },
        { "an unterminated text", unterminated },
        { "another player's chair", talk(1, 2, "hi") },
    };
    for (const auto& [what, record] : cases) {
        SCOPED_TRACE(what);
        std::uint32_t id = 0;
        auto speaker = player("oBadTalk", &id);
        // A fresh speaker for each case, since the previous link has been closed; the four at
        // table 0 stay connected throughout.
        ASSERT_FALSE(speaker->send(3, 3, sit_request(0xFFFF, 0xFFFF)).is_error()); // table 1 (table 0 is full)
        for (PeerMessage m = next(*speaker); !(m.sub == 102 && get32(m.payload, 0) == id);)
            m = next(*speaker);
        Bytes sent = record;
        // The chair byte is corrected so that only the named defect can close the link. The
        // exception is matched by its label, so renaming that label here or in the list alone
        // would turn the case into valid talk.
        if (sent.size() > 1 && std::string(what) != "another player's chair")
            sent[1] = 0; // its own chair
        ASSERT_FALSE(speaker->send(100, 12, sent).is_error());
        EXPECT_TRUE(speaker->closed_by_server());
    }
    // The table of four talks on.
    ASSERT_FALSE(peers[1]->send(100, 12, talk(1, 1, "还在")).is_error());
    // As this is the very next message chair 0 reads, it also shows that none of the bad records
    // reached table 0.
    EXPECT_EQ(next(*peers[0]).payload, talk(1, 1, "还在"));
}

TEST_F(TableTalk, a_player_past_its_allowance_is_dropped_quietly)
{
    // The allowance is a server setting, so the server is started again with small values before
    // anyone sits down.
    stop();
    start([](kqsrv::game::GameSettings& s) {
        // Three talks pass at once and a further one is earned only after about a minute, so of
        // the six sent below the last three are over the allowance.
        s.talk_burst = 3;
        s.talk_per_minute = 1;
    });
    seat_four();
    for (int i = 0; i < 6; ++i)
        ASSERT_FALSE(peers[0]->send(100, 12, talk(1, 0, "第" + std::to_string(i))).is_error());
    // The marker comes from another chair, whose own allowance is unused, and tells the listener
    // where to stop counting.
    ASSERT_FALSE(peers[2]->send(100, 12, talk(1, 2, "marker")).is_error());
    int heard = 0;
    for (PeerMessage m = next(*peers[1]); m.payload != talk(1, 2, "marker"); m = next(*peers[1]))
        heard += m.sub == 12;
    EXPECT_EQ(heard, 3);
    EXPECT_TRUE(capture.contains("talks too often"));
}

} // namespace gametest
