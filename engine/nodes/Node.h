#pragma once
// The node tree: the base of everything on screen.
//
// Sections: factories and lifecycle | tree | identity | transform | colour and opacity |
// schedules | actions | drawing | hooks for node kinds.
//
// Ownership: a parent retains its children (Ref); the parent link is a non-owning back-link.
// create() returns an autoreleased node: add it to a parent (or retain it) before the release
// pool drains at the end of the frame. A node owns its user object (retained) but not its user
// data pointer.
//
// Coordinates: engine points, origin bottom-left, y up; rotation in degrees, clockwise positive;
// the anchor point is normalised (0,0 bottom-left .. 1,1 top-right of the content size).
//
// Order: children are kept in insertion order (get_children, get_child_by_name, get_child_by_tag).
// Drawing and touch use a stable order by (local z order, arrival), where arrival is the time the
// child was added or last given a new z order; a node drawn later is on top.
//
// Running tree: a node is running while it is attached, through its ancestors, to the director's
// running scene. Outside the running tree its schedules, actions and event listeners are paused;
// they resume when it enters again.
//
// Re-entrancy: a node may remove itself (or be removed, or remove siblings) from inside any of its
// own callbacks: actions, schedules, touch handlers, on_enter / on_exit. Removal takes effect at
// once; the walk that called the callback keeps the node alive until the callback returns and
// skips nodes that left the tree meanwhile.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Forward.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whether a removed node also stops its actions and schedules for good (Yes), or only pauses
// them until it enters the running tree again (No).
enum class Cleanup { Yes, No };

class Node : public Ref {
public:
    static constexpr int invalid_tag = -1;

    // --- Factories and lifecycle -------------------------------------------------------------

    // A plain node (autoreleased): no size, draws nothing, a grouping and transform level.
    static Node* create();

    // Second construction step of the create() factories; a kind that overrides it calls the
    // base first. Returning false makes the factory release the object and return null.
    virtual bool init();

    // Called after the node entered the running tree (its children entered before it).
    virtual void on_enter();
    // Called once the whole tree entered (after on_enter of every node of the tree).
    virtual void on_enter_transition_did_finish();
    // Called before the node leaves the running tree (its children leave after it).
    virtual void on_exit();
    // Stops every action and schedule of the node and its subtree (removal with Cleanup::Yes).
    virtual void cleanup();

    bool is_running() const { return m_running; }

    // --- Tree --------------------------------------------------------------------------------

    // Appends `child` (which must have no parent) with the child's own local z order, or the
    // given one. Adding while the parent runs makes the child enter the running tree.
    void add_child(Node* child);
    void add_child(Node* child, int local_z_order);
    void add_child(Node* child, int local_z_order, int tag);
    void add_child(Node* child, int local_z_order, std::string_view name);

    // Removing a node that is not a child is a no-op.
    void remove_child(Node* child, Cleanup cleanup = Cleanup::Yes);
    void remove_child_by_tag(int tag, Cleanup cleanup = Cleanup::Yes);
    void remove_child_by_name(std::string_view name, Cleanup cleanup = Cleanup::Yes);
    void remove_all_children(Cleanup cleanup = Cleanup::Yes);
    void remove_from_parent(Cleanup cleanup = Cleanup::Yes);

    // Gives `child` a new local z order and a new arrival (it goes on top of its equals).
    void reorder_child(Node* child, int local_z_order);

    Node* get_parent() const { return m_parent; }
    // Insertion order. Holds the children's references: do not keep the pointers across frames.
    const std::vector<Node*>& get_children() const { return m_children; }
    std::size_t children_count() const { return m_children.size(); }
    // Children in draw order (stable by z order, then arrival); rebuilt only after a change.
    const std::vector<Node*>& sorted_children() const;
    // First direct child (insertion order) with that tag or name; null when none.
    Node* get_child_by_tag(int tag) const;
    Node* get_child_by_name(std::string_view name) const;
    // The scene at the root of this node's tree, or null.
    Scene* get_scene() const;
    // Whether `node` is this node or one of its ancestors.
    bool is_self_or_ancestor(const Node* node) const;

    // --- Identity ----------------------------------------------------------------------------

    int tag() const { return m_tag; }
    void set_tag(int tag) { m_tag = tag; }
    const std::string& name() const { return m_name; }
    void set_name(std::string_view name) { m_name = name; }

    // Retained by the node until replaced or the node is destroyed; null clears.
    void set_user_object(Ref* object);
    Ref* user_object() const { return m_user_object; }
    // Not owned.
    void set_user_data(void* data) { m_user_data = data; }
    void* user_data() const { return m_user_data; }

    // --- Transform ---------------------------------------------------------------------------

    Vec2 position() const { return m_position; }
    void set_position(Vec2 position);
    void set_position(float x, float y) { set_position(Vec2 { x, y }); }
    float position_x() const { return m_position.x; }
    float position_y() const { return m_position.y; }
    void set_position_x(float x) { set_position(Vec2 { x, m_position.y }); }
    void set_position_y(float y) { set_position(Vec2 { m_position.x, y }); }

    // Scale factors; 1 is natural size, negative mirrors.
    float scale_x() const { return m_scale_x; }
    float scale_y() const { return m_scale_y; }
    // The horizontal scale (meaningful when both are equal).
    float scale() const { return m_scale_x; }
    void set_scale(float scale) { set_scale(scale, scale); }
    void set_scale(float scale_x, float scale_y);
    void set_scale_x(float scale_x) { set_scale(scale_x, m_scale_y); }
    void set_scale_y(float scale_y) { set_scale(m_scale_x, scale_y); }

    // Degrees, clockwise positive.
    float rotation() const { return m_rotation; }
    void set_rotation(float degrees);

    // Normalised; the point of the content rectangle that sits at the position.
    Vec2 anchor_point() const { return m_anchor_point; }
    virtual void set_anchor_point(Vec2 anchor);
    // The anchor point in node points (anchor × content size).
    Vec2 anchor_point_in_points() const { return m_anchor_in_points; }
    // When on, the position places the bottom-left corner whatever the anchor (rotation and
    // scale still turn around the anchor). Scenes and layers switch it on.
    bool is_ignore_anchor_point_for_position() const { return m_ignore_anchor_for_position; }
    void set_ignore_anchor_point_for_position(bool ignore);

    // Node points, before scale.
    Size content_size() const { return m_content_size; }
    virtual void set_content_size(Size size);
    void set_content_size(float width, float height) { set_content_size(Size { width, height }); }

    // The content rectangle in the parent's coordinates (axis-aligned bounds after transform).
    Rect bounding_box() const;

    // node -> parent; cached until a transform property changes.
    const AffineTransform& node_to_parent_transform() const;
    AffineTransform parent_to_node_transform() const;
    // node -> world (the coordinates of the root of the tree, which are window points for the
    // running scene).
    AffineTransform node_to_world_transform() const;
    AffineTransform world_to_node_transform() const;
    Vec2 convert_to_node_space(Vec2 world_point) const;
    Vec2 convert_to_world_space(Vec2 node_point) const;
    // The same, measured from the anchor point instead of the bottom-left corner.
    Vec2 convert_to_node_space_ar(Vec2 world_point) const;
    Vec2 convert_to_world_space_ar(Vec2 node_point) const;

    // Whether the world point falls in the content rectangle (edges included).
    bool hit_test(Vec2 world_point) const;

    // --- Visibility, colour and opacity ------------------------------------------------------

    bool is_visible() const { return m_visible; }
    virtual void set_visible(bool visible);
    // Whether this node and every ancestor are visible.
    bool is_visible_in_tree() const;

    // Draw order among siblings: lower first (underneath); 0 by default.
    int local_z_order() const { return m_local_z_order; }
    void set_local_z_order(int local_z_order);

    // 0 (transparent) .. 255 (opaque). The displayed opacity is the node's own, multiplied by
    // the parent's displayed opacity when the parent cascades opacity.
    std::uint8_t opacity() const { return m_opacity; }
    virtual void set_opacity(std::uint8_t opacity);
    std::uint8_t displayed_opacity() const { return m_displayed_opacity; }
    bool is_cascade_opacity_enabled() const { return m_cascade_opacity; }
    void set_cascade_opacity_enabled(bool enabled);

    // Tint multiplied into what the node draws; white is none. Cascades like opacity.
    Color3B color() const { return m_color; }
    virtual void set_color(Color3B color);
    Color3B displayed_color() const { return m_displayed_color; }
    bool is_cascade_color_enabled() const { return m_cascade_color; }
    void set_cascade_color_enabled(bool enabled);

    // --- Schedules (Scheduler::main(), owner = this node) -------------------------------------

    // interval in seconds, 0 = every frame. Rescheduling a key replaces it. Paused while the
    // node is outside the running tree.
    void schedule(std::string_view key, Scheduler::Callback callback, float interval = 0.0f,
                  Scheduler::Repeat repeat = Scheduler::Repeat::Forever);
    // Runs once, `delay` seconds from now (at the first frame whose accumulated time reaches it).
    void schedule_once(std::string_view key, Scheduler::Callback callback, float delay);
    void unschedule(std::string_view key);
    void unschedule_all_callbacks();
    bool is_scheduled(std::string_view key) const;
    // Calls update(dt) every frame.
    void schedule_update();
    void unschedule_update();
    virtual void update(float dt);

    // Pauses or resumes the node's schedules, actions and event listeners (not its children's).
    // The tree does this on exit and enter.
    void pause();
    void resume();

    // --- Actions (ActionManager::main()) -----------------------------------------------------

    // Starts `action` on this node and returns it (the action manager retains it). An action
    // already running elsewhere is refused (null).
    Action* run_action(Action* action);
    void stop_all_actions();
    void stop_action(Action* action);
    // The first action with that tag, or every one.
    void stop_action_by_tag(int tag);
    void stop_all_actions_by_tag(int tag);
    Action* get_action_by_tag(int tag) const;
    bool has_running_action_with_tag(int tag) const { return get_action_by_tag(tag) != nullptr; }
    std::size_t number_of_running_actions() const;

    // --- Drawing -----------------------------------------------------------------------------

    // Draws the node itself in its own coordinates; `world` is its node-to-world transform and
    // already includes every ancestor. A plain node draws nothing.
    virtual void draw(Canvas& canvas, const AffineTransform& world);
    // Draws the subtree: children with z < 0, the node, then the other children, skipping
    // invisible subtrees. Kinds that clip or cache override it.
    virtual void visit(Canvas& canvas, const AffineTransform& parent_world);

    // --- Hooks for node kinds ----------------------------------------------------------------

    // Whether this node limits what its descendants show (and therefore where they can be
    // touched) to clip_contains().
    virtual bool clips_children() const { return false; }
    virtual bool clip_contains(Vec2 world_point) const { return hit_test(world_point); }

    // Public so that create_node<T>() can construct any kind; destruction is by release() only.
    Node();

protected:
    ~Node() override;

    // Called after the displayed colour or opacity changed (kinds that cache colours refresh).
    virtual void on_display_changed() {}

private:
    friend class Director;

    void insert_child(Node* child, int local_z_order);
    void detach_child(Node* child, std::size_t index, Cleanup cleanup);
    void enter_tree();
    void exit_tree();
    void notify_transition_finished();
    void mark_transform_dirty();
    void mark_order_dirty() { m_order_dirty = true; }
    void update_displayed_opacity(std::uint8_t parent_opacity);
    void update_displayed_color(Color3B parent_color);
    void refresh_displayed_from_parent();

    Node* m_parent { nullptr };
    std::vector<Node*> m_children; // retained, insertion order
    mutable std::vector<Node*> m_sorted_children; // same nodes in draw order
    mutable bool m_order_dirty { false };
    std::uint64_t m_arrival { 0 };

    int m_tag { invalid_tag };
    std::string m_name;
    Ref* m_user_object { nullptr };
    void* m_user_data { nullptr };

    Vec2 m_position;
    float m_scale_x { 1.0f };
    float m_scale_y { 1.0f };
    float m_rotation { 0.0f };
    Vec2 m_anchor_point;
    Vec2 m_anchor_in_points;
    Size m_content_size;
    bool m_ignore_anchor_for_position { false };
    mutable AffineTransform m_transform;
    mutable bool m_transform_dirty { true };

    bool m_visible { true };
    int m_local_z_order { 0 };
    std::uint8_t m_opacity { 255 };
    std::uint8_t m_displayed_opacity { 255 };
    bool m_cascade_opacity { false };
    Color3B m_color;
    Color3B m_displayed_color;
    bool m_cascade_color { false };

    bool m_running { false };
    bool m_exiting { false };
};

// The usual two-step factory: constructs T with `args`, runs its init(); on failure releases it
// and returns null, on success returns it autoreleased. Kinds with extra init steps write
// their own create() the same way.
template<typename T, typename... Args>
T* create_node(Args&&... args)
{
    T* node = new T(std::forward<Args>(args)...);
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

} // namespace engine
