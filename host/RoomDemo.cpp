#include "host/RoomDemo.h"

#include "host/TouchInput.h"
#include "host/Transcript.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQPrivateScenceKQ.h"

#include "engine/nodes/Node.h"

#include <vector>

namespace host {

namespace {

// Frames the last discard stays on screen before a demonstration that plays its own turns stops
// (its capture then shows the card on the table, not in flight).
constexpr int kSettleFrames = 90;
// Frames a played card may take to come back as the table's discard before it is tapped again.
constexpr int kPatienceFrames = 120;

KQMJGameScence* shown_table()
{
    // The table node stays in the tree; leaving a game hides its plane.
    KQMJGameScence* table = KQMJGameScence::pInstance();
    return table && table->is_visible_in_tree() && WidgetFun::isWidgetVisble(table, "GameKQMJPlane") ? table : nullptr;
}

bool shown(engine::Node* root, const char* name)
{
    return root && WidgetFun::isWidgetVisble(root, name);
}

RoomDemo::OwnDiscards own_discards(KQMJGameScence& table, KQMJPlayer& self)
{
    RoomDemo::OwnDiscards seen;
    seen.on_row = self.getOutCards().size();
    const int chair = self.GetChairID();
    for (int other = 0; other < KQMJ::GAME_PLAYER; ++other) {
        const KQMJPlayer* player = other == chair ? nullptr : table.getPlayerByChairID(other);
        if (!player)
            continue;
        for (int w = 0; w < player->getWeaveCount(); ++w)
            seen.claimed[other] += player->getWeaves()[w].provideChair == chair;
    }
    return seen;
}

// The card of the discard that made `now` one more than `before`.
uint8_t newest_discard(
    KQMJGameScence& table, KQMJPlayer& self, const RoomDemo::OwnDiscards& before, const RoomDemo::OwnDiscards& now)
{
    if (now.on_row > before.on_row)
        return self.getOutCards().back().nCardDarw;
    for (int other = 0; other < KQMJ::GAME_PLAYER; ++other) {
        if (now.claimed[other] <= before.claimed[other])
            continue;
        const KQMJPlayer* player = table.getPlayerByChairID(other);
        for (int w = player->getWeaveCount() - 1; w >= 0; --w) {
            if (player->getWeaves()[w].provideChair == self.GetChairID())
                return player->getWeaves()[w].centerCard;
        }
    }
    return 0;
}

} // namespace

RoomDemo::RoomDemo(std::FILE* out, int own_discards, std::chrono::seconds patience)
    : m_out(out)
    , m_own_discards(own_discards)
    , m_patience(patience)
    , m_sign_in(out, patience)
{
}

std::optional<int> RoomDemo::after_frame()
{
    if (m_step == Step::SigningIn) {
        std::optional<int> signed_in = m_sign_in.after_frame();
        if (signed_in && *signed_in != 0)
            return signed_in;
        if (signed_in)
            m_step = Step::OpenCreatePanel;
        return std::nullopt;
    }
    if (m_step < Step::Playing && std::chrono::steady_clock::now() - m_started > m_patience) {
        say(m_out, "room demonstration: no table after %lld s", static_cast<long long>(m_patience.count()));
        return 1;
    }
    KQHomeScence* home = KQHomeScence::pInstance();
    KQPrivateScenceKQ* rooms = KQPrivateScenceKQ::pInstance();
    switch (m_step) {
    case Step::OpenCreatePanel:
        if (touch_widget(home, "Button_Show_Create_Private")) {
            say(m_out, "home screen: pressing Button_Show_Create_Private");
            m_step = Step::Create;
        }
        return std::nullopt;
    case Step::Create:
        if (shown(rooms, "CreateRoomPlane") && touch_widget(rooms, "Button_CreateRoom")) {
            say(m_out, "create panel: pressing Button_CreateRoom");
            m_step = Step::WaitForTable;
        }
        return std::nullopt;
    case Step::WaitForTable:
        if (shown_table()) {
            say(m_out, "table shown");
            m_step = Step::Playing;
        }
        return std::nullopt;
    case Step::Playing:
        return play();
    case Step::Settling:
        return --m_settle_frames > 0 ? std::nullopt : std::optional<int>(0);
    case Step::SigningIn:
        break;
    }
    return std::nullopt;
}

bool RoomDemo::local_turn() const
{
    KQMJGameScence* table = shown_table();
    KQMJPlayer* self = table ? table->getSelfPlayer() : nullptr;
    if (!self || table->getGameState() != KQMJGameScence::KQMJ_STATE_PLAYING)
        return false;
    if (table->getCurrentChair() != self->GetChairID())
        return false;
    // A full hand: the card just drawn (or taken) waits to be played.
    return self->getHandCount() + 3 * self->getWeaveCount() == 14;
}

void RoomDemo::answer_prompts()
{
    KQMJGameScence* table = shown_table();
    // The demonstration player plays plainly: it lets every offer go, cancels a trustee the
    // server put it in, and leaves the sea-bottom card.
    static constexpr struct {
        const char* panel;
        const char* button;
    } kPrompts[] = {
        { "SelfActionNode", "KQMJButton_GuoAction" },
        { "TuoGuanStateNode", "KQMJButton_QuXiaoTuoGuan" },
        { "GameHaiDiNode", "KQMJButton_HaiDiGuo" },
    };
    for (const auto& prompt : kPrompts) {
        if (shown(table, prompt.panel) && touch_widget(table, prompt.button))
            say(m_out, "table: %s: pressing %s", prompt.panel, prompt.button);
    }
}

std::optional<int> RoomDemo::play()
{
    KQMJGameScence* table = shown_table();
    KQMJPlayer* self = table ? table->getSelfPlayer() : nullptr;
    if (!self)
        return std::nullopt;
    if (!m_room_told && shown(table, "PrivateInfo")) {
        const std::string number = WidgetFun::getText(table, "RoomID");
        if (!number.empty()) {
            say(m_out, "table: room %s", number.c_str());
            m_room_told = true;
        }
    }
    answer_prompts();

    // A discard is told when the table shows it, on the row or in the group of a seat that
    // claimed it before the next frame: the row alone would miss that turn's end, and the next
    // turn would go unannounced with this one's card still named.
    const OwnDiscards discards = own_discards(*table, *self);
    const std::size_t total = discards.total();
    if (total > m_discards_seen.total()) {
        say(m_out, "table: you discarded 0x%02x", newest_discard(*table, *self, m_discards_seen, discards));
        m_sent = false;
        m_turn_told = false;
        if (m_own_discards > 0 && ++m_discards_played >= m_own_discards) {
            m_discards_seen = discards;
            m_step = Step::Settling;
            m_settle_frames = kSettleFrames;
            return std::nullopt;
        }
    } else if (total == 0 && m_discards_seen.total() > 0) {
        m_turn_told = false; // a new hand
    }
    m_discards_seen = discards;

    const bool hand_over = shown(table, "GameJieSuanNode");
    if (hand_over && !m_hand_over_told) {
        say(m_out, "table: hand over");
        m_frames_on_settlement = 0;
    }
    m_hand_over_told = hand_over;
    if (hand_over && m_own_discards > 0) {
        // A seat won before this run's discards were all played: the room goes on with its next
        // hand, started from the settlement as a player would (again if the first press is lost).
        if (m_frames_on_settlement++ % kPatienceFrames == 0
            && touch_widget(table, "GameJieSuanNode:KQMJButton_JieSuanStart"))
            say(m_out, "table: GameJieSuanNode: pressing KQMJButton_JieSuanStart");
        return std::nullopt;
    }

    if (!local_turn())
        return std::nullopt;
    if (!m_turn_told) {
        m_turn_told = true;
        m_sent = false;
        say(m_out, "table: your turn: %d cards, drew 0x%02x", self->getHandCount(), self->getNewInCard());
    }
    if (m_own_discards > 0 && !m_sent) {
        // The player's two taps: the first raises the drawn card, the second (a frame later)
        // plays it. The hand changes only when the server's discard arrives.
        std::vector<engine::Node*> cards = self->handCardNodes();
        if (cards.empty())
            return std::nullopt;
        // The drawn card is found by its value: the banker's first card of a hand is dealt into
        // the sorted hand, so the last node is not always the one drawn.
        engine::Node* card = cards.back();
        for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
            if (self->getTouchCardVlaue(*it) == self->getNewInCard()) {
                card = *it;
                break;
            }
        }
        const bool raised = card->position_y() == KQMJPlayer::kCardRaisedY;
        touch_widget(card);
        m_sent = raised;
        m_frames_since_sent = 0;
    } else if (m_own_discards > 0 && ++m_frames_since_sent > kPatienceFrames) {
        // No discard came back (the table was not ready for it): tap again, as a player would.
        m_sent = false;
    }
    return std::nullopt;
}

} // namespace host
