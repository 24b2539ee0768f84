/*
 * Loads the message widgets once, then shows each message by setting texts and running actions
 * that end by hiding the widgets again. The script variants only obtain a text by key and pass it
 * to ShowNoticeMsg or ShowTopMsg. Each show first stops the actions still running on its widgets,
 * so the closing step of an earlier message cannot hide the newer one.
 */
#include "Scene/NoticeMsg.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Widget/DelayedVisibleAction.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

#include "engine/actions/Actions.h"

bool NoticeMsg::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    return true;
}

void NoticeMsg::ShowNoticeAction(engine::Node* pNode)
{
    if (!pNode)
        return;
    pNode->set_visible(true);
    pNode->stop_all_actions();
    // The whole run takes 4 seconds: 0.5 in, 3 waiting, 0.5 out. The last step makes the node
    // invisible, which is why each show begins with set_visible(true).
    pNode->run_action(engine::Sequence::create(engine::FadeIn::create(0.5f), engine::DelayTime::create(3.0f),
        engine::FadeOut::create(0.5f), DelayedVisibleAction::create(0.0f, false)));
}

void NoticeMsg::ShowNoticeMsg(const std::string& kText)
{
    WidgetFun::setText(this, "NoticeMsg1", kText);
    WidgetFun::setText(this, "NoticeMsg2", kText);
    for (const char* kName : { "NoticeMsgBack", "NoticeMsg1", "NoticeMsg2" })
        ShowNoticeAction(WidgetFun::getChildWidget(this, kName));
}

void NoticeMsg::ShowNoticeMsgByScript(const std::string& kKey)
{
    ShowNoticeMsg(ScriptData<std::string>(kKey).Value());
}

void NoticeMsg::ShowTopMsg(const std::string& kText)
{
    engine::Node* pBack = WidgetFun::getChildWidget(this, "TopNoticeMsgBack");
    if (!pBack)
        return;
    pBack->set_visible(true);
    WidgetFun::setText(this, "TopMsg", kText);
    // The slide distance is the height as scaled: 60 at scale 1.5 moves the bar to y = -90. Both
    // moves have absolute targets, so a message that interrupts a slide still ends at the same
    // places.
    const float fHeight = pBack->content_size().height * pBack->scale_y();
    pBack->stop_all_actions();
    pBack->run_action(
        engine::Sequence::create(engine::MoveTo::create(0.5f, { 0.0f, -fHeight }), engine::DelayTime::create(1.5f),
            engine::MoveTo::create(0.5f, { 0.0f, 0.0f }), DelayedVisibleAction::create(0.0f, false)));
}

void NoticeMsg::ShowTopMsgByScript(const std::string& kKey)
{
    ShowTopMsg(ScriptData<std::string>(kKey).Value());
}

void NoticeMsg::ShowTopMsgByScript(const std::string& kKey, const std::string& kValue1)
{
    ShowTopMsg(utility::getScriptReplaceValue(kKey, kValue1));
}

void NoticeMsg::ShowTopMsgByScript(const std::string& kKey, const std::string& kValue1, const std::string& kValue2)
{
    ShowTopMsg(utility::getScriptReplaceValue(kKey, kValue1, kValue2));
}

void NoticeMsg::showWait(float fSeconds)
{
    engine::Node* pWait = WidgetFun::getChildWidget(this, "WaitePlane");
    if (!pWait)
        return;
    pWait->set_visible(true);
    pWait->stop_all_actions();
    // The new time replaces the remaining one: showWait(2) called one second into showWait(5)
    // hides the indicator 3 seconds after the first call.
    pWait->run_action(DelayedVisibleAction::create(fSeconds, false));
}
