// The lobby's art, part one: backdrops, panels, buttons and the small controls every lobby screen
// shares. Flat colours and short gradients, so the PNGs stay small; panels and buttons are drawn
// for nine-slice stretching (their corners fit inside a 24-pixel inset).

#include "tools/kqmj-artgen/ArtSection.h"
#include "tools/kqmj-artgen/LobbyPaint.h"

namespace artgen {
namespace {

// The home screen's backdrop, drawn at half the design size and shown at scale 2: a warm
// vertical gradient with a darker table edge along the bottom.
Image home_backdrop()
{
    Image image(640, 360);
    for (int y = 0; y < image.height; ++y) {
        float t = static_cast<float>(y) / (image.height - 1);
        Color4B colour = mix(Color4B { 34, 122, 96, 255 }, Color4B { 12, 70, 56, 255 }, t);
        if (y > 300)
            colour = mix(Color4B { 92, 52, 24, 255 }, Color4B { 60, 32, 14, 255 }, (y - 300) / 59.0f);
        for (int x = 0; x < image.width; ++x)
            image.set_pixel(x, y, colour);
    }
    return image;
}

// A cream dialog panel with a brown rim.
Image panel()
{
    Image image(120, 120);
    fill_round_rect(image, 0, 0, 120, 120, 24, { 150, 96, 44, 255 }, { 120, 72, 30, 255 });
    fill_round_rect(image, 5, 5, 110, 110, 20, { 252, 244, 224, 255 }, { 236, 218, 186, 255 });
    return image;
}

// The ribbon behind a panel title.
Image title_ribbon()
{
    Image image(320, 64);
    fill_round_rect(image, 0, 0, 320, 64, 28, { 214, 86, 46, 255 }, { 170, 50, 24, 255 });
    fill_round_rect(image, 16, 6, 288, 14, 7, { 255, 255, 255, 60 }, { 255, 255, 255, 10 });
    return image;
}

// A translucent dark box: bars, bands and message backs.
Image dark_box()
{
    Image image(64, 64);
    fill_round_rect(image, 0, 0, 64, 64, 16, { 0, 0, 0, 150 }, { 0, 0, 0, 150 });
    return image;
}

// A light list item with a thin rim.
Image list_item()
{
    Image image(96, 96);
    fill_round_rect(image, 0, 0, 96, 96, 16, { 200, 168, 118, 255 }, { 186, 150, 98, 255 });
    fill_round_rect(image, 3, 3, 90, 90, 14, { 255, 251, 240, 255 }, { 242, 230, 206, 255 });
    return image;
}

Image button(Color4B top, Color4B bottom, Color4B rim)
{
    Image image(120, 72);
    fill_round_rect(image, 0, 2, 120, 70, 22, { 0, 0, 0, 90 }, { 0, 0, 0, 90 });
    fill_round_rect(image, 0, 0, 120, 68, 22, rim, rim);
    fill_round_rect(image, 3, 3, 114, 62, 19, top, bottom);
    fill_round_rect(image, 14, 7, 92, 16, 8, { 255, 255, 255, 80 }, { 255, 255, 255, 10 });
    return image;
}

Image close_button()
{
    Image image(64, 64);
    fill_circle(image, 32, 32, 31, { 120, 30, 20, 255 });
    fill_circle(image, 32, 32, 27, { 226, 80, 52, 255 });
    draw_text(image, "×", 44, { 255, 255, 255, 255 }, { 0, 0, 0, 0 }, 32, 30);
    return image;
}

Image check_box(bool checked)
{
    Image image(44, 44);
    fill_round_rect(image, 0, 0, 44, 44, 10, { 120, 90, 50, 255 }, { 120, 90, 50, 255 });
    fill_round_rect(image, 3, 3, 38, 38, 8, { 255, 252, 240, 255 }, { 236, 228, 210, 255 });
    if (checked)
        draw_text(image, "✓", 34, { 40, 160, 70, 255 }, { 0, 0, 0, 0 }, 22, 21);
    return image;
}

Image bar(Color4B top, Color4B bottom)
{
    Image image(360, 24);
    fill_round_rect(image, 0, 0, 360, 24, 12, top, bottom);
    return image;
}

Image slider_thumb()
{
    Image image(44, 44);
    fill_circle(image, 22, 22, 21, { 140, 90, 30, 255 });
    fill_circle(image, 22, 22, 17, { 255, 214, 92, 255 });
    return image;
}

// The waiting indicator: a ring of dots fading round.
Image waiting()
{
    Image image(120, 120);
    fill_circle(image, 60, 60, 58, { 0, 0, 0, 140 });
    for (int i = 0; i < 12; ++i) {
        float angle = static_cast<float>(i) * 3.14159265f / 6.0f;
        int x = 60 + static_cast<int>(36.0f * std::cos(angle));
        int y = 60 + static_cast<int>(36.0f * std::sin(angle));
        fill_circle(image, x, y, 7, { 255, 255, 255, static_cast<std::uint8_t>(60 + i * 16) });
    }
    return image;
}

Section s_lobby("lobby", [](ArtList& out) {
    out.push_back({ "lobby/home_bg.png", home_backdrop() });
    out.push_back({ "lobby/panel.png", panel() });
    out.push_back({ "lobby/title_ribbon.png", title_ribbon() });
    out.push_back({ "lobby/box_dark.png", dark_box() });
    out.push_back({ "lobby/item.png", list_item() });
    out.push_back({ "lobby/btn_green.png", button({ 110, 206, 90, 255 }, { 40, 150, 50, 255 }, { 20, 90, 30, 255 }) });
    out.push_back(
        { "lobby/btn_orange.png", button({ 255, 190, 80, 255 }, { 232, 128, 30, 255 }, { 150, 70, 10, 255 }) });
    out.push_back(
        { "lobby/btn_blue.png", button({ 110, 170, 240, 255 }, { 44, 106, 200, 255 }, { 20, 56, 120, 255 }) });
    out.push_back({ "lobby/btn_red.png", button({ 244, 110, 90, 255 }, { 200, 56, 40, 255 }, { 120, 30, 20, 255 }) });
    out.push_back({ "lobby/btn_close.png", close_button() });
    out.push_back({ "lobby/check_off.png", check_box(false) });
    out.push_back({ "lobby/check_on.png", check_box(true) });
    out.push_back({ "lobby/bar_back.png", bar({ 90, 70, 50, 255 }, { 120, 96, 70, 255 }) });
    out.push_back({ "lobby/bar_fill.png", bar({ 255, 214, 92, 255 }, { 232, 150, 30, 255 }) });
    out.push_back({ "lobby/slider_thumb.png", slider_thumb() });
    out.push_back({ "lobby/wait.png", waiting() });
});

} // namespace
} // namespace artgen
