#pragma once
// The module's one gateway to the engine's audio: a looping background track, short effects,
// the two volumes, the mute switch, and pausing music and effects while a voice message plays,
// with timed resumes (TimeManager timers owned by this object, so they die with it).
//
// Volumes are remembered as given and applied to the engine as 0 while muted. While muted no
// effect is played or preloaded at all. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Script/TimeManager.h"

#include <string>

class SoundFun : public FvSingleton<SoundFun>, public TimeNode {
public:
    SoundFun() = default;

    // Plays prefix + file as looping music, unless that file is already the current music.
    void playBackMusic(const std::string& file);
    void stopBackMusic();
    void SetSoundBackground(float volume);
    void SetSoundEffect(float volume);

    // With preload, only preloads prefix + file; otherwise plays it once.
    void playEffect(const std::string& file, bool preload = false);
    // The same without the prefix.
    void playEffectDirect(const std::string& path, bool preload = false);
    void playCustomEffect(const std::string& path);
    // "M_" + file for gender 0, "F_" + file for any other gender.
    void playCardByGender(int gender, const std::string& file, bool preload = false);
    void PreloadEffectByGender(const std::string& file);

    // Stores the switch, re-applies both volumes and writes the setting "Mute".
    void setMute(bool mute);
    bool isMute() const { return m_bMute; }

    void PaseBackMusic();
    void OnResumeBackMusic();
    // Raises the engine's effect volume to min(effect volume x 10, 1) for the voice message
    // (it stays raised until a volume is set again), then resumes the music after `delay`
    // seconds, or at once for a delay of 0.01 s or less.
    void ResumeBackMusic(float delay);
    void PaseEffectMusic();
    void OnResumeEffectMusic();
    void ResumeEffectMusic(float delay);

    // The standard button click sounds only while this is on; it starts off.
    void setPlayButton(bool on) { m_bPlayButton = on; }
    void playButtonEffect();

    // Prepended to the names given to playBackMusic and playEffect; empty by default.
    void setSoundPath(const std::string& prefix) { m_kPath = prefix; }

private:
    void applyVolumes();
    void playOrPreload(const std::string& path, bool preload);

    std::string m_kPath;
    std::string m_kCurrentMusic;
    bool m_bMute { false };
    float m_fMusicVolume { 0.0f };
    float m_fEffectVolume { 0.0f };
    bool m_bPlayButton { false };
};
