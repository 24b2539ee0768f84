/*
 * Parses XML with pugixml and replays its elements to an XmlHandler as start and end calls. Both
 * entry points end in parse_and_walk, which builds the full document tree before walk delivers the
 * first callback. The handler is called synchronously, so every callback has happened by the time
 * a read function returns.
 */
#include "engine/platform/XmlReader.h"

#include "engine/platform/Files.h"

#include <pugixml.hpp>

namespace engine {

// The returned view points into the stored entries, so it must not outlive this object or be kept
// across an add.
std::string_view XmlAttributes::get(std::string_view name) const
{
    for (const auto& [key, value] : m_entries) {
        if (key == name)
            return value;
    }
    return {};
}

bool XmlAttributes::has(std::string_view name) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == name)
            return true;
    }
    return false;
}

namespace {

// Iterative walk: deep documents must not exhaust the stack.
void walk(const pugi::xml_node& root, XmlHandler& handler)
{
    // `next_child` is where the walk resumes in this element once the child opened before it has
    // been closed.
    struct Frame {
        pugi::xml_node node;
        pugi::xml_node next_child;
    };
    // Holds the elements that are started but not yet ended. For an element a with children b and
    // c, the handler sees start a, start b, end b, start c, end c, end a.
    std::vector<Frame> stack;
    auto open = [&](const pugi::xml_node& node) {
        XmlAttributes attributes;
        for (auto attribute : node.attributes())
            attributes.add(attribute.name(), attribute.value());
        handler.start_element(node.name(), attributes);
        stack.push_back({ node, node.first_child() });
    };
    for (auto child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        open(child);
        while (!stack.empty()) {
            Frame& top = stack.back();
            while (top.next_child && top.next_child.type() != pugi::node_element)
                top.next_child = top.next_child.next_sibling();
            if (!top.next_child) {
                // Taken before pop_back, which destroys the frame that `top` refers to.
                std::string name = top.node.name();
                stack.pop_back();
                handler.end_element(name);
                continue;
            }
            pugi::xml_node next = top.next_child;
            // The position must advance before open is called: open pushes onto the vector, which
            // may reallocate and leave `top` dangling.
            top.next_child = next.next_sibling();
            open(next);
        }
    }
}

Result<void> parse_and_walk(const char* data, std::size_t size, std::string_view what, XmlHandler& handler)
{
    pugi::xml_document document;
    auto parsed = document.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return Error::with_message("XML: " + std::string(what) + ": " + parsed.description() + " at offset " +
                                   std::to_string(parsed.offset));
    walk(document, handler);
    return {};
}

} // namespace

Result<void> read_xml_file(std::string_view resource_name, XmlHandler& handler)
{
    auto bytes = TRY(Files::shared().read(resource_name));
    return parse_and_walk(bytes.data(), bytes.size(), resource_name, handler);
}

Result<void> read_xml_text(std::string_view text, XmlHandler& handler)
{
    return parse_and_walk(text.data(), text.size(), "text", handler);
}

} // namespace engine
