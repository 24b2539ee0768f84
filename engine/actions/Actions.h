#pragma once
// Every action kind, for callers that use several.

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/PercentageTarget.h"
#include "engine/actions/Tween.h"
