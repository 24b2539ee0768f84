// List view layout: where items go for each direction, gravity and margin, and how the inner
// container and the scroll offset follow.

#include "KindsTestSupport.h"

#include "engine/nodes/ui/ListView.h"

#include <vector>

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::ui::ListView;
using namespace kinds_test;

namespace {

// An item of a given size with its anchor at its centre (as widgets have it).
Node* item_of(float w, float h, Vec2 anchor = { 0.5f, 0.5f })
{
    Node* node = Node::create();
    node->set_content_size({ w, h });
    node->set_anchor_point(anchor);
    return node;
}

struct LayoutCase {
    const char* name;
    ListView::Direction direction;
    ListView::Gravity gravity;
    float margin;
    std::vector<Vec2> positions; // of the items' anchors, in the inner container
    Size inner;
};

} // namespace

class ListViewLayout : public KindsTest, public ::testing::WithParamInterface<LayoutCase> {};

// A 200 x 100 view with items 100 x 30, 60 x 40 and 80 x 50 (centre anchors).
TEST_P(ListViewLayout, places_items_by_direction_gravity_and_margin)
{
    const LayoutCase& c = GetParam();
    RefPtr<ListView> list = ListView::create();
    list->set_content_size({ 200, 100 });
    list->set_direction(c.direction);
    list->set_gravity(c.gravity);
    list->set_items_margin(c.margin);
    list->push_back_custom_item(item_of(100, 30));
    list->push_back_custom_item(item_of(60, 40));
    list->push_back_custom_item(item_of(80, 50));
    EXPECT_TRUE(list->is_layout_dirty());
    list->do_layout();
    EXPECT_FALSE(list->is_layout_dirty());
    ASSERT_EQ(list->item_count(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->position(), c.positions[i]) << c.name << " item " << i;
    EXPECT_EQ(list->inner_container_size(), c.inner) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewLayout,
    ::testing::Values(
        // Vertical: from the top of a 120 (+ margins) high container, across by gravity.
        LayoutCase { "vertical_left", ListView::Direction::Vertical, ListView::Gravity::Left, 0,
                     { { 50, 105 }, { 30, 70 }, { 40, 25 } }, { 200, 120 } },
        LayoutCase { "vertical_right_margin", ListView::Direction::Vertical, ListView::Gravity::Right, 5,
                     { { 150, 115 }, { 170, 75 }, { 160, 25 } }, { 200, 130 } },
        LayoutCase { "vertical_centre", ListView::Direction::Vertical, ListView::Gravity::CenterHorizontal, 0,
                     { { 100, 105 }, { 100, 70 }, { 100, 25 } }, { 200, 120 } },
        // The default (centre vertical) is not a horizontal gravity: items go left.
        LayoutCase { "vertical_default", ListView::Direction::Vertical, ListView::Gravity::CenterVertical, 0,
                     { { 50, 105 }, { 30, 70 }, { 40, 25 } }, { 200, 120 } },
        // Horizontal: from the left, 240 (+ margins) wide, across by gravity.
        LayoutCase { "horizontal_top", ListView::Direction::Horizontal, ListView::Gravity::Top, 10,
                     { { 50, 85 }, { 140, 80 }, { 220, 75 } }, { 260, 100 } },
        LayoutCase { "horizontal_bottom", ListView::Direction::Horizontal, ListView::Gravity::Bottom, 0,
                     { { 50, 15 }, { 130, 20 }, { 200, 25 } }, { 240, 100 } },
        LayoutCase { "horizontal_centre", ListView::Direction::Horizontal, ListView::Gravity::CenterVertical, 0,
                     { { 50, 50 }, { 130, 50 }, { 200, 50 } }, { 240, 100 } }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class ListViewItems : public KindsTest {};

TEST_F(ListViewItems, short_lists_fill_the_view_from_the_top)
{
    RefPtr<ListView> list = ListView::create();
    list->set_content_size({ 100, 300 });
    list->push_back_custom_item(item_of(100, 50, { 0, 0 }));
    list->do_layout();
    EXPECT_EQ(list->inner_container_size(), Size(100, 300));
    EXPECT_EQ(list->item(0)->position(), Vec2(0, 250));
    EXPECT_EQ(list->max_scroll_offset(), 0.0f);
}

TEST_F(ListViewItems, insert_remove_and_departed_items)
{
    RefPtr<ListView> list = ListView::create();
    list->set_content_size({ 100, 100 });
    Node* a = item_of(10, 10);
    Node* b = item_of(10, 10);
    Node* c = item_of(10, 10);
    list->push_back_custom_item(a);
    list->push_back_custom_item(c);
    list->insert_custom_item(b, 1);
    list->insert_custom_item(item_of(10, 10), 99); // past the end: appended
    EXPECT_EQ(list->items(), (std::vector<Node*> { a, b, c, list->item(3) }));
    EXPECT_EQ(list->index_of(b), 1);
    EXPECT_EQ(list->index_of(list.get()), -1);

    list->remove_item(0);
    list->remove_item(42); // ignored
    list->remove_last_item();
    EXPECT_EQ(list->items(), (std::vector<Node*> { b, c }));
    EXPECT_EQ(a->get_parent(), nullptr);

    // An item removed by other code is no longer an item, and layout skips it.
    c->remove_from_parent();
    EXPECT_EQ(list->item_count(), 1u);
    list->do_layout();
    EXPECT_EQ(list->item(0), b);

    list->remove_all_items();
    EXPECT_EQ(list->item_count(), 0u);
    EXPECT_EQ(list->item(0), nullptr);
}

TEST_F(ListViewItems, scroll_offset_stays_within_the_items)
{
    RefPtr<ListView> list = ListView::create();
    list->set_content_size({ 100, 100 });
    for (int i = 0; i < 10; ++i)
        list->push_back_custom_item(item_of(100, 30, { 0, 0 }));
    list->set_items_margin(10);
    list->do_layout();
    // 10 x 30 + 9 x 10 = 390 high: 290 to scroll.
    EXPECT_EQ(list->inner_container_size(), Size(100, 390));
    EXPECT_EQ(list->max_scroll_offset(), 290.0f);
    EXPECT_EQ(list->inner_container_position(), Vec2(0, -290)); // the top shows first
    list->jump_to_bottom();
    EXPECT_EQ(list->inner_container_position(), Vec2(0, 0));
    list->set_scroll_offset(-50);
    EXPECT_EQ(list->scroll_offset(), 0.0f);
    list->jump_to_percent(50);
    EXPECT_EQ(list->scroll_offset(), 145.0f);

    // Removing items keeps the offset inside the shorter list.
    list->jump_to_bottom();
    for (int i = 0; i < 8; ++i)
        list->remove_last_item();
    list->do_layout();
    EXPECT_EQ(list->scroll_offset(), 0.0f);
    EXPECT_EQ(list->inner_container_size(), Size(100, 100));
}

TEST_F(ListViewItems, properties_read_back)
{
    RefPtr<ListView> list = ListView::create();
    EXPECT_EQ(list->direction(), ListView::Direction::Vertical);
    EXPECT_TRUE(list->is_clipping_enabled());
    EXPECT_TRUE(list->is_touch_enabled());
    list->set_direction(ListView::Direction::Horizontal);
    list->set_gravity(ListView::Gravity::Bottom);
    list->set_items_margin(7);
    list->set_bounce_enabled(true);
    list->set_clipping_enabled(false);
    list->set_background_color_type(engine::ui::Layout::BackGroundColorType::Solid);
    list->set_background_color({ 1, 2, 3 });
    EXPECT_EQ(list->direction(), ListView::Direction::Horizontal);
    EXPECT_EQ(list->gravity(), ListView::Gravity::Bottom);
    EXPECT_EQ(list->items_margin(), 7.0f);
    EXPECT_TRUE(list->is_bounce_enabled());
    EXPECT_FALSE(list->is_clipping_enabled());
    EXPECT_EQ(list->background_color_type(), engine::ui::Layout::BackGroundColorType::Solid);
    EXPECT_EQ(list->background_color(), (engine::Color3B { 1, 2, 3 }));
}
