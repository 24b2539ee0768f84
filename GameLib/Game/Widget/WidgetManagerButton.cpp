// Touch entry points of buttons, check boxes, touch-enabled layouts and sliders, and the
// action bindings a press runs.

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/actions/IntervalActions.h"
#include "engine/nodes/Node.h"

#include <array>

namespace {

using utility::parseBool;
using utility::parseFloat;
using utility::parseInt;
using utility::parsePoint;
using utility::split;

// Where a binding runs: the pressed widget, its user info and the scene root its targets are
// found below.
struct BindingContext {
    engine::Node* pNode;
    // User info of the pressed widget, not of the target; AutoMove keeps its state here.
    WidgetUserInfo* pUserInfo;
    // Null when neither the pressed widget nor an ancestor is marked as a scene root. ButtonAction
    // holds references to all three objects while the bindings run.
    engine::Node* pBase;
};

// The binding's target by name path below the scene root; reported when missing.
engine::Node* target(const BindingContext& kContext, const std::string& kPath, std::string_view kKey)
{
    // The search starts at the scene root and not at the pressed widget, so a button can reach
    // widgets anywhere in its scene.
    engine::Node* pTarget = WidgetFun::getChildWidget(kContext.pBase, kPath);
    if (!pTarget)
        FV_ASSERT_FAILED(std::string(kKey) + " can't find " + kPath);
    return pTarget;
}

// Fields of a binding value with exactly `count` of them, or a report and none.
std::vector<std::string> bindingFields(std::string_view kKey, const std::string& kValue, std::size_t count)
{
    // For CallAction with a count of 2, "Box:Fade" gives Box and Fade, while "Box" alone is
    // reported. No field can contain a colon of its own, since that would raise the count and
    // reject the whole value.
    std::vector<std::string> kFields = split(kValue, ":");
    if (kFields.size() == count)
        return kFields;
    FV_ASSERT_FAILED(std::string(kKey) + " " + kValue);
    // Callers take an empty list as the sign of failure. This works because every count asked for
    // is 2 or 3, never 0.
    return {};
}

void moveTo(engine::Node* pNode, engine::Point kPos, float fSeconds)
{
    // An earlier move still running would pull the widget towards its old goal. This also ends any
    // scripted actions on the widget, along with the children they had yet to start.
    pNode->stop_all_actions();
    pNode->run_action(engine::MoveTo::create(fSeconds, kPos));
}

// Moves the widget to its user-info position "OutPos" or "InPos" in "MoveTime" seconds.
void moveByUserInfo(engine::Node* pNode, const std::string& kPositionKey)
{
    // Position and time both come from the user info of the widget that moves, so several buttons
    // can drive one panel without repeating its numbers.
    engine::Point kPos = parsePoint(WidgetFun::getWidgetUserInfo(pNode, kPositionKey));
    moveTo(pNode, kPos, parseFloat(WidgetFun::getWidgetUserInfo(pNode, "MoveTime")));
}

using BindingFunction = void (*)(const BindingContext&, const std::string& kValue);

// Pairs a binding key with its handler. The handlers are plain function pointers, so the lambdas
// in the table cannot capture anything and get all they need from the context and the value.
struct BindingRule {
    std::string_view kKey;
    BindingFunction apply;
};

// The array size follows from the entries, so a new binding needs only a new entry here.
// ButtonAction uses the first entry whose key matches, so keys must stay unique.
const std::array kBindingRules {
    BindingRule { "Show",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "Show"))
                          p->set_visible(true);
                  } },
    BindingRule { "Hide",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "Hide"))
                          p->set_visible(false);
                  } },
    BindingRule { "AutoShow",
                  [](const BindingContext& c, const std::string& v) {
                      // Toggles on the target's present visibility, so it stays right even when
                      // something else has shown or hidden the widget in between.
                      if (engine::Node* p = target(c, v, "AutoShow"))
                          p->set_visible(!p->is_visible());
                  } },
    BindingRule { "Disable",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "Disable"))
                          WidgetFun::setEnable(p, false);
                  } },
    BindingRule { "Able",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "Able"))
                          WidgetFun::setEnable(p, true);
                  } },
    BindingRule { "CallAction",
                  [](const BindingContext& c, const std::string& v) {
                      // The value is the target's path followed by the name of the action to run
                      // on it.
                      std::vector<std::string> k = bindingFields("CallAction", v, 2);
                      if (k.empty())
                          return;
                      if (engine::Node* p = target(c, k[0], "CallAction"))
                          WidgetFun::CallAction(p, k[1]);
                  } },
    BindingRule { "ActionStart",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "ActionStart"))
                          WidgetFun::ActionStart(p);
                  } },
    BindingRule { "ActionEnd",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "ActionEnd"))
                          WidgetFun::ActionEnd(p);
                  } },
    BindingRule { "SetPos",
                  [](const BindingContext& c, const std::string& v) {
                      std::vector<std::string> k = bindingFields("SetPos", v, 2);
                      if (k.empty())
                          return;
                      // The widget is placed at once. Actions already running on it are not
                      // stopped, unlike with Move.
                      if (engine::Node* p = target(c, k[0], "SetPos"))
                          p->set_position(parsePoint(k[1]));
                  } },
    BindingRule { "Move",
                  [](const BindingContext& c, const std::string& v) {
                      // Takes path, position and seconds, in that order.
                      std::vector<std::string> k = bindingFields("Move", v, 3);
                      if (k.empty())
                          return;
                      if (engine::Node* p = target(c, k[0], "Move"))
                          moveTo(p, parsePoint(k[1]), parseFloat(k[2]));
                  } },
    BindingRule { "StartMove",
                  [](const BindingContext& c, const std::string& v) {
                      // StartMove sends the target to its OutPos and BackMove to its InPos.
                      // Neither reads or changes the MoveState that AutoMove relies on.
                      if (engine::Node* p = target(c, v, "StartMove"))
                          moveByUserInfo(p, "OutPos");
                  } },
    BindingRule { "BackMove",
                  [](const BindingContext& c, const std::string& v) {
                      if (engine::Node* p = target(c, v, "BackMove"))
                          moveByUserInfo(p, "InPos");
                  } },
    BindingRule { "AutoMove",
                  [](const BindingContext& c, const std::string& v) {
                      engine::Node* p = target(c, v, "AutoMove");
                      if (!p)
                          return;
                      // An unset state ("Not Find") reads as false: the first press moves out.
                      bool bOut = parseBool(c.pUserInfo->getUserInfo("MoveState"));
                      // The first press goes to OutPos and stores "true", the second goes to InPos
                      // and stores "false". The positions belong to the target but the state to
                      // the pressed widget, so two buttons moving the same target each count their
                      // own presses.
                      moveByUserInfo(p, bOut ? "InPos" : "OutPos");
                      // The state flips when the move starts, not when it arrives, so a press
                      // halfway turns the target round.
                      c.pUserInfo->setUserInfo("MoveState", bOut ? "false" : "true");
                  } },
    BindingRule { "SetOder",
                  [](const BindingContext& c, const std::string& v) {
                      std::vector<std::string> k = bindingFields("SetOder", v, 2);
                      if (k.empty())
                          return;
                      engine::Node* p = target(c, k[0], "SetOder");
                      // Draw order is kept by the parent, so a target without one has nothing to
                      // be reordered in.
                      if (p && p->get_parent())
                          p->get_parent()->reorder_child(p, parseInt(k[1]));
                  } },
    BindingRule { "SetUserInfo",
                  [](const BindingContext& c, const std::string& v) {
                      // Takes path, key and value; the value is stored as text on the target.
                      std::vector<std::string> k = bindingFields("SetUserInfo", v, 3);
                      if (k.empty())
                          return;
                      if (engine::Node* p = target(c, k[0], "SetUserInfo"))
                          WidgetFun::setWidgetUserInfo(p, k[1], k[2]);
                  } },
    BindingRule { "Sound",
                  [](const BindingContext&, const std::string& v) {
                      // An empty sound still takes the click's place: the press stays silent.
                      if (!v.empty())
                          SoundFun::Instance().playEffect(v);
                  } },
    BindingRule { "ButtonProgress",
                  [](const BindingContext& c, const std::string&) {
                      // The binding's value is ignored. The pressed widget has to be a slider
                      // sitting directly on a progress bar, and the bar is then filled to match: a
                      // slider at 30 of 100 sets the bar to 30 of 100.
                      auto* pSlider = dynamic_cast<SliderMenu*>(c.pNode);
                      auto* pBar = pSlider ? dynamic_cast<ProgressBarWidget*>(pSlider->get_parent()) : nullptr;
                      if (!pBar) {
                          FV_ASSERT_FAILED("ButtonProgress");
                          return;
                      }
                      pBar->setProgressWithData(pSlider->getValue(), pSlider->getMaxValue());
                  } },
};

// Returns the nearest node marked bRoot, beginning with the node itself, or null when there is
// none. With nested scenes, bindings therefore find their targets in the innermost one.
engine::Node* sceneRootOf(engine::Node* pNode)
{
    for (engine::Node* p = pNode; p; p = p->get_parent()) {
        // Nodes without user info can sit anywhere in the chain and are simply passed over.
        WidgetUserInfo* pInfo = WidgetFun::getUserInfo(p);
        if (pInfo && pInfo->bRoot)
            return p;
    }
    return nullptr;
}

} // namespace

// Receives every touch phase of a wired widget. The start of a touch only fires the callbacks
// registered for it; the full press, with bindings and sound, waits for the end.
void WidgetManager::ButtonReleaseEx(engine::Ref* pSender, engine::ui::Widget::TouchEventType eType)
{
    auto* pNode = dynamic_cast<engine::Node*>(pSender);
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pNode);
    if (!pUserInfo) {
        FV_ASSERT_FAILED("ButtonReleaseEx");
        return;
    }
    switch (eType) {
    case engine::ui::Widget::TouchEventType::Began:
        callList(s_kCBInfoListBegin, pUserInfo->kName, pNode, pUserInfo);
        break;
    case engine::ui::Widget::TouchEventType::Ended:
        ButtonAction(pNode, pUserInfo, true);
        break;
    // A canceled touch runs no release, so a begin callback cannot count on a matching release
    // callback.
    case engine::ui::Widget::TouchEventType::Moved:
    case engine::ui::Widget::TouchEventType::Canceled:
        break;
    }
}

// Ticking and unticking are handled alike as a press. The event type is not passed on, so a
// handler that needs the state has to ask the box.
void WidgetManager::CheckButtonReleaseEx(engine::Ref* pSender, engine::ui::CheckBox::EventType)
{
    ButtonRelease(pSender);
}

// Runs a full press for senders that report no touch phase, such as the check boxes above.
void WidgetManager::ButtonRelease(engine::Ref* pSender)
{
    auto* pNode = dynamic_cast<engine::Node*>(pSender);
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pNode);
    if (!pUserInfo) {
        FV_ASSERT_FAILED("ButtonRelease");
        return;
    }
    ButtonAction(pNode, pUserInfo, true);
}

// Called by the slider through the target set in createWidgetSider. It goes through ButtonAction
// like a press, which is what lets a ButtonProgress binding carry the slider's value over to its
// bar.
void WidgetManager::SilderValue(engine::Ref* pSlider)
{
    auto* pNode = dynamic_cast<engine::Node*>(pSlider);
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pNode);
    if (!pUserInfo) {
        FV_ASSERT_FAILED("SilderValue");
        return;
    }
    engine::RefPtr<WidgetUserInfo> kKeep(pUserInfo);
    callReleaseCB(pUserInfo->kName, pNode, pUserInfo);
    ButtonAction(pNode, pUserInfo, true);
}

// The common end of every press: the release callback first, then the bindings in list order, then
// the click sound.
void WidgetManager::ButtonAction(engine::Node* pNode, WidgetUserInfo* pUserInfo, bool bSound)
{
    if (!pNode || !pUserInfo)
        return;
    // A callback may remove the widget or read a scene file into it: keep both for the bindings.
    engine::RefPtr<engine::Node> kKeepNode(pNode);
    engine::RefPtr<WidgetUserInfo> kKeepInfo(pUserInfo);
    // The callback runs before the bindings are read, so changes it makes to them count for this
    // same press.
    callReleaseCB(pUserInfo->kName, pNode, pUserInfo);

    // The root is looked up after the callback, from the parents the widget has by then. The
    // reference keeps the root alive should a binding remove it.
    engine::RefPtr<engine::Node> kBase(sceneRootOf(pNode));
    BindingContext kContext { pNode, pUserInfo, kBase.get() };
    bool bSoundBinding = false;
    // The loop runs over a copy, because a binding may lead to code that changes the list while it
    // is being walked.
    std::vector<stringKeyValue> kBindings = pUserInfo->kActionBindings;
    for (const stringKeyValue& kBinding : kBindings) {
        for (const BindingRule& rule : kBindingRules) {
            // A key without a rule does nothing and is not reported.
            if (rule.kKey == kBinding.Key) {
                rule.apply(kContext, kBinding.Value);
                break;
            }
        }
        // The key alone decides this, whatever the value is and whether or not a sound was played.
        if (kBinding.Key == "Sound")
            bSoundBinding = true;
    }
    // The standard click plays only when the caller wants sound and no Sound binding has replaced
    // it.
    if (!bSoundBinding && bSound)
        SoundFun::Instance().playButtonEffect();
}
