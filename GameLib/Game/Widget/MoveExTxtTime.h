#pragma once
// MoveExTxtTime: counts the number a text node shows from one value to another over a duration.
// Each step shows from + (to - from) x t, truncated toward zero, in decimal. Targets: engine
// labels, UI texts and character-map labels (a counting label then pops its changed digits);
// other nodes are left alone.
//
// The values are kept in double precision: gold counts beyond 2^24 would otherwise show wrong
// digits while counting and at the end of the count.

#include "engine/actions/Action.h"

class MoveExTxtTime : public engine::ActionInterval {
public:
    // The absolute value of the duration is used.
    static MoveExTxtTime* create(float fDuration, double fFrom, double fTo);
    // A countdown from `fSeconds` to 0 over that many seconds.
    static MoveExTxtTime* create(float fSeconds);

    double getFrom() const { return m_fFrom; }
    double getTo() const { return m_fTo; }

    void update(float t) override;

private:
    MoveExTxtTime(float fDuration, double fFrom, double fTo);

    double m_fFrom;
    double m_fTo;
};
