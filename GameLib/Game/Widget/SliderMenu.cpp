/*
 * Turns a drag or a given value into an item position, then derives the stored value back from
 * that position. Touch begin records the finger's offset from the item; each move subtracts it and
 * passes the result to one axis setter, which clamps, places the item and updates the value.
 */
#include "GameLib/Game/Widget/SliderMenu.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "engine/input/Touch.h"

#include <algorithm>
#include <cmath>

SliderMenu* SliderMenu::create(engine::MenuItem* item)
{
    SliderMenu* menu = engine::create_node<SliderMenu>();
    if (menu && item)
        menu->add_child(item);
    return menu;
}

void SliderMenu::setMaxValue(float fValue)
{
    FV_ASSERT(fValue > 0.0f, "");
    // The stored value and position are not recomputed here, so set the ranges before calling
    // setActValue.
    m_fMaxValue = fValue;
}

void SliderMenu::setMaxPosY(float fPos)
{
    FV_ASSERT(fPos > 0.0f, "");
    m_fMaxPosY = fPos;
    m_fMaxPosX = fPos;
}

void SliderMenu::notifyTarget()
{
    if (!m_kTarget)
        return;
    // The target may release the slider, so this reference keeps it alive until the call returns.
    engine::RefPtr<SliderMenu> keep(this);
    Target target = m_kTarget; // the target may replace itself
    target(this);
}

void SliderMenu::SetButtonPosY(float fPosY)
{
    // std::clamp needs its low bound not above its high one, hence the max for a negative range.
    fPosY = std::clamp(fPosY, 0.0f, std::max(m_fMaxPosY, 0.0f));
    if (m_pControlItem)
        m_pControlItem->set_position(0.0f, fPosY);
    m_fValue = valueAt(fPosY, m_fMaxPosY);
    notifyTarget();
}

void SliderMenu::SetButtonPosX(float fPosX)
{
    fPosX = std::clamp(fPosX, 0.0f, std::max(m_fMaxPosX, 0.0f));
    if (m_pControlItem)
        m_pControlItem->set_position(fPosX, 0.0f);
    m_fValue = valueAt(fPosX, m_fMaxPosX);
}

// A skin without "MaxValue" or "MaxPosY" leaves a range of 0 (the setters report it): such a
// slider stays at 0 rather than dividing by it.
float SliderMenu::valueAt(float fPos, float fMaxPos) const
{
    return fMaxPos > 0.0f ? fPos / fMaxPos * m_fMaxValue : 0.0f;
}

void SliderMenu::setActValue(float fValue)
{
    // With maximum 50 and range 200, value 10 gives fraction 0.2 and position 40.
    const float fFraction = m_fMaxValue > 0.0f ? fValue / m_fMaxValue : 0.0f;
    if (m_bMoveByX)
        SetButtonPosX(fFraction * m_fMaxPosX);
    else
        SetButtonPosY(fFraction * m_fMaxPosY);
}

bool SliderMenu::on_touch_began(engine::Touch& touch, engine::Event& event)
{
    const engine::Vec2 point = convert_to_node_space(touch.location());
    const engine::Vec2 item = m_pControlItem ? m_pControlItem->position() : engine::Vec2 {};
    // Without this offset the item would jump to the finger: grabbed at 53 while at 50, it goes to
    // 57 when the finger reaches 60.
    m_fTouchOffsetX = point.x - item.x;
    m_fTouchOffsetY = point.y - item.y;
    return Menu::on_touch_began(touch, event);
}

void SliderMenu::on_touch_moved(engine::Touch& touch, engine::Event& event)
{
    const engine::Vec2 point = convert_to_node_space(touch.location());
    if (m_bMoveByX)
        SetButtonPosX(std::trunc(point.x - m_fTouchOffsetX));
    else
        SetButtonPosY(std::trunc(point.y - m_fTouchOffsetY));
    notifyTarget();
    Menu::on_touch_moved(touch, event);
}
