#pragma once
// KQPrivateScenceKQ: the lobby's private-room panels ("Script/KQPrivateScenceKQ.xml"): the
// create panel with its hand-count, rule and base-score choices, and the join pad.
//
// Rule bits (bit n = 1 << n): choosing 2 or 3 clears 1, 2 and 3 first, choosing 1 only toggles
// it; 4, 5, 6 and 18 are one group (choosing one clears the other three first, and exactly one
// of the check marks "Button_GameRule3".."6" shows which); every other rule toggles on its own.
// A created room always carries bit 12. The panel starts with rules 3, 7, 1 and 18 (0x4008A),
// hand-count choice 0 and base score 1.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"

#include <cstdint>

class KQPrivateScenceKQ : public KQPrivateScenceBase, public FvSingleton<KQPrivateScenceKQ> {
public:
    static constexpr const char* kLayoutFile = "Script/KQPrivateScenceKQ.xml";
    static constexpr int kCreateKindID = 310;

    bool init() override;
    void EnterScence() { }
    void hideAll();
    // Hides the open panel; true when one was open.
    bool BackKey();

    void setPlayerCoutIdex(int iIdex);
    void setGameRuleIdex(int iIdex);
    void SetDiFen(std::uint8_t nDiFen);

    void ButtonDiFen1(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonDiFen2(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonDiFen3(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonDiFen5(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonDiFen10(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonDiFen20(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonGameType0(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonGameType1(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_PrivatePlayCout(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void ButtonGameRule(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_Show_Create_Private(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_Show_Join_Private(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_CreateRoom(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_PrivateAgagin(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    // The panels' close buttons.
    void Button_HidePrivate(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    std::uint32_t getPlayRule() const { return m_dwPlayRule; }
    int getPlayCoutIdex() const { return m_iPlayCoutIdex; }
    std::uint32_t getDiFen() const { return m_dwDiFen; }
    std::uint32_t getGameType() const { return m_dwGameType; }

private:
    int m_iPlayCoutIdex { 0 };
    std::uint32_t m_dwDiFen { 1 };
    std::uint32_t m_dwGameType { 0 };
    std::uint32_t m_dwPlayRule { 0 };
};
