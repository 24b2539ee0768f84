#pragma once
// What a progress action drives: a node that shows a percentage (the progress timer). The
// progress actions find it on their target with dynamic_cast; a target without it is reported
// and left alone.

namespace engine {

class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    // 0..100; values outside are the implementer's to clamp.
    virtual void set_percentage(float percentage) = 0;
    virtual float percentage() const = 0;
};

} // namespace engine
