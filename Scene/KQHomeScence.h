#pragma once
// KQHomeScence: the lobby's main screen after sign-in ("Script/KQHomeScence.xml"): the player's
// nickname, ID, head image and room cards, the player card (address, location, a new
// nickname), the rotating system notices in the scrolling band, the entry buttons of the other
// screens, and log-out.
//
// After every sign-in it asks the logon server for its own profile and for the notices
// "KQ_QF_NOTICE" (the band's texts, split at "|"), "KQ_QF_SHOP" and "KQ_QF_DOWN_URL" (the
// download address of shares, stored as that script value). The notices rotate endlessly in
// order, one after the other has scrolled through. It is the server list's listener (nothing to
// do there yet). Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"

#include "engine/nodes/Node.h"

#include <deque>
#include <string>

class KQHomeScence : public engine::Node,
                     public IServerListDataSink,
                     public CGPublicNoticMissionSink,
                     public IGPIndividualMissionSink,
                     public FvSingleton<KQHomeScence> {
public:
    static constexpr const char* kLayoutFile = "Script/KQHomeScence.xml";
    static constexpr const char* kMusic = "dlbj.mp3";

    KQHomeScence();
    ~KQHomeScence() override;
    bool init() override;

    void EnterScence();
    void hideAll();
    void upPlayerInfo();
    void LogonSucess();
    void NextSpeaker();
    void showSysSpeakerTxt(const std::string& kText, const std::string& kColor);

    // The notices in rotation order (the next one first).
    const std::deque<std::string>& getSpeakerTexts() const { return m_kSpeakerTexts; }

    void Button_GameRoom(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_BackHome(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HomeHead(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HomeAddGold(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HomeExit(engine::Node*, WidgetUserInfo*) { }
    void Button_SetChannel(engine::Node*, WidgetUserInfo*) { }
    void Button_ExitLogon(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    // The player card's own buttons: close it, send the nickname typed into "PopNameEdit".
    void Button_PopInfoClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_PopModifyName(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_BuyClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_Share(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    // IServerListDataSink
    void OnGameItemFinish() override { }
    void OnGameKindFinish(unsigned short) override { }
    void OnGameItemUpdateFinish() override { }
    void OnGameItemInsert(CGameListItem*) override { }
    void OnGameItemUpdate(CGameListItem*) override { }
    void OnGameItemDelete(CGameListItem*) override { }

    // CGPublicNoticMissionSink
    void onGPPublicNoticeResult(std::string key, int code, const char* text) override;

    // IGPIndividualMissionSink: the own profile brings the location shown on the player card.
    void onGPAccountInfoHttpIP(TAG_UserIndividual* pProfile) override;
    void onGPIndividualSuccess(int, const char*) override { }
    void onGPIndividualFailure(int, const char*) override { }

    CGPublicNoticMission& getPublicNoticMission() { return m_kPublicNotice; }
    CGPIndividualMission& getIndividualMission() { return m_kIndividualMission; }

private:
    void fillPlayerCard();

    std::deque<std::string> m_kSpeakerTexts;
    std::string m_kLocation; // the own location text from the last profile
    CGPublicNoticMission m_kPublicNotice;
    CGPIndividualMission m_kIndividualMission;
};
