/*
 * Checks that SDL subsystems are counted by use: each acquire adds one, and the subsystem shuts
 * down when the last use is released. The engine's count is compared with what SDL and SDL_ttf
 * report themselves. The counts are shared by the whole process, so each test must give back what
 * it took.
 */
#include "engine/backend/SdlContext.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

using engine::backend::ScopedSdlSubsystem;
using engine::backend::SdlContext;
using engine::backend::SdlSubsystem;

TEST(SdlContext, subsystem_stays_up_until_its_last_user_releases)
{
    // Holds only if nothing run earlier in this process still uses audio.
    ASSERT_EQ(SdlContext::use_count(SdlSubsystem::Audio), 0u);
    ASSERT_FALSE(SdlContext::acquire(SdlSubsystem::Audio).is_error());
    ASSERT_FALSE(SdlContext::acquire(SdlSubsystem::Audio).is_error());
    EXPECT_EQ(SdlContext::use_count(SdlSubsystem::Audio), 2u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    SdlContext::release(SdlSubsystem::Audio);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    SdlContext::release(SdlSubsystem::Audio);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SdlContext, one_user_quitting_leaves_other_subsystems_running)
{
    auto video = ScopedSdlSubsystem::acquire(SdlSubsystem::Video);
    ASSERT_FALSE(video.is_error()) << video.error().message;
    {
        // Both handles end with this block, while video is still held outside it.
        auto fonts = ScopedSdlSubsystem::acquire(SdlSubsystem::Fonts);
        ASSERT_FALSE(fonts.is_error()) << fonts.error().message;
        EXPECT_GT(TTF_WasInit(), 0);
        auto audio = ScopedSdlSubsystem::acquire(SdlSubsystem::Audio);
        ASSERT_FALSE(audio.is_error()) << audio.error().message;
    }
    EXPECT_EQ(TTF_WasInit(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // Moving the handle moves the use; only the final owner gives it back.
    ScopedSdlSubsystem moved = std::move(video.value());
    EXPECT_FALSE(video.value().held());
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(SdlContext::use_count(SdlSubsystem::Video), 1u);
    // Gives the use back before the handle is destroyed, so the shutdown can be checked.
    moved.reset();
    EXPECT_EQ(SdlContext::use_count(SdlSubsystem::Video), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
