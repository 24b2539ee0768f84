/*
 * Leaves the target alone until progress reaches 1, then sets its visibility; the autorelease pool
 * owns a new action.
 */
#include "GameLib/Game/Widget/DelayedVisibleAction.h"

#include "engine/nodes/Node.h"

DelayedVisibleAction* DelayedVisibleAction::create(float fDuration, bool bVisible)
{
    auto* action = new DelayedVisibleAction(fDuration, bVisible);
    action->autorelease();
    return action;
}

void DelayedVisibleAction::update(float t)
{
    if (t >= 1.0f && target())
        target()->set_visible(m_bVisible);
}
