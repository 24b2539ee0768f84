/*
 * Builds actions whose whole effect happens in update, which ignores the progress value passed to
 * it. Each create hands its new object to autoreleased, so a caller that wants to keep the action
 * must retain it. The updates that can lead to their own target's removal first hold a reference
 * to the action.
 */
#include "engine/actions/InstantActions.h"

#include "engine/nodes/Node.h"

namespace engine {

namespace {
template<typename T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}
} // namespace

CallFunc* CallFunc::create(std::function<void()> function)
{
    return autoreleased(new CallFunc(std::move(function)));
}

void CallFunc::update(float)
{
    // The function may drop the last reference to this action (its target removed and gone).
    RefPtr<Action> keep(this);
    if (m_function)
        m_function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function)
{
    return autoreleased(new CallFuncN(std::move(function)));
}

void CallFuncN::update(float)
{
    RefPtr<Action> keep(this);
    // Without a target the function is skipped, whereas CallFunc calls its function regardless.
    if (m_function && target())
        m_function(target());
}

RemoveSelf* RemoveSelf::create()
{
    return autoreleased(new RemoveSelf);
}

void RemoveSelf::update(float)
{
    RefPtr<Action> keep(this);
    if (Node* node = target()) {
        // Detaching may drop the last reference to the node while its own method is still running,
        // so this one outlives the call.
        RefPtr<Node> keep_node(node);
        node->remove_from_parent(Cleanup::Yes);
    }
}

Show* Show::create()
{
    return autoreleased(new Show);
}

void Show::update(float)
{
    if (Node* node = target())
        node->set_visible(true);
}

Hide* Hide::create()
{
    return autoreleased(new Hide);
}

void Hide::update(float)
{
    if (Node* node = target())
        node->set_visible(false);
}

ToggleVisibility* ToggleVisibility::create()
{
    return autoreleased(new ToggleVisibility);
}

void ToggleVisibility::update(float)
{
    if (Node* node = target())
        node->set_visible(!node->is_visible());
}

Place* Place::create(Vec2 position)
{
    return autoreleased(new Place(position));
}

void Place::update(float)
{
    if (Node* node = target())
        node->set_position(m_position);
}

} // namespace engine
