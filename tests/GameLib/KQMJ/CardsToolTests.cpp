// kqmj-cards: request handling as a table of lines, then the built tool driven through a pipe
// one line at a time, as a script comparing it with another implementation drives it.

#include "tools/kqmj-cards/CardsTool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Exchange {
    const char* request;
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
    for (const Exchange& exchange : kExchanges)
        EXPECT_EQ(tool.handle(exchange.request), exchange.result) << exchange.request;
}

namespace {

// The built tool on the other end of two pipes.
class ToolProcess {
public:
    ToolProcess()
    {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::string path = std::string(KQ_BINARY_DIR) + "/tools/kqmj-cards/kqmj-cards";
        char* argv[] = { path.data(), nullptr };
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        m_in = to_child[1];
        m_out = from_child[0];
        signal(SIGPIPE, SIG_IGN);
    }

    ~ToolProcess()
    {
        close_input();
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }

    bool send(const std::string& line)
    {
        std::string text = line + "\n";
        return write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The next line the tool writes; empty on end of output or when none comes in time.
    std::string read_line()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd fd { m_out, POLLIN, 0 };
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    void close_input()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // The exit status once the tool has ended by itself, -1 if it did not within the deadline.
    int wait_exit()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

private:
    pid_t m_pid { -1 };
    int m_in { -1 };
    int m_out { -1 };
    std::string m_buffer;
};

} // namespace

TEST(CardsTool, built_tool_answers_each_line_before_the_next_arrives_and_ends_with_its_input)
{
    ToolProcess tool;
    ASSERT_TRUE(tool.started());
    // Each answer is read before the next request is written: an unflushed answer would hang here.
    for (const Exchange& exchange : kExchanges) {
        ASSERT_TRUE(tool.send(exchange.request));
        EXPECT_EQ(tool.read_line(), exchange.result) << exchange.request;
    }
    ASSERT_TRUE(tool.send("{\"op\":\"sort\",\"cards\":[9,1]}\r"));
    EXPECT_EQ(tool.read_line(), R"({"cards":[1,9]})");
    tool.close_input();
    EXPECT_EQ(tool.read_line(), "");
    EXPECT_EQ(tool.wait_exit(), 0);
}
