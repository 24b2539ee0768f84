/*
 * Opens a desktop window through SDL, copies finished canvas frames into it and translates SDL's
 * event queue into engine events. Drawing and input share one calculation, letterbox(), which is
 * worked out anew from the current window size on each use. A press therefore lands on the design
 * point seen under the pointer, even after a resize. The only input state kept between polls is
 * whether the left button is down.
 */
#include "engine/backend/Window.h"

#include "engine/backend/SdlContext.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::backend {

namespace {

// Several SDL keys may share one engine code, such as Return and keypad Enter. A key that falls to
// None is still reported, because poll_events() sends its SDL name along.
KeyCode engine_key(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_MENU:
        return KeyCode::Menu;
    default:
        return KeyCode::None;
    }
}

} // namespace

struct Window::Native {
    ScopedSdlSubsystem video;
    SDL_Window* window { nullptr };

    // The body runs before the members are destroyed, so the window goes first and the video
    // subsystem it depends on is released after it.
    ~Native()
    {
        if (window)
            SDL_DestroyWindow(window);
    }
};

Result<std::unique_ptr<Window>> Window::open(const std::string& title, Size design)
{
    // The fit below and letterbox() both divide by these sides, so zero must not get past this
    // point.
    if (design.width <= 0.0f || design.height <= 0.0f)
        return Error::with_message("WINDOW: design size must be positive");
    auto native = std::make_unique<Native>();
    native->video = TRY(ScopedSdlSubsystem::acquire(SdlSubsystem::Video));

    // Fit the design into the usable display area, keeping its aspect; never enlarge it.
    int width = static_cast<int>(std::lround(design.width));
    int height = static_cast<int>(std::lround(design.height));
    SDL_Rect usable;
    // When the display cannot tell its usable area, the window keeps the rounded design size.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The window takes at most nine tenths of either side. A 1200x800 design on a usable
        // 1000x800 area gives min(1, 0.75, 0.9) = 0.75, hence a 900x600 window.
        float fit = std::min({ 1.0f, 0.9f * static_cast<float>(usable.w) / design.width,
            0.9f * static_cast<float>(usable.h) / design.height });
        width = std::max(1, static_cast<int>(std::lround(design.width * fit)));
        height = std::max(1, static_cast<int>(std::lround(design.height * fit)));
    }
    native->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    // Returning here destroys `native`, which gives the video subsystem back.
    if (!native->window)
        return Error::with_message(std::string("WINDOW: cannot open a window: ") + SDL_GetError());
    return std::unique_ptr<Window>(new Window(design, std::move(native)));
}

Window::Window(Size design, std::unique_ptr<Native> native)
    : m_design(design)
    , m_native(std::move(native))
{
}

// Defaulted here and not in the header, because deleting m_native needs the complete Native type.
Window::~Window() = default;

int Window::pixels_wide() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_native->window, &w, &h);
    return w;
}

int Window::pixels_high() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_native->window, &w, &h);
    return h;
}

void* Window::native_window() const
{
    return m_native->window;
}

Window::Box Window::letterbox() const
{
    // Sizes are raised to 1 so that a window reported as 0 wide or high still gives a positive
    // scale.
    const float ww = static_cast<float>(std::max(1, pixels_wide()));
    const float wh = static_cast<float>(std::max(1, pixels_high()));
    // The tighter side decides. A 1200x800 design in a 1000x1000 window scales by 0.833 to a
    // 1000x667 box at y = (1000 - 667) / 2 = 166; the odd pixel goes to the lower bar.
    const float scale = std::min(ww / m_design.width, wh / m_design.height);
    Box box;
    box.w = std::max(1, static_cast<int>(std::lround(m_design.width * scale)));
    box.h = std::max(1, static_cast<int>(std::lround(m_design.height * scale)));
    box.x = (static_cast<int>(ww) - box.w) / 2;
    box.y = (static_cast<int>(wh) - box.h) / 2;
    return box;
}

// With a 600x400 design in a 600x600 window the box starts at y = 100, so pixel (0, 100) maps to
// (0.5, 399.5): just inside the top left corner, since y is flipped. Nothing is clamped.
Vec2 Window::to_design(int window_x, int window_y) const
{
    const Box box = letterbox();
    // Pixel centres: a press on pixel (x, y) means the point in its middle.
    const float fx = (static_cast<float>(window_x - box.x) + 0.5f) / static_cast<float>(box.w);
    const float fy = (static_cast<float>(window_y - box.y) + 0.5f) / static_cast<float>(box.h);
    return { fx * m_design.width, (1.0f - fy) * m_design.height };
}

void Window::present(SdlCanvas& canvas)
{
    // The frame is ended before its surface is read below. The window surface is fetched afresh
    // each time, since SDL invalidates it when the window is resized.
    canvas.end_frame();
    SDL_Surface* target = SDL_GetWindowSurface(m_native->window);
    if (!target) {
        log_format(LogLevel::Warning, "WINDOW: no window surface: %s", SDL_GetError());
        return;
    }
    auto* source = static_cast<SDL_Surface*>(canvas.native_surface());
    // The frame replaces what the window showed; its alpha must not blend with the bars.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // Paints the bars and wipes what an earlier box of another size left there. Nothing of this
    // shows until SDL_UpdateWindowSurface().
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const Box box = letterbox();
    SDL_Rect destination { box.x, box.y, box.w, box.h };
    if (SDL_BlitScaled(source, nullptr, target, &destination) != 0)
        log_format(LogLevel::Warning, "WINDOW: cannot show the frame: %s", SDL_GetError());
    SDL_UpdateWindowSurface(m_native->window);
}

void Window::poll_events(std::vector<WindowEvent>& out)
{
    // Drains the queue completely; `out` is appended to, so clearing it is up to the caller.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            out.push_back({ WindowEvent::Kind::Quit, {}, KeyCode::None, {} });
            break;
        case SDL_MOUSEBUTTONDOWN:
            // m_left_down keeps touches paired: a second press without a release is dropped, as
            // are moves and releases with no press before them. It lasts across calls, so a drag
            // may span many polls.
            if (event.button.button == SDL_BUTTON_LEFT && !m_left_down) {
                m_left_down = true;
                out.push_back(
                    { WindowEvent::Kind::TouchDown, to_design(event.button.x, event.button.y), KeyCode::None, {} });
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_left_down)
                out.push_back(
                    { WindowEvent::Kind::TouchMove, to_design(event.motion.x, event.motion.y), KeyCode::None, {} });
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_left_down) {
                m_left_down = false;
                out.push_back(
                    { WindowEvent::Kind::TouchUp, to_design(event.button.x, event.button.y), KeyCode::None, {} });
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key yields one KeyDown and one KeyUp; the system's repeats in between are
            // dropped.
            if (event.key.repeat)
                break;
            const SDL_Keycode key = event.key.keysym.sym;
            // The name is copied into the event's string at once, as SDL may reuse its buffer on
            // the next call.
            out.push_back({ event.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp, {},
                engine_key(key), SDL_GetKeyName(key) });
            break;
        }
        // SIZE_CHANGED covers resizing by the user and by the program alike. SDL may send RESIZED
        // as well, and handling both would report one change twice.
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                out.push_back({ WindowEvent::Kind::Background, {}, KeyCode::None, {} });
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
                out.push_back({ WindowEvent::Kind::Foreground, {}, KeyCode::None, {} });
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                out.push_back({ WindowEvent::Kind::Resized,
                    { static_cast<float>(event.window.data1), static_cast<float>(event.window.data2) }, KeyCode::None,
                    {} });
            break;
        // Typed text comes in addition to the key events of the same press. It is copied because
        // the next poll overwrites `event`.
        case SDL_TEXTINPUT:
            out.push_back({ WindowEvent::Kind::Text, {}, KeyCode::None, event.text.text });
            break;
        default:
            break;
        }
    }
}

} // namespace engine::backend
