// kqmj-cards: the card logic on the command line, one JSON request per input line and one JSON
// result per output line (see CardsTool.h). Each result is flushed at once, so the tool can be
// driven interactively through a pipe; it runs until the end of its input.

#include "tools/kqmj-cards/CardsTool.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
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
