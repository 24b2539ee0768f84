/*
 * Paints a panel's background beneath its children and, with clipping on, keeps the whole visit
 * inside the panel's rectangle. The background image is held outside the child list, so draw
 * paints it by hand, over the solid colour. The nine-slice flag is stored in the panel and applies
 * to later images too, while cap insets live only in the image and are handed from the old one to
 * the new.
 */
#include "engine/nodes/ui/Layout.h"

#include "engine/nodes/Canvas.h"
#include "engine/nodes/ui/Scale9Sprite.h"

namespace engine::ui {

Layout::Layout() = default;
Layout::~Layout() = default;

Layout* Layout::create()
{
    return create_node<Layout>();
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    // A panel is placed by its corner, as the screen files expect.
    set_anchor_point({ 0.0f, 0.0f });
    return true;
}

bool Layout::set_background_image(std::string_view file)
{
    if (file.empty()) {
        remove_background_image();
        return true;
    }
    // The image loads into a local first, so a failed load returns with the old image and file
    // name untouched.
    RefPtr<Scale9Sprite> image = Scale9Sprite::create(file);
    if (!image)
        return false;
    image->set_scale9_enabled(m_background_scale9);
    if (m_background_image)
        image->set_cap_insets(m_background_image->cap_insets());
    m_background_image = image;
    m_background_file = file;
    return true;
}

void Layout::remove_background_image()
{
    m_background_image = nullptr;
    m_background_file.clear();
}

void Layout::set_background_image_scale9_enabled(bool enabled)
{
    m_background_scale9 = enabled;
    if (m_background_image)
        m_background_image->set_scale9_enabled(enabled);
}

void Layout::set_background_image_cap_insets(const Rect& insets)
{
    if (m_background_image)
        m_background_image->set_cap_insets(insets);
}

void Layout::visit(Canvas& canvas, const AffineTransform& parent_world)
{
    if (!m_clipping || !is_visible()) {
        Widget::visit(canvas, parent_world);
        return;
    }
    // The clip needs this panel's own transform, yet Widget::visit still gets the parent's, or the
    // panel's transform would be applied twice.
    const AffineTransform world = parent_world.after(node_to_parent_transform());
    canvas.push_clip({ { 0, 0 }, content_size() }, world);
    Widget::visit(canvas, parent_world);
    canvas.pop_clip();
}

void Layout::draw(Canvas& canvas, const AffineTransform& world)
{
    const Rect box { { 0, 0 }, content_size() };
    const std::uint8_t alpha = displayed_opacity();
    if (m_background_type == BackGroundColorType::Solid) {
        // Adding 127 rounds to nearest and keeps 255 neutral: 128 with 255 gives 32767 / 255 =
        // 128, and 128 with 128 gives 64.
        auto mul = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
        canvas.fill_rect(box, world, { m_background_color, mul(m_background_opacity, alpha) });
    }
    if (m_background_image) {
        // The image is stretched (or nine-sliced) to the panel; the panel colour tints it.
        m_background_image->draw_image(canvas, box.size, world, { displayed_color(), alpha });
    }
}

} // namespace engine::ui
