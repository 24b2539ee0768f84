// kqmj-cards: the card logic on the command line, one JSON request per input line and one JSON
// result per output line (see CardsTool.h). Each result is flushed at once, so the tool can be
// driven interactively through a pipe; it runs until the end of its input.

#include "tools/kqmj-cards/CardsTool.h"

#include "engine/cli/Checks.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct CardsOptions {
    engine::cli::HelpRequest help;
};

// No options yet: the requests say everything. The usage names them.
void declare_options(CLI::App& app, CardsOptions&)
{
    app.footer("Requests (one JSON object per line; the result is one JSON line):\n"
               "  {\"op\":\"analyse\",\"hand\":[..],\"weaves\":[[kind,center,public,provider],..],\"magic\":M}\n"
               "  {\"op\":\"tingHZ\",\"hand\":[..],\"weaves\":[..]}\n"
               "  {\"op\":\"tingCS\"|\"gangTingCS\",\"hand\":[..],\"weaves\":[..],\"magic\":M}\n"
               "  {\"op\":\"eat\",\"hand\":[..],\"card\":b,\"magic\":M}\n"
               "  {\"op\":\"gang\",\"hand\":[..],\"weaves\":[..],\"magic\":M}\n"
               "  {\"op\":\"sort\",\"cards\":[..]}\n"
               "Cards are card bytes; M is 0-33, or 34 for no wild card. A bad request answers {\"error\":\"...\"}.");
}

constexpr engine::cli::Declaration<CardsOptions> kCommandLine { "kqmj-cards",
    "The card logic on the command line: reads requests from standard input until its end.", declare_options };

} // namespace

int main(int argc, char** argv)
{
    auto parsed = engine::cli::parse_with(kCommandLine, engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kqmj-cards", parsed))
        return *status;
    std::ios::sync_with_stdio(false);
    kqmj_cards_tool::CardsTool tool(KQMJ::CGameLogic::Instance());
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string result = tool.handle(line);
        result += '\n';
        std::fwrite(result.data(), 1, result.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
