// Texts: UI texts, coloured texts, edit boxes and character-map labels.

// ColorTxt.h and EditBox.h need these complete.
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Scale9Sprite.h"

#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/ColorTxt.h"
#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetFun_internal.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/Text.h"

using widget_detail::namedWidget;
using widget_detail::widgetAs;

namespace {

// The template with its first "#" replaced by the value (a template without "#" stays).
std::string fillFirst(std::string kTemplate, const std::string& kValue)
{
    // Works on its own copy of the template, so the stored text is not changed. "Gold: #" with
    // "50" becomes "Gold: 50", and any later "#" is left for another pass.
    std::size_t pos = kTemplate.find('#');
    if (pos != std::string::npos)
        kTemplate.replace(pos, 1, kValue);
    return kTemplate;
}

} // namespace

void WidgetFun::setTextStr(engine::Node* pNode, const std::string& kText)
{
    if (auto* pText = widgetAs<engine::ui::Text>(pNode, "setText"))
        pText->set_string(kText);
}

void WidgetFun::setTextStr(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setText"))
        setTextStr(pNode, kText);
}

std::string WidgetFun::getText(engine::Node* pNode)
{
    auto* pText = widgetAs<engine::ui::Text>(pNode, "getText");
    // An empty result can mean an empty text as well as a node that is no Text.
    return pText ? pText->string() : std::string();
}

std::string WidgetFun::getText(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getText");
    return pNode ? getText(pNode) : std::string();
}

void WidgetFun::setTextColor(engine::Node* pNode, const std::string& kColor)
{
    // The colour text supplies no alpha, so 255 is added and the text is set fully opaque,
    // whatever alpha it had before.
    if (auto* pText = widgetAs<engine::ui::Text>(pNode, "setTextColor"))
        pText->set_text_color(engine::Color4B(utility::parseColour(kColor), 255));
}

void WidgetFun::setTextColor(engine::Node* pRoot, const std::string& kNamePath, const std::string& kColor)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setTextColor"))
        setTextColor(pNode, kColor);
}

void WidgetFun::setTextColor(engine::Node* pRoot, const std::string& kNamePath, engine::Color3B kColor)
{
    // This overload takes a ready colour and has no single-node counterpart, so it does the cast
    // itself. As with the text form, the alpha becomes 255.
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "setTextColor");
    if (auto* pText = pNode ? widgetAs<engine::ui::Text>(pNode, "setTextColor") : nullptr)
        pText->set_text_color(engine::Color4B(kColor, 255));
}

void WidgetFun::setColorText(engine::Node* pNode, const std::string& kText)
{
    if (auto* pText = widgetAs<ColorTxt>(pNode, "setColorText"))
        pText->setShowTxt(kText);
}

void WidgetFun::setColorText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setColorText"))
        setColorText(pNode, kText);
}

void WidgetFun::setEditeText(engine::Node* pNode, const std::string& kText)
{
    if (auto* pEdit = widgetAs<engine::ui::EditBox>(pNode, "setEditeText"))
        pEdit->set_text(kText);
}

void WidgetFun::setEditeText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setEditeText"))
        setEditeText(pNode, kText);
}

std::string WidgetFun::getEditeText(engine::Node* pNode)
{
    auto* pEdit = widgetAs<engine::ui::EditBox>(pNode, "getEditeText");
    // Empty both for an edit box without text and for a node that is no edit box.
    return pEdit ? pEdit->text() : std::string();
}

std::string WidgetFun::getEditeText(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getEditeText");
    return pNode ? getEditeText(pNode) : std::string();
}

void WidgetFun::SetEditReturnAction(engine::Node* pNode, std::function<void()> kFunction)
{
    // Needs an EditBoxWidget, while the text functions above accept any engine EditBox. On a plain
    // edit box the function is dropped and nothing is registered.
    if (auto* pEdit = widgetAs<EditBoxWidget>(pNode, "SetEditReturnAction"))
        pEdit->SetReturnAction(std::move(kFunction));
}

void WidgetFun::SetEditReturnAction(engine::Node* pRoot, const std::string& kNamePath, std::function<void()> kFunction)
{
    // The function is moved on at each step, so it must not be used here after this call.
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "SetEditReturnAction"))
        SetEditReturnAction(pNode, std::move(kFunction));
}

void WidgetFun::setAtlasTxt(engine::Node* pNode, const std::string& kText)
{
    if (auto* pLabel = widgetAs<engine::LabelAtlas>(pNode, "setAtlasTxt"))
        pLabel->set_string(kText);
}

void WidgetFun::setAtlasTxt(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setAtlasTxt"))
        setAtlasTxt(pNode, kText);
}

void WidgetFun::setAtlasActionTxt(engine::Node* pNode, int iValue)
{
    // Takes a number and needs a LabelAtlasAction, while setAtlasTxt writes a string to any
    // LabelAtlas.
    if (auto* pLabel = widgetAs<LabelAtlasAction>(pNode, "setAtlasActionTxt"))
        pLabel->setStringAction(iValue);
}

void WidgetFun::setAtlasActionTxt(engine::Node* pRoot, const std::string& kNamePath, int iValue)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setAtlasActionTxt"))
        setAtlasActionTxt(pNode, iValue);
}

int WidgetFun::getAtlasActionTxt(engine::Node* pNode)
{
    // Accepts any LabelAtlas, so it also reads labels filled by setAtlasTxt. The number is parsed
    // from the string the label holds at this moment, not from the value last given to
    // setAtlasActionTxt. Zero is returned when there is no such label.
    auto* pLabel = widgetAs<engine::LabelAtlas>(pNode, "getAtlasActionTxt");
    return pLabel ? utility::parseInt(pLabel->string()) : 0;
}

int WidgetFun::getAtlasActionTxt(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getAtlasActionTxt");
    return pNode ? getAtlasActionTxt(pNode) : 0;
}

void WidgetFun::setPlaceTextKey(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    // The type is checked before the template is read and filled, so a node that is no Text stops
    // here.
    if (!widgetAs<engine::ui::Text>(pNode, "setPlaceTextKey"))
        return;
    // The template lives in the user info and not in the shown text, so the same call can be
    // repeated: "Gold: #" shows "Gold: 50" and later "Gold: 70". If it were read from the shown
    // text, the "#" would be gone after the first call. A node without user info uses kNotFind as
    // its template.
    setTextStr(pNode, fillFirst(getWidgetUserInfo(pNode, kKey), kValue));
}

void WidgetFun::setPlaceTextKey(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                const std::string& kValue)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setPlaceTextKey"))
        setPlaceTextKey(pNode, kKey, kValue);
}

void WidgetFun::setPlaceTextKey2(engine::Node* pNode, const std::string& kKey, const std::string& kValue1,
                                 const std::string& kValue2)
{
    if (!widgetAs<engine::ui::Text>(pNode, "setPlaceTextKey2"))
        return;
    // The inner call fills the first "#" and the outer one the next: "Lv #/#" with "3" and "10"
    // becomes "Lv 3/10". With a single "#" in the template the second value is not shown.
    setTextStr(pNode, fillFirst(fillFirst(getWidgetUserInfo(pNode, kKey), kValue1), kValue2));
}

void WidgetFun::setPlaceTextKey2(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                 const std::string& kValue1, const std::string& kValue2)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setPlaceTextKey2"))
        setPlaceTextKey2(pNode, kKey, kValue1, kValue2);
}

void WidgetFun::setPlaceText(engine::Node* pNode, const std::string& kValue)
{
    // Uses the template stored under the fixed key "Txt", so the node's user info must hold that
    // entry for the value to be placed in a text.
    setPlaceTextKey(pNode, "Txt", kValue);
}

void WidgetFun::setPlaceText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kValue)
{
    // Passes the path straight to the keyed overload, which does the lookup, so the node is
    // searched only once.
    setPlaceTextKey(pRoot, kNamePath, "Txt", kValue);
}
