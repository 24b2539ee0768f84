/*
 * Runs the home screen: it binds the layout's buttons, shows the player's data from UserInfo and
 * plays the server's notices in a loop. LogonSucess sends a profile query and three notice
 * queries, and their replies come back through the sink methods. The profile reply fills
 * m_kLocation for the player card; the notice replies fill the speaker queue or override the
 * download address that Button_Share reads. Init registers this object as the sink of both
 * missions and of the shared server list, and the destructor undoes those three.
 */
#include "Scene/KQHomeScence.h"

#include "Bridge/MissionWeiXin.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityMarquee.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "Scene/KQScenceManager.h"
#include "Scene/NoticeMsg.h"

#include "engine/actions/Actions.h"

namespace {

constexpr const char* kNoticeKey = "KQ_QF_NOTICE";
constexpr const char* kShopKey = "KQ_QF_SHOP";
constexpr const char* kDownUrlKey = "KQ_QF_DOWN_URL";

int ownUserID()
{
    return static_cast<int>(UserInfo::Instance().getUserID());
}

} // namespace

// Both missions connect to the same address and port, read once here, so the script values must
// already be loaded.
KQHomeScence::KQHomeScence()
    : m_kPublicNotice(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
    , m_kIndividualMission(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
{
}

KQHomeScence::~KQHomeScence()
{
    m_kPublicNotice.setMissionSink(nullptr);
    m_kIndividualMission.setMissionSink(nullptr);
    // The server list is shared, so its sink is cleared only while it is still this object; a sink
    // set later by someone else is left in place.
    if (CServerListData::shared()->GetServerListDataSink() == this)
        CServerListData::shared()->SetServerListDataSink(nullptr);
}

bool KQHomeScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager& kWidgets = WidgetManager::Instance();
    kWidgets.addButtonCB("Button_GameRoom", this, &KQHomeScence::Button_GameRoom);
    kWidgets.addButtonCB("Button_BackHome", this, &KQHomeScence::Button_BackHome);
    kWidgets.addButtonCB("Button_HomeHead", this, &KQHomeScence::Button_HomeHead);
    kWidgets.addButtonCB("Button_HomeAddGold", this, &KQHomeScence::Button_HomeAddGold);
    kWidgets.addButtonCB("Button_HomeExit", this, &KQHomeScence::Button_HomeExit);
    kWidgets.addButtonCB("Button_SetChannel", this, &KQHomeScence::Button_SetChannel);
    kWidgets.addButtonCB("Button_ExitLogon", this, &KQHomeScence::Button_ExitLogon);
    kWidgets.addButtonCB("Button_PopInfoClose", this, &KQHomeScence::Button_PopInfoClose);
    kWidgets.addButtonCB("Button_PopModifyName", this, &KQHomeScence::Button_PopModifyName);
    kWidgets.addButtonCB("Button_BuyClose", this, &KQHomeScence::Button_BuyClose);
    kWidgets.addButtonCB("Button_Share", this, &KQHomeScence::Button_Share);

    CServerListData::shared()->SetServerListDataSink(this);
    UserInfo::Instance().addUpPlayerInfoCB(this, &KQHomeScence::upPlayerInfo);
    // LogonSucess is reached through this registration; no method here calls it directly.
    UserInfo::Instance().addLoginSucessCB(this, &KQHomeScence::LogonSucess);
    m_kPublicNotice.setMissionSink(this);
    m_kIndividualMission.setMissionSink(this);
    SoundFun::Instance().playBackMusic(kMusic);
    return true;
}

void KQHomeScence::EnterScence()
{
    WidgetFun::setVisible(this, "HomeScencePlane", true);
    // Fills the labels again on each entry, so they show what UserInfo holds now and not what it
    // held at the last visit.
    upPlayerInfo();
    SoundFun::Instance().playBackMusic(kMusic);
}

void KQHomeScence::hideAll()
{
    WidgetFun::setVisible(this, "HomeScencePlane", false);
    WidgetFun::setVisible(this, "WanFaNode", false);
    WidgetFun::setVisible(this, "PlayerInfoNode", false);
}

void KQHomeScence::upPlayerInfo()
{
    UserInfo& kUser = UserInfo::Instance();
    utility::log("KQHomeScence::upPlayerInfo user %u", kUser.getUserID());
    WidgetFun::setText(this, "HomeName", kUser.getUserNicName());
    WidgetFun::setPlaceText(this, "HomeFangKa", std::to_string(kUser.getUserInsure()));
    ImagicDownManager::Instance().addDown(
        WidgetFun::getChildWidget(this, "HeadImagic"), kUser.getHeadHttp(), ownUserID(), true);
    // Padded with zeros to six digits: user 1234 reads "001234".
    WidgetFun::setPlaceText(this, "HomeID", utility::paseInt(kUser.getUserID(), 6));
}

void KQHomeScence::LogonSucess()
{
    // These calls only send. The profile comes back in onGPAccountInfoHttpIP, and the three
    // notices share onGPPublicNoticeResult, which tells them apart by key.
    m_kIndividualMission.query(ownUserID());
    m_kPublicNotice.PublicNotice(kNoticeKey);
    m_kPublicNotice.PublicNotice(kShopKey);
    m_kPublicNotice.PublicNotice(kDownUrlKey);
}

void KQHomeScence::onGPPublicNoticeResult(std::string key, int code, const char* text)
{
    // A null text becomes an empty string, since std::string must not be built from a null
    // pointer.
    const std::string kText = text ? text : "";
    if (key == kNoticeKey) {
        // A new notice replaces the queue instead of extending it. The text is cut at "|", so
        // "A|B|C" queues three notices.
        m_kSpeakerTexts.clear();
        for (std::string& kNotice : utility::split(utility::a_u8(kText), "|"))
            m_kSpeakerTexts.push_back(std::move(kNotice));
        NextSpeaker();
    } else if (key == kShopKey) {
        utility::log("KQHomeScence: shop notice code %d", code);
    } else if (key == kDownUrlKey && code == 0) {
        // Overwrites the script value under the same key, so Button_Share picks up the server's
        // address. With a non-zero code the value loaded from the files stays.
        ScriptDataManager::getInterface()->setValue<std::string>(kDownUrlKey, utility::a_u8(kText));
    }
}

void KQHomeScence::NextSpeaker()
{
    // With nothing queued no marquee is started, so no end callback comes and the loop rests until
    // the next notice reply.
    if (m_kSpeakerTexts.empty())
        return;
    // Copied before pop_front, which destroys the element that front() refers to. The text then
    // goes to the back, so [A, B, C] shows A and leaves [B, C, A]; a single notice repeats.
    std::string kText = m_kSpeakerTexts.front();
    m_kSpeakerTexts.pop_front();
    m_kSpeakerTexts.push_back(kText);
    showSysSpeakerTxt(kText, "255 255 255");
}

void KQHomeScence::showSysSpeakerTxt(const std::string& kText, const std::string&)
{
    // The callback may run after this screen is gone, so it holds a weak pointer and does nothing
    // once the object has died. While the screen lives, the callback calls NextSpeaker, which
    // starts the next text and keeps the loop going.
    engine::WeakPtr<KQHomeScence> kSelf(this);
    utility::runPaoMaDeng(this, "SysSpeakerTxt", "LayoutNode", kText, engine::CallFunc::create([kSelf] {
        if (KQHomeScence* pHome = kSelf.get())
            pHome->NextSpeaker();
    }));
}

void KQHomeScence::Button_GameRoom(engine::Node*, WidgetUserInfo* pUserInfo)
{
    // The room list of ordinary game servers is not part of this lobby: the id is only read.
    (void)WidgetFun::getUserInfoValue(pUserInfo, "GameServerID");
}

void KQHomeScence::Button_BackHome(engine::Node*, WidgetUserInfo*)
{
    KQScenceManager* pManager = KQScenceManager::pInstance();
    if (!pManager)
        return;
    // The game server is left before the home screen is shown. Without a game manager only this
    // step is skipped.
    if (KQGameManager* pGame = pManager->getGameManager())
        pGame->disconnectServer();
    pManager->InHomeScence();
}

void KQHomeScence::fillPlayerCard()
{
    UserInfo& kUser = UserInfo::Instance();
    WidgetFun::setText(this, "PlayerInfoNode:PopName", kUser.getUserNicName());
    WidgetFun::setText(this, "PlayerInfoNode:PopID", utility::paseInt(kUser.getUserID(), 6));
    WidgetFun::setText(this, "PlayerInfoNode:PopIP", kUser.getUserIP());
    // The location is empty until onGPAccountInfoHttpIP has delivered one; until then the card
    // shows the "HomeNoGPS" text.
    WidgetFun::setText(this, "PlayerInfoNode:PopGPS",
        m_kLocation.empty() ? ScriptData<std::string>("HomeNoGPS").Value() : m_kLocation);
    ImagicDownManager::Instance().addDown(
        WidgetFun::getChildWidget(this, "PlayerInfoNode:PopHeadImagic"), kUser.getHeadHttp(), ownUserID(), true);
}

void KQHomeScence::Button_HomeHead(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "PlayerInfoNode", true);
    fillPlayerCard();
}

void KQHomeScence::Button_PopInfoClose(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "PlayerInfoNode", false);
}

void KQHomeScence::Button_PopModifyName(engine::Node*, WidgetUserInfo*)
{
    std::string kName = utility::subUTF8(WidgetFun::getEditeText(this, "PlayerInfoNode:PopNameEdit"), 0, 6);
    // The test runs on the shortened name, the same string that would be sent. An empty one brings
    // up a notice and leaves the edit field alone.
    if (kName.empty()) {
        if (NoticeMsg* pNotice = NoticeMsg::pInstance())
            pNotice->ShowTopMsgByScript("HomeNameEmpty");
        return;
    }
    // The name labels are not touched here; they are written from UserInfo by upPlayerInfo and
    // fillPlayerCard.
    UserInfo::Instance().modeName(kName);
    WidgetFun::setEditeText(this, "PlayerInfoNode:PopNameEdit", "");
}

void KQHomeScence::onGPAccountInfoHttpIP(TAG_UserIndividual* pProfile)
{
    // Only the player's own profile may set m_kLocation, so a reply about another user is ignored.
    if (!pProfile || pProfile->dwUserID != UserInfo::Instance().getUserID())
        return;
    m_kLocation = pProfile->szUserGps;
    // An open card is refreshed at once. A closed one needs nothing, because Button_HomeHead fills
    // it from the stored location when it opens.
    if (WidgetFun::isWidgetVisble(this, "PlayerInfoNode"))
        fillPlayerCard();
}

void KQHomeScence::Button_HomeAddGold(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "BuyPlane", true);
}

void KQHomeScence::Button_BuyClose(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "BuyPlane", false);
}

void KQHomeScence::Button_Share(engine::Node*, WidgetUserInfo*)
{
    // An invitation to the game: the download address (from the server, else the pack's).
    std::string kUrl = ScriptData<std::string>(kDownUrlKey).Value();
    MissionWeiXin::Instance().shareUrlWeiXin(
        kUrl, ScriptData<std::string>("HomeShareTitle").Value(), ScriptData<std::string>("HomeShareDes").Value(), 0);
}

void KQHomeScence::Button_ExitLogon(engine::Node*, WidgetUserInfo*)
{
    // Closes the card before leaving, since EnterScence does not hide it on the way back.
    WidgetFun::setVisible(this, "PlayerInfoNode", false);
    if (KQScenceManager* pManager = KQScenceManager::pInstance())
        pManager->InLogonScence();
    // Runs whether or not a scene manager was there to switch the screen.
    MissionWeiXin::Instance().restWeiXin();
}
