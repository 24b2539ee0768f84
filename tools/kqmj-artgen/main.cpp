// kqmj-artgen: writes the generated images of the resource pack.
//
// The pack's art is drawn here rather than painted by hand so that anyone can make it again
// and change it in review. Usage: kqmj-artgen <resources folder> [section ...]
// With no section named, every section is written.

#include "tools/kqmj-artgen/ArtSection.h"

#include "engine/backend/Backend.h"

#include <cstdio>
#include <set>
#include <string>

namespace artgen {

Section::Section(const char* name, Painter painter)
{
    registry().push_back({ name, std::move(painter) });
}

std::vector<Section::Entry>& Section::registry()
{
    static std::vector<Entry> entries;
    return entries;
}

const std::vector<Section::Entry>& Section::all()
{
    return registry();
}

} // namespace artgen

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kqmj-artgen <resources folder> [section ...]\n");
        return 2;
    }
    std::set<std::string> wanted(argv + 2, argv + argc);
    for (const auto& name : wanted) {
        bool known = false;
        for (const auto& entry : artgen::Section::all())
            known = known || name == entry.name;
        if (!known) {
            std::fprintf(stderr, "kqmj-artgen: no section named %s\n", name.c_str());
            return 2;
        }
    }
    if (!engine::backend::install()) {
        std::fprintf(stderr, "kqmj-artgen: no font for the text service\n");
        return 1;
    }
    const std::string root = std::string(argv[1]) + "/";
    int status = 0;
    for (const auto& entry : artgen::Section::all()) {
        if (!wanted.empty() && !wanted.count(entry.name))
            continue;
        artgen::ArtList outputs;
        entry.painter(outputs);
        for (auto& output : outputs) {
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
