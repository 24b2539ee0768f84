#pragma once
// The one touch behaviour of every pressable thing (button, check box, image menu item): a
// touch that starts inside an interactive widget is claimed; while it moves the widget tracks
// whether it is still inside (and shows itself highlighted only then); releasing inside ends
// the press, releasing outside (or the system taking the touch away) cancels it.

namespace engine::ui {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// What the widget reports for one step of a touch.
enum class TouchOutcome {
    NotClaimed, // not this widget's touch: the dispatcher offers it to the next one
    Began,
    Moved,
    Ended,      // released inside: the press counts
    Cancelled,  // released outside, or taken away
};

struct TouchTracking {
    bool active { false }; // a claimed touch is in progress
    bool inside { false }; // its last point was inside the widget
    bool stolen { false }; // a parent took the touch over (a list scrolling): it cannot end the press

    bool highlighted() const { return active && inside && !stolen; }
    // Called by the parent that takes the touch over; the press will be cancelled.
    void steal() { stolen = active; }
};

// Advances `tracking` by one step. `inside`: whether the touch point hits the widget;
// `interactive`: whether the widget takes touches at all (enabled, touch enabled, visible).
TouchOutcome touch_behavior(TouchTracking& tracking, TouchPhase phase, bool inside, bool interactive);

} // namespace engine::ui
