/*
 * Keeps no colour of its own: creation splits the four-channel colour into the node's colour and
 * opacity, and draw() joins them again through fill_color(), by then in displayed form.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/nodes/Canvas.h"

namespace engine {

LayerColor* LayerColor::create()
{
    return create(Color4B { 0, 0, 0, 0 });
}

LayerColor* LayerColor::create(Color4B color)
{
    LayerColor* layer = create_node<LayerColor>();
    if (!layer)
        return nullptr;
    layer->set_color(color.rgb());
    layer->set_opacity(color.a);
    return layer;
}

LayerColor* LayerColor::create(Color4B color, float width, float height)
{
    LayerColor* layer = create(color);
    if (layer)
        layer->set_content_size({ width, height });
    return layer;
}

void LayerColor::draw(Canvas& canvas, const AffineTransform& world)
{
    // The rectangle is in node space; world places it.
    canvas.fill_rect({ { 0, 0 }, content_size() }, world, fill_color());
}

} // namespace engine
