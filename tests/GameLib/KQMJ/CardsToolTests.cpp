// kqmj-cards: request handling as a table of lines, then the built tool driven through a pipe
// one line at a time, as a script comparing it with another implementation drives it.

#include "server/support/ChildProcess.h"
#include "tools/kqmj-cards/CardsTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

// One request line and the exact answer expected. Cards are decimal bytes with the row in the high
// nibble, so 53 is 0x35, while "magic" is a card index from 0 to 34, where 34 matches no card. In
// the "eat" rows, 22 and 23 with 24 give mask 4; adding 25 also allows 23-24-25 and gives 6; magic
// 15 is the index of card 23, which may then not be used, and the mask drops to 0.
struct Exchange {
    // The error rows go just past a limit: 15 cards where 14 fit, six copies where five are
    // allowed, magic 35, and 3.0, which is refused because it isn't written as an integer.
    const char* request;
    // In the first "tingHZ" row, 17 or 20 completes the hand by pairing one end of 17-18-19-20 and
    // leaving a run, and 53 is listed as well.
    const char* result;
};

// Results are compared as text: key order and spacing are part of what a script sees.
const Exchange kExchanges[] = {
    { R"({"op":"sort","cards":[5,49,18]})", R"({"cards":[49,5,18]})" },
    { R"({"op":"sort","cards":[]})", R"({"cards":[]})" },
    { R"({"op":"eat","hand":[22,23],"card":24,"magic":34})", R"({"mask":4})" },
    { R"({"op":"eat","hand":[22,23,25],"card":24,"magic":34})", R"({"mask":6})" },
    { R"({"op":"eat","hand":[22,23],"card":24,"magic":15})", R"({"mask":0})" },
    { R"({"op":"gang","hand":[1,1,1,1,2,51],"weaves":[[8,51,1,2]],"magic":34})", R"({"mask":16,"cards":[1,51]})" },
    { R"({"op":"gang","hand":[53,53,53,53,2],"magic":31})", R"({"mask":0,"cards":[]})" },
    { R"({"op":"tingHZ","hand":[1,2,3,4,5,6,7,8,9,17,18,19,20]})", R"({"cards":[17,20,53]})" },
    { R"({"op":"tingHZ","hand":[49],"weaves":[[8,17,1,0],[8,18,1,0],[1,33,1,0],[16,9,1,0]]})", R"({"cards":[]})" },
    { R"({"op":"tingCS","hand":[1,2,3,4,5,6,7,8,9,17,18,19,37],"weaves":[],"magic":34})", R"({"ting":true})" },
    { R"({"op":"tingCS","hand":[1,2,3,4,5,6,7,8,9,17,18,19,49],"weaves":[],"magic":34})", R"({"ting":false})" },
    { R"({"op":"gangTingCS","hand":[33,1,2,3,4,5,6,7,8,9,37],"weaves":[[8,33,1,1]],"magic":34})", R"({"ting":true})" },
    { R"({"op":"analyse","hand":[53,39],"weaves":[[8,17,1,0],[8,18,1,0],[1,33,1,0],[16,9,1,0]],"magic":31})",
      R"({"ok":true,"items":[{"eye":39,"magicEye":true,"kinds":[8,8,1,16],"centers":[17,18,33,9],)"
      R"("cards":[[17,17,17,0],[18,18,18,0],[33,34,35,0],[9,9,9,9]],)"
      R"("standIns":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0]}]})" },
    { R"({"op":"analyse","hand":[1,2],"magic":34})", R"({"ok":false,"items":[]})" },
    { R"({"op":"analyse","hand":[1,2,3,4],"magic":34})", R"({"ok":false,"items":[]})" },
    // Requests that are not requests.
    { R"(nonsense)", R"({"error":"malformed JSON: Invalid value."})" },
    { R"()", R"({"error":"malformed JSON: The document is empty."})" },
    { R"([1,2])", R"({"error":"a request must be a JSON object"})" },
    { R"({"hand":[]})", R"({"error":"\"op\" must be a string"})" },
    { R"({"op":"win"})", R"({"error":"unknown op \"win\""})" },
    { R"({"op":"tingCS","hand":[1,2]})", R"({"error":"\"magic\" is missing"})" },
    { R"({"op":"tingCS","hand":[1,2],"magic":35})", R"({"error":"\"magic\" must be an integer 0-34"})" },
    { R"({"op":"tingCS","hand":[1,2],"magic":3.0})", R"({"error":"\"magic\" must be an integer 0-34"})" },
    { R"({"op":"eat","hand":[1,2],"magic":34})", R"({"error":"\"card\" is missing"})" },
    { R"({"op":"eat","hand":[1,2],"card":56,"magic":34})", R"({"error":"\"card\": 56 is not a card"})" },
    { R"({"op":"tingHZ","hand":[1,2,0]})", R"({"error":"hand: 0 is not a card"})" },
    { R"({"op":"tingHZ","hand":"1,2"})", R"({"error":"\"hand\" must be an array of cards"})" },
    { R"({"op":"tingHZ","hand":[1,1,1,1,1,1]})", R"({"error":"\"hand\" holds more than five copies of a card"})" },
    { R"({"op":"tingHZ","hand":[1,2,3,4,5,6,7,8,9,17,18,19,20,21,22]})", R"({"error":"\"hand\" holds more than 14 cards"})" },
    { R"({"op":"sort","cards":[1,2,3,4,5,6,7,8,9,17,18,19,20,21,22]})", R"({"error":"\"cards\" holds more than 14 cards"})" },
    { R"({"op":"gang","hand":[1],"weaves":[[8,1,1]],"magic":34})", R"({"error":"a weave must be [kind,center,public,provider]"})" },
    { R"({"op":"gang","hand":[1],"weaves":[[3,1,1,0]],"magic":34})", R"({"error":"weave kind must be one of 1, 2, 4, 8, 16, 256, 512"})" },
    { R"({"op":"gang","hand":[1],"weaves":[[8,64,1,0]],"magic":34})", R"({"error":"weave center: 64 is not a card"})" },
    { R"({"op":"gang","hand":[1],"weaves":[[8,1,1,70000]],"magic":34})", R"({"error":"weave provider must be an integer 0-65535"})" },
    { R"({"op":"gang","hand":[1],"weaves":{},"magic":34})", R"({"error":"\"weaves\" must be an array"})" },
    { R"({"op":"gang","hand":[1],"weaves":[[8,1,1,0],[8,2,1,0],[8,3,1,0],[8,4,1,0],[8,5,1,0]],"magic":34})",
      R"({"error":"\"weaves\" holds more than four weaves"})" },
};

} // namespace

TEST(CardsTool, answers_each_request_line)
{
    kqmj_cards_tool::CardsTool tool(KQMJ::CGameLogic::Instance());
    // One tool object answers the whole table, so each request has to carry all its own data and
    // leave nothing behind that changes a later answer.
    for (const Exchange& exchange : kExchanges)
        EXPECT_EQ(tool.handle(exchange.request), exchange.result) << exchange.request;
}

// Runs the same table through the real process, which adds what handle() alone can't show: line
// reading, flushing, and the end of the input.
TEST(CardsTool, built_tool_answers_each_line_before_the_next_arrives_and_ends_with_its_input)
{
    using namespace std::chrono_literals;
    kqsrv::ChildProcess tool;
    ASSERT_TRUE(tool.start({ std::string(KQ_BINARY_DIR) + "/tools/kqmj-cards/kqmj-cards", {}, {}, true }));
    // Each answer is read before the next request is written: an unflushed answer would hang here.
    for (const Exchange& exchange : kExchanges) {
        // The table includes an empty request, so a blank line must be answered like the others;
        // skipping it would leave the next read waiting and every later answer out of step.
        ASSERT_TRUE(tool.write_line(exchange.request));
        // The time limit turns a stuck tool into a failed test instead of an endless wait.
        EXPECT_EQ(tool.read_line(60s), exchange.result) << exchange.request;
    }
    // A carriage return before the line end, as scripts with CRLF endings send it, must not change
    // the answer.
    ASSERT_TRUE(tool.write_line("{\"op\":\"sort\",\"cards\":[9,1]}\r"));
    EXPECT_EQ(tool.read_line(60s), R"({"cards":[1,9]})");
    // Closing the pipe is the tool's signal to finish. After it no further line may appear, and
    // the process has to end with status 0.
    tool.close_input();
    EXPECT_EQ(tool.read_line(60s), std::nullopt);
    EXPECT_TRUE(tool.ended());
    EXPECT_EQ(tool.wait(60s), 0);
}
