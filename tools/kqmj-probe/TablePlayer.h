#pragma once
// A headless player at the mahjong table screen. It sits between the server item and the table
// as the game's kernel sink: every call goes on to the table unchanged, and the game messages are
// reported as events. After each frame it looks at the table's controls and answers them as a
// simple player would, by touches through the frame driver (taps on the card nodes and the
// buttons); it never sends a request itself.
//
// Policy: hu, small hu and the sea-bottom card are taken when offered, every other offer is
// passed; the card discarded is the one just drawn, or the rightmost hand card when nothing was
// drawn (after a chi or peng). The settlement's start button and the ready button are pressed,
// automatic play is cancelled, and once the room's final summary shows the player leaves the
// table.
//
// Usage: hand kernel_sink(table) to the server item instead of the table (the game manager's
// CreateGame), call after_frame() after every frame, and link_lost() when the game link drops.
// Main thread only.

#include "GameLib/Kernel/kernel/server/IClientKernelSink.h"
#include "tools/kqmj-probe/TableEvent.h"

#include <cstdint>
#include <functional>
#include <string>

class KQMJGameScence;
namespace engine {
class Node;
namespace testing {
class FrameDriver;
}
} // namespace engine

namespace kqprobe {

class TablePlayer final : public IClientKernelSink {
public:
    using EventSink = std::function<void(const TableEvent&)>;

    TablePlayer(KQMJGameScence& table, engine::testing::FrameDriver& driver, EventSink on_event);

    // The kernel sink to give the server item for this table.
    IClientKernelSink* kernel_sink() { return this; }

    // Answers what the table's controls ask for now.
    void after_frame();
    void link_lost();

    // The room's final summary arrived.
    bool room_over() const { return m_room_over; }
    // The player pressed its way out of the finished room.
    bool left() const { return m_left; }
    int hands_ended() const { return m_hands_ended; }

    // IClientKernelSink: everything goes on to the table.
    void clearInfo() override;
    bool SetupGameClient() override;
    void ResetGameClient() override;
    void CloseGameClient() override;
    bool OnGFTableMessage(const char* szMessage) override;
    bool OnGFMatchInfo(tagMatchInfo* pMatchInfo) override;
    bool OnGFMatchWaitTips(tagMatchWaitTip* pMatchWaitTip) override;
    bool OnGFMatchResult(tagMatchResult* pMatchResult) override;
    bool OnEventLookonMode(void* data, int dataSize) override;
    bool OnEventSceneMessage(std::uint8_t cbGameStatus, bool bLookonUser, void* data, int dataSize) override;
    bool OnEventGameMessage(int wSubCmdID, void* data, int dataSize) override;
    void OnEventUserEnter(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserLeave(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserScore(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserStatus(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventUserAttrib(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnEventCustomFace(IClientUserItem* pIClientUserItem, bool bLookonUser) override;
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pNetInfo) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pNetInfo) override;
    bool RevTalk(void* data, int dataSize) override;
    bool BackKey() override;
    void OnGameServerItem(CGameServerItem* pGameServerItem) override;

private:
    int own_chair() const;
    engine::Node* find(const std::string& path) const;
    bool shows(const std::string& path) const;
    // A tap at the middle of the named control; false when it is not on the screen.
    bool tap(const std::string& path);
    void tap_node(engine::Node* node);
    void act(const char* action, int card = 0);
    void emit(TableEvent event) const;
    void note_game_message(int sub, const void* data, int size);
    bool answer_offer();
    bool discard();
    void forget_turn();

    KQMJGameScence& m_table;
    engine::testing::FrameDriver& m_driver;
    EventSink m_on_event;

    int m_room { 0 };
    int m_played { 0 }; // hands the room's information says were played
    int m_hands_ended { 0 };
    bool m_room_over { false };
    bool m_left { false };
    bool m_ready_sent { false };
    float m_free_seconds { 0.0f }; // how long the ready button has been showing
    bool m_trustee_cancelled { false };
    int m_drawn { 0 }; // the card the local player drew for this turn, 0 when none
    int m_discard_from { -1 }; // hand count when a discard was tapped, -1 when none is pending
};

} // namespace kqprobe
