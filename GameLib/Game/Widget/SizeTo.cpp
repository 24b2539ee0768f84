/*
 * Interpolates a node's content size linearly, width and height separately, from a size captured
 * when the action starts rather than when it is created.
 */
#include "GameLib/Game/Widget/SizeTo.h"

#include "engine/nodes/Node.h"

SizeTo* SizeTo::create(float fDuration, const engine::Size& kSize)
{
    auto* action = new SizeTo(fDuration, kSize);
    action->autorelease();
    return action;
}

void SizeTo::start_with_target(engine::Node* target)
{
    ActionInterval::start_with_target(target);
    m_kStartSize = target ? target->content_size() : engine::Size {};
}

void SizeTo::update(float t)
{
    engine::Node* node = target();
    if (!node)
        return;
    // From width 100 to 200, t = 0.25 gives 125.
    node->set_content_size({ m_kStartSize.width + (m_kEndSize.width - m_kStartSize.width) * t,
                             m_kStartSize.height + (m_kEndSize.height - m_kStartSize.height) * t });
}
