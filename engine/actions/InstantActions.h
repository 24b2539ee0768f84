#pragma once
// Instant actions: they act on their first step (or when a composite reaches them) and are done.
// Factories return autoreleased actions.

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

#include <functional>

namespace engine {

// Calls a function. The function may stop or remove its own target.
class CallFunc final : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> function) : m_function(std::move(function)) {}
    std::function<void()> m_function;
};

// Calls a function with the target node.
class CallFuncN final : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> function) : m_function(std::move(function)) {}
    std::function<void(Node*)> m_function;
};

// Removes the target from its parent, stopping its actions and schedules (the rest of a sequence
// that contains this step does not run).
class RemoveSelf final : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;

private:
    RemoveSelf() = default;
};

class Show final : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;

private:
    Show() = default;
};

class Hide final : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;

private:
    Hide() = default;
};

class ToggleVisibility final : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;

private:
    ToggleVisibility() = default;
};

// Sets the position.
class Place final : public ActionInstant {
public:
    static Place* create(Vec2 position);
    void update(float t) override;

private:
    explicit Place(Vec2 position) : m_position(position) {}
    Vec2 m_position;
};

} // namespace engine
