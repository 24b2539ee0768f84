/*
 * Feeds short XML texts to the reader and compares the callbacks it makes with an expected list. A
 * recording handler turns each start and end tag into one string, so order, nesting and attributes
 * are checked together.
 */
#include "engine/platform/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : engine::XmlHandler {
    std::vector<std::string> events;
    void start_element(std::string_view name, const engine::XmlAttributes& attributes) override
    {
        std::string event = "<" + std::string(name);
        for (const auto& [key, value] : attributes.entries())
            event += " " + key + "=" + value;
        // Looks up Key by name as well as listing the entries; an element without it gives an
        // empty text, as in "<B first-Key=>".
        events.push_back(event + " first-Key=" + std::string(attributes.get("Key")) + ">");
    }
    void end_element(std::string_view name) override { events.push_back("</" + std::string(name) + ">"); }
};

} // namespace

TEST(XmlReader, elements_arrive_in_document_order_with_their_ends)
{
    Recorder recorder;
    auto result = engine::read_xml_text(
        "<?xml version=\"1.0\"?><Root><!-- c --><A Key=\"k\">text<B/></A><C Key=\"x\"/></Root>", recorder);
    ASSERT_FALSE(result.is_error());
    std::vector<std::string> expected { "<Root first-Key=>", "<A Key=k first-Key=k>", "<B first-Key=>", "</B>",
                                        "</A>",              "<C Key=x first-Key=x>", "</C>",           "</Root>" };
    EXPECT_EQ(recorder.events, expected);
}

TEST(XmlReader, malformed_document_delivers_nothing)
{
    Recorder recorder;
    // Root and A open correctly before the mismatched end tag, so an empty record means that the
    // handler is not called until the whole text has parsed.
    auto result = engine::read_xml_text("<Root><A Key=\"k\"></Root>", recorder);
    EXPECT_TRUE(result.is_error());
    EXPECT_TRUE(recorder.events.empty());
}
