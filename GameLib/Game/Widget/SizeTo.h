#pragma once
// SizeTo: animates the target's content size from what it is at the start to the given size.

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

class SizeTo : public engine::ActionInterval {
public:
    static SizeTo* create(float fDuration, const engine::Size& kSize);

    void start_with_target(engine::Node* target) override;
    void update(float t) override;

private:
    SizeTo(float fDuration, const engine::Size& kSize) : ActionInterval(fDuration), m_kEndSize(kSize) {}

    engine::Size m_kStartSize;
    engine::Size m_kEndSize;
};
