/*
 * Keeps one pair of callbacks in a function-local static and passes the application's background
 * and foreground events to them, skipping an unset one.
 */
#include "Scene/GameManagerLink.h"

namespace GameManagerLink {

namespace {
struct Hooks {
    std::function<void()> background;
    std::function<void()> foreground;
};
Hooks& hooks()
{
    static Hooks value;
    return value;
}
} // namespace

void setHooks(std::function<void()> kBackground, std::function<void()> kForeground)
{
    hooks() = { std::move(kBackground), std::move(kForeground) };
}

void clearHooks()
{
    hooks() = {};
}

bool exists()
{
    return hooks().background || hooks().foreground;
}

void applicationDidEnterBackground()
{
    // Calls a copy, so a hook may replace or clear the pair while it runs.
    if (auto hook = hooks().background)
        hook();
}

void applicationWillEnterForeground()
{
    if (auto hook = hooks().foreground)
        hook();
}

} // namespace GameManagerLink
