#pragma once
// GravityFall: the "Gravity" step of the scripted actions. The target falls for the duration:
// at every step the speed grows by gravity x frame time and y decreases by speed^2 x frame time,
// the speed starting at 0. Frame time is taken from the progress (t x duration), so it steps
// the same inside sequences, where only update(t) is called.

#include "engine/actions/Action.h"

class GravityFall : public engine::ActionInterval {
public:
    static GravityFall* create(float fDuration, float fGravity);

    void start_with_target(engine::Node* pTarget) override;
    void update(float t) override;

private:
    GravityFall(float fDuration, float fGravity) : ActionInterval(fDuration), m_fGravity(fGravity) {}

    float m_fGravity;
    float m_fSpeed { 0.0f };
    float m_fLastTime { 0.0f };
};
