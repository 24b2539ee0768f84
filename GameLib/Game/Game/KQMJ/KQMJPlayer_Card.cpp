// The seat's cards: the hand, groups and discards as a model, and their drawing.
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cstring>

using namespace KQMJ;

namespace {

// Keeps a seat's hand, groups and discards as plain arrays and rebuilds the card widgets from
// them. Server results and discards change the model first and then end in showHandCard, which
// clears "CardNode1" and creates its widgets again, so node pointers into the hand do not survive
// a redraw. Hand widgets carry kHandTag, and their order among the tagged children is what links a
// touched node back to its card value. Positions, steps and picture prefixes are read from text
// stored on the widgets. The reveal and settlement methods paint the same cards face up, with the
// winning card moved to the end.
constexpr int kHandTag = 1;
// Discards 0 to 9 form the first row; from the tenth index on they continue in a second row.
constexpr int kOutPerRow = 10;

KQMJ::CGameLogic& logic()
{
    // The one card logic of the process (a second instance trips the singleton's check).
    return KQMJ::CGameLogic::Instance();
}

engine::Point userPoint(engine::Node* pNode, const char* kKey)
{
    return utility::parsePoint(WidgetFun::getWidgetUserInfo(pNode, kKey));
}

int userInt(engine::Node* pNode, const char* kKey)
{
    return utility::parseInt(WidgetFun::getWidgetUserInfo(pNode, kKey));
}

float userFloat(engine::Node* pNode, const char* kKey)
{
    return utility::parseFloat(WidgetFun::getWidgetUserInfo(pNode, kKey));
}

// Compares whole values, not bits, so a code that combines several actions does not count as a
// gang. The answer decides between three and four drawn cards and between the two ways
// setOperateResoult updates the hand.
bool isGangKind(uint32_t kind)
{
    return kind == ACT_GANG || kind == ACT_BU || kind == ACT_CS_GANG;
}

} // namespace

// For a taken card 0x03 the results are 4,3,5 for left, 2,3,4 for center and 1,3,2 for any other
// kind, which is treated as right. Just the first three entries are written, so a caller with a
// fourth entry keeps it.
void KQMJPlayer::getChiShowCards(uint32_t kind, int card, int out[3])
{
    if (kind == ACT_CHI_LEFT) {
        out[0] = card + 1, out[1] = card, out[2] = card + 2;
    } else if (kind == ACT_CHI_CENTER) {
        out[0] = card - 1, out[1] = card, out[2] = card + 1;
    } else {
        out[0] = card - 2, out[1] = card, out[2] = card - 1;
    }
}

// The high four bits are the colour and the low four the value: 0x15 gives 1 + 1 and 5, hence
// prefix + "25.png". Zero and the -1 used for concealed cards both give the face-down picture.
std::string KQMJPlayer::getCardImagicFile(const std::string& kPrefix, int nCard)
{
    if (nCard <= 0)
        return kPrefix + "00.png";
    return kPrefix + std::to_string((nCard >> 4) + 1) + std::to_string(nCard & 0x0F) + ".png";
}

void KQMJPlayer::setCardImagic(engine::Node* pNode, int nCard, const std::string& kPrefix)
{
    WidgetFun::setImagic(pNode, getCardImagicFile(kPrefix, nCard), false);
}

// --- Model -------------------------------------------------------------------------------------

void KQMJPlayer::setHandCard(const uint8_t* pCard, int iCount)
{
    // Copies MAX_COUNT bytes whatever iCount says, so the caller's buffer must be that long even
    // for a short hand. Sorting covers just the counted part.
    std::memcpy(m_kHandCardData, pCard, MAX_COUNT);
    m_kHandCardCout = static_cast<uint8_t>(std::clamp(iCount, 0, static_cast<int>(MAX_COUNT)));
    logic().SortCardList(m_kHandCardData, m_kHandCardCout);
}

void KQMJPlayer::setWeaveItem(const CMD_WeaveItem* pWeave, int iCount)
{
    // The count is clamped first because it also bounds the copy; entries beyond it keep old data
    // that the count hides.
    m_kWeaveCount = static_cast<uint8_t>(std::clamp(iCount, 0, static_cast<int>(MAX_WEAVE)));
    std::copy_n(pWeave, m_kWeaveCount, m_kWeaveItemArray);
}

// The slot follows from the groups: with a MAX_COUNT of 14 and one group it is 14 - 1 - 3 = 10,
// and the count becomes 11. The hand is not sorted here, so the drawn card stays last, where
// showHandCard sets it apart.
void KQMJPlayer::addNewInCard(uint8_t nCard)
{
    // The drawn card's slot; a hand that already holds it (a self-drawn win) keeps its count.
    const int iSlot = MAX_COUNT - 1 - 3 * m_kWeaveCount;
    if (iSlot < 0 || m_kHandCardCout > iSlot + 1) {
        FV_ASSERT_FAILED("addNewInCard: the hand is full");
        return;
    }
    m_kHandCardCout = static_cast<uint8_t>(iSlot + 1);
    m_kHandCardData[iSlot] = nCard;
}

// Reads the slot without checking the count, so it gives 0 when no card was drawn only because
// removeOneHandCard and defaultState zero the places they free.
uint8_t KQMJPlayer::getNewInCard() const
{
    const int iSlot = MAX_COUNT - 1 - 3 * m_kWeaveCount;
    return iSlot >= 0 ? m_kHandCardData[iSlot] : 0;
}

// Removes a single copy and closes the gap, keeping the order of the rest. On the local seat a
// card that is not found changes nothing, while another view gives up its last card instead.
void KQMJPlayer::removeOneHandCard(uint8_t nCard)
{
    uint8_t* pEnd = m_kHandCardData + m_kHandCardCout;
    uint8_t* pFound = std::find(m_kHandCardData, pEnd, nCard);
    // Another seat's hand is face down (zeros or placeholders): the count is what matters there.
    if (pFound == pEnd && m_iIdex != 0 && m_kHandCardCout > 0)
        pFound = pEnd - 1;
    if (pFound == pEnd)
        return;
    std::copy(pFound + 1, pEnd, pFound);
    --m_kHandCardCout;
    m_kHandCardData[m_kHandCardCout] = 0;
}

void KQMJPlayer::appendWeave(const CMD_WeaveItem& kWeave)
{
    if (m_kWeaveCount >= MAX_WEAVE) {
        FV_ASSERT_FAILED("setOperateResoult: four groups already");
        return;
    }
    m_kWeaveItemArray[m_kWeaveCount++] = kWeave;
}

// Applies a server action in a fixed order: animation, groups, hand cards, hand count, redraw. The
// group must be added before the count is set, because the count is computed from m_kWeaveCount.
void KQMJPlayer::setOperateResoult(const CMD_S_OperateResult* pResult)
{
    const uint32_t code = pResult->operateCode;
    const uint8_t card = pResult->operateCard;
    if (code == ACT_PENG)
        runAniPeng();
    else if (code & ACT_CHI_ANY)
        runAniChi();
    else if (code == ACT_GANG || code == ACT_CS_GANG)
        runAniAnGang();
    else if (code == ACT_BU)
        runAniBu();

    if (code == 0)
        return;
    if (!isGangKind(code)) {
        appendWeave({ code, card, 1, pResult->provideChair });
        // The default suits a peng, where two copies leave the hand and the third comes from the
        // provider. A chi removes the two neighbours instead: a left chi on 3 removes 4 and 5, a
        // center one 2 and 4, a right one 2 and 1.
        uint8_t kRemove[2] = { card, card };
        if (code == ACT_CHI_LEFT)
            kRemove[0] = card + 1, kRemove[1] = card + 2;
        else if (code == ACT_CHI_CENTER)
            kRemove[0] = card - 1, kRemove[1] = card + 1;
        else if (code == ACT_CHI_RIGHT)
            kRemove[0] = card - 1, kRemove[1] = card - 2;
        removeOneHandCard(kRemove[0]);
        removeOneHandCard(kRemove[1]);
        // After a peng or chi the seat still owes a discard, so it holds a full hand less its
        // groups: 14 - 3 = 11 with one group, the same as 13 cards less the two just used.
        m_kHandCardCout = static_cast<uint8_t>(std::max(0, MAX_COUNT - 3 * m_kWeaveCount));
    } else {
        CMD_WeaveItem* pPeng = std::find_if(m_kWeaveItemArray, m_kWeaveItemArray + m_kWeaveCount,
            [card](const CMD_WeaveItem& w) { return w.weaveKind == ACT_PENG && w.centerCard == card; });
        // A peng of the same card is upgraded where it stands, which leaves the group count
        // unchanged. Otherwise the gang becomes a new group, public only if another chair provided
        // the card.
        if (pPeng != m_kWeaveItemArray + m_kWeaveCount) {
            pPeng->weaveKind = code;
            pPeng->isPublic = 1;
            pPeng->provideChair = pResult->provideChair;
        } else {
            appendWeave({ code, card, static_cast<uint8_t>(pResult->operateChair != pResult->provideChair),
                pResult->provideChair });
        }
        // Takes out every copy still in the hand, be it the one that joins a peng or the four of a
        // concealed gang. A face-down hand may hold no match at all; its size is then corrected by
        // the count below.
        while (std::find(m_kHandCardData, m_kHandCardData + m_kHandCardCout, card) != m_kHandCardData + m_kHandCardCout)
            removeOneHandCard(card);
        // One less than after a peng, since a gang leaves the seat waiting for a card: with one
        // group and a MAX_COUNT of 14 this is 10, and the next addNewInCard fills slot 10.
        m_kHandCardCout = static_cast<uint8_t>(std::max(0, MAX_COUNT - 1 - 3 * m_kWeaveCount));
    }
    showHandCard();
}

bool KQMJPlayer::isGangTing(uint8_t) const
{
    uint8_t kIndex[MAX_INDEX] {};
    logic().SwitchToCardIndex(m_kHandCardData, m_kHandCardCout, kIndex);
    tagWeaveItem kWeaves[MAX_WEAVE] {};
    // A raw byte copy between two struct types, so CMD_WeaveItem and tagWeaveItem must keep the
    // same layout. showTingCard depends on this too.
    std::memcpy(kWeaves, m_kWeaveItemArray, sizeof(CMD_WeaveItem) * m_kWeaveCount);
    return logic().isGangTingCS(kIndex, kWeaves, m_kWeaveCount);
}

// --- Drawing -----------------------------------------------------------------------------------

std::vector<engine::Node*> KQMJPlayer::handCardNodes() const
{
    std::vector<engine::Node*> kNodes;
    engine::Node* pCardNode = WidgetFun::getChildWidget(m_pSeatNode, "CardNode1");
    if (!pCardNode)
        return kNodes;
    // Group widgets share this parent but are not given the tag here, so entry i of the result
    // stands for hand card i and not for child i.
    for (engine::Node* pChild : pCardNode->get_children()) {
        if (pChild->tag() == kHandTag)
            kNodes.push_back(pChild);
    }
    return kNodes;
}

void KQMJPlayer::showHandCard()
{
    showHandCard(m_kWeaveItemArray, m_kWeaveCount, m_kHandCardData, m_kHandCardCout);
    // The redraw has created fresh, untinted nodes, so the grey state has to be painted on again.
    setHasCSGang();
}

engine::Node* KQMJPlayer::createWeaveNode(
    engine::Node* pParent, const CMD_WeaveItem& kWeave, int iZ, const engine::Point& kPos)
{
    // The view index chooses the widget skin, which is why showJieSuanCard changes m_iIdex for a
    // while before calling this.
    const std::string v = std::to_string(m_iIdex);
    const bool bGang = isGangKind(kWeave.weaveKind);
    engine::Node* pWeave = WidgetManager::Instance().createWidget((bGang ? "KQMJ_GANG_" : "KQMJ_PENG_") + v, pParent);
    pWeave->set_local_z_order(iZ);
    pWeave->set_position(kPos);
    const std::string kPrefix = WidgetFun::getWidgetUserInfo(pWeave, "Imagic");
    const int card = kWeave.isPublic ? kWeave.centerCard : -1;
    // In a concealed gang the first three cards get -1 and are drawn face down, while the fourth
    // shows which card it is. A public gang shows all four.
    int kCards[4] = { card, card, card, kWeave.centerCard };
    // Replaces the first three entries with the run; without this a chi would be drawn as three
    // equal cards.
    if (kWeave.weaveKind & ACT_CHI_ANY)
        getChiShowCards(kWeave.weaveKind, card, kCards);
    for (int k = 0; k < (bGang ? 4 : 3); ++k)
        setCardImagic(WidgetFun::getChildWidget(pWeave, "Card" + std::to_string(k)), kCards[k], kPrefix);
    return pWeave;
}

void KQMJPlayer::showHandCard(const CMD_WeaveItem* pWeave, int iWeaveCount, const uint8_t* pHandCard, int iHandCount)
{
    iWeaveCount = std::clamp(iWeaveCount, 0, static_cast<int>(MAX_WEAVE));
    iHandCount = std::clamp(iHandCount, 0, static_cast<int>(MAX_COUNT));
    // A group counts as three cards even when it is a gang. With a MAX_COUNT of 14, one group and
    // 11 cards make 14, so the last card is a new one; with 10 cards there is none.
    const bool bHasNew = iWeaveCount * 3 + iHandCount == MAX_COUNT;
    engine::Node* pCardNode = WidgetFun::getChildWidget(m_pSeatNode, "CardNode1");
    engine::Node* pPosNode = WidgetFun::getChildWidget(m_pSeatNode, "HandPosNode");
    // Checked before the old children are removed, so a layout lacking either node keeps what it
    // shows.
    if (!pCardNode || !pPosNode)
        return;
    pCardNode->remove_all_children();
    const int iAddOder = userInt(pPosNode, "AddOder");
    const engine::Point kHandAdd = userPoint(pPosNode, "HandAddPos");
    const engine::Point kWeaveAdd = userPoint(pPosNode, "WeaveAddPos");
    const engine::Point kNewInAdd = userPoint(pPosNode, "NewInAddPos");
    engine::Point kPos = pPosNode->position();
    // Moves the start of the row by 6 units for each group not yet made: 24 with no groups, 0 with
    // four. View 1 shifts up and view 3 down by that amount.
    const float fShift = static_cast<float>((4 - iWeaveCount) * 6);
    if (m_iIdex == 1)
        kPos.y += fShift;
    else if (m_iIdex == 3)
        kPos.y -= fShift;
    int iZ = 0;
    for (int i = 0; i < iWeaveCount; ++i) {
        createWeaveNode(pCardNode, pWeave[i], iZ, kPos);
        kPos += kWeaveAdd * 3;
        iZ += iAddOder;
    }
    const bool bOpen = m_bGameRecord || m_bMingPai;
    const std::string kSkin = "KQMJ_HAND_" + std::to_string(m_iIdex);
    for (int j = 0; j < iHandCount; ++j) {
        engine::Node* pCard = WidgetManager::Instance().createWidget(kSkin, pCardNode);
        pCard->set_tag(kHandTag);
        pCard->set_local_z_order(iZ);
        pCard->set_position(kPos);
        // The local seat always shows its faces. Other views get a face and the smaller or larger
        // "HuScale" only in a replay or an open hand; otherwise the picture the widget was created
        // with stays, and the card values are not used.
        if (m_iIdex == 0) {
            setCardImagic(pCard, pHandCard[j], WidgetFun::getWidgetUserInfo(pCard, "Imagic"));
        } else if (bOpen) {
            setCardImagic(pCard, pHandCard[j], WidgetFun::getWidgetUserInfo(pCard, "MingImagic"));
            pCard->set_scale(userFloat(pCard, "HuScale"));
        }
        // The wider step is taken after the last card but one, which sets the final card apart:
        // with 14 cards that is after j = 12.
        kPos += (bHasNew && j == iHandCount - 2) ? kNewInAdd : kHandAdd;
        iZ += iAddOder;
    }
}

// Appends a discard to the widgets and to the model together and makes it the seat's last discard.
// Returns null without changing either when a layout node is missing or 60 cards are already out.
engine::Node* KQMJPlayer::addHandOutCard(uint8_t nCard)
{
    engine::Node* pOutNode = WidgetFun::getChildWidget(m_pSeatNode, "CardNode2");
    engine::Node* pPosNode = WidgetFun::getChildWidget(m_pSeatNode, "OutPosNode");
    if (!pOutNode || !pPosNode)
        return nullptr;
    if (m_kOutCardList.size() >= 60) {
        FV_ASSERT_FAILED("addHandOutCard: the discard row is full");
        return nullptr;
    }
    const int n = static_cast<int>(m_kOutCardList.size());
    engine::Point kPos = pPosNode->position();
    const engine::Point kOutAdd = userPoint(pPosNode, "OutAddPos");
    // Card 3 lies three steps from the start. Card 12 lies two steps along the second row, which
    // begins at "NextAddPos"; that row then runs on without another break.
    if (n < kOutPerRow)
        kPos += kOutAdd * static_cast<float>(n);
    else
        kPos += kOutAdd * static_cast<float>(n - kOutPerRow) + userPoint(pPosNode, "NextAddPos");
    engine::Node* pCard = WidgetManager::Instance().createWidget("KQMJ_OUT_" + std::to_string(m_iIdex), pOutNode);
    pCard->set_local_z_order(n * userInt(pPosNode, "AddOder"));
    pCard->set_position(kPos);
    setCardImagic(pCard, nCard, WidgetFun::getWidgetUserInfo(pCard, "Imagic"));
    m_pHandOutCard = pCard;
    m_kOutCardList.push_back({ pCard, nCard });
    return pCard;
}

// Takes back the newest discard, and only if its value matches; any other request is ignored. Both
// stored pointers are dropped before the node leaves its parent, as that may destroy it. The
// last-discard pointer becomes null and does not fall back to the card before.
void KQMJPlayer::removeHandOutCard(uint8_t nCard)
{
    if (m_kOutCardList.empty() || m_kOutCardList.back().nCardDarw != nCard)
        return;
    engine::Node* pNode = m_kOutCardList.back().pCardNode;
    m_kOutCardList.pop_back();
    if (m_pHandOutCard == pNode)
        m_pHandOutCard = nullptr;
    pNode->remove_from_parent();
}

// The discard is added first because setActOutCard takes its anchor and position from
// m_pHandOutCard. The new card starts hidden and its "OutAni" action is run at once.
void KQMJPlayer::sendOutCard(uint8_t nCard)
{
    if (engine::Node* pCard = addHandOutCard(nCard)) {
        pCard->set_visible(false);
        WidgetFun::runWidgetAction(pCard, "OutAni");
    }
    setActOutCard(nCard, true);
}

// Ends the display of the current discard through the negative-card path. The card itself stays in
// the discard row and in m_kOutCardList.
void KQMJPlayer::clearActOutCard()
{
    m_pHandOutCard = nullptr;
    setActOutCard(-1, false);
}

// A negative card hides the big card and stops the pointer, with no sound and no redraw. Zero
// still counts as a card and is drawn face down.
void KQMJPlayer::setActOutCard(int nCard, bool bFromHand)
{
    engine::Node* pBig = WidgetFun::getChildWidget(m_pSeatNode, "BigOutNode");
    WidgetFun::setVisible(pBig, nCard >= 0);
    if (nCard < 0) {
        WidgetFun::runWidgetAction(m_pSeatNode, "MJPoint", "End");
        return;
    }
    setCardImagic(pBig, nCard, WidgetFun::getWidgetUserInfo(pBig, "Imagic"));
    if (m_pHandOutCard) {
        pBig->set_anchor_point(m_pHandOutCard->anchor_point());
        const engine::Point kPos = m_pHandOutCard->position();
        // The target is stored as two whole numbers, so 120.7 and 45.2 become "120 45". It is
        // written before "Start" so that the action begins with the position of this discard, not
        // the last one.
        WidgetFun::setWidgetUserInfo(pBig, "OutHandPos",
            std::to_string(static_cast<int>(kPos.x)) + " " + std::to_string(static_cast<int>(kPos.y)));
        WidgetFun::runWidgetAction(pBig, "Start");
        showMJPoint();
    }
    KQMJSoundFun::playCardByGender(GetGender(), static_cast<uint8_t>(nCard));
    if (bFromHand) {
        // After the removal the hand is sorted again, which moves a freshly drawn card from the
        // end into its place. With bFromHand false the hand is redrawn unchanged.
        removeOneHandCard(static_cast<uint8_t>(nCard));
        logic().SortCardList(m_kHandCardData, m_kHandCardCout);
    }
    showHandCard();
}

void KQMJPlayer::showMJPoint()
{
    if (!m_pHandOutCard)
        return;
    engine::Node* pPoint = WidgetFun::getChildWidget(m_pSeatNode, "MJPoint");
    WidgetFun::setPos(pPoint, m_pHandOutCard->position());
    WidgetFun::runWidgetAction(pPoint, "Start");
}

void KQMJPlayer::showCard()
{
    showCard(m_kHandCardData, m_kHandCardCout);
}

// Repaints the hand widgets that are already there and creates none, so the hand must have been
// drawn first. Widgets beyond the number of cards are shown face down.
void KQMJPlayer::showCard(const uint8_t* pCard, int iCount)
{
    iCount = std::clamp(iCount, 0, static_cast<int>(MAX_COUNT));
    std::vector<uint8_t> kCards(pCard, pCard + iCount);
    if (m_kChiHuCard) {
        // Moves one copy of the winning card to the end so that it lands on the last widget:
        // 2,3,3,4 won on 3 becomes 2,3,4,3. A card that is not in the list is not added.
        auto it = std::find(kCards.begin(), kCards.end(), m_kChiHuCard);
        if (it != kCards.end()) {
            kCards.erase(it);
            kCards.push_back(m_kChiHuCard);
        }
    }
    const std::vector<engine::Node*> kNodes = handCardNodes();
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const int card = i < kCards.size() ? kCards[i] : 0;
        setCardImagic(kNodes[i], card, WidgetFun::getWidgetUserInfo(kNodes[i], "MingImagic"));
        kNodes[i]->set_scale(userFloat(kNodes[i], "HuScale"));
    }
}

void KQMJPlayer::showHuPai(bool bSelfDrawn)
{
    const std::vector<engine::Node*> kNodes = handCardNodes();
    for (engine::Node* pNode : kNodes) {
        pNode->set_scale(userFloat(pNode, "HuScale"));
        setCardImagic(pNode, 0, WidgetFun::getWidgetUserInfo(pNode, "MingImagic"));
    }
    // A self-drawn win keeps the whole hand face down. Otherwise the last hand card of the model
    // is turned up on the last widget, which requires both lists to be non-empty.
    if (!bSelfDrawn && !kNodes.empty() && m_kHandCardCout > 0) {
        engine::Node* pLast = kNodes.back();
        setCardImagic(pLast, m_kHandCardData[m_kHandCardCout - 1], WidgetFun::getWidgetUserInfo(pLast, "MingImagic"));
    }
}

void KQMJPlayer::showJieSuanCard(
    engine::Node* pCardNode, const CMD_WeaveItem* pWeave, int iWeaveCount, const uint8_t* pHandCard, int iHandCount)
{
    if (!pCardNode)
        return;
    iWeaveCount = std::clamp(iWeaveCount, 0, static_cast<int>(MAX_WEAVE));
    iHandCount = std::clamp(iHandCount, 0, static_cast<int>(MAX_COUNT));
    pCardNode->remove_all_children();
    // Children are placed in the row's own space, which starts at its origin.
    engine::Point kPos {};
    const int iAddOder = userInt(pCardNode, "AddOder");
    const engine::Point kAdd = userPoint(pCardNode, "JieSuanAddPos");
    const engine::Point kGap = userPoint(pCardNode, "JieSuanWeaveGap");
    const engine::Point kChiHuPos = userPoint(pCardNode, "JieSuanChiHuPos");
    const int iSavedIdex = m_iIdex;
    m_iIdex = 0; // the settlement rows use the local seat's card widgets
    int iZ = 0;
    for (int i = 0; i < iWeaveCount; ++i) {
        createWeaveNode(pCardNode, pWeave[i], iZ, kPos);
        // Each group takes three card steps plus a gap that separates it from what follows.
        kPos += kAdd * 3 + kGap;
        iZ += iAddOder;
    }
    // Put back before the hand is drawn; the loop above has no early exit, so the seat cannot keep
    // the borrowed index.
    m_iIdex = iSavedIdex;
    bool bSkipped = false;
    for (int j = 0; j < iHandCount; ++j) {
        // Leaves out just the first copy of the winning card, so further copies remain in the row.
        // With 2,3,3 won on 3 the row shows 2,3 and the other 3 follows at the end.
        if (!bSkipped && m_kChiHuCard && pHandCard[j] == m_kChiHuCard) {
            bSkipped = true;
            continue;
        }
        engine::Node* pCard = WidgetManager::Instance().createWidget("KQMJ_HAND_0", pCardNode);
        pCard->set_tag(kHandTag);
        pCard->set_local_z_order(iZ);
        pCard->set_position(kPos);
        setCardImagic(pCard, pHandCard[j], WidgetFun::getWidgetUserInfo(pCard, "MingImagic"));
        kPos += kAdd;
        iZ += iAddOder;
    }
    // The winning card is drawn last, with an extra offset from the next free place. If the hand
    // did not contain it, nothing is set apart.
    if (bSkipped) {
        engine::Node* pCard = WidgetManager::Instance().createWidget("KQMJ_HAND_0", pCardNode);
        pCard->set_tag(kHandTag);
        pCard->set_local_z_order(iZ);
        pCard->set_position(kPos + kChiHuPos);
        setCardImagic(pCard, m_kChiHuCard, WidgetFun::getWidgetUserInfo(pCard, "MingImagic"));
    }
}

void KQMJPlayer::showTingCard()
{
    // The hint belongs to the local seat; the other views return before any hand is evaluated.
    if (m_iIdex != 0)
        return;
    uint8_t kIndex[MAX_INDEX] {};
    logic().SwitchToCardIndex(m_kHandCardData, m_kHandCardCout, kIndex);
    tagWeaveItem kWeaves[MAX_WEAVE] {};
    std::memcpy(kWeaves, m_kWeaveItemArray, sizeof(CMD_WeaveItem) * m_kWeaveCount);
    std::vector<uint8_t> kTing;
    logic().getTingCardHZ(kIndex, kWeaves, m_kWeaveCount, kTing);
    engine::Node* pTing = WidgetFun::getChildWidget(m_pSeatNode, "TingNode");
    // Hiding the node is enough here, because the next non-empty result clears the old cards
    // before drawing.
    if (kTing.empty()) {
        WidgetFun::setVisible(pTing, false);
        return;
    }
    WidgetFun::setVisible(pTing, true);
    showTingCard(pTing, kTing);
}

void KQMJPlayer::showTingCard(engine::Node* pNode, const std::vector<uint8_t>& kCards)
{
    engine::Node* pCards = WidgetFun::getChildWidget(pNode, "TingCardNode");
    if (!pCards)
        return;
    pCards->remove_all_children();
    engine::Point kPos = userPoint(pNode, "TimgStartPos");
    const engine::Point kAdd = userPoint(pNode, "TingAddPos");
    for (std::size_t i = 0; i < kCards.size(); ++i) {
        engine::Node* pCard = WidgetManager::Instance().createWidget("KQMJ_HAND_0", pCards);
        // The tag is the same as for hand cards, but these sit under "TingCardNode", so
        // handCardNodes does not pick them up.
        pCard->set_tag(kHandTag);
        pCard->set_local_z_order(static_cast<int>(i));
        pCard->set_position(kPos);
        setCardImagic(pCard, kCards[i], WidgetFun::getWidgetUserInfo(pCard, "Imagic"));
        kPos += kAdd;
    }
    const engine::Size kCell = utility::parseSize(WidgetFun::getWidgetUserInfo(pNode, "CellSize"));
    // The background is two cells wider than the cards: three cards give a width of five cells.
    WidgetFun::set9Size(pNode, "TingBg", { kCell.width * static_cast<float>(kCards.size() + 2), kCell.height });
}

// Does nothing unless both cards are known. Without bDiscard the pair stays on show until
// something else hides it, such as defaultState. With bDiscard both go to the discard row in
// order, leaving the second as the last discard, and the hand model is not changed.
void KQMJPlayer::showCSGangCard(uint8_t nCard1, uint8_t nCard2, bool bDiscard)
{
    if (nCard1 == 0 || nCard2 == 0)
        return;
    engine::Node* pBg = WidgetFun::getChildWidget(m_pSeatNode, "CSGangCardBg");
    WidgetFun::setVisible(pBg, true);
    for (auto [kName, nCard] : { std::pair { "CSGangCard1", nCard1 }, std::pair { "CSGangCard2", nCard2 } }) {
        engine::Node* pCard = WidgetFun::getChildWidget(pBg, kName);
        setCardImagic(pCard, nCard, WidgetFun::getWidgetUserInfo(pCard, "Imagic"));
    }
    if (!bDiscard)
        return;
    for (uint8_t nCard : { nCard1, nCard2 }) {
        if (engine::Node* pOut = addHandOutCard(nCard)) {
            pOut->set_visible(false);
            WidgetFun::runWidgetAction(pOut, "OutAni");
        }
    }
    WidgetFun::runWidgetAction(pBg, "HideAni");
}

void KQMJPlayer::blackAllHandCard(bool bGrey)
{
    const engine::Color3B kColour = bGrey ? engine::Color3B { 128, 128, 128 } : engine::Color3B { 255, 255, 255 };
    for (engine::Node* pNode : handCardNodes())
        pNode->set_color(kColour);
}

// Stores the flag and tints the cards now on show. The overload without a parameter repaints from
// the stored flag, which showHandCard needs after each rebuild.
void KQMJPlayer::setHasCSGang(bool bValue)
{
    m_bHasCSGang = bValue;
    blackAllHandCard(bValue);
}

void KQMJPlayer::setHasCSGang()
{
    blackAllHandCard(m_bHasCSGang);
}

// --- Touch -------------------------------------------------------------------------------------

engine::Node* KQMJPlayer::getTouchCardNode(const engine::Point& kWorldPoint) const
{
    // The cards are tested in hand order and the first hit wins, so where two overlap the earlier
    // one is chosen.
    for (engine::Node* pNode : handCardNodes()) {
        if (WidgetFun::isSpriteTouched(pNode, kWorldPoint))
            return pNode;
    }
    return nullptr;
}

// Finds the node's place in the hand and reads the model at that index. A null, stale or foreign
// node, or one beyond the hand count, gives 0, which callers can treat as no card.
uint8_t KQMJPlayer::getTouchCardVlaue(engine::Node* pNode) const
{
    const std::vector<engine::Node*> kNodes = handCardNodes();
    auto it = std::find(kNodes.begin(), kNodes.end(), pNode);
    if (it == kNodes.end())
        return 0;
    const auto i = static_cast<std::size_t>(it - kNodes.begin());
    return i < m_kHandCardCout ? m_kHandCardData[i] : 0;
}

// Toggles between the two heights. The exact comparison works because the heights are set from the
// same constants; a card at any other height, for instance part way through a drag, returns to
// rest.
void KQMJPlayer::ClickCard(engine::Node* pNode)
{
    pNode->set_position_y(pNode->position_y() == kCardRestY ? kCardRaisedY : kCardRestY);
}

void KQMJPlayer::seatDownCard()
{
    for (engine::Node* pNode : handCardNodes())
        pNode->set_position_y(kCardRestY);
}
