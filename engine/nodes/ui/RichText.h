#pragma once
// Rich text: text runs (each with its colour, opacity, font and size), images and custom nodes
// laid out in lines (detail/RichTextLayout.h: real text widths, wrapping at the width when the
// size is fixed, line feeds always break).
//
// The content adapts to the laid-out lines until a size is set with content adaptation off
// (ignore_content_adapt_with_size(false)): then the width wraps the lines and the content size
// is the size given, the first line at its top. Formatting runs before the next draw after any
// change, or at once with format_text(); it rebuilds the children (labels, sprites and the
// custom nodes).
//
// Ownership: the rich text retains its elements; an element retains its custom node.

#include "engine/core/Ref.h"
#include "engine/media/TextService.h"
#include "engine/nodes/ui/Widget.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class RichElement : public Ref {
public:
    enum class Type { Text, Image, Custom };
    Type type() const { return m_type; }
    int tag() const { return m_tag; }
    Color3B color() const { return m_color; }
    std::uint8_t opacity() const { return m_opacity; }

protected:
    RichElement(Type type, int tag, Color3B color, std::uint8_t opacity)
        : m_type(type), m_tag(tag), m_color(color), m_opacity(opacity) {}

private:
    Type m_type;
    int m_tag;
    Color3B m_color;
    std::uint8_t m_opacity;
};

class RichElementText final : public RichElement {
public:
    static RichElementText* create(int tag, Color3B color, std::uint8_t opacity, std::string_view text,
                                   std::string_view font_name, float font_size);
    const std::string& text() const { return m_text; }
    const std::string& font_name() const { return m_font_name; }
    float font_size() const { return m_font_size; }

private:
    RichElementText(int tag, Color3B color, std::uint8_t opacity, std::string_view text, std::string_view font_name,
                    float font_size);
    std::string m_text;
    std::string m_font_name;
    float m_font_size;
};

class RichElementImage final : public RichElement {
public:
    static RichElementImage* create(int tag, Color3B color, std::uint8_t opacity, std::string_view file);
    const std::string& file() const { return m_file; }

private:
    RichElementImage(int tag, Color3B color, std::uint8_t opacity, std::string_view file);
    std::string m_file;
};

class RichElementCustomNode final : public RichElement {
public:
    // Null for a null node.
    static RichElementCustomNode* create(int tag, Color3B color, std::uint8_t opacity, Node* node);
    Node* node() const { return m_node.get(); }

private:
    RichElementCustomNode(int tag, Color3B color, std::uint8_t opacity, Node* node);
    RefPtr<Node> m_node;
};

class RichText : public Widget {
public:
    static RichText* create();
    bool init() override;

    void push_back_element(RichElement* element);
    // An index past the end appends.
    void insert_element(RichElement* element, std::size_t index);
    void remove_element(std::size_t index);
    void remove_element(RichElement* element);
    const std::vector<RefPtr<RichElement>>& elements() const { return m_elements; }

    // Extra points between lines.
    void set_vertical_space(float space);
    float vertical_space() const { return m_vertical_space; }

    // Lays the elements out now (otherwise before the next draw).
    void format_text();
    bool is_format_dirty() const { return m_dirty; }
    // Lines of the last layout.
    std::size_t line_count() const { return m_line_count; }
    // The text of each line of the last layout (text runs only, images count as nothing), for
    // tests and logs.
    const std::vector<std::string>& line_texts() const { return m_line_texts; }

    void set_content_size(Size size) override;
    Size virtual_renderer_size() const override { return m_laid_out_size; }
    void visit(Canvas& canvas, const AffineTransform& parent_world) override;

    RichText();
    ~RichText() override;

private:
    std::vector<RefPtr<RichElement>> m_elements;
    std::vector<RefPtr<Node>> m_element_children; // what the last format added
    std::vector<std::string> m_line_texts;
    float m_vertical_space { 0.0f };
    bool m_dirty { true };
    std::size_t m_line_count { 0 };
    Size m_laid_out_size;
};

} // namespace engine::ui
