#pragma once
// KQNewsScence: the news panel ("Script/KQNewsScence.xml") with five pages. Opening it shows
// page 0; the page buttons show the page of their user value "Idex". Every page but page 2 (a
// fixed page of the resource pack) asks the logon server for the notice "KQ_NEWS_TXT_<page>"
// and shows the answer in the widget of that name. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"

#include "engine/nodes/Node.h"

#include <string>

class KQNewsScence : public engine::Node, public CGPublicNoticMissionSink, public FvSingleton<KQNewsScence> {
public:
    static constexpr const char* kLayoutFile = "Script/KQNewsScence.xml";
    static constexpr int kPageCount = 5;
    static constexpr int kFixedPage = 2;

    KQNewsScence();
    ~KQNewsScence() override;
    bool init() override;

    void EnterScence();
    void hideAll();
    void showNews(int iIndex);

    void Button_XinWen(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_NewsShow(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_NewsClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    void onGPPublicNoticeResult(std::string key, int code, const char* text) override;

    CGPublicNoticMission& getPublicNoticMission() { return m_kPublicNotice; }

private:
    CGPublicNoticMission m_kPublicNotice;
};
