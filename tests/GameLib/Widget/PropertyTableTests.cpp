// Properties of live widgets, type by type: a table of (skin, key, value, what the widget shows
// afterwards), applied through WidgetFun::setWidgetProperty as code and scene files do.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/ColorTxt.h"
#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/ProgramState.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/RichText.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/nodes/ui/Text.h"

#include <functional>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

using namespace widget_test;

namespace {

// Default stream formatting drops trailing zeros and keeps six significant digits: 30.0f gives
// "30" and 22.5f gives "22.5". The expected texts in the table depend on this; std::to_string
// would give "30.000000".
std::string str(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}
// A bool matches this overload exactly, so flags read as words instead of 1 and 0. A string
// literal passed to str would also end up here, as a pointer converts to bool, and would print
// "true"; text has to be used as it is.
std::string str(bool v) { return v ? "true" : "false"; }
// Counts are cast to int before they get here: a std::size_t converts equally well to float, bool
// and int, and the call would be ambiguous.
std::string str(int v) { return std::to_string(v); }
// Parts are joined by one space, the same form the property values use, so a value such as "12 -3"
// can be compared with itself after the round trip.
std::string str(engine::Vec2 v) { return str(v.x) + " " + str(v.y); }
std::string str(engine::Size v) { return str(v.width) + " " + str(v.height); }
// Origin first, then size: "1 2 3 4" is x 1, y 2, width 3, height 4.
std::string str(engine::Rect v) { return str(v.origin) + " " + str(v.size); }
std::string str(engine::Color3B c) { return str(int(c.r)) + " " + str(int(c.g)) + " " + str(int(c.b)); }
// Alpha comes last. A text colour set with three numbers, "1 2 3", reads back as "1 2 3 255",
// which shows that it became opaque.
std::string str(engine::Color4B c) { return str(c.rgb()) + " " + str(int(c.a)); }

// One row is one independent check: create the skin, set the key, read the widget back as text.
// The strings are plain pointers, so they should be literals, which last as long as the static
// table.
struct PropertyCase {
    // Has to name a skin that the fixture's skin file defines, for the test stops at the first row
    // whose widget can't be created. The skin also decides the widget type, and so the cast that
    // is right in read.
    const char* skin;
    // The same key can act on different things by type: "Color" sets the title colour of "Button",
    // the text colour of "Txt" and the fill colour of "Panle". A key therefore needs a row for
    // each type that handles it.
    const char* key;
    // Kept in the raw form found in scene files. Several rows give a wrong shape on purpose and
    // expect the state from before: "12,3" for "Pos" leaves 0 0, and "10 20" for "Color" leaves
    // white. "Visible" differs: "True" is accepted, but "yes" hides the node.
    const char* value;
    // Runs after the property has been set, while the node is still under the fixture's parent. It
    // receives the base node and casts to the concrete type, so the skin and the cast have to
    // agree.
    std::function<std::string(engine::Node*)> read;
    // Compared as exact text. For opacity the fraction is cut off, not rounded: "Aple" 0.5 is
    // 127.5 of 255 and shows 127, and "OPacity" 100.9 shows 100. Values too large stop at 255, as
    // with "Aple" 2 and "Opacity" 300.
    const char* shows;
};

using engine::Node;
namespace ui = engine::ui;

// Each row works on a fresh widget, so rows can be added or moved without one property leaking
// into another row's widget. Shared caches are not reset between rows: a row that relies on a
// sprite frame should use a name that no earlier row loads. "ImagicSize" 80 40 on the 40 x 20
// image shows as scale 2,2, because it is reached by scaling and not by a new content size.
const PropertyCase kCases[] {
    // Common properties, on a plain node inside a parent.
    { "Node", "Scale", "1.5", [](Node* n) { return str(n->scale_x()) + "," + str(n->scale_y()); }, "1.5,1.5" },
    { "Node", "ScaleX", "2", [](Node* n) { return str(n->scale_x()) + "," + str(n->scale_y()); }, "2,1" },
    { "Node", "ScaleY", "3", [](Node* n) { return str(n->scale_y()); }, "3" },
    { "Node", "Size", "30 40", [](Node* n) { return str(n->content_size()); }, "30 40" },
    { "Node", "Rotation", "45", [](Node* n) { return str(n->rotation()); }, "45" },
    { "Node", "Pos", "12 -3", [](Node* n) { return str(n->position()); }, "12 -3" },
    { "Node", "Pos", "12,3", [](Node* n) { return str(n->position()); }, "0 0" },
    { "Node", "ParentPos", "", [](Node* n) { return str(n->position()); }, "7 8" },
    { "Node", "AnchorPos", "0 1", [](Node* n) { return str(n->anchor_point()); }, "0 1" },
    { "Node", "Tag", "77", [](Node* n) { return str(n->tag()); }, "77" },
    { "Node", "Oder", "9", [](Node* n) { return str(n->local_z_order()); }, "9" },
    { "Node", "Visible", "True", [](Node* n) { return str(n->is_visible()); }, "true" },
    { "Node", "Visible", "yes", [](Node* n) { return str(n->is_visible()); }, "false" },
    { "Node", "UserInfo", "Seat|3", [](Node* n) { return WidgetFun::getWidgetUserInfo(n, "Seat"); }, "3" },
    { "Node", "UserInfo", "Seat|3|4", [](Node* n) { return WidgetFun::getWidgetUserInfo(n, "Seat"); }, "Not Find" },
    { "Node", "CascadeOpacityEnabled", "true", [](Node* n) { return str(n->is_cascade_opacity_enabled()); }, "true" },
    { "Node", "Card", "1", [](Node* n) { return str(n->is_cascade_opacity_enabled()); }, "true" },
    { "Node", "AddMotion", "0.5:2:10:img.png",
      [](Node* n) {
          // The count is tested before element 0 is read, so a node without children gives "none"
          // and not an access past the end. The cast also yields null for a child of another type.
          auto* streak = n->children_count() == 1 ? dynamic_cast<engine::MotionStreak*>(n->get_children()[0]) : nullptr;
          // Of "0.5:2:10:img.png" the first field is the fade time and the third the stroke width.
          // The second is not read back here. The next row leaves out the file and must add no
          // child at all.
          return streak ? str(streak->fade_time()) + " " + str(streak->stroke()) : "none";
      },
      "0.5 10" },
    { "Node", "AddMotion", "0.5:2:10", [](Node* n) { return str(static_cast<int>(n->children_count())); }, "0" },
    { "Node", "NotAKey", "1", [](Node* n) { return str(n->position()); }, "0 0" },

    // Images.
    { "Imagic", "ImagicTexture", "img2.png", [](Node* n) { return str(n->content_size()); }, "80 10" },
    { "Imagic", "ImagicTexture", "img2.png:0 0 8 5", [](Node* n) { return str(n->content_size()); }, "8 5" },
    { "Imagic", "Aple", "0.5", [](Node* n) { return str(int(n->opacity())); }, "127" },
    { "Imagic", "Aple", "2", [](Node* n) { return str(int(n->opacity())); }, "255" },
    { "Imagic", "OPacity", "100.9", [](Node* n) { return str(int(n->opacity())); }, "100" },
    { "Imagic", "Rect", "1 2 3 4", [](Node* n) { return str(as<engine::Sprite>(n).texture_rect()); }, "1 2 3 4" },
    { "Imagic", "ImagicSize", "80 40", [](Node* n) { return str(n->scale_x()) + "," + str(n->scale_y()); }, "2,2" },
    { "Imagic", "FlipX", "true", [](Node* n) { return str(as<engine::Sprite>(n).is_flipped_x()); }, "true" },
    { "Imagic", "FlipY", "true", [](Node* n) { return str(as<engine::Sprite>(n).is_flipped_y()); }, "true" },
    { "Imagic", "UV", "GL_REPEAT",
      [](Node* n) { return str(as<engine::Sprite>(n).texture()->wrap_s() == engine::Texture::Wrap::Repeat); }, "true" },
    { "Imagic", "Color", "10 20 30", [](Node* n) { return str(n->color()); }, "10 20 30" },
    { "Imagic", "Color", "10 20", [](Node* n) { return str(n->color()); }, "255 255 255" },
    // A frame that only the skin file's "LoadPlist" put into the cache.
    { "Imagic", "FrameTexture", "img_right.png",
      [](Node* n) { return str(as<engine::Sprite>(n).texture_rect()); }, "20 0 20 20" },
    { "Mask", "PixWidth", "4",
      [](Node* n) { return str(as<MaskSprite>(n).getPixWidth()); }, "0.1 0.2" },

    // Texts.
    { "Txt", "ShowTxt", "牌局", [](Node* n) { return as<ui::Text>(n).string(); }, "牌局" },
    { "Txt", "AnchorPoint", "0 0.5", [](Node* n) { return str(n->anchor_point()); }, "0 0.5" },
    { "Txt", "IsLeft", "true",
      [](Node* n) { return str(as<ui::Text>(n).text_horizontal_alignment() == engine::TextAlign::Left); }, "true" },
    { "Txt", "Dimensions", "200 50", [](Node* n) { return str(as<ui::Text>(n).text_area_size()); }, "200 50" },
    { "Txt", "Aple", "0.2", [](Node* n) { return str(int(n->opacity())); }, "51" },
    { "Txt", "FontName", "fonts/x.ttf", [](Node* n) { return as<ui::Text>(n).font_name(); }, "fonts/x.ttf" },
    { "Txt", "FontSize", "30", [](Node* n) { return str(as<ui::Text>(n).font_size()); }, "30" },
    { "Txt", "Color", "1 2 3", [](Node* n) { return str(as<ui::Text>(n).text_color()); }, "1 2 3 255" },
    { "Txt", "OutLine", "0 0 0 128",
      [](Node* n) { return str(as<ui::Text>(n).outline_color()) + "/" + str(as<ui::Text>(n).outline_width()); },
      "0 0 0 128/2" },
    { "Txt", "OutLine", "9 9 9 255:4", [](Node* n) { return str(as<ui::Text>(n).outline_width()); }, "4" },
    { "ColorTxt", "MaxLineLength", "6", [](Node* n) { return str(static_cast<int>(as<ColorTxt>(n).getMaxLineLength())); }, "6" },
    { "ColorTxt", "ShowTxt", "[ab:255 0 0][cd:0 255 0]",
      [](Node* n) { return str(static_cast<int>(n->children_count())); }, "2" },
    { "Atlas", "ShowTxt", "4567", [](Node* n) { return as<engine::LabelAtlas>(n).string(); }, "4567" },
    { "Atlas", "Opacity", "300", [](Node* n) { return str(int(n->opacity())); }, "255" },
    { "AtlasAction", "IsAction", "false", [](Node* n) { return str(as<LabelAtlasAction>(n).getIsAction()); }, "false" },
    { "AtlasAction", "IsInShaortTxt", "true", [](Node* n) { return str(as<LabelAtlasAction>(n).getIsInShaortTxt()); }, "true" },

    // Edit boxes.
    { "Edit", "PlaceHolderTxt", "name", [](Node* n) { return as<ui::EditBox>(n).placeholder(); }, "name" },
    { "Edit", "PlaceHolder", "id", [](Node* n) { return as<ui::EditBox>(n).placeholder(); }, "id" },
    { "Edit", "ShowTxt", "abc", [](Node* n) { return as<ui::EditBox>(n).text(); }, "abc" },
    { "Edit", "holderFontColor", "1 2 3", [](Node* n) { return str(as<ui::EditBox>(n).placeholder_font_color()); }, "1 2 3 255" },
    { "Edit", "FontName", "f.ttf", [](Node* n) { return as<ui::EditBox>(n).font_name(); }, "f.ttf" },
    { "Edit", "Dimensions", "150 30", [](Node* n) { return str(n->content_size()); }, "150 30" },
    { "Edit", "FontSize", "18", [](Node* n) { return str(as<ui::EditBox>(n).font_size()); }, "18" },
    { "Edit", "Color", "4 5 6", [](Node* n) { return str(as<ui::EditBox>(n).font_color()); }, "4 5 6 255" },
    { "Edit", "PassWord", "", [](Node* n) { return str(as<ui::EditBox>(n).input_flag() == ui::EditBox::InputFlag::Password); }, "true" },
    { "Edit", "MaxCout", "6", [](Node* n) { return str(as<ui::EditBox>(n).max_length()); }, "6" },
    { "Edit", "TypeNumber", "", [](Node* n) { return str(as<ui::EditBox>(n).input_mode() == ui::EditBox::InputMode::PhoneNumber); }, "true" },
    { "Edit", "InputMode", "ANY", [](Node* n) { return str(as<ui::EditBox>(n).input_mode() == ui::EditBox::InputMode::Any); }, "true" },
    { "Edit", "InputMode", "NUMBER", [](Node* n) { return str(as<ui::EditBox>(n).input_mode() == ui::EditBox::InputMode::Any); }, "false" },

    // Buttons and boxes.
    { "Button", "NomalTexture", "img.png", [](Node* n) { return as<ui::Button>(n).normal_file(); }, "img.png" },
    { "Button", "PressTexture", "AutoPress",
      [](Node* n) { return as<ui::Button>(n).pressed_file() + "/" + str(as<ui::Button>(n).renderer_clicked()->color()); },
      "btn.png/150 150 150" },
    { "Button", "PressTexture", "ActionPress", [](Node* n) { return str(as<ui::Button>(n).is_pressed_action_enabled()); }, "true" },
    { "AutoButton", "PressTexture", "img.png",
      [](Node* n) { return as<ui::Button>(n).pressed_file() + "/" + str(as<ui::Button>(n).renderer_clicked()->color()); },
      "img.png/255 255 255" },
    { "Button", "DisableTexture", "img.png", [](Node* n) { return as<ui::Button>(n).disabled_file(); }, "img.png" },
    { "Button", "Scale9", "true", [](Node* n) { return str(as<ui::Button>(n).is_scale9_enabled()); }, "true" },
    { "NineButton", "ContentSize", "150 60", [](Node* n) { return str(n->content_size()); }, "150 60" },
    { "Button", "Enable", "false",
      [](Node* n) {
          auto& b = as<ui::Button>(n);
          // The three flags are joined without a separator, hence "falsefalsefalse": one key has
          // to switch off enabled, bright and touch together.
          return str(b.is_enabled()) + str(b.is_bright()) + str(b.is_touch_enabled());
      },
      "falsefalsefalse" },
    { "Button", "ShowTxt", "开始", [](Node* n) { return as<ui::Button>(n).title_text(); }, "开始" },
    { "Button", "FontName", "t.ttf", [](Node* n) { return as<ui::Button>(n).title_font_name(); }, "t.ttf" },
    { "Button", "FontSize", "22.5", [](Node* n) { return str(as<ui::Button>(n).title_font_size()); }, "22.5" },
    { "Button", "Color", "7 8 9", [](Node* n) { return str(as<ui::Button>(n).title_color()); }, "7 8 9" },
    { "Button", "Aple", "0.4",
      [](Node* n) { return str(int(n->opacity())) + "/" + str(n->is_cascade_opacity_enabled()); }, "102/true" },
    { "Button", "OutLineColor", "1 1 1 200",
      [](Node* n) { return str(as<ui::Button>(n).title_renderer()->outline_color()); }, "1 1 1 200" },
    { "Button", "Alignment", "2",
      [](Node* n) { return str(as<ui::Button>(n).title_alignment() == engine::TextAlign::Right); }, "true" },
    { "Check", "UnSelectTexture", "img.png",
      [](Node* n) {
          using Part = ui::CheckBox::Part;
          auto& c = as<ui::CheckBox>(n);
          // One file name must fill both the plain and the selected background, and the selected
          // one is darkened to 150 150 150, the same tint "AutoPress" gives a button. Reading all
          // three parts catches a change that sets only one.
          return c.file(Part::Background) + "/" + c.file(Part::BackgroundSelected) + "/" + str(c.part_color(Part::BackgroundSelected));
      },
      "img.png/img.png/150 150 150" },
    { "Check", "SelectTexture", "img.png", [](Node* n) { return as<ui::CheckBox>(n).file(ui::CheckBox::Part::Cross); }, "img.png" },
    { "Check", "Checked", "true", [](Node* n) { return str(as<ui::CheckBox>(n).is_selected()); }, "true" },
    { "Sider", "MoveByX", "true", [](Node* n) { return str(as<SliderMenu>(n).isMoveByX()); }, "true" },

    // Panels, lists and rich text.
    { "Layout", "Color", "3 4 5", [](Node* n) { return str(n->color()); }, "3 4 5" },
    { "Layout", "BgColor", "3 4 5",
      [](Node* n) {
          auto& l = as<ui::Layout>(n);
          // "BgColor" must also switch the background type to Solid, so the type is read along
          // with the colour. The "Color" row before it reads the node's own colour instead.
          return str(l.background_color_type() == ui::Layout::BackGroundColorType::Solid) + "/" + str(l.background_color());
      },
      "true/3 4 5" },
    { "Layout", "Texture", "img.png", [](Node* n) { return as<ui::Layout>(n).background_image_file(); }, "img.png" },
    { "Layout", "ClippingEnabled", "1", [](Node* n) { return str(as<ui::Layout>(n).is_clipping_enabled()); }, "true" },
    { "Layout", "TouchEnable", "true", [](Node* n) { return str(as<ui::Layout>(n).is_touch_enabled()); }, "true" },
    { "Layout", "HideBack", "",
      [](Node* n) { return str(as<ui::Layout>(n).background_color_type() == ui::Layout::BackGroundColorType::None); }, "true" },
    { "List", "Margin", "6", [](Node* n) { return str(as<ui::ListView>(n).items_margin()); }, "6" },
    { "List", "Bounce", "false", [](Node* n) { return str(as<ui::ListView>(n).is_bounce_enabled()); }, "false" },
    { "List", "Gravity", "2",
      [](Node* n) { return str(as<ui::ListView>(n).gravity() == ui::ListView::Gravity::CenterHorizontal); }, "true" },
    { "List", "Gravity", "17", [](Node* n) { return str(as<ui::ListView>(n).gravity() == ui::ListView::Gravity::Top); }, "true" },
    { "List", "ClippingEnabled", "true", [](Node* n) { return str(as<ui::ListView>(n).is_clipping_enabled()); }, "true" },
    { "List", "Direction", "2",
      [](Node* n) { return str(as<ui::ListView>(n).direction() == ui::ListView::Direction::Horizontal); }, "true" },
    { "List", "BackGroundColor", "9 9 9", [](Node* n) { return str(as<ui::ListView>(n).background_color()); }, "9 9 9" },
    { "List", "UpDate", "", [](Node* n) { return str(as<ui::ListView>(n).is_layout_dirty()); }, "false" },
    { "ColouredList", "HideBack", "",
      [](Node* n) { return str(as<ui::ListView>(n).background_color_type() == ui::Layout::BackGroundColorType::None); },
      "true" },
    { "Rich", "ElementText", "3:255 0 0:20:你好",
      [](Node* n) {
          auto& r = as<ui::RichText>(n);
          // Guards the read of element 0, and puts the actual count into the failure text when the
          // value was not turned into exactly one element.
          if (r.elements().size() != 1)
              return std::string("count ") + str(static_cast<int>(r.elements().size()));
          // The list keeps ownership; the pointer is only borrowed for the cast, which gives null
          // if the element is of another kind.
          auto* t = dynamic_cast<ui::RichElementText*>(r.elements()[0].get());
          // The fields "3:255 0 0:20:你好" come back in the order tag, colour, font size, text. The
          // row after this one has only three fields and must add no element.
          return t ? str(t->tag()) + "/" + str(t->color()) + "/" + str(t->font_size()) + "/" + t->text() : "not text";
      },
      "3/255 0 0/20/你好" },
    { "Rich", "ElementText", "3:255 0 0:20", [](Node* n) { return str(static_cast<int>(as<ui::RichText>(n).elements().size())); }, "0" },
    { "Rich", "ElementImagic", "4:128:img.png",
      [](Node* n) {
          auto& r = as<ui::RichText>(n);
          // The size test comes first in the conditional, so an empty list gives null without
          // touching element 0.
          auto* i = r.elements().size() == 1 ? dynamic_cast<ui::RichElementImage*>(r.elements()[0].get()) : nullptr;
          // "4:128:img.png" splits into tag 4, opacity 128 and the file. Opacity is cast to int so
          // that it prints as a number.
          return i ? str(i->tag()) + "/" + str(int(i->opacity())) + "/" + i->file() : "none";
      },
      "4/128/img.png" },
    { "Rich", "ElementCustomNode", "5:255:Txt",
      [](Node* n) {
          auto& r = as<ui::RichText>(n);
          // Any count other than one gives null, as does an element of another kind; both then
          // read as "none".
          auto* c = r.elements().size() == 1 ? dynamic_cast<ui::RichElementCustomNode*>(r.elements()[0].get()) : nullptr;
          // The third field is a skin name: the element holds a widget created from "Txt",
          // recognised by its kName. The trailing "false" fixes that this widget is not a direct
          // child of the rich text at this point.
          return c && c->node() ? WidgetFun::getUserInfo(c->node())->kName + "/" + str(c->node()->get_parent() == n) : "none";
      },
      "Txt/false" },

    // Progress, nine-slice, animation, colour layer, clipping.
    { "Bar", "FontSize", "0", [](Node* n) { return str(as<ProgressBarWidget>(n).getTextLabel()->is_visible()); }, "false" },
    { "Bar", "Color", "200 0 0", [](Node* n) { return str(as<ProgressBarWidget>(n).getTextLabel()->text_color()); }, "200 0 0 255" },
    { "Timer", "Bar", "true", [](Node* n) { return str(as<engine::ProgressTimer>(n).type() == engine::ProgressTimer::Type::Bar); }, "true" },
    { "Timer", "Radial", "true", [](Node* n) { return str(as<engine::ProgressTimer>(n).type() == engine::ProgressTimer::Type::Radial); }, "true" },
    { "Timer", "Reverse", "true", [](Node* n) { return str(as<engine::ProgressTimer>(n).is_reverse_direction()); }, "true" },
    { "Timer", "ChangeRate", "1 0", [](Node* n) { return str(as<engine::ProgressTimer>(n).bar_change_rate()); }, "1 0" },
    { "Timer", "Midpoint", "0 0.5", [](Node* n) { return str(as<engine::ProgressTimer>(n).midpoint()); }, "0 0.5" },
    { "Timer", "Percent", "42", [](Node* n) { return str(as<engine::ProgressTimer>(n).percentage()); }, "42" },
    { "Nine", "ImagicTexture", "img.png",
      [](Node* n) { return str(as<ui::Scale9Sprite>(n).original_size()) + "/" + str(as<ui::Scale9Sprite>(n).preferred_size()); },
      "40 20/300 80" },
    { "Nine", "PreferredSize", "120 60", [](Node* n) { return str(as<ui::Scale9Sprite>(n).preferred_size()); }, "120 60" },
    { "Nine", "Aple", "1", [](Node* n) { return str(int(n->opacity())); }, "255" },
    { "Nine", "InsetsRect", "1 2 3 4", [](Node* n) { return str(as<ui::Scale9Sprite>(n).cap_insets()); }, "1 2 3 4" },
    { "Nine", "FlipX", "true", [](Node* n) { return str(as<ui::Scale9Sprite>(n).is_flipped_x()); }, "true" },
    { "Nine", "FlipY", "true", [](Node* n) { return str(as<ui::Scale9Sprite>(n).is_flipped_y()); }, "true" },
    { "Anim", "Frame", "img.png", [](Node* n) { return str(static_cast<int>(as<AnimationWidget>(n).getFrameFiles().size())); }, "1" },
    { "Anim", "Time", "0.25", [](Node* n) { return str(as<AnimationWidget>(n).getIntervalTime()); }, "0.25" },
    { "Anim", "Loop", "false", [](Node* n) { return str(as<AnimationWidget>(n).isLoop()); }, "false" },
    { "Anim", "runFrames", "img:1:3:.png",
      [](Node* n) {
          const auto& files = as<AnimationWidget>(n).getFrameFiles();
          // The value is prefix, first number, last number and suffix, with both ends included:
          // "img:1:3:.png" gives img1.png, img2.png and img3.png. Checking for size 3 first makes
          // index 2 valid, and any other size is reported as a count.
          return files.size() == 3 ? files[0] + "," + files[2] : "count " + str(static_cast<int>(files.size()));
      },
      "img1.png,img3.png" },
    { "Anim", "DelayTime", "1.5", [](Node* n) { return str(as<AnimationWidget>(n).getDelayTime()); }, "1.5" },
    { "Anim", "addPlist", "Frames/Anim.frames:img2.png",
      [](Node*) {
          // The node is ignored, because this key's effect is in the shared sprite frame cache.
          // The frame is looked up by the name it has inside the frames file, not by the file
          // names in the value.
          engine::SpriteFrame* frame = engine::SpriteFrameCache::shared().get("strip_3.png");
          // The rectangle is the 20 x 10 cell that starts at x = 40 of the image, so the check
          // covers the parsed frame data and not just the presence of the name.
          return frame ? str(frame->rect()) : "none";
      },
      "40 0 20 10" },
    { "Panle", "Color", "9 8 7", [](Node* n) { return str(as<engine::LayerColor>(n).fill_color()); }, "9 8 7 255" },
    { "Panle", "Aple", "0.6", [](Node* n) { return str(int(n->opacity())); }, "153" },
    { "Clipper", "alphaThreshold", "0.5", [](Node* n) { return str(as<engine::ClippingNode>(n).alpha_threshold()); }, "0.5" },
    { "Clipper", "inverted", "true", [](Node* n) { return str(as<engine::ClippingNode>(n).is_inverted()); }, "true" },
    { "Stenciled", "ClipperPos", "5 6",
      [](Node* n) {
          // The position is read from the stencil, not from the clipping node: "ClipperPos" moves
          // the shape that cuts, while the clipper stays put. A clipper without a stencil reads as
          // "none".
          engine::Node* stencil = as<engine::ClippingNode>(n).stencil();
          return stencil ? str(stencil->position()) : "none";
      },
      "5 6" },

    // A key of another type is ignored.
    { "Node", "ShowTxt", "x", [](Node* n) { return str(static_cast<int>(n->children_count())); }, "0" },
    { "Txt", "FlipX", "true", [](Node* n) { return as<ui::Text>(n).string(); }, "Hello" },
};

// Gives each case a parent node without user info, placed under the scene root. Widgets created in
// it have a parent to position and sort against, and can still be found by a search from root().
class Properties : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The skins must be loaded before the first createWidget, which refers to them by name.
        skins("Skin/Widgets.xml");
        m_parent = engine::Node::create();
        // These numbers are used elsewhere: the "ParentPos" row expects 7 8, and the case for a
        // node without user info checks that the position is still (7, 8). Change them together.
        m_parent->set_position(7, 8);
        // Without this link, the calls that search from root() by widget name would find nothing
        // below the parent.
        root()->add_child(m_parent.get());
    }
    // Hands out a borrowed pointer, valid as long as the fixture holds its reference.
    engine::Node* parent() const { return m_parent.get(); }

private:
    engine::RefPtr<engine::Node> m_parent;
};

} // namespace

TEST_F(Properties, each_key_changes_what_the_widget_shows)
{
    for (const PropertyCase& c : kCases) {
        // Adds the row to any failure message, for example Node Scale="1.5". Without it, all
        // failures would point to the same line of the loop.
        SCOPED_TRACE(std::string(c.skin) + " " + c.key + "=\"" + c.value + "\"");
        engine::Node* pNode = WidgetManager::Instance().createWidget(c.skin, parent());
        // A null widget would be dereferenced by the reader, so this ends the test and skips the
        // remaining rows. The comparison below is an EXPECT, and a wrong value lets the table go
        // on.
        ASSERT_NE(pNode, nullptr);
        WidgetFun::setWidgetProperty(pNode, c.key, c.value);
        EXPECT_EQ(c.read(pNode), c.shows);
        // Keeps the parent empty for the next row. The parent's hold on the widget ends here, so
        // pNode must not be used after this call.
        pNode->remove_from_parent();
    }
}

TEST_F(Properties, the_named_form_finds_the_widget_and_reports_a_missing_one)
{
    engine::Node* pTxt = WidgetManager::Instance().createWidget("Txt", parent());
    // The text widget sits under the fixture's parent and not directly under the root, so the
    // search by name has to go deeper than the first level.
    WidgetFun::setWidgetProperty(root(), "Txt", "ShowTxt", "by name");
    EXPECT_EQ(WidgetFun::getText(pTxt), "by name");
    WidgetFun::setWidgetProperty(root(), "Missing:Txt", "ShowTxt", "x");
    // The log entry carries the whole path, not only the part that could not be found.
    EXPECT_EQ(log().count("setWidgetProperty: Missing:Txt function:"), 1u);
    WidgetFun::setWidgetProperty(root(), "Txt", "Color", "1 2");
    // Two numbers are not a colour: the widget is found, but the value is refused and quoted in
    // the log.
    EXPECT_EQ(log().count("1 2 parseColour Error function:"), 1u);
    // A node without user info has no type to go by: left alone.
    WidgetFun::setWidgetProperty(parent(), "Pos", "1 1");
    EXPECT_EQ(parent()->position(), engine::Vec2(7, 8));
}

TEST_F(Properties, order_needs_a_parent_and_re_sorts_among_the_siblings)
{
    engine::Node* pFirst = WidgetManager::Instance().createWidget("Node", parent());
    engine::Node* pSecond = WidgetManager::Instance().createWidget("NodeUI", parent());
    // Both start at order 0 with pFirst added first. Order 1 has to move it behind its sibling in
    // the sorted list, so the check on back() fails if only the number were stored.
    WidgetFun::setWidgetProperty(pFirst, "Oder", "1");
    EXPECT_EQ(parent()->sorted_children().back(), pFirst);

    pSecond->remove_from_parent(engine::Cleanup::No);
    engine::RefPtr<engine::Node> kKeep(pSecond);
    WidgetFun::setWidgetProperty(pSecond, "Oder", "5");
    // With no parent the request for 5 is refused as a whole: the order stays 0 and one message is
    // logged.
    EXPECT_EQ(pSecond->local_z_order(), 0);
    EXPECT_EQ(log().count("changeProperty Oder function:"), 1u);
}

TEST_F(Properties, child_property_reaches_a_descendant_by_plain_name)
{
    engine::Node* pPanel = WidgetManager::Instance().createWidget("Panel", parent());
    // The value is child name, key and value separated by colons; here "PanelTitle" gets "ShowTxt"
    // with "from the panel". The child is found by its name alone, without a path from the panel.
    WidgetFun::setWidgetProperty(pPanel, "ChildProperty", "PanelTitle:ShowTxt:from the panel");
    EXPECT_EQ(WidgetFun::getText(pPanel, "PanelTitle"), "from the panel");
    // With the third field missing, nothing can be applied and the log quotes the value as given.
    // The next call is complete but names an unknown child, and its message has only that name.
    // The two counts below tell the cases apart.
    WidgetFun::setWidgetProperty(pPanel, "ChildProperty", "PanelTitle:ShowTxt");
    WidgetFun::setWidgetProperty(pPanel, "ChildProperty", "Nobody:ShowTxt:x");
    EXPECT_EQ(log().count("ChildProperty PanelTitle:ShowTxt function:"), 1u);
    EXPECT_EQ(log().count("ChildProperty Nobody function:"), 1u);
}

TEST_F(Properties, back_win_size_keeps_the_aspect_ratio_of_a_stretched_layout)
{
    // Design 1280 x 720 shown in a 1280 x 960 window: the root is stretched 1.33 vertically.
    engine::Director::main().set_window_size({ 1280.0f, 960.0f });
    // The scale and position expected for one value. The position has to be listed too, because an
    // optional number after the colon shifts the node as well.
    struct Case {
        const char* value;
        float scale_y;
        float scale_x;
        engine::Vec2 position;
    };
    // The factor is 720 / 960 = 0.75, which cancels the vertical stretch: 0.75 x 1.33 = 1. "false"
    // leaves the node alone. Suffix 1 moves it up by 12, from 12.5 cut off, and suffix 2 moves it
    // down by the same 12, from 100 to 88. The larger suffix 20 is itself the distance to scale,
    // giving 5.
    for (const Case& c : {
             Case { "true", 0.75f, 1.0f, { 100, 100 } },
             Case { "false", 1.0f, 1.0f, { 100, 100 } },
             Case { "true:1", 0.75f, 1.0f, { 100, 112 } },  // up by trunc(100 x 0.25 / 2)
             Case { "true:2", 0.75f, 1.0f, { 100, 88 } },
             Case { "true:20", 0.75f, 1.0f, { 100, 105 } }, // up by 20 x 0.25
         }) {
        SCOPED_TRACE(c.value);
        // Nodes of earlier rounds stay under the parent. That does no harm, as each is reached
        // through its own pointer and not by name.
        engine::Node* pNode = WidgetManager::Instance().createWidget("Node", parent());
        pNode->set_content_size(40, 100);
        pNode->set_position(100, 100);
        WidgetFun::setWidgetProperty(pNode, "BackWinSizeX", c.value);
        EXPECT_FLOAT_EQ(pNode->scale_y(), c.scale_y);
        EXPECT_FLOAT_EQ(pNode->scale_x(), c.scale_x);
        EXPECT_EQ(pNode->position(), c.position);
    }
    engine::Node* pNode = WidgetManager::Instance().createWidget("Node", parent());
    pNode->set_content_size(40, 100);
    pNode->set_position(100, 100);
    // The Y form keeps the height and corrects the width instead, so the factor is turned over: 1
    // / 0.75, about 1.33, widens the node to match the vertical stretch.
    WidgetFun::setWidgetProperty(pNode, "BackWinSizeY", "true:1");
    EXPECT_FLOAT_EQ(pNode->scale_x(), 1.0f / 0.75f);
    EXPECT_FLOAT_EQ(pNode->scale_y(), 1.0f);
    // Mode 1 moves left by trunc(100 x (1 - 4/3) / 2) = -16, as WindowInfo does.
    EXPECT_FLOAT_EQ(pNode->position_x(), 116.0f);
}
