#pragma once
// Installs the SDL-backed media services as the engine's shared ones. The desktop host calls
// install() once at start-up; the test driver calls install_for_tests(). Both may be called
// again (the second call changes nothing but the audio choice) and uninstall() puts the built-in
// estimate and silent engines back and frees the services. Main thread only.

namespace engine {
class RecordingAudioEngine;
}

namespace engine::backend {

// The SDL2_ttf text service (default CJK font) and the SDL2_mixer audio engine. Returns false
// when the text service could not start (the font is missing): text then stays an estimate,
// which is logged; audio never fails here, it falls back to silence on first use.
bool install();

// The real text service, so widths and pixels are real, and a RecordingAudioEngine, returned
// so tests can read what was asked of the audio. Each call starts a fresh recorder and frees
// the previous one.
RecordingAudioEngine& install_for_tests();

void uninstall();

} // namespace engine::backend
