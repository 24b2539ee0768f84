// The visual element of every widget type (the last column of the skin type table).

// ColorTxt.h and EditBox.h need these complete.
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Scale9Sprite.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/ColorTxt.h"
#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/ListViewEx.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/Scale9SpriteEx.h"
#include "GameLib/Game/Widget/SelectBox.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetKinds.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetManager_internal.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/RichText.h"
#include "engine/nodes/ui/Text.h"
#include "engine/nodes/ui/Widget.h"

#include <algorithm>
#include <cmath>

namespace widget_detail {

// Forwards every touch phase to ButtonReleaseEx, which sorts them out. The listener captures
// nothing and looks the manager up for each event, so it holds no pointer that could outlive its
// object.
void wireButtonEvents(engine::ui::Widget* pWidget)
{
    pWidget->add_touch_event_listener([](engine::Ref* pSender, engine::ui::Widget::TouchEventType eType) {
        WidgetManager::Instance().ButtonReleaseEx(pSender, eType);
    });
}

std::uint8_t opacityFromValue(float fValue)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // converting NaN to an integer is undefined.
    if (!(fValue > 0.0f))
        return 0;
    // The limit has to be applied before the cast, because converting a float beyond the byte's
    // range is undefined. 127.5 gives 127 and 300 gives 255.
    return static_cast<std::uint8_t>(std::min(std::trunc(fValue), 255.0f));
}

// Maps 0 to 0, 0.5 to 127 and 1 to 255. Fractions outside that range end at the nearest limit.
std::uint8_t opacityFromFraction(float fFraction)
{
    return opacityFromValue(fFraction * 255.0f);
}

} // namespace widget_detail

namespace {

// The pressed-image words of a button skin.
constexpr std::string_view kAutoPress = "AutoPress";
// Both words stand in the press texture field in place of a file name and must match it exactly;
// any other text is taken as an image.
constexpr std::string_view kActionPress = "ActionPress";
constexpr engine::Color3B kPressTint { 150, 150, 150 };

} // namespace

// Picks the create method by the record's type word. The static_casts depend on that word agreeing
// with the record's real class. Null comes back for an unknown type as well as for an element that
// could not be made, so callers have to check the result.
engine::Node* WidgetManager::createElement(WidgetInfo* pInfo)
{
    auto kind = widgetKindByType(pInfo->kType);
    if (!kind)
        return nullptr;
    // There is no default case, which allows the compiler to warn when a new WidgetKind has no
    // branch here.
    switch (*kind) {
    case WidgetKind::Node:
        return createWidgetNode(static_cast<WidgetNode*>(pInfo));
    case WidgetKind::NodeUI:
        return createWidgetNodeUI(static_cast<WidgetNodeUI*>(pInfo));
    case WidgetKind::Imagic:
        return createWidgetImagic(static_cast<WidgetImagic*>(pInfo));
    case WidgetKind::Txt:
        return createWidgetTxt(static_cast<WidgetTxt*>(pInfo));
    case WidgetKind::ColorTxt:
        return createWidgetColorTxt(static_cast<WidgetColorTxt*>(pInfo));
    case WidgetKind::TxtAtlas:
        return createWidgetTxtAtlas(static_cast<WidgetTxtAtlas*>(pInfo));
    case WidgetKind::Edit:
        return createWidgetEdit(static_cast<WidgetEdit*>(pInfo));
    case WidgetKind::Button:
        return createWidgetButton(static_cast<WidgetButton*>(pInfo));
    case WidgetKind::CheckBox:
        return createWidgetCheckBox(static_cast<WidgetCheckBox*>(pInfo));
    case WidgetKind::SelectBox:
        return createWidgetSelectBox(static_cast<WidgetSelectBox*>(pInfo));
    case WidgetKind::Sider:
        return createWidgetSider(static_cast<WidgetSider*>(pInfo));
    case WidgetKind::ProgressBar:
        return createWidgetProgressBar(static_cast<WidgetProgressBar*>(pInfo));
    case WidgetKind::ProgressTimer:
        return createWidgetProgressTimer(static_cast<WidgetProgressTimer*>(pInfo));
    case WidgetKind::Sprite9:
        return createWidget9Sprite(static_cast<Widget9Sprite*>(pInfo));
    case WidgetKind::List:
        return createWidgetList(static_cast<WidgetList*>(pInfo));
    case WidgetKind::RichText:
        return createWidgetRichText(static_cast<WidgetRichText*>(pInfo));
    case WidgetKind::Animation:
        return createWidgetAnimation(static_cast<WidgetAnimation*>(pInfo));
    case WidgetKind::Panle:
        return createWidgetPanle(static_cast<WidgetPanle*>(pInfo));
    case WidgetKind::Switch_Button:
        return createWidgetSwitch_Button(static_cast<WidgetSwitch_Button*>(pInfo));
    case WidgetKind::Layout:
        return createWidgetLayout(static_cast<WidgetLayout*>(pInfo));
    case WidgetKind::Clipper:
        return createWidgetClipper(static_cast<WidgetClipper*>(pInfo));
    }
    return nullptr;
}

engine::Node* WidgetManager::createWidgetNode(WidgetNode*)
{
    return engine::Node::create();
}

// A bare UI widget, for skins that need a node of the engine's widget family rather than a plain
// one.
engine::Node* WidgetManager::createWidgetNodeUI(WidgetNodeUI*)
{
    return engine::ui::Widget::create();
}

engine::Node* WidgetManager::createWidgetImagic(WidgetImagic* pInfo)
{
    // The mask variant is built from the file name alone; the other fields of kTextureInfo only
    // matter for the ordinary sprite.
    if (pInfo->bUsePixWidth)
        return MaskSprite::create(pInfo->kTextureInfo.kFile);
    return WidgetFun::createSprite(pInfo->kTextureInfo);
}

engine::Node* WidgetManager::createWidgetTxt(WidgetTxt* pInfo)
{
    // The skin's font name is not used: texts show in the default font.
    return engine::ui::Text::create(pInfo->kShowTxt, "", static_cast<float>(pInfo->iFontSize));
}

// The record is not read here, so the element comes back without the skin's text.
engine::Node* WidgetManager::createWidgetColorTxt(WidgetColorTxt*)
{
    return ColorTxt::create();
}

engine::Node* WidgetManager::createWidgetTxtAtlas(WidgetTxtAtlas* pInfo)
{
    // Both variants read the same strip of glyphs. Width and height are the size of one cell, and
    // iStartChar is the character in the first cell: if that is the code of 0, the digit 3 comes
    // from the fourth cell. bActionNum only selects the class.
    if (pInfo->bActionNum)
        return LabelAtlasAction::create(pInfo->kShowTxt, pInfo->kTexture, pInfo->iWidth, pInfo->iHeight,
                                        pInfo->iStartChar);
    return engine::LabelAtlas::create(pInfo->kShowTxt, pInfo->kTexture, pInfo->iWidth, pInfo->iHeight,
                                      pInfo->iStartChar);
}

engine::Node* WidgetManager::createWidgetEdit(WidgetEdit* pInfo)
{
    // The skin's size is passed at creation together with the background.
    EditBoxWidget* pEdit = EditBoxWidget::create(pInfo->kSize, pInfo->kBackTexture);
    // The skin's text becomes the hint of the empty field, not its content, so reading the field
    // does not return it.
    if (pEdit)
        pEdit->set_placeholder(pInfo->kShowTxt);
    return pEdit;
}

// A skin gives its press effect either as an image or as one of two words: AutoPress tints the
// button, ActionPress turns on the button's action press mode.
engine::Node* WidgetManager::createWidgetButton(WidgetButton* pInfo)
{
    bool bAutoPress = pInfo->kPressTexture == kAutoPress;
    bool bActionPress = pInfo->kPressTexture == kActionPress;
    // The words are swapped for an empty name, or the button would be asked to load an image
    // called AutoPress or ActionPress.
    std::string kPressed = bAutoPress || bActionPress ? std::string() : pInfo->kPressTexture;
    ButtonEx* pButton = ButtonEx::create(pInfo->kNomalTexture, kPressed, pInfo->kDisableTexture);
    if (!pButton)
        return nullptr;
    if (bAutoPress)
        pButton->setPressColor(kPressTint);
    if (bActionPress)
        pButton->setActionPress(true);
    // Needed for the button to do anything: this connection is what brings touches to
    // ButtonReleaseEx and so to callbacks and bindings.
    widget_detail::wireButtonEvents(pButton);
    return pButton;
}

engine::Node* WidgetManager::createWidgetCheckBox(WidgetCheckBox* pInfo)
{
    const std::string& kUnSelect = pInfo->kUnSelectTexture;
    const std::string& kSelect = pInfo->kSelectTexture;
    // The skin has just two images while the box takes five, so the select image fills the
    // remaining four places.
    engine::ui::CheckBox* pBox = engine::ui::CheckBox::create(kUnSelect, kSelect, kSelect, kSelect, kSelect);
    if (!pBox)
        return nullptr;
    // Check boxes report a change of state rather than touch phases, so they get this listener
    // instead of wireButtonEvents.
    pBox->add_event_listener([](engine::Ref* pSender, engine::ui::CheckBox::EventType eType) {
        WidgetManager::Instance().CheckButtonReleaseEx(pSender, eType);
    });
    return pBox;
}

// Made from the same two images as a check box, but no listener is attached here.
engine::Node* WidgetManager::createWidgetSelectBox(WidgetSelectBox* pInfo)
{
    return SelectBox::create(pInfo->kUnSelectTexture, pInfo->kSelectTexture);
}

// Builds the slider around a menu item that serves as its handle. Either part failing gives null.
engine::Node* WidgetManager::createWidgetSider(WidgetSider* pInfo)
{
    engine::MenuItemImage* pItem =
        engine::MenuItemImage::create(pInfo->kNomalTexture, pInfo->kPressTexture, pInfo->kDisableTexture);
    if (!pItem)
        return nullptr;
    // The handle carries user info of its own, separate from anything later attached to the
    // slider.
    pItem->set_user_object(WidgetUserInfo::create("Button"));
    SliderMenu* pSlider = SliderMenu::create(pItem);
    if (!pSlider)
        return nullptr;
    pSlider->setontrolItem(pItem);
    // Sets the value at the far end of the travel; ButtonProgress later passes this maximum to the
    // bar along with the current value.
    pSlider->setMaxValue(pInfo->fMaxValue);
    pSlider->setMaxPosY(pInfo->fMaxPosY);
    pSlider->setMoveByX(pInfo->bMoveByX);
    // Reports changes to SilderValue on this manager, so the manager has to outlive its sliders.
    pSlider->setTarget(this, &WidgetManager::SilderValue);
    pSlider->set_position(0.0f, 0.0f);
    return pSlider;
}

engine::Node* WidgetManager::createWidgetProgressBar(WidgetProgressBar* pInfo)
{
    ProgressBarWidget* pBar = ProgressBarWidget::create(pInfo->kBackTexture, pInfo->kBarTexture);
    if (!pBar)
        return nullptr;
    pBar->setFontSize(static_cast<float>(pInfo->iFontSize));
    // Starts the bar at 0 of 1. The maximum is 1 and not 0, so the share of the bar is defined
    // before real data arrives.
    pBar->setProgressWithData(0.0f, 1.0f);
    return pBar;
}

engine::Node* WidgetManager::createWidgetProgressTimer(WidgetProgressTimer* pInfo)
{
    // The timer draws by revealing a sprite, so without the image there is no element at all.
    engine::Sprite* pSprite = WidgetFun::createSprite(pInfo->kTexture);
    if (!pSprite)
        return nullptr;
    return engine::ProgressTimer::create(pSprite);
}

engine::Node* WidgetManager::createWidget9Sprite(Widget9Sprite* pInfo)
{
    Scale9SpriteEx* pSprite = Scale9SpriteEx::create(pInfo->kBackTexture);
    if (!pSprite)
        return nullptr;
    // The insets mark the part that may stretch. When the preferred size below is larger than the
    // image, the corners keep their size and the middle grows.
    pSprite->set_cap_insets(pInfo->kInsetsRect);
    pSprite->set_preferred_size(pInfo->kSize);
    return pSprite;
}

engine::Node* WidgetManager::createWidgetList(WidgetList*)
{
    ListViewEx* pList = ListViewEx::create();
    if (!pList)
        return nullptr;
    // Direction, bounce and gravity are fixed here for every list and are not taken from the skin
    // record.
    pList->set_direction(engine::ui::ListView::Direction::Vertical);
    pList->set_bounce_enabled(true);
    pList->set_gravity(engine::ui::ListView::Gravity::Top);
    return pList;
}

// Created empty; the record is not read here.
engine::Node* WidgetManager::createWidgetRichText(WidgetRichText*)
{
    return engine::ui::RichText::create();
}

engine::Node* WidgetManager::createWidgetAnimation(WidgetAnimation*)
{
    return AnimationWidget::createAnimation();
}

engine::Node* WidgetManager::createWidgetPanle(WidgetPanle* pInfo)
{
    // The skin's colour has no alpha of its own, so the panel starts fully opaque at 255.
    return engine::LayerColor::create(engine::Color4B(pInfo->kColor, 255), pInfo->kSize.width, pInfo->kSize.height);
}

engine::Node* WidgetManager::createWidgetSwitch_Button(WidgetSwitch_Button* pInfo)
{
    FV_ASSERT_FAILED(pInfo->kName + " WidgetSwitch_Button");
    return nullptr;
}

engine::Node* WidgetManager::createWidgetLayout(WidgetLayout*)
{
    return engine::ui::Layout::create();
}

engine::Node* WidgetManager::createWidgetClipper(WidgetClipper* pInfo)
{
    engine::ClippingNode* pClipper = engine::ClippingNode::create();
    // Only the size comes from the record; the stencil that decides what is cut off is not set
    // here.
    if (pClipper)
        pClipper->set_content_size(pInfo->kSize);
    return pClipper;
}
