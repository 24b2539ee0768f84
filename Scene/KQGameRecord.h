#pragma once
// KQGameRecord: the record screen ("Script/KQGameRecordScence.xml"): the list of the player's
// rooms ("RecordListPlane"), the hands of one room ("RecordTotalPlane") and the entry to a
// hand's replay, which goes to the game manager. The room list comes from the logon server's
// records of finished private rooms.
//
// Texts: times as "2026-03-07\n20:05:09"; scores of 1 or more with a leading "+", others
// plainly. Only the first four players are shown. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"

#include "engine/nodes/Node.h"

#include <string>

namespace engine::ui {
class ListView;
}

class KQGameRecord : public engine::Node, public CGGameRecordSink, public FvSingleton<KQGameRecord> {
public:
    static constexpr const char* kLayoutFile = "Script/KQGameRecordScence.xml";
    static constexpr int kShownPlayers = 4;

    KQGameRecord();
    ~KQGameRecord() override;
    bool init() override;

    void EnterScence() { }
    void hideAll();

    void Button_zhanji(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_ShowTotal(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_StartGameRecord(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_GameRecordBack(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void HZButton_tuichu(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* pList) override;
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* pRecord) override;

    static std::string timeText(const tagRecordTime& kTime);
    static std::string scoreText(int iScore);

    CGPGameRecordMission& getGameRecordMission() { return m_kGameRecordMission; }
    const tagPrivateRandTotalRecord& getTotalRecord() const { return m_kTotalRecord; }

private:
    void addRoomItem(engine::ui::ListView* pList, const tagPrivateRandTotalRecord& kRoom);
    void addHandItem(engine::ui::ListView* pList, const tagPrivateRandRecordChild& kHand, int iIndex);

    CGPGameRecordMission m_kGameRecordMission;
    tagPrivateRandTotalRecord m_kTotalRecord;
};
