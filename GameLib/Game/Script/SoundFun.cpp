/*
 * Routes music and effect requests to the engine's shared audio object, adding the path prefix and
 * applying the mute switch on the way. Effects pass through playOrPreload, which drops them while
 * muted; music is still started then, at volume 0. Pausing and resuming use one timer callback for
 * music and another for effects, so the two can be delayed independently.
 */
#include "GameLib/Game/Script/SoundFun.h"

#include "engine/media/Audio.h"
#include "engine/platform/Settings.h"

#include <algorithm>

namespace {

engine::AudioEngine& audio()
{
    return engine::AudioEngine::shared();
}

// Delays up to this are treated as "now".
constexpr float kImmediate = 0.01f;

} // namespace

void SoundFun::playBackMusic(const std::string& file)
{
    // Compares the name without the prefix, so a new sound path does not restart a track of the
    // same name.
    if (file == m_kCurrentMusic)
        return;
    m_kCurrentMusic = file;
    audio().play_background_music(m_kPath + file, true);
}

void SoundFun::stopBackMusic()
{
    // Forget the track as well: asking for it again after a stop must start it again.
    m_kCurrentMusic.clear();
    audio().stop_background_music();
}

void SoundFun::SetSoundBackground(float volume)
{
    // Remembered even while muted, so that unmuting brings back the latest volume.
    m_fMusicVolume = volume;
    audio().set_background_music_volume(m_bMute ? 0.0f : volume);
}

void SoundFun::SetSoundEffect(float volume)
{
    m_fEffectVolume = volume;
    audio().set_effects_volume(m_bMute ? 0.0f : volume);
}

void SoundFun::playOrPreload(const std::string& path, bool preload)
{
    // A preload asked for while muted is dropped, not postponed.
    if (m_bMute)
        return;
    if (preload)
        audio().preload_effect(path);
    else
        audio().play_effect(path, false, 1.0f, 0.0f, 1.0f);
}

void SoundFun::playEffect(const std::string& file, bool preload)
{
    playOrPreload(m_kPath + file, preload);
}

void SoundFun::playEffectDirect(const std::string& path, bool preload)
{
    playOrPreload(path, preload);
}

void SoundFun::playCustomEffect(const std::string& path)
{
    playOrPreload(path, false);
}

void SoundFun::playCardByGender(int gender, const std::string& file, bool preload)
{
    // With the prefix "snd/", gender 0 and "a.mp3" give "snd/M_a.mp3".
    playEffect((gender == 0 ? "M_" : "F_") + file, preload);
}

void SoundFun::PreloadEffectByGender(const std::string& file)
{
    playEffect("M_" + file, true);
    playEffect("F_" + file, true);
}

void SoundFun::setMute(bool mute)
{
    if (mute == m_bMute)
        return;
    // Must be set before applyVolumes, which reads it.
    m_bMute = mute;
    applyVolumes();
    engine::Settings::shared().set_bool("Mute", mute);
}

void SoundFun::applyVolumes()
{
    audio().set_background_music_volume(m_bMute ? 0.0f : m_fMusicVolume);
    audio().set_effects_volume(m_bMute ? 0.0f : m_fEffectVolume);
}

void SoundFun::PaseBackMusic()
{
    // Cancels a resume still waiting: after ResumeBackMusic(3) and a new pause one second later,
    // the old timer would otherwise restart the music two seconds into that pause.
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeBackMusic, this);
    audio().pause_background_music();
}

void SoundFun::OnResumeBackMusic()
{
    // Clears a timer left waiting when this is called directly. When the timer itself calls it,
    // TimeManager frees the running record after the callback returns.
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeBackMusic, this);
    audio().resume_background_music();
}

void SoundFun::ResumeBackMusic(float delay)
{
    // Takes effect at once, not after the delay: 0.05 becomes 0.5, and 0.3 is capped at 1. The
    // stored volume is unchanged, so a later mute change restores it.
    audio().set_effects_volume(m_bMute ? 0.0f : std::min(m_fEffectVolume * 10.0f, 1.0f));
    // Leaves one resume pending at most; the latest delay wins.
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeBackMusic, this);
    if (delay > kImmediate)
        TimeManager::Instance().addCerterTimeCB(&SoundFun::OnResumeBackMusic, this, delay, false);
    else
        OnResumeBackMusic();
}

void SoundFun::PaseEffectMusic()
{
    // As with music, a resume scheduled earlier must not end this new pause.
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeEffectMusic, this);
    audio().pause_all_effects();
}

void SoundFun::OnResumeEffectMusic()
{
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeEffectMusic, this);
    audio().resume_all_effects();
}

void SoundFun::ResumeEffectMusic(float delay)
{
    // Removes just the effects timer; a pending music resume keeps running.
    TimeManager::Instance().removeByFun(&SoundFun::OnResumeEffectMusic, this);
    if (delay > kImmediate)
        TimeManager::Instance().addCerterTimeCB(&SoundFun::OnResumeEffectMusic, this, delay, false);
    else
        OnResumeEffectMusic();
}

void SoundFun::playButtonEffect()
{
    // The click takes the usual path, so the prefix and the mute switch apply to it too.
    if (m_bPlayButton)
        playEffect("Audio_Button_Click.mp3", false);
}
