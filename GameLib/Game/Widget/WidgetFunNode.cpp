// Buttons and boxes, node state and actions.

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityNode.h"
#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/DelayedVisibleAction.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/SelectBox.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetFun_internal.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/Scale9Sprite.h"

using widget_detail::namedWidget;
using widget_detail::widgetAs;

namespace {

// Drives buttons, boxes, bars and plain nodes on behalf of callers that hold either the node or a
// root and a name path. The path overloads resolve the node and then do the same work as the
// single-node ones, mostly by calling them. Where a special widget type is needed, the node is
// cast first and nothing is changed if the cast fails; getters then return a neutral value such as
// false, zero or an empty string. The last part starts timed and named actions, and this tag marks
// the delayed visibility action so that a later call can replace it. CallFuncN takes tags from its
// callers, so they should avoid this value.
constexpr int kVisibleByTimeTag = 1000;
// Grey at 150 of 255, about 59 percent in each channel, for the pressed look of a button that uses
// one image for both states.
constexpr engine::Color3B kPressTint { 150, 150, 150 };

// The node of a name path, reporting `kMissing` exactly (texts callers search the log for).
engine::Node* namedOrReport(engine::Node* pRoot, const std::string& kNamePath, const char* kMissing)
{
    // Looks the path up directly instead of through namedWidget, so that the reported text is
    // exactly the one passed in.
    engine::Node* pNode = WidgetFun::getChildWidget(pRoot, kNamePath);
    if (!pNode)
        FV_ASSERT_FAILED(kMissing);
    return pNode;
}

// The action after `fDelay` seconds when the delay is positive, else the action itself.
engine::FiniteTimeAction* afterDelay(float fDelay, engine::FiniteTimeAction* pAction)
{
    // Written as a negation so that NaN counts as no delay, along with zero and negative values. A
    // delay of 0.5 wraps the action in a sequence, and 0 returns it unwrapped.
    if (!(fDelay > 0.0f))
        return pAction;
    return engine::Sequence::create(engine::DelayTime::create(fDelay), pAction);
}

} // namespace

// --- Buttons and boxes --------------------------------------------------------------------------

void WidgetFun::setButtonImagic(engine::Node* pNode, const std::string& kFile, bool bSamePress)
{
    auto* pButton = widgetAs<engine::ui::Button>(pNode, "setButtonImagic");
    if (!pButton)
        return;
    // The size on screen is taken before the new texture is loaded, because loading may change the
    // content size. Content of 100 by 40 at a scale of 1.5 is kept as 150 by 60.
    engine::Size kContent = pButton->content_size();
    engine::Size kShown { kContent.width * pButton->scale_x(), kContent.height * pButton->scale_y() };
    pButton->load_texture_normal(kFile);
    // With bSamePress the pressed state gets the same image, darkened by the tint to tell it
    // apart. Without it the pressed texture is not touched.
    if (bSamePress) {
        pButton->load_texture_pressed(kFile);
        pButton->renderer_clicked()->set_color(kPressTint);
    }
    // Has to come last: it fits the button, with its new texture, to the size measured at the
    // start.
    utility::setSpriteScaleBySize(pButton, kShown);
}

void WidgetFun::setButtonImagic(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile,
                                bool bSamePress)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setButtonImagic"))
        setButtonImagic(pNode, kFile, bSamePress);
}

void WidgetFun::setButtonTxt(engine::Node* pNode, const std::string& kText)
{
    if (auto* pButton = widgetAs<engine::ui::Button>(pNode, "setButtonTxt"))
        pButton->set_title_text(kText);
}

void WidgetFun::setButtonTxt(engine::Node* pRoot, const std::string& kNamePath, const std::string& kText)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setButtonTxt"))
        setButtonTxt(pNode, kText);
}

std::string WidgetFun::getButtonTxt(engine::Node* pNode)
{
    auto* pButton = widgetAs<engine::ui::Button>(pNode, "getButtonTxt");
    // An empty string can mean an empty title as well as a node that is no button.
    return pButton ? pButton->title_text() : std::string();
}

std::string WidgetFun::getButtonTxt(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getButtonTxt");
    return pNode ? getButtonTxt(pNode) : std::string();
}

void WidgetFun::setButtonEnabled(engine::Node* pNode, bool bEnabled)
{
    // Sets the enabled flag alone and needs a Button. setEnable accepts any ui::Widget and also
    // switches brightness and touch.
    if (auto* pButton = widgetAs<engine::ui::Button>(pNode, "setButtonEnabled"))
        pButton->set_enabled(bEnabled);
}

void WidgetFun::setButtonEnabled(engine::Node* pRoot, const std::string& kNamePath, bool bEnabled)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setButtonEnabled"))
        setButtonEnabled(pNode, bEnabled);
}

void WidgetFun::setEnable(engine::Node* pNode, bool bEnabled)
{
    auto* pWidget = widgetAs<engine::ui::Widget>(pNode, "setEnable");
    if (!pWidget)
        return;
    // The three switches are kept in step, so a disabled widget is also set to not bright and
    // takes no touches, and enabling it restores all three.
    pWidget->set_enabled(bEnabled);
    pWidget->set_bright(bEnabled);
    pWidget->set_touch_enabled(bEnabled);
}

void WidgetFun::setEnable(engine::Node* pRoot, const std::string& kNamePath, bool bEnabled)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setEnable"))
        setEnable(pNode, bEnabled);
}

void WidgetFun::setChecked(engine::Node* pNode, bool bChecked)
{
    if (auto* pBox = widgetAs<engine::ui::CheckBox>(pNode, "setChecked"))
        pBox->set_selected(bChecked);
}

void WidgetFun::setChecked(engine::Node* pRoot, const std::string& kNamePath, bool bChecked)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setChecked"))
        setChecked(pNode, bChecked);
}

bool WidgetFun::isChecked(engine::Node* pNode)
{
    auto* pBox = widgetAs<engine::ui::CheckBox>(pNode, "isChecked");
    // False covers both an unchecked box and a node that is no check box.
    return pBox && pBox->is_selected();
}

bool WidgetFun::isChecked(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "isChecked");
    return pNode && isChecked(pNode);
}

void WidgetFun::setSelectStatus(engine::Node* pRoot, const std::string& kNamePath, bool bSelected)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "setSelectStatus");
    // The cast is tried only on a node that was found, so a missing path ends quietly here after
    // namedWidget has dealt with it.
    if (auto* pBox = pNode ? widgetAs<SelectBox>(pNode, "setSelectStatus") : nullptr)
        pBox->setSelectStatus(bSelected);
}

void WidgetFun::addSelectBoxCB(engine::Node* pRoot, const std::string& kNamePath,
                               std::function<void(engine::Node*, bool)> kFunction)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "addSelectBoxCB");
    // The function arrives by value and is moved into the box. If the path or the type doesn't
    // fit, it is dropped with this call.
    if (auto* pBox = pNode ? widgetAs<SelectBox>(pNode, "addSelectBoxCB") : nullptr)
        pBox->addCallBack(std::move(kFunction));
}

void WidgetFun::addSelectBoxCB(engine::Node* pRoot, const std::string& kNamePath,
                               std::function<void(engine::Node*, bool)> kFunction, int iTag)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "addSelectBoxCB");
    // The tag is set only together with the callback, so a node that is no SelectBox keeps its old
    // tag.
    if (auto* pBox = pNode ? widgetAs<SelectBox>(pNode, "addSelectBoxCB") : nullptr) {
        pBox->addCallBack(std::move(kFunction));
        pBox->set_tag(iTag);
    }
}

void WidgetFun::setSelectBoxTag(engine::Node* pRoot, const std::string& kNamePath, int iTag)
{
    // There is no cast to SelectBox here: any node found under the path gets the tag.
    if (engine::Node* pNode = namedOrReport(pRoot, kNamePath, " not find btn"))
        pNode->set_tag(iTag);
}

void WidgetFun::setProgress(engine::Node* pRoot, const std::string& kNamePath, float fValue, float fMax)
{
    // Lookup and cast are one step. A dynamic_cast of null is null, so a missing widget and one of
    // the wrong type end in the same message. setSliderMenuActValue and getListViewWidget work the
    // same way.
    auto* pBar = dynamic_cast<ProgressBarWidget*>(getChildWidget(pRoot, kNamePath));
    if (!pBar) {
        FV_ASSERT_FAILED("pProgress error");
        return;
    }
    pBar->setProgressWithData(fValue, fMax);
}

void WidgetFun::setSliderMenuActValue(engine::Node* pRoot, const std::string& kNamePath, float fValue)
{
    auto* pSlider = dynamic_cast<SliderMenu*>(getChildWidget(pRoot, kNamePath));
    if (!pSlider) {
        FV_ASSERT_FAILED("pItem  error");
        return;
    }
    pSlider->setActValue(fValue);
}

engine::ui::ListView* WidgetFun::getListViewWidget(engine::Node* pRoot, const std::string& kNamePath)
{
    auto* pList = dynamic_cast<engine::ui::ListView*>(getChildWidget(pRoot, kNamePath));
    // The failure is reported, but null is still returned, so callers must check the result before
    // using the list.
    if (!pList)
        FV_ASSERT_FAILED("pListView error");
    return pList;
}

// --- Nodes -------------------------------------------------------------------------------------

void WidgetFun::setVisible(engine::Node* pNode, bool bVisible)
{
    if (!pNode) {
        FV_ASSERT_FAILED("setVisible: no widget");
        return;
    }
    pNode->set_visible(bVisible);
}

void WidgetFun::setVisible(engine::Node* pRoot, const std::string& kNamePath, bool bVisible)
{
    engine::Node* pNode = getChildWidget(pRoot, kNamePath);
    if (!pNode) {
        // Logged before the assertion so that the path is in the log even if the assertion halts
        // the program. The format has no separator: "panel:title" is logged as
        // "setVisiblepanel:title".
        utility::log("setVisible%s", kNamePath.c_str());
        FV_ASSERT_FAILED("setVisible: " + kNamePath);
        return;
    }
    pNode->set_visible(bVisible);
}

bool WidgetFun::isWidgetVisble(engine::Node* pNode)
{
    if (!pNode) {
        FV_ASSERT_FAILED("isWidgetVisble: no widget");
        // False can mean a hidden node as well as a missing one.
        return false;
    }
    return pNode->is_visible();
}

bool WidgetFun::isWidgetVisble(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "isWidgetVisble");
    return pNode && pNode->is_visible();
}

void WidgetFun::setVisibleByTime(engine::Node* pNode, float fSeconds, bool bVisible)
{
    if (!pNode) {
        FV_ASSERT_FAILED("setVisibleByTime: no widget");
        return;
    }
    // Drops the action left from an earlier call, so the latest request wins. If a call with 2
    // seconds is followed one second later by another with 2 seconds, the first never completes
    // and only the second runs on. Otherwise the two could set opposite states one after the
    // other.
    pNode->stop_action_by_tag(kVisibleByTimeTag);
    DelayedVisibleAction* pAction = DelayedVisibleAction::create(fSeconds, bVisible);
    // The tag must be set before the action runs, or the next call couldn't find it to stop it.
    pAction->set_tag(kVisibleByTimeTag);
    pNode->run_action(pAction);
}

void WidgetFun::setVisibleByTime(engine::Node* pRoot, const std::string& kNamePath, float fSeconds, bool bVisible)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setVisibleByTime"))
        setVisibleByTime(pNode, fSeconds, bVisible);
}

float WidgetFun::getWidgetScale(engine::Node* pNode)
{
    if (!pNode) {
        FV_ASSERT_FAILED("node error");
        return 0.0f;
    }
    // Reads the horizontal scale only, so a node with a different vertical scale is not fully
    // described. Zero is also the answer for a missing node, so check before dividing by it.
    return pNode->scale_x();
}

float WidgetFun::getWidgetScale(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedOrReport(pRoot, kNamePath, "node error");
    return pNode ? pNode->scale_x() : 0.0f;
}

void WidgetFun::setWidgetScale(engine::Node* pNode, float fScale)
{
    if (!pNode) {
        FV_ASSERT_FAILED("node error");
        return;
    }
    pNode->set_scale(fScale);
}

void WidgetFun::setWidgetScale(engine::Node* pRoot, const std::string& kNamePath, float fScale)
{
    if (engine::Node* pNode = namedOrReport(pRoot, kNamePath, "node error"))
        pNode->set_scale(fScale);
}

engine::Size WidgetFun::getWidgetSize(engine::Node* pNode)
{
    if (!pNode) {
        FV_ASSERT_FAILED("node error");
        return {};
    }
    // This is the content size without the node's scale: a node 100 wide at a scale of 2 still
    // reports 100.
    return pNode->content_size();
}

engine::Size WidgetFun::getWidgetSize(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedOrReport(pRoot, kNamePath, "node error");
    return pNode ? pNode->content_size() : engine::Size {};
}

void WidgetFun::setPos(engine::Node* pNode, const engine::Point& kPos)
{
    if (!pNode) {
        FV_ASSERT_FAILED("setPos: no widget");
        return;
    }
    pNode->set_position(kPos);
}

void WidgetFun::setPos(engine::Node* pRoot, const std::string& kNamePath, const engine::Point& kPos)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setPos"))
        pNode->set_position(kPos);
}

engine::Point WidgetFun::getPos(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getPos");
    // A missing node gives a default Point, which can't be told from a node that really stands
    // there. getWidgetPoint behaves the same.
    return pNode ? pNode->position() : engine::Point {};
}

engine::Point WidgetFun::getWidgetPoint(engine::Node* pNode)
{
    if (!pNode) {
        FV_ASSERT_FAILED("getWidgetPoint: no widget");
        return {};
    }
    return pNode->position();
}

engine::Point WidgetFun::getWidgetPoint(engine::Node* pRoot, const std::string& kNamePath)
{
    engine::Node* pNode = namedWidget(pRoot, kNamePath, "getWidgetPoint");
    return pNode ? pNode->position() : engine::Point {};
}

void WidgetFun::set9Size(engine::Node* pNode, const engine::Size& kSize)
{
    if (auto* pSprite = widgetAs<engine::ui::Scale9Sprite>(pNode, "set9Size"))
        pSprite->set_preferred_size(kSize);
}

void WidgetFun::set9Size(engine::Node* pRoot, const std::string& kNamePath, const engine::Size& kSize)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "set9Size"))
        set9Size(pNode, kSize);
}

void WidgetFun::setLabelKeepLeft(engine::Node* pRoot, const std::string& kNamePath)
{
    // Shifts the node right by half its content width: at x 100 with a width of 60 it moves to
    // 130, which puts the left edge of an unscaled, centre-anchored label at 100. The shift adds
    // up, so a second call would move it to 160. Call it once per placement, after the text is
    // set, as the width depends on the text.
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setLabelKeepLeft"))
        pNode->set_position_x(pNode->position_x() + pNode->content_size().width / 2.0f);
}

void WidgetFun::setNodeKeepAfter(engine::Node* pRoot, engine::Node* pLeft, const std::string& kNamePath)
{
    if (!pLeft) {
        FV_ASSERT_FAILED("left node error");
        return;
    }
    // Puts the node at the left one's x plus its content width, on the same y: a left node at x 20
    // and 80 wide gives 100. The width is taken without scale and the position is copied as plain
    // numbers, so this fits an unscaled, left-anchored left node under the same parent. Call it
    // again if the left node changes its width.
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setNodeKeepAfter"))
        pNode->set_position(pLeft->position_x() + pLeft->content_size().width, pLeft->position_y());
}

// --- Actions -----------------------------------------------------------------------------------

void WidgetFun::setFace(engine::Node* pNode, const std::string& kPrefix)
{
    // Does the same as runAnim; the two differ only in the name handed to the helper.
    if (auto* pAnimation = widgetAs<AnimationWidget>(pNode, "setFace"))
        pAnimation->runFrames(kPrefix);
}

void WidgetFun::setFace(engine::Node* pRoot, const std::string& kNamePath, const std::string& kPrefix)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setFace"))
        setFace(pNode, kPrefix);
}

void WidgetFun::runAnim(engine::Node* pNode, const std::string& kPrefix)
{
    if (auto* pAnimation = widgetAs<AnimationWidget>(pNode, "runAnim"))
        pAnimation->runFrames(kPrefix);
}

void WidgetFun::runAnim(engine::Node* pRoot, const std::string& kNamePath, const std::string& kPrefix)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "runAnim"))
        runAnim(pNode, kPrefix);
}

void WidgetFun::runWidgetAction(engine::Node* pNode, const std::string& kAction)
{
    if (!pNode) {
        FV_ASSERT_FAILED("runWidgetAction: no widget");
        return;
    }
    // Clears everything still running on the node, which includes a pending setVisibleByTime or
    // CallFuncN, before the named action is created. Use CallAction where those must survive.
    pNode->stop_all_actions();
    WidgetManager::Instance().createActionByName(pNode, kAction);
}

void WidgetFun::runWidgetAction(engine::Node* pRoot, const std::string& kNamePath, const std::string& kAction)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "runWidgetAction"))
        runWidgetAction(pNode, kAction);
}

void WidgetFun::CallAction(engine::Node* pNode, const std::string& kAction)
{
    if (!pNode) {
        FV_ASSERT_FAILED("CallAction: no widget");
        return;
    }
    // The named action is added beside those already running, since nothing is stopped first.
    WidgetManager::Instance().createActionByName(pNode, kAction);
}

void WidgetFun::CallAction(engine::Node* pRoot, const std::string& kNamePath, const std::string& kAction)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "CallAction"))
        CallAction(pNode, kAction);
}

void WidgetFun::ActionStart(engine::Node* pNode)
{
    // Goes through CallAction, so starting this fixed action name does not stop other actions.
    // ActionEnd does the same with its own name.
    CallAction(pNode, "ActionStart");
}

void WidgetFun::ActionStart(engine::Node* pRoot, const std::string& kNamePath)
{
    CallAction(pRoot, kNamePath, "ActionStart");
}

void WidgetFun::ActionEnd(engine::Node* pNode)
{
    CallAction(pNode, "ActionEnd");
}

void WidgetFun::ActionEnd(engine::Node* pRoot, const std::string& kNamePath)
{
    CallAction(pRoot, kNamePath, "ActionEnd");
}

void WidgetFun::FadeIn(engine::Node* pNode, float fDelay, float fSeconds)
{
    if (!pNode)
        return;
    // Set at once and not after the delay, so the node stays invisible while it waits. Otherwise
    // it would show at its old opacity and then vanish as the fade begins. With a delay of 0.5 and
    // a fade of 1 second it is fully visible after 1.5 seconds.
    pNode->set_opacity(0);
    pNode->run_action(afterDelay(fDelay, engine::FadeIn::create(fSeconds)));
}

void WidgetFun::ScaleTo(engine::Node* pNode, float fDelay, float fSeconds, float fFrom, float fTo)
{
    if (!pNode)
        return;
    // The start scale also applies during the delay, so the node waits at fFrom and then grows or
    // shrinks to fTo without a jump.
    pNode->set_scale(fFrom);
    pNode->run_action(afterDelay(fDelay, engine::ScaleTo::create(fSeconds, fTo)));
}

void WidgetFun::WaiteCall(engine::Node* pNode, float fDelay, engine::FiniteTimeAction* pAction)
{
    if (!pNode || !pAction)
        return;
    // Always builds a sequence, even for a zero delay, unlike afterDelay.
    pNode->run_action(engine::Sequence::create(engine::DelayTime::create(fDelay), pAction));
}

void WidgetFun::CallFuncN(engine::Node* pNode, float fDelay, std::function<void(engine::Node*)> kFunction, int iTag)
{
    if (!pNode)
        return;
    engine::Sequence* pSequence =
        engine::Sequence::create(engine::DelayTime::create(fDelay), engine::CallFuncN::create(std::move(kFunction)));
    // The tag goes on the whole sequence, so stopping by this tag cancels the wait and the call
    // together. Earlier sequences with the same tag are not stopped here, so repeated calls each
    // run their function.
    pSequence->set_tag(iTag);
    pNode->run_action(pSequence);
}
