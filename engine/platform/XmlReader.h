#pragma once
// XML reading with start- and end-element callbacks.
//
// The whole document is parsed first; only a well-formed document is then walked, element by
// element in document order (a malformed file therefore delivers nothing). Text, comments and
// processing instructions are not reported. Attribute lookups return the first of repeated
// attributes, and "" for a missing one.

#include "engine/core/Result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class XmlAttributes {
public:
    using Entry = std::pair<std::string, std::string>;

    void add(std::string name, std::string value) { m_entries.emplace_back(std::move(name), std::move(value)); }
    // The first attribute of that name, or "" when there is none.
    std::string_view get(std::string_view name) const;
    bool has(std::string_view name) const;
    // Every attribute in document order, repeats included.
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start_element(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void end_element(std::string_view name) = 0;
};

// Reads a resource (resolved through Files) and walks it. The error says why nothing was read.
Result<void> read_xml_file(std::string_view resource_name, XmlHandler& handler);
Result<void> read_xml_text(std::string_view text, XmlHandler& handler);

} // namespace engine
