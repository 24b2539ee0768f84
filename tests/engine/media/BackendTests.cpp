/*
 * Checks which text and audio services are shared after each way of installing the backend. The
 * services are process-wide, so every test ends with uninstall(), which brings the built-in ones
 * back for whatever runs next. The concrete types behind the shared references are told apart with
 * dynamic_cast.
 */
#include "engine/backend/Backend.h"
#include "engine/backend/SdlAudioEngine.h"
#include "engine/backend/SdlTextService.h"
#include "engine/media/EstimateTextService.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SilentAudioEngine.h"

#include <gtest/gtest.h>

using engine::AudioEngine;
using engine::TextService;

TEST(Backend, install_makes_the_sdl_services_shared_and_uninstall_restores_the_built_in_ones)
{
    ASSERT_NE(dynamic_cast<engine::EstimateTextService*>(&TextService::shared()), nullptr);
    ASSERT_TRUE(engine::backend::install());
    EXPECT_NE(dynamic_cast<engine::backend::SdlTextService*>(&TextService::shared()), nullptr);
    auto* audio = dynamic_cast<engine::backend::SdlAudioEngine*>(&AudioEngine::shared());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->device(), engine::backend::SdlAudioEngine::Device::NotOpened); // lazily

    // Installing again keeps the same services (nothing a label holds becomes stale).
    TextService* text = &TextService::shared();
    ASSERT_TRUE(engine::backend::install());
    EXPECT_EQ(&TextService::shared(), text);
    EXPECT_EQ(&AudioEngine::shared(), audio);

    engine::backend::uninstall();
    EXPECT_NE(dynamic_cast<engine::EstimateTextService*>(&TextService::shared()), nullptr);
    EXPECT_NE(dynamic_cast<engine::SilentAudioEngine*>(&AudioEngine::shared()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::backend::SdlAudioEngine*>(&AudioEngine::shared()), nullptr);
}

TEST(Backend, install_for_tests_gives_real_text_and_a_fresh_recorder)
{
    engine::RecordingAudioEngine& first = engine::backend::install_for_tests();
    EXPECT_EQ(&AudioEngine::shared(), &first);
    EXPECT_NE(dynamic_cast<engine::backend::SdlTextService*>(&TextService::shared()), nullptr);
    AudioEngine::shared().play_effect("Audio_Button_Click.mp3", false, 1, 0, 1);
    EXPECT_EQ(first.played_effects().size(), 1u);

    // Installing again gives a recorder without events, so the effect played above does not show
    // in a later test's counts. The first reference is not used after this point.
    engine::RecordingAudioEngine& second = engine::backend::install_for_tests();
    EXPECT_EQ(&AudioEngine::shared(), &second);
    EXPECT_TRUE(second.events().empty());
    engine::backend::uninstall();
}
