/*
 * Keeps a tree of reference-counted nodes, in which a parent holds one reference to each child,
 * and carries lifecycle, placement and colour through it. insert_child links a child and then
 * brings it into the running tree; detach_child takes it out of the running tree, cleans it up if
 * asked and unlinks it last. Transforms and draw order are cached behind dirty flags and rebuilt
 * when read, while displayed colour and opacity are pushed down as soon as they change. Schedules,
 * actions and listeners live in shared managers under the node's address, paused or resumed as the
 * node leaves or enters the running tree.
 */
#include "engine/nodes/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Macros.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Sections: lifecycle | tree | identity | transform | colour and opacity | schedules | actions |
// drawing.

namespace engine {

namespace {

// Arrival stamps: strictly increasing, so (z, arrival) orders siblings totally and the draw sort
// is stable by construction.
std::uint64_t next_arrival()
{
    // One counter serves all parents, so the stamps among siblings may have gaps; only their order
    // matters.
    static std::uint64_t counter = 0;
    return ++counter;
}

// schedule_update() and unschedule_update() share this key, so unscheduling the update also hits a
// schedule that a caller made under the same name.
constexpr std::string_view update_key = "update";

} // namespace

// --- Lifecycle -------------------------------------------------------------------------------

Node::Node() = default;

Node::~Node()
{
    // Whatever still refers to this address goes now, so a node created later at the same address
    // starts clean. Actions are dropped without stop(): the derived parts are gone already.
    ActionManager::main().remove_all_actions_from_target(this, ActionManager::Notify::No);
    Scheduler::main().unschedule_all(this);
    EventDispatcher::main().remove_listeners_for_node(this);
    for (Node* child : m_children) {
        // A child may outlive its parent when someone else holds a reference, so its back pointer
        // is cleared before the release. No exit or cleanup callbacks run on this path.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_user_object)
        m_user_object->release();
}

Node* Node::create()
{
    return create_node<Node>();
}

bool Node::init()
{
    return true;
}

void Node::on_enter() { }

void Node::on_enter_transition_did_finish() { }

void Node::on_exit() { }

void Node::cleanup()
{
    // Stops what is scheduled or animated here and in the subtree. Listeners are left alone; the
    // destructor removes those.
    stop_all_actions();
    unschedule_all_callbacks();
    // A copy with references: a child's cleanup may remove children.
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children)
        child->cleanup();
}

// Children enter before on_enter() runs, so a node's on_enter() finds the subtree below it already
// running.
void Node::enter_tree()
{
    if (m_running)
        return;
    // Set before the children enter: insert_child reads this flag and itself enters a child that
    // is added meanwhile, which the copied list below does not contain.
    m_running = true;
    resume();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children) {
        // Skip children that an earlier sibling's on_enter removed, and stop when this node itself
        // left the tree meanwhile.
        if (!m_running)
            break;
        if (child->m_parent == this)
            child->enter_tree();
    }
    // False when a child's on_enter() took this node out of the tree; its own on_enter() is then
    // skipped.
    if (m_running)
        on_enter();
}

// Runs from the top down, the reverse of enter_tree: the node hears of it before its children do.
void Node::notify_transition_finished()
{
    if (!m_running)
        return;
    on_enter_transition_did_finish();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children) {
        if (!m_running)
            break;
        if (child->m_parent == this)
            child->notify_transition_finished();
    }
}

void Node::exit_tree()
{
    // A node removed from inside its own on_exit is already on its way out.
    if (!m_running || m_exiting)
        return;
    // m_running stays true until the children are out, so this second flag is what stops a nested
    // call.
    m_exiting = true;
    on_exit();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children) {
        if (child->m_parent == this)
            child->exit_tree();
    }
    // Comes after on_exit(), so that whatever on_exit() scheduled or started is paused as well.
    pause();
    m_running = false;
    m_exiting = false;
}

// --- Tree ------------------------------------------------------------------------------------

void Node::add_child(Node* child)
{
    ENGINE_FAIL_IF_VOID(!child, "NODE: no child to add to '%s'", m_name.c_str());
    // The child keeps the z order it was given before it had a parent.
    insert_child(child, child->m_local_z_order);
}

void Node::add_child(Node* child, int local_z_order)
{
    ENGINE_FAIL_IF_VOID(!child, "NODE: no child to add to '%s'", m_name.c_str());
    insert_child(child, local_z_order);
}

void Node::add_child(Node* child, int local_z_order, int tag)
{
    ENGINE_FAIL_IF_VOID(!child, "NODE: no child to add to '%s'", m_name.c_str());
    // Set before the insertion, so a lookup by tag already works from the child's on_enter().
    child->m_tag = tag;
    insert_child(child, local_z_order);
}

void Node::add_child(Node* child, int local_z_order, std::string_view name)
{
    ENGINE_FAIL_IF_VOID(!child, "NODE: no child to add to '%s'", m_name.c_str());
    child->m_name = name;
    insert_child(child, local_z_order);
}

void Node::insert_child(Node* child, int local_z_order)
{
    ENGINE_FAIL_IF_VOID(child->m_parent, "NODE: '%s' already has a parent ('%s')", child->m_name.c_str(),
                        child->m_parent->m_name.c_str());
    // A child that has a parent was refused above, so what this catches is a root being added to
    // itself or to one of its own descendants.
    ENGINE_FAIL_IF_VOID(is_self_or_ancestor(child), "NODE: adding '%s' under '%s' would make a cycle",
                        child->m_name.c_str(), m_name.c_str());
    // The parent's reference, given back by detach_child or by the destructor.
    child->retain();
    child->m_parent = this;
    child->m_local_z_order = local_z_order;
    child->m_arrival = next_arrival();
    m_children.push_back(child);
    mark_order_dirty();
    // Done before the child enters, so on_enter() already sees the inherited colour and opacity.
    child->refresh_displayed_from_parent();
    if (m_running) {
        child->enter_tree();
        if (child->m_parent == this)
            child->notify_transition_finished();
    }
}

void Node::detach_child(Node* child, std::size_t index, Cleanup cleanup)
{
    // Keep the child alive through its exit and cleanup callbacks.
    RefPtr<Node> keep(child);
    // Exit and cleanup come before the unlinking, so on_exit() can still reach the parent, and the
    // node's schedules and actions are still there.
    if (child->m_running)
        child->exit_tree();
    if (cleanup == Cleanup::Yes)
        child->cleanup();
    // Exit or cleanup callbacks may have removed the child already, or moved things around.
    if (child->m_parent != this)
        return;
    // The index may be stale: if a child at 2 removes its sibling at 0 in on_exit(), it now sits
    // at 1 and has to be searched for again.
    if (index >= m_children.size() || m_children[index] != child) {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end())
            return;
        index = static_cast<std::size_t>(it - m_children.begin());
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    mark_order_dirty();
    child->m_parent = nullptr;
    // With the parent gone, the child returns to its own colour and opacity.
    child->refresh_displayed_from_parent();
    // Gives back the reference taken in insert_child. If a callback had removed the child already,
    // the parent check above returned, so this cannot happen twice for one insertion.
    child->release();
}

void Node::remove_child(Node* child, Cleanup cleanup)
{
    if (!child || child->m_parent != this)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    detach_child(child, static_cast<std::size_t>(it - m_children.begin()), cleanup);
}

void Node::remove_child_by_tag(int tag, Cleanup cleanup)
{
    ENGINE_FAIL_IF_VOID(tag == invalid_tag, "NODE: invalid tag");
    // The first match in insertion order goes; others with the same tag stay.
    if (Node* child = get_child_by_tag(tag))
        remove_child(child, cleanup);
}

void Node::remove_child_by_name(std::string_view name, Cleanup cleanup)
{
    if (Node* child = get_child_by_name(name))
        remove_child(child, cleanup);
}

void Node::remove_all_children(Cleanup cleanup)
{
    // Children leave in insertion order; callbacks may add or remove others meanwhile, so take
    // the current ones and skip those that are gone.
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    // remove_child compares the parent again, and that is what skips the ones already gone.
    for (auto& child : children)
        remove_child(child.get(), cleanup);
}

void Node::remove_from_parent(Cleanup cleanup)
{
    if (m_parent)
        m_parent->remove_child(this, cleanup);
}

void Node::reorder_child(Node* child, int local_z_order)
{
    ENGINE_FAIL_IF_VOID(!child || child->m_parent != this, "NODE: '%s' is not a child of '%s'",
                        child ? child->m_name.c_str() : "(null)", m_name.c_str());
    child->m_local_z_order = local_z_order;
    // A fresh stamp puts the child in front of siblings with equal z: with stamps 1, 2 and 3 at z
    // 0, reordering the first to 0 gives it 4, so it is drawn last.
    child->m_arrival = next_arrival();
    mark_order_dirty();
}

const std::vector<Node*>& Node::sorted_children() const
{
    if (m_order_dirty) {
        m_order_dirty = false;
        // Sorts a copy, so m_children keeps insertion order for lookups, callbacks and removal.
        m_sorted_children = m_children;
        std::sort(m_sorted_children.begin(), m_sorted_children.end(), [](const Node* a, const Node* b) {
            if (a->m_local_z_order != b->m_local_z_order)
                return a->m_local_z_order < b->m_local_z_order;
            return a->m_arrival < b->m_arrival;
        });
    }
    // This is the cache itself. The next call after an add, remove or reorder rewrites it, so
    // don't hold the reference across such changes.
    return m_sorted_children;
}

Node* Node::get_child_by_tag(int tag) const
{
    ENGINE_FAIL_IF(tag == invalid_tag, nullptr, "NODE: invalid tag");
    for (Node* child : m_children) {
        if (child->m_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::get_child_by_name(std::string_view name) const
{
    for (Node* child : m_children) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

Scene* Node::get_scene() const
{
    const Node* root = this;
    while (root->m_parent)
        root = root->m_parent;
    // Null when the topmost node is not a Scene, as in a subtree that has not been added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

bool Node::is_self_or_ancestor(const Node* node) const
{
    for (const Node* n = this; n; n = n->m_parent) {
        if (n == node)
            return true;
    }
    return false;
}

// --- Identity --------------------------------------------------------------------------------

void Node::set_user_object(Ref* object)
{
    if (object == m_user_object)
        return;
    if (object)
        object->retain();
    // The member is switched before the release, so code run by the old object's destructor
    // already finds the new one.
    Ref* old = std::exchange(m_user_object, object);
    if (old)
        old->release();
}

// --- Transform -------------------------------------------------------------------------------

void Node::mark_transform_dirty()
{
    // Children need no mark: their cached transforms are relative to this node, and world
    // transforms are computed on request.
    m_transform_dirty = true;
}

void Node::set_position(Vec2 position)
{
    if (position == m_position)
        return;
    m_position = position;
    mark_transform_dirty();
}

void Node::set_scale(float scale_x, float scale_y)
{
    if (scale_x == m_scale_x && scale_y == m_scale_y)
        return;
    m_scale_x = scale_x;
    m_scale_y = scale_y;
    mark_transform_dirty();
}

void Node::set_rotation(float degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    mark_transform_dirty();
}

void Node::set_anchor_point(Vec2 anchor)
{
    if (anchor == m_anchor_point)
        return;
    m_anchor_point = anchor;
    // Depends on both the anchor and the size, so set_content_size computes it again too.
    m_anchor_in_points = { anchor.x * m_content_size.width, anchor.y * m_content_size.height };
    mark_transform_dirty();
}

void Node::set_ignore_anchor_point_for_position(bool ignore)
{
    if (ignore == m_ignore_anchor_for_position)
        return;
    m_ignore_anchor_for_position = ignore;
    mark_transform_dirty();
}

void Node::set_content_size(Size size)
{
    if (size == m_content_size)
        return;
    m_content_size = size;
    m_anchor_in_points = { m_anchor_point.x * size.width, m_anchor_point.y * size.height };
    mark_transform_dirty();
}

const AffineTransform& Node::node_to_parent_transform() const
{
    if (m_transform_dirty) {
        m_transform_dirty = false;
        // translate(position) * rotate(clockwise) * scale * translate(-anchor)
        Vec2 origin = m_position;
        // Adds back what the anchor subtracts below. For size 100 x 50, anchor (0.5, 0.5) and
        // position (10, 20), an unrotated, unscaled node has its corner at (-40, -5) normally and
        // at (10, 20) here. Rotation and scale still turn about the anchor.
        if (m_ignore_anchor_for_position)
            origin += m_anchor_in_points;
        float radians = m_rotation * std::numbers::pi_v<float> / 180.0f;
        float c = 1.0f;
        float s = 0.0f;
        if (m_rotation != 0.0f) {
            c = std::cos(radians);
            s = std::sin(radians);
        }
        AffineTransform t;
        // The signs make positive degrees turn clockwise with y pointing up: at 90 degrees, (1, 0)
        // goes to (0, -1).
        t.a = c * m_scale_x;
        t.b = -s * m_scale_x;
        t.c = s * m_scale_y;
        t.d = c * m_scale_y;
        Vec2 ap = m_anchor_in_points;
        // Chosen so that the anchor point maps exactly onto origin, whatever the rotation and
        // scale.
        t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
        t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
        m_transform = t;
    }
    return m_transform;
}

AffineTransform Node::parent_to_node_transform() const
{
    return node_to_parent_transform().inverted();
}

AffineTransform Node::node_to_world_transform() const
{
    // Climbs to the root, applying each parent's transform after the result so far. Nothing is
    // cached, so the cost grows with depth on each call.
    AffineTransform t = node_to_parent_transform();
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->node_to_parent_transform().after(t);
    return t;
}

AffineTransform Node::world_to_node_transform() const
{
    return node_to_world_transform().inverted();
}

Vec2 Node::convert_to_node_space(Vec2 world_point) const
{
    return world_to_node_transform().apply(world_point);
}

Vec2 Node::convert_to_world_space(Vec2 node_point) const
{
    return node_to_world_transform().apply(node_point);
}

Vec2 Node::convert_to_node_space_ar(Vec2 world_point) const
{
    // Measured from the anchor instead of the corner: with size 100 x 50 and anchor (0.5, 0.5),
    // the node's middle gives (0, 0), not (50, 25).
    return convert_to_node_space(world_point) - m_anchor_in_points;
}

Vec2 Node::convert_to_world_space_ar(Vec2 node_point) const
{
    return convert_to_world_space(node_point + m_anchor_in_points);
}

Rect Node::bounding_box() const
{
    // The box is in the parent's space and leaves children out. All four corners are needed
    // because rotation can make any of them the extreme: 100 x 50 turned by 90 degrees gives 50 x
    // 100.
    const AffineTransform& t = node_to_parent_transform();
    Vec2 corners[4] = { t.apply({ 0, 0 }), t.apply({ m_content_size.width, 0 }),
                        t.apply({ 0, m_content_size.height }), t.apply({ m_content_size.width, m_content_size.height }) };
    float min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
    for (const Vec2& p : corners) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    return Rect(min_x, min_y, max_x - min_x, max_y - min_y);
}

bool Node::hit_test(Vec2 world_point) const
{
    // Testing in node space lets a plain rectangle serve for rotated and scaled nodes. Visibility
    // is not considered here; callers such as Menu check it themselves.
    Vec2 local = convert_to_node_space(world_point);
    return Rect(0, 0, m_content_size.width, m_content_size.height).contains(local);
}

// --- Visibility, colour and opacity ----------------------------------------------------------

void Node::set_visible(bool visible)
{
    m_visible = visible;
}

bool Node::is_visible_in_tree() const
{
    // One hidden ancestor is enough, matching visit(), which skips the whole subtree of a hidden
    // node.
    for (const Node* n = this; n; n = n->m_parent) {
        if (!n->m_visible)
            return false;
    }
    return true;
}

void Node::set_local_z_order(int local_z_order)
{
    if (local_z_order == m_local_z_order)
        return;
    if (m_parent) {
        // The parent has to do it, since its cached draw order becomes stale.
        m_parent->reorder_child(this, local_z_order);
        return;
    }
    m_local_z_order = local_z_order;
}

void Node::set_opacity(std::uint8_t opacity)
{
    // The node's own value is kept apart from the displayed one, so later changes above start from
    // it again and rounding does not build up.
    m_opacity = opacity;
    std::uint8_t parent_opacity = 255;
    if (m_parent && m_parent->m_cascade_opacity)
        parent_opacity = m_parent->m_displayed_opacity;
    update_displayed_opacity(parent_opacity);
}

void Node::update_displayed_opacity(std::uint8_t parent_opacity)
{
    // 255 acts as the factor one. Opacity 128 under a parent's 128 gives 16384 / 255 = 64, rounded
    // down; the product is an int, so it does not overflow.
    auto displayed = static_cast<std::uint8_t>(m_opacity * parent_opacity / 255);
    bool changed = displayed != m_displayed_opacity;
    m_displayed_opacity = displayed;
    if (changed)
        on_display_changed();
    // Children are updated even if this node's displayed value stayed the same.
    if (m_cascade_opacity) {
        for (Node* child : m_children)
            child->update_displayed_opacity(m_displayed_opacity);
    }
}

void Node::set_cascade_opacity_enabled(bool enabled)
{
    if (enabled == m_cascade_opacity)
        return;
    m_cascade_opacity = enabled;
    // Switching off passes 255, which returns the children to their own opacity; this node's
    // displayed value does not change.
    std::uint8_t pass_down = enabled ? m_displayed_opacity : 255;
    for (Node* child : m_children)
        child->update_displayed_opacity(pass_down);
}

void Node::set_color(Color3B color)
{
    m_color = color;
    Color3B parent_color = Color3B::white();
    if (m_parent && m_parent->m_cascade_color)
        parent_color = m_parent->m_displayed_color;
    update_displayed_color(parent_color);
}

void Node::update_displayed_color(Color3B parent_color)
{
    // Each channel is scaled on its own: red 200 under a parent's 128 gives 100. White leaves a
    // colour unchanged.
    Color3B displayed { static_cast<std::uint8_t>(m_color.r * parent_color.r / 255),
                        static_cast<std::uint8_t>(m_color.g * parent_color.g / 255),
                        static_cast<std::uint8_t>(m_color.b * parent_color.b / 255) };
    bool changed = !(displayed == m_displayed_color);
    m_displayed_color = displayed;
    if (changed)
        on_display_changed();
    if (m_cascade_color) {
        for (Node* child : m_children)
            child->update_displayed_color(m_displayed_color);
    }
}

void Node::set_cascade_color_enabled(bool enabled)
{
    if (enabled == m_cascade_color)
        return;
    m_cascade_color = enabled;
    Color3B pass_down = enabled ? m_displayed_color : Color3B::white();
    for (Node* child : m_children)
        child->update_displayed_color(pass_down);
}

// Used on both attaching and detaching. Without a parent, or with cascading off, the neutral 255
// and white bring back the node's own values.
void Node::refresh_displayed_from_parent()
{
    bool cascade_opacity = m_parent && m_parent->m_cascade_opacity;
    bool cascade_color = m_parent && m_parent->m_cascade_color;
    update_displayed_opacity(cascade_opacity ? m_parent->m_displayed_opacity : 255);
    update_displayed_color(cascade_color ? m_parent->m_displayed_color : Color3B::white());
}

// --- Schedules -------------------------------------------------------------------------------

void Node::schedule(std::string_view key, Scheduler::Callback callback, float interval, Scheduler::Repeat repeat)
{
    Scheduler& scheduler = Scheduler::main();
    // The callback may remove this node and drop its last reference: keep it alive until the
    // callback returns.
    scheduler.schedule(
        this, key,
        [this, callback = std::move(callback)](float dt) {
            RefPtr<Node> keep(this);
            callback(dt);
        },
        interval, repeat);
    // A schedule made outside the running tree waits until enter_tree resumes the node.
    if (!m_running)
        scheduler.pause_owner(this);
}

void Node::schedule_once(std::string_view key, Scheduler::Callback callback, float delay)
{
    schedule(key, std::move(callback), delay, Scheduler::Repeat::Once);
}

void Node::unschedule(std::string_view key)
{
    Scheduler::main().unschedule(this, key);
}

void Node::unschedule_all_callbacks()
{
    Scheduler::main().unschedule_all(this);
    // unschedule_all forgets the pause; a node outside the tree stays paused for later schedules.
    if (!m_running)
        Scheduler::main().pause_owner(this);
}

bool Node::is_scheduled(std::string_view key) const
{
    return Scheduler::main().is_scheduled(this, key);
}

void Node::schedule_update()
{
    // The lambda calls the virtual update(), so a derived class only has to override it.
    schedule(update_key, [this](float dt) { update(dt); });
}

void Node::unschedule_update()
{
    unschedule(update_key);
}

void Node::update(float) { }

// Affects this node alone, not its children; enter_tree and exit_tree reach those one by one.
// Entering the tree resumes the node, so a pause set by hand does not outlast that.
void Node::pause()
{
    Scheduler::main().pause_owner(this);
    ActionManager::main().pause_target(this);
    EventDispatcher::main().pause_listeners_for_node(this);
}

void Node::resume()
{
    Scheduler::main().resume_owner(this);
    ActionManager::main().resume_target(this);
    EventDispatcher::main().resume_listeners_for_node(this);
}

// --- Actions ---------------------------------------------------------------------------------

Action* Node::run_action(Action* action)
{
    ENGINE_FAIL_IF(!action, nullptr, "NODE: no action to run on '%s'", m_name.c_str());
    // Outside the running tree the action is added paused and starts moving when the node enters.
    // Null means the manager did not take it.
    bool added = ActionManager::main().add_action(
        action, this, m_running ? ActionManager::StartPaused::No : ActionManager::StartPaused::Yes);
    return added ? action : nullptr;
}

void Node::stop_all_actions()
{
    ActionManager::main().remove_all_actions_from_target(this);
}

void Node::stop_action(Action* action)
{
    ActionManager::main().remove_action(action);
}

void Node::stop_action_by_tag(int tag)
{
    ActionManager::main().remove_action_by_tag(tag, this);
}

void Node::stop_all_actions_by_tag(int tag)
{
    ActionManager::main().remove_all_actions_by_tag(tag, this);
}

Action* Node::get_action_by_tag(int tag) const
{
    return ActionManager::main().get_action_by_tag(tag, this);
}

std::size_t Node::number_of_running_actions() const
{
    return ActionManager::main().number_of_running_actions_in_target(this);
}

// --- Drawing ---------------------------------------------------------------------------------

void Node::draw(Canvas&, const AffineTransform&) { }

void Node::visit(Canvas& canvas, const AffineTransform& parent_world)
{
    if (!m_visible)
        return;
    // The parent's world transform is handed down, so drawing does not climb the tree again for
    // each node.
    AffineTransform world = parent_world.after(node_to_parent_transform());
    const auto& children = sorted_children();
    // The list is sorted by z, so the negative ones come first and the second loop goes on from
    // the same i. Children at -1, 0 and 2 are drawn as -1, this node, 0, 2.
    std::size_t i = 0;
    for (; i < children.size() && children[i]->m_local_z_order < 0; ++i)
        children[i]->visit(canvas, world);
    draw(canvas, world);
    for (; i < children.size(); ++i)
        children[i]->visit(canvas, world);
}

} // namespace engine
