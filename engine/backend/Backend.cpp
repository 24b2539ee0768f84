/*
 * Owns the one text service and the one audio engine that the shared pointers refer to, in a
 * function-local static built on first use. Text is installed once and then kept, while installing
 * audio replaces the engine that was there. On each path here the shared pointer moves off an
 * object before that object is freed; keep that order.
 */
#include "engine/backend/Backend.h"

#include "engine/backend/SdlAudioEngine.h"
#include "engine/backend/SdlTextService.h"
#include "engine/core/Log.h"
#include "engine/media/RecordingAudioEngine.h"

#include <memory>

namespace engine::backend {

namespace {

struct Installed {
    std::unique_ptr<SdlTextService> text;
    std::unique_ptr<AudioEngine> audio;

    ~Installed()
    {
        // Whoever plays or measures during static teardown meets the built-in services, never a
        // freed one.
        TextService::set_shared(nullptr);
        AudioEngine::set_shared(nullptr);
    }
};

Installed& installed()
{
    static Installed state;
    return state;
}

bool install_text()
{
    auto& state = installed();
    if (state.text)
        return true;
    auto service = SdlTextService::create();
    if (service.is_error()) {
        log_format(LogLevel::Error, "%s; texts are estimated and not drawn", service.error().message.c_str());
        return false;
    }
    state.text = service.release_value();
    TextService::set_shared(state.text.get());
    return true;
}

void install_audio(std::unique_ptr<AudioEngine> audio)
{
    auto& state = installed();
    // Publish the new engine first: the assignment below destroys the old one, which must no
    // longer be shared by then.
    AudioEngine::set_shared(audio.get());
    state.audio = std::move(audio);
}

} // namespace

bool install()
{
    bool text = install_text();
    // A recorder left by install_for_tests() fails this cast and is replaced; an SdlAudioEngine
    // keeps its open device and loaded sounds.
    if (!dynamic_cast<SdlAudioEngine*>(installed().audio.get()))
        install_audio(std::make_unique<SdlAudioEngine>());
    return text;
}

RecordingAudioEngine& install_for_tests()
{
    install_text();
    auto recorder = std::make_unique<RecordingAudioEngine>();
    RecordingAudioEngine& result = *recorder;
    install_audio(std::move(recorder));
    return result;
}

void uninstall()
{
    auto& state = installed();
    TextService::set_shared(nullptr);
    AudioEngine::set_shared(nullptr);
    state.audio.reset();
    state.text.reset();
}

} // namespace engine::backend
