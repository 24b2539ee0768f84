// The badges that tell which rules a table plays, shown in its corner beside the variant's name:
// a tile face carrying the variant's own sign.

#include "tools/kqmj-artgen/ArtSection.h"

namespace artgen {
namespace {

const Color4B kNone { 0, 0, 0, 0 };

Image variant_badge(const std::string& sign, Color4B ink)
{
    Image image(44, 56);
    fill_round_rect(image, 0, 4, 44, 52, 8, { 30, 120, 80, 255 }, { 12, 70, 44, 255 });
    fill_round_rect(image, 0, 0, 44, 50, 8, { 255, 252, 240, 255 }, { 228, 220, 196, 255 });
    draw_text_fit(image, sign, 30, ink, kNone, 22, 25, 38);
    return image;
}

Section s_table_variants("table-variants", [](ArtList& out) {
    out.push_back({ "GameKQMJ/mark/variant_cs.png", variant_badge("长", { 30, 90, 170, 255 }) });
    out.push_back({ "GameKQMJ/mark/variant_thj.png", variant_badge("三", { 40, 130, 60, 255 }) });
});

} // namespace
} // namespace artgen
