// The window backend under SDL's dummy video driver (set for every test by the build), so it
// runs without a display: a real SDL window with a framebuffer in memory.

#include "engine/backend/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using engine::backend::Window;
using engine::backend::WindowEvent;

namespace {

std::unique_ptr<Window> open_window()
{
    auto opened = Window::open("kqmj test", { 1280.0f, 720.0f });
    if (opened.is_error()) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    return opened.release_value();
}

void push_mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event event {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

void push_key(SDL_Keycode key)
{
    SDL_Event event {};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

} // namespace

TEST(Window, letterbox_keeps_the_design_aspect)
{
    auto window = open_window();
    ASSERT_TRUE(window);
    // The dummy display is smaller than the design: the window was fitted to it.
    ASSERT_GT(window->pixels_wide(), 0);
    engine::Vec2 centre = window->to_design(window->pixels_wide() / 2, window->pixels_high() / 2);
    EXPECT_NEAR(centre.x, 640.0f, 3.0f);
    EXPECT_NEAR(centre.y, 360.0f, 3.0f);
    engine::Vec2 top_left = window->to_design(0, 0);
    EXPECT_LT(top_left.x, 3.0f);
    EXPECT_GT(top_left.y, 715.0f); // y grows upwards in design points
}

TEST(Window, points_map_through_the_letterbox_of_any_window_size)
{
    auto window = open_window();
    ASSERT_TRUE(window);
    auto* native = static_cast<SDL_Window*>(window->native_window());
    struct Case {
        int width, height;
        int pixel_x, pixel_y; // a window pixel
        float x, y; // the design point it shows (y up)
    };
    const Case cases[] = {
        { 1280, 720, 640, 360, 640.5f, 359.5f }, // one pixel per point
        { 1280, 900, 0, 90, 0.5f, 719.5f }, // bars above and below: the picture starts at y 90
        { 1280, 900, 560, 220, 560.5f, 589.5f }, // the gallery's button through those bars
        { 1280, 900, 640, 45, 640.5f, 764.5f }, // in the top bar: above the design, no widget there
        { 1600, 720, 160, 719, 0.5f, 0.5f }, // bars left and right: the picture starts at x 160
        { 1600, 720, 80, 360, -79.5f, 359.5f }, // in the left bar
        { 640, 360, 320, 180, 641.0f, 359.0f }, // half size: two points per pixel
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(native, c.width, c.height);
        ASSERT_EQ(window->pixels_wide(), c.width);
        ASSERT_EQ(window->pixels_high(), c.height);
        engine::Vec2 point = window->to_design(c.pixel_x, c.pixel_y);
        EXPECT_NEAR(point.x, c.x, 0.01f) << c.width << "x" << c.height << " at " << c.pixel_x << "," << c.pixel_y;
        EXPECT_NEAR(point.y, c.y, 0.01f) << c.width << "x" << c.height << " at " << c.pixel_x << "," << c.pixel_y;
    }
}

TEST(Window, left_button_becomes_touches_and_keys_get_engine_codes)
{
    auto window = open_window();
    ASSERT_TRUE(window);
    std::vector<WindowEvent> events;
    window->poll_events(events); // whatever opening the window queued
    events.clear();

    push_mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT); // ignored
    push_mouse(SDL_MOUSEMOTION, 5, 5); // no button held: ignored
    push_mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    push_mouse(SDL_MOUSEMOTION, 20, 10);
    push_mouse(SDL_MOUSEBUTTONUP, 20, 10);
    push_key(SDLK_ESCAPE);
    push_key(SDLK_BACKSPACE);
    push_key(SDLK_a);
    window->poll_events(events);

    std::vector<WindowEvent::Kind> kinds;
    for (const auto& e : events)
        kinds.push_back(e.kind);
    using K = WindowEvent::Kind;
    ASSERT_EQ(kinds, (std::vector<K> { K::TouchDown, K::TouchMove, K::TouchUp, K::KeyUp, K::KeyUp, K::KeyUp }));
    EXPECT_GT(events[1].point.x, events[0].point.x);
    EXPECT_EQ(engine::key_code_value(events[3].key), 6);
    EXPECT_EQ(engine::key_code_value(events[4].key), 7);
    EXPECT_EQ(events[5].key, engine::KeyCode::None);
    EXPECT_EQ(events[5].text, "A");
}

TEST(Window, presents_a_canvas_frame)
{
    auto window = open_window();
    ASSERT_TRUE(window);
    auto canvas = engine::backend::SdlCanvas::create({ 1280.0f, 720.0f }).release_value();
    canvas->begin_frame({ 255, 0, 0, 255 });
    window->present(*canvas);
    // The dummy driver keeps the window's framebuffer in memory: read the centre back.
    SDL_Surface* shown = SDL_GetWindowSurface(static_cast<SDL_Window*>(window->native_window()));
    ASSERT_NE(shown, nullptr);
    Uint32 pixel = 0;
    SDL_LockSurface(shown);
    const auto* row = static_cast<const Uint8*>(shown->pixels) + (shown->h / 2) * shown->pitch;
    std::memcpy(&pixel, row + (shown->w / 2) * shown->format->BytesPerPixel, shown->format->BytesPerPixel);
    SDL_UnlockSurface(shown);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, shown->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}
