/*
 * Plays at a mahjong table without a person: it takes the game's callbacks in front of the table's
 * own sink, reports some as TableEvents and hands them on to the table. after_frame() does the
 * playing, tapping the controls the table shows. Both sides share the turn state: messages set the
 * drawn card and clear the guards, while the frame side sets guards so that a decision is not
 * repeated before the server answers.
 */
#include "tools/kqmj-probe/TablePlayer.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "engine/nodes/Director.h"
#include "engine/testing/FrameDriver.h"

#include <algorithm>
#include <string_view>

using namespace KQMJ;

namespace kqprobe {

namespace {

// The ready button shows for a moment after the table's own readiness (sent as the player
// sits) until the server's status update arrives: a player presses it only once it stays.
constexpr float kReadyPatience = 0.5f;

IClientKernelSink& sink_of(KQMJGameScence& table)
{
    return *table.getKernelSink();
}

// Zero bytes are dropped, so the list can be shorter than count: 17, 0, 18 gives [17, 18]. count
// must stay within the array.
std::vector<int> card_list(const std::uint8_t* cards, int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i) {
        if (cards[i] != 0)
            list.push_back(cards[i]);
    }
    return list;
}

TableEvent event_of(TableEvent::Kind kind)
{
    TableEvent event;
    event.kind = kind;
    return event;
}

} // namespace

TablePlayer::TablePlayer(KQMJGameScence& table, engine::testing::FrameDriver& driver, EventSink on_event)
    : m_table(table)
    , m_driver(driver)
    , m_on_event(std::move(on_event))
{
}

int TablePlayer::own_chair() const
{
    KQMJPlayer* self = m_table.getSelfPlayer();
    return self ? self->GetChairID() : INVALID_CHAIR;
}

void TablePlayer::emit(TableEvent event) const
{
    if (m_on_event)
        m_on_event(event);
}

void TablePlayer::act(const char* action, int card)
{
    TableEvent event;
    event.kind = TableEvent::Kind::Action;
    event.action = action;
    event.card = card;
    event.chair = own_chair();
    emit(std::move(event));
}

engine::Node* TablePlayer::find(const std::string& path) const
{
    // "Panel:Button" is the button under that panel; no log when a control is not there.
    engine::Node* node = &m_table;
    // Each round makes the node it found the parent for the next name. At the last name colon is
    // npos, and substr cuts the oversized length at the end of the text. A name not found ends the
    // walk with null.
    std::size_t from = 0;
    while (node) {
        const std::size_t colon = path.find(':', from);
        node = WidgetFun::getChildWidgetByName(node, path.substr(from, colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    return node;
}

bool TablePlayer::shows(const std::string& path) const
{
    engine::Node* node = find(path);
    return node && node->is_visible_in_tree();
}

void TablePlayer::tap_node(engine::Node* node)
{
    const engine::Size size = node->content_size();
    m_driver.tap(node->convert_to_world_space({ size.width / 2, size.height / 2 }));
}

bool TablePlayer::tap(const std::string& path)
{
    engine::Node* node = find(path);
    if (!node || !node->is_visible_in_tree())
        return false;
    tap_node(node);
    return true;
}

// Opens the next turn for discard(): -1 equals no hand count, so the repeat guard lets a tap
// through, and a drawn card of 0 sends the choice to the last playable card.
void TablePlayer::forget_turn()
{
    m_drawn = 0;
    m_discard_from = -1;
}

// Room number, hands played and the room-over flag are kept, so room info repeated after a
// reconnect is not reported as news.
void TablePlayer::link_lost()
{
    forget_turn();
    m_ready_sent = false;
    m_free_seconds = 0.0f;
    emit(event_of(TableEvent::Kind::LinkLost));
}

// --- Playing -------------------------------------------------------------------------------------

void TablePlayer::after_frame()
{
    // The checks below run in order of precedence, and one that applies ends the frame, so at most
    // one decision is made per frame.
    if (m_left || !m_table.IsInGame())
        return;
    if (m_room_over) {
        // The summary shows once the last settlement has been seen; the player then leaves.
        if (!shows("PrivateEndPlane"))
            return;
        if (!tap("PrivateEndPlane:Button_PrivateReturnHome") && !tap("KQMJButton_GameExit"))
            return;
        m_left = true;
        act("leave");
        return;
    }
    if (shows("TuoGuanStateNode")) {
        // One press per takeover: the flag holds while the node stays up and is cleared on the
        // first frame without it, so a later takeover is cancelled again.
        if (!m_trustee_cancelled && tap("KQMJButton_QuXiaoTuoGuan")) {
            m_trustee_cancelled = true;
            act("cancel-trustee");
        }
        return;
    }
    m_trustee_cancelled = false;
    if (shows("GameHaiDiNode")) {
        if (tap("GameHaiDiNode:KQMJButton_HaiDiYao"))
            act("haidi");
        return;
    }
    // The offer comes before the discard, since a hand ready to discard can have an open offer
    // too, and that has to be answered first.
    if (answer_offer() || discard())
        return;
    if (shows("GameJieSuanNode")) {
        // The flag is shared with the free-state button below, so a press here is not repeated
        // there. Game start, game end, a restored scene and a lost link clear it.
        if (!m_ready_sent && tap("GameJieSuanNode:KQMJButton_JieSuanStart")) {
            m_ready_sent = true;
            act("ready");
        }
        return;
    }
    if (!shows("FreeStateNode")) {
        // Hiding the node restarts the wait, so the half second has to be unbroken. With frames of
        // 0.25 s the second frame reaches 0.5 and may press.
        m_free_seconds = 0.0f;
        return;
    }
    m_free_seconds += engine::Director::main().delta_time();
    if (!m_ready_sent && m_free_seconds >= kReadyPatience && tap("FreeStateNode:KQMJButton_Ready")) {
        m_ready_sent = true;
        act("ready");
    }
}

bool TablePlayer::answer_offer()
{
    if (!shows("SelfActionNode"))
        return false;
    // The order is the strategy: win if possible, else declare a small hu, else pass. Chi, peng
    // and gang are not listed, so an offer of only those is passed.
    static const struct {
        const char* button;
        const char* action;
    } kChoices[] = {
        { "KQMJButton_HuAction", "hu" },
        { "KQMJButton_XiaoHuAction", "xiaohu" },
        { "KQMJButton_GuoAction", "pass" },
    };
    for (const auto& choice : kChoices) {
        if (tap(std::string("SelfActionNode:") + choice.button)) {
            act(choice.action);
            // A hu on the own draw is the turn's answer: the drawn card is not also played while
            // the server decides (the action row is gone, so discard() would otherwise tap it).
            if (std::string_view(choice.action) == "hu")
                if (KQMJPlayer* self = m_table.getSelfPlayer())
                    m_discard_from = self->getHandCount();
            return true;
        }
    }
    // The row is up but none of the three buttons could be tapped. Returning true keeps discard()
    // from playing a card in the meantime.
    return true;
}

bool TablePlayer::discard()
{
    KQMJPlayer* self = m_table.getSelfPlayer();
    if (!self || m_table.getGameState() != KQMJGameScence::KQMJ_STATE_PLAYING
        || m_table.getPlayerByChairID(m_table.getCurrentChair()) != self)
        return false;
    // 14 and 11 leave a remainder of 2 and may discard; 13 leaves 1 and waits. m_discard_from
    // holds the count at the last tap, so a hand still at 14 is not tapped again.
    const int count = self->getHandCount();
    // A seat to discard holds 3n + 2 cards; one tap is enough until the server answers.
    if (count % 3 != 2 || m_discard_from == count)
        return false;
    const std::vector<engine::Node*> nodes = self->handCardNodes();
    if (nodes.empty())
        return false;
    // Cards the table greys out cannot be played (after a CS gang only the drawn one can).
    auto playable = [&](engine::Node* node) {
        return node->color() == engine::Color3B { 255, 255, 255 } && self->getTouchCardVlaue(node) != 0;
    };
    engine::Node* chosen = nullptr;
    // m_drawn in the condition skips this search when there is no drawn card, as after an own
    // peng. Going from the end takes the last of two equal cards.
    for (auto it = nodes.rbegin(); it != nodes.rend() && m_drawn; ++it) {
        if (self->getTouchCardVlaue(*it) == m_drawn && playable(*it)) {
            chosen = *it;
            break;
        }
    }
    for (auto it = nodes.rbegin(); it != nodes.rend() && !chosen; ++it) {
        if (playable(*it))
            chosen = *it;
    }
    if (!chosen)
        return false;
    const int card = self->getTouchCardVlaue(chosen);
    // The first tap picks the card, the second plays it.
    tap_node(chosen);
    tap_node(chosen);
    m_discard_from = count;
    act("discard", card);
    return true;
}

// --- What the table hears ------------------------------------------------------------------------

void TablePlayer::note_game_message(int sub, const void* data, int size)
{
    // A negative size cast straight to size_t would become a huge length; it counts as an empty
    // message instead.
    const std::size_t length = size < 0 ? 0 : static_cast<std::size_t>(size);
    TableEvent event;
    // Each listed message is decoded first and dropped on failure, before any state changes or an
    // event goes out. Other messages are not reported.
    switch (sub) {
    case SUB_S_GAME_START: {
        CMD_S_GameStart start;
        if (!DecodeRecord(data, length, start))
            return;
        forget_turn();
        m_ready_sent = false;
        event.kind = TableEvent::Kind::Deal;
        // m_played is the count of hands played from the last room info: with 3 played, this deal
        // is hand 4.
        event.hand = m_played + 1;
        event.chair = start.bankerChair;
        event.cards = card_list(start.cards, MAX_COUNT - 1);
        event.left = start.leftCardCount;
        break;
    }
    case SUB_S_SEND_CARD: {
        CMD_S_SendCard send;
        if (!DecodeRecord(data, length, send))
            return;
        event.kind = TableEvent::Kind::Draw;
        event.chair = send.currentChair;
        event.card = send.card;
        event.mask = send.actionMask;
        if (send.currentChair == own_chair()) {
            // The order matters: forget_turn() zeroes m_drawn, so the new card has to be stored
            // after it. Draws of other seats leave the own turn alone.
            forget_turn();
            m_drawn = send.card;
        }
        break;
    }
    case SUB_S_OUT_CARD: {
        CMD_S_OutCard out;
        if (!DecodeRecord(data, length, out))
            return;
        // The server has confirmed the own discard, so the guard goes; the next turn may well
        // start with the same hand count.
        if (out.outChair == own_chair())
            forget_turn();
        event.kind = TableEvent::Kind::Discard;
        event.chair = out.outChair;
        event.card = out.outCard;
        break;
    }
    case SUB_S_OPERATE_NOTIFY: {
        CMD_S_OperateNotify notify;
        if (!DecodeRecord(data, length, notify))
            return;
        event.kind = TableEvent::Kind::Offer;
        event.mask = notify.actionMask;
        event.card = notify.actionCard;
        event.chair = own_chair();
        break;
    }
    case SUB_S_OPERATE_RESULT: {
        CMD_S_OperateResult result;
        if (!DecodeRecord(data, length, result))
            return;
        if (result.operateChair == own_chair())
            forget_turn();
        event.kind = TableEvent::Kind::Operate;
        event.chair = result.operateChair;
        event.provider = result.provideChair;
        event.mask = result.operateCode;
        event.card = result.operateCard;
        break;
    }
    case SUB_S_XIAO_HU: {
        CMD_S_XiaoHu xiaohu;
        if (!DecodeRecord(data, length, xiaohu))
            return;
        event.kind = TableEvent::Kind::XiaoHu;
        event.chair = xiaohu.chair;
        event.mask = xiaohu.xiaoHuRight;
        event.cards = card_list(xiaohu.cards, std::min<int>(xiaohu.cardCount, MAX_COUNT));
        break;
    }
    case SUB_S_USE_HAIDI: {
        CMD_S_UseHaiDi haidi;
        if (!DecodeRecord(data, length, haidi))
            return;
        event.kind = TableEvent::Kind::HaiDi;
        event.chair = haidi.chair;
        break;
    }
    case SUB_S_CHI_HU: {
        CMD_S_ChiHu hu;
        if (!DecodeRecord(data, length, hu))
            return;
        event.kind = TableEvent::Kind::Win;
        event.chair = hu.huChair;
        event.provider = hu.provideChair;
        event.card = hu.huCard;
        break;
    }
    case SUB_S_GAME_END: {
        CMD_S_GameEnd end;
        if (!DecodeRecord(data, length, end))
            return;
        forget_turn();
        m_ready_sent = false;
        ++m_hands_ended;
        event.kind = TableEvent::Kind::HandEnd;
        event.hand = m_played + 1;
        for (int chair = 0; chair < GAME_PLAYER; ++chair) {
            // Fields of the packed record are read by value: they may sit at odd addresses.
            const std::int64_t score = end.totalScore[chair];
            event.scores.push_back(score);
            // The words go in as C, A, B, so index 0 of a chair's rights is huRightC.
            event.rights.push_back({ end.huRightC[chair], end.huRightA[chair], end.huRightB[chair] });
        }
        event.cards = card_list(end.birdCards, std::min<int>(end.birdCount, 10));
        break;
    }
    default:
        return;
    }
    emit(std::move(event));
}

bool TablePlayer::OnEventGameMessage(int wSubCmdID, void* data, int dataSize)
{
    // Noted first, so the turn state is up to date by the time the table reacts. The table gets
    // the message even if it could not be decoded here, and its answer is the one returned.
    note_game_message(wSubCmdID, data, dataSize);
    return sink_of(m_table).OnEventGameMessage(wSubCmdID, data, dataSize);
}

bool TablePlayer::OnEventSceneMessage(std::uint8_t cbGameStatus, bool bLookonUser, void* data, int dataSize)
{
    // A restored table replaces whatever was going on, so guards from before must not hold back
    // the first move.
    forget_turn();
    m_ready_sent = false;
    TableEvent event = event_of(TableEvent::Kind::Restored);
    CMD_S_StatusPlay play;
    // Any other status, or a record that does not decode, is reported with playing false and
    // neither cards nor wall count.
    if ((cbGameStatus == GS_MJ_PLAY || cbGameStatus == GS_MJ_PLAY_ALT)
        && DecodeRecord(data, dataSize < 0 ? 0 : static_cast<std::size_t>(dataSize), play)) {
        event.playing = true;
        event.cards = card_list(play.handCards, std::min<int>(play.handCount, MAX_COUNT));
        event.left = play.leftCardCount;
    }
    emit(std::move(event));
    return sink_of(m_table).OnEventSceneMessage(cbGameStatus, bLookonUser, data, dataSize);
}

void TablePlayer::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo)
{
    // Only a new room number or a new count of hands played makes an event: a repeat of 3 played
    // is silent, 4 is reported. A null pointer is still passed on.
    if (pNetInfo
        && (static_cast<int>(pNetInfo->dwRoomNum) != m_room || static_cast<int>(pNetInfo->dwPlayCout) != m_played)) {
        m_room = static_cast<int>(pNetInfo->dwRoomNum);
        m_played = static_cast<int>(pNetInfo->dwPlayCout);
        TableEvent event = event_of(TableEvent::Kind::Room);
        event.room = m_room;
        event.hand = m_played;
        event.hands = static_cast<int>(pNetInfo->dwPlayTotal);
        event.owner = pNetInfo->dwCreateUserID == KQMJGameScence::selfUserID();
        emit(std::move(event));
    }
    sink_of(m_table).OnSocketSubPrivateRoomInfo(pNetInfo);
}

void TablePlayer::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pNetInfo)
{
    // Reported once, and from here on after_frame() only waits for the summary and leaves. Room
    // and hand come from the last room info.
    if (pNetInfo && !m_room_over) {
        m_room_over = true;
        TableEvent event = event_of(TableEvent::Kind::RoomEnd);
        event.room = m_room;
        event.hand = m_played;
        event.scores.assign(pNetInfo->lPlayerWinLose.begin(), pNetInfo->lPlayerWinLose.end());
        emit(std::move(event));
    }
    sink_of(m_table).OnSocketSubPrivateEnd(pNetInfo);
}

// --- The rest goes on as it is ---------------------------------------------------------------------

void TablePlayer::clearInfo()
{
    // These callbacks make no events, yet each must be passed on, because one dropped here would
    // not reach the table.
    sink_of(m_table).clearInfo();
}

bool TablePlayer::SetupGameClient()
{
    return sink_of(m_table).SetupGameClient();
}

void TablePlayer::ResetGameClient()
{
    sink_of(m_table).ResetGameClient();
}

void TablePlayer::CloseGameClient()
{
    sink_of(m_table).CloseGameClient();
}

bool TablePlayer::OnGFTableMessage(const char* szMessage)
{
    return sink_of(m_table).OnGFTableMessage(szMessage);
}

bool TablePlayer::OnGFMatchInfo(tagMatchInfo* pMatchInfo)
{
    return sink_of(m_table).OnGFMatchInfo(pMatchInfo);
}

bool TablePlayer::OnGFMatchWaitTips(tagMatchWaitTip* pMatchWaitTip)
{
    return sink_of(m_table).OnGFMatchWaitTips(pMatchWaitTip);
}

bool TablePlayer::OnGFMatchResult(tagMatchResult* pMatchResult)
{
    return sink_of(m_table).OnGFMatchResult(pMatchResult);
}

bool TablePlayer::OnEventLookonMode(void* data, int dataSize)
{
    return sink_of(m_table).OnEventLookonMode(data, dataSize);
}

void TablePlayer::OnEventUserEnter(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventUserEnter(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnEventUserLeave(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventUserLeave(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnEventUserScore(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventUserScore(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnEventUserStatus(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventUserStatus(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnEventUserAttrib(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventUserAttrib(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnEventCustomFace(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    sink_of(m_table).OnEventCustomFace(pIClientUserItem, bLookonUser);
}

void TablePlayer::OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pNetInfo)
{
    // No event and no vote: after_frame() has no step that answers a request to dismiss the room.
    sink_of(m_table).OnSocketSubPrivateDismissInfo(pNetInfo);
}

bool TablePlayer::RevTalk(void* data, int dataSize)
{
    return sink_of(m_table).RevTalk(data, dataSize);
}

bool TablePlayer::BackKey()
{
    return sink_of(m_table).BackKey();
}

void TablePlayer::OnGameServerItem(CGameServerItem* pGameServerItem)
{
    sink_of(m_table).OnGameServerItem(pGameServerItem);
}

} // namespace kqprobe
