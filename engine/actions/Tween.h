#pragma once
// The one interpolation core of the property actions (move, scale, rotate, fade, progress, and
// custom ones such as a content-size tween): a start value and a delta, value = from + delta × t.
//
// PropertyTween<Traits> turns it into an interval action on one node property. Traits provide:
//   using Value;                                   // float or Vec2 (needs +, -, * float)
//   static Value get(const Node&);
//   static void set(Node&, Value);
//   static Value end_by(Value from, Value amount); // the end value of the "By" form
//   static Value delta_to(Value from, Value to);   // the way from start to end of the "To" form
//   static constexpr bool stackable;               // see below
// Stackable properties (position) keep what other actions or code did to the property while the
// tween runs: the change since the previous step is added to the start value, so two moves
// running together add up instead of fighting.

#include "engine/actions/Action.h"

namespace engine {

template<typename T>
struct Tween {
    T from {};
    T delta {};

    static Tween between(T start, T end) { return Tween { start, end - start }; }
    T at(float t) const { return from + delta * t; }
    T end() const { return from + delta; }
};

template<typename Traits>
class PropertyTween : public ActionInterval {
public:
    using Value = typename Traits::Value;
    enum class Mode { To, By };

    void start_with_target(Node* target) override
    {
        ActionInterval::start_with_target(target);
        Value from = Traits::get(*target);
        Value end = m_mode == Mode::To ? from + Traits::delta_to(from, m_amount) : Traits::end_by(from, m_amount);
        m_tween = Tween<Value>::between(from, end);
        m_previous = from;
    }

    void update(float t) override
    {
        Node* node = target();
        if (!node)
            return;
        if constexpr (Traits::stackable) {
            m_tween.from += Traits::get(*node) - m_previous;
            m_previous = m_tween.at(t);
            Traits::set(*node, m_previous);
        } else {
            Traits::set(*node, m_tween.at(t));
        }
    }

    Mode mode() const { return m_mode; }
    // The end value (To) or the amount (By) the action was created with.
    Value amount() const { return m_amount; }

protected:
    PropertyTween(float duration, Mode mode, Value amount) : ActionInterval(duration), m_mode(mode), m_amount(amount) {}

private:
    Mode m_mode;
    Value m_amount;
    Tween<Value> m_tween;
    Value m_previous {};
};

} // namespace engine
