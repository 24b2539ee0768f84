#pragma once
// A check box: a background (a pressed background while highlighted, a disabled one while not
// bright) and, when selected, a cross or check mark over it (its disabled form while not
// bright). A press that ends inside toggles the selection and reports it.
//
// The content size is the background's size. Images that are not loaded are not drawn (a
// missing pressed or disabled background falls back to the background).

#include "engine/nodes/ui/Widget.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Texture;
}

namespace engine::ui {

class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create();
    static CheckBox* create(std::string_view background, std::string_view background_selected,
                            std::string_view cross, std::string_view background_disabled,
                            std::string_view cross_disabled);
    // The short form: a background and a cross.
    static CheckBox* create(std::string_view background, std::string_view cross);
    bool init() override;

    // Each returns false (keeping the old image) when the file cannot be loaded; empty unloads.
    bool load_texture_background(std::string_view file);
    bool load_texture_background_selected(std::string_view file);
    bool load_texture_front_cross(std::string_view file);
    bool load_texture_background_disabled(std::string_view file);
    bool load_texture_front_cross_disabled(std::string_view file);
    void load_textures(std::string_view background, std::string_view background_selected, std::string_view cross,
                       std::string_view background_disabled, std::string_view cross_disabled);

    enum class Part { Background, BackgroundSelected, Cross, BackgroundDisabled, CrossDisabled };
    const std::string& file(Part part) const;
    Texture* texture(Part part) const;
    // Tint of one image (the pressed background is tinted this way).
    void set_part_color(Part part, Color3B color);
    Color3B part_color(Part part) const;

    // Changes the state without reporting it.
    void set_selected(bool selected) { m_selected = selected; }
    bool is_selected() const { return m_selected; }

    void add_event_listener(EventCallback callback) { m_event_callback = std::move(callback); }

    Size virtual_renderer_size() const override;
    void draw(Canvas& canvas, const AffineTransform& world) override;

    CheckBox();
    ~CheckBox() override;

protected:
    void release_up_event() override;

private:
    struct Image {
        RefPtr<Texture> texture;
        std::string file;
        Color3B color;
    };
    static constexpr int part_count = 5;
    Image& image(Part part) { return m_images[static_cast<int>(part)]; }
    const Image& image(Part part) const { return m_images[static_cast<int>(part)]; }
    bool load(Part part, std::string_view file);
    void draw_part(Canvas& canvas, Part part, const AffineTransform& world) const;

    Image m_images[part_count];
    bool m_selected { false };
    EventCallback m_event_callback;
};

} // namespace engine::ui
