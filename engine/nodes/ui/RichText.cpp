/*
 * Turns a sequence of text, image and custom-node elements into child nodes arranged in lines.
 * Changing the sequence, the vertical space or the size only sets m_dirty; the next visit runs
 * format_text before drawing. That method drops the children of the previous run, describes each
 * element as a measured item, lets detail::layout_rich_text split and place them, and builds or
 * reattaches a node for each resulting piece. The elements outlive these runs, whereas labels and
 * sprites are made anew each time and custom nodes are reused.
 */
#include "engine/nodes/ui/RichText.h"

#include "engine/core/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/detail/RichTextLayout.h"
#include "engine/nodes/detail/TextRaster.h"

namespace engine::ui {

RichElementText::RichElementText(int tag, Color3B color, std::uint8_t opacity, std::string_view text,
                                 std::string_view font_name, float font_size)
    : RichElement(Type::Text, tag, color, opacity), m_text(text), m_font_name(font_name), m_font_size(font_size)
{
}

RichElementText* RichElementText::create(int tag, Color3B color, std::uint8_t opacity, std::string_view text,
                                         std::string_view font_name, float font_size)
{
    auto* element = new RichElementText(tag, color, opacity, text, font_name, font_size);
    element->autorelease();
    return element;
}

RichElementImage::RichElementImage(int tag, Color3B color, std::uint8_t opacity, std::string_view file)
    : RichElement(Type::Image, tag, color, opacity), m_file(file)
{
}

RichElementImage* RichElementImage::create(int tag, Color3B color, std::uint8_t opacity, std::string_view file)
{
    auto* element = new RichElementImage(tag, color, opacity, file);
    element->autorelease();
    return element;
}

RichElementCustomNode::RichElementCustomNode(int tag, Color3B color, std::uint8_t opacity, Node* node)
    : RichElement(Type::Custom, tag, color, opacity), m_node(node)
{
}

RichElementCustomNode* RichElementCustomNode::create(int tag, Color3B color, std::uint8_t opacity, Node* node)
{
    // Elements made here have a node to show; for null the result is null, which insert_element in
    // turn ignores.
    if (!node)
        return nullptr;
    auto* element = new RichElementCustomNode(tag, color, opacity, node);
    element->autorelease();
    return element;
}

RichText::RichText() = default;
RichText::~RichText() = default;

RichText* RichText::create()
{
    return create_node<RichText>();
}

bool RichText::init()
{
    if (!Widget::init())
        return false;
    // By default the size follows the content: format_text then hands the layout a zero size
    // instead of custom_size().
    ignore_content_adapt_with_size(true);
    return true;
}

void RichText::push_back_element(RichElement* element)
{
    insert_element(element, m_elements.size());
}

void RichText::insert_element(RichElement* element, std::size_t index)
{
    if (!element)
        return;
    // An index past the end appends: 9 in a list of two becomes 2. The RefPtr keeps the element
    // alive for later rebuilds.
    m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_elements.size())),
                      RefPtr<RichElement>(element));
    m_dirty = true;
}

void RichText::remove_element(std::size_t index)
{
    if (index >= m_elements.size())
        return;
    // Nodes already built from the element stay as children until format_text next runs.
    m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(index));
    m_dirty = true;
}

// Removes the first match only, so an element inserted twice stays once. An element that is not in
// the list changes nothing and leaves the layout clean.
void RichText::remove_element(RichElement* element)
{
    auto it = std::find(m_elements.begin(), m_elements.end(), element);
    if (it != m_elements.end())
        remove_element(static_cast<std::size_t>(it - m_elements.begin()));
}

void RichText::set_vertical_space(float space)
{
    m_vertical_space = space;
    m_dirty = true;
}

void RichText::set_content_size(Size size)
{
    Widget::set_content_size(size);
    m_dirty = true;
}

void RichText::format_text()
{
    m_dirty = false;
    for (const RefPtr<Node>& child : m_element_children) {
        // A node that has since been moved to another parent is left there.
        if (child->get_parent() == this)
            child->remove_from_parent();
    }
    m_element_children.clear();

    // What each element becomes before layout: a style for text, a node of known size else.
    std::vector<detail::RichItem> items;
    // Runs parallel to m_elements and holds new sprites alive until add_child below. Entries stay
    // null for text and for images that failed to load.
    std::vector<RefPtr<Node>> boxes(m_elements.size());
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        RichElement* element = m_elements[i].get();
        detail::RichItem item;
        switch (element->type()) {
        case RichElement::Type::Text: {
            auto* text = static_cast<RichElementText*>(element);
            item.kind = detail::RichItem::Kind::Text;
            item.text = text->text();
            // Measuring must use the same font and size as the label created further down, or the
            // pieces would not fit the places computed for them.
            item.style.font_name = detail::resolve_font_file(text->font_name());
            item.style.font_size = text->font_size();
            item.style.color = { text->color(), 255 };
            break;
        }
        case RichElement::Type::Image: {
            auto* image = static_cast<RichElementImage*>(element);
            Sprite* sprite = Sprite::create(image->file());
            if (!sprite)
                log_format(LogLevel::Warning, "RICHTEXT: image '%s' not shown", image->file().c_str());
            boxes[i] = sprite;
            break;
        }
        case RichElement::Type::Custom:
            boxes[i] = static_cast<RichElementCustomNode*>(element)->node();
            break;
        }
        if (element->type() != RichElement::Type::Text) {
            item.kind = detail::RichItem::Kind::Box;
            if (boxes[i]) {
                const Size size = boxes[i]->content_size();
                // Layout works with the size as shown: a 40 by 20 image at scale 0.5 takes up 20
                // by 10.
                item.size = { size.width * boxes[i]->scale_x(), size.height * boxes[i]->scale_y() };
            }
        }
        // Exactly one item is added per element, even for an image that failed to load, because
        // piece.item indexes m_elements and boxes alike.
        items.push_back(std::move(item));
    }

    const Size fixed = is_ignore_content_adapt_with_size() ? Size {} : custom_size();
    const detail::MeasureText measure = [](std::string_view text, const TextStyle& style) {
        return TextService::shared().measure(text, style);
    };
    const detail::RichLayout layout = detail::layout_rich_text(items, fixed, m_vertical_space, measure);

    m_line_count = layout.line_count;
    m_line_texts.assign(layout.line_count, std::string {});
    // One text element can yield several pieces, each with its own label, and m_line_texts joins
    // the text pieces of a line in the order they come. Boxes add nothing to the line texts.
    for (const detail::RichPiece& piece : layout.pieces) {
        RichElement* element = m_elements[piece.item].get();
        Node* node = nullptr;
        if (element->type() == RichElement::Type::Text) {
            auto* text = static_cast<RichElementText*>(element);
            Label* label = Label::create_with_system_font(piece.text, text->font_name(), text->font_size());
            // The alpha stays at 255 because the element's opacity is set on the node below; using
            // it here as well would apply it twice.
            label->set_text_color({ text->color(), 255 });
            m_line_texts[piece.line] += piece.text;
            node = label;
        } else {
            node = boxes[piece.item].get();
            if (!node)
                continue;
            // A custom node may still hang under some parent and must be detached before
            // add_child. Cleanup::No is used because the node is only changing places.
            if (node->get_parent())
                node->remove_from_parent(Cleanup::No);
            // Image tint; a custom node keeps its own colour.
            if (element->type() == RichElement::Type::Image)
                node->set_color(element->color());
        }
        // With a zero anchor that is not ignored, piece.position means the node's lower-left
        // corner. For a custom node this overwrites its own anchor, position and opacity, while
        // its scale is kept and was counted in the measured size.
        node->set_anchor_point({ 0.0f, 0.0f });
        node->set_ignore_anchor_point_for_position(false);
        node->set_position(piece.position);
        node->set_opacity(element->opacity());
        add_child(node);
        m_element_children.emplace_back(node);
    }
    m_laid_out_size = layout.content_size;
    update_content_size_from_renderer();
}

void RichText::visit(Canvas& canvas, const AffineTransform& parent_world)
{
    // Rebuilding adds and removes children, so it has to finish before Widget::visit walks them.
    if (m_dirty)
        format_text();
    Widget::visit(canvas, parent_world);
}

} // namespace engine::ui
