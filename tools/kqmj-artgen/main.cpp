// kqmj-artgen: writes the generated images of the resource pack.
//
// The pack's art is drawn here rather than painted by hand so that anyone can make it again
// and change it in review. Usage: kqmj-artgen <resources folder> [section ...] (--help lists
// the options). With no section named, every section is written.

#include "tools/kqmj-artgen/ArtSection.h"

#include "engine/backend/Backend.h"
#include "engine/cli/Checks.h"

#include <cstdio>
#include <set>
#include <string>

namespace artgen {

// Runs during static initialisation and only records the painter. Names are not checked for
// duplicates: two sections sharing one would both be written when it is asked for.
Section::Section(const char* name, Painter painter)
{
    registry().push_back({ name, std::move(painter) });
}

std::vector<Section::Entry>& Section::registry()
{
    // A function-local static is built on first use. Sections in different source files register
    // in an order the language leaves open, so a plain global vector might not be constructed yet
    // when the first one arrives.
    static std::vector<Entry> entries;
    return entries;
}

const std::vector<Section::Entry>& Section::all()
{
    return registry();
}

namespace {

struct ArtgenOptions {
    std::string root;
    std::vector<std::string> sections;
    engine::cli::HelpRequest help;
};

// An empty string tells CLI11 that the value is accepted; any other text is the error. The
// registry is read when a value is checked, inside main, and not when this object is built, since
// sections may still be registering then.
const CLI::Validator known_section { [](std::string& name) {
                                        for (const auto& entry : Section::all()) {
                                            if (name == entry.name)
                                                return std::string();
                                        }
                                        std::string known;
                                        for (const auto& entry : Section::all())
                                            known += std::string(known.empty() ? "" : ", ") + entry.name;
                                        return "no section named " + name + " (there are " + known + ")";
                                    },
    "SECTION" };

void declare_options(CLI::App& app, ArtgenOptions& options)
{
    app.add_option("folder", options.root, "the resources folder to write into")->required();
    app.add_option("section", options.sections, "sections to write (default: every one)")->check(known_section);
}

constexpr engine::cli::Declaration<ArtgenOptions> kCommandLine { "kqmj-artgen",
    "Writes the generated images of the resource pack.", declare_options };

} // namespace

} // namespace artgen

int main(int argc, char** argv)
{
    auto parsed = engine::cli::parse_with(artgen::kCommandLine, engine::cli::arguments(argc, argv));
    // Help or a bad command line ends the run here, so this must come before parsed.value() is
    // used.
    if (auto status = engine::cli::stop_early("kqmj-artgen", parsed))
        return *status;
    // The set drops repeated names. Left empty, it selects every section.
    const std::set<std::string> wanted(parsed.value().sections.begin(), parsed.value().sections.end());
    if (!engine::backend::install()) {
        std::fprintf(stderr, "kqmj-artgen: no font for the text service\n");
        return 1;
    }
    const std::string root = parsed.value().root + "/";
    int status = 0;
    // Sections run in the order they registered, whatever order the command line named them in.
    for (const auto& entry : artgen::Section::all()) {
        if (!wanted.empty() && !wanted.count(entry.name))
            continue;
        artgen::ArtList outputs;
        entry.painter(outputs);
        for (auto& output : outputs) {
            // A failed write sets the exit status to 1 but does not stop the loop, so the
            // remaining images are still written.
            auto written = engine::save_png(output.image, root + output.name);
            if (written.is_error()) {
                std::fprintf(stderr, "kqmj-artgen: %s\n", written.error().message.c_str());
                status = 1;
            } else {
                std::printf(
                    "wrote %s%s (%dx%d)\n", root.c_str(), output.name.c_str(), output.image.width, output.image.height);
            }
        }
    }
    engine::backend::uninstall();
    return status;
}
