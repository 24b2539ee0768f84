/*
 * Draws a number from an atlas, counts it towards new values and lays fading copies of glyphs over
 * digits that change. setStringAction runs the count, then EndAction, a pause and InShortTxt as
 * one sequence. setString compares old and new text to choose the digits to pop, with one timer
 * per position, and OnEffect builds each copy. InShortTxt calls the base setter directly, so the
 * final text goes round the mapping and the pops.
 */
#include "GameLib/Game/Widget/LabelAtlasAction.h"

#include "GameLib/Game/Widget/MoveExTxtTime.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Seconds a frame is taken to last when the last one was implausibly long (a stall).
constexpr float StallFrameTime = 0.018f;
constexpr float CountSeconds = 2.0f;
constexpr float ShortTextDelay = 1.0f;

// Checks the parents only, not the node's own flag; a node without a parent passes.
bool ancestorsVisible(const engine::Node* node)
{
    for (const engine::Node* parent = node->get_parent(); parent; parent = parent->get_parent()) {
        if (!parent->is_visible())
            return false;
    }
    return true;
}

} // namespace

LabelAtlasAction::LabelAtlasAction() = default;

LabelAtlasAction* LabelAtlasAction::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                           int itemHeight, int startCharMap)
{
    LabelAtlasAction* label = engine::create_node<LabelAtlasAction>();
    if (!label || !label->init_with_string(text, charMapFile, itemWidth, itemHeight, startCharMap))
        return nullptr; // autoreleased: the pool frees it
    return label;
}

void LabelAtlasAction::setString(const std::string& text)
{
    // A copy, taken before the text is replaced. It is already mapped, like `shown`, so the two
    // compare character by character.
    const std::string old = string();
    std::string shown = text;
    for (char& c : shown) {
        if (c == '-')
            c = '=';
        else if (c == '+')
            c = '>';
    }
    LabelAtlas::set_string(shown);
    if (!m_bAction)
        return;

    float dt = engine::Director::main().delta_time();
    if (dt > 1.0f)
        dt = StallFrameTime;
    const int length = static_cast<int>(shown.size());
    for (int i = length - 1; i >= 0; --i) {
        const char c = shown[static_cast<std::size_t>(i)];
        // The position limit also keeps the index inside m_fEffectTime.
        if (c < '0' || c > '9' || i >= EffectPositions)
            continue;
        // From "100" to "101" only position 2 pops; from "99" to "100" all three do, the last
        // because the old text did not reach it.
        const bool changed = static_cast<std::size_t>(i) >= old.size() || old[static_cast<std::size_t>(i)] != c;
        float& timer = m_fEffectTime[static_cast<std::size_t>(i)];
        // Timers run down only in these calls, by one frame's time for each call that has a digit
        // there.
        timer -= dt;
        if (timer <= 0.0f && changed) {
            // Position 0 waits 0.15 s before it can pop again, position 5 waits 0.25 s.
            timer = static_cast<float>(i) * 0.02f + 0.15f;
            OnEffect(i, c - start_char(), length, 0.0f);
        }
    }
}

void LabelAtlasAction::OnEffect(int iPos, int iGlyph, int iLength, float fStrength)
{
    const int width = item_width();
    const int height = item_height();
    engine::Sprite* glyph = engine::Sprite::create_with_texture(
        texture(), engine::Rect { static_cast<float>(iGlyph * width), 0.0f, static_cast<float>(width), static_cast<float>(height) });
    if (!glyph)
        return;
    glyph->set_scale(1.0f);
    glyph->set_position(static_cast<float>(width * iPos + width / 2), static_cast<float>(height / 2));
    // Copies further left are drawn above those to their right.
    add_child(glyph, iLength - iPos);
    // Strength 0 gives opacity 150 and strength 1 gives 250; the clamp keeps other strengths
    // within a byte.
    glyph->set_opacity(static_cast<std::uint8_t>(std::clamp(std::trunc(fStrength * 100.0f + 150.0f), 0.0f, 255.0f)));
    // At strength 0 in a text of three, position 0 grows to 2.65 in 0.6 s and position 2 to 2.55
    // in 0.4 s.
    const float seconds = static_cast<float>(iLength - iPos) * 0.1f + 0.3f;
    const float scale = static_cast<float>(iLength - iPos) * 0.05f + 2.5f + fStrength / 2.0f;
    // Growing and fading take the same time; then the copy removes itself, so copies do not pile
    // up.
    glyph->run_action(engine::Spawn::create(engine::ScaleTo::create(seconds, scale),
                                            engine::Sequence::create(engine::FadeOut::create(seconds),
                                                                     engine::RemoveSelf::create())));
}

void LabelAtlasAction::setStringAction(int iValue)
{
    if (iValue == m_iValue)
        return;
    if (ancestorsVisible(this) && m_bAction) {
        // Ends a count still under way. The new one starts from m_iValue, which is that count's
        // target and not the number on show.
        stop_all_actions();
        m_fEffectTime.fill(0.0f);
        run_action(engine::Sequence::create(MoveExTxtTime::create(CountSeconds, m_iValue, iValue),
                                            engine::CallFunc::create([this] { EndAction(); }),
                                            engine::DelayTime::create(ShortTextDelay),
                                            engine::CallFunc::create([this] { InShortTxt(); })));
        // Set after the sequence took the old value as its start; InShortTxt reads the new one
        // when the sequence reaches it.
        m_iValue = iValue;
        return;
    }
    m_iValue = iValue;
    InShortTxt();
}

void LabelAtlasAction::EndAction()
{
    const std::string& text = string();
    const int length = static_cast<int>(text.size());
    for (int i = length - 1; i >= 0; --i)
        OnEffect(i, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) - start_char(), length, 1.0f);
}

void LabelAtlasAction::InShortTxt()
{
    const std::string text = m_bInShortTxt ? getShortGoldValue(m_iValue) : std::to_string(m_iValue);
    LabelAtlas::set_string(text);
}

std::string LabelAtlasAction::getShortGoldValue(std::int64_t iValue)
{
    std::string sign;
    // Unsigned, so the most negative value has a magnitude too.
    std::uint64_t v = static_cast<std::uint64_t>(iValue);
    if (iValue < 0) {
        sign = "=";
        v = 0 - v;
    }
    const std::string digits = std::to_string(v);
    // One less than the number of digits: up to four digits stay plain, five to eight count in
    // units of 10000, longer ones in units of 100000000.
    const std::size_t k = digits.size() - 1;
    if (k < 4)
        return sign + digits;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::string unit;
    if (k < 8) {
        high = v / 10000;
        low = v % 10000;
        unit = ":";
    } else {
        high = v / 100000000;
        low = (v / 10000) % 10000;
        unit = ";";
    }
    std::string result = std::to_string(high);
    // 50000 gives "5<0:".
    if (low == 0) {
        result += "<0";
    } else {
        std::string padded = std::to_string(low);
        // 10050 leaves 50, padded to "0050", and shows as "1.005:"; unpadded it would read 1.50.
        padded.insert(0, 4 - padded.size(), '0');
        // At most four digits in all, cut and not rounded: 123456 gives "12.34:", and a whole part
        // of four digits gets no decimals.
        if (result.size() < 4)
            result += "." + padded.substr(0, 4 - result.size());
    }
    return sign + result + unit;
}
