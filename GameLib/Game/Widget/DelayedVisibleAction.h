#pragma once
// DelayedVisibleAction: sets the target's visibility once its duration has passed. Stopped
// early, it changes nothing.

#include "engine/actions/Action.h"

class DelayedVisibleAction : public engine::ActionInterval {
public:
    static DelayedVisibleAction* create(float fDuration, bool bVisible);

    bool getVisible() const { return m_bVisible; }

    void update(float t) override;

private:
    DelayedVisibleAction(float fDuration, bool bVisible) : ActionInterval(fDuration), m_bVisible(bVisible) {}

    bool m_bVisible;
};
