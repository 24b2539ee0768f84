#pragma once
// A one-line text input on a nine-slice background.
//
// Shows the text (each character as a dot for password input), or the placeholder in its own
// colour while the text is empty. A tap that ends inside starts editing; while an edit box is
// editing, the host's keyboard goes to it: type_text() adds what was typed (up to the maximum
// length, and for numeric input modes only the characters the mode allows), delete_backward()
// removes the last character, finish_editing(Return) confirms. Starting to edit one box ends
// editing of the other. The delegate hears began, changed, ended and return, in that order
// of events; set_text() from code does not notify it.
//
// Ownership: the delegate is not owned and must outlive the box's editing (the module's edit
// box is its own delegate). The background and the labels are the box's own.

#include "engine/core/Ref.h"
#include "engine/nodes/ui/Widget.h"

#include <string>
#include <string_view>

namespace engine {
class Label;
}

namespace engine::ui {

class Scale9Sprite;
class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void edit_box_editing_did_begin(EditBox*) {}
    virtual void edit_box_editing_did_end(EditBox*) {}
    virtual void edit_box_text_changed(EditBox*, const std::string& /*text*/) {}
    virtual void edit_box_return(EditBox*) {}
};

class EditBox : public Widget {
public:
    // The engine's codes (the module asks for Done, code 1).
    enum class KeyboardReturnType { Default = 0, Done = 1, Send = 2, Search = 3, Go = 4, Next = 5 };
    enum class InputMode { Any = 0, EmailAddress = 1, Numeric = 2, PhoneNumber = 3, Url = 4, Decimal = 5, SingleLine = 6 };
    enum class InputFlag { Password = 0, Sensitive = 1, InitialCapsWord = 2, InitialCapsSentence = 3,
                           InitialCapsAllCharacters = 4, LowercaseAllCharacters = 5 };
    enum class Finish { Ended, Return };

    // Null when the background cannot be loaded. `background` may be null: no background.
    static EditBox* create(Size size, Scale9Sprite* background);
    static EditBox* create(Size size, std::string_view background_file);
    bool init() override;

    void set_text(std::string_view text);
    const std::string& text() const { return m_text; }
    void set_placeholder(std::string_view text);
    const std::string& placeholder() const { return m_placeholder; }
    void set_placeholder_font_color(Color4B color);
    Color4B placeholder_font_color() const { return m_placeholder_color; }
    void set_placeholder_font_size(float size);
    float placeholder_font_size() const { return m_placeholder_font_size; }
    void set_font_name(std::string_view name);
    const std::string& font_name() const { return m_font_name; }
    void set_font_size(float size);
    float font_size() const { return m_font_size; }
    void set_font_color(Color4B color);
    Color4B font_color() const { return m_font_color; }
    // In characters; 0 or less means no limit.
    void set_max_length(int length);
    int max_length() const { return m_max_length; }
    void set_input_flag(InputFlag flag);
    InputFlag input_flag() const { return m_input_flag; }
    void set_input_mode(InputMode mode) { m_input_mode = mode; }
    InputMode input_mode() const { return m_input_mode; }
    void set_return_type(KeyboardReturnType type) { m_return_type = type; }
    KeyboardReturnType return_type() const { return m_return_type; }
    void set_delegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* delegate() const { return m_delegate; }
    Scale9Sprite* background() const { return m_background.get(); }
    // Replaces the background (null: none); for kinds built through create_node.
    void set_background(Scale9Sprite* background);

    // Editing (the host's keyboard and tests drive it).
    void begin_editing();
    bool is_editing() const { return m_editing; }
    // Returns what was actually added (after the mode's filter and the length limit).
    std::string type_text(std::string_view utf8);
    void delete_backward();
    void finish_editing(Finish how = Finish::Ended);
    // The box being edited now, or null.
    static EditBox* editing_box();

    // What the box shows: the text (masked for passwords) or, when it is empty, the placeholder.
    const std::string& shown_text() const;
    bool is_showing_placeholder() const { return m_text.empty(); }

    void set_content_size(Size size) override;
    void draw(Canvas& canvas, const AffineTransform& world) override;
    void on_exit() override;

    // The dot that stands for each character of a password.
    static constexpr std::string_view password_dot = "\u25CF";
    // Points between the box's left edge and its text.
    static constexpr float padding = 5.0f;

    EditBox();
    ~EditBox() override;

protected:
    void release_up_event() override;

private:
    void refresh_labels();
    std::size_t char_count() const;

    RefPtr<Scale9Sprite> m_background;
    Label* m_text_label { nullptr };        // a child
    Label* m_placeholder_label { nullptr }; // a child
    std::string m_text;
    std::string m_placeholder;
    std::string m_font_name;
    float m_font_size { 20.0f };
    float m_placeholder_font_size { 20.0f };
    Color4B m_font_color { 255, 255, 255, 255 };
    Color4B m_placeholder_color { 128, 128, 128, 255 };
    int m_max_length { 0 };
    InputFlag m_input_flag { InputFlag::InitialCapsAllCharacters };
    InputMode m_input_mode { InputMode::SingleLine };
    KeyboardReturnType m_return_type { KeyboardReturnType::Default };
    EditBoxDelegate* m_delegate { nullptr };
    bool m_editing { false };
};

} // namespace engine::ui
