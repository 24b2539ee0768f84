#pragma once
// A layer filled with one colour: the node colour and opacity are the fill (cascading as for
// any node). Created at the window size unless a size is given.

#include "engine/nodes/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Transparent black at the window size.
    static LayerColor* create();
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);

    void change_width(float width) { set_content_size({ width, content_size().height }); }
    void change_height(float height) { set_content_size({ content_size().width, height }); }
    void change_width_and_height(float width, float height) { set_content_size({ width, height }); }

    // The fill as it is drawn (displayed colour and opacity).
    Color4B fill_color() const { return { displayed_color(), displayed_opacity() }; }

    void draw(Canvas& canvas, const AffineTransform& world) override;

protected:
    ~LayerColor() override = default;
};

} // namespace engine
