/*
 * Shows a background image with a cross over it when selected, and flips the selection when a
 * press is released on it. Each image has a slot, indexed by Part, holding its texture, file name
 * and tint; the loaders fill the slots, and draw() picks among them from the enabled, bright and
 * highlighted states. Only the background slot decides the content size. A release toggles the
 * state first and then reports it.
 */
#include "engine/nodes/ui/CheckBox.h"

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"

namespace engine::ui {

CheckBox::CheckBox() = default;
CheckBox::~CheckBox() = default;

CheckBox* CheckBox::create()
{
    return create_node<CheckBox>();
}

CheckBox* CheckBox::create(std::string_view background, std::string_view background_selected, std::string_view cross,
                           std::string_view background_disabled, std::string_view cross_disabled)
{
    CheckBox* box = create();
    box->load_textures(background, background_selected, cross, background_disabled, cross_disabled);
    return box;
}

CheckBox* CheckBox::create(std::string_view background, std::string_view cross)
{
    // The pressed and disabled slots stay empty, so draw() uses these two images in every state.
    return create(background, {}, cross, {}, {});
}

bool CheckBox::init()
{
    if (!Widget::init())
        return false;
    ignore_content_adapt_with_size(true);
    set_touch_enabled(true);
    return true;
}

// A failed load returns before the slot is touched, so the texture and its file name stay a
// matching pair. The slot's tint is left alone in every case and carries over to the next image.
bool CheckBox::load(Part part, std::string_view file)
{
    Image& slot = image(part);
    if (file.empty()) {
        slot.texture = nullptr;
        slot.file.clear();
    } else {
        Texture* texture = TextureCache::shared().add_image(file);
        if (!texture) {
            log_format(LogLevel::Warning, "CHECKBOX: cannot load '%.*s'", static_cast<int>(file.size()), file.data());
            return false;
        }
        slot.texture = texture;
        slot.file = file;
    }
    // Unloading the background also comes through here; virtual_renderer_size() then reports an
    // empty size.
    if (part == Part::Background)
        update_content_size_from_renderer();
    return true;
}

bool CheckBox::load_texture_background(std::string_view file) { return load(Part::Background, file); }
bool CheckBox::load_texture_background_selected(std::string_view file) { return load(Part::BackgroundSelected, file); }
bool CheckBox::load_texture_front_cross(std::string_view file) { return load(Part::Cross, file); }
bool CheckBox::load_texture_background_disabled(std::string_view file) { return load(Part::BackgroundDisabled, file); }
bool CheckBox::load_texture_front_cross_disabled(std::string_view file) { return load(Part::CrossDisabled, file); }

void CheckBox::load_textures(std::string_view background, std::string_view background_selected,
                             std::string_view cross, std::string_view background_disabled,
                             std::string_view cross_disabled)
{
    load_texture_background(background);
    load_texture_background_selected(background_selected);
    load_texture_front_cross(cross);
    load_texture_background_disabled(background_disabled);
    load_texture_front_cross_disabled(cross_disabled);
}

const std::string& CheckBox::file(Part part) const
{
    return image(part).file;
}

Texture* CheckBox::texture(Part part) const
{
    return image(part).texture.get();
}

void CheckBox::set_part_color(Part part, Color3B color)
{
    image(part).color = color;
}

Color3B CheckBox::part_color(Part part) const
{
    return image(part).color;
}

Size CheckBox::virtual_renderer_size() const
{
    const Texture* background = image(Part::Background).texture.get();
    return background ? background->content_size() : Size {};
}

void CheckBox::release_up_event()
{
    Widget::release_up_event();
    // Flipped before the callback runs, so is_selected() inside the callback already gives the new
    // state and agrees with the event type.
    m_selected = !m_selected;
    if (m_event_callback)
        m_event_callback(this, m_selected ? EventType::Selected : EventType::Unselected);
}

void CheckBox::draw_part(Canvas& canvas, Part part, const AffineTransform& world) const
{
    const Image& slot = image(part);
    if (!slot.texture)
        return;
    // Multiplies two channels as fractions of 255, rounded to the nearest value; 255 is neutral.
    auto mul = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
    const Color3B own = displayed_color();
    // A slot's tint has no alpha of its own, so the opacity comes from the node alone.
    const Color4B tint { mul(slot.color.r, own.r), mul(slot.color.g, own.g), mul(slot.color.b, own.b), displayed_opacity() };
    // Every image is centred on the box and keeps its own size.
    const Size box = content_size();
    const Size size = slot.texture->content_size();
    // A cross 20 wide on a box 50 wide starts at 15. An image larger than the box gets a negative
    // offset and sticks out equally on both sides.
    const Rect destination { (box.width - size.width) / 2.0f, (box.height - size.height) / 2.0f, size.width, size.height };
    canvas.draw_texture(*slot.texture, { { 0, 0 }, size }, destination, world, tint);
}

void CheckBox::draw(Canvas& canvas, const AffineTransform& world)
{
    const bool disabled = !is_bright() || !is_enabled();
    Part background = Part::Background;
    // A disabled box without a disabled background still goes on to the highlight test, so it can
    // show the pressed background before falling back to the plain one.
    if (disabled && texture(Part::BackgroundDisabled))
        background = Part::BackgroundDisabled;
    else if (is_highlighted() && texture(Part::BackgroundSelected))
        background = Part::BackgroundSelected;
    draw_part(canvas, background, world);
    // Drawn after the background so that it lies on top. Without a disabled cross, the normal
    // cross is used.
    if (m_selected)
        draw_part(canvas, disabled && texture(Part::CrossDisabled) ? Part::CrossDisabled : Part::Cross, world);
}

} // namespace engine::ui
