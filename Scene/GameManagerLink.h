#pragma once
// The game manager as the application's background and foreground hooks reach it.
//
// FIXME: call GameManagerBase::pInstanceBase() here once the game manager exists in this tree;
// until then the game manager (or a test) registers its two hooks when it is created.

#include <functional>

namespace GameManagerLink {

void setHooks(std::function<void()> kBackground, std::function<void()> kForeground);
void clearHooks();
// Whether a game manager exists (it registered its hooks).
bool exists();
// Its hooks; nothing when there is none.
void applicationDidEnterBackground();
void applicationWillEnterForeground();

} // namespace GameManagerLink
