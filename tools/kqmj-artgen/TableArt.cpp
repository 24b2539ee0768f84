// The table itself: the felt, the compass with its turn pointers and clock, the wall counter,
// dice, the discard marker, seat marks and heads, and the call animations.

#include "tools/kqmj-artgen/ArtSection.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {
namespace {

const Color4B kNone { 0, 0, 0, 0 };
const Color4B kGold { 255, 214, 92, 255 };
const Color4B kWhite { 255, 255, 255, 255 };

// The felt: a deep green cloth lit from the centre, with a darker rail round the edge.
Image felt()
{
    Image image(1280, 720);
    const Color4B centre { 30, 124, 80, 255 }, edge { 10, 62, 40, 255 };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float dx = (x - 640.0f) / 700.0f, dy = (y - 330.0f) / 420.0f;
            float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            // Quantised to whole steps so the file stays small: the bands are too faint to see.
            float q = std::floor(t * t * 48.0f) / 48.0f;
            image.set_pixel(x, y, mix(centre, edge, q));
        }
    }
    // The playing area: a slightly lighter rounded field inside the rail.
    fill_round_rect(image, 170, 150, 940, 430, 60, { 255, 255, 255, 10 }, { 255, 255, 255, 6 });
    return image;
}

// The compass in the middle of the table, drawn for chair 0 at the bottom. Play passes from chair c
// to c + 1, whose turn light is on the left (the scene turns the compass for the local chair), so
// the winds of chairs 0-3 are east at the bottom, south on the left, west on top, north on the right.
Image compass()
{
    Image image(180, 180);
    fill_round_rect(image, 0, 0, 180, 180, 34, { 20, 40, 34, 230 }, { 8, 22, 18, 230 });
    fill_round_rect(image, 6, 6, 168, 168, 30, { 34, 74, 60, 255 }, { 18, 44, 36, 255 });
    fill_circle(image, 90, 90, 44, { 8, 20, 16, 255 });
    fill_circle(image, 90, 90, 41, { 22, 46, 38, 255 });
    const Color4B ink { 210, 230, 216, 255 };
    draw_text(image, "东", 26, ink, kNone, 90, 148);
    draw_text(image, "南", 26, ink, kNone, 32, 90);
    draw_text(image, "西", 26, ink, kNone, 90, 32);
    draw_text(image, "北", 26, ink, kNone, 148, 90);
    return image;
}

// One seat's turn light on the compass rim (drawn for the bottom side; the scene turns it).
Image turn_light()
{
    Image image(120, 16);
    fill_round_rect(image, 0, 0, 120, 16, 8, { 255, 238, 140, 255 }, { 255, 170, 30, 255 });
    fill_round_rect(image, 10, 2, 100, 5, 3, { 255, 255, 255, 140 }, { 255, 255, 255, 30 });
    return image;
}

// The glow round the screen while it is the local player's turn (nine-slice).
Image outline_glow()
{
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            int d = std::min({ x, y, 63 - x, 63 - y });
            if (d < 14)
                image.set_pixel(x, y, { 255, 210, 80, static_cast<std::uint8_t>(150 - d * 10) });
        }
    }
    return image;
}

Image dice(int pips)
{
    Image image(48, 48);
    fill_round_rect(image, 0, 2, 48, 46, 10, { 0, 0, 0, 80 }, { 0, 0, 0, 80 });
    fill_round_rect(image, 0, 0, 48, 46, 10, { 255, 255, 255, 255 }, { 222, 222, 222, 255 });
    static const float places[7][6][2] = {
        {},
        { { 0.5f, 0.5f } },
        { { 0.28f, 0.28f }, { 0.72f, 0.72f } },
        { { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 0.75f, 0.75f } },
        { { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.28f, 0.72f }, { 0.72f, 0.72f } },
        { { 0.26f, 0.26f }, { 0.74f, 0.26f }, { 0.5f, 0.5f }, { 0.26f, 0.74f }, { 0.74f, 0.74f } },
        { { 0.3f, 0.22f }, { 0.7f, 0.22f }, { 0.3f, 0.5f }, { 0.7f, 0.5f }, { 0.3f, 0.78f }, { 0.7f, 0.78f } },
    };
    Color4B ink = (pips == 1 || pips == 4) ? Color4B { 210, 30, 40, 255 } : Color4B { 30, 30, 40, 255 };
    for (int i = 0; i < pips; ++i)
        fill_circle(image, places[pips][i][0] * 48, places[pips][i][1] * 46, pips == 1 ? 9.0f : 5.0f, ink);
    return image;
}

// The marker over the latest discard: a bouncing gold arrow.
Image discard_marker()
{
    Image image(28, 30);
    for (int y = 0; y < 22; ++y) {
        float half = 13.0f * (1.0f - y / 22.0f);
        for (int x = 0; x < 28; ++x)
            if (std::abs(x + 0.5f - 14.0f) <= half)
                image.set_pixel(
                    x, y + 6, mix(Color4B { 255, 236, 120, 255 }, Color4B { 240, 140, 20, 255 }, y / 22.0f));
    }
    fill_round_rect(image, 9, 0, 10, 8, 3, { 255, 236, 120, 255 }, { 255, 220, 90, 255 });
    return image;
}

// A small round seal with one or two characters (banker, owner, trustee, offline marks).
Image seal(const std::string& text, Color4B colour, int width, int height)
{
    Image image(width, height);
    fill_round_rect(image, 0, 0, width, height, height / 2, kWhite, { 235, 235, 235, 255 });
    fill_round_rect(image, 2, 2, width - 4, height - 4, height / 2 - 2, colour, mix(colour, { 0, 0, 0, 255 }, 0.3f));
    draw_text_fit(image, text, height * 0.6f, kWhite, kNone, width / 2, height / 2, width - 8);
    return image;
}

// The head frame and the picture shown until a player's own head image arrives.
Image head_frame()
{
    Image image(92, 92);
    fill_round_rect(image, 0, 0, 92, 92, 14, kGold, { 190, 130, 40, 255 });
    fill_round_rect(image, 4, 4, 84, 84, 11, { 30, 30, 30, 255 }, { 30, 30, 30, 255 });
    return image;
}

Image default_head(bool empty)
{
    Image image(84, 84);
    fill_round_rect(image, 0, 0, 84, 84, 10, empty ? Color4B { 60, 80, 72, 255 } : Color4B { 120, 180, 220, 255 },
        empty ? Color4B { 40, 56, 50, 255 } : Color4B { 70, 130, 180, 255 });
    Color4B body = empty ? Color4B { 110, 130, 120, 255 } : Color4B { 250, 250, 250, 255 };
    fill_circle(image, 42, 32, 15, body);
    fill_ellipse(image, 42, 78, 28, 22, body);
    if (empty)
        draw_text(image, "等待", 18, { 230, 240, 230, 255 }, { 0, 0, 0, 160 }, 42, 42);
    return image;
}

Image coin()
{
    Image image(26, 26);
    fill_circle(image, 13, 13, 12, { 190, 120, 20, 255 });
    fill_circle(image, 13, 13, 10, { 255, 210, 70, 255 });
    draw_text(image, "分", 13, { 150, 90, 10, 255 }, kNone, 13, 13);
    return image;
}

// The speaker shown beside a seat while its voice or phrase plays.
Image speaker()
{
    Image image(48, 40);
    fill_round_rect(image, 0, 0, 48, 40, 12, { 255, 255, 255, 235 }, { 230, 236, 240, 235 });
    fill_round_rect(image, 8, 14, 8, 12, 2, { 60, 120, 200, 255 }, { 60, 120, 200, 255 });
    for (int y = 8; y < 32; ++y) {
        int half = 12 - std::abs(y - 20) / 2;
        for (int x = 16; x < 16 + std::max(0, half - 2); ++x)
            image.set_pixel(x, y, { 60, 120, 200, 255 });
    }
    draw_arc(image, 26, 20, 8, -45, 45, 2.5f, { 60, 120, 200, 255 });
    draw_arc(image, 26, 20, 14, -45, 45, 2.5f, { 60, 120, 200, 255 });
    return image;
}

// The burst behind a winner's seat.
Image hu_burst()
{
    Image image(220, 220);
    for (int k = 0; k < 16; ++k) {
        float a = k * 3.14159265f / 8;
        draw_line(image, 110, 110, 110 + 104 * std::cos(a), 110 + 104 * std::sin(a), 14, { 255, 220, 90, 110 });
    }
    fill_circle(image, 110, 110, 62, { 255, 90, 40, 230 });
    fill_circle(image, 110, 110, 54, { 230, 40, 30, 255 });
    draw_text(image, "胡", 76, kGold, { 120, 10, 10, 255 }, 110, 108);
    return image;
}

// The bird's hit effect in the bird animation.
Image bomb()
{
    Image image(120, 120);
    for (int k = 0; k < 12; ++k) {
        float a = k * 3.14159265f / 6 + 0.2f;
        draw_line(image, 60, 60, 60 + 56 * std::cos(a), 60 + 56 * std::sin(a), 10, { 255, 200, 60, 200 });
    }
    fill_circle(image, 60, 60, 30, { 255, 240, 170, 230 });
    fill_circle(image, 60, 60, 18, { 255, 255, 255, 255 });
    return image;
}

Image tick()
{
    Image image(40, 40);
    fill_circle(image, 20, 20, 19, { 255, 255, 255, 230 });
    fill_circle(image, 20, 20, 16, { 40, 170, 70, 255 });
    draw_line(image, 11, 21, 18, 28, 5, kWhite);
    draw_line(image, 18, 28, 30, 13, 5, kWhite);
    return image;
}

Section s_table("table", [](ArtList& out) {
    out.push_back({ "GameKQMJ/table/bg.png", felt() });
    out.push_back({ "GameKQMJ/table/compass.png", compass() });
    out.push_back({ "GameKQMJ/table/turn.png", turn_light() });
    out.push_back({ "GameKQMJ/table/outline.png", outline_glow() });
    out.push_back({ "GameKQMJ/table/mj_point.png", discard_marker() });
    out.push_back({ "GameKQMJ/table/info_bg.png",
        panel_face(48, 48, 14, { 0, 0, 0, 120 }, { 0, 0, 0, 120 }, { 0, 0, 0, 60 }, 2) });
    out.push_back({ "GameKQMJ/table/big_out_bg.png",
        panel_face(96, 128, 16, { 255, 250, 225, 235 }, { 240, 226, 180, 235 }, kGold, 4) });
    for (int pips = 1; pips <= 6; ++pips)
        out.push_back({ "GameKQMJ/saizi/dice_" + std::to_string(pips) + ".png", dice(pips) });
    out.push_back({ "GameKQMJ/mark/zhuang.png", seal("庄", { 210, 40, 40, 255 }, 34, 34) });
    out.push_back({ "GameKQMJ/mark/fangzhu.png", seal("房主", { 230, 140, 20, 255 }, 52, 26) });
    out.push_back({ "GameKQMJ/mark/tuoguan.png", seal("托管", { 60, 110, 200, 255 }, 52, 26) });
    out.push_back({ "GameKQMJ/mark/offline.png", seal("离线", { 110, 110, 110, 255 }, 52, 26) });
    out.push_back({ "GameKQMJ/state/ready.png", word_art("准备", 40, { 140, 255, 150, 255 }, { 10, 70, 20, 255 }) });
    out.push_back({ "GameKQMJ/state/zimo.png", word_art("自摸", 40, kGold, { 130, 30, 10, 255 }) });
    out.push_back({ "GameKQMJ/state/hu.png", word_art("胡", 44, kGold, { 130, 30, 10, 255 }) });
    out.push_back({ "GameKQMJ/head/frame.png", head_frame() });
    out.push_back({ "GameKQMJ/head/default.png", default_head(false) });
    out.push_back({ "GameKQMJ/head/empty.png", default_head(true) });
    out.push_back({ "GameKQMJ/head/coin.png", coin() });
    out.push_back({ "GameKQMJ/head/speaker.png", speaker() });
    out.push_back({ "GameKQMJ/effect/hu.png", hu_burst() });
    const Color4B red_rim { 140, 20, 10, 255 };
    out.push_back({ "GameKQMJ/ani/peng.png", word_art("碰", 96, { 120, 220, 255, 255 }, { 10, 50, 120, 255 }) });
    out.push_back({ "GameKQMJ/ani/chi.png", word_art("吃", 96, { 160, 255, 160, 255 }, { 10, 90, 30, 255 }) });
    out.push_back({ "GameKQMJ/ani/gang.png", word_art("杠", 96, { 255, 190, 90, 255 }, { 120, 60, 10, 255 }) });
    out.push_back({ "GameKQMJ/ani/hu.png", word_art("胡", 110, kGold, red_rim) });
    out.push_back({ "GameKQMJ/ani/dasixi.png", word_art("大四喜", 72, kGold, red_rim) });
    out.push_back({ "GameKQMJ/ani/banbanhu.png", word_art("板板胡", 72, kGold, red_rim) });
    out.push_back({ "GameKQMJ/ani/queyise.png", word_art("缺一色", 72, kGold, red_rim) });
    out.push_back({ "GameKQMJ/ani/66shun.png", word_art("六六顺", 72, kGold, red_rim) });
    out.push_back({ "GameKQMJ/niao/bomb.png", bomb() });
    out.push_back({ "GameKQMJ/play_gou.png", tick() });
});

} // namespace
} // namespace artgen
