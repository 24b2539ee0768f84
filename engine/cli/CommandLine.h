#pragma once
// Command lines of the project's programs, all read by CLI11 under one set of rules:
//   --help (or -h) asks for the usage: the program prints it to standard output and exits 0;
//   an unknown option, a missing value or a bad one is an error that names the option: the
//   program prints it to standard error and exits 2.
//
// An options struct declares each of its options in one line on a CLI::App (the declare function
// of its Declaration, in its .cpp file, which includes engine/cli/Checks.h) and builds its parse()
// on parse_with(); main() hands the result to stop_early():
//
//     auto parsed = ServerOptions::parse(engine::cli::arguments(argc, argv));
//     if (auto status = engine::cli::stop_early("kqmj-server", parsed))
//         return *status;
//
// CLI11 itself stays out of this header, so that the users of an options struct do not compile it.

#include "engine/core/Result.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace engine::cli {

// Exit status of a program whose command line is wrong.
constexpr int usage_error_status = 2;

// The usage text that --help asked for, or nothing when the program should run.
using HelpRequest = std::optional<std::string>;

// What a program's command line is: its name, one line about it, and the function that declares
// its options (and sub-commands) on the app, bound to the fields of an Options; the Options'
// `help` member receives the HelpRequest.
template <typename Options>
struct Declaration {
    const char* program;
    const char* about;
    void (*declare)(CLI::App& app, Options& options);
};

using Declare = std::function<void(CLI::App&)>;

// Parses `arguments` (the program name left out) into what `declare` puts on the app. The usage
// is that of the sub-command named on the line, if any.
Result<HelpRequest> parse(
    const char* program, const char* about, const Declare& declare, const std::vector<std::string>& arguments);

// The top-level usage text.
std::string usage(const char* program, const char* about, const Declare& declare);

template <typename Options>
Result<Options> parse_with(const Declaration<Options>& declaration, const std::vector<std::string>& arguments)
{
    Options options;
    options.help = TRY(parse(
        declaration.program, declaration.about, [&](CLI::App& app) { declaration.declare(app, options); }, arguments));
    return options;
}

template <typename Options>
std::string usage_of(const Declaration<Options>& declaration)
{
    Options options;
    return usage(declaration.program, declaration.about, [&](CLI::App& app) { declaration.declare(app, options); });
}

// argv without the program name.
std::vector<std::string> arguments(int argc, char** argv);

// Prints what a bad line or --help calls for. Returns the exit status when main should stop here,
// nothing when it should go on with parsed.value().
template <typename Options>
std::optional<int> stop_early(std::string_view program, const Result<Options>& parsed)
{
    if (parsed.is_error()) {
        std::fprintf(stderr, "%.*s: %s\nrun \"%.*s --help\" for the options\n", static_cast<int>(program.size()),
            program.data(), parsed.error().message.c_str(), static_cast<int>(program.size()), program.data());
        return usage_error_status;
    }
    if (parsed.value().help) {
        std::fputs(parsed.value().help->c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace engine::cli
