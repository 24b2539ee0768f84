// The table's tiles. Every family holds prefix + (colour + 1) + value + ".png" for the 34 faces
// and prefix + "00.png" for a tile lying face down (a standing back for the hand family):
//   GameKQMJ/2/handmah_   standing faces of the local hand
//   GameKQMJ/2/mingmah_   lying faces seen from the bottom seat (groups, discards, open hands)
//   GameKQMJ/2/rightmah_  lying faces turned towards the right seat
//   GameKQMJ/2/leftmah_   lying faces turned towards the left seat
// plus the standing backs of the other seats' hands. Faces are drawn, not scanned: the suit
// symbols are shapes and the numerals come from the CJK font.

#include "tools/kqmj-artgen/ArtSection.h"

#include <array>
#include <cmath>
#include <string>

namespace artgen {
namespace {

const Color4B kIvory { 252, 249, 238, 255 };
const Color4B kIvoryShade { 226, 220, 198, 255 };
const Color4B kBack { 24, 132, 88, 255 };
const Color4B kBackDark { 12, 92, 60, 255 };
const Color4B kInk { 24, 38, 96, 255 };
const Color4B kRed { 200, 30, 36, 255 };
const Color4B kGreen { 20, 128, 64, 255 };
const Color4B kBlue { 30, 80, 170, 255 };
const Color4B kNone { 0, 0, 0, 0 };

struct P {
    float x, y;
};

// Pip places on a unit face for the dots (and most bamboos), by value.
const std::array<std::vector<P>, 10>& pip_places()
{
    static const std::array<std::vector<P>, 10> places = { {
        {},
        { { 0.5f, 0.5f } },
        { { 0.5f, 0.27f }, { 0.5f, 0.73f } },
        { { 0.24f, 0.2f }, { 0.5f, 0.5f }, { 0.76f, 0.8f } },
        { { 0.28f, 0.27f }, { 0.72f, 0.27f }, { 0.28f, 0.73f }, { 0.72f, 0.73f } },
        { { 0.26f, 0.22f }, { 0.74f, 0.22f }, { 0.5f, 0.5f }, { 0.26f, 0.78f }, { 0.74f, 0.78f } },
        { { 0.3f, 0.18f }, { 0.7f, 0.18f }, { 0.3f, 0.5f }, { 0.7f, 0.5f }, { 0.3f, 0.82f }, { 0.7f, 0.82f } },
        { { 0.22f, 0.13f }, { 0.5f, 0.24f }, { 0.78f, 0.35f }, { 0.3f, 0.6f }, { 0.7f, 0.6f }, { 0.3f, 0.86f },
            { 0.7f, 0.86f } },
        { { 0.3f, 0.13f }, { 0.7f, 0.13f }, { 0.3f, 0.38f }, { 0.7f, 0.38f }, { 0.3f, 0.62f }, { 0.7f, 0.62f },
            { 0.3f, 0.87f }, { 0.7f, 0.87f } },
        { { 0.2f, 0.17f }, { 0.5f, 0.17f }, { 0.8f, 0.17f }, { 0.2f, 0.5f }, { 0.5f, 0.5f }, { 0.8f, 0.5f },
            { 0.2f, 0.83f }, { 0.5f, 0.83f }, { 0.8f, 0.83f } },
    } };
    return places;
}

// A dot: a coloured ring around a lighter disc with a centre, like a coin.
void dot(Image& img, float cx, float cy, float r, Color4B colour)
{
    fill_circle(img, cx, cy, r, colour);
    fill_circle(img, cx, cy, r * 0.72f, kIvory);
    fill_circle(img, cx, cy, r * 0.5f, colour);
    fill_circle(img, cx, cy, r * 0.2f, kIvory);
}

void dots(Image& img, int left, int top, int w, int h, int value)
{
    const auto& places = pip_places()[static_cast<std::size_t>(value)];
    // Fewer dots may be larger; the factor keeps neighbours apart at their places above.
    static const float kRadius[10] = { 0, 0.4f, 0.2f, 0.16f, 0.16f, 0.14f, 0.13f, 0.1f, 0.1f, 0.1f };
    const float r = value == 1 ? std::min(w, h) * kRadius[1] : std::min(w * 0.2f, h * kRadius[value]);
    for (std::size_t i = 0; i < places.size(); ++i) {
        Color4B colour = kBlue;
        if (value == 1 || (value == 5 && i == 2) || (value == 7 && i < 3) || (value == 9 && i % 3 == 1))
            colour = kRed;
        else if (value == 3 || value == 6 || value == 8 || (value == 2 && i == 1))
            colour = kGreen;
        dot(img, left + places[i].x * w, top + places[i].y * h, r, colour);
    }
}

// A bamboo stick: a rounded green stem with the joints marked.
void stick(Image& img, float cx, float cy, float w, float h, Color4B colour)
{
    draw_line(img, cx, cy - h / 2 + w / 2, cx, cy + h / 2 - w / 2, w, colour);
    Color4B joint = mix(colour, { 255, 255, 255, 255 }, 0.55f);
    draw_line(img, cx - w * 0.45f, cy, cx + w * 0.45f, cy, std::max(1.0f, w * 0.22f), joint);
    draw_line(img, cx, cy - h / 2 + w * 0.7f, cx, cy + h / 2 - w * 0.7f, std::max(1.0f, w * 0.18f), joint);
}

void bamboos(Image& img, int left, int top, int w, int h, int value)
{
    if (value == 1) {
        // The one of bamboos is traditionally a bird; here a tall stem under a red crest.
        stick(img, left + w * 0.5f, top + h * 0.56f, w * 0.22f, h * 0.7f, kGreen);
        fill_circle(img, left + w * 0.5f, top + h * 0.16f, w * 0.16f, kRed);
        fill_circle(img, left + w * 0.58f, top + h * 0.14f, w * 0.04f, kIvory);
        return;
    }
    std::vector<P> places;
    switch (value) {
    case 2:
        places = { { 0.5f, 0.27f }, { 0.5f, 0.73f } };
        break;
    case 3:
        places = { { 0.5f, 0.27f }, { 0.28f, 0.73f }, { 0.72f, 0.73f } };
        break;
    case 7:
        places = { { 0.5f, 0.18f }, { 0.22f, 0.5f }, { 0.5f, 0.5f }, { 0.78f, 0.5f }, { 0.22f, 0.82f }, { 0.5f, 0.82f },
            { 0.78f, 0.82f } };
        break;
    case 8:
        places = { { 0.16f, 0.27f }, { 0.39f, 0.27f }, { 0.61f, 0.27f }, { 0.84f, 0.27f }, { 0.16f, 0.73f },
            { 0.39f, 0.73f }, { 0.61f, 0.73f }, { 0.84f, 0.73f } };
        break;
    case 6:
        places = { { 0.22f, 0.27f }, { 0.5f, 0.27f }, { 0.78f, 0.27f }, { 0.22f, 0.73f }, { 0.5f, 0.73f },
            { 0.78f, 0.73f } };
        break;
    default:
        break;
    }
    const std::vector<P>& chosen = places.empty() ? pip_places()[static_cast<std::size_t>(value)] : places;
    const int rows = value >= 7 ? 3 : 2;
    const float sh = h / static_cast<float>(rows) * 0.82f;
    const float sw = std::max(2.5f, w * (value == 8 ? 0.13f : 0.15f));
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        Color4B colour = kGreen;
        if ((value == 5 && i == 2) || (value == 7 && i == 0) || (value == 9 && i % 3 == 1))
            colour = kRed;
        else if (value == 9 && i % 3 == 2)
            colour = kBlue;
        stick(img, left + chosen[i].x * w, top + chosen[i].y * h, sw, sh, colour);
    }
}

const char* const kNumerals[] = { "", "一", "二", "三", "四", "五", "六", "七", "八", "九" };
const char* const kHonours[] = { "", "东", "南", "西", "北", "中", "發", "" };

// Draws the face of a card (byte) inside the rectangle.
void face(Image& img, int left, int top, int w, int h, int card)
{
    const int colour = card >> 4, value = card & 0x0F;
    const float s = static_cast<float>(h);
    switch (colour) {
    case 0:
        draw_text_fit(
            img, kNumerals[value], s * 0.42f, kInk, kNone, left + w / 2, top + static_cast<int>(h * 0.28f), w);
        draw_text_fit(img, "萬", s * 0.46f, kRed, kNone, left + w / 2, top + static_cast<int>(h * 0.72f), w);
        break;
    case 1:
        bamboos(img, left, top, w, h, value);
        break;
    case 2:
        dots(img, left, top, w, h, value);
        break;
    default:
        if (value == 7) {
            // The white dragon: an empty blue frame.
            int fw = static_cast<int>(w * 0.7f), fh = static_cast<int>(h * 0.72f);
            int fx = left + (w - fw) / 2, fy = top + (h - fh) / 2, t = std::max(2, w / 12);
            fill_round_rect(img, fx, fy, fw, fh, t, kBlue, kBlue);
            fill_round_rect(img, fx + t, fy + t, fw - 2 * t, fh - 2 * t, t / 2, kIvory, kIvory);
        } else {
            Color4B ink = value == 5 ? kRed : (value == 6 ? kGreen : kInk);
            draw_text_fit(img, kHonours[value], s * 0.72f, ink, kNone, left + w / 2, top + h / 2, w);
        }
    }
}

std::string card_name(int card)
{
    return card ? std::to_string((card >> 4) + 1) + std::to_string(card & 0x0F) : "00";
}

// The face-down tile (0) first, then the 34 faces.
std::vector<int> all_cards()
{
    std::vector<int> cards { 0 };
    for (int colour = 0; colour < 3; ++colour)
        for (int value = 1; value <= 9; ++value)
            cards.push_back(colour << 4 | value);
    for (int value = 1; value <= 7; ++value)
        cards.push_back(0x30 | value);
    return cards;
}

// A standing tile as its owner sees it: the green back shows above the ivory face.
Image standing(int card)
{
    const int w = 64, h = 94;
    Image img(w, h);
    fill_round_rect(img, 0, 0, w, h, 9, { 40, 160, 108, 255 }, kBackDark);
    if (!card) {
        fill_round_rect(img, 5, 6, w - 10, 30, 8, { 255, 255, 255, 50 }, { 255, 255, 255, 0 });
        return img;
    }
    fill_round_rect(img, 0, 9, w, h - 9, 9, kIvoryShade, kIvoryShade);
    fill_round_rect(img, 1, 10, w - 2, h - 13, 8, { 255, 253, 246, 255 }, kIvory);
    face(img, 7, 18, w - 14, h - 30, card);
    return img;
}

// A tile lying on the cloth, seen from the bottom seat: face on top, its thickness below.
Image lying(int card)
{
    const int w = 44, h = 62, face_h = 51;
    Image img(w, h);
    fill_round_rect(img, 0, 0, w, h, 6, kBack, kBackDark);
    fill_round_rect(img, 0, 0, w, h - 6, 6, kIvoryShade, kIvoryShade);
    if (!card) {
        fill_round_rect(img, 0, 0, w, face_h, 6, { 40, 160, 108, 255 }, kBack);
        fill_round_rect(img, 4, 4, w - 8, 14, 5, { 255, 255, 255, 50 }, { 255, 255, 255, 0 });
        return img;
    }
    fill_round_rect(img, 0, 0, w, face_h, 6, { 255, 253, 246, 255 }, kIvory);
    face(img, 4, 4, w - 8, face_h - 8, card);
    return img;
}

// A lying tile whose face is turned a quarter towards a side seat; the thickness stays below.
Image lying_side(int card, bool right_seat)
{
    Image upright(44, 51); // the face before turning
    if (card) {
        fill_round_rect(upright, 0, 0, 44, 51, 6, { 255, 253, 246, 255 }, kIvory);
        face(upright, 4, 4, 36, 43, card);
    } else {
        fill_round_rect(upright, 0, 0, 44, 51, 6, { 40, 160, 108, 255 }, kBack);
    }
    const Image top = right_seat ? rotate_counter_clockwise(upright) : rotate_clockwise(upright);
    const int w = top.width, h = top.height + 10;
    Image img(w, h);
    fill_round_rect(img, 0, 0, w, h, 6, kBack, kBackDark);
    fill_round_rect(img, 0, 0, w, h - 5, 6, kIvoryShade, kIvoryShade);
    stamp(img, top, 0, 0);
    return img;
}

// The back of a standing tile of the opposite seat: its green back faces the table.
Image back_top()
{
    Image img(40, 58);
    fill_round_rect(img, 0, 0, 40, 58, 6, { 40, 160, 108, 255 }, kBackDark);
    fill_round_rect(img, 0, 50, 40, 8, 4, kIvoryShade, kIvoryShade);
    fill_round_rect(img, 4, 4, 32, 16, 5, { 255, 255, 255, 45 }, { 255, 255, 255, 0 });
    return img;
}

// A standing tile of a side seat seen edge-on: ivory towards its owner, green towards the centre.
Image back_side(bool right_seat)
{
    Image img(26, 52);
    fill_round_rect(img, 0, 0, 26, 52, 5, kBack, kBackDark);
    int ivory_left = right_seat ? 13 : 0;
    fill_round_rect(img, ivory_left, 0, 13, 52, 5, kIvory, kIvoryShade);
    fill_round_rect(img, 0, 0, 26, 10, 4, { 255, 255, 255, 70 }, { 255, 255, 255, 20 });
    return img;
}

Section s_cards("cards", [](ArtList& out) {
    for (int card : all_cards()) {
        const std::string n = card_name(card) + ".png";
        out.push_back({ "GameKQMJ/2/handmah_" + n, standing(card) });
        out.push_back({ "GameKQMJ/2/mingmah_" + n, lying(card) });
        out.push_back({ "GameKQMJ/2/rightmah_" + n, lying_side(card, true) });
        out.push_back({ "GameKQMJ/2/leftmah_" + n, lying_side(card, false) });
    }
    out.push_back({ "GameKQMJ/2/back_top.png", back_top() });
    out.push_back({ "GameKQMJ/2/back_right.png", back_side(true) });
    out.push_back({ "GameKQMJ/2/back_left.png", back_side(false) });
});

} // namespace
} // namespace artgen
