#pragma once
// The widget manager: the skin registry, the factory that turns skin records into live widgets,
// the property handlers, the button callbacks and touch entry points, and the scripted actions.
//
// Sections: registry | creation | properties | button callbacks and events | scripted actions.
// The code is split the same way: WidgetManager.cpp (registry, creation order, callbacks),
// WidgetManagerCreate.cpp, WidgetManagerProperty.cpp, WidgetManagerButton.cpp,
// WidgetManagerAction.cpp.
//
// Creating a widget from a record under a parent: the visual element of the record's type is
// added to the parent with the record's order; the children are created under it (each one
// complete before the next); the record's properties are applied in file order (the type's
// handler, then the common one); a WidgetUserInfo is attached; the unsaved actions start.
// Properties therefore run before the user info exists, and may refer to children by name.
//
// Ownership: the registry owns the skin records; the manager owns every action record (a skin
// copy shares them with its template). Created widgets belong to the node tree; the manager
// keeps no reference to them. Callback targets are not owned: a target that is an engine Ref is
// watched, and its entries are skipped once it is gone. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/QYActionInfo.h"
#include "GameLib/Game/Widget/WidgetInfo.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "engine/core/Ref.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/Widget.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class FiniteTimeAction;
}

// One registered button callback.
struct Button_CBInfo {
    using Function = std::function<void(engine::Node* pSender, WidgetUserInfo* pUserInfo)>;

    std::string kName;                     // the widget name it answers
    const void* pTarget { nullptr };       // matched by DelBySecnce; never dereferenced
    engine::WeakPtr<engine::Ref> kTarget;  // when the target is a Ref: null once it is gone
    bool bWatched { false };               // kTarget is meaningful
    Function kFunction;
};

class WidgetManager : public FvSingleton<WidgetManager> {
public:
    WidgetManager();
    ~WidgetManager();

    // --- Registry ------------------------------------------------------------------------

    // Registers a top-level record under its name and takes it over (true). A record without a
    // name, or with a name already registered, is refused (false) and stays the caller's.
    bool addWidgetInfo(WidgetInfo* pInfo);
    // The registered record, or null after reporting "<name> can'fin widget" (when bAssert).
    WidgetInfo* getWidgetInfo(const std::string& kName, bool bAssert = true);
    // Destroys every registered record and every action record. Widgets created from them
    // must not run actions afterwards.
    void clearWidgetSkin();
    // Keeps an action record (with its children) for as long as the skins live.
    void adoptActionInfo(QYActionInfo* pAction);
    std::size_t getSkinCount() const { return m_kWidgetInfos.size(); }

    // --- Creation ------------------------------------------------------------------------

    // The registered skin under `pParent`; null when it is missing or creates nothing.
    engine::Node* createWidget(const std::string& kSkinName, engine::Node* pParent);
    // Reports "if (!pRootNode)" for a null parent, "can't find" for a null record and
    // "<name>can't find" for a type that creates nothing.
    engine::Node* createWidget(WidgetInfo* pInfo, engine::Node* pParent);

    // The visual element of each type (autoreleased, not yet added anywhere), or null.
    engine::Node* createWidgetNode(WidgetNode* pInfo);
    engine::Node* createWidgetNodeUI(WidgetNodeUI* pInfo);
    engine::Node* createWidgetImagic(WidgetImagic* pInfo);
    engine::Node* createWidgetTxt(WidgetTxt* pInfo);
    engine::Node* createWidgetColorTxt(WidgetColorTxt* pInfo);
    engine::Node* createWidgetTxtAtlas(WidgetTxtAtlas* pInfo);
    engine::Node* createWidgetEdit(WidgetEdit* pInfo);
    engine::Node* createWidgetButton(WidgetButton* pInfo);
    engine::Node* createWidgetCheckBox(WidgetCheckBox* pInfo);
    engine::Node* createWidgetSelectBox(WidgetSelectBox* pInfo);
    engine::Node* createWidgetSider(WidgetSider* pInfo);
    engine::Node* createWidgetProgressBar(WidgetProgressBar* pInfo);
    engine::Node* createWidgetProgressTimer(WidgetProgressTimer* pInfo);
    engine::Node* createWidget9Sprite(Widget9Sprite* pInfo);
    engine::Node* createWidgetList(WidgetList* pInfo);
    engine::Node* createWidgetRichText(WidgetRichText* pInfo);
    engine::Node* createWidgetAnimation(WidgetAnimation* pInfo);
    engine::Node* createWidgetPanle(WidgetPanle* pInfo);
    engine::Node* createWidgetSwitch_Button(WidgetSwitch_Button* pInfo);
    engine::Node* createWidgetLayout(WidgetLayout* pInfo);
    engine::Node* createWidgetClipper(WidgetClipper* pInfo);

    // --- Properties ----------------------------------------------------------------------

    // The handler of `kType` (when it knows the key), then the common handler. A key neither
    // knows is ignored.
    void changePropertyByType(engine::Node* pNode, const std::string& kType, const std::string& kKey,
                              const std::string& kValue);
    // The common handler alone.
    void changeProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);

    void changeNodeProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeNodeUIProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeImagicProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeTxtProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeColorTxtProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeTxtAtlasProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeEditProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeButtonProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeCheckBoxProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeSelectBoxProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeSiderProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeProgressBarProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeProgressTimerProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void change9SpriteProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeListProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeRichTextProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeAnimationProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changePanleProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeSwitch_ButtonProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeLayoutProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);
    void changeClipperProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue);

    // --- Button callbacks and events -----------------------------------------------------

    // Release list: a press released, a check box changed, a slider moved. Entries run in
    // registration order; several may share a name.
    template<typename T>
    void addButtonCB(const std::string& kName, T* pTarget, void (T::*pFunction)(engine::Node*, WidgetUserInfo*))
    {
        addButtonCB(kName, pTarget, memberCall(pTarget, pFunction));
    }
    template<typename T>
    void addButtonCB(const std::string& kName, T* pTarget, Button_CBInfo::Function kFunction)
    {
        s_kCBInfoListRelease.push_back(makeCBInfo(kName, pTarget, std::move(kFunction)));
    }
    // Begin list: a press began.
    template<typename T>
    void addButtonCBBegin(const std::string& kName, T* pTarget, void (T::*pFunction)(engine::Node*, WidgetUserInfo*))
    {
        addButtonCBBegin(kName, pTarget, memberCall(pTarget, pFunction));
    }
    template<typename T>
    void addButtonCBBegin(const std::string& kName, T* pTarget, Button_CBInfo::Function kFunction)
    {
        s_kCBInfoListBegin.push_back(makeCBInfo(kName, pTarget, std::move(kFunction)));
    }
    // Removes every release-list entry of the target (the begin list is left alone).
    void DelBySecnce(const void* pTarget);
    // Both lists emptied (a fresh process has none).
    static void clearButtonCB();
    static const std::vector<Button_CBInfo>& getReleaseCallbacks() { return s_kCBInfoListRelease; }
    static const std::vector<Button_CBInfo>& getBeginCallbacks() { return s_kCBInfoListBegin; }

    // Buttons and touch-enabled layouts: began -> the begin list; ended -> ButtonAction.
    void ButtonReleaseEx(engine::Ref* pSender, engine::ui::Widget::TouchEventType eType);
    // Check boxes: every change -> ButtonRelease.
    void CheckButtonReleaseEx(engine::Ref* pSender, engine::ui::CheckBox::EventType eType);
    void ButtonRelease(engine::Ref* pSender);
    // Sliders: the release list, then ButtonAction (so those callbacks run twice per change).
    void SilderValue(engine::Ref* pSlider);
    // The release list of the widget's name, its action bindings (targets below its scene
    // root), then the standard click unless a "Sound" binding ran.
    void ButtonAction(engine::Node* pNode, WidgetUserInfo* pUserInfo, bool bSound);
    // Calls every release-list entry named kName with (pSender, pUserInfo).
    void callReleaseCB(const std::string& kName, engine::Node* pSender, WidgetUserInfo* pUserInfo);

    // --- Scripted actions ----------------------------------------------------------------

    // Starts every top-level action of the node's skin whose "SaveAction" is off.
    void CreateAction(engine::Node* pNode);
    // Starts one record on the node: its engine action, then all its children together.
    void CreateAction(engine::Node* pNode, QYActionInfo* pAction);
    void NextCreateAction(engine::Node* pNode, QYActionInfo* pAction);
    // The engine action of one record with its parameters resolved now (autoreleased), or null
    // after a report for a type without an engine form.
    engine::FiniteTimeAction* OnCreateAction(engine::Node* pNode, QYActionInfo* pAction);
    // The first record of that name among the node's skin actions (depth-first), or null.
    QYActionInfo* getAction(engine::Node* pNode, const std::string& kName);
    void createActionByName(engine::Node* pNode, const std::string& kName);

    // The instant steps (engine call-function steps with the widget, the record and what was
    // resolved when the record started).
    void CB_QYActionSetPos(engine::Node* pNode, QYActionInfo* pAction, engine::Point kPos);
    void CB_QYActionSetSize(engine::Node* pNode, QYActionInfo* pAction, engine::Size kSize);
    void CB_QYActionRemoveSelf(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionSetScale(engine::Node* pNode, QYActionInfo* pAction, float fScale);
    void CB_QYActionSetAple(engine::Node* pNode, QYActionInfo* pAction, float fAple);
    void CB_QYActionSetVisible(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionStopAllAction(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionSetProgress(engine::Node* pNode, QYActionInfo* pAction, float fPercent);
    void CB_QYActionSetRota(engine::Node* pNode, QYActionInfo* pAction, float fRota);
    void CB_QYActionCallAction(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionCallButton(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionCreateWidget(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionRunAnim(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionPlaySound(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionSetTxt(engine::Node* pNode, QYActionInfo* pAction);
    void CB_QYActionSetImge(engine::Node* pNode, QYActionInfo* pAction, const std::string& kFile);

private:
    template<typename T>
    static Button_CBInfo::Function memberCall(T* pTarget, void (T::*pFunction)(engine::Node*, WidgetUserInfo*))
    {
        return [pTarget, pFunction](engine::Node* pSender, WidgetUserInfo* pInfo) { (pTarget->*pFunction)(pSender, pInfo); };
    }
    template<typename T>
    static Button_CBInfo makeCBInfo(const std::string& kName, T* pTarget, Button_CBInfo::Function kFunction)
    {
        Button_CBInfo info;
        info.kName = kName;
        info.pTarget = pTarget;
        info.kFunction = std::move(kFunction);
        if constexpr (std::derived_from<T, engine::Ref>) {
            info.kTarget = static_cast<engine::Ref*>(pTarget);
            info.bWatched = pTarget != nullptr;
        }
        return info;
    }
    static void callList(const std::vector<Button_CBInfo>& kList, const std::string& kName, engine::Node* pSender,
                         WidgetUserInfo* pUserInfo);
    engine::Node* createElement(WidgetInfo* pInfo);

    std::map<std::string, WidgetInfo*> m_kWidgetInfos; // owned
    std::vector<std::unique_ptr<QYActionInfo>> m_kActionInfos;

    static std::vector<Button_CBInfo> s_kCBInfoListRelease;
    static std::vector<Button_CBInfo> s_kCBInfoListBegin;
};
