// The coloured-text markup and its layout, measured with the real font.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/ColorTxt.h"
#include "engine/nodes/Label.h"

using engine::Color3B;
using engine::Vec2;
using namespace widget_nodes_test;

namespace {

class ColorTxtTest : public WidgetNodesTest {
protected:
    void SetUp() override
    {
        WidgetNodesTest::SetUp();
        m_txt = ColorTxt::create();
        scene().add_child(m_txt);
    }

    engine::Label* label(std::size_t i) const { return static_cast<engine::Label*>(m_txt->get_children().at(i)); }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (engine::Node* child : m_txt->get_children())
            out.push_back(static_cast<engine::Label*>(child)->string());
        return out;
    }
    static engine::Size sizeOf(const std::string& text)
    {
        return engine::Label::create_with_system_font(text, "Helvetica", 30)->content_size();
    }

    ColorTxt* m_txt { nullptr };
};

TEST_F(ColorTxtTest, text_outside_elements_is_dropped_and_one_line_shares_its_bottom)
{
    m_txt->setShowTxt("ab[x:255 0 0]cd[yz:0 128 0]ef");
    ASSERT_EQ(texts(), (std::vector<std::string> { "x", "yz" }));
    EXPECT_EQ(label(0)->color(), (Color3B { 255, 0, 0 }));
    EXPECT_EQ(label(1)->color(), (Color3B { 0, 128, 0 }));
    EXPECT_EQ(label(0)->font_name(), "Helvetica");
    EXPECT_EQ(label(0)->font_size(), 30.0f);
    EXPECT_EQ(label(0)->anchor_point(), Vec2(0, 0));
    EXPECT_EQ(label(0)->position(), Vec2(0, 0));
    const engine::Size x = sizeOf("x"), yz = sizeOf("yz");
    ASSERT_GT(x.width, 0.0f);
    EXPECT_EQ(label(1)->position(), Vec2(x.width, 0));
    EXPECT_EQ(m_txt->content_size(), engine::Size(x.width + yz.width, std::max(x.height, yz.height)));

    // A new text replaces every label.
    m_txt->setShowTxt("[q:1 2 3]");
    EXPECT_EQ(texts(), std::vector<std::string> { "q" });
}

TEST_F(ColorTxtTest, wrapping_counts_wide_characters_twice_and_stacks_the_first_line_on_top)
{
    struct Case {
        const char* markup;
        // Lines top to bottom, labels left to right.
        std::vector<std::vector<std::string>> lines;
    };
    const Case cases[] = {
        // Two wide characters fill a line of 4 exactly: the next element starts a new one.
        { "[中文:255 255 255][ab:255 0 0]", { { "中文" }, { "ab" } } },
        // The narrow third character wraps; its line then has length 1, so "bcd" fits after it.
        { "[中文a:255 255 255][bcd:255 0 0]", { { "中文" }, { "a", "bcd" } } },
        // A line feed starts a line and counts on it: "cd" + 1 leaves room for one more.
        { "[ab\ncd:255 255 255][e:1 1 1][f:1 1 1]", { { "ab" }, { "cd", "e" }, { "f" } } },
        // A wide character that does not fit goes whole to the next line.
        { "[abc中:255 255 255]", { { "abc" }, { "中" } } },
    };
    m_txt->setMaxLineLength(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        m_txt->setShowTxt(c.markup);
        // Children are added bottom line first.
        std::vector<std::string> expected;
        for (auto line = c.lines.rbegin(); line != c.lines.rend(); ++line)
            expected.insert(expected.end(), line->begin(), line->end());
        ASSERT_EQ(texts(), expected);

        std::size_t child = 0;
        float y = 0.0f, width = 0.0f;
        for (auto line = c.lines.rbegin(); line != c.lines.rend(); ++line) {
            float x = 0.0f, height = 0.0f;
            for (const std::string& text : *line) {
                EXPECT_EQ(label(child)->position(), Vec2(x, y)) << text;
                x += sizeOf(text).width;
                height = std::max(height, sizeOf(text).height);
                ++child;
            }
            width = std::max(width, x);
            y += height;
        }
        EXPECT_EQ(m_txt->content_size(), engine::Size(width, y));
    }
}

TEST_F(ColorTxtTest, a_line_feed_without_wrapping_makes_one_taller_label)
{
    m_txt->setShowTxt("[a\nb:255 255 255]");
    ASSERT_EQ(texts(), std::vector<std::string> { "a\nb" });
    EXPECT_GT(label(0)->content_size().height, sizeOf("a").height * 1.5f);
}

TEST_F(ColorTxtTest, text_without_elements_clears_the_node_and_is_reported)
{
    m_txt->setShowTxt("[x:255 255 255]");
    m_txt->setShowTxt("nothing in brackets");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(m_txt->content_size(), engine::Size(0, 0));
    EXPECT_EQ(log().count("reload data was empty"), 1u);
}

TEST_F(ColorTxtTest, empty_and_malformed_elements_end_the_parse_safely)
{
    // An empty element: reported; without wrapping it still adds an empty label.
    m_txt->setShowTxt("[:255 0 0]");
    EXPECT_EQ(texts(), std::vector<std::string> { "" });
    EXPECT_EQ(log().count("should not null"), 1u);

    // With wrapping it adds nothing (and the layout finds no lines).
    m_txt->setMaxLineLength(6);
    m_txt->setShowTxt("[:255 0 0]");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(log().count("reload data was empty"), 1u);

    // A "[" that never closes shows nothing; an element without a colour is white.
    m_txt->setShowTxt("[ok:0 0 255][never closed");
    EXPECT_EQ(texts(), std::vector<std::string> { "ok" });
    m_txt->setShowTxt("[plain]");
    EXPECT_EQ(texts(), std::vector<std::string> { "plain" });
    EXPECT_EQ(label(0)->color(), (Color3B { 255, 255, 255 }));
    EXPECT_TRUE(log().contains("parseColour Error"));

    // A last character cut short keeps the bytes present and the scan stops at the end.
    m_txt->setShowTxt("[a\xE4\xB8:255 255 255]");
    EXPECT_EQ(texts(), std::vector<std::string> { "a\xE4\xB8" });
    frames(1);
}

TEST_F(ColorTxtTest, line_length_of_one_is_reported_and_kept)
{
    m_txt->setMaxLineLength(1);
    EXPECT_EQ(log().count("len should bigger than 2"), 1u);
    EXPECT_EQ(m_txt->getMaxLineLength(), 1u);
    // Every wide character overflows a line of 1 and carries over, leaving empty labels.
    m_txt->setShowTxt("[中:255 255 255]");
    EXPECT_EQ(texts(), (std::vector<std::string> { "中", "" }));
}

TEST_F(ColorTxtTest, colour_and_opacity_cascade_to_the_labels)
{
    m_txt->setShowTxt("[x:255 255 255]");
    m_txt->set_opacity(100);
    m_txt->set_color({ 0, 0, 255 });
    EXPECT_EQ(label(0)->displayed_opacity(), 100);
    EXPECT_EQ(label(0)->displayed_color(), (Color3B { 0, 0, 255 }));
}

} // namespace
