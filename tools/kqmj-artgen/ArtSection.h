#pragma once
// One section of the resource pack's generated art. Each section lives in its own file and
// registers itself, so the lobby, the table and the start-up screen can grow apart:
//
//     static artgen::Section s_table("table", [](artgen::ArtList& out) { out.push_back(...); });

#include "tools/kqmj-artgen/Paint.h"

#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct ArtOutput {
    std::string name; // path inside the resources folder, e.g. "public/Error.png"
    Image image;
};
using ArtList = std::vector<ArtOutput>;

class Section {
public:
    using Painter = std::function<void(ArtList&)>;
    Section(const char* name, Painter painter);

    struct Entry {
        const char* name;
        Painter painter;
    };
    // Every registered section, in registration order (the order files were linked).
    static const std::vector<Entry>& all();

private:
    static std::vector<Entry>& registry();
};

} // namespace artgen
