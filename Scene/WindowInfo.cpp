#include "Scene/WindowInfo.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

#include <cmath>
#include <cstdlib>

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
    if (pNode)
        pNode->set_scale(1.0f / scaleX(), 1.0f / scaleY());
}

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
    if (pNode)
        pNode->set_scale_x(getChangeWidthScale());
}

void WindowInfo::BackWinSizeX(engine::Node* pNode, int iMode)
{
    if (!pNode)
        return;
    // (use h ÷ win h) ÷ (use w ÷ win w)
    const float s = ratio(scaleX(), scaleY());
    pNode->set_scale_y(s);
    const float d = std::trunc(pNode->content_size().height * (1.0f - s) / 2.0f);
    if (iMode == 1)
        pNode->set_position_y(pNode->position_y() + d);
    else if (iMode == 2)
        pNode->set_position_y(pNode->position_y() - d);
    else if (std::abs(iMode) > 10)
        pNode->set_position_y(pNode->position_y() + static_cast<float>(iMode) * (1.0f - s));
}

void WindowInfo::BackWinSizeY(engine::Node* pNode, int iMode)
{
    if (!pNode)
        return;
    // (use w ÷ win w) ÷ (use h ÷ win h)
    const float s = ratio(scaleY(), scaleX());
    pNode->set_scale_x(s);
    // NOTE: the offsets measure the content height, as the X form does; no screen uses these
    // modes, and changing them would move any that starts to.
    const float d = std::trunc(pNode->content_size().height * (1.0f - s) / 2.0f);
    if (iMode == 1)
        pNode->set_position_x(pNode->position_x() - d);
    else if (iMode == 2)
        pNode->set_position_y(pNode->position_y() - d);
    else if (std::abs(iMode) > 10)
        pNode->set_position_y(pNode->position_y() + static_cast<float>(iMode) * (1.0f - s));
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
    return { m_kUseSize.width / 2.0f, m_kUseSize.height / 2.0f };
}
