/*
 * Draws a push button from three nine-slice renderers and places an optional title label over
 * them. The renderers are held by reference and are not children, so draw() paints one of them
 * itself: look() picks the state, and the renderer's tint is multiplied by the button's displayed
 * colour and opacity. Loading the normal image, resizing and switching nine-slicing can change the
 * content size, so each places the title again. init() creates the renderers, so it must succeed
 * before images are loaded or drawn.
 */
#include "engine/nodes/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Scale9Sprite.h"

namespace engine::ui {

namespace {

// Grey for a disabled look without its own image.
constexpr Color3B disabled_grey { 128, 128, 128 };

// Treats each channel as a fraction of 255, so 255 leaves the other factor unchanged. Adding 127
// rounds to the nearest value: 128 by 127 gives 64, where plain division would give 63.
Color4B multiply(Color3B a, std::uint8_t a_alpha, Color3B b, std::uint8_t b_alpha)
{
    auto mul = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
    return { mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a_alpha, b_alpha) };
}

// A renderer that is not in the tree: scale around the centre of the button for the zoom.
AffineTransform zoomed(const AffineTransform& world, Size size, float zoom)
{
    AffineTransform t;
    t.a = zoom;
    t.d = zoom;
    // The shift puts the centre back where it was before scaling. A width of 100 at zoom 1.1 gives
    // -5, so the image spans -5 to 105 and its middle stays at 50.
    t.tx = size.width / 2.0f * (1.0f - zoom);
    t.ty = size.height / 2.0f * (1.0f - zoom);
    return world.after(t);
}

} // namespace

Button::Button() = default;
Button::~Button() = default;

Button* Button::create()
{
    return create_node<Button>();
}

Button* Button::create(std::string_view normal, std::string_view pressed, std::string_view disabled)
{
    Button* button = create();
    button->load_textures(normal, pressed, disabled);
    return button;
}

bool Button::init()
{
    if (!Widget::init())
        return false;
    m_normal = Scale9Sprite::create();
    m_pressed = Scale9Sprite::create();
    m_disabled = Scale9Sprite::create();
    // Matches the initial m_scale9 of false; the two must agree, because is_scale9_enabled()
    // reports the flag and not the renderers.
    for (Scale9Sprite* r : { m_normal.get(), m_pressed.get(), m_disabled.get() })
        r->set_scale9_enabled(false);
    ignore_content_adapt_with_size(true);
    set_touch_enabled(true);
    return true;
}

// Changes the renderer and the stored name together or not at all, so the name keeps describing
// the image in use after a failed load.
bool Button::load_into(RefPtr<Scale9Sprite>& renderer, std::string& name, std::string_view file)
{
    if (file.empty()) {
        renderer->set_texture(nullptr);
        name.clear();
        return true;
    }
    Texture* texture = TextureCache::shared().add_image(file);
    if (!texture) {
        log_format(LogLevel::Warning, "BUTTON: cannot load '%.*s'", static_cast<int>(file.size()), file.data());
        return false;
    }
    // The current insets are passed back in, so those given to set_cap_insets() before a load also
    // apply to the new image.
    renderer->set_texture(texture, {}, renderer->cap_insets());
    name = file;
    return true;
}

bool Button::load_texture_normal(std::string_view file)
{
    bool loaded = load_into(m_normal, m_normal_file, file);
    // Only the normal image decides the button's size, which is why the other two loaders skip
    // this step. The title follows afterwards because its position is worked out from the content
    // size.
    update_content_size_from_renderer();
    place_title();
    return loaded;
}

bool Button::load_texture_pressed(std::string_view file)
{
    return load_into(m_pressed, m_pressed_file, file);
}

bool Button::load_texture_disabled(std::string_view file)
{
    return load_into(m_disabled, m_disabled_file, file);
}

void Button::load_textures(std::string_view normal, std::string_view pressed, std::string_view disabled)
{
    load_texture_normal(normal);
    load_texture_pressed(pressed);
    load_texture_disabled(disabled);
}

void Button::set_scale9_enabled(bool enabled)
{
    m_scale9 = enabled;
    for (Scale9Sprite* r : { m_normal.get(), m_pressed.get(), m_disabled.get() })
        r->set_scale9_enabled(enabled);
    // Nine-slicing is what makes a size of one's own meaningful.
    if (enabled && custom_size() == Size {})
        Widget::set_content_size(virtual_renderer_size());
    // With slicing on, the size stops following the normal image, so a starting size has to be in
    // place by now; with slicing off, it follows the image again.
    ignore_content_adapt_with_size(!enabled);
    place_title();
}

void Button::set_cap_insets(const Rect& insets)
{
    for (Scale9Sprite* r : { m_normal.get(), m_pressed.get(), m_disabled.get() })
        r->set_cap_insets(insets);
}

Size Button::virtual_renderer_size() const
{
    return m_normal ? m_normal->original_size() : Size {};
}

void Button::set_content_size(Size size)
{
    Widget::set_content_size(size);
    place_title();
}

Label* Button::title_renderer()
{
    // The title setters come through here, so whichever is called first creates the label. The
    // button keeps only a plain pointer to it, so the label must remain a child for as long as the
    // button uses it.
    if (!m_title) {
        m_title = Label::create();
        add_child(m_title, 1);
        place_title();
    }
    return m_title;
}

void Button::place_title()
{
    if (!m_title)
        return;
    // The anchor sits on the same edge as the position, so a longer text grows inwards from that
    // edge. In a 120 by 40 button, right alignment pins the middle of the label's right edge to
    // (120, 20).
    const Size size = content_size();
    switch (m_title_align) {
    case TextAlign::Left:
        m_title->set_anchor_point({ 0.0f, 0.5f });
        m_title->set_position(0.0f, size.height / 2.0f);
        break;
    case TextAlign::Right:
        m_title->set_anchor_point({ 1.0f, 0.5f });
        m_title->set_position(size.width, size.height / 2.0f);
        break;
    case TextAlign::Center:
        m_title->set_anchor_point({ 0.5f, 0.5f });
        m_title->set_position(size.width / 2.0f, size.height / 2.0f);
        break;
    }
}

void Button::set_title_text(std::string_view text)
{
    title_renderer()->set_string(text);
}

std::string Button::title_text() const
{
    // The title getters do not create a label; without one they return a default, here an empty
    // string.
    return m_title ? m_title->string() : std::string {};
}

void Button::set_title_font_name(std::string_view name)
{
    title_renderer()->set_font_name(name);
}

std::string Button::title_font_name() const
{
    return m_title ? m_title->font_name() : std::string {};
}

void Button::set_title_font_size(float size)
{
    title_renderer()->set_font_size(size);
}

float Button::title_font_size() const
{
    return m_title ? m_title->font_size() : 0.0f;
}

void Button::set_title_color(Color3B color)
{
    title_renderer()->set_text_color({ color, 255 });
}

Color3B Button::title_color() const
{
    return m_title ? m_title->text_color().rgb() : Color3B::white();
}

void Button::set_title_alignment(TextAlign align)
{
    m_title_align = align;
    // The label gets the alignment for its own lines, while place_title() uses it to move the
    // whole label within the button.
    title_renderer()->set_horizontal_alignment(align);
    place_title();
}

void Button::enable_title_outline(Color4B color, int width)
{
    title_renderer()->enable_outline(color, width);
}

Button::Look Button::look() const
{
    // Either flag alone gives the disabled look, and it is tested first, so a highlighted button
    // that is disabled does not look pressed.
    if (!is_bright() || !is_enabled())
        return Look::Disabled;
    if (is_highlighted())
        return Look::Pressed;
    return Look::Normal;
}

void Button::draw(Canvas& canvas, const AffineTransform& world)
{
    const Size size = content_size();
    const Color3B own = displayed_color();
    const std::uint8_t alpha = displayed_opacity();
    switch (look()) {
    case Look::Disabled:
        // When the normal image stands in, the grey replaces that renderer's own colour, but its
        // opacity still counts.
        if (m_disabled->texture())
            m_disabled->draw_image(canvas, size, world, multiply(m_disabled->color(), m_disabled->opacity(), own, alpha));
        else
            m_normal->draw_image(canvas, size, world, multiply(disabled_grey, m_normal->opacity(), own, alpha));
        return;
    case Look::Pressed: {
        // The default zoom scale of 0.1 draws the image at 1.1 times its size. Only this image is
        // zoomed; the title and the content size stay as they are.
        const AffineTransform at = m_pressed_action ? zoomed(world, size, 1.0f + m_zoom_scale) : world;
        // The tint is taken from whichever renderer is shown, so a colour set on the pressed
        // renderer has no effect while the normal image stands in for it.
        Scale9Sprite* shown = m_pressed->texture() ? m_pressed.get() : m_normal.get();
        shown->draw_image(canvas, size, at, multiply(shown->color(), shown->opacity(), own, alpha));
        return;
    }
    case Look::Normal:
        m_normal->draw_image(canvas, size, world, multiply(m_normal->color(), m_normal->opacity(), own, alpha));
        return;
    }
}

} // namespace engine::ui
