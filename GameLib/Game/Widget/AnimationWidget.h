#pragma once
// AnimationWidget: a frame animation on a mask sprite, advanced by its own per-frame update.
//
// Frames come from the engine's sprite-frame cache when it has them, otherwise from image files
// of the same names; when at least one name was found in the cache only the cached frames play.
// Frame patterns for runFrames(): "prefix:first:last:suffix[:anything]" gives the names
// prefix + first + suffix .. prefix + last + suffix; any other text is one image file to show
// still.
//
// Timing (seconds of frame time): the widget stays hidden until the delay has passed once since
// creation; then every interval it shows the next frame, wrapping when looping and hiding once
// past the last frame when not.

#include "GameLib/Game/Widget/MaskSprite.h"

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class SpriteFrame;
}

class AnimationWidget : public MaskSprite {
public:
    // An empty widget with its per-frame update scheduled.
    static AnimationWidget* createAnimation();

    void addFrame(const std::string& name);
    // Loads a frame list with its image into the sprite-frame cache.
    void addPlist(const std::string& plistFile, const std::string& imgFile);
    void runFrames(const std::string& pattern);

    // Seconds between frames; must be > 0 (reported, stored all the same).
    void setIntervalTime(float fTime);
    float getIntervalTime() const { return m_fIntervalTime; }
    void setLoop(bool bLoop) { m_bLoop = bLoop; }
    bool isLoop() const { return m_bLoop; }
    // Seconds from creation before the first frame shows.
    void setDelayTime(float fTime) { m_fDelayTime = fTime; }
    float getDelayTime() const { return m_fDelayTime; }

    void setActFrame(int iIndex);
    int getActFrame() const { return m_iActFrame; }
    int getFrameCout() const;

    // Names kept from the last run, for tests and tools.
    const std::vector<engine::RefPtr<engine::SpriteFrame>>& getFrames() const { return m_kFrames; }
    const std::vector<std::string>& getFrameFiles() const { return m_kFrameFiles; }

    void update(float dt) override;

    AnimationWidget();
    ~AnimationWidget() override;

private:
    float m_fIntervalTime { 1.0f / 60.0f };
    float m_fFrameTime { 0.0f };
    bool m_bLoop { true };
    int m_iActFrame { 0 };
    std::vector<engine::RefPtr<engine::SpriteFrame>> m_kFrames;
    std::vector<std::string> m_kFrameFiles;
    float m_fDelayTime { 0.0f };
    float m_fDelayPast { 0.0f };
};
