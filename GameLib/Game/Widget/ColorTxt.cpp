/*
 * Turns bracket markup into coloured labels laid out in lines. setShowTxt cuts out the elements,
 * insertElement splits their text by width, emitLabel collects the labels in m_kLines, and
 * reloadData places them as children. m_iLineLength carries over from one element to the next, so
 * pieces of different colours wrap as one line.
 */
#include "GameLib/Game/Widget/ColorTxt.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/nodes/Label.h"

#include <algorithm>

namespace {

// Bytes of the UTF-8 character that starts with `lead`; bytes that start no character count
// as one.
std::size_t leadLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 1;
}

} // namespace

ColorTxt* ColorTxt::create()
{
    return engine::create_node<ColorTxt>();
}

bool ColorTxt::init()
{
    if (!Node::init())
        return false;
    set_cascade_color_enabled(true);
    set_cascade_opacity_enabled(true);
    return true;
}

void ColorTxt::setMaxLineLength(unsigned int length)
{
    FV_ASSERT(length != 1, "len should bigger than 2");
    m_iMaxLineLength = length;
}

void ColorTxt::setShowTxt(const std::string& markup)
{
    std::string rest = markup;
    for (std::size_t open = rest.find('['); open != std::string::npos; open = rest.find('[')) {
        const std::size_t close = rest.find(']', open);
        if (close == std::string::npos)
            break; // an element that never ends shows nothing
        // For "[Hi:255 0 0]" open is 0 and close is 11, so the ten characters between the brackets
        // are split into "Hi" and "255 0 0".
        const std::vector<std::string> fields = utility::split(std::string_view(rest).substr(open + 1, close - open - 1), ":");
        const std::string text = fields.empty() ? std::string() : fields[0];
        // An element without a colour field reads as an empty colour: reported, and white.
        const engine::Color3B colour = utility::parseColour(fields.size() > 1 ? fields[1] : std::string());
        insertElement(text, colour);
        // Drops the element with any text before it, so the next search can start at the beginning
        // again.
        rest.erase(0, close + 1);
    }
    reloadData();
}

void ColorTxt::emitLabel(const std::string& text, const engine::Color3B& colour)
{
    engine::Label* label = engine::Label::create_with_system_font(text, m_kFontName, m_fFontSize, {},
                                                                  engine::TextAlign::Left, engine::TextVAlign::Top);
    // With the lower left corner as anchor, labels at the same y share their bottom edge.
    label->set_anchor_point({ 0.0f, 0.0f });
    label->set_color(colour);
    // The first label opens the first line; later lines are opened by insertElement.
    if (m_kLines.empty())
        newLine();
    m_kLines.back().emplace_back(label);
}

void ColorTxt::insertElement(const std::string& text, const engine::Color3B& colour)
{
    FV_ASSERT(!text.empty(), "should not null");
    if (m_iMaxLineLength == 0) {
        emitLabel(text, colour);
        return;
    }
    // The previous element filled the line exactly. Breaking here avoids an empty label that the
    // overflow branch would otherwise add to the full line.
    if (m_iLineLength == m_iMaxLineLength) {
        newLine();
        m_iLineLength = 0;
    }
    std::string segment;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t announced = leadLength(static_cast<unsigned char>(text[at]));
        // A character cut off by the end of the text keeps the bytes present.
        const std::size_t bytes = std::min(announced, text.size() - at);
        const std::string character = text.substr(at, bytes);
        at += bytes;
        // Taken from the announced length, so a wide character cut off by the end still counts as
        // two. With a maximum of 4, two letters and a wide character fill a line, and another
        // letter makes 5 and wraps.
        const unsigned int width = announced == 1 ? 1 : 2;
        // The overflow test comes first: a line feed that would overflow goes to the next line.
        if (m_iLineLength + width > m_iMaxLineLength) {
            emitLabel(segment, colour);
            newLine();
            segment = character;
            // Zero, because the common step below adds the width of the character that moved.
            m_iLineLength = 0;
        } else if (character == "\n") {
            emitLabel(segment, colour);
            newLine();
            segment.clear();
            m_iLineLength = 0;
        } else {
            segment += character;
        }
        m_iLineLength += width;
    }
    if (!segment.empty())
        emitLabel(segment, colour);
}

void ColorTxt::reloadData()
{
    FV_ASSERT(!m_kLines.empty(), "reload data was empty");
    // Removes the labels of the previous text; the new ones are not children yet and are held by
    // m_kLines.
    remove_all_children();
    m_iLineLength = 0;
    float y = 0.0f;
    float width = 0.0f;
    // The last line sits at the bottom.
    for (auto line = m_kLines.rbegin(); line != m_kLines.rend(); ++line) {
        float x = 0.0f;
        float lineHeight = 0.0f;
        for (const engine::RefPtr<engine::Label>& label : *line) {
            label->set_position(x, y);
            add_child(label.get());
            const engine::Size size = label->content_size();
            x += size.width;
            lineHeight = std::max(lineHeight, size.height);
        }
        width = std::max(width, x);
        y += m_fVerticalSpacing + lineHeight;
    }
    // The children now keep the labels alive. Lines left here would be shown again with the next
    // text.
    m_kLines.clear();
    // Takes off the spacing added after the top line.
    set_content_size({ width, y - m_fVerticalSpacing });
}
