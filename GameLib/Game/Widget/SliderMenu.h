#pragma once
// SliderMenu: a menu with one item that the finger drags along one axis, reporting a value
// between 0 and its maximum.
//
// Vertical (the default): the item moves on (0, y), y in [0, maximum position], and every
// position change notifies the target; a touch move notifies it once more afterwards, so a
// vertical drag reports twice per move (callers rely on it). Horizontal: the item moves on
// (x, 0) and only the touch move notifies, once.
//
// Ownership: the control item is a child of the menu (the pointer is a back-link). The target
// is a plain function; the receiver it calls must outlive the slider (the widget manager does).

#include "engine/nodes/Menu.h"

#include <functional>
#include <type_traits>

class SliderMenu : public engine::Menu {
public:
    using Target = std::function<void(SliderMenu*)>;

    // A menu holding `item` (which is not yet the control item: see setontrolItem).
    static SliderMenu* create(engine::MenuItem* item);

    void setontrolItem(engine::MenuItem* item) { m_pControlItem = item; }
    engine::MenuItem* getControlItem() const { return m_pControlItem; }

    // Calls (receiver->*fun)(slider) on every notification.
    template<typename Receiver, typename Owner, typename Arg>
        requires(std::is_base_of_v<Owner, Receiver> && std::is_convertible_v<SliderMenu*, Arg*>)
    void setTarget(Receiver* receiver, void (Owner::*fun)(Arg*))
    {
        if (!receiver || !fun) {
            m_kTarget = nullptr;
            return;
        }
        m_kTarget = [receiver, fun](SliderMenu* slider) { (receiver->*fun)(slider); };
    }
    void setTarget(Target target) { m_kTarget = std::move(target); }

    // Must be > 0 (reported, stored all the same). While a range is not above 0 the slider
    // stays at position and value 0.
    void setMaxValue(float fValue);
    // Must be > 0 (reported, stored all the same); sets the range of both axes.
    void setMaxPosY(float fPos);
    void setMoveByX(bool bMoveByX) { m_bMoveByX = bMoveByX; }
    bool isMoveByX() const { return m_bMoveByX; }

    float getValue() const { return m_fValue; }
    float getMaxValue() const { return m_fMaxValue; }
    float getMaxPosY() const { return m_fMaxPosY; }
    float getMaxPosX() const { return m_fMaxPosX; }

    // Move the control item (clamped to the range) and update the value; only the vertical
    // form notifies the target.
    void SetButtonPosY(float fPosY);
    void SetButtonPosX(float fPosX);
    // Moves the control item to where `fValue` sits in the range.
    void setActValue(float fValue);

    bool on_touch_began(engine::Touch& touch, engine::Event& event) override;
    void on_touch_moved(engine::Touch& touch, engine::Event& event) override;

protected:
    ~SliderMenu() override = default;

private:
    void notifyTarget();
    float valueAt(float fPos, float fMaxPos) const;

    float m_fMaxValue { 1.0f };
    float m_fMaxPosY { 1.0f };
    float m_fMaxPosX { 1.0f };
    bool m_bMoveByX { false };
    float m_fValue { 0.0f };
    float m_fTouchOffsetX { 0.0f };
    float m_fTouchOffsetY { 0.0f };
    engine::MenuItem* m_pControlItem { nullptr };
    Target m_kTarget;
};
