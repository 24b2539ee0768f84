/*
 * Counts the users of each subsystem and starts or stops it as its count leaves or returns to
 * zero. The counts sit in one process-wide state behind a mutex, which stays locked while SDL
 * itself starts or stops, so no second thread sees a half-started subsystem. ScopedSdlSubsystem
 * stands for one count and gives it back through release.
 */
#include "engine/backend/SdlContext.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <mutex>
#include <string>

namespace engine::backend {

namespace {

struct ContextState {
    std::mutex mutex;
    // Indexed by the enum's numeric value, so a new SdlSubsystem enumerator needs a larger array
    // here.
    std::array<unsigned, 3> counts {};
};

ContextState& state()
{
    // Never destroyed: backend objects held in statics may release during teardown.
    static auto* s = new ContextState;
    return *s;
}

std::size_t index_of(SdlSubsystem subsystem)
{
    return static_cast<std::size_t>(subsystem);
}

const char* name_of(SdlSubsystem subsystem)
{
    switch (subsystem) {
    case SdlSubsystem::Video:
        return "video";
    case SdlSubsystem::Audio:
        return "audio";
    case SdlSubsystem::Fonts:
        return "fonts";
    }
    return "?";
}

// For Video and Audio; Fonts would fall through to the audio flag, so callers branch to TTF_Init
// or TTF_Quit first.
Uint32 sdl_flag(SdlSubsystem subsystem)
{
    return subsystem == SdlSubsystem::Video ? SDL_INIT_VIDEO : SDL_INIT_AUDIO;
}

bool nothing_in_use(const ContextState& s)
{
    for (unsigned count : s.counts) {
        if (count != 0)
            return false;
    }
    return true;
}

} // namespace

Result<void> SdlContext::acquire(SdlSubsystem subsystem)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    unsigned& count = s.counts[index_of(subsystem)];
    if (count == 0) {
        // We own main(); SDL must not expect its own SDL_main wrapper.
        SDL_SetMainReady();
        int rc = subsystem == SdlSubsystem::Fonts ? TTF_Init() : SDL_InitSubSystem(sdl_flag(subsystem));
        if (rc != 0) {
            // Copied into a string before SDL_Quit, because SDL_GetError points into SDL's own
            // buffer. SDL_ttf reports through the same buffer, so this covers fonts too.
            std::string message = std::string("SDL: cannot start ") + name_of(subsystem) + ": " + SDL_GetError();
            if (nothing_in_use(s))
                SDL_Quit();
            return Error::with_message(std::move(message));
        }
    }
    // Reached on success alone: a failed start leaves the count at 0, and the next acquire tries
    // again.
    ++count;
    return {};
}

void SdlContext::release(SdlSubsystem subsystem)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    unsigned& count = s.counts[index_of(subsystem)];
    // Decrementing an unsigned 0 would wrap to a huge count and the subsystem would never stop.
    if (count == 0) {
        log_format(LogLevel::Error, "SDL: release of %s without a matching acquire (this is a bug)", name_of(subsystem));
        return;
    }
    if (--count != 0)
        return;
    if (subsystem == SdlSubsystem::Fonts)
        TTF_Quit();
    else
        SDL_QuitSubSystem(sdl_flag(subsystem));
    if (nothing_in_use(s))
        SDL_Quit();
}

unsigned SdlContext::use_count(SdlSubsystem subsystem)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.counts[index_of(subsystem)];
}

Result<ScopedSdlSubsystem> ScopedSdlSubsystem::acquire(SdlSubsystem subsystem)
{
    TRY(SdlContext::acquire(subsystem));
    return ScopedSdlSubsystem(subsystem);
}

void ScopedSdlSubsystem::reset()
{
    // Clearing the flag as it is read makes a second reset, or the destructor after a reset, do
    // nothing.
    if (std::exchange(m_held, false))
        SdlContext::release(m_subsystem);
}

} // namespace engine::backend
