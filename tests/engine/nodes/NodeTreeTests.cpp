/*
 * Checks the tree of nodes: the order of drawing, lookups, refused additions, ownership and the
 * passing down of opacity and colour. Probe nodes write their names to a shared list when drawn,
 * so a frame leaves its drawing order behind as text. Children have two orders, insertion for
 * lookups and listing, and z with arrival for drawing, and changing one must leave the other
 * alone. Lifetime checks depend on a frame draining the release pool, after which only the tree
 * and explicit references keep a node.
 */
#include "engine/nodes/Canvas.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

// Records its name in the shared draw log when drawn.
class DrawProbe final : public Node {
public:
    static DrawProbe* create(std::string name, std::vector<std::string>& log)
    {
        auto* probe = create_node<DrawProbe>(log);
        probe->set_name(name);
        return probe;
    }
    explicit DrawProbe(std::vector<std::string>& log) : m_log(log) {}
    void draw(Canvas&, const AffineTransform&) override { m_log.push_back(name()); }

private:
    // Held by reference, so the list must exist for as long as frames draw this probe.
    std::vector<std::string>& m_log;
};

// Adds one to an outside counter when destroyed, so the counter can still be read after the object
// is gone.
class Counted final : public Ref {
public:
    explicit Counted(int& destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

} // namespace

TEST(NodeTree, draw_order_is_stable_by_z_then_arrival_and_children_keep_insertion_order)
{
    FrameDriver driver;
    std::vector<std::string> drawn;
    Node* root = DrawProbe::create("root", drawn);
    driver.scene().add_child(root);
    // Several equal z values: ties must keep arrival order, which a non-stable sort would break.
    struct Entry {
        const char* name;
        int z;
    };
    // Negative z is drawn before the parent itself, which gives d, g, root. Then come b and e at
    // 0, and a, c and f at 1, each group in order of arrival.
    const Entry entries[] = { { "a", 1 }, { "b", 0 }, { "c", 1 }, { "d", -1 }, { "e", 0 }, { "f", 1 }, { "g", -1 } };
    for (const Entry& entry : entries)
        root->add_child(DrawProbe::create(entry.name, drawn), entry.z);

    driver.run_frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string> { "d", "g", "root", "b", "e", "a", "c", "f" }));

    // Drawing has sorted the children by now, and the list handed out must still be in insertion
    // order.
    std::vector<std::string> insertion;
    for (Node* child : root->get_children())
        insertion.push_back(child->name());
    EXPECT_EQ(insertion, (std::vector<std::string> { "a", "b", "c", "d", "e", "f", "g" }));

    SCOPED_TRACE("a new z order puts the child on top of its equals; an unchanged one changes nothing");
    // Moving a to 0 places it behind b and e, which happens to give the same sequence as before.
    // Setting c to the 1 it already has must not count as a new arrival, or c would be drawn after
    // f.
    root->get_child_by_name("a")->set_local_z_order(0);
    root->get_child_by_name("c")->set_local_z_order(1);
    drawn.clear();
    driver.run_frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string> { "d", "g", "root", "b", "e", "a", "c", "f" }));
    // Unlike set_local_z_order, reorder_child counts as a new arrival even when z stays the same,
    // so b moves behind e and a.
    root->reorder_child(root->get_child_by_name("b"), 0);
    drawn.clear();
    driver.run_frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string> { "d", "g", "root", "e", "a", "b", "c", "f" }));
}

TEST(NodeTree, invisible_subtrees_are_not_drawn)
{
    FrameDriver driver;
    std::vector<std::string> drawn;
    Node* parent = DrawProbe::create("parent", drawn);
    parent->add_child(DrawProbe::create("child", drawn));
    driver.scene().add_child(parent);
    // The child's own flag stays visible; hiding the parent is enough to keep both out of the
    // frame.
    parent->set_visible(false);
    driver.run_frames(1);
    EXPECT_TRUE(drawn.empty());
    parent->set_visible(true);
    driver.run_frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string> { "parent", "child" }));
}

TEST(NodeTree, lookups_find_the_first_child_in_insertion_order)
{
    FrameDriver driver;
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    // The z values are opposed to the insertion order: a lookup that followed the drawing order
    // would return the second node.
    parent->add_child(first, 5, "twin");
    parent->add_child(second, -5, "twin");
    first->set_tag(7);
    second->set_tag(7);
    EXPECT_EQ(parent->get_child_by_name("twin"), first);
    EXPECT_EQ(parent->get_child_by_tag(7), first);
    EXPECT_EQ(parent->get_child_by_name("nobody"), nullptr);
    // Removes just the first match, so the same tag then finds the second node.
    parent->remove_child_by_tag(7);
    EXPECT_EQ(parent->get_child_by_tag(7), second);
    driver.run_frames(1); // drains the pool: the parent was never attached
}

TEST(NodeTree, bad_additions_are_refused_and_logged)
{
    FrameDriver driver;
    // Collects the log lines of the refusals below. Each of the three must add exactly one and
    // leave the tree as it was.
    LogCapture quiet;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->add_child(child);
    Node* other = Node::create();
    other->add_child(child); // already has a parent
    EXPECT_EQ(child->get_parent(), parent);
    // Accepting this would make the two nodes retain each other, and neither could ever be
    // destroyed.
    child->add_child(parent); // a cycle
    EXPECT_EQ(parent->get_parent(), nullptr);
    parent->add_child(nullptr);
    EXPECT_EQ(parent->children_count(), 1u);
    EXPECT_EQ(quiet.count("NODE:"), 3u);
}

TEST(NodeTree, parent_retains_children_and_node_owns_its_user_object)
{
    FrameDriver driver;
    int destroyed = 0;
    WeakPtr<Node> weak_child;
    {
        RefPtr<Node> parent = Node::create();
        Node* child = Node::create();
        weak_child = child;
        parent->add_child(child);
        // A new object starts with one reference, and set_user_object adds the node's own.
        // Releasing the first leaves the node as sole owner.
        auto* object = new Counted(destroyed);
        child->set_user_object(object);
        object->release(); // the node's reference is the only one now
        // User data is a bare pointer that the node only hands back, here simply an address to
        // compare.
        child->set_user_data(&destroyed);
        driver.run_frames(1); // the pool drains: only the tree holds the child
        ASSERT_TRUE(weak_child);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(child->user_data(), &destroyed);

        auto* replacement = new Counted(destroyed);
        // Setting another object releases the old one at once, which brings the count to 1.
        child->set_user_object(replacement);
        replacement->release();
        EXPECT_EQ(destroyed, 1);
    }
    // The block's end drops the last reference to the parent, which takes the child and then the
    // replacement object with it, so the count reaches 2.
    EXPECT_FALSE(weak_child);
    EXPECT_EQ(destroyed, 2);
}

TEST(NodeTree, opacity_and_colour_cascade_only_through_parents_that_cascade)
{
    FrameDriver driver;
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->add_child(child);
    child->add_child(grandchild);
    driver.scene().add_child(parent);

    parent->set_opacity(128);
    EXPECT_EQ(child->displayed_opacity(), 255); // no cascade yet
    parent->set_cascade_opacity_enabled(true);
    EXPECT_EQ(child->displayed_opacity(), 128);
    EXPECT_EQ(grandchild->displayed_opacity(), 255); // the child does not cascade
    // A node passes its opacity down only if its own switch is on, so the grandchild needs both
    // levels to cascade.
    child->set_cascade_opacity_enabled(true);
    child->set_opacity(128);
    // Opacities multiply as fractions of 255: 128 x 128 / 255 is 64.25, stored as 64. The
    // grandchild's own 255 leaves that value unchanged.
    EXPECT_EQ(child->displayed_opacity(), 64);
    EXPECT_EQ(grandchild->displayed_opacity(), 64);

    SCOPED_TRACE("a node added under a cascading parent takes the parent's opacity, and loses it on removal");
    Node* late = Node::create();
    parent->add_child(late);
    EXPECT_EQ(late->displayed_opacity(), 128);
    // The node's own opacity was 255 all along. Only the displayed value depended on the parent,
    // so it returns to 255.
    late->remove_from_parent(Cleanup::No);
    EXPECT_EQ(late->displayed_opacity(), 255);

    parent->set_cascade_color_enabled(true);
    parent->set_color({ 255, 0, 128 });
    child->set_color({ 128, 255, 255 });
    // Colours multiply per channel in the same way: 255 x 128 / 255 = 128, 0 x 255 / 255 = 0 and
    // 128 x 255 / 255 = 128. The child's own colour keeps the value it was given.
    EXPECT_EQ(child->displayed_color(), (Color3B { 128, 0, 128 }));
    EXPECT_EQ(child->color(), (Color3B { 128, 255, 255 }));
}
