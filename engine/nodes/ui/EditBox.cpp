/*
 * Holds the text of an input field, filters and limits what is typed, and shows either the text or
 * a placeholder through two child labels. Setters that affect the labels store their value and
 * call refresh_labels(), which rebuilds both labels from the members. Releasing a press on the box
 * starts editing; a weak pointer shared by all boxes names the one being edited, and starting
 * another box finishes that one first. The delegate is told of a change only after the text and
 * labels are up to date.
 */
#include "engine/nodes/ui/EditBox.h"

#include "engine/core/Log.h"
#include "engine/media/TextLayout.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/detail/RichTextLayout.h"
#include "engine/nodes/ui/Scale9Sprite.h"

#include <algorithm>

namespace engine::ui {

namespace {

// A weak pointer, so being edited does not keep a box alive.
WeakPtr<EditBox>& current_editing()
{
    static WeakPtr<EditBox> box;
    return box;
}

// Judges each character alone, not the text as a whole: typing "12a4" in Numeric mode keeps "124".
// The e-mail and URL modes bar only line breaks.
bool allowed(EditBox::InputMode mode, char32_t c)
{
    const bool digit = c >= U'0' && c <= U'9';
    switch (mode) {
    case EditBox::InputMode::Numeric:
        return digit;
    case EditBox::InputMode::PhoneNumber:
        return digit || c == U'+' || c == U'*' || c == U'#' || c == U'-' || c == U' ';
    case EditBox::InputMode::Decimal:
        return digit || c == U'.' || c == U'-';
    case EditBox::InputMode::SingleLine:
    case EditBox::InputMode::EmailAddress:
    case EditBox::InputMode::Url:
        return c != U'\n' && c != U'\r';
    case EditBox::InputMode::Any:
        return true;
    }
    return true;
}

} // namespace

EditBox::EditBox() = default;

EditBox::~EditBox()
{
    // Only the shared pointer is cleared here; the delegate hears of an end of editing from
    // finish_editing() alone.
    if (current_editing().get() == this)
        current_editing().reset();
}

EditBox* EditBox::create(Size size, Scale9Sprite* background)
{
    EditBox* box = create_node<EditBox>();
    box->m_background = background;
    // Resizing also positions the labels, through the override below.
    box->set_content_size(size);
    return box;
}

EditBox* EditBox::create(Size size, std::string_view background_file)
{
    Scale9Sprite* background = Scale9Sprite::create(background_file);
    if (!background) {
        log_format(LogLevel::Warning, "EDITBOX: cannot load background '%.*s'", static_cast<int>(background_file.size()),
                   background_file.data());
        // Callers must be ready for null, since a background that cannot be loaded means no box at
        // all.
        return nullptr;
    }
    return create(size, background);
}

void EditBox::set_background(Scale9Sprite* background)
{
    m_background = background;
}

bool EditBox::init()
{
    if (!Widget::init())
        return false;
    m_text_label = Label::create();
    m_placeholder_label = Label::create();
    for (Label* label : { m_text_label, m_placeholder_label }) {
        // Anchored at the middle of the left edge, so text grows to the right from the padding.
        label->set_anchor_point({ 0.0f, 0.5f });
        add_child(label, 1);
    }
    set_touch_enabled(true);
    refresh_labels();
    return true;
}

std::size_t EditBox::char_count() const
{
    std::size_t count = 0;
    // Steps from lead byte to lead byte, so it counts characters and not bytes: "é1" takes three
    // bytes and counts as two. A stray continuation byte has length 1, so the loop still moves on.
    for (std::size_t i = 0; i < m_text.size(); i += detail::utf8_char_length(static_cast<unsigned char>(m_text[i])))
        ++count;
    return count;
}

const std::string& EditBox::shown_text() const
{
    // Takes the label's string and not m_text, so a password comes back as dots.
    return m_text.empty() ? m_placeholder : m_text_label->string();
}

void EditBox::refresh_labels()
{
    // A call that arrives before init() has made the labels, for instance through
    // set_content_size(), does nothing.
    if (!m_text_label)
        return;
    std::string shown = m_text;
    if (m_input_flag == InputFlag::Password) {
        // One dot for each character, not each byte. m_text keeps the real text; only the label
        // sees the dots.
        shown.clear();
        for (std::size_t i = 0; i < char_count(); ++i)
            shown += password_dot;
    }
    m_text_label->set_string(shown);
    m_text_label->set_font_name(m_font_name);
    m_text_label->set_font_size(m_font_size);
    m_text_label->set_text_color(m_font_color);
    // This and the placeholder's test below are opposites, so exactly one of the two labels is
    // visible.
    m_text_label->set_visible(!m_text.empty());
    m_placeholder_label->set_string(m_placeholder);
    m_placeholder_label->set_font_name(m_font_name);
    m_placeholder_label->set_font_size(m_placeholder_font_size);
    m_placeholder_label->set_text_color(m_placeholder_color);
    m_placeholder_label->set_visible(m_text.empty());
    const Size size = content_size();
    m_text_label->set_position(padding, size.height / 2.0f);
    m_placeholder_label->set_position(padding, size.height / 2.0f);
}

// Replaces the whole text without telling the delegate, unlike typing and deleting.
void EditBox::set_text(std::string_view text)
{
    m_text = text;
    // A text from code obeys the limit as typing does.
    if (m_max_length > 0 && char_count() > static_cast<std::size_t>(m_max_length)) {
        // Finds the byte where the first character over the limit starts, so no character is
        // split. With a limit of 2, "aéb" moves the cut to 1 and then to 3, leaving "aé".
        std::size_t cut = 0;
        for (int n = 0; n < m_max_length; ++n)
            cut += detail::utf8_char_length(static_cast<unsigned char>(m_text[cut]));
        m_text.resize(std::min(cut, m_text.size()));
    }
    refresh_labels();
}

void EditBox::set_placeholder(std::string_view text)
{
    m_placeholder = text;
    refresh_labels();
}

void EditBox::set_placeholder_font_color(Color4B color)
{
    m_placeholder_color = color;
    refresh_labels();
}

void EditBox::set_placeholder_font_size(float size)
{
    m_placeholder_font_size = size;
    refresh_labels();
}

void EditBox::set_font_name(std::string_view name)
{
    m_font_name = name;
    refresh_labels();
}

void EditBox::set_font_size(float size)
{
    m_font_size = size;
    // Also resets the placeholder's size, so a different placeholder size has to be set after this
    // call.
    m_placeholder_font_size = size;
    refresh_labels();
}

void EditBox::set_font_color(Color4B color)
{
    m_font_color = color;
    refresh_labels();
}

void EditBox::set_max_length(int length)
{
    // Zero or less means no limit. The present text is not shortened; the limit counts from the
    // next set_text() or type_text().
    m_max_length = length;
}

void EditBox::set_input_flag(InputFlag flag)
{
    m_input_flag = flag;
    refresh_labels();
}

void EditBox::set_content_size(Size size)
{
    Widget::set_content_size(size);
    refresh_labels();
}

EditBox* EditBox::editing_box()
{
    return current_editing().get();
}

void EditBox::begin_editing()
{
    if (m_editing)
        return;
    // The other box ends first, so its delegate hears the end before this one's hears the
    // beginning.
    if (EditBox* other = editing_box(); other && other != this)
        other->finish_editing();
    m_editing = true;
    current_editing() = this;
    // The delegate may drop the last other reference to the box; this one keeps it alive until the
    // method returns.
    RefPtr<EditBox> keep(this);
    if (m_delegate)
        m_delegate->edit_box_editing_did_begin(this);
}

// Appends the accepted characters and returns just those. In Numeric mode with a limit of 3 and
// "1" already there, typing "2x34" adds "23": the x is skipped without counting, and the 4 meets
// the limit.
std::string EditBox::type_text(std::string_view utf8)
{
    std::string added;
    std::size_t count = char_count();
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t start = at;
        char32_t c = next_code_point(utf8, at);
        if (m_max_length > 0 && count >= static_cast<std::size_t>(m_max_length))
            break;
        if (!allowed(m_input_mode, c))
            continue;
        added.append(utf8.substr(start, at - start));
        ++count;
    }
    // With nothing accepted, the labels are not rebuilt and the delegate is not called.
    if (added.empty())
        return added;
    m_text += added;
    refresh_labels();
    RefPtr<EditBox> keep(this);
    if (m_delegate)
        m_delegate->edit_box_text_changed(this, m_text);
    return added;
}

void EditBox::delete_backward()
{
    if (m_text.empty())
        return;
    // Walks from the start to find where the last character begins, as dropping one byte could
    // leave half a character. For "aé" this stops at 1, leaving "a".
    std::size_t last = 0;
    for (std::size_t i = 0; i < m_text.size(); i += detail::utf8_char_length(static_cast<unsigned char>(m_text[i])))
        last = i;
    m_text.resize(last);
    refresh_labels();
    RefPtr<EditBox> keep(this);
    if (m_delegate)
        m_delegate->edit_box_text_changed(this, m_text);
}

void EditBox::finish_editing(Finish how)
{
    if (!m_editing)
        return;
    // Cleared before the delegate is called, so a finish_editing() from inside its handler returns
    // at once and the end is reported once.
    m_editing = false;
    if (current_editing().get() == this)
        current_editing().reset();
    RefPtr<EditBox> keep(this);
    if (m_delegate)
        m_delegate->edit_box_editing_did_end(this);
    // The delegate is tested again because the handler above may have removed it. A return is
    // reported after the end of editing.
    if (how == Finish::Return && m_delegate)
        m_delegate->edit_box_return(this);
}

void EditBox::release_up_event()
{
    Widget::release_up_event();
    begin_editing();
}

void EditBox::on_exit()
{
    // A box that leaves the screen stops taking the keyboard.
    finish_editing();
    Widget::on_exit();
}

void EditBox::draw(Canvas& canvas, const AffineTransform& world)
{
    // The background is not a child, so it is painted here, stretched to the content size; the
    // labels are children and are not drawn by this method.
    if (m_background)
        m_background->draw_image(canvas, content_size(), world, { displayed_color(), displayed_opacity() });
}

} // namespace engine::ui
