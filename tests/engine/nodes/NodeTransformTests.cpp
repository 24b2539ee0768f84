/*
 * Checks where a node's content lands in the world, with y pointing up, as position, anchor,
 * scale, rotation and parents combine. Points are converted from node to world and back, and the
 * expected values can be worked out by hand. The last test applies the same transforms to hit
 * testing and to the bounding box.
 */
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

// Rotation goes through floating point, so coordinates are compared with a small tolerance instead
// of exactly.
void expect_near(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

} // namespace

TEST(NodeTransform, anchor_scale_and_clockwise_rotation_place_the_content)
{
    FrameDriver driver;
    Node* node = Node::create();
    driver.scene().add_child(node);
    node->set_content_size(100, 50);
    node->set_anchor_point({ 0.5f, 0.5f });
    node->set_position(200, 100);

    // The anchor sits at the position.
    expect_near(node->convert_to_world_space({ 50, 25 }), { 200, 100 });
    // The anchor is at (50, 25) in the content, so the corner lies that far left of and below the
    // position: 200 - 50 and 100 - 25.
    expect_near(node->convert_to_world_space({ 0, 0 }), { 150, 75 });

    node->set_scale(2.0f, 3.0f);
    // The top right corner is (50, 25) away from the anchor. Scaled by 2 and 3 that becomes (100,
    // 75), added to the position (200, 100).
    expect_near(node->convert_to_world_space({ 100, 50 }), { 300, 175 });

    // 90 degrees clockwise: the node's +x points down the screen, its +y points right.
    node->set_scale(1.0f);
    node->set_rotation(90.0f);
    // This point is 50 to the right of the anchor, which the turn makes 50 down: (200, 100 - 50).
    // The next one is 25 above the anchor and ends up 25 to the right.
    expect_near(node->convert_to_world_space({ 100, 25 }), { 200, 50 });
    expect_near(node->convert_to_world_space({ 50, 50 }), { 225, 100 });

    SCOPED_TRACE("world to node undoes node to world");
    expect_near(node->convert_to_node_space({ 200, 50 }), { 100, 25 });
    // The _ar form measures from the anchor instead of the corner, so the node's position maps to
    // zero.
    expect_near(node->convert_to_node_space_ar({ 200, 100 }), { 0, 0 });
}

TEST(NodeTransform, nested_transforms_compose_from_the_root)
{
    FrameDriver driver;
    Node* outer = Node::create();
    Node* inner = Node::create();
    driver.scene().add_child(outer);
    outer->add_child(inner);
    outer->set_position(100, 100);
    outer->set_scale(2.0f);
    inner->set_position(10, 20);
    // The inner position comes first: (1, 1) + (10, 20) = (11, 21). The outer scale doubles it to
    // (22, 42) and the outer position adds 100 to each.
    expect_near(inner->convert_to_world_space({ 1, 1 }), { 122, 142 });
    expect_near(inner->convert_to_node_space({ 122, 142 }), { 1, 1 });

    SCOPED_TRACE("a cached transform follows later changes");
    // Only the outer node changes, yet the inner one must give up its cached world transform too.
    // Its origin is now (10, 20) doubled.
    outer->set_position(0, 0);
    expect_near(inner->convert_to_world_space({ 0, 0 }), { 20, 40 });
}

TEST(NodeTransform, ignoring_the_anchor_puts_the_corner_at_the_position)
{
    FrameDriver driver;
    Node* node = Node::create();
    node->set_content_size(100, 100);
    node->set_anchor_point({ 0.5f, 0.5f });
    node->set_ignore_anchor_point_for_position(true);
    node->set_position(10, 10);
    driver.scene().add_child(node);
    expect_near(node->convert_to_world_space({ 0, 0 }), { 10, 10 });
    // Scale still turns around the anchor.
    node->set_scale(2.0f);
    expect_near(node->convert_to_world_space({ 50, 50 }), { 60, 60 });
    // The anchor point sits at 10 + 50 = 60 and stays there while the node grows. The corner, 50
    // away before, is now 100 away: 60 - 100 = -40.
    expect_near(node->convert_to_world_space({ 0, 0 }), { -40, -40 });

    SCOPED_TRACE("scenes and layers fill the window from its bottom-left corner");
    Layer* layer = Layer::create();
    driver.scene().add_child(layer);
    EXPECT_EQ(layer->content_size(), (Size { 1280, 720 }));
    expect_near(layer->convert_to_world_space({ 0, 0 }), { 0, 0 });
    expect_near(driver.scene().convert_to_world_space({ 1280, 720 }), { 1280, 720 });
}

TEST(NodeTransform, hit_test_and_bounding_box_use_the_content_rectangle)
{
    FrameDriver driver;
    Node* parent = Node::create();
    parent->set_position(100, 0);
    Node* node = Node::create();
    node->set_content_size(40, 20);
    node->set_position(10, 10);
    parent->add_child(node);
    driver.scene().add_child(parent);

    // With the parent at x 100 and the node at (10, 10), the content covers 110 to 150 across and
    // 10 to 30 up. Both corners on the edge count as hits, and one pixel beyond the left, right or
    // top edge is a miss.
    struct Case {
        Vec2 point;
        bool hit;
    };
    const Case cases[] = { { { 110, 10 }, true }, { { 150, 30 }, true }, { { 130, 20 }, true },
                           { { 109, 20 }, false }, { { 151, 20 }, false }, { { 130, 31 }, false } };
    for (const Case& c : cases)
        EXPECT_EQ(node->hit_test(c.point), c.hit) << c.point.x << "," << c.point.y;

    // The box is in the parent's coordinates, so its x is 10 although the node starts at 110 in
    // the world.
    EXPECT_EQ(node->bounding_box(), (Rect { 10, 10, 40, 20 }));
    node->set_rotation(90.0f);
    Rect box = node->bounding_box();
    // A quarter turn swaps the sides of the 40 by 20 content.
    EXPECT_NEAR(box.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 40.0f, 1e-3f);
}
