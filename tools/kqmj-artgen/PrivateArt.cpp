// The private-room panels' art: the number-pad keys, the six digit boxes of the join pad and the
// framed choice rows of the create panel. The panels themselves, the buttons and the check marks
// are the lobby's.

#include "tools/kqmj-artgen/ArtSection.h"
#include "tools/kqmj-artgen/LobbyPaint.h"

#include <string>

namespace artgen {
namespace {

// One key of the number pad, with its digit drawn in (the pad shows no text widgets on keys).
Image pad_key(const std::string& glyph, Color4B top, Color4B bottom)
{
    Image image(150, 76);
    fill_round_rect(image, 0, 3, 150, 73, 18, { 0, 0, 0, 80 }, { 0, 0, 0, 80 });
    fill_round_rect(image, 0, 0, 150, 72, 18, { 150, 96, 44, 255 }, { 150, 96, 44, 255 });
    fill_round_rect(image, 3, 3, 144, 66, 15, top, bottom);
    draw_text(image, glyph, 40, { 96, 56, 24, 255 }, { 0, 0, 0, 0 }, 75, 35);
    return image;
}

// The box one typed digit shows in.
Image digit_box()
{
    Image image(84, 96);
    fill_round_rect(image, 0, 0, 84, 96, 14, { 150, 96, 44, 255 }, { 120, 72, 30, 255 });
    fill_round_rect(image, 4, 4, 76, 88, 11, { 255, 253, 246, 255 }, { 244, 234, 214, 255 });
    return image;
}

// The band behind one row of choices (hand count, rules, base score).
Image choice_band()
{
    Image image(96, 64);
    fill_round_rect(image, 0, 0, 96, 64, 14, { 214, 190, 150, 255 }, { 200, 172, 128, 255 });
    fill_round_rect(image, 2, 2, 92, 60, 12, { 250, 242, 226, 255 }, { 244, 232, 210, 255 });
    return image;
}

Image label_tag(const std::string& text)
{
    Image image(132, 52);
    fill_round_rect(image, 0, 0, 132, 52, 14, { 180, 74, 40, 255 }, { 150, 50, 24, 255 });
    draw_text(image, text, 26, { 255, 248, 220, 255 }, { 0, 0, 0, 0 }, 66, 25);
    return image;
}

const Section s_private("private", [](ArtList& out) {
    const Color4B key_top { 255, 250, 236, 255 };
    const Color4B key_bottom { 238, 222, 190, 255 };
    for (int digit = 0; digit <= 9; ++digit)
        out.push_back(
            { "private/key" + std::to_string(digit) + ".png", pad_key(std::to_string(digit), key_top, key_bottom) });
    out.push_back({ "private/key_del.png", pad_key("删除", { 255, 226, 200, 255 }, { 240, 190, 150, 255 }) });
    out.push_back({ "private/key_reset.png", pad_key("重输", { 255, 226, 200, 255 }, { 240, 190, 150, 255 }) });
    out.push_back({ "private/digit_box.png", digit_box() });
    out.push_back({ "private/choice_band.png", choice_band() });
    out.push_back({ "private/tag_count.png", label_tag("局数") });
    out.push_back({ "private/tag_rule.png", label_tag("玩法") });
    out.push_back({ "private/tag_bird.png", label_tag("抓鸟") });
    out.push_back({ "private/tag_score.png", label_tag("底分") });
});

} // namespace
} // namespace artgen
