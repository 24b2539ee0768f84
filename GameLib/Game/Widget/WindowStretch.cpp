#include "GameLib/Game/Widget/WindowStretch.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

#include <cmath>
#include <cstdlib>

namespace {

engine::Size scriptUseSize()
{
    engine::Size kUse;
    ScriptDataManager* pValues = ScriptDataManager::getInterface();
    pValues->getValue<float>("UseWidth", kUse.width);
    pValues->getValue<float>("UseHeight", kUse.height);
    return kUse;
}

// window ÷ use on one axis; 1 where either size is missing, so nothing turns infinite.
float stretch(float fWindow, float fUse)
{
    return fWindow > 0.0f && fUse > 0.0f ? fWindow / fUse : 1.0f;
}

float halfShrink(const engine::Node* pNode, float s)
{
    return std::trunc(pNode->content_size().height * (1.0f - s) / 2.0f);
}

} // namespace

void WindowStretch::BackWinSizeX(engine::Node* pNode, int iMode)
{
    BackWinSizeX(pNode, iMode, scriptUseSize(), engine::Director::main().window_size());
}

void WindowStretch::BackWinSizeY(engine::Node* pNode, int iMode)
{
    BackWinSizeY(pNode, iMode, scriptUseSize(), engine::Director::main().window_size());
}

void WindowStretch::BackWinSizeX(engine::Node* pNode, int iMode, engine::Size kUse, engine::Size kWin)
{
    if (!pNode)
        return;
    // (use h ÷ win h) ÷ (use w ÷ win w)
    float s = stretch(kWin.width, kUse.width) / stretch(kWin.height, kUse.height);
    pNode->set_scale_y(s);
    float d = halfShrink(pNode, s);
    if (iMode == 1)
        pNode->set_position_y(pNode->position_y() + d);
    else if (iMode == 2)
        pNode->set_position_y(pNode->position_y() - d);
    else if (std::abs(iMode) > 10)
        pNode->set_position_y(pNode->position_y() + static_cast<float>(iMode) * (1.0f - s));
}

void WindowStretch::BackWinSizeY(engine::Node* pNode, int iMode, engine::Size kUse, engine::Size kWin)
{
    if (!pNode)
        return;
    // (use w ÷ win w) ÷ (use h ÷ win h)
    float s = stretch(kWin.height, kUse.height) / stretch(kWin.width, kUse.width);
    pNode->set_scale_x(s);
    // NOTE: these offsets measure the content height like the X form; no screen is known to use
    // them, and WindowInfo moves nodes the same way.
    float d = halfShrink(pNode, s);
    if (iMode == 1)
        pNode->set_position_x(pNode->position_x() - d);
    else if (iMode == 2)
        pNode->set_position_y(pNode->position_y() - d);
    else if (std::abs(iMode) > 10)
        pNode->set_position_y(pNode->position_y() + static_cast<float>(iMode) * (1.0f - s));
}
