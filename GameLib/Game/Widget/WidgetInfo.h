#pragma once
// Widget skins in memory: the records the skin files (WidgetSkinXMLparse) are read into and
// the widget factory (WidgetManager) builds live widgets from.
//
// A record carries the common fields of WidgetInfo and, per type, the attributes of its
// element. Records are read once and never changed afterwards; creation copies what it needs.
//
// Ownership: a record owns its children (deleted with it). Action records are not owned by the
// skin records: the widget manager keeps them (WidgetManager::adoptActionInfo), because a
// "WidgetSkinChild" copy shares them with its template.

#include "engine/core/Geometry.h"

#include <map>
#include <string>
#include <vector>

class QYActionInfo;

// A key and a value, as the "Property" and "Action" elements write them.
struct stringKeyValue {
    std::string Key;
    std::string Value;
};

// An image reference: "file" or "file:x y width height" (the rect in texture pixels).
struct WidgeTextureInfo {
    std::string kFile;
    engine::Rect kRect;
    bool bHaveRect { false };
};

class WidgetInfo {
public:
    WidgetInfo() = default;
    virtual ~WidgetInfo();

    // A copy of this record of its own dynamic type. Its children list holds the very same
    // pointers, so it must get children of its own (copyAll does that) before either is freed.
    virtual WidgetInfo* copyNode() const;
    // A deep copy: the record and every descendant record; action records stay shared.
    WidgetInfo* copyAll() const;

    std::string kName;                        // "Name": registry key and widget name
    std::string kType;                        // the element name
    int iOder { 0 };                          // "Oder": draw order under the parent
    std::map<std::string, std::string> kUserInfo;  // "UserInfo" (first value of a key wins)
    std::vector<stringKeyValue> kActionBindings;   // "Action", in file order
    std::vector<stringKeyValue> kPropertys;        // "Property", in file order, repeats kept
    std::vector<WidgetInfo*> kChilds;               // nested widgets, in file order (owned)
    std::vector<QYActionInfo*> kActions;            // top-level action records (not owned)

protected:
    WidgetInfo(const WidgetInfo&) = default;
    WidgetInfo& operator=(const WidgetInfo&) = delete;
};

// copyNode for every record type.
template<typename Derived>
class WidgetInfoOf : public WidgetInfo {
public:
    WidgetInfo* copyNode() const override { return new Derived(static_cast<const Derived&>(*this)); }

protected:
    WidgetInfoOf() = default;
    WidgetInfoOf(const WidgetInfoOf&) = default;
};

#define KQ_WIDGET_RECORD(Type)                                                                      \
public:                                                                                             \
    static const char* getType() { return #Type; }                                                  \
    Type() { kType = getType(); }                                                                   \
    Type(const Type&) = default;

// An empty plain node.
class WidgetNode : public WidgetInfoOf<WidgetNode> {
    KQ_WIDGET_RECORD(WidgetNode)
};

// An empty UI widget (takes part in UI touch handling).
class WidgetNodeUI : public WidgetInfoOf<WidgetNodeUI> {
    KQ_WIDGET_RECORD(WidgetNodeUI)
};

// A sprite of the image, or a mask sprite of its file when "UsePixWidth" is set.
class WidgetImagic : public WidgetInfoOf<WidgetImagic> {
    KQ_WIDGET_RECORD(WidgetImagic)
    WidgeTextureInfo kTextureInfo;
    bool bUsePixWidth { false };
};

// A UI text; the font name is kept but creation uses the default font.
class WidgetTxt : public WidgetInfoOf<WidgetTxt> {
    KQ_WIDGET_RECORD(WidgetTxt)
    std::string kShowTxt;
    std::string kFontName;
    int iFontSize { 0 };
};

// An empty coloured text; the fields are kept only.
class WidgetColorTxt : public WidgetInfoOf<WidgetColorTxt> {
    KQ_WIDGET_RECORD(WidgetColorTxt)
    std::string kFontName;
    int iFontSize { 0 };
    engine::Size kDimensions;
};

// A character-map label (the counting one with "ActionNum").
class WidgetTxtAtlas : public WidgetInfoOf<WidgetTxtAtlas> {
    KQ_WIDGET_RECORD(WidgetTxtAtlas)
    std::string kShowTxt;
    std::string kTexture;
    int iWidth { 0 };  // glyph cell, pixels
    int iHeight { 0 };
    int iStartChar { 0 };
    bool bActionNum { false };
};

// An edit box on a nine-slice background; "ShowTxt" is the placeholder.
class WidgetEdit : public WidgetInfoOf<WidgetEdit> {
    KQ_WIDGET_RECORD(WidgetEdit)
    std::string kBackTexture;
    std::string kShowTxt;
    std::string kFontName;
    int iFontSize { 0 };
    engine::Size kSize;
};

// A button with three state images ("AutoPress" / "ActionPress" as the pressed image).
class WidgetButton : public WidgetInfoOf<WidgetButton> {
    KQ_WIDGET_RECORD(WidgetButton)
    std::string kNomalTexture;
    std::string kPressTexture;
    std::string kDisableTexture;
    bool bUseViewMenu { false };
    std::string kShowTxt;
    std::string kFontName;
    int iFontSize { 0 };
};

// A check box: background and check mark.
class WidgetCheckBox : public WidgetInfoOf<WidgetCheckBox> {
    KQ_WIDGET_RECORD(WidgetCheckBox)
    std::string kUnSelectTexture;
    std::string kSelectTexture;
};

// A two-image toggle.
class WidgetSelectBox : public WidgetInfoOf<WidgetSelectBox> {
    KQ_WIDGET_RECORD(WidgetSelectBox)
    std::string kUnSelectTexture;
    std::string kSelectTexture;
};

// A slider menu with one image menu item.
class WidgetSider : public WidgetInfoOf<WidgetSider> {
    KQ_WIDGET_RECORD(WidgetSider)
    std::string kNomalTexture;
    std::string kPressTexture;
    std::string kDisableTexture;
    float fMaxValue { 0.0f };
    float fMaxPosY { 0.0f };
    bool bMoveByX { false };
};

// A progress bar with a text.
class WidgetProgressBar : public WidgetInfoOf<WidgetProgressBar> {
    KQ_WIDGET_RECORD(WidgetProgressBar)
    std::string kBackTexture;
    std::string kBarTexture;
    std::string kShowTxt;
    std::string kFontName;
    int iFontSize { 0 };
};

// A progress timer over a sprite.
class WidgetProgressTimer : public WidgetInfoOf<WidgetProgressTimer> {
    KQ_WIDGET_RECORD(WidgetProgressTimer)
    std::string kTexture;
};

// A nine-slice image.
class Widget9Sprite : public WidgetInfoOf<Widget9Sprite> {
    KQ_WIDGET_RECORD(Widget9Sprite)
    std::string kBackTexture;
    engine::Size kSize;
    engine::Rect kInsetsRect;
};

// A vertical list.
class WidgetList : public WidgetInfoOf<WidgetList> {
    KQ_WIDGET_RECORD(WidgetList)
};

// An empty rich text.
class WidgetRichText : public WidgetInfoOf<WidgetRichText> {
    KQ_WIDGET_RECORD(WidgetRichText)
};

// A frame animation; the files are kept for the animation properties.
class WidgetAnimation : public WidgetInfoOf<WidgetAnimation> {
    KQ_WIDGET_RECORD(WidgetAnimation)
    std::string kPlistFile;
    std::string kImgFile;
};

// An opaque colour layer.
class WidgetPanle : public WidgetInfoOf<WidgetPanle> {
    KQ_WIDGET_RECORD(WidgetPanle)
    engine::Size kSize;
    engine::Color3B kColor;
};

// Creates nothing (reported).
class WidgetSwitch_Button : public WidgetInfoOf<WidgetSwitch_Button> {
    KQ_WIDGET_RECORD(WidgetSwitch_Button)
};

// An empty UI layout.
class WidgetLayout : public WidgetInfoOf<WidgetLayout> {
    KQ_WIDGET_RECORD(WidgetLayout)
};

// A clipping node; the stencil comes from its properties.
class WidgetClipper : public WidgetInfoOf<WidgetClipper> {
    KQ_WIDGET_RECORD(WidgetClipper)
    engine::Size kSize;
};

#undef KQ_WIDGET_RECORD
