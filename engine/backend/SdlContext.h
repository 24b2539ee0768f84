#pragma once
// Shared ownership of SDL's subsystems. Every part of the backend that needs SDL (window and
// canvas: video; mixer: audio; text service: fonts) acquires the subsystem here instead of
// calling SDL_Init/SDL_Quit itself, so one user shutting down never pulls the ground from
// under another. The first acquire starts a subsystem, the last release stops it, and when no
// subsystem is in use any more SDL itself is shut down. Safe to call from any thread.

#include "engine/core/Result.h"

#include <utility>

namespace engine::backend {

enum class SdlSubsystem {
    Video, // SDL_INIT_VIDEO (brings the event subsystem with it)
    Audio, // SDL_INIT_AUDIO; honours SDL_AUDIODRIVER (tests run with "dummy")
    Fonts, // TTF_Init of SDL2_ttf
};

class SdlContext {
public:
    // Starts the subsystem on its first use. Every successful acquire must be paired with one
    // release(); a failed acquire needs none (the error carries SDL's message).
    static Result<void> acquire(SdlSubsystem subsystem);
    static void release(SdlSubsystem subsystem);
    // Number of current users of the subsystem (0 = not started by us).
    static unsigned use_count(SdlSubsystem subsystem);
};

// One use of a subsystem held for the lifetime of the object (RAII form of acquire/release).
// A default-constructed or moved-from object holds nothing.
class ScopedSdlSubsystem {
public:
    static Result<ScopedSdlSubsystem> acquire(SdlSubsystem subsystem);

    ScopedSdlSubsystem() = default;
    ScopedSdlSubsystem(ScopedSdlSubsystem&& other) noexcept
        : m_subsystem(other.m_subsystem), m_held(std::exchange(other.m_held, false))
    {
    }
    ScopedSdlSubsystem& operator=(ScopedSdlSubsystem&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_subsystem = other.m_subsystem;
            m_held = std::exchange(other.m_held, false);
        }
        return *this;
    }
    ScopedSdlSubsystem(const ScopedSdlSubsystem&) = delete;
    ScopedSdlSubsystem& operator=(const ScopedSdlSubsystem&) = delete;
    ~ScopedSdlSubsystem() { reset(); }

    bool held() const { return m_held; }
    SdlSubsystem subsystem() const { return m_subsystem; }
    // Gives the use back now.
    void reset();

private:
    explicit ScopedSdlSubsystem(SdlSubsystem subsystem) : m_subsystem(subsystem), m_held(true) {}

    SdlSubsystem m_subsystem { SdlSubsystem::Video };
    bool m_held { false };
};

} // namespace engine::backend
