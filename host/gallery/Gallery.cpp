/*
 * Builds one demo scene that shows sprites, texts, widgets, panels, a list and progress timers
 * side by side. create_scene() registers the images, lays down a background and lets one function
 * per section add its nodes at fixed positions. Movement comes from endlessly repeated actions.
 * Listeners hold raw pointers to the captions they change, so those captions must live as long as
 * the widgets. Nodes that were given a name can be looked up afterwards with find().
 */
#include "host/gallery/Gallery.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/RichText.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/nodes/ui/Text.h"
#include "host/gallery/GalleryImages.h"

#include <string>

namespace gallery {

using namespace engine;
using namespace images;

namespace {

// Section index: sprites and actions | texts | widgets | panels and clipping | list | progress.

ui::Text* caption(Node* parent, std::string_view text, Vec2 at, float size = 18)
{
    ui::Text* label = ui::Text::create(text, "", size);
    label->set_position(at);
    parent->add_child(label);
    // Handed back so that a caller can name or recolour it; the parent already has it as a child.
    return label;
}

void add_sprites(Scene* scene)
{
    caption(scene, "Sprite · actions · motion streak", { 220, 650 });
    Sprite* spinning = Sprite::create(card);
    spinning->set_position(80, 580);
    spinning->run_action(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
    scene->add_child(spinning);

    Sprite* mirrored = Sprite::create(card);
    mirrored->set_position(160, 580);
    mirrored->set_flipped_x(true);
    mirrored->set_color({ 255, 230, 120 });
    scene->add_child(mirrored);

    Sprite* fading = Sprite::create(card);
    fading->set_position(240, 580);
    fading->run_action(RepeatForever::create(Sequence::create(FadeOut::create(1.0f), FadeIn::create(1.0f))));
    scene->add_child(fading);

    Sprite* pulsing = Sprite::create(card);
    pulsing->set_position(320, 580);
    // ScaleTo aims at absolute sizes, so repeats do not drift: each 1.5 s round grows to 1.2,
    // shrinks to 0.8 and rests.
    pulsing->run_action(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.6f, 1.2f), ScaleTo::create(0.6f, 0.8f), DelayTime::create(0.3f))));
    scene->add_child(pulsing);

    // The streak node itself travels; its trail stays where it was drawn.
    MotionStreak* trail = MotionStreak::create(0.6f, 2.0f, 10.0f, { 255, 220, 80 }, streak);
    trail->set_position(60, 510);
    // The four moves add up to zero (320 - 320 across, 20 - 20 up), so each 3 s round ends where
    // it began. MoveBy is relative; an uneven set would carry the node further away with every
    // round.
    trail->run_action(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, { 320, 0 }), MoveBy::create(0.5f, { 0, 20 }),
                                                             MoveBy::create(1.0f, { -320, 0 }), MoveBy::create(0.5f, { 0, -20 }))));
    scene->add_child(trail);
}

void add_texts(Scene* scene)
{
    Label* title = Label::create_with_system_font("KQMJ engine gallery · 麻将", "", 30);
    title->enable_outline({ 0, 0, 0, 255 }, 2);
    title->set_position(640, 690);
    scene->add_child(title);

    Label* label = Label::create_with_ttf("Label: TrueType 红中 字体", "", 22);
    label->set_text_color({ 255, 255, 255, 255 });
    label->set_position(220, 470);
    scene->add_child(label);

    ui::Text* outlined = ui::Text::create("ui::Text with outline 杠", "", 24);
    outlined->set_text_color({ 250, 220, 80, 255 });
    outlined->enable_outline({ 120, 30, 10, 255 }, 2);
    outlined->set_position(220, 430);
    scene->add_child(outlined);

    LabelAtlas* count = LabelAtlas::create("0", digits, static_cast<int>(digit_cell.width),
                                           static_cast<int>(digit_cell.height), '0');
    count->set_name(counter);
    count->set_position(60, 360);
    scene->add_child(count);
    // Shared storage lets the count outlive this function, as the scheduled callback copies the
    // pointer and not the number. It adds one before printing, so the first tick after 0.25 s
    // shows 1 and each second adds 4.
    auto value = std::make_shared<int>(0);
    count->schedule("count", [count, value](float) { count->set_string(std::to_string(++*value)); }, 0.25f);
    caption(scene, "LabelAtlas", { 300, 378 });

    ui::RichText* rich = ui::RichText::create();
    // The fixed 340 by 120 box gives the text a width to wrap at, and the top left anchor pins its
    // upper edge, so lines run down from y 330.
    rich->ignore_content_adapt_with_size(false);
    rich->set_content_size({ 340, 120 });
    rich->set_anchor_point({ 0, 1 });
    rich->set_position(50, 330);
    rich->push_back_element(ui::RichElementText::create(1, { 255, 255, 255 }, 255, "RichText wraps with real widths: ", "", 20));
    rich->push_back_element(ui::RichElementText::create(2, { 255, 90, 90 }, 255, "red dragon 红中 ", "", 20));
    rich->push_back_element(ui::RichElementImage::create(3, { 255, 255, 255 }, 255, check_cross));
    rich->push_back_element(ui::RichElementText::create(4, { 120, 200, 255 }, 255, " and a blue run that goes on to the next line.", "", 20));
    scene->add_child(rich);
}

void add_widgets(Scene* scene)
{
    caption(scene, "Button · CheckBox · EditBox · Menu", { 640, 650 });
    ui::Button* button = ui::Button::create(button_normal, button_pressed);
    button->set_name(press_button);
    button->set_scale9_enabled(true);
    button->set_cap_insets({ 8, 8, 24, 24 });
    button->set_content_size({ 200, 60 });
    button->set_pressed_action_enabled(true);
    button->set_title_text("Press me");
    button->set_title_font_size(24);
    button->set_position(560, 590);
    scene->add_child(button);
    ui::Text* presses = caption(scene, "pressed 0 times", { 560, 535 });
    presses->set_name(press_count);
    auto count = std::make_shared<int>(0);
    // The count is raised before the text is built: the first press gives "pressed 1 time", the
    // second "pressed 2 times".
    button->add_click_event_listener([presses, count](Ref*) {
        ++*count;
        presses->set_string("pressed " + std::to_string(*count) + (*count == 1 ? " time" : " times"));
        log_format(LogLevel::Info, "GALLERY: button pressed (%d)", *count);
    });

    ui::CheckBox* box = ui::CheckBox::create(check_background, check_cross);
    box->set_name(check_box);
    box->set_position(730, 590);
    box->set_part_color(ui::CheckBox::Part::Background, { 255, 255, 255 });
    scene->add_child(box);
    // The caption never reads the box. It has to start with the text for an unticked one and
    // afterwards follows the events alone.
    ui::Text* state = caption(scene, "not selected", { 730, 535 });
    state->set_name(check_state);
    box->add_event_listener([state](Ref*, ui::CheckBox::EventType type) {
        state->set_string(type == ui::CheckBox::EventType::Selected ? "selected" : "not selected");
    });

    ui::EditBox* edit = ui::EditBox::create({ 320, 50 }, field);
    edit->set_name(edit_box);
    edit->set_placeholder("Tap and type (max 12)");
    edit->set_placeholder_font_color({ 170, 170, 170, 255 });
    edit->set_font_color({ 255, 255, 255, 255 });
    // Keep this in step with the number in the placeholder.
    edit->set_max_length(12);
    edit->set_position(640, 470);
    scene->add_child(edit);

    MenuItemImage* item = MenuItemImage::create(menu_normal, menu_selected, [](Ref*) {
        log_info("GALLERY: menu item activated");
    });
    item->set_name(menu_item);
    Label* item_title = Label::create_with_system_font("Menu item", "", 20);
    item_title->set_position(60, 22);
    item->add_child(item_title, 1);
    Menu* menu = Menu::create({ item });
    // With the menu at the origin, the item's position can be read as a scene position.
    menu->set_position(0, 0);
    item->set_position(640, 100);
    scene->add_child(menu);
}

void add_panels(Scene* scene)
{
    ui::Scale9Sprite* frame = ui::Scale9Sprite::create(panel, {}, { 8, 8, 14, 14 });
    frame->set_preferred_size({ 380, 200 });
    frame->set_position(640, 290);
    scene->add_child(frame);
    // Placed in the frame's own space: 190 is half its width of 380, and 180 lies just under its
    // top at 200.
    caption(frame, "Scale9Sprite · Layout clipping", { 190, 180 }, 18)->set_text_color({ 90, 50, 10, 255 });

    ui::Layout* window = ui::Layout::create();
    window->set_content_size({ 340, 120 });
    window->set_position(470, 200);
    window->set_background_color_type(ui::Layout::BackGroundColorType::Solid);
    window->set_background_color({ 30, 60, 110 });
    window->set_clipping_enabled(true);
    scene->add_child(window);
    Sprite* traveller = Sprite::create(card);
    // Starts 40 left of the window and travels 420 to x 380, which is 40 past the window's width
    // of 340, so the clipping shows at both edges.
    traveller->set_position(-40, 60);
    traveller->run_action(RepeatForever::create(
        Sequence::create(MoveBy::create(2.0f, { 420, 0 }), MoveBy::create(2.0f, { -420, 0 }))));
    window->add_child(traveller);

    // A clipping node shows its stripes only through its stencil's square.
    Node* stencil = Node::create();
    stencil->set_content_size({ 90, 90 });
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->set_position(1130, 60);
    for (int i = 0; i < 8; ++i) {
        LayerColor* stripe = LayerColor::create(i % 2 ? Color4B { 250, 250, 250, 255 } : Color4B { 200, 30, 30, 255 }, 20, 200);
        // The stripes start at x -60 to 80 and are 20 wide, so they cover -60 to 100, or -20 to
        // 140 after moving by 40. The 90 wide stencil stays covered throughout the move.
        stripe->set_position(static_cast<float>(i * 20 - 60), -50);
        // The colours repeat every two stripes, which is 40 units and the same as the move, so the
        // jump back by Place does not show. Place also returns to the exact start, so no rounding
        // builds up.
        stripe->run_action(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, { 40, 0 }), Place::create(stripe->position()))));
        clipper->add_child(stripe);
    }
    scene->add_child(clipper);
    caption(scene, "ClippingNode", { 1175, 165 });
}

void add_list(Scene* scene)
{
    ui::ListView* items = ui::ListView::create();
    items->set_name(list);
    items->set_content_size({ 300, 300 });
    items->set_position(900, 330);
    items->set_items_margin(6);
    items->set_gravity(ui::ListView::Gravity::CenterHorizontal);
    items->set_background_color_type(ui::Layout::BackGroundColorType::Solid);
    items->set_background_color({ 10, 40, 30 });
    // Fifteen rows of 44 with 14 margins of 6 between them need 744 units, far more than the
    // list's height of 300, so there is something to drag.
    for (int i = 1; i <= 15; ++i) {
        ui::Button* row = ui::Button::create(button_normal, button_pressed);
        row->set_scale9_enabled(true);
        row->set_cap_insets({ 8, 8, 24, 24 });
        row->set_content_size({ 260, 44 });
        row->set_title_text("List item " + std::to_string(i));
        row->set_title_font_size(20);
        // The number is captured by value, as the loop variable is gone by the time a row is
        // pressed.
        row->add_click_event_listener([i](Ref*) { log_format(LogLevel::Info, "GALLERY: list item %d pressed", i); });
        items->push_back_custom_item(row);
    }
    scene->add_child(items);
    caption(scene, "ListView (drag it)", { 1050, 650 });
}

void add_progress(Scene* scene)
{
    ProgressTimer* loading = ProgressTimer::create(Sprite::create(images::bar));
    loading->set_name(progress_bar);
    loading->set_type(ProgressTimer::Type::Bar);
    // A midpoint at the left edge and a change only along x make the bar fill from left to right.
    // The 0.5 s delay holds it full before the next round.
    loading->set_midpoint({ 0, 0.5f });
    loading->set_bar_change_rate({ 1, 0 });
    loading->set_position(1050, 290);
    loading->run_action(RepeatForever::create(Sequence::create(ProgressFromTo::create(3.0f, 0, 100), DelayTime::create(0.5f))));
    scene->add_child(loading);
    caption(scene, "ProgressTimer", { 1050, 260 });

    // No type is set, so this timer keeps its default style, and without a delay it restarts at
    // once.
    ProgressTimer* clock = ProgressTimer::create(Sprite::create(disc));
    clock->set_position(1000, 110);
    clock->run_action(RepeatForever::create(ProgressFromTo::create(2.0f, 0, 100)));
    scene->add_child(clock);
}

} // namespace

Scene* create_scene()
{
    // Has to come before the sections, which create their nodes from these images.
    register_images();
    Scene* scene = Scene::create();
    LayerColor* felt = LayerColor::create({ 20, 90, 60, 255 });
    felt->set_name(background);
    // The order of -1 keeps the felt behind the sections, which are added without an order of
    // their own.
    scene->add_child(felt, -1);
    add_sprites(scene);
    add_texts(scene);
    add_widgets(scene);
    add_panels(scene);
    add_list(scene);
    add_progress(scene);
    return scene;
}

// Searches depth first and tests a node before its children, so among duplicate names the first
// one met wins, root included. The result is null for a null root or when nothing matches.
Node* find(Node* root, std::string_view name)
{
    if (!root)
        return nullptr;
    if (root->name() == name)
        return root;
    for (Node* child : root->get_children()) {
        if (Node* found = find(child, name))
            return found;
    }
    return nullptr;
}

} // namespace gallery
