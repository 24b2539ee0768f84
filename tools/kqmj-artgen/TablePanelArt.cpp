// The table's panels: settlement with its titles and mascot, the room summary ribbons, talk
// (recording badge, bubbles, the 48 emoticons), settings bars, and the stretchable frames the
// private-room, replay and master panels are built from.

#include "tools/kqmj-artgen/ArtSection.h"

#include <cmath>
#include <string>

namespace artgen {
namespace {

// Fully transparent. It goes to draw_text as the second colour, so that the lettering shows in its
// first colour alone; ribbon passes a dark shade there instead.
const Color4B kNone { 0, 0, 0, 0 };
const Color4B kWhite { 255, 255, 255, 255 };
const Color4B kGold { 255, 214, 92, 255 };

// The settlement mascot: a round little tile spirit, smiling or in tears.
Image mascot(bool smile)
{
    // Later shapes cover earlier ones, so the order runs from ground shadow to tile to face. The
    // green slab reaches down to y 158 and the cream one over it to 146, and the 12 pixels between
    // them show as the tile's back.
    Image image(150, 170);
    fill_ellipse(image, 75, 160, 52, 9, { 0, 0, 0, 70 });
    fill_round_rect(image, 18, 20, 114, 138, 30, { 40, 160, 108, 255 }, { 12, 92, 60, 255 });
    fill_round_rect(image, 18, 14, 114, 132, 30, { 255, 252, 240, 255 }, { 232, 224, 200, 255 });
    fill_circle(image, 52, 70, 9, { 40, 40, 50, 255 });
    fill_circle(image, 98, 70, 9, { 40, 40, 50, 255 });
    fill_circle(image, 55, 67, 3, kWhite);
    fill_circle(image, 101, 67, 3, kWhite);
    fill_ellipse(image, 38, 92, 10, 6, { 255, 140, 150, 160 });
    fill_ellipse(image, 112, 92, 10, 6, { 255, 140, 150, 160 });
    if (smile) {
        // Angles are in degrees with y growing downwards, so 20 to 160 sweeps the lower side of
        // the circle and curves like a smile.
        draw_arc(image, 75, 88, 18, 20, 160, 5, { 200, 40, 40, 255 });
        draw_text(image, "中", 22, { 210, 30, 36, 255 }, kNone, 75, 34);
    } else {
        // 200 to 340 sweeps the upper side, which gives a frown. The centre drops from 88 to 116
        // to keep the mouth in place: its top lands at 116 - 16 = 100, near the smile's lowest
        // point at 88 + 18 = 106.
        draw_arc(image, 75, 116, 16, 200, 340, 5, { 60, 60, 80, 255 });
        fill_ellipse(image, 50, 92, 5, 10, { 90, 170, 255, 220 });
        fill_ellipse(image, 100, 92, 5, 10, { 90, 170, 255, 220 });
        draw_text(image, "中", 22, { 120, 120, 120, 255 }, kNone, 75, 34);
    }
    return image;
}

Image ribbon(const std::string& text, Color4B colour)
{
    // The outer plate starts lighter and ends darker than the inner one, whose 4 pixel inset
    // leaves it visible as a bevelled rim. The text limit of 134 keeps 8 pixels free at each end
    // of the 150 pixel ribbon.
    Image image(150, 44);
    fill_round_rect(image, 0, 0, 150, 44, 10, mix(colour, kWhite, 0.2f), mix(colour, { 0, 0, 0, 255 }, 0.25f));
    fill_round_rect(image, 4, 4, 142, 36, 8, colour, mix(colour, { 0, 0, 0, 255 }, 0.15f));
    draw_text_fit(image, text, 26, kWhite, mix(colour, { 0, 0, 0, 255 }, 0.5f), 75, 22, 134);
    return image;
}

// The recording badge shown while the talk button is held.
Image recording()
{
    Image image(200, 180);
    fill_round_rect(image, 0, 0, 200, 180, 24, { 0, 0, 0, 190 }, { 0, 0, 0, 190 });
    // The microphone's parts depend on each other: a capsule whose corner radius 18 is half its
    // width, a cradle arc whose lowest point is 70 + 32 = 102, and a stem that starts at that same
    // 102.
    fill_round_rect(image, 82, 30, 36, 64, 18, kWhite, kWhite);
    draw_arc(image, 100, 70, 32, 10, 170, 6, kWhite);
    draw_line(image, 100, 102, 100, 118, 6, kWhite);
    // Three sound waves open to the right with radii 48, 58 and 68 and alphas 220, 160 and 100, so
    // they fade outwards. The cast is needed because a brace initialiser refuses to narrow an int
    // that is not a constant.
    for (int k = 0; k < 3; ++k)
        draw_arc(
            image, 100, 62, 48.0f + k * 10, -40, 40, 3, { 120, 220, 255, static_cast<std::uint8_t>(220 - k * 60) });
    draw_text(image, "松开发送", 24, kWhite, kNone, 100, 150);
    return image;
}

// The 48 emoticons: one round face per combination of eyes and mouth, each with its own colour.
Image emoticon(int n)
{
    // Everything about a face follows from n. For n = 17 the colour is faces[2], the eyes are 17 %
    // 6 = 5 and the mouth is (8 + 2) % 8 = 2; 17 % 5 = 2 adds a tear and 17 % 7 = 3 a blush.
    Image image(72, 72);
    const Color4B faces[] = { { 255, 214, 70, 255 }, { 255, 190, 90, 255 }, { 255, 160, 150, 255 },
        { 150, 210, 255, 255 }, { 170, 230, 140, 255 }, { 230, 170, 250, 255 } };
    const Color4B ink { 70, 40, 20, 255 };
    // Eight consecutive indices share a colour. Six colours cover n from 0 to 47; 48 would read
    // past the end of the array.
    Color4B face = faces[n / 8];
    fill_circle(image, 36, 38, 32, { 0, 0, 0, 60 });
    fill_circle(image, 36, 36, 32, mix(face, { 0, 0, 0, 255 }, 0.15f));
    // Smaller by 3 and raised by 1, the face leaves 2 pixels of the darker rim at the top and 4 at
    // the bottom, which makes it look domed.
    fill_circle(image, 36, 35, 29, face);
    // Adding n / 8 shifts the mouths from one colour to the next. A pair of eyes and mouth can
    // return in another colour: 6 and 18 both get eyes 0 and mouth 3, on faces 0 and 2.
    const int eyes = n % 6, mouth = (n / 2 + n / 8) % 8;
    // The step of 2 skips 0, so the eyes land at x 25 and 47, mirrored about the centre at 36.
    for (int side = -1; side <= 1; side += 2) {
        float ex = 36 + side * 11.0f, ey = 28;
        switch (eyes) {
        case 0:
            fill_circle(image, ex, ey, 4.5f, ink);
            break;
        case 1:
            draw_arc(image, ex, ey + 3, 6, 200, 340, 3, ink);
            break; // happy
        case 2:
            draw_line(image, ex - 5, ey - 4, ex + 5, ey + 4, 3, ink);
            draw_line(image, ex + 5, ey - 4, ex - 5, ey + 4, 3, ink);
            break;
        case 3:
            fill_circle(image, ex - 2.5f, ey, 3.5f, { 230, 40, 70, 255 });
            fill_circle(image, ex + 2.5f, ey, 3.5f, { 230, 40, 70, 255 });
            fill_circle(image, ex, ey + 3, 3, { 230, 40, 70, 255 });
            break; // hearts
        case 4:
            fill_circle(image, ex, ey, 7, kWhite);
            fill_circle(image, ex, ey + 1, 3.5f, ink);
            break; // surprised
        default:
            draw_line(image, ex - 6, ey, ex + 6, ey, 3, ink); // sleepy
        }
    }
    switch (mouth) {
    case 0:
        draw_arc(image, 36, 42, 12, 20, 160, 3.5f, ink);
        break;
    case 1:
        fill_ellipse(image, 36, 50, 9, 7, { 170, 40, 40, 255 });
        break;
    case 2:
        draw_arc(image, 36, 60, 11, 210, 330, 3.5f, ink);
        break;
    case 3:
        draw_line(image, 27, 51, 45, 51, 3.5f, ink);
        break;
    case 4:
        fill_circle(image, 36, 51, 5, { 120, 30, 30, 255 });
        break;
    case 5:
        fill_ellipse(image, 36, 49, 13, 8, { 170, 40, 40, 255 });
        // Drawn after the open mouth and over its upper part, so that it shows as teeth.
        fill_ellipse(image, 36, 45, 13, 4, kWhite);
        break;
    case 6:
        draw_arc(image, 30, 48, 6, 20, 160, 3, ink);
        draw_arc(image, 42, 48, 6, 20, 160, 3, ink);
        break;
    // Mouth 7, a zigzag in which each stroke starts where the previous one ended.
    default:
        draw_line(image, 28, 52, 34, 48, 3, ink);
        draw_line(image, 34, 48, 40, 52, 3, ink);
        draw_line(image, 40, 52, 46, 48, 3, ink);
    }
    if (n % 5 == 2) // a tear
        fill_ellipse(image, 22, 42, 4, 7, { 90, 170, 255, 230 });
    if (n % 7 == 3) // blushing
        for (int side = -1; side <= 1; side += 2)
            fill_ellipse(image, 36 + side * 18.0f, 42, 6, 4, { 255, 100, 120, 150 });
    return image;
}

Image bar(Color4B top, Color4B bottom)
{
    // A radius of half the height makes the ends full half circles. Back and fill both come from
    // here, so their outlines match when one lies over the other.
    Image image(300, 24);
    fill_round_rect(image, 0, 0, 300, 24, 12, top, bottom);
    return image;
}

Image knob()
{
    Image image(40, 40);
    fill_circle(image, 20, 21, 18, { 0, 0, 0, 90 });
    fill_circle(image, 20, 20, 18, kWhite);
    fill_circle(image, 20, 20, 12, { 255, 180, 40, 255 });
    return image;
}

// Constructing this object before main only registers the painter; the images are drawn when main
// calls it. No other file can refer to the object by name, so registration depends on this file
// being linked in.
Section s_table_panels("table-panels", [](ArtList& out) {
    // Frames for nine-slice widgets (insets 24 on every side).
    out.push_back({ "GameKQMJ/panel/frame.png",
        panel_face(80, 80, 22, { 255, 248, 230, 255 }, { 240, 226, 196, 255 }, { 196, 140, 60, 255 }, 5) });
    // Insets of 24 leave the 80 pixel frames a 32 pixel middle to stretch, and the corner radius
    // of 22 stays inside the part that keeps its shape.
    out.push_back({ "GameKQMJ/panel/dark.png",
        panel_face(80, 80, 22, { 14, 40, 32, 235 }, { 8, 26, 20, 235 }, { 220, 180, 90, 255 }, 3) });
    out.push_back({ "GameKQMJ/panel/row.png",
        panel_face(60, 60, 14, { 255, 255, 255, 200 }, { 246, 238, 220, 200 }, { 220, 200, 160, 255 }, 2) });
    out.push_back({ "GameKQMJ/panel/row_self.png",
        panel_face(60, 60, 14, { 255, 246, 200, 230 }, { 250, 228, 160, 230 }, { 230, 170, 60, 255 }, 3) });
    // One flat colour without a border, so it can be stretched to any size without distortion.
    out.push_back({ "GameKQMJ/panel/mask.png", Image(8, 8, { 0, 0, 0, 150 }) });
    out.push_back({ "GameKQMJ/panel/title_bar.png",
        panel_face(320, 56, 26, { 240, 120, 50, 255 }, { 200, 70, 20, 255 }, { 255, 214, 92, 255 }, 3) });

    out.push_back({ "GameKQMJ/jiesuan/title_win.png", word_art("胜 利", 64, kGold, { 160, 40, 10, 255 }) });
    out.push_back(
        { "GameKQMJ/jiesuan/title_lose.png", word_art("失 败", 64, { 200, 220, 240, 255 }, { 40, 60, 100, 255 }) });
    out.push_back(
        { "GameKQMJ/jiesuan/title_ping.png", word_art("平 局", 64, { 240, 240, 220, 255 }, { 90, 80, 40, 255 }) });
    out.push_back(
        { "GameKQMJ/jiesuan/title_liuju.png", word_art("流 局", 64, { 200, 240, 200, 255 }, { 30, 80, 40, 255 }) });
    out.push_back({ "GameKQMJ/jiesuan/npc_smile.png", mascot(true) });
    out.push_back({ "GameKQMJ/jiesuan/npc_cry.png", mascot(false) });
    out.push_back({ "GameKQMJ/jiesuan/hu.png", ribbon("胡", { 220, 50, 40, 255 }) });
    out.push_back({ "GameKQMJ/private/dayingjia.png", ribbon("大赢家", { 230, 140, 20, 255 }) });
    out.push_back({ "GameKQMJ/private/zuijiapaoshou.png", ribbon("最佳炮手", { 120, 90, 200, 255 }) });

    out.push_back({ "GameKQMJ/talk/recording.png", recording() });
    out.push_back({ "GameKQMJ/talk/bubble.png",
        panel_face(60, 48, 18, { 255, 255, 255, 240 }, { 236, 242, 246, 240 }, { 160, 180, 200, 255 }, 2) });
    // The numbers are not padded: EE0.png to EE47.png. Raising the count needs more colours in
    // emoticon first.
    for (int n = 0; n < 48; ++n)
        out.push_back({ "GameKQMJ/Talk/EE" + std::to_string(n) + ".png", emoticon(n) });

    out.push_back({ "GameKQMJ/set/bar_back.png", bar({ 60, 60, 60, 255 }, { 90, 90, 90, 255 }) });
    out.push_back({ "GameKQMJ/set/bar_fill.png", bar({ 255, 200, 70, 255 }, { 230, 130, 20, 255 }) });
    out.push_back({ "GameKQMJ/set/knob.png", knob() });
});

} // namespace
} // namespace artgen
