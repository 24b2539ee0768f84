/*
 * Advances one touch through its phases, with all state kept in the caller's tracking. Only a
 * Began that is inside and interactive activates it; later phases are NotClaimed until then.
 */
#include "engine/nodes/ui/TouchBehavior.h"

namespace engine::ui {

TouchOutcome touch_behavior(TouchTracking& tracking, TouchPhase phase, bool inside, bool interactive)
{
    switch (phase) {
    case TouchPhase::Began:
        if (!interactive || !inside) {
            tracking = {};
            return TouchOutcome::NotClaimed;
        }
        tracking = { true, true, false };
        return TouchOutcome::Began;
    case TouchPhase::Moved:
        if (!tracking.active)
            return TouchOutcome::NotClaimed;
        tracking.inside = inside;
        return TouchOutcome::Moved;
    case TouchPhase::Ended:
        if (!tracking.active)
            return TouchOutcome::NotClaimed;
        // The stolen flag is left standing for the check below, so a stolen touch released inside
        // still gives Cancelled. The next Began clears it.
        tracking.active = false;
        tracking.inside = inside;
        return inside && !tracking.stolen ? TouchOutcome::Ended : TouchOutcome::Cancelled;
    case TouchPhase::Cancelled:
        if (!tracking.active)
            return TouchOutcome::NotClaimed;
        tracking = {};
        return TouchOutcome::Cancelled;
    }
    return TouchOutcome::NotClaimed;
}

} // namespace engine::ui
