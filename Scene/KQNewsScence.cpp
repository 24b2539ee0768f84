/*
 * Shows one news page at a time and fills it from the logon server. Opening the panel and pressing
 * a page button both end in showNews, which switches the pages and sends the request; the answer
 * comes back later through the notice sink and finds its widget by the notice key.
 */
#include "Scene/KQNewsScence.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

KQNewsScence::KQNewsScence()
    : m_kPublicNotice(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
{
    m_kPublicNotice.setMissionSink(this);
}

KQNewsScence::~KQNewsScence()
{
    m_kPublicNotice.setMissionSink(nullptr);
}

bool KQNewsScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager& kWidgets = WidgetManager::Instance();
    kWidgets.addButtonCB("Button_XinWen", this, &KQNewsScence::Button_XinWen);
    kWidgets.addButtonCB("Button_NewsShow", this, &KQNewsScence::Button_NewsShow);
    kWidgets.addButtonCB("Button_NewsClose", this, &KQNewsScence::Button_NewsClose);
    return true;
}

void KQNewsScence::Button_XinWen(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "NewsPlane", true);
    EnterScence();
}

void KQNewsScence::EnterScence()
{
    showNews(0);
}

void KQNewsScence::showNews(int iIndex)
{
    // Hides all pages before showing one, so the previous page need not be remembered. With iIndex
    // 3, "NewsPlane3" is shown and "KQ_NEWS_TXT_3" requested; with 2 no request goes out.
    for (int i = 0; i < kPageCount; ++i)
        WidgetFun::setVisible(this, "NewsPlane" + std::to_string(i), false);
    WidgetFun::setVisible(this, "NewsPlane" + std::to_string(iIndex), true);
    if (iIndex != kFixedPage)
        m_kPublicNotice.PublicNotice("KQ_NEWS_TXT_" + std::to_string(iIndex));
}

void KQNewsScence::Button_NewsShow(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const int iIndex = WidgetFun::getUserInfoInt(pUserInfo, "Idex");
    // showNews does not check its index, so a value from the layout is limited to 0..4 here.
    if (iIndex < 0 || iIndex >= kPageCount)
        return;
    showNews(iIndex);
}

void KQNewsScence::Button_NewsClose(engine::Node*, WidgetUserInfo*)
{
    hideAll();
}

void KQNewsScence::onGPPublicNoticeResult(std::string key, int, const char* text)
{
    // Only the pages' own keys: the answer text never reaches another widget.
    if (key.rfind("KQ_NEWS_TXT_", 0) != 0)
        return;
    // The key names the widget, so a late answer still lands in its own page after the player has
    // moved on.
    engine::Node* pPage = WidgetFun::getChildWidgetByName(this, key);
    if (!pPage)
        return;
    // A null text becomes an empty one, since a std::string must not be built from null.
    WidgetFun::setText(pPage, utility::a_u8(text ? text : ""));
}

void KQNewsScence::hideAll()
{
    WidgetFun::setVisible(this, "NewsPlane", false);
}
