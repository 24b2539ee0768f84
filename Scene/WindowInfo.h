#pragma once
// WindowInfo: the design size all layouts are written for ("use size", from the script values
// "UseWidth" and "UseHeight"), the window size, and the stretch of a use-size layout over the
// window. Both sizes are read once, when the object is created (KQGame's start-up does it).
//
// Sizes are engine points. A use size of 0 (missing script values) is taken as the window size
// for the ratios, so a broken resource pack shows an unstretched screen instead of scales of
// infinity.

#include "GameLib/Game/FV/FvSingleton.h"
#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

class WindowInfo : public FvSingleton<WindowInfo> {
public:
    WindowInfo();
    ~WindowInfo();

    // Stretches the node's use-size layout over the window (scale x = window ÷ use width,
    // scale y = window ÷ use height), or the inverse.
    void changWinSize(engine::Node* pNode);
    void BackWinSize(engine::Node* pNode);
    // (use width ÷ use height) ÷ (window width ÷ window height), and its vertical counterpart.
    float getChangeWidthScale() const;
    float getChangeHeightScale() const;
    void changWidthScale(engine::Node* pNode);
    // Undo the stretch for one node so that it keeps its aspect ratio: the vertical scale
    // (BackWinSizeX) or the horizontal one (BackWinSizeY) becomes the ratio of the two stretch
    // factors. Modes 1 and 2 then shift the node by half of what the scale took off its height
    // (X: up or down; Y: left or down); |mode| > 10 moves it up by mode x (1 - s).
    void BackWinSizeX(engine::Node* pNode, int iMode);
    void BackWinSizeY(engine::Node* pNode, int iMode);

    // Multiplied per axis by window ÷ use.
    engine::Point getRealPos(const engine::Point& kPos) const;
    engine::Size getRealSize(const engine::Size& kSize) const;

    const engine::Size& getUseSize() const { return m_kUseSize; }
    const engine::Size& getWinSize() const { return m_kWinSize; }
    const engine::Size& getShowSize() const { return m_kShowSize; }
    void setShowSize(const engine::Size& kSize) { m_kShowSize = kSize; }
    // Half the use size.
    engine::Point getCenter() const;

private:
    // window ÷ use per axis (1 where the use size is 0).
    float scaleX() const;
    float scaleY() const;

    engine::Size m_kUseSize;
    engine::Size m_kShowSize;
    engine::Size m_kWinSize;
};
