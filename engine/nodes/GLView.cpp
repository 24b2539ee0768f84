/*
 * Creates named views and keeps one process-wide record of the requested surface attributes, with
 * a flag that tells an explicit request for the defaults from no request.
 */
#include "engine/nodes/GLView.h"

namespace engine {

namespace {
struct Requested {
    SurfaceAttributes attributes;
    bool requested { false };
};
// A function-local static is built on first use, whatever the order of static initialisation.
Requested& requested()
{
    static Requested value;
    return value;
}
} // namespace

GLView* GLView::create(std::string_view name)
{
    auto* view = new GLView(name);
    view->autorelease();
    return view;
}

void GLView::set_surface_attributes(const SurfaceAttributes& attributes)
{
    requested() = { attributes, true };
}

const SurfaceAttributes& GLView::surface_attributes()
{
    return requested().attributes;
}

bool GLView::surface_attributes_requested()
{
    return requested().requested;
}

void GLView::reset_surface_attributes()
{
    requested() = {};
}

} // namespace engine
