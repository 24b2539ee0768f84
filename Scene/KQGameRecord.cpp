/*
 * Drives the record screen as a chain of requests and replies. Button_zhanji asks the mission for
 * the room list, and the reply builds one row per room with the room's id stored on its button.
 * Button_ShowTotal sends that id back to ask for the room's hands, and the second reply is copied
 * into m_kTotalRecord and shown as rows that carry hand ids. Button_StartGameRecord looks its id
 * up in that copy and gives the replay stream to the game manager. The two planes take turns, and
 * the back button steps from hands to rooms to the lobby.
 */
#include "Scene/KQGameRecord.h"

#include "Bridge/MissionWeiXin.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "Scene/KQScenceManager.h"

#include "engine/nodes/ui/ListView.h"

#include <algorithm>

namespace {

// A new item of the skin at the end of the list, or null when the skin cannot be made.
engine::Node* appendItem(engine::ui::ListView* pList, const char* kSkin)
{
    // Made under the container so that the skin's actions find a running parent; then placed.
    engine::Node* pItem = WidgetManager::Instance().createWidget(kSkin, pList->inner_container());
    if (!pItem)
        return nullptr;
    // Leaving the container drops the container's reference, so this one keeps the item alive
    // until the list holds it. Cleanup::No keeps the actions the skin has just started from being
    // torn down by the move.
    engine::RefPtr<engine::Node> kKeep(pItem);
    pItem->remove_from_parent(engine::Cleanup::No);
    pList->push_back_custom_item(pItem);
    return pItem;
}

} // namespace

// Address and port are read once, here, so the script values must be loaded before this object is
// made.
KQGameRecord::KQGameRecord()
    : m_kGameRecordMission(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
{
    m_kGameRecordMission.setMissionSink(this);
}

KQGameRecord::~KQGameRecord()
{
    // The mission member is destroyed only after this body has run, so the sink is cleared first
    // to keep it from calling into a half-destroyed screen.
    m_kGameRecordMission.setMissionSink(nullptr);
}

bool KQGameRecord::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager& kWidgets = WidgetManager::Instance();
    kWidgets.addButtonCB("Button_zhanji", this, &KQGameRecord::Button_zhanji);
    kWidgets.addButtonCB("Button_ShowTotal", this, &KQGameRecord::Button_ShowTotal);
    kWidgets.addButtonCB("Button_StartGameRecord", this, &KQGameRecord::Button_StartGameRecord);
    kWidgets.addButtonCB("Button_GameRecordBack", this, &KQGameRecord::Button_GameRecordBack);
    kWidgets.addButtonCB("HZButton_tuichu", this, &KQGameRecord::HZButton_tuichu);
    return true;
}

std::string KQGameRecord::timeText(const tagRecordTime& kTime)
{
    return std::to_string(kTime.wYear) + "-" + utility::paseInt(kTime.wMonth, 2) + "-" + utility::paseInt(kTime.wDay, 2)
        + "\n" + utility::paseInt(kTime.wHour, 2) + ":" + utility::paseInt(kTime.wMinute, 2) + ":"
        + utility::paseInt(kTime.wSecond, 2);
}

std::string KQGameRecord::scoreText(int iScore)
{
    return iScore >= 1 ? "+" + std::to_string(iScore) : std::to_string(iScore);
}

// Both planes are hidden as well as the node itself. Button_zhanji shows only the list plane, so a
// hands plane left visible would reappear with it.
void KQGameRecord::hideAll()
{
    set_visible(false);
    WidgetFun::setVisible(this, "RecordListPlane", false);
    WidgetFun::setVisible(this, "RecordTotalPlane", false);
}

void KQGameRecord::Button_zhanji(engine::Node*, WidgetUserInfo*)
{
    set_visible(true);
    WidgetFun::setVisible(this, "RecordListPlane", true);
    // Until the list arrives nothing says "no records".
    WidgetFun::setVisible(this, "RecordListPlane:RecordEmptyTxt", false);
    // Only sends the request; the rows are built when onGPBackGameRecordList gets the reply.
    m_kGameRecordMission.GetGameRecordList(static_cast<int>(UserInfo::Instance().getUserID()));
}

void KQGameRecord::Button_ShowTotal(engine::Node*, WidgetUserInfo* pUserInfo)
{
    WidgetFun::setVisible(this, "RecordTotalPlane", true);
    WidgetFun::setVisible(this, "RecordListPlane", false);
    // The id was stored on this row's button by addRoomItem. The plane is already in front by now
    // and is filled by onGPBackGameTotalRecord.
    m_kGameRecordMission.GetPrivateRandTotalRecord(WidgetFun::getUserInfoInt(pUserInfo, "RecordID"));
}

void KQGameRecord::Button_StartGameRecord(engine::Node*, WidgetUserInfo* pUserInfo)
{
    const int iChildID = WidgetFun::getUserInfoInt(pUserInfo, "RecordChildID");
    // Both the scene manager and its game manager may be absent; then the request is logged and
    // dropped.
    KQScenceManager* pManager = KQScenceManager::pInstance();
    KQGameManager* pGame = pManager ? pManager->getGameManager() : nullptr;
    if (!pGame) {
        utility::log("KQGameRecord: no game manager to replay hand %d", iChildID);
        return;
    }
    // Searches the copy kept from the last room reply. The reference is not const because
    // StartXZDDRecord takes the stream by non-const reference.
    for (tagPrivateRandRecordChild& kHand : m_kTotalRecord.children) {
        if (kHand.childId == iChildID)
            pGame->StartXZDDRecord(kHand.replay);
    }
}

void KQGameRecord::Button_GameRecordBack(engine::Node*, WidgetUserInfo*)
{
    // Back goes one level at a time: from the hands to the room list first, and from the list to
    // the lobby on the next press.
    if (WidgetFun::isWidgetVisble(this, "RecordTotalPlane")) {
        WidgetFun::setVisible(this, "RecordTotalPlane", false);
        WidgetFun::setVisible(this, "RecordListPlane", true);
        return;
    }
    if (ScenceManagerBase* pManager = ScenceManagerBase::pInstanceBase())
        pManager->GameBackScence();
}

void KQGameRecord::HZButton_tuichu(engine::Node*, WidgetUserInfo*)
{
    if (KQScenceManager* pManager = KQScenceManager::pInstance())
        pManager->InLogonScence();
    MissionWeiXin::Instance().restWeiXin();
}

void KQGameRecord::onGPBackGameRecordList(tagPrivateRandTotalRecordList* pList)
{
    engine::ui::ListView* pView = WidgetFun::getListViewWidget(this, "RecordList0");
    if (!pView || !pList)
        return;
    // Each reply replaces the whole list; without this a second visit would append the same rooms
    // again.
    pView->remove_all_items();
    for (const tagPrivateRandTotalRecord& kRoom : pList->records)
        addRoomItem(pView, kRoom);
    pView->refresh_view();
    // Button_zhanji hid this text, and only a reply with no records brings it back.
    WidgetFun::setVisible(this, "RecordListPlane:RecordEmptyTxt", pList->records.empty());
}

void KQGameRecord::addRoomItem(engine::ui::ListView* pList, const tagPrivateRandTotalRecord& kRoom)
{
    engine::Node* pItem = appendItem(pList, "GameReocrdListItem");
    if (!pItem)
        return;

    // Ties the row to its room: Button_ShowTotal reads this id back from the pressed button.
    WidgetFun::setWidgetUserInfo(pItem, "Button_ShowTotal", "RecordID", std::to_string(kRoom.recordId));
    WidgetFun::setText(pItem, "PlayTime", timeText(kRoom.playTime));
    WidgetFun::setText(pItem, "RoomNum", kRoom.roomNum);
    // Names and scores are read with the same index below. When their counts differ, the row keeps
    // just its time and room number.
    if (kRoom.nickNames.size() != kRoom.scores.size())
        return;
    const unsigned int dwOwnID = UserInfo::Instance().getUserID();
    // The test above does not cover userIds, so the loop is bounded by both lengths.
    for (std::size_t i = 0; i < kRoom.scores.size() && i < kRoom.userIds.size(); ++i) {
        if (static_cast<unsigned int>(kRoom.userIds[i]) != dwOwnID)
            continue;
        // A score of 0 counts as a win: -5 shows "LoseImagic", while 0 and 8 show "WinImagic".
        const bool bLost = kRoom.scores[i] < 0;
        WidgetFun::setVisible(pItem, "LoseImagic", bLost);
        WidgetFun::setVisible(pItem, "WinImagic", !bLost);
    }
    // The skin's labels are addressed as "PlayerTxt0" to "PlayerTxt3", so a record with five
    // scores fills four and drops the fifth.
    const std::size_t uShown = std::min<std::size_t>(kRoom.scores.size(), kShownPlayers);
    for (std::size_t i = 0; i < uShown; ++i) {
        WidgetFun::setText(pItem, "PlayerTxt" + std::to_string(i),
            utility::a_u8(kRoom.nickNames[i]) + ":" + scoreText(kRoom.scores[i]));
    }
}

void KQGameRecord::onGPBackGameTotalRecord(tagPrivateRandTotalRecord* pRecord)
{
    if (!pRecord)
        return;
    // Copied, not pointed to, because Button_StartGameRecord needs the hands and their streams
    // long after this callback. It is stored before the list lookup, so the data is kept even if
    // the list widget is missing.
    m_kTotalRecord = *pRecord;
    const std::size_t uNames = std::min<std::size_t>(m_kTotalRecord.nickNames.size(), kShownPlayers);
    for (std::size_t i = 0; i < uNames; ++i)
        WidgetFun::setText(
            this, "RecordTotalPlane:PlayerName" + std::to_string(i), utility::a_u8(m_kTotalRecord.nickNames[i]));
    engine::ui::ListView* pView = WidgetFun::getListViewWidget(this, "RecordList1");
    if (!pView)
        return;
    pView->remove_all_items();
    int iIndex = 0;
    for (const tagPrivateRandRecordChild& kHand : m_kTotalRecord.children)
        addHandItem(pView, kHand, iIndex++);
    pView->refresh_view();
}

void KQGameRecord::addHandItem(engine::ui::ListView* pList, const tagPrivateRandRecordChild& kHand, int iIndex)
{
    engine::Node* pItem = appendItem(pList, "GameReocrdTotalItem");
    if (!pItem)
        return;

    // Rows are counted from 0 but numbered from 1, so the first hand reads 1.
    WidgetFun::setText(pItem, "IdexTxt", iIndex + 1);
    WidgetFun::setText(pItem, "PlayTime", timeText(kHand.playTime));
    // The button carries the hand's own id, not its row number, and Button_StartGameRecord matches
    // on that id.
    WidgetFun::setWidgetUserInfo(pItem, "Button_StartGameRecord", "RecordChildID", std::to_string(kHand.childId));
    const std::size_t uShown = std::min<std::size_t>(kHand.scores.size(), kShownPlayers);
    for (std::size_t i = 0; i < uShown; ++i)
        WidgetFun::setText(pItem, "PlayerTxt" + std::to_string(i), scoreText(kHand.scores[i]));
}
