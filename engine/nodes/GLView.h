#pragma once
// The drawing surface as the module's start-up sees it: a named view the director draws into,
// and the surface attributes asked for before the view exists.
//
// Recorded, not acted on: the desktop host draws through its own canvas (window or off-screen)
// whatever is asked here. Start-up code and its tests read back what was requested.

#include "engine/core/Ref.h"

#include <string>
#include <string_view>

namespace engine {

// Bits per channel of the colour buffer, and of the depth and stencil buffers.
struct SurfaceAttributes {
    int red_bits { 8 };
    int green_bits { 8 };
    int blue_bits { 8 };
    int alpha_bits { 8 };
    int depth_bits { 24 };
    int stencil_bits { 8 };
    bool operator==(const SurfaceAttributes&) const = default;
};

class GLView : public Ref {
public:
    // Autoreleased.
    static GLView* create(std::string_view name);
    const std::string& name() const { return m_name; }

    // What the application asked for before the view was made (process-wide); until then the
    // defaults above, with requested() false.
    static void set_surface_attributes(const SurfaceAttributes& attributes);
    static const SurfaceAttributes& surface_attributes();
    static bool surface_attributes_requested();
    // Forgets the request (tests).
    static void reset_surface_attributes();

private:
    explicit GLView(std::string_view name) : m_name(name) {}
    std::string m_name;
};

} // namespace engine
