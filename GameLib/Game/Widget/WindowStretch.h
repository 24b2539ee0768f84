#pragma once
// Undoing the window stretch for one widget, so that it keeps its aspect ratio (the widget
// properties "BackWinSizeX" and "BackWinSizeY").
//
// Screens are laid out at the design ("use") size and the root node is stretched over the
// window per axis (WindowInfo::changWinSize). "BackWinSizeX" gives a widget a vertical scale that
// matches the horizontal stretch, "BackWinSizeY" the other way round; the modes shift it so that
// it stays aligned. The arithmetic is WindowInfo's (kept in this library because the widget
// properties need it below the scene layer); the sizes are the ones WindowInfo reads: the float
// script values "UseWidth" and "UseHeight" and the engine's window size. A use size of 0 counts
// as the window size (no stretch), as in WindowInfo.
//
//   BackWinSizeX: s = (use height / window height) / (use width / window width); scale y = s.
//     d = trunc(content height x (1 - s) / 2); mode 1: up by d; mode 2: down by d;
//     |mode| > 10: up by mode x (1 - s); other modes: the scale only.
//   BackWinSizeY: s = (use width / window width) / (use height / window height); scale x = s.
//     d as above (from the content height); mode 1: left by d; mode 2: down by d;
//     |mode| > 10: up by mode x (1 - s); other modes: the scale only.

#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

class WindowStretch {
public:
    enum class Axis { X, Y };

    // With the sizes of the script values and the engine.
    static void BackWinSizeX(engine::Node* pNode, int iMode);
    static void BackWinSizeY(engine::Node* pNode, int iMode);
    // With given sizes (what WindowInfo keeps).
    static void BackWinSizeX(engine::Node* pNode, int iMode, engine::Size kUseSize, engine::Size kWinSize);
    static void BackWinSizeY(engine::Node* pNode, int iMode, engine::Size kUseSize, engine::Size kWinSize);
};
