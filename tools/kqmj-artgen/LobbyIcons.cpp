// The lobby's art, part two: the sign-in button, the home screen's entry cards and round icons,
// the default head, the small symbols next to texts, the win and loss stamps, the gold coin.

#include "tools/kqmj-artgen/ArtSection.h"
#include "tools/kqmj-artgen/LobbyPaint.h"

namespace artgen {
namespace {

// The WeChat sign-in button: green with a white speech-bubble mark and its label.
Image wechat_button()
{
    // Painted from back to front. The shadow reaches y 100 and the button only 94, which leaves
    // six shadow rows showing below it.
    Image image(380, 100);
    fill_round_rect(image, 0, 4, 380, 96, 40, { 0, 0, 0, 90 }, { 0, 0, 0, 90 });
    fill_round_rect(image, 0, 0, 380, 94, 40, { 16, 110, 40, 255 }, { 16, 110, 40, 255 });
    fill_round_rect(image, 4, 4, 372, 86, 36, { 96, 214, 96, 255 }, { 34, 160, 62, 255 });
    fill_round_rect(image, 30, 10, 320, 22, 11, { 255, 255, 255, 70 }, { 255, 255, 255, 10 });
    // Two overlapping discs form the bubble. Its eyes repeat the lower colour of the button's
    // gradient, so they look like holes.
    fill_circle(image, 76, 44, 22, { 255, 255, 255, 255 });
    fill_circle(image, 98, 56, 17, { 235, 245, 235, 255 });
    fill_circle(image, 68, 40, 3, { 34, 160, 62, 255 });
    fill_circle(image, 84, 40, 3, { 34, 160, 62, 255 });
    // Placed at x 226, right of the middle (190), because the mark takes the space up to x 115.
    draw_text(image, "微信登录", 42, { 255, 255, 255, 255 }, { 10, 80, 30, 255 }, 226, 46);
    return image;
}

// A big entry card of the home screen, with its label drawn in.
Image entry_card(Color4B top, Color4B bottom, const std::string& glyph, const std::string& label)
{
    // Glyph and label become part of the picture, so a new wording needs a new PNG. The pale disc
    // spans y 56 to 224: it starts where the gloss band ends and stops above the label at 276.
    Image image(300, 340);
    fill_round_rect(image, 0, 6, 300, 334, 36, { 0, 0, 0, 100 }, { 0, 0, 0, 100 });
    fill_round_rect(image, 0, 0, 300, 332, 36, { 255, 226, 140, 255 }, { 200, 150, 60, 255 });
    fill_round_rect(image, 8, 8, 284, 316, 30, top, bottom);
    fill_round_rect(image, 30, 16, 240, 40, 20, { 255, 255, 255, 60 }, { 255, 255, 255, 5 });
    fill_circle(image, 150, 140, 84, { 255, 255, 255, 60 });
    draw_text(image, glyph, 110, { 255, 255, 255, 255 }, { 90, 30, 10, 255 }, 150, 138);
    draw_text(image, label, 48, { 255, 246, 200, 255 }, { 90, 30, 10, 255 }, 150, 276);
    return image;
}

// The head shown until the player's own image arrives: a grey silhouette.
Image default_head()
{
    // The shoulders start at y 72 and run to the bottom edge (72 + 40 = 112). The head ends at 66,
    // and the gap between them separates the two shapes.
    Image image(112, 112);
    fill_round_rect(image, 0, 0, 112, 112, 18, { 210, 214, 220, 255 }, { 170, 176, 186, 255 });
    fill_circle(image, 56, 44, 22, { 250, 250, 252, 255 });
    fill_round_rect(image, 20, 72, 72, 40, 20, { 250, 250, 252, 255 }, { 250, 250, 252, 255 });
    return image;
}

// A gold rim around a cleared square of 112 by 112 pixels, the size of the default head. The hole
// is cut with set_pixel, which replaces the gold instead of mixing with it. Its corners are square
// while the outer ones are rounded by 22, so the rim thins from 8 pixels along the sides to about
// 2 at the corners; a larger radius or hole would soon break it there.
Image head_frame()
{
    Image image(128, 128);
    fill_round_rect(image, 0, 0, 128, 128, 22, { 255, 220, 120, 255 }, { 200, 140, 50, 255 });
    // The middle stays clear: the head shows through.
    for (int y = 8; y < 120; ++y)
        for (int x = 8; x < 120; ++x)
            image.set_pixel(x, y, { 0, 0, 0, 0 });
    return image;
}

// The room-card symbol next to the count.
Image room_card()
{
    // The inner card is inset by 2 on each side (32 by 40 becomes 28 by 36), which leaves the
    // darker purple as a rim.
    Image image(44, 44);
    fill_round_rect(image, 6, 2, 32, 40, 6, { 120, 40, 140, 255 }, { 120, 40, 140, 255 });
    fill_round_rect(image, 8, 4, 28, 36, 5, { 210, 120, 240, 255 }, { 150, 60, 200, 255 });
    draw_text(image, "卡", 22, { 255, 255, 255, 255 }, { 0, 0, 0, 0 }, 22, 22);
    return image;
}

// The loudspeaker in front of the scrolling notices.
Image speaker()
{
    Image image(44, 44);
    fill_round_rect(image, 4, 15, 12, 14, 3, { 255, 214, 92, 255 }, { 255, 214, 92, 255 });
    // The cone widens by one pixel up and down per column: x 16 covers y 15 to 29, level with the
    // box, and x 29 covers y 2 to 42, still inside the 44 rows.
    for (int x = 16; x < 30; ++x) {
        int half = 7 + (x - 16);
        for (int y = 22 - half; y <= 22 + half; ++y)
            blend(image, x, y, { 255, 214, 92, 255 });
    }
    // Three sound bars, each 4 taller than the one before and starting 2 higher: tops 14, 12, 10
    // and heights 16, 20, 24. All stay centred on y 22, like the cone.
    for (int i = 0; i < 3; ++i)
        fill_round_rect(
            image, 33 + i * 3, 14 + i * 2 - i * 4, 2, 16 + i * 4, 1, { 255, 255, 255, 200 }, { 255, 255, 255, 200 });
    return image;
}

// The pale disc of radius 40 is covered again up to radius 36, so only a thin ring of it remains.
// This relies on an opaque colour, as both callers pass.
Image stamp(Color4B colour, const std::string& glyph)
{
    Image image(96, 96);
    fill_circle(image, 48, 48, 46, colour);
    fill_circle(image, 48, 48, 40, { 255, 255, 255, 40 });
    fill_circle(image, 48, 48, 36, colour);
    draw_text(image, glyph, 52, { 255, 255, 255, 255 }, { 0, 0, 0, 0 }, 48, 46);
    return image;
}

Image gold_coin()
{
    Image image(72, 72);
    fill_circle(image, 36, 36, 34, { 170, 110, 10, 255 });
    fill_circle(image, 36, 36, 29, { 255, 210, 60, 255 });
    // The highlight sits up and left of the centre and is translucent. It goes on before the glyph
    // so that it does not wash the glyph out.
    fill_circle(image, 30, 28, 10, { 255, 245, 180, 160 });
    draw_text(image, "金", 30, { 170, 100, 0, 255 }, { 0, 0, 0, 0 }, 36, 36);
    return image;
}

// These paths share the lobby/ folder with the "lobby" section, so a new name must differ from the
// ones there too.
Section s_lobby_icons("lobby-icons", [](ArtList& out) {
    out.push_back({ "lobby/btn_wechat.png", wechat_button() });
    out.push_back(
        { "lobby/entry_create.png", entry_card({ 246, 120, 60, 255 }, { 196, 60, 30, 255 }, "创", "创建房间") });
    out.push_back(
        { "lobby/entry_join.png", entry_card({ 70, 150, 236, 255 }, { 30, 86, 190, 255 }, "加", "加入房间") });
    // Six icons share this gold pair; the exit icon is grey to stand apart.
    const Color4B gold_top { 255, 190, 80, 255 };
    const Color4B gold_bottom { 214, 110, 20, 255 };
    out.push_back({ "lobby/icon_record.png", round_icon(96, gold_top, gold_bottom, "战") });
    out.push_back({ "lobby/icon_news.png", round_icon(96, gold_top, gold_bottom, "讯") });
    out.push_back({ "lobby/icon_help.png", round_icon(96, gold_top, gold_bottom, "规") });
    out.push_back({ "lobby/icon_set.png", round_icon(96, gold_top, gold_bottom, "设") });
    out.push_back({ "lobby/icon_share.png", round_icon(96, gold_top, gold_bottom, "享") });
    out.push_back({ "lobby/icon_region.png", round_icon(96, gold_top, gold_bottom, "区") });
    out.push_back({ "lobby/icon_exit.png", round_icon(96, { 200, 200, 200, 255 }, { 120, 120, 120, 255 }, "退") });
    out.push_back({ "lobby/btn_add.png", round_icon(44, { 110, 206, 90, 255 }, { 40, 150, 50, 255 }, "+") });
    out.push_back({ "lobby/head_default.png", default_head() });
    out.push_back({ "lobby/head_frame.png", head_frame() });
    out.push_back({ "lobby/room_card.png", room_card() });
    out.push_back({ "lobby/speaker.png", speaker() });
    out.push_back({ "lobby/win.png", stamp({ 210, 50, 40, 255 }, "胜") });
    out.push_back({ "lobby/lose.png", stamp({ 110, 110, 120, 255 }, "负") });
    out.push_back({ "lobby/gold.png", gold_coin() });
});

} // namespace
} // namespace artgen
