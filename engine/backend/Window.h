#pragma once
// The desktop window: shows a canvas scaled to fit (letterboxed, aspect kept) and turns SDL's
// input events into engine terms.
//
// Points in events are design points of the canvas shown (origin bottom-left, y up); a press in
// the letterbox bars maps outside the design area and the input dispatch finds no widget there.
// Only the left mouse button acts as a touch. Keys carry the engine's key codes (Escape and the
// Android back key are Back, 6; Backspace is 7); keys without an engine code are KeyCode::None
// and carry their SDL name.
//
// Ownership: the window holds one use of SDL's video subsystem (SdlContext) for its lifetime.

#include "engine/backend/SdlCanvas.h"
#include "engine/core/Geometry.h"
#include "engine/core/Result.h"
#include "engine/input/KeyCode.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::backend {

struct WindowEvent {
    // Background: the window was minimised (nothing is seen); Foreground: it came back.
    // Resized: the window's size changed; the letterbox follows it from the next event on.
    enum class Kind { Quit, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text, Background, Foreground, Resized };
    Kind kind { Kind::Quit };
    Vec2 point; // touch kinds: design points; Resized: the new size in pixels
    KeyCode key { KeyCode::None }; // key kinds
    std::string text; // Text: the UTF-8 typed; key kinds: the key's name
};

class Window {
public:
    // Opens a resizable window showing a design area of `design` points, sized to fit the
    // display (never larger than the design at one pixel per point). Fails without a display.
    static Result<std::unique_ptr<Window>> open(const std::string& title, Size design);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the canvas's last frame, scaled to fit the window's current size.
    void present(SdlCanvas& canvas);
    // Appends the events that arrived since the last call.
    void poll_events(std::vector<WindowEvent>& out);

    // Window pixel (y down) to design point (y up), through the current letterbox.
    Vec2 to_design(int window_x, int window_y) const;
    // The window's size in pixels.
    int pixels_wide() const;
    int pixels_high() const;
    // The SDL_Window* (backend code and backend tests only).
    void* native_window() const;

private:
    struct Native;
    Window(Size design, std::unique_ptr<Native> native);
    struct Box {
        int x { 0 }, y { 0 }, w { 1 }, h { 1 };
    };
    Box letterbox() const;

    Size m_design;
    std::unique_ptr<Native> m_native;
    bool m_left_down { false };
};

} // namespace engine::backend
