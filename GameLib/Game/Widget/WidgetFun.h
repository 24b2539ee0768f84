#pragma once
// Widget access: finding widgets by name, their user info, and the operations scenes use to
// read and change them.
//
// Sections: finding | user info | properties | texts | images | buttons and boxes | nodes |
// actions | helpers.
//
// Names: a widget's name is the one in its WidgetUserInfo. getChildWidgetByName searches the
// node itself, then its direct children in order, then below each child in turn; nodes without
// user info are searched through but never match. A name path "A:B" (exactly one ":") is B
// below A; any other text is one plain name.
//
// Every widget operation comes in two forms: on the widget itself, and on a root node and a
// name path. A widget that is missing, or not of the kind the operation needs, is reported and
// left alone; getters then return the empty value (empty text, 0, a zero size or point).
// Main thread only.

#include "GameLib/Game/Widget/WidgetInfo.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>

namespace engine {
class Sprite;
class SpriteFrame;
namespace ui {
class ListView;
}
} // namespace engine

class WidgetFun {
public:
    // --- Finding ---------------------------------------------------------------------------

    static engine::Node* getChildWidgetByName(engine::Node* pNode, const std::string& kName);
    static engine::Node* getChildWidget(engine::Node* pNode, const std::string& kNamePath);
    static engine::Node* getChildWidgetSkin(engine::Node* pNode, const std::string& kName, const std::string& kChild);
    static WidgetUserInfo* getUserInfo(engine::Node* pNode);
    static engine::SpriteFrame* getFrame(const std::string& kName);

    // --- User info -------------------------------------------------------------------------

    // "Not Find" for a null node, a node without user info, or a missing key.
    static std::string getWidgetUserInfo(engine::Node* pNode, const std::string& kKey);
    static std::string getWidgetUserInfo(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey);
    // Gives the node user info when it has none, then sets the key (overwriting).
    static void setWidgetUserInfo(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    static void setWidgetUserInfo(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                  const std::string& kValue);
    static std::string getUserInfoValue(WidgetUserInfo* pInfo, const std::string& kKey);
    static int getUserInfoInt(WidgetUserInfo* pInfo, const std::string& kKey);
    static void setName(engine::Node* pNode, const std::string& kName);

    // --- Properties ------------------------------------------------------------------------

    // With the type in the node's user info; a node without user info is left alone.
    static void setWidgetProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    // Reports "setWidgetProperty: <path>" when nothing is found.
    static void setWidgetProperty(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                  const std::string& kValue);

    // --- Texts -----------------------------------------------------------------------------

    // Integers in decimal, texts as they are.
    template<typename T>
        requires std::integral<T> || std::convertible_to<const T&, std::string>
    static void setText(engine::Node* pNode, const T& kValue)
    {
        setTextStr(pNode, toText(kValue));
    }
    template<typename T>
        requires std::integral<T> || std::convertible_to<const T&, std::string>
    static void setText(engine::Node* pRoot, const std::string& kNamePath, const T& kValue)
    {
        setTextStr(pRoot, kNamePath, toText(kValue));
    }
    static void setTextStr(engine::Node* pNode, const std::string& kText);
    static void setTextStr(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText);
    static std::string getText(engine::Node* pNode);
    static std::string getText(engine::Node* pRoot, const std::string& kNamePath);
    // Colour text "r g b".
    static void setTextColor(engine::Node* pNode, const std::string& kColor);
    static void setTextColor(engine::Node* pRoot, const std::string& kNamePath, const std::string& kColor);
    static void setTextColor(engine::Node* pRoot, const std::string& kNamePath, engine::Color3B kColor);
    static void setColorText(engine::Node* pNode, const std::string& kText);
    static void setColorText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText);
    static void setEditeText(engine::Node* pNode, const std::string& kText);
    static void setEditeText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText);
    static std::string getEditeText(engine::Node* pNode);
    static std::string getEditeText(engine::Node* pRoot, const std::string& kNamePath);
    static void SetEditReturnAction(engine::Node* pNode, std::function<void()> kFunction);
    static void SetEditReturnAction(engine::Node* pRoot, const std::string& kNamePath, std::function<void()> kFunction);
    static void setAtlasTxt(engine::Node* pNode, const std::string& kText);
    static void setAtlasTxt(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText);
    static void setAtlasActionTxt(engine::Node* pNode, int iValue);
    static void setAtlasActionTxt(engine::Node* pRoot, const std::string& kNamePath, int iValue);
    static int getAtlasActionTxt(engine::Node* pNode);
    static int getAtlasActionTxt(engine::Node* pRoot, const std::string& kNamePath);
    // The user-info value of kKey is a template; its "#" placeholders are filled in order.
    static void setPlaceTextKey(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    static void setPlaceTextKey(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                const std::string& kValue);
    static void setPlaceTextKey2(engine::Node* pNode, const std::string& kKey, const std::string& kValue1,
                                 const std::string& kValue2);
    static void setPlaceTextKey2(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                 const std::string& kValue1, const std::string& kValue2);
    // setPlaceTextKey with the key "Txt".
    static void setPlaceText(engine::Node* pNode, const std::string& kValue);
    static void setPlaceText(engine::Node* pRoot, const std::string& kNamePath, const std::string& kValue);

    // --- Images ----------------------------------------------------------------------------

    // setImagic with the file named by the user-info value of kKey (keeping the size).
    static void setPlaceImagicKey(engine::Node* pNode, const std::string& kKey);
    static void setPlaceImagicKey(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey);
    // Shows the image file (or frame); with bSameSize the sprite keeps its displayed size. An
    // image that cannot be loaded is reported with its name and the sprite is left as it was.
    static void setImagic(engine::Node* pNode, const std::string& kFile, bool bSameSize = true);
    static void setImagic(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile, bool bSameSize);
    // setImagic without keeping the size.
    static void setImagicWithMask(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile);
    // Opacity = fraction (clamped to 0..1) x 255.
    static void setImagicAple(engine::Node* pNode, float fAple);
    static void setImagicAple(engine::Node* pRoot, const std::string& kNamePath, float fAple);
    // Shows the left part of the texture: (0, 0, width x fraction, height) in texture pixels.
    static void setImagicPercent(engine::Node* pNode, float fPercent);
    static void setImagicPercent(engine::Node* pRoot, const std::string& kNamePath, float fPercent);
    static void useMaskSprite(engine::Node* pNode, const std::string& kMaskFile);
    static void useMaskSprite(engine::Node* pRoot, const std::string& kNamePath, const std::string& kMaskFile);
    static void useMaskSpriteAll(engine::Node* pNode, const std::string& kMaskFile);
    // Whether the world point lies in the sprite's content rectangle.
    static bool isSpriteTouched(engine::Node* pSprite, const engine::Point& kPoint);
    // A sprite of the file (or frame); "public/Error.png" when it cannot be loaded; null for "".
    static engine::Sprite* createSprite(const std::string& kFile);
    static engine::Sprite* createSprite(const WidgeTextureInfo& kInfo);
    // "file" or "file:x y w h"; another field count reports "<text> paseTextureInfo Error" and
    // gives the empty reference.
    static WidgeTextureInfo paseTextureInfo(const std::string& kText);
    static void setTexture(engine::Node* pSprite, const WidgeTextureInfo& kInfo);

    // --- Buttons and boxes -----------------------------------------------------------------

    // The normal image (and with bSamePress the pressed one, tinted 150 150 150), keeping the
    // button's displayed size.
    static void setButtonImagic(engine::Node* pNode, const std::string& kFile, bool bSamePress);
    static void setButtonImagic(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile,
                                bool bSamePress);
    static void setButtonTxt(engine::Node* pNode, const std::string& kText);
    static void setButtonTxt(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText);
    static std::string getButtonTxt(engine::Node* pNode);
    static std::string getButtonTxt(engine::Node* pRoot, const std::string& kNamePath);
    // The enabled flag alone.
    static void setButtonEnabled(engine::Node* pNode, bool bEnabled);
    static void setButtonEnabled(engine::Node* pRoot, const std::string& kNamePath, bool bEnabled);
    // Bright look, enabled flag and touch handling together.
    static void setEnable(engine::Node* pNode, bool bEnabled);
    static void setEnable(engine::Node* pRoot, const std::string& kNamePath, bool bEnabled);
    static void setChecked(engine::Node* pNode, bool bChecked);
    static void setChecked(engine::Node* pRoot, const std::string& kNamePath, bool bChecked);
    static bool isChecked(engine::Node* pNode);
    static bool isChecked(engine::Node* pRoot, const std::string& kNamePath);
    static void setSelectStatus(engine::Node* pRoot, const std::string& kNamePath, bool bSelected);
    static void addSelectBoxCB(engine::Node* pRoot, const std::string& kNamePath,
                               std::function<void(engine::Node*, bool)> kFunction);
    static void addSelectBoxCB(engine::Node* pRoot, const std::string& kNamePath,
                               std::function<void(engine::Node*, bool)> kFunction, int iTag);
    // Reports " not find btn" when missing.
    static void setSelectBoxTag(engine::Node* pRoot, const std::string& kNamePath, int iTag);
    // Reports "pProgress error" when missing.
    static void setProgress(engine::Node* pRoot, const std::string& kNamePath, float fValue, float fMax);
    // Reports "pItem  error" when missing.
    static void setSliderMenuActValue(engine::Node* pRoot, const std::string& kNamePath, float fValue);
    // Null after reporting "pListView error".
    static engine::ui::ListView* getListViewWidget(engine::Node* pRoot, const std::string& kNamePath);

    // --- Nodes -----------------------------------------------------------------------------

    static void setVisible(engine::Node* pNode, bool bVisible);
    // Also logs "setVisible<path>" when the widget is missing.
    static void setVisible(engine::Node* pRoot, const std::string& kNamePath, bool bVisible);
    static bool isWidgetVisble(engine::Node* pNode);
    static bool isWidgetVisble(engine::Node* pRoot, const std::string& kNamePath);
    // After fSeconds sets the visibility (one such timer per widget: tag 1000).
    static void setVisibleByTime(engine::Node* pNode, float fSeconds, bool bVisible);
    static void setVisibleByTime(engine::Node* pRoot, const std::string& kNamePath, float fSeconds, bool bVisible);
    // The horizontal scale, the uniform scale, the content size; missing reports "node error".
    static float getWidgetScale(engine::Node* pNode);
    static float getWidgetScale(engine::Node* pRoot, const std::string& kNamePath);
    static void setWidgetScale(engine::Node* pNode, float fScale);
    static void setWidgetScale(engine::Node* pRoot, const std::string& kNamePath, float fScale);
    static engine::Size getWidgetSize(engine::Node* pNode);
    static engine::Size getWidgetSize(engine::Node* pRoot, const std::string& kNamePath);
    static void setPos(engine::Node* pNode, const engine::Point& kPos);
    static void setPos(engine::Node* pRoot, const std::string& kNamePath, const engine::Point& kPos);
    static engine::Point getPos(engine::Node* pRoot, const std::string& kNamePath);
    static engine::Point getWidgetPoint(engine::Node* pNode);
    static engine::Point getWidgetPoint(engine::Node* pRoot, const std::string& kNamePath);
    static void set9Size(engine::Node* pNode, const engine::Size& kSize);
    static void set9Size(engine::Node* pRoot, const std::string& kNamePath, const engine::Size& kSize);
    // Moves the widget right by half its content width.
    static void setLabelKeepLeft(engine::Node* pRoot, const std::string& kNamePath);
    // The widget at the left node's x plus its content width, at its y; a null left node
    // reports "left node error".
    static void setNodeKeepAfter(engine::Node* pRoot, engine::Node* pLeft, const std::string& kNamePath);

    // --- Actions ---------------------------------------------------------------------------

    static void setFace(engine::Node* pNode, const std::string& kPrefix);
    static void setFace(engine::Node* pRoot, const std::string& kNamePath, const std::string& kPrefix);
    static void runAnim(engine::Node* pNode, const std::string& kPrefix);
    static void runAnim(engine::Node* pRoot, const std::string& kNamePath, const std::string& kPrefix);
    // Stops the widget's engine actions, then runs its saved action of that name.
    static void runWidgetAction(engine::Node* pNode, const std::string& kAction);
    static void runWidgetAction(engine::Node* pRoot, const std::string& kNamePath, const std::string& kAction);
    // Runs the saved action without stopping the others.
    static void CallAction(engine::Node* pNode, const std::string& kAction);
    static void CallAction(engine::Node* pRoot, const std::string& kNamePath, const std::string& kAction);
    static void ActionStart(engine::Node* pNode);
    static void ActionStart(engine::Node* pRoot, const std::string& kNamePath);
    static void ActionEnd(engine::Node* pNode);
    static void ActionEnd(engine::Node* pRoot, const std::string& kNamePath);
    // Opacity 0, then (after fDelay when positive) a fade in over fSeconds.
    static void FadeIn(engine::Node* pNode, float fDelay, float fSeconds);
    // Scale fFrom, then (after fDelay when positive) a scale to fTo in fSeconds.
    static void ScaleTo(engine::Node* pNode, float fDelay, float fSeconds, float fFrom, float fTo);
    static void WaiteCall(engine::Node* pNode, float fDelay, engine::FiniteTimeAction* pAction);
    // After fDelay calls the function with the node; the sequence gets engine tag iTag.
    static void CallFuncN(engine::Node* pNode, float fDelay, std::function<void(engine::Node*)> kFunction, int iTag);
    template<typename T>
    static void CallFuncN(engine::Node* pNode, float fDelay, T* pTarget, void (T::*pFunction)(engine::Node*), int iTag)
    {
        CallFuncN(pNode, fDelay, [pTarget, pFunction](engine::Node* n) { (pTarget->*pFunction)(n); }, iTag);
    }

private:
    template<typename T>
    static std::string toText(const T& kValue)
    {
        if constexpr (std::integral<T>)
            return std::to_string(kValue);
        else
            return std::string(kValue);
    }
};
