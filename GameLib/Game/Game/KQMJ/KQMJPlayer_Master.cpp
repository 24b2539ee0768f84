// The seat's side of the master panel: the hand the server reveals to a master account.
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"

#include <algorithm>

using namespace KQMJ;

void KQMJPlayer::setHandCard_EX(const std::vector<uint8_t>& kCards)
{
    // The server's list is the whole hand; the model holds at most MAX_COUNT cards.
    const std::size_t nCount = std::min<std::size_t>(kCards.size(), MAX_COUNT);
    std::fill(std::begin(m_kHandCardData), std::end(m_kHandCardData), uint8_t { 0 });
    std::copy_n(kCards.begin(), nCount, m_kHandCardData);
    m_kHandCardCout = static_cast<uint8_t>(nCount);
}

void KQMJPlayer::setMaskHandCard(const std::vector<MasterHandCardInfo>& kHands)
{
    const uint16_t wChair = GetChairID();
    if (wChair == INVALID_CHAIR)
        return;
    for (const MasterHandCardInfo& kHand : kHands) {
        if (kHand.chairID == wChair) {
            setHandCard_EX(kHand.cardData);
            return;
        }
    }
}
