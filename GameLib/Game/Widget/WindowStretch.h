#pragma once
// Undoing the window stretch for one widget, so that it keeps its aspect ratio.
//
// Screens are laid out at the design ("use") size and the root node is stretched over the
// window per axis (WindowInfo::changWinSize). A widget with "BackWinSizeX" gets a vertical scale
// that matches the horizontal stretch, "BackWinSizeY" the other way round; the modes shift it so
// that it stays aligned to an edge. The sizes are those WindowInfo uses: the float script values
// "UseWidth" and "UseHeight" and the engine's window size.
//
//   BackWinSizeX: s = (use height / window height) / (use width / window width); scale y = s.
//     mode 1: up by d = trunc(content height x (1 - s) / 2); mode 2: down by d;
//     |mode| > 10: up by mode x (1 - s); other modes: the scale only.
//   BackWinSizeY: s = (use width / window width) / (use height / window height); scale x = s.
//     mode 1: left by d = trunc(content width x (1 - s) / 2); mode 2: right by d;
//     |mode| > 10: left by mode x (1 - s); other modes: the scale only.
//
// Without a usable design or window size the node is left alone (reported).

#include "engine/nodes/Forward.h"

class WindowStretch {
public:
    enum class Axis { X, Y };

    static void BackWinSizeX(engine::Node* pNode, int iMode);
    static void BackWinSizeY(engine::Node* pNode, int iMode);
};
