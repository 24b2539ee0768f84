#include "GameLib/Game/Widget/WindowStretch.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Stretch {
    float fUseWidth { 0.0f };
    float fUseHeight { 0.0f };
    float fWinWidth { 0.0f };
    float fWinHeight { 0.0f };
};

bool readStretch(Stretch& kStretch)
{
    ScriptDataManager* pValues = ScriptDataManager::getInterface();
    pValues->getValue<float>("UseWidth", kStretch.fUseWidth);
    pValues->getValue<float>("UseHeight", kStretch.fUseHeight);
    engine::Size kWindow = engine::Director::main().window_size();
    kStretch.fWinWidth = kWindow.width;
    kStretch.fWinHeight = kWindow.height;
    bool bUsable = kStretch.fUseWidth > 0.0f && kStretch.fUseHeight > 0.0f && kStretch.fWinWidth > 0.0f &&
                   kStretch.fWinHeight > 0.0f;
    if (!bUsable)
        FV_ASSERT_FAILED("BackWinSize: no design or window size");
    return bUsable;
}

// The shift of a mode along one axis (positive: up / right); 0 for the modes without one.
float modeShift(int iMode, float fContent, float fScale)
{
    float fHalf = std::trunc(fContent * (1.0f - fScale) / 2.0f);
    if (iMode == 1)
        return fHalf;
    if (iMode == 2)
        return -fHalf;
    if (std::abs(iMode) > 10)
        return static_cast<float>(iMode) * (1.0f - fScale);
    return 0.0f;
}

} // namespace

void WindowStretch::BackWinSizeX(engine::Node* pNode, int iMode)
{
    Stretch k;
    if (!pNode || !readStretch(k))
        return;
    float s = (k.fUseHeight / k.fWinHeight) / (k.fUseWidth / k.fWinWidth);
    pNode->set_scale_y(s);
    pNode->set_position_y(pNode->position_y() + modeShift(iMode, pNode->content_size().height, s));
}

void WindowStretch::BackWinSizeY(engine::Node* pNode, int iMode)
{
    Stretch k;
    if (!pNode || !readStretch(k))
        return;
    float s = (k.fUseWidth / k.fWinWidth) / (k.fUseHeight / k.fWinHeight);
    pNode->set_scale_x(s);
    // Mode 1 keeps the left edge in place by moving left, as mode 1 of the other axis moves up.
    pNode->set_position_x(pNode->position_x() - modeShift(iMode, pNode->content_size().width, s));
}
