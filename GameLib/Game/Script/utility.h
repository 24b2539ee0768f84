#pragma once
// The `utility` helpers of the module, all in one include:
//   UtilityParse.h     text-to-value rules of every XML format, split, attribute readers
//   UtilityScript.h    script-value readers with "#" placeholders
//   UtilityText.h      GBK <-> UTF-8, UTF-8 characters
//   UtilityFormat.h    number and text formatting, fixed text fields
//   UtilityLog.h       the debug log
//   UtilityGeometry.h  move times, rotations, locations, described assertions
//   UtilityNode.h      helpers over engine nodes
//   UtilityMarquee.h   the scrolling announcement (library kqmj_marquee)

#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityGeometry.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityMarquee.h"
#include "GameLib/Game/Script/UtilityNode.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Script/UtilityText.h"
