#include "engine/cli/CommandLine.h"

#include <CLI/CLI.hpp>

namespace engine::cli {

namespace {

// An option given twice keeps its last value, as the hand-written parsers did (a wrapper script
// may add to a line that already names it); options that collect values keep them all.
void set_up(CLI::App& app, const Declare& declare)
{
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    declare(app);
}

} // namespace

Result<HelpRequest> parse(
    const char* program, const char* about, const Declare& declare, const std::vector<std::string>& arguments)
{
    CLI::App app { about, program };
    set_up(app, declare);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // help() describes the sub-command that was named, when there is one.
        return HelpRequest { app.help() };
    } catch (const CLI::CallForAllHelp&) {
        return HelpRequest { app.help("", CLI::AppFormatMode::All) };
    } catch (const CLI::RequiredError& error) {
        // CLI11 checks what is missing before what is unknown; a word it did not know (a typing
        // mistake, a command that does not exist) is the likelier fault, so it is named first.
        std::vector<std::string> unexpected = app.remaining(true);
        if (!unexpected.empty())
            return Error::with_message(CLI::ExtrasError(unexpected).what(), usage_error_status);
        return Error::with_message(error.what(), usage_error_status);
    } catch (const CLI::ParseError& error) {
        return Error::with_message(error.what(), usage_error_status);
    }
    return HelpRequest {};
}

std::string usage(const char* program, const char* about, const Declare& declare)
{
    CLI::App app { about, program };
    set_up(app, declare);
    return app.help();
}

std::vector<std::string> arguments(int argc, char** argv)
{
    if (argc <= 1)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace engine::cli
