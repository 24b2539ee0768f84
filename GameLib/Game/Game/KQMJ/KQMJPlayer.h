#pragma once
// One seat at the mahjong table: the model of its hand, groups and discards, and the drawing of
// them on the seat's widget "Player" + view index, with the seat's marks, animations and talk.
//
// Every redraw rebuilds the seat's card widgets from the model (nothing is cached between
// redraws). Hand cards are the tag-1 children of "CardNode1", in creation order, which is the hand
// order. View 0 is always the local player.
//
// The seated user is the user item the game scene base hands over (GamePlayer); a seat without
// one draws as empty.
//
// Section index: model | drawing | seat state | animations and talk | touch.

#include "GameLib/Game/Game/GamePlayer.h"
#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "engine/core/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

class KQMJGameScence;

struct OutCardInfo {
    engine::Node* pCardNode { nullptr }; // child of "CardNode2", owned by it
    uint8_t nCardDarw { 0 };
};

class KQMJPlayer : public GamePlayer, public TimeNode {
public:
    static constexpr float kCardRestY = 70.0f; // a local hand card at rest
    static constexpr float kCardRaisedY = 110.0f; // a picked card
    static constexpr float kCardDiscardY = 210.0f; // dragged above this: discarded

    KQMJPlayer(int iIdex, engine::Node* pSeatNode, KQMJGameScence* pTable);
    ~KQMJPlayer() override;

    int getIdex() const { return m_iIdex; }
    engine::Node* getPlayerNode() const { return m_pSeatNode; }

    // --- Seated user (GamePlayer) ---
    bool hasUserItem() { return getUserItem(false) != nullptr; }
    uint16_t GetChairID() { return hasUserItem() ? GamePlayer::GetChairID() : KQMJ::INVALID_CHAIR; }
    int GetGender() { return GamePlayer::GetGender(); }

    // --- Model ---
    void setHandCard(const uint8_t* pCard, int iCount);
    void setWeaveItem(const CMD_WeaveItem* pWeave, int iCount);
    void addNewInCard(uint8_t nCard);
    uint8_t getNewInCard() const;
    void setOperateResoult(const CMD_S_OperateResult* pResult);
    void setChiHuCard(uint8_t nCard) { m_kChiHuCard = nCard; }
    uint8_t getChiHuCard() const { return m_kChiHuCard; }
    bool isGangTing(uint8_t nCard) const;
    int getHandCount() const { return m_kHandCardCout; }
    const uint8_t* getHandCards() const { return m_kHandCardData; }
    int getWeaveCount() const { return m_kWeaveCount; }
    const CMD_WeaveItem* getWeaves() const { return m_kWeaveItemArray; }
    const std::vector<OutCardInfo>& getOutCards() const { return m_kOutCardList; }
    engine::Node* getLastOutCard() const { return m_pHandOutCard; }

    // --- Drawing ---
    void showHandCard();
    void showHandCard(const CMD_WeaveItem* pWeave, int iWeaveCount, const uint8_t* pHandCard, int iHandCount);
    engine::Node* addHandOutCard(uint8_t nCard);
    void removeHandOutCard(uint8_t nCard);
    void sendOutCard(uint8_t nCard);
    void setActOutCard(int nCard, bool bFromHand);
    void clearActOutCard();
    void showMJPoint();
    void showCard();
    void showCard(const uint8_t* pCard, int iCount);
    void showHuPai(bool bSelfDrawn);
    void showJieSuanCard(engine::Node* pCardNode, const CMD_WeaveItem* pWeave, int iWeaveCount,
        const uint8_t* pHandCard, int iHandCount);
    void showTingCard();
    void showTingCard(engine::Node* pNode, const std::vector<uint8_t>& kCards);
    void showCSGangCard(uint8_t nCard1, uint8_t nCard2, bool bDiscard);
    void blackAllHandCard(bool bGrey);
    void setHasCSGang(bool bValue);
    void setHasCSGang();
    bool getHasCSGang() const { return m_bHasCSGang; }
    void setMingPai(bool bValue) { m_bMingPai = bValue; }
    void setGameRecord(bool bValue) { m_bGameRecord = bValue; }
    // Master panel: the hand the server reveals for this seat (at most 14 cards, unsorted).
    void setHandCard_EX(const std::vector<uint8_t>& kCards);
    // Takes this seat's entry (by chair) of the revealed hands; a seat without one keeps its hand.
    void setMaskHandCard(const std::vector<KQMJ::MasterHandCardInfo>& kHands);
    bool getMingPai() const { return m_bMingPai; }

    // "prefix + (colour + 1) + value + .png"; prefix + "00.png" for a face-down card (0 or less).
    static std::string getCardImagicFile(const std::string& kPrefix, int nCard);
    static void setCardImagic(engine::Node* pNode, int nCard, const std::string& kPrefix);
    // The three cards of a chi of that kind on the taken card, the taken card in the middle.
    static void getChiShowCards(uint32_t dwKind, int nCard, int kOut[3]);

    // --- Seat state ---
    void defaultState();
    void startGame();
    void startGameNoTime();
    void EndGame();
    void PlayerEnter() override;
    void PlayerLeave() override;
    void upPlayerInfo() override;
    // A replay seat: the recorded nickname, no score.
    void setRecordName(const std::string& kName);
    void upPlayerState() override;
    void setZhuang();
    void showFangZhu(bool bShow);
    void setTuoGuan(bool bShow);
    void showEffect(const std::string& kKey);
    void showStatusImagic(const std::string& kKey);
    void showXiaoHu(uint32_t dwRights);

    // --- Animations and talk ---
    void runAniPeng();
    void runAniChi();
    void runAniAnGang();
    void runAniBu();
    void runAniDianPao();
    void runAniZiMo();
    void runAniXiaoHu(uint32_t dwRights);
    // A talk record from this seat's user (the base has checked it).
    void showTalkState(CMD_GR_C_TableTalk* pNetInfo) override;
    // type 0 voice, 2 phrase "sound:text", 3 emoticon (an image path)
    void showTalkState(int iType, const std::string& kText);

    // --- Touch (local seat) ---
    engine::Node* getTouchCardNode(const engine::Point& kWorldPoint) const;
    // The hand card at the node's place among the tag-1 hand children; 0 when not found.
    uint8_t getTouchCardVlaue(engine::Node* pNode) const;
    void ClickCard(engine::Node* pNode);
    void seatDownCard();
    std::vector<engine::Node*> handCardNodes() const;

private:
    void runAnimation(const char* kWord, const char* kImageKey);
    void removeOneHandCard(uint8_t nCard);
    void appendWeave(const CMD_WeaveItem& kWeave);
    engine::Node* createWeaveNode(
        engine::Node* pParent, const CMD_WeaveItem& kWeave, int iZ, const engine::Point& kPos);
    void hideBiaoQing();

    int m_iIdex { 0 };
    engine::Node* m_pSeatNode { nullptr }; // not owned: the table's widget tree
    KQMJGameScence* m_pTable { nullptr }; // not owned

    uint8_t m_kHandCardData[KQMJ::MAX_COUNT] {};
    uint8_t m_kHandCardCout { 0 };
    CMD_WeaveItem m_kWeaveItemArray[KQMJ::MAX_WEAVE] {};
    uint8_t m_kWeaveCount { 0 };
    bool m_bGameRecord { false };
    uint8_t m_kChiHuCard { 0 };
    engine::Node* m_pHandOutCard { nullptr }; // last discard; child of "CardNode2"
    bool m_bMingPai { false };
    std::vector<OutCardInfo> m_kOutCardList;
    bool m_bHasCSGang { false };
};
