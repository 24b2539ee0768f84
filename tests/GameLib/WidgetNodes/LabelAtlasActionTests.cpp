// The counting label: character mapping, digit pops, counting and the short gold form.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "engine/nodes/Sprite.h"

#include <cstdint>
#include <limits>

using engine::Vec2;
using namespace widget_nodes_test;

namespace {

// Checks how the counting label turns numbers into text and which changed digits throw off a
// "pop", a short-lived sprite added as a child of the label. The short form is a static function
// and is tested without a scene; the other tests share a label under m_parent, whose visibility
// decides whether a count runs at all. Text set directly pops at once, while a count rewrites the
// text frame by frame over two seconds. Since pops live for several frames and pile up, the tests
// read their number as a running total.
TEST(LabelAtlasActionShortForm, groups_by_ten_thousands_and_hundred_millions_in_64_bits)
{
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // Below 10000 the number stays whole; from there ':' marks ten thousands and ';' hundred
    // millions, with '=' as the minus sign. Exact multiples end in "<0", and other quotients are
    // cut, not rounded: 12345 / 10000 = 1.2345 gives "1.234", and 99999999 gives "9999" rather
    // than 10000. The lowest 64-bit value is a case of its own because its magnitude does not fit
    // the signed type, so a plain negation would overflow.
    const Case cases[] = {
        { 0, "0" },
        { 9999, "9999" },
        { -9999, "=9999" },
        { 10000, "1<0:" },
        { 12345, "1.234:" },
        { -12345, "=1.234:" },
        { 1234567, "123.4:" },
        { 12345678, "1234:" },
        { 99999999, "9999:" },
        { 300000000, "3<0;" },
        { 123456789, "1.234;" },
        { 100010000, "1.000;" },
        { 5000000000, "50<0;" }, // beyond 32 bits
        { std::numeric_limits<std::int64_t>::max(), "92233720368;" },
        { std::numeric_limits<std::int64_t>::min(), "=92233720368;" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelAtlasAction::getShortGoldValue(c.value), c.text) << c.value;
}

// Cells of 10 x 20 for '0'..'9' then ':', ';', '<', '=', '>'.
class LabelAtlasActionTest : public WidgetNodesTest {
protected:
    void SetUp() override
    {
        WidgetNodesTest::SetUp();
        // 150 pixels at 10 per cell make exactly the 15 characters from '0' to '>', which is why
        // mapped signs have a cell to draw.
        write_png("gold.png", 150, 20);
        m_parent = engine::Node::create();
        scene().add_child(m_parent);
        m_label = LabelAtlasAction::create("", "gold.png", 10, 20, '0');
        ASSERT_NE(m_label, nullptr);
        m_parent->add_child(m_label);
        frames(1);
    }

    // The casts hold because pops are the only children the label gets in these tests.
    std::vector<engine::Sprite*> pops() const
    {
        std::vector<engine::Sprite*> out;
        for (engine::Node* child : m_label->get_children())
            out.push_back(static_cast<engine::Sprite*>(child));
        return out;
    }

    engine::Node* m_parent { nullptr };
    LabelAtlasAction* m_label { nullptr };
};

TEST_F(LabelAtlasActionTest, set_string_maps_signs_and_pops_each_changed_digit)
{
    m_label->setString("-12+3");
    EXPECT_EQ(m_label->string(), "=12>3");
    std::vector<engine::Sprite*> sprites = pops();
    ASSERT_EQ(sprites.size(), 3u) << "digits only";
    // Visited last to first: position 4 ('3'), then 2 ('2'), then 1 ('1').
    EXPECT_EQ(sprites[0]->position(), Vec2(45, 10));
    // The cell of '3' starts at 3 * 10 pixels, and the sprite is centred on its character: 4 * 10
    // + 5 = 45. The two depths checked equal the text length minus the position, 5 - 4 = 1 and 5 -
    // 1 = 4, so digits further left lie on top.
    EXPECT_EQ(sprites[0]->texture_rect(), engine::Rect(30, 0, 10, 20));
    EXPECT_EQ(sprites[0]->local_z_order(), 1);
    EXPECT_EQ(sprites[2]->position(), Vec2(15, 10));
    EXPECT_EQ(sprites[2]->local_z_order(), 4);
    EXPECT_EQ(sprites[2]->opacity(), 150);
    EXPECT_EQ(sprites[2]->texture(), m_label->texture());

    // The pops scale up, fade and remove themselves.
    frames(4);
    EXPECT_TRUE(pops().empty());

    // The same text pops nothing: no digit changed.
    m_label->setString("-12+3");
    EXPECT_TRUE(pops().empty());
}

TEST_F(LabelAtlasActionTest, a_position_pops_again_only_after_its_own_pause)
{
    m_label->setString("12");
    ASSERT_EQ(pops().size(), 2u);
    // Position 1 waits 0.17 s, position 0 0.15 s, counted in frame times.
    driver().run_frames(1, 0.1f);
    m_label->setString("34");
    EXPECT_EQ(pops().size(), 2u) << "both still pausing (0.07 and 0.05 s left)";
    driver().run_frames(1, 0.06f);
    m_label->setString("56");
    EXPECT_EQ(pops().size(), 3u) << "position 0 is free again, position 1 has 0.01 s left";
    driver().run_frames(1, 0.02f);
    // Only the second digit differs from "56", and its pause has just run out, so one pop joins
    // the three that are still alive.
    m_label->setString("57");
    EXPECT_EQ(pops().size(), 4u);
}

TEST_F(LabelAtlasActionTest, positions_from_twenty_on_never_pop_and_counting_off_pops_nothing)
{
    m_label->setString(std::string(24, '7'));
    EXPECT_EQ(pops().size(), 20u);
    frames(20);
    ASSERT_TRUE(pops().empty());

    m_label->setIsAction(false);
    m_label->setString("-9");
    EXPECT_EQ(m_label->string(), "=9") << "the mapping applies all the same";
    EXPECT_TRUE(pops().empty());
}

TEST_F(LabelAtlasActionTest, the_current_value_or_a_hidden_ancestor_means_no_counting)
{
    // A new label already has the value 0, so nothing starts and even the text stays empty instead
    // of becoming "0".
    m_label->setStringAction(0);
    EXPECT_EQ(m_label->number_of_running_actions(), 0u);
    EXPECT_EQ(m_label->string(), "");

    m_parent->set_visible(false);
    m_label->setStringAction(-42);
    EXPECT_EQ(m_label->number_of_running_actions(), 0u);
    EXPECT_EQ(m_label->string(), "-42") << "shown plainly, without the mapping";
    EXPECT_TRUE(pops().empty());

    // The parent is still hidden, so the text is set at once; the short form affects only the
    // text, and getValue keeps the full number.
    m_label->setIsInShaortTxt(true);
    m_label->setStringAction(12345);
    EXPECT_EQ(m_label->string(), "1.234:");
    EXPECT_EQ(m_label->getValue(), 12345);
}

TEST_F(LabelAtlasActionTest, counting_runs_two_seconds_pops_everything_then_shows_the_plain_value)
{
    m_label->setStringAction(-5);
    EXPECT_EQ(m_label->getValue(), -5) << "the value changes at once";
    std::vector<std::string> shown;
    std::vector<std::size_t> fullPops;
    // The value on frame n is -5 * (n - 1) / 8, truncated: frame 2 is -0.625 and reads "0" without
    // a sign, frame 3 is -1.25 and reads "=1". The count ends on frame 9, and the plain "-5"
    // replaces the mapped text four frames later.
    for (int frame = 1; frame <= 13; ++frame) {
        frames(1);
        shown.push_back(m_label->string());
        std::size_t full = 0;
        // Opacity 250 tells the closing pops apart from ordinary digit pops, which start at 150.
        // The closing ones include the sign, hence two for "=5".
        for (engine::Sprite* sprite : pops())
            full += sprite->opacity() == 250 ? 1 : 0;
        fullPops.push_back(full);
    }
    // Frame n runs at (n - 1) quarter seconds of the count.
    EXPECT_EQ(shown, (std::vector<std::string> { "0", "0", "=1", "=1", "=2", "=3", "=3", "=4", "=5", "=5", "=5", "=5", "-5" }));
    EXPECT_EQ(fullPops[8], 2u) << "the end of the count pops every character at full strength";
    EXPECT_EQ(fullPops[7], 0u);
}

TEST_F(LabelAtlasActionTest, a_new_count_starts_from_the_last_target_value)
{
    m_label->setStringAction(100);
    frames(5);
    EXPECT_EQ(m_label->string(), "50");
    // The label reads "50" here, but the new count begins at 100, the previous target, so the text
    // jumps. One second in, it is halfway between 100 and 200.
    m_label->setStringAction(200);
    frames(1);
    EXPECT_EQ(m_label->string(), "100");
    frames(4);
    EXPECT_EQ(m_label->string(), "150");
}

} // namespace
