// The table's buttons: the action choices as round tokens, the wide command buttons, and the
// small icon buttons along the table's edge (exit, settings, chat, talk, master, replay).

#include "tools/kqmj-artgen/ArtSection.h"

#include <cmath>
#include <string>

namespace artgen {
namespace {

const Color4B kWhite { 255, 255, 255, 255 };

// One wide command button. The file field is a bare name; the section adds the folder and the
// extension.
struct Wide {
    const char* file;
    const char* label;
    Color4B top, bottom;
};

// A round icon button; the icon is drawn by the caller on top of the plain disc.
Image icon_disc(Color4B top, Color4B bottom)
{
    Image image(64, 64);
    // Sits 2 pixels lower than the rim, so its bottom just reaches the edge of the 64-pixel image.
    fill_circle(image, 32, 34, 30, { 0, 0, 0, 90 });
    fill_circle(image, 32, 32, 30, { 255, 255, 255, 220 });
    for (int y = 4; y < 60; ++y) {
        Color4B c = mix(top, bottom, (y - 4) / 56.0f);
        for (int x = 4; x < 60; ++x) {
            float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            // Radius 27 inside the white disc of 30 leaves a rim of 3 pixels. This test is a hard
            // cut, unlike the smoothed circles above.
            if (dx * dx + dy * dy <= 27.0f * 27.0f)
                blend(image, x, y, c);
        }
    }
    return image;
}

Image icon_with_text(const std::string& text, Color4B top, Color4B bottom)
{
    Image image = icon_disc(top, bottom);
    // The limit of 46 keeps the text within the face, which is 54 pixels across at its widest.
    draw_text_fit(image, text, 26, kWhite, mix(bottom, { 0, 0, 0, 255 }, 0.5f), 32, 32, 46);
    return image;
}

Image gear_icon()
{
    Image image = icon_disc({ 120, 130, 150, 255 }, { 70, 80, 100, 255 });
    // Eight spokes 45 degrees apart run out from the centre. The hub then covers their inner
    // parts, so just the tips remain as teeth, and the hole goes on last, in a flat tone close to
    // the middle of the disc's gradient.
    for (int k = 0; k < 8; ++k) {
        float a = k * 3.14159265f / 4;
        draw_line(image, 32, 32, 32 + 17 * std::cos(a), 32 + 17 * std::sin(a), 7, kWhite);
    }
    fill_circle(image, 32, 32, 12, kWhite);
    fill_circle(image, 32, 32, 5, { 90, 100, 120, 255 });
    return image;
}

Image mic_icon(int size)
{
    Image image(size, size);
    // The coordinates below are laid out for a 72-pixel icon and scaled from there; at size 72 the
    // factor is 1.
    const float s = size / 72.0f;
    fill_circle(image, 36 * s, 38 * s, 34 * s, { 0, 0, 0, 90 });
    fill_circle(image, 36 * s, 36 * s, 34 * s, { 255, 255, 255, 230 });
    fill_circle(image, 36 * s, 36 * s, 30 * s, { 40, 150, 230, 255 });
    // The rectangle helper takes whole pixels, so scaled values are truncated here. A radius of
    // half the width turns the rectangle into a capsule.
    fill_round_rect(image, static_cast<int>(29 * s), static_cast<int>(14 * s), static_cast<int>(14 * s),
        static_cast<int>(26 * s), static_cast<int>(7 * s), kWhite, kWhite);
    // With y pointing down, 10 to 170 degrees is the lower half, a cup below the capsule. Its
    // lowest point, 32 + 13 = 45, is where the stem starts.
    draw_arc(image, 36 * s, 32 * s, 13 * s, 10, 170, 3 * s, kWhite);
    draw_line(image, 36 * s, 45 * s, 36 * s, 54 * s, 3 * s, kWhite);
    draw_line(image, 28 * s, 55 * s, 44 * s, 55 * s, 3 * s, kWhite);
    return image;
}

Image chat_icon()
{
    Image image = icon_disc({ 250, 170, 50, 255 }, { 220, 120, 20, 255 });
    fill_round_rect(image, 14, 17, 36, 24, 8, kWhite, kWhite);
    // The tail begins one pixel inside the bubble's bottom edge so that the two join without a
    // gap.
    draw_line(image, 22, 40, 18, 48, 5, kWhite);
    for (int k = 0; k < 3; ++k)
        fill_circle(image, 23.0f + k * 9, 29, 3, { 220, 120, 20, 255 });
    return image;
}

Image eye_icon()
{
    Image image = icon_disc({ 150, 90, 210, 255 }, { 100, 50, 160, 255 });
    fill_ellipse(image, 32, 32, 20, 12, kWhite);
    // The pupil reuses the disc's bottom colour; the small highlight follows it and sits up and to
    // the left of centre.
    fill_circle(image, 32, 32, 8, { 100, 50, 160, 255 });
    fill_circle(image, 30, 30, 3, kWhite);
    return image;
}

// Replay controls: play triangle, pause bars, slower and faster double arrows, leave cross.
Image replay_icon(int kind)
{
    Image image = icon_disc({ 70, 170, 120, 255 }, { 30, 120, 80, 255 });
    // Fills a triangle between rows 18 and 45, with its upright side at left when pointing right
    // and at left + width when pointing left.
    auto triangle = [&](float left, float width, bool pointing_right) {
        for (int y = 18; y < 46; ++y) {
            // Despite its name, this is the full length of the row measured from the upright side.
            // With width 20 it is about 0.7 on row 18 and 19.3 on rows 31 and 32, where the tip
            // is.
            float half = (14 - std::abs(y + 0.5f - 32)) / 14 * width;
            for (int x = 0; x < 64; ++x) {
                float along = pointing_right ? x - left : left + width - x;
                if (along >= 0 && along <= half)
                    image.set_pixel(x, y, kWhite);
            }
        }
    };
    // The numbers follow the order of the replay names in the section below; reordering one
    // without the other saves icons under the wrong names.
    switch (kind) {
    case 0:
        triangle(24, 20, true);
        break;
    case 1:
        fill_round_rect(image, 22, 19, 7, 26, 2, kWhite, kWhite);
        fill_round_rect(image, 35, 19, 7, 26, 2, kWhite, kWhite);
        break;
    case 2:
        // The second triangle's tip touches the first one's upright side at x = 30, forming the
        // double arrow.
        triangle(14, 16, false);
        triangle(30, 16, false);
        break;
    case 3:
        triangle(18, 16, true);
        triangle(34, 16, true);
        break;
    // Kind 4, the leave cross, arrives here, as would any other number.
    default:
        draw_line(image, 22, 22, 42, 42, 6, kWhite);
        draw_line(image, 42, 22, 22, 42, 6, kWhite);
    }
    return image;
}

Image close_icon()
{
    Image image(56, 56);
    // The white disc shows as a ring of 4 pixels around the red one.
    fill_circle(image, 28, 28, 27, { 255, 255, 255, 240 });
    fill_circle(image, 28, 28, 23, { 220, 70, 50, 255 });
    draw_line(image, 19, 19, 37, 37, 6, kWhite);
    draw_line(image, 37, 19, 19, 37, 6, kWhite);
    return image;
}

Image check_box(bool checked)
{
    Image image(40, 40);
    fill_round_rect(image, 0, 0, 40, 40, 8, { 255, 255, 255, 255 }, { 220, 220, 220, 255 });
    fill_round_rect(image, 3, 3, 34, 34, 6, { 250, 248, 240, 255 }, { 236, 232, 220, 255 });
    // Both states share the same box, so switching images moves nothing but the tick. Its two
    // strokes meet at (17, 29), where the round caps close the corner.
    if (checked) {
        draw_line(image, 9, 21, 17, 29, 6, { 40, 170, 70, 255 });
        draw_line(image, 17, 29, 32, 11, 6, { 40, 170, 70, 255 });
    }
    return image;
}

Section s_table_buttons("table-buttons", [](ArtList& out) {
    struct Token {
        const char* file;
        const char* label;
        Color4B top, bottom;
    };
    // These names, the wide ones and the fixed paths further down all end up in GameKQMJ/btn/, so
    // a repeated name would give two entries the same path.
    const Token tokens[] = {
        { "guo", "过", { 150, 160, 170, 255 }, { 90, 100, 110, 255 } },
        { "chi", "吃", { 90, 210, 110, 255 }, { 20, 140, 60, 255 } },
        { "peng", "碰", { 80, 170, 250, 255 }, { 20, 90, 200, 255 } },
        { "gang", "杠", { 250, 170, 60, 255 }, { 210, 100, 10, 255 } },
        { "gangcs", "开杠", { 250, 130, 60, 255 }, { 200, 60, 10, 255 } },
        { "hu", "胡", { 250, 90, 70, 255 }, { 190, 20, 20, 255 } },
        { "xiaohu", "小胡", { 240, 100, 160, 255 }, { 180, 30, 100, 255 } },
        { "bu", "补", { 170, 110, 240, 255 }, { 100, 40, 190, 255 } },
    };
    // At diameter 100 a label wider than 76 pixels is shrunk, which lets tokens with one and two
    // characters share a size.
    for (const auto& t : tokens)
        out.push_back({ std::string("GameKQMJ/btn/") + t.file + ".png", round_token(100, t.label, t.top, t.bottom) });

    const Color4B orange_top { 255, 190, 60, 255 }, orange_bottom { 226, 120, 10, 255 };
    const Color4B green_top { 90, 210, 120, 255 }, green_bottom { 20, 140, 70, 255 };
    const Color4B blue_top { 90, 170, 250, 255 }, blue_bottom { 30, 100, 210, 255 };
    const Color4B red_top { 250, 110, 90, 255 }, red_bottom { 200, 40, 30, 255 };
    const Wide wide[] = {
        { "ready", "准备", green_top, green_bottom },
        { "cancel_trustee", "取消托管", blue_top, blue_bottom },
        { "haidi_yao", "要", orange_top, orange_bottom },
        { "haidi_guo", "不要", blue_top, blue_bottom },
        { "jiesuan_start", "继续游戏", green_top, green_bottom },
        { "share", "分享战绩", blue_top, blue_bottom },
        { "return_home", "返回大厅", blue_top, blue_bottom },
        { "again", "再来一局", green_top, green_bottom },
        { "invite", "邀请好友", green_top, green_bottom },
        { "dismiss", "解散房间", red_top, red_bottom },
        { "leave", "离开房间", blue_top, blue_bottom },
        { "agree", "同意", green_top, green_bottom },
        { "refuse", "拒绝", red_top, red_bottom },
        { "send", "发送", orange_top, orange_bottom },
        { "confirm", "确定", orange_top, orange_bottom },
    };
    // All share one size; labels start at size 30 and shrink only when wider than 170 pixels.
    for (const auto& w : wide)
        out.push_back(
            { std::string("GameKQMJ/btn/") + w.file + ".png", button_face(190, 66, w.label, w.top, w.bottom, 30) });

    out.push_back({ "GameKQMJ/btn/exit.png", icon_with_text("退", { 230, 90, 70, 255 }, { 180, 40, 30, 255 }) });
    out.push_back({ "GameKQMJ/btn/set.png", gear_icon() });
    out.push_back({ "GameKQMJ/btn/chat.png", chat_icon() });
    out.push_back({ "GameKQMJ/btn/talk.png", mic_icon(72) });
    out.push_back({ "GameKQMJ/btn/master.png", eye_icon() });
    out.push_back({ "GameKQMJ/btn/close.png", close_icon() });
    // The position in this array is the kind passed to replay_icon, and the loop's bound of 5 has
    // to match its length.
    const char* replay[] = { "rec_play", "rec_pause", "rec_slow", "rec_fast", "rec_exit" };
    for (int k = 0; k < 5; ++k)
        out.push_back({ std::string("GameKQMJ/btn/") + replay[k] + ".png", replay_icon(k) });
    out.push_back({ "GameKQMJ/btn/check_off.png", check_box(false) });
    out.push_back({ "GameKQMJ/btn/check_on.png", check_box(true) });
    // With an empty label button_face skips the text, so the size of 20 is not used. At height 44
    // the radius is 22, half of it.
    out.push_back(
        { "GameKQMJ/btn/tab.png", button_face(96, 44, "", { 250, 240, 220, 255 }, { 220, 200, 170, 255 }, 20) });
});

} // namespace
} // namespace artgen
