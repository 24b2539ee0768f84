// Scripted actions: each record becomes one engine action (or instant step) on the widget,
// followed by a call step that starts all of the record's children together.

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Widget/GravityFall.h"
#include "GameLib/Game/Widget/SizeTo.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetManager_internal.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/PercentageTarget.h"
#include "engine/nodes/Node.h"

using utility::getRandFloat;
using utility::getRandPos;

namespace {

// An instant step that calls the manager with the widget (the record stays alive with the
// skins; what was resolved at the start travels in the closure).
template<typename Function>
engine::FiniteTimeAction* step(Function kFunction)
{
    // The manager is fetched and the widget received only when the step runs, so the closure holds
    // neither of them, just what the caller captured.
    return engine::CallFuncN::create([kFunction](engine::Node* pNode) { kFunction(WidgetManager::Instance(), pNode); });
}

} // namespace

// Starts the widget's own script by running each top-level record that is not marked bSaveAction.
// Saved records wait until something asks for them by name, through createActionByName or a
// CallAction step. The flag is read on top-level records only; NextCreateAction starts children
// without looking at it.
void WidgetManager::CreateAction(engine::Node* pNode)
{
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pNode);
    // A widget without user info or without a skin record simply has no script, so this returns
    // without a report.
    if (!pUserInfo || !pUserInfo->pWidgetInfo)
        return;
    for (QYActionInfo* pAction : pUserInfo->pWidgetInfo->kActions) {
        if (!pAction->bSaveAction)
            CreateAction(pNode, pAction);
    }
}

// Runs one record: its engine action first, then a call step that hands over to NextCreateAction
// for the children. A WaiteTime of 0.5 with a MoveTo and an ApleTo as children therefore waits
// half a second and then moves and fades at the same time.
void WidgetManager::CreateAction(engine::Node* pNode, QYActionInfo* pAction)
{
    if (!pNode || !pAction)
        return;
    // An empty record only groups others. Its children start within this call, with no engine
    // action queued in between.
    if (pAction->eKind == QYActionKind::EmptyAction) {
        NextCreateAction(pNode, pAction);
        return;
    }
    // Random times, positions and factors are drawn here on each run, so a record started twice
    // can behave differently each time.
    engine::FiniteTimeAction* pEngineAction = OnCreateAction(pNode, pAction);
    // Without an engine action there is no sequence to carry the call step, so the record's
    // children do not start either.
    if (!pEngineAction)
        return;
    // Only the raw record pointer is captured, so the record has to outlive the running sequence.
    auto* pNext = engine::CallFuncN::create(
        [pAction](engine::Node* pTarget) { WidgetManager::Instance().NextCreateAction(pTarget, pAction); });
    // The new sequence is added to whatever the widget already runs; nothing is stopped first,
    // which is what lets sibling records overlap.
    pNode->run_action(engine::Sequence::create(pEngineAction, pNext));
}

void WidgetManager::NextCreateAction(engine::Node* pNode, QYActionInfo* pAction)
{
    if (!pNode || !pAction)
        return;
    // A child may stop or remove the widget; the remaining children still start, as they would
    // have together.
    engine::RefPtr<engine::Node> kKeep(pNode);
    // Children are started in list order, and each call returns once its action is queued, not
    // when it has finished. An EmptyAction child starts its own children before the next sibling
    // gets its turn.
    for (QYActionInfo* pChild : pAction->kChilds)
        CreateAction(pNode, pChild);
}

// Turns a record into an engine action, or returns null when none can be built. The static_casts
// rely on eKind matching the record's real class, so a new kind needs both its own class and its
// own case. Random values are drawn here and copied into the action or closure, because the step
// may run later than this call.
engine::FiniteTimeAction* WidgetManager::OnCreateAction(engine::Node* pNode, QYActionInfo* pAction)
{
    using K = QYActionKind;
    switch (pAction->eKind) {
    case K::EmptyAction:
        return engine::DelayTime::create(0.0f);
    case K::WaiteTime: {
        auto* r = static_cast<QYActionWaiteTime*>(pAction);
        return engine::DelayTime::create(getRandFloat(pNode, r->kTime));
    }
    case K::SetPos: {
        auto* r = static_cast<QYActionSetPos*>(pAction);
        engine::Point kPos = getRandPos(pNode, r->kPos);
        return step([r, kPos](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetPos(n, r, kPos); });
    }
    case K::RemoveSelf:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionRemoveSelf(n, pAction); });
    case K::Visible:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetVisible(n, pAction); });
    case K::StopAllAction:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionStopAllAction(n, pAction); });
    case K::SetOder:
        break;
    case K::SplineTo: {
        auto* r = static_cast<QYActionSplineTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        float fTension = getRandFloat(pNode, r->kTension);
        std::vector<engine::Vec2> kPoints;
        for (const RandPos& kPos : r->kPoss)
            kPoints.push_back(getRandPos(pNode, kPos));
        // A spline needs at least one point to head for. An empty list is reported under the
        // record's name, and the null result also keeps the children from starting.
        if (kPoints.empty()) {
            FV_ASSERT_FAILED("SplineTo " + r->kName + " has no Pos0");
            return nullptr;
        }
        return engine::CardinalSplineTo::create(fTime, std::move(kPoints), fTension);
    }
    case K::BizerTo: {
        auto* r = static_cast<QYActionBizerTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        // The widget's position is read while the action is built, so the curve is laid out from
        // where the widget stands when the record starts.
        engine::BezierConfig kConfig { pNode->position(), getRandPos(pNode, r->kPos1), getRandPos(pNode, r->kDestPos) };
        return engine::BezierTo::create(fTime, kConfig);
    }
    case K::BizerBy: {
        auto* r = static_cast<QYActionBizerBy*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        engine::Point kControl = getRandPos(pNode, r->kPos1);
        engine::Point kDest = getRandPos(pNode, r->kDestPos);
        // A control x of exactly 0 counts as not given and becomes half the destination's x. With
        // a control of (0, 120) and a destination of (200, 0) the control point is (100, 120). The
        // y value is used as written.
        if (kControl.x == 0.0f)
            kControl.x = kDest.x / 2.0f;
        return engine::BezierBy::create(fTime, { engine::Point {}, kControl, kDest });
    }
    case K::MoveTo: {
        auto* r = static_cast<QYActionMoveTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        engine::Point kPos = getRandPos(pNode, r->kPos);
        // With bDestX the record's x is an offset from the widget's present x: at x 40, a value of
        // 100 leads to 140. Without the flag it is a position in the parent. Each axis has its own
        // flag, so one can be relative while the other is absolute.
        if (r->bDestX)
            kPos.x += pNode->position_x();
        if (r->bDestY)
            kPos.y += pNode->position_y();
        return engine::MoveTo::create(fTime, kPos);
    }
    case K::MoveBy: {
        auto* r = static_cast<QYActionMoveBy*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        return engine::MoveBy::create(fTime, getRandPos(pNode, r->kPos));
    }
    case K::MoveToBySpd: {
        auto* r = static_cast<QYActionMoveToBySpd*>(pAction);
        float fSpeed = getRandFloat(pNode, r->kMoveSpd);
        engine::Point kPos = getRandPos(pNode, r->kPos);
        // The offsets have to be added before the time is worked out below, because the distance
        // is measured to the final destination.
        if (r->bDestX)
            kPos.x += pNode->position_x();
        if (r->bDestY)
            kPos.y += pNode->position_y();
        // Time is distance over speed: 300 units at 150 per second take 2 seconds. A speed of zero
        // or less gives a time of 0 instead of a division by zero or a negative duration.
        float fTime = fSpeed > 0.0f ? pNode->position().distance(kPos) / fSpeed : 0.0f;
        return engine::MoveTo::create(fTime, kPos);
    }
    case K::Gravity: {
        auto* r = static_cast<QYActionGravity*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        return GravityFall::create(fTime, getRandFloat(pNode, r->kGravity));
    }
    case K::SetScale: {
        auto* r = static_cast<QYActionSetScale*>(pAction);
        float fScale = getRandFloat(pNode, r->kScale);
        return step([r, fScale](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetScale(n, r, fScale); });
    }
    case K::ScaleTo: {
        auto* r = static_cast<QYActionScaleTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        // A single factor is passed, so both axes scale to the same value.
        return engine::ScaleTo::create(fTime, getRandFloat(pNode, r->kScale));
    }
    case K::ScaleXTo: {
        auto* r = static_cast<QYActionScaleXTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        // The present y scale is passed as the y target, so only x changes. It is read when the
        // action is built, not while it runs.
        return engine::ScaleTo::create(fTime, getRandFloat(pNode, r->kScaleX), pNode->scale_y());
    }
    case K::ScaleYTo: {
        auto* r = static_cast<QYActionScaleYTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        // Mirror of ScaleXTo: the present x scale is the x target, which keeps the width factor as
        // it is.
        return engine::ScaleTo::create(fTime, pNode->scale_x(), getRandFloat(pNode, r->kScaleY));
    }
    case K::SetProgress: {
        auto* r = static_cast<QYActionSetProgress*>(pAction);
        float fPercent = getRandFloat(pNode, r->kPercent);
        return step([r, fPercent](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetProgress(n, r, fPercent); });
    }
    case K::ProgressTo: {
        auto* r = static_cast<QYActionProgressTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        return engine::ProgressTo::create(fTime, getRandFloat(pNode, r->kPercent));
    }
    case K::SetSize: {
        auto* r = static_cast<QYActionSetSize*>(pAction);
        // Sizes are stored in the same random-position form as points; x is the width and y the
        // height.
        engine::Point kSize = getRandPos(pNode, r->kSize);
        return step([r, kSize](WidgetManager& m, engine::Node* n) {
            m.CB_QYActionSetSize(n, r, engine::Size { kSize.x, kSize.y });
        });
    }
    case K::SizeTo: {
        auto* r = static_cast<QYActionSizeTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        engine::Point kSize = getRandPos(pNode, r->kSize);
        return SizeTo::create(fTime, engine::Size { kSize.x, kSize.y });
    }
    case K::SetAple: {
        auto* r = static_cast<QYActionSetAple*>(pAction);
        float fAple = getRandFloat(pNode, r->kAple);
        return step([r, fAple](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetAple(n, r, fAple); });
    }
    case K::ApleTo: {
        auto* r = static_cast<QYActionApleTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        // The record holds a fraction while the fade works on a byte, so 0.5 becomes 127 and 1
        // becomes 255.
        return engine::FadeTo::create(fTime, widget_detail::opacityFromFraction(getRandFloat(pNode, r->kAple)));
    }
    case K::SetRota: {
        auto* r = static_cast<QYActionSetRota*>(pAction);
        float fRota = getRandFloat(pNode, r->kRota);
        return step([r, fRota](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetRota(n, r, fRota); });
    }
    case K::RotaTo: {
        auto* r = static_cast<QYActionRotaTo*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        return engine::RotateTo::create(fTime, getRandFloat(pNode, r->kRota));
    }
    case K::RotaBy: {
        auto* r = static_cast<QYActionRotaBy*>(pAction);
        float fTime = getRandFloat(pNode, r->kTime);
        return engine::RotateBy::create(fTime, getRandFloat(pNode, r->kRota));
    }
    // This kind and the ones below it up to SetTxt draw nothing in advance. They capture the
    // record alone and read its names when the step runs, so they act on the widget tree as it is
    // at that moment.
    case K::CallAction:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionCallAction(n, pAction); });
    case K::CallButton:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionCallButton(n, pAction); });
    case K::CreateWidget:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionCreateWidget(n, pAction); });
    case K::RunAnim:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionRunAnim(n, pAction); });
    case K::PlaySound:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionPlaySound(n, pAction); });
    case K::SetTxt:
        return step([pAction](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetTxt(n, pAction); });
    case K::SetImage: {
        auto* r = static_cast<QYActionSetImage*>(pAction);
        // The file name is resolved against the widget now and copied into the closure; a later
        // change to the widget's data shows only when the record is run again.
        std::string kFile = utility::getUserString(pNode, r->kImageFile);
        return step([r, kFile](WidgetManager& m, engine::Node* n) { m.CB_QYActionSetImge(n, r, kFile); });
    }
    }
    // Reached when no case has returned. The null result makes CreateAction drop the record
    // together with its children.
    FV_ASSERT_FAILED(pAction->kType + " has no action");
    return nullptr;
}

// Asks the top-level records in list order and returns the first hit, so when two of them contain
// the same name the earlier one wins. Null means the widget has no script or no record of that
// name.
QYActionInfo* WidgetManager::getAction(engine::Node* pNode, const std::string& kName)
{
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pNode);
    if (!pUserInfo || !pUserInfo->pWidgetInfo)
        return nullptr;
    for (QYActionInfo* pAction : pUserInfo->pWidgetInfo->kActions) {
        if (QYActionInfo* pFound = pAction->find(kName))
            return pFound;
    }
    return nullptr;
}

// Starts a record whether or not it is marked bSaveAction, which makes this the way to run a saved
// one from code. An unknown name is reported and nothing runs.
void WidgetManager::createActionByName(engine::Node* pNode, const std::string& kName)
{
    QYActionInfo* pAction = getAction(pNode, kName);
    if (!pAction) {
        FV_ASSERT_FAILED(kName + " can't find action");
        return;
    }
    CreateAction(pNode, pAction);
}

// --- Instant steps -------------------------------------------------------------------------------

void WidgetManager::CB_QYActionSetPos(engine::Node* pNode, QYActionInfo*, engine::Point kPos)
{
    pNode->set_position(kPos);
}

void WidgetManager::CB_QYActionSetSize(engine::Node* pNode, QYActionInfo*, engine::Size kSize)
{
    pNode->set_content_size(kSize);
}

// Removes the widget itself when the tag is 0, otherwise the nearest node with that tag on the way
// up. This lets an action on an inner widget close the whole panel around it.
void WidgetManager::CB_QYActionRemoveSelf(engine::Node* pNode, QYActionInfo* pAction)
{
    int iTag = static_cast<QYActionRemoveSelf*>(pAction)->iParentTag;
    if (iTag == 0) {
        // Removal may drop the last reference to the node, so nothing here touches it afterwards.
        pNode->remove_from_parent();
        return;
    }
    // The walk begins at the widget itself, so a widget that carries the tag is removed before any
    // ancestor is looked at.
    for (engine::Node* p = pNode; p; p = p->get_parent()) {
        if (p->tag() == iTag) {
            p->remove_from_parent();
            return;
        }
    }
    FV_ASSERT_FAILED("RemoveSelf ParentTag " + std::to_string(iTag));
}

void WidgetManager::CB_QYActionSetScale(engine::Node* pNode, QYActionInfo*, float fScale)
{
    pNode->set_scale(fScale);
}

void WidgetManager::CB_QYActionSetAple(engine::Node* pNode, QYActionInfo*, float fAple)
{
    // Uses the same conversion as ApleTo, so setting a fraction and fading to it end at the same
    // opacity.
    pNode->set_opacity(widget_detail::opacityFromFraction(fAple));
}

void WidgetManager::CB_QYActionSetVisible(engine::Node* pNode, QYActionInfo* pAction)
{
    pNode->set_visible(static_cast<QYActionVisible*>(pAction)->bVisible);
}

void WidgetManager::CB_QYActionStopAllAction(engine::Node* pNode, QYActionInfo*)
{
    // Affects all of the widget's actions, not just those of this record's branch. Other records
    // still running lose the call step in their sequence as well, so their children do not start.
    pNode->stop_all_actions();
}

void WidgetManager::CB_QYActionSetProgress(engine::Node* pNode, QYActionInfo*, float fPercent)
{
    // Any node that implements PercentageTarget will do, whatever its widget type. Other nodes are
    // reported and left unchanged.
    auto* pTarget = dynamic_cast<engine::PercentageTarget*>(pNode);
    if (!pTarget) {
        FV_ASSERT_FAILED("SetProgress: not a progress timer");
        return;
    }
    pTarget->set_percentage(fPercent);
}

void WidgetManager::CB_QYActionSetRota(engine::Node* pNode, QYActionInfo*, float fRota)
{
    pNode->set_rotation(fRota);
}

// Finds a record in one of three ways and runs it. When several names are filled in, the later
// check wins: the parent name overrides the other widget's action, which overrides the widget's
// own.
void WidgetManager::CB_QYActionCallAction(engine::Node* pNode, QYActionInfo* pAction)
{
    auto* r = static_cast<QYActionCallAction*>(pAction);
    // An empty node name means the widget itself. A name that is not found leaves a null target,
    // which is reported below.
    engine::Node* pTarget = r->kOtherNodeName.empty() ? pNode : WidgetFun::getChildWidget(pNode, r->kOtherNodeName);
    QYActionInfo* pRun = nullptr;
    // The record is looked up on the calling widget but runs on pTarget, so a widget can play one
    // of its own scripts on a child.
    if (!r->kSelfActionName.empty())
        pRun = getAction(pNode, r->kSelfActionName);
    // Here the record comes from the target's own script. A missing target clears any record found
    // above.
    if (!r->kOtherActionName.empty())
        pRun = pTarget ? getAction(pTarget, r->kOtherActionName) : nullptr;
    if (!r->kActionParentName.empty()) {
        // A parent name has to match by itself; the earlier result is thrown away, so a wrong name
        // is reported rather than hidden by a fallback.
        pRun = nullptr;
        // Climbs the chain of enclosing records, nearest first. Calling an ancestor is how a
        // script loops: a WaiteTime whose child MoveBy has a CallAction naming that WaiteTime
        // repeats, with fresh random values each round.
        for (QYActionInfo* p = r->pParent; p; p = p->pParent) {
            if (p->kName == r->kActionParentName) {
                pRun = p;
                break;
            }
        }
    }
    if (!pTarget || !pRun) {
        FV_ASSERT_FAILED("CallAction " + r->kOtherNodeName + " " + r->kSelfActionName + r->kOtherActionName +
                         r->kActionParentName);
        return;
    }
    // The called record is only started here. Children of the CallAction record follow at once and
    // do not wait for it to finish.
    CreateAction(pTarget, pRun);
}

// Fires the release callback under the given name with this widget as sender and no user info, so
// a handler reached this way must cope with a null one. The step itself runs no bindings and no
// click sound, unlike ButtonAction.
void WidgetManager::CB_QYActionCallButton(engine::Node* pNode, QYActionInfo* pAction)
{
    callReleaseCB(static_cast<QYActionCallButton*>(pAction)->kButtonName, pNode, nullptr);
}

// Without bRootNode the new widget becomes a child of this one and the record's offset is not
// used. With it, the new widget becomes a sibling under the same parent, so it does not move or
// vanish along with this widget.
void WidgetManager::CB_QYActionCreateWidget(engine::Node* pNode, QYActionInfo* pAction)
{
    auto* r = static_cast<QYActionCreateWidget*>(pAction);
    if (!r->bRootNode) {
        createWidget(r->kWidgetName, pNode);
        return;
    }
    engine::Node* pWidget = createWidget(r->kWidgetName, pNode->get_parent());
    if (!pWidget)
        return;
    // The offset is measured in the widget's own axes (turned and scaled with it).
    engine::Point kOffset = pNode->node_to_parent_transform().apply_vector(r->kOffectPos);
    // Both widgets share a parent, so their positions can be added up directly. A widget at (100,
    // 50) with scale 2 and no rotation turns an offset of (10, 0) into (20, 0) and puts the new
    // one at (120, 50).
    pWidget->set_position(pNode->position() + kOffset);
}

void WidgetManager::CB_QYActionRunAnim(engine::Node* pNode, QYActionInfo* pAction)
{
    WidgetFun::runAnim(pNode, static_cast<QYActionRunAnim*>(pAction)->kAnimName);
}

void WidgetManager::CB_QYActionPlaySound(engine::Node*, QYActionInfo* pAction)
{
    SoundFun::Instance().playEffect(static_cast<QYActionPlaySound*>(pAction)->kSoundName);
}

void WidgetManager::CB_QYActionSetTxt(engine::Node* pNode, QYActionInfo* pAction)
{
    WidgetFun::setText(pNode, static_cast<QYActionSetTxt*>(pAction)->kTxt);
}

void WidgetManager::CB_QYActionSetImge(engine::Node* pNode, QYActionInfo*, const std::string& kFile)
{
    WidgetFun::setImagic(pNode, kFile, true);
}
