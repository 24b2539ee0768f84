// The local player's finger on the hand: pick, raise, drag and discard a card.
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

using namespace KQMJ;

namespace {

// The touch layer takes part only while it and all its ancestors are visible.
bool visibleInTree(const engine::Node* pNode)
{
    for (; pNode; pNode = pNode->get_parent()) {
        if (!pNode->is_visible())
            return false;
    }
    return true;
}

} // namespace

void KQMJGameScence::initTouch()
{
    m_pTouchListener = engine::EventListenerTouchOneByOne::create();
    m_pTouchListener->on_touch_began = [this](engine::Touch& kTouch, engine::Event&) {
        // Only the finger with ID 0 is followed, so a second one cannot take over the card being
        // dragged.
        if (kTouch.id() != 0 || !visibleInTree(this))
            return false;
        return onTableTouchBegan(kTouch.location());
    };
    m_pTouchListener->on_touch_moved
        = [this](engine::Touch& kTouch, engine::Event&) { onTableTouchMoved(kTouch.delta()); };
    m_pTouchListener->on_touch_ended
        = [this](engine::Touch& kTouch, engine::Event&) { onTableTouchEnded(kTouch.location()); };
    // A cancelled touch ends like a lifted finger, so the card is not left hanging where the drag
    // stopped.
    m_pTouchListener->on_touch_cancelled
        = [this](engine::Touch& kTouch, engine::Event&) { onTableTouchEnded(kTouch.location()); };
    engine::EventDispatcher::main().add_listener_with_node(m_pTouchListener.get(), this);
}

bool KQMJGameScence::onTableTouchBegan(const engine::Point& kPoint)
{
    // A card can be picked only on the local player's own turn, with neither of the two overlay
    // nodes showing.
    if (!IsInGame() || WidgetFun::isWidgetVisble(this, "SelfActionNode")
        || WidgetFun::isWidgetVisble(this, "TuoGuanStateNode") || getPlayerByChairID(m_iCurrentUser) != m_pLocal
        || m_iGameState != KQMJ_STATE_PLAYING)
        return false;
    engine::Node* pCard = m_pLocal->getTouchCardNode(kPoint);
    if (!pCard) {
        m_pLocal->seatDownCard();
        return false;
    }
    // A tinted card cannot be picked.
    if (pCard->color() != engine::Color3B { 255, 255, 255 })
        return false;
    m_pTouchCardNode = pCard;
    // Stored before ClickCard changes anything, so a drag can put the card back where it lay.
    m_kTouchCardPos = pCard->position();
    // A tap on a card that is already raised discards it. No drag follows, so the node is released
    // at once.
    if (pCard->position_y() == KQMJPlayer::kCardRaisedY) {
        SendOutCard(pCard);
        m_pTouchCardNode = nullptr;
        return false;
    }
    // Any other raised card goes down before this one is clicked, so that one card at a time
    // stands up.
    m_pLocal->seatDownCard();
    m_pLocal->ClickCard(pCard);
    return true;
}

void KQMJGameScence::onTableTouchMoved(const engine::Point& kDelta)
{
    if (engine::Node* pCard = m_pTouchCardNode.get())
        pCard->set_position(pCard->position() + kDelta);
}

void KQMJGameScence::onTableTouchEnded(const engine::Point&)
{
    engine::Node* pCard = m_pTouchCardNode.get();
    m_pTouchCardNode = nullptr;
    if (!pCard)
        return;
    // Read before the card is put back, because the discard test below needs the place where the
    // finger left it. A plain tap has moved nothing, so the card stays raised.
    const engine::Point kNow = pCard->position();
    const bool bRaisedInPlace = kNow.y == KQMJPlayer::kCardRaisedY && kNow.x == m_kTouchCardPos.x;
    if (!bRaisedInPlace)
        pCard->set_position(m_kTouchCardPos);
    if (kNow.y > KQMJPlayer::kCardDiscardY)
        SendOutCard(pCard);
}

// Sends the request only; the hand itself is not changed here.
void KQMJGameScence::SendOutCard(engine::Node* pCard)
{
    if (!pCard || m_iGameState != KQMJ_STATE_PLAYING) {
        FV_ASSERT_FAILED("SendOutCard: not now");
        return;
    }
    const uint8_t cbCard = m_pLocal->getTouchCardVlaue(pCard);
    // A value of 0 means that the node is no card of the hand.
    if (cbCard == 0) {
        FV_ASSERT_FAILED("SendOutCard: not a hand card");
        return;
    }
    CMD_C_OutCard kOut { cbCard };
    SendSocketData(SUB_C_OUT_CARD, &kOut, sizeof(kOut));
    remmoveAutoAction();
}
