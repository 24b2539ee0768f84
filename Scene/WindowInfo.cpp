/*
 * Turns the design size and the window size into one stretch factor per axis, and applies these or
 * their inverse to nodes, points and sizes. The constructor reads both sizes, so the script values
 * must be loaded before the object is made, and a later change of window size is not picked up.
 */
#include "Scene/WindowInfo.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Widget/WindowStretch.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

namespace {
float ratio(float numerator, float denominator)
{
    return denominator != 0.0f ? numerator / denominator : 1.0f;
}
} // namespace

WindowInfo::WindowInfo()
    : m_kUseSize(ScriptData<float>("UseWidth").Value(), ScriptData<float>("UseHeight").Value())
    , m_kWinSize(engine::Director::main().window_size())
{
}

WindowInfo::~WindowInfo() = default;

float WindowInfo::scaleX() const
{
    return m_kUseSize.width > 0.0f ? ratio(m_kWinSize.width, m_kUseSize.width) : 1.0f;
}

float WindowInfo::scaleY() const
{
    return m_kUseSize.height > 0.0f ? ratio(m_kWinSize.height, m_kUseSize.height) : 1.0f;
}

void WindowInfo::changWinSize(engine::Node* pNode)
{
    if (pNode)
        pNode->set_scale(scaleX(), scaleY());
}

void WindowInfo::BackWinSize(engine::Node* pNode)
{
    // For a node below a stretched one: a parent scale of 1.5 times 1 / 1.5 gives 1.
    if (pNode)
        pNode->set_scale(1.0f / scaleX(), 1.0f / scaleY());
}

// Use size 1280 x 720 in a 1920 x 1440 window stretches by 1.5 and 2, so this gives 1.33 and
// getChangeHeightScale 0.75.
float WindowInfo::getChangeWidthScale() const
{
    // (use w ÷ use h) ÷ (win w ÷ win h) = (win h ÷ use h) ÷ (win w ÷ use w)
    return ratio(scaleY(), scaleX());
}

float WindowInfo::getChangeHeightScale() const
{
    return ratio(scaleX(), scaleY());
}

void WindowInfo::changWidthScale(engine::Node* pNode)
{
    // Under a stretch of 1.5 by 2, the horizontal scale becomes 1.5 x 1.33 = 2, equal to the
    // vertical one.
    if (pNode)
        pNode->set_scale_x(getChangeWidthScale());
}

// The widget properties undo the stretch below this layer: one arithmetic for both.
void WindowInfo::BackWinSizeX(engine::Node* pNode, int iMode)
{
    WindowStretch::BackWinSizeX(pNode, iMode, m_kUseSize, m_kWinSize);
}

void WindowInfo::BackWinSizeY(engine::Node* pNode, int iMode)
{
    WindowStretch::BackWinSizeY(pNode, iMode, m_kUseSize, m_kWinSize);
}

engine::Point WindowInfo::getRealPos(const engine::Point& kPos) const
{
    return { kPos.x * scaleX(), kPos.y * scaleY() };
}

engine::Size WindowInfo::getRealSize(const engine::Size& kSize) const
{
    return { kSize.width * scaleX(), kSize.height * scaleY() };
}

engine::Point WindowInfo::getCenter() const
{
    // In design coordinates; getRealPos turns it into a window position.
    return { m_kUseSize.width / 2.0f, m_kUseSize.height / 2.0f };
}
