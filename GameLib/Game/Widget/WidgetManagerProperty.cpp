// Property handlers: one table of keys per widget type, and the common table every widget
// shares. A handler ignores keys it does not know and nodes that are not of its kind.

// ColorTxt.h and EditBox.h need these complete.
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Scale9Sprite.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityNode.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/ColorTxt.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetKinds.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetManager_internal.h"
#include "GameLib/Game/Widget/WindowStretch.h"
#include "engine/media/Texture.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/RichText.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/nodes/ui/Text.h"

#include <algorithm>

using utility::parseBool;
using utility::parseColour;
using utility::parseColour4;
using utility::parseFloat;
using utility::parseInt;
using utility::parsePoint;
using utility::parseRect;
using utility::parseSize;
using utility::split;
using widget_detail::opacityFromFraction;
using widget_detail::opacityFromValue;

namespace {

// Turns textual key and value pairs into setter calls on engine nodes. changePropertyByType maps a
// type name to one handler, which passes its rule table to applyRule; that casts the node, finds
// the key and runs the rule's function on the raw text. The common table then gets the same key,
// so a type rule runs before a common one. No state is kept here between calls, so the result
// depends on the node as it stands: rules that use a parent, a named child, a stencil or a texture
// need it to be in place before they run.
template<typename Kind>
struct PropertyRule {
    // A view, not a copy, so the text behind it has to outlive the table; the string literals used
    // below do. Matching is exact, including case and the spelling used in the tables.
    std::string_view kKey;
    // A plain function pointer, so a rule may be a lambda only if it captures nothing, or a free
    // function such as pressTexture. All it gets is the node and the value text, and parsing is
    // left to each rule.
    void (*apply)(Kind& node, const std::string& kValue);
};

// Runs the rule of `kKey` on the node when it is of the table's kind.
template<typename Kind, std::size_t N>
void applyRule(engine::Node* pNode, const PropertyRule<Kind> (&kRules)[N], const std::string& kKey,
               const std::string& kValue)
{
    // Gives null for a null node as well as for one of another kind, so handlers can be called
    // with either. Subclasses pass, which is why a rule may cast further, as PixWidth does for
    // MaskSprite.
    auto* pKind = dynamic_cast<Kind*>(pNode);
    if (!pKind)
        return;
    // A linear scan that stops at the first match. If a key were listed twice in one table, the
    // second entry would never run.
    for (const PropertyRule<Kind>& rule : kRules) {
        if (rule.kKey == kKey) {
            rule.apply(*pKind, kValue);
            return;
        }
    }
}

// "<a>:<b>:..." with exactly `count` fields, or a report naming the key and an empty result.
std::vector<std::string> fields(std::string_view kKey, const std::string& kValue, std::size_t count)
{
    std::vector<std::string> kFields = split(kValue, ":");
    // The count has to match exactly. With count 3, "a:b:c" passes, while "a:b" and "a:b:c:d" are
    // both reported, so no field, not even the last, can contain a colon.
    if (kFields.size() == count)
        return kFields;
    // Callers test the result with empty() and leave the node untouched, so `count` must be at
    // least 1 for an empty result to mean failure.
    FV_ASSERT_FAILED(std::string(kKey) + " " + kValue);
    return {};
}

// Adds full alpha to a three-part colour for setters that take four parts. Transparency of such
// widgets is therefore set through their opacity key, where they have one, and not through the
// colour text.
engine::Color4B opaque(const std::string& kValue)
{
    return engine::Color4B(parseColour(kValue), 255);
}

// --- Common properties --------------------------------------------------------------------

void backWinSize(engine::Node& node, const std::string& kValue, WindowStretch::Axis eAxis)
{
    // Expects "<flag>" or "<flag>:<mode>". A false flag or an empty split leaves the node as it
    // is; it does not undo an earlier stretch.
    std::vector<std::string> kFields = split(kValue, ":");
    if (kFields.empty() || !parseBool(kFields[0]))
        return;
    // The mode is optional: a true flag alone gives mode 0, and the same flag followed by ":2"
    // gives mode 2. Further fields are ignored, unlike in the rules that go through fields().
    int iMode = kFields.size() > 1 ? parseInt(kFields[1]) : 0;
    if (eAxis == WindowStretch::Axis::X)
        WindowStretch::BackWinSizeX(&node, iMode);
    else
        WindowStretch::BackWinSizeY(&node, iMode);
}

// Rules for any engine::Node, reached after the type's own table or directly through
// changeProperty. "Size" is the one key here that a type table also has, namely RichText's.
// "CascadeOpacityEnabled" and "Card" are two names for the same setter.
const PropertyRule<engine::Node> kCommonRules[] {
    { "Scale", [](engine::Node& n, const std::string& v) { n.set_scale(parseFloat(v)); } },
    { "ScaleX", [](engine::Node& n, const std::string& v) { n.set_scale_x(parseFloat(v)); } },
    { "ScaleY", [](engine::Node& n, const std::string& v) { n.set_scale_y(parseFloat(v)); } },
    { "Size", [](engine::Node& n, const std::string& v) { n.set_content_size(parseSize(v)); } },
    { "Rotation", [](engine::Node& n, const std::string& v) { n.set_rotation(parseFloat(v)); } },
    { "Pos", [](engine::Node& n, const std::string& v) { n.set_position(parsePoint(v)); } },
    { "ParentPos",
      [](engine::Node& n, const std::string&) {
          // The value text is not used. The parent's own position is copied as it stands: under a
          // parent at (100, 50) the node's position becomes (100, 50). A node without a parent
          // keeps the position it has.
          if (engine::Node* pParent = n.get_parent())
              n.set_position(pParent->position());
      } },
    { "AnchorPos", [](engine::Node& n, const std::string& v) { n.set_anchor_point(parsePoint(v)); } },
    { "Tag", [](engine::Node& n, const std::string& v) { n.set_tag(parseInt(v)); } },
    { "Oder",
      [](engine::Node& n, const std::string& v) {
          // The order is kept by the parent, so this works only after the node has been attached.
          // A detached node is reported, whereas ParentPos skips it silently.
          engine::Node* pParent = n.get_parent();
          if (!pParent) {
              FV_ASSERT_FAILED("changeProperty Oder");
              return;
          }
          pParent->reorder_child(&n, parseInt(v));
      } },
    { "Visible", [](engine::Node& n, const std::string& v) { n.set_visible(parseBool(v)); } },
    { "BackWinSizeX", [](engine::Node& n, const std::string& v) { backWinSize(n, v, WindowStretch::Axis::X); } },
    { "BackWinSizeY", [](engine::Node& n, const std::string& v) { backWinSize(n, v, WindowStretch::Axis::Y); } },
    { "UserInfo",
      [](engine::Node& n, const std::string& v) {
          WidgetUserInfo* pInfo = WidgetFun::getUserInfo(&n);
          if (!pInfo)
              return; // properties of a skin run before its user info exists
          // The separator is a bar, so both halves may contain colons: "pos|3:4" stores "3:4"
          // under "pos". Anything but exactly two pieces is reported and nothing is stored.
          std::vector<std::string> kPair = split(v, "|");
          if (kPair.size() != 2) {
              FV_ASSERT_FAILED("UserInfo " + v);
              return;
          }
          pInfo->addUserInfo(kPair[0], kPair[1]);
      } },
    { "ChildProperty",
      [](engine::Node& n, const std::string& v) {
          // "<child>:<key>:<value>" forwards one property to a named child. Since three fields are
          // required, a value that itself has colons, such as an outline colour with a width,
          // cannot be passed this way.
          std::vector<std::string> kParts = fields("ChildProperty", v, 3);
          if (kParts.empty())
              return;
          // The child is looked up at the moment the rule runs, so the property has to come after
          // the child was created; otherwise it is reported and lost.
          engine::Node* pChild = WidgetFun::getChildWidgetByName(&n, kParts[0]);
          if (!pChild) {
              FV_ASSERT_FAILED("ChildProperty " + kParts[0]);
              return;
          }
          // Goes through WidgetFun and not straight to a table here, because this rule knows only
          // the child node and not its widget type.
          WidgetFun::setWidgetProperty(pChild, kParts[1], kParts[2]);
      } },
    { "CascadeOpacityEnabled", [](engine::Node& n, const std::string& v) { n.set_cascade_opacity_enabled(parseBool(v)); } },
    { "Card", [](engine::Node& n, const std::string& v) { n.set_cascade_opacity_enabled(parseBool(v)); } },
    { "AddMotion",
      [](engine::Node& n, const std::string& v) {
          // Three numbers and then a text, in the order MotionStreak::create takes them, with a
          // white colour put in before the text. "0.5:1:20:trail.png" passes 0.5, 1, 20, white and
          // "trail.png".
          std::vector<std::string> kParts = fields("AddMotion", v, 4);
          if (kParts.empty())
              return;
          engine::MotionStreak* pStreak = engine::MotionStreak::create(
              parseFloat(kParts[0]), parseFloat(kParts[1]), parseFloat(kParts[2]), engine::Color3B::white(), kParts[3]);
          // Each use adds one more streak as a child; an earlier one is neither replaced nor
          // removed. A failed creation adds nothing and is not reported.
          if (pStreak)
              n.add_child(pStreak);
      } },
};

// --- Images -------------------------------------------------------------------------------

const PropertyRule<engine::Sprite> kImagicRules[] {
    { "FrameTexture", [](engine::Sprite& s, const std::string& v) { s.set_sprite_frame(std::string_view(v)); } },
    { "ImagicTexture", [](engine::Sprite& s, const std::string& v) { WidgetFun::setTexture(&s, WidgetFun::paseTextureInfo(v)); } },
    { "Aple", [](engine::Sprite& s, const std::string& v) { s.set_opacity(opacityFromFraction(parseFloat(v))); } },
    { "OPacity", [](engine::Sprite& s, const std::string& v) { s.set_opacity(opacityFromValue(parseFloat(v))); } },
    { "Rect", [](engine::Sprite& s, const std::string& v) { s.set_texture_rect(parseRect(v)); } },
    { "ImagicSize", [](engine::Sprite& s, const std::string& v) { utility::setSpriteScaleBySize(&s, parseSize(v)); } },
    { "FlipX", [](engine::Sprite& s, const std::string& v) { s.set_flipped_x(parseBool(v)); } },
    { "FlipY", [](engine::Sprite& s, const std::string& v) { s.set_flipped_y(parseBool(v)); } },
    { "UV",
      [](engine::Sprite& s, const std::string& v) {
          using engine::Texture;
          // Works on the texture the sprite holds right now, so the key belongs after the one that
          // sets the image. The parameters are stored on the texture, so other sprites drawing the
          // same texture object are affected too.
          Texture* pTexture = s.texture();
          if (!pTexture)
              return;
          // Only these two names are known, and both also set linear filtering in both directions.
          // Any other value leaves the texture's parameters unchanged.
          if (v == "GL_REPEAT")
              pTexture->set_parameters(Texture::Filter::Linear, Texture::Filter::Linear, Texture::Wrap::Repeat,
                                       Texture::Wrap::Repeat);
          else if (v == "GL_CLAMP_TO_EDGE")
              pTexture->set_parameters(Texture::Filter::Linear, Texture::Filter::Linear, Texture::Wrap::ClampToEdge,
                                       Texture::Wrap::ClampToEdge);
      } },
    { "PixWidth",
      [](engine::Sprite& s, const std::string& v) {
          // The table is for every Sprite, but only a MaskSprite has this width; on a plain sprite
          // the key does nothing.
          if (auto* pMask = dynamic_cast<MaskSprite*>(&s))
              pMask->setPixWidth(parseFloat(v));
      } },
    { "Color", [](engine::Sprite& s, const std::string& v) { s.set_color(parseColour(v)); } },
};

// --- Texts --------------------------------------------------------------------------------

const PropertyRule<engine::ui::Text> kTxtRules[] {
    { "AnchorPoint", [](engine::ui::Text& t, const std::string& v) { t.set_anchor_point(parsePoint(v)); } },
    { "IsLeft",
      [](engine::ui::Text& t, const std::string& v) {
          // Can only switch to left alignment. A false value keeps the current alignment and does
          // not choose another.
          if (parseBool(v))
              t.set_text_horizontal_alignment(engine::TextAlign::Left);
      } },
    { "Dimensions", [](engine::ui::Text& t, const std::string& v) { t.set_text_area_size(parseSize(v)); } },
    { "ShowTxt", [](engine::ui::Text& t, const std::string& v) { t.set_string(v); } },
    { "Aple", [](engine::ui::Text& t, const std::string& v) { t.set_opacity(opacityFromFraction(parseFloat(v))); } },
    { "FontName", [](engine::ui::Text& t, const std::string& v) { t.set_font_name(v); } },
    { "FontSize", [](engine::ui::Text& t, const std::string& v) { t.set_font_size(static_cast<float>(parseInt(v))); } },
    { "Color", [](engine::ui::Text& t, const std::string& v) { t.set_text_color(opaque(v)); } },
    { "OutLine",
      [](engine::ui::Text& t, const std::string& v) {
          // "<colour>" or "<colour>:<width>". The split is done by hand because the width is
          // optional, which fields() with its fixed count could not accept.
          std::vector<std::string> kParts = split(v, ":");
          // Guarantees that kParts[0] exists below; an empty split would otherwise be indexed out
          // of range.
          if (kParts.empty())
              kParts.emplace_back();
          // The default width is 2; a colour followed by ":3" gives 3.
          int iWidth = kParts.size() > 1 ? parseInt(kParts[1]) : 2;
          t.enable_outline(parseColour4(kParts[0]), iWidth);
      } },
};

// For ColorTxt, reached only by its own type, so Txt keys such as "FontSize" or "Color" have no
// effect here. The line length is clamped before the cast because a negative int would wrap to a
// huge unsigned: -1 becomes 0 instead of 4294967295.
const PropertyRule<ColorTxt> kColorTxtRules[] {
    { "MaxLineLength",
      [](ColorTxt& t, const std::string& v) { t.setMaxLineLength(static_cast<unsigned>(std::max(parseInt(v), 0))); } },
    { "ShowTxt", [](ColorTxt& t, const std::string& v) { t.setShowTxt(v); } },
};

// The base class is enough for the text and the opacity. Here opacity is read as a whole number,
// while the sprite key "OPacity" accepts a fraction, though both end in opacityFromValue.
const PropertyRule<engine::LabelAtlas> kTxtAtlasRules[] {
    { "ShowTxt", [](engine::LabelAtlas& l, const std::string& v) { l.set_string(v); } },
    { "Opacity", [](engine::LabelAtlas& l, const std::string& v) { l.set_opacity(opacityFromValue(static_cast<float>(parseInt(v)))); } },
    { "IsAction",
      [](engine::LabelAtlas& l, const std::string& v) {
          // Only the LabelAtlasAction subclass has this switch. A plain LabelAtlas gets through
          // the table's cast but is skipped here without a report.
          if (auto* pCounting = dynamic_cast<LabelAtlasAction*>(&l))
              pCounting->setIsAction(parseBool(v));
      } },
    { "IsInShaortTxt",
      [](engine::LabelAtlas& l, const std::string& v) {
          if (auto* pCounting = dynamic_cast<LabelAtlasAction*>(&l))
              pCounting->setIsInShaortTxt(parseBool(v));
      } },
};

// "PlaceHolderTxt" and "PlaceHolder" do the same. "PassWord" and "TypeNumber" do not read their
// value: the presence of the key is what sets the flag or the mode. Font sizes go through
// parseInt, as for Txt, so a fractional size cannot be given; the button's size key reads a float.
const PropertyRule<engine::ui::EditBox> kEditRules[] {
    { "PlaceHolderTxt", [](engine::ui::EditBox& e, const std::string& v) { e.set_placeholder(v); } },
    { "PlaceHolder", [](engine::ui::EditBox& e, const std::string& v) { e.set_placeholder(v); } },
    { "ShowTxt", [](engine::ui::EditBox& e, const std::string& v) { e.set_text(v); } },
    { "holderFontColor", [](engine::ui::EditBox& e, const std::string& v) { e.set_placeholder_font_color(opaque(v)); } },
    { "FontName", [](engine::ui::EditBox& e, const std::string& v) { e.set_font_name(v); } },
    { "Dimensions", [](engine::ui::EditBox& e, const std::string& v) { e.set_content_size(parseSize(v)); } },
    { "FontSize", [](engine::ui::EditBox& e, const std::string& v) { e.set_font_size(static_cast<float>(parseInt(v))); } },
    { "Color", [](engine::ui::EditBox& e, const std::string& v) { e.set_font_color(opaque(v)); } },
    { "PassWord", [](engine::ui::EditBox& e, const std::string&) { e.set_input_flag(engine::ui::EditBox::InputFlag::Password); } },
    { "MaxCout", [](engine::ui::EditBox& e, const std::string& v) { e.set_max_length(parseInt(v)); } },
    { "TypeNumber", [](engine::ui::EditBox& e, const std::string&) { e.set_input_mode(engine::ui::EditBox::InputMode::PhoneNumber); } },
    { "InputMode",
      [](engine::ui::EditBox& e, const std::string& v) {
          // The one mode name known here; others leave the mode as it is. It writes the same
          // setting as "TypeNumber", so whichever of the two keys runs later wins.
          if (v == "ANY")
              e.set_input_mode(engine::ui::EditBox::InputMode::Any);
      } },
};

// --- Buttons and boxes ----------------------------------------------------------------------

constexpr engine::Color3B kPressTint { 150, 150, 150 };

// The value is either one of two reserved words or the name of the pressed image, so no image can
// be called "AutoPress" or "ActionPress". The words select an effect of ButtonEx in place of a
// separate image.
void pressTexture(engine::ui::Button& b, const std::string& v)
{
    // May be null, as a plain Button also reaches this function. Only the reserved words need the
    // subclass, and on a plain Button they do nothing; in particular they are not then tried as
    // image names.
    auto* pButton = dynamic_cast<ButtonEx*>(&b);
    if (v == "AutoPress") {
        if (pButton)
            pButton->setPressColor(kPressTint);
    } else if (v == "ActionPress") {
        if (pButton)
            pButton->setActionPress(true);
    } else {
        // Load first, then reset the tint: white leaves the image's own colours as they are,
        // whatever colour the pressed renderer had before.
        b.load_texture_pressed(v);
        b.renderer_clicked()->set_color(engine::Color3B::white());
    }
}

// For Button and its subclasses. "Enable" goes through WidgetFun::setEnable and not a direct call
// on the button, so keep that route when changing how buttons are disabled. "Color", "FontName",
// "FontSize" and "OutLineColor" concern the title, not the images.
const PropertyRule<engine::ui::Button> kButtonRules[] {
    { "NomalTexture", [](engine::ui::Button& b, const std::string& v) { b.load_texture_normal(v); } },
    { "PressTexture", &pressTexture },
    { "DisableTexture", [](engine::ui::Button& b, const std::string& v) { b.load_texture_disabled(v); } },
    { "Scale9", [](engine::ui::Button& b, const std::string& v) { b.set_scale9_enabled(parseBool(v)); } },
    { "ContentSize", [](engine::ui::Button& b, const std::string& v) { b.set_content_size(parseSize(v)); } },
    { "Enable", [](engine::ui::Button& b, const std::string& v) { WidgetFun::setEnable(&b, parseBool(v)); } },
    { "ShowTxt", [](engine::ui::Button& b, const std::string& v) { b.set_title_text(v); } },
    { "FontName", [](engine::ui::Button& b, const std::string& v) { b.set_title_font_name(v); } },
    { "FontSize", [](engine::ui::Button& b, const std::string& v) { b.set_title_font_size(parseFloat(v)); } },
    { "Color", [](engine::ui::Button& b, const std::string& v) { b.set_title_color(parseColour(v)); } },
    { "Aple",
      [](engine::ui::Button& b, const std::string& v) {
          // Cascading is switched on so that the opacity reaches the button's child nodes as well,
          // and it stays on afterwards. A later "CascadeOpacityEnabled" from the common table can
          // turn it off again.
          b.set_cascade_opacity_enabled(true);
          b.set_opacity(opacityFromFraction(parseFloat(v)));
      } },
    { "OutLineColor", [](engine::ui::Button& b, const std::string& v) { b.enable_title_outline(parseColour4(v)); } },
    { "Alignment",
      [](engine::ui::Button& b, const std::string& v) {
          constexpr engine::TextAlign kAligns[] { engine::TextAlign::Left, engine::TextAlign::Center,
                                                  engine::TextAlign::Right };
          int iAlign = parseInt(v);
          // Keeps the index inside kAligns: 0 is left, 1 centre, 2 right. A value such as 3 or -1
          // leaves the alignment alone. The literal 3 is the array's length and has to change with
          // it.
          if (iAlign >= 0 && iAlign < 3)
              b.set_title_alignment(kAligns[iAlign]);
      } },
};

const PropertyRule<engine::ui::CheckBox> kCheckBoxRules[] {
    { "UnSelectTexture",
      [](engine::ui::CheckBox& c, const std::string& v) {
          // One image serves both background states, normal and pressed.
          c.load_texture_background(v);
          c.load_texture_background_selected(v);
          // As both states share the image, the grey tint is what tells them apart: 150 of 255
          // brings each colour channel down to about 59 percent.
          c.set_part_color(engine::ui::CheckBox::Part::BackgroundSelected, kPressTint);
      } },
    { "SelectTexture", [](engine::ui::CheckBox& c, const std::string& v) { c.load_texture_front_cross(v); } },
    { "Checked", [](engine::ui::CheckBox& c, const std::string& v) { c.set_selected(parseBool(v)); } },
};

// The only key specific to this kind; everything else on a SliderMenu goes through the common
// table.
const PropertyRule<SliderMenu> kSiderRules[] {
    { "MoveByX", [](SliderMenu& s, const std::string& v) { s.setMoveByX(parseBool(v)); } },
};

// --- Panels and lists ---------------------------------------------------------------------

const PropertyRule<engine::ui::Layout> kLayoutRules[] {
    { "Color", [](engine::ui::Layout& l, const std::string& v) { l.set_color(parseColour(v)); } },
    { "BgColor",
      [](engine::ui::Layout& l, const std::string& v) {
          // The fill colour shows only in solid mode, so the type is set along with it. This also
          // brings the fill back after "HideBack". The separate "Color" key sets the node's own
          // colour and leaves the background type alone.
          l.set_background_color_type(engine::ui::Layout::BackGroundColorType::Solid);
          l.set_background_color(parseColour(v));
      } },
    { "Texture", [](engine::ui::Layout& l, const std::string& v) { l.set_background_image(v); } },
    { "ClippingEnabled", [](engine::ui::Layout& l, const std::string& v) { l.set_clipping_enabled(parseBool(v)); } },
    { "TouchEnable",
      [](engine::ui::Layout& l, const std::string& v) {
          // Events are wired only when touch is switched on, since a layout that takes no touches
          // has no use for them. Switching it off disables touch but does not unwire anything
          // here.
          bool bTouch = parseBool(v);
          l.set_touch_enabled(bTouch);
          if (bTouch)
              widget_detail::wireButtonEvents(&l);
      } },
    { "HideBack",
      [](engine::ui::Layout& l, const std::string&) {
          // Drops both the fill and the image, whatever the value says. To show a background
          // again, "BgColor" or "Texture" has to be applied afterwards.
          l.set_background_color_type(engine::ui::Layout::BackGroundColorType::None);
          l.remove_background_image();
      } },
};

// A list has its own table and does not fall back on the Layout one, so keys such as "Texture" or
// "TouchEnable" are ignored for this type. "UpDate" and "HideBack" act on their presence, without
// reading the value.
const PropertyRule<engine::ui::ListView> kListRules[] {
    { "Margin", [](engine::ui::ListView& l, const std::string& v) { l.set_items_margin(parseFloat(v)); } },
    { "Bounce", [](engine::ui::ListView& l, const std::string& v) { l.set_bounce_enabled(parseBool(v)); } },
    { "Gravity",
      [](engine::ui::ListView& l, const std::string& v) {
          int iGravity = parseInt(v);
          // The range check comes before the cast, so no number outside the enumeration reaches
          // the list. CenterVertical is taken as the highest value; an enumerator placed after it
          // would be refused until this bound is moved.
          if (iGravity >= 0 && iGravity <= static_cast<int>(engine::ui::ListView::Gravity::CenterVertical))
              l.set_gravity(static_cast<engine::ui::ListView::Gravity>(iGravity));
      } },
    { "ClippingEnabled", [](engine::ui::ListView& l, const std::string& v) { l.set_clipping_enabled(parseBool(v)); } },
    { "Direction",
      [](engine::ui::ListView& l, const std::string& v) {
          // 1 is vertical and 2 horizontal, mapped by hand and not cast. Any other number, 0
          // included, keeps the current direction.
          int iDirection = parseInt(v);
          if (iDirection == 1)
              l.set_direction(engine::ui::ListView::Direction::Vertical);
          else if (iDirection == 2)
              l.set_direction(engine::ui::ListView::Direction::Horizontal);
      } },
    { "BackGroundColor",
      [](engine::ui::ListView& l, const std::string& v) {
          // Same pairing as the layout's "BgColor": without the solid type the colour would not be
          // drawn.
          l.set_background_color_type(engine::ui::Layout::BackGroundColorType::Solid);
          l.set_background_color(parseColour(v));
      } },
    { "UpDate", [](engine::ui::ListView& l, const std::string&) { l.refresh_view(); } },
    { "HideBack",
      [](engine::ui::ListView& l, const std::string&) {
          // Removes only the colour fill; unlike the layout's rule of the same name it leaves a
          // background image in place.
          l.set_background_color_type(engine::ui::Layout::BackGroundColorType::None);
      } },
};

const PropertyRule<engine::ui::RichText> kRichTextRules[] {
    { "Size",
      [](engine::ui::RichText& r, const std::string& v) {
          // Has to be off for a fixed size to hold, as the widget would otherwise take its size
          // from its content. The common "Size" rule runs next and sets the same size again, which
          // is harmless once this flag is off.
          r.ignore_content_adapt_with_size(false);
          r.set_content_size(parseSize(v));
      } },
    { "ElementText",
      [](engine::ui::RichText& r, const std::string& v) {
          // The text comes last and cannot contain a colon: "1:<colour>:24:Hello" is accepted, but
          // "1:<colour>:24:Time: 5" has five fields and is reported without adding an element.
          std::vector<std::string> kParts = fields("ElementText", v, 4);
          if (kParts.empty())
              return;
          // The fields are not in the order of the arguments: the size is the third field but goes
          // in last, after the text. Each use appends one element, so the order of the properties
          // is the order of the content.
          r.push_back_element(engine::ui::RichElementText::create(parseInt(kParts[0]), parseColour(kParts[1]), 255,
                                                                  kParts[3], "", parseFloat(kParts[2])));
      } },
    { "ElementImagic",
      [](engine::ui::RichText& r, const std::string& v) {
          std::vector<std::string> kParts = fields("ElementImagic", v, 3);
          if (kParts.empty())
              return;
          // "7:200:icon.png" passes 7 as the leading number, 200 through opacityFromValue and
          // "icon.png" as the image, drawn with a white tint so its colours stay as they are.
          r.push_back_element(engine::ui::RichElementImage::create(
              parseInt(kParts[0]), engine::Color3B::white(), opacityFromValue(parseFloat(kParts[1])), kParts[2]));
      } },
    { "ElementCustomNode",
      [](engine::ui::RichText& r, const std::string& v) {
          std::vector<std::string> kParts = fields("ElementCustomNode", v, 3);
          if (kParts.empty())
              return;
          // The third field names the widget to build, with the rich text given as its parent. The
          // RefPtr keeps the node alive while it is detached below, until the element has been
          // created from it.
          engine::RefPtr<engine::Node> pNode = WidgetManager::Instance().createWidget(kParts[2], &r);
          if (!pNode)
              return;
          // The node must leave the parent it was created under before the element takes it over,
          // as a node can have only one parent. Cleanup::No keeps its running actions and
          // schedules, which a removal with cleanup would stop.
          pNode->remove_from_parent(engine::Cleanup::No);
          r.push_back_element(engine::ui::RichElementCustomNode::create(
              parseInt(kParts[0]), engine::Color3B::white(), opacityFromValue(parseFloat(kParts[1])), pNode.get()));
      } },
};

// Covers only the look of the bar's text. The progress value is not a key in this table.
const PropertyRule<ProgressBarWidget> kProgressBarRules[] {
    { "FontSize", [](ProgressBarWidget& p, const std::string& v) { p.setFontSize(parseFloat(v)); } },
    { "Color", [](ProgressBarWidget& p, const std::string& v) { p.setTextColor(parseColour(v)); } },
};

const PropertyRule<engine::ProgressTimer> kProgressTimerRules[] {
    { "Radial",
      [](engine::ProgressTimer& p, const std::string& v) {
          // Only a true value has an effect. "Radial" with false does not switch to a bar; for
          // that "Bar" has to be given as true, and the later of the two true keys wins.
          if (parseBool(v))
              p.set_type(engine::ProgressTimer::Type::Radial);
      } },
    { "Bar",
      [](engine::ProgressTimer& p, const std::string& v) {
          if (parseBool(v))
              p.set_type(engine::ProgressTimer::Type::Bar);
      } },
    { "Reverse", [](engine::ProgressTimer& p, const std::string& v) { p.set_reverse_direction(parseBool(v)); } },
    { "ChangeRate", [](engine::ProgressTimer& p, const std::string& v) { p.set_bar_change_rate(parsePoint(v)); } },
    { "Midpoint", [](engine::ProgressTimer& p, const std::string& v) { p.set_midpoint(parsePoint(v)); } },
    { "Percent", [](engine::ProgressTimer& p, const std::string& v) { p.set_percentage(parseFloat(v)); } },
};

// Here "ImagicTexture" initialises the whole sprite from a file name, while the key of the same
// name for plain sprites goes through paseTextureInfo and setTexture. The value formats of the two
// are therefore not interchangeable.
const PropertyRule<engine::ui::Scale9Sprite> k9SpriteRules[] {
    { "ImagicTexture", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.init_with_file(v); } },
    { "PreferredSize", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.set_preferred_size(parseSize(v)); } },
    { "Aple", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.set_opacity(opacityFromFraction(parseFloat(v))); } },
    { "InsetsRect", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.set_cap_insets(parseRect(v)); } },
    { "FlipX", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.set_flipped_x(parseBool(v)); } },
    { "FlipY", [](engine::ui::Scale9Sprite& s, const std::string& v) { s.set_flipped_y(parseBool(v)); } },
};

// "Frame" makes one addFrame call per use, so several frames are given by repeating the key, in
// order. "runFrames" hands its whole text to the widget, which does the parsing.
const PropertyRule<AnimationWidget> kAnimationRules[] {
    { "Frame", [](AnimationWidget& a, const std::string& v) { a.addFrame(v); } },
    { "Time", [](AnimationWidget& a, const std::string& v) { a.setIntervalTime(parseFloat(v)); } },
    { "Loop", [](AnimationWidget& a, const std::string& v) { a.setLoop(parseBool(v)); } },
    { "runFrames", [](AnimationWidget& a, const std::string& v) { a.runFrames(v); } },
    { "addPlist",
      [](AnimationWidget& a, const std::string& v) {
          // Both parts are required; a value with one field, or with more than two, is reported
          // and no plist is added.
          std::vector<std::string> kParts = fields("addPlist", v, 2);
          if (!kParts.empty())
              a.addPlist(kParts[0], kParts[1]);
      } },
    { "DelayTime", [](AnimationWidget& a, const std::string& v) { a.setDelayTime(parseFloat(v)); } },
};

// Colour and opacity are separate keys here: the colour has three parts and leaves the layer's
// opacity as it was.
const PropertyRule<engine::LayerColor> kPanleRules[] {
    { "Color", [](engine::LayerColor& l, const std::string& v) { l.set_color(parseColour(v)); } },
    { "Aple", [](engine::LayerColor& l, const std::string& v) { l.set_opacity(opacityFromFraction(parseFloat(v))); } },
};

const PropertyRule<engine::ClippingNode> kClipperRules[] {
    { "Stencil",
      [](engine::ClippingNode& c, const std::string& v) {
          // The stencil is given by the name of a widget under the clipper, so that child has to
          // exist before this property runs. If it is not found, the clipper keeps the stencil it
          // had.
          engine::Node* pStencil = WidgetFun::getChildWidgetByName(&c, v);
          if (!pStencil) {
              FV_ASSERT_FAILED("Stencil " + v);
              return;
          }
          c.set_stencil(pStencil);
      } },
    { "alphaThreshold", [](engine::ClippingNode& c, const std::string& v) { c.set_alpha_threshold(parseFloat(v)); } },
    { "inverted", [](engine::ClippingNode& c, const std::string& v) { c.set_inverted(parseBool(v)); } },
    { "ClipperPos",
      [](engine::ClippingNode& c, const std::string& v) {
          // Moves the stencil, not the clipper, so it must follow "Stencil". Without a stencil the
          // position is dropped silently.
          if (engine::Node* pStencil = c.stencil())
              pStencil->set_position(parsePoint(v));
      } },
};

} // namespace

// Entry point when the type name is known. The type's handler runs first and the common one after
// it, and neither tells the caller whether the key was found.
void WidgetManager::changePropertyByType(engine::Node* pNode, const std::string& kType, const std::string& kKey,
                                         const std::string& kValue)
{
    if (!pNode)
        return;
    // An unknown type name is not an error: the node still gets the common properties.
    if (auto kind = widgetKindByType(kType)) {
        // There is no default case, so a new WidgetKind without a line here would compile but get
        // only the common keys.
        switch (*kind) {
        case WidgetKind::Node: changeNodeProperty(pNode, kKey, kValue); break;
        case WidgetKind::NodeUI: changeNodeUIProperty(pNode, kKey, kValue); break;
        case WidgetKind::Imagic: changeImagicProperty(pNode, kKey, kValue); break;
        case WidgetKind::Txt: changeTxtProperty(pNode, kKey, kValue); break;
        case WidgetKind::ColorTxt: changeColorTxtProperty(pNode, kKey, kValue); break;
        case WidgetKind::TxtAtlas: changeTxtAtlasProperty(pNode, kKey, kValue); break;
        case WidgetKind::Edit: changeEditProperty(pNode, kKey, kValue); break;
        case WidgetKind::Button: changeButtonProperty(pNode, kKey, kValue); break;
        case WidgetKind::CheckBox: changeCheckBoxProperty(pNode, kKey, kValue); break;
        case WidgetKind::SelectBox: changeSelectBoxProperty(pNode, kKey, kValue); break;
        case WidgetKind::Sider: changeSiderProperty(pNode, kKey, kValue); break;
        case WidgetKind::ProgressBar: changeProgressBarProperty(pNode, kKey, kValue); break;
        case WidgetKind::ProgressTimer: changeProgressTimerProperty(pNode, kKey, kValue); break;
        case WidgetKind::Sprite9: change9SpriteProperty(pNode, kKey, kValue); break;
        case WidgetKind::List: changeListProperty(pNode, kKey, kValue); break;
        case WidgetKind::RichText: changeRichTextProperty(pNode, kKey, kValue); break;
        case WidgetKind::Animation: changeAnimationProperty(pNode, kKey, kValue); break;
        case WidgetKind::Panle: changePanleProperty(pNode, kKey, kValue); break;
        case WidgetKind::Switch_Button: changeSwitch_ButtonProperty(pNode, kKey, kValue); break;
        case WidgetKind::Layout: changeLayoutProperty(pNode, kKey, kValue); break;
        case WidgetKind::Clipper: changeClipperProperty(pNode, kKey, kValue); break;
        }
    }
    // Runs even when the type's handler has already applied the key, because handlers return no
    // result. A key put in both tables is applied twice, with the common rule having the last
    // word.
    changeProperty(pNode, kKey, kValue);
}

// Can also be called directly, without a type. A null node is harmless, as the cast in applyRule
// yields null and nothing runs.
void WidgetManager::changeProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kCommonRules, kKey, kValue);
}

// Types without keys of their own (the common handler serves them).
void WidgetManager::changeNodeProperty(engine::Node*, const std::string&, const std::string&) {}
void WidgetManager::changeNodeUIProperty(engine::Node*, const std::string&, const std::string&) {}
// Select boxes do not share the CheckBox table, so "Checked" or "SelectTexture" have no effect on
// this type.
void WidgetManager::changeSelectBoxProperty(engine::Node*, const std::string&, const std::string&) {}
void WidgetManager::changeSwitch_ButtonProperty(engine::Node*, const std::string&, const std::string&) {}

void WidgetManager::changeImagicProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kImagicRules, kKey, kValue);
}

void WidgetManager::changeTxtProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kTxtRules, kKey, kValue);
}

void WidgetManager::changeColorTxtProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kColorTxtRules, kKey, kValue);
}

void WidgetManager::changeTxtAtlasProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kTxtAtlasRules, kKey, kValue);
}

void WidgetManager::changeEditProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kEditRules, kKey, kValue);
}

void WidgetManager::changeButtonProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kButtonRules, kKey, kValue);
}

void WidgetManager::changeCheckBoxProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kCheckBoxRules, kKey, kValue);
}

void WidgetManager::changeSiderProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kSiderRules, kKey, kValue);
}

void WidgetManager::changeProgressBarProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kProgressBarRules, kKey, kValue);
}

void WidgetManager::changeProgressTimerProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kProgressTimerRules, kKey, kValue);
}

void WidgetManager::change9SpriteProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, k9SpriteRules, kKey, kValue);
}

void WidgetManager::changeListProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kListRules, kKey, kValue);
}

// The one handler whose table overlaps the common one. Calling it alone for "Size" is enough,
// whereas changeProperty alone would set the size without turning off the adaptation to content.
void WidgetManager::changeRichTextProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kRichTextRules, kKey, kValue);
}

void WidgetManager::changeAnimationProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kAnimationRules, kKey, kValue);
}

void WidgetManager::changePanleProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kPanleRules, kKey, kValue);
}

void WidgetManager::changeLayoutProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kLayoutRules, kKey, kValue);
}

// The order of calls matters most here: create the child, then apply "Stencil", then "ClipperPos".
void WidgetManager::changeClipperProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    applyRule(pNode, kClipperRules, kKey, kValue);
}
