#pragma once
// One finger on the screen, from began to ended or cancelled.
//
// Locations are window points: origin bottom-left, y up; for the running scene these are also
// world coordinates. A Touch object lives for one touch (began .. ended/cancelled): listeners may
// read it during their callbacks but must not keep the pointer across frames.

#include "engine/core/Geometry.h"

namespace engine {

class Touch {
public:
    Touch(int id, Vec2 location) : m_id(id), m_location(location), m_previous(location), m_start(location) {}

    int id() const { return m_id; }
    Vec2 location() const { return m_location; }
    Vec2 previous_location() const { return m_previous; }
    Vec2 start_location() const { return m_start; }
    Vec2 delta() const { return m_location - m_previous; }

    // Dispatcher only: a new position for moved, ended and cancelled.
    void move_to(Vec2 location)
    {
        m_previous = m_location;
        m_location = location;
    }

private:
    int m_id { 0 };
    Vec2 m_location;
    Vec2 m_previous;
    Vec2 m_start;
};

} // namespace engine
