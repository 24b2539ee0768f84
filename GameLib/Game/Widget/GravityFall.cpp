/*
 * Moves the target down step by step with growing speed, starting from rest each time it is
 * started.
 */
#include "GameLib/Game/Widget/GravityFall.h"

#include "engine/nodes/Node.h"

GravityFall* GravityFall::create(float fDuration, float fGravity)
{
    auto* action = new GravityFall(fDuration, fGravity);
    action->autorelease();
    return action;
}

void GravityFall::start_with_target(engine::Node* pTarget)
{
    ActionInterval::start_with_target(pTarget);
    m_fSpeed = 0.0f;
    m_fLastTime = 0.0f;
}

void GravityFall::update(float t)
{
    engine::Node* pTarget = target();
    if (!pTarget)
        return;
    float fNow = t * duration();
    float fStep = fNow - m_fLastTime;
    m_fLastTime = fNow;
    // Gravity 10 and steps of 0.1 s: speed 1 lowers y by 0.1, then speed 2 by 0.4.
    m_fSpeed += m_fGravity * fStep;
    pTarget->set_position_y(pTarget->position_y() - m_fSpeed * m_fSpeed * fStep);
}
