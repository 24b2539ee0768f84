#pragma once
// NoticeMsg: short messages over every screen ("Script/NoticeMsg.xml"): a centred notice that
// fades in, stays 3 s and fades out; a top message that slides down from above the screen,
// stays 1.5 s and slides back; and a waiting indicator shown for a given time. A new message
// restarts its animation from where the widgets are. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"

#include "engine/nodes/Node.h"

#include <string>

class NoticeMsg : public engine::Node, public FvSingleton<NoticeMsg> {
public:
    static constexpr const char* kLayoutFile = "Script/NoticeMsg.xml";

    bool init() override;

    void ShowNoticeMsg(const std::string& kText);
    void ShowNoticeMsgByScript(const std::string& kKey);
    void ShowTopMsg(const std::string& kText);
    void ShowTopMsgByScript(const std::string& kKey);
    void ShowTopMsgByScript(const std::string& kKey, const std::string& kValue1);
    void ShowTopMsgByScript(const std::string& kKey, const std::string& kValue1, const std::string& kValue2);
    void showWait(float fSeconds);

private:
    void ShowNoticeAction(engine::Node* pNode);
};
