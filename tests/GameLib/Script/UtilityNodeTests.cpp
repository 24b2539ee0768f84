/*
 * Checks the node helpers for scaling, visibility, touch and offsets against a small parent and
 * child pair whose geometry can be worked out by hand. The parent's offset and the child's anchor
 * and scale all differ from their defaults, so a helper that ignores one of them gives a wrong
 * number. Helpers that are handed a null node are expected to do nothing or answer false.
 */
#include "GameLib/Game/Script/UtilityNode.h"

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <gtest/gtest.h>

namespace {

// A parent at (10, 0) holding a 40 x 20 node placed by its centre at (100, 100), scaled by 2.
class NodeHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = engine::Node::create();
        // Keeps the parent alive for the whole test; the child is not retained here and lives
        // through its parent.
        m_root->retain();
        m_root->set_position(10, 0);
        m_node = engine::Node::create();
        m_node->set_content_size(40, 20);
        m_node->set_anchor_point({ 0.5f, 0.5f });
        m_node->set_position(100, 100);
        m_node->set_scale(2.0f);
        m_root->add_child(m_node);
    }
    void TearDown() override
    {
        m_root->release();
        // Draining after the release lets go of the references that create() left in the pool, so
        // no nodes pass into the next test.
        engine::ReleasePool::current().drain();
    }

    engine::Node* m_root { nullptr };
    engine::Node* m_node { nullptr };
};

} // namespace

TEST_F(NodeHelperTest, scale_by_size_stretches_each_axis_and_keeps_an_empty_one)
{
    // The scale is set, not multiplied: 80 / 40 = 2 and 10 / 20 = 0.5, whatever the earlier scale
    // of 2.
    utility::setSpriteScaleBySize(m_node, { 80, 10 });
    EXPECT_FLOAT_EQ(m_node->scale_x(), 2.0f);
    EXPECT_FLOAT_EQ(m_node->scale_y(), 0.5f);

    // A width of 0 cannot be divided by, so the x scale keeps its 2, while y becomes 40 / 20 = 2.
    m_node->set_content_size(0, 20);
    utility::setSpriteScaleBySize(m_node, { 80, 40 });
    EXPECT_FLOAT_EQ(m_node->scale_x(), 2.0f);
    EXPECT_FLOAT_EQ(m_node->scale_y(), 2.0f);
    utility::setSpriteScaleBySize(nullptr, { 1, 1 });
}

TEST_F(NodeHelperTest, all_visible_needs_every_ancestor)
{
    EXPECT_TRUE(utility::isAllVisible(m_node));
    m_root->set_visible(false);
    EXPECT_FALSE(utility::isAllVisible(m_node));
    // The node's own flag counts too, not just those of its ancestors.
    EXPECT_FALSE(utility::isAllVisible(m_root));
    m_root->set_visible(true);
    m_node->set_visible(false);
    EXPECT_FALSE(utility::isAllVisible(m_node));
    EXPECT_TRUE(utility::isAllVisible(m_root));
    EXPECT_FALSE(utility::isAllVisible(nullptr));
}

TEST_F(NodeHelperTest, touch_test_uses_the_nodes_own_content_rectangle)
{
    // World bounds: x 70..150, y 80..120.
    struct Case {
        engine::Point point;
        bool inside;
    };
    // The centre is at 10 + 100 = 110 across and 100 up, with half sizes 40 and 20 after scaling.
    // The corner (150, 120) counts as inside, so the edges belong to the rectangle.
    const Case cases[] = {
        { { 71, 81 }, true }, { { 150, 120 }, true }, { { 69, 100 }, false }, { { 151, 100 }, false }, { { 110, 79 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(utility::IsSpriteInTouch(c.point, m_node), c.inside) << c.point.x << "," << c.point.y;

    // Turned a quarter clockwise: x 90..130, y 60..140.
    m_node->set_rotation(90.0f);
    // This point lay below the unrotated rectangle, and the next one lay inside it; the turn swaps
    // both answers.
    EXPECT_TRUE(utility::IsSpriteInTouch({ 95, 65 }, m_node));
    EXPECT_FALSE(utility::IsSpriteInTouch({ 75, 100 }, m_node));
    EXPECT_FALSE(utility::IsSpriteInTouch({ 95, 65 }, nullptr));
}

TEST_F(NodeHelperTest, offset_goes_through_the_node_to_parent_transform)
{
    // The anchor (20, 10) sits at the position; offsets are scaled around it.
    engine::Point in_parent = utility::getOffectParentPos(m_node, { 10, 5 });
    // 100 + (10 - 20) * 2 = 80, and y is 100 + (5 - 10) * 2 = 90. The parent's own offset of 10 is
    // not added, because the result is in the parent's space.
    EXPECT_FLOAT_EQ(in_parent.x, 80.0f);
    EXPECT_FLOAT_EQ(in_parent.y, 90.0f);
    m_node->set_anchor_point({ 0, 0 });
    in_parent = utility::getOffectParentPos(m_node, { 10, 5 });
    // With the anchor at the corner nothing is subtracted: 100 + 10 * 2 = 120 and 100 + 5 * 2 =
    // 110.
    EXPECT_FLOAT_EQ(in_parent.x, 120.0f);
    EXPECT_FLOAT_EQ(in_parent.y, 110.0f);
}
