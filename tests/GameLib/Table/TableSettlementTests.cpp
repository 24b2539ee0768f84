// The settlement of a hand: the bird animation and its timing under rule bits 11 and 12, one line
// per seat with its texts, the title and mascot, and the buttons that leave the panel.

#include "TableFixture.h"

#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Script/ScriptData.h"

#include <limits>

using namespace table_test;
using namespace KQMJ;

namespace {

std::string script_text(const char* key)
{
    return ScriptData<std::string>(key).Value();
}

// Chair 0 (local, banker) wins self-drawn for 12; the others pay 4 each; three birds.
CMD_S_GameEnd self_drawn_win()
{
    CMD_S_GameEnd end {};
    const int64_t totals[4] = { 12, -4, -4, -4 };
    for (int c = 0; c < 4; ++c) {
        end.totalScore[c] = totals[c];
        end.provideChair[c] = 0;
        end.handCount[c] = 13;
        for (int k = 0; k < 13; ++k)
            end.handCards[c][k] = static_cast<uint8_t>(0x01 + k % 9);
    }
    end.handCount[0] = 14;
    end.handCards[0][13] = 0x35;
    end.huRightC[0] = 0x8;
    end.huRightA[0] = 0x4000;
    end.birdCount = 3;
    end.birdCards[0] = 0x11, end.birdCards[1] = 0x25, end.birdCards[2] = 0x03;
    end.birdHitTotal = 2;
    end.weaveCount[1] = 1;
    end.weaves[1][0] = CMD_WeaveItem { ACT_GANG, 0x06, 0, 1 };
    end.gangScore[1] = 2;
    return end;
}

// The game manager as the table reaches it at a hand's end.
class HandEndManager final : public KQGameManager {
public:
    void OnGameEnd(engine::Node*, float fDelay) override { delay = fDelay; }
    float delay { -1.0f };
};

class Settlement : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        m_manager = std::make_unique<HandEndManager>();
        log().clear(); // the manager's own start-up lines
    }
    void TearDown() override
    {
        m_manager.reset();
        Table::TearDown();
    }
    float hand_end_delay() const { return m_manager->delay; }
    std::unique_ptr<HandEndManager> m_manager;

    // Frames until the panel shows, counted one by one.
    int frames_until_panel_shows()
    {
        for (int frame = 1; frame < 600; ++frame) {
            driver().run_frames(1);
            if (visible("GameJieSuanNode"))
                return frame;
        }
        return -1;
    }

    engine::Node* line(int view) { return widget("GameJieSuanNode:JieSuanInfo" + std::to_string(view)); }
};

TEST_F(Settlement, the_panel_waits_for_the_birds_unless_rule_eleven_is_set)
{
    // Style 1: each bird adds its bomb delay (0.5 s in the pack) and 0.4 s to the 1.0 s start.
    struct Case {
        unsigned int rules;
        float panel_time;
    };
    for (const Case& c : { Case { bit(9), 1.0f + 3 * (0.5f + 0.4f) + 0.01f }, Case { bit(9) | bit(11), 1.01f },
             Case { bit(12), 1.0f + 3 * 0.4f + 0.01f } }) {
        m_table->setOptionRule(c.rules);
        deal_and_draw();
        feed(SUB_S_GAME_END, self_drawn_win());
        EXPECT_FALSE(visible("GameJieSuanNode"));
        EXPECT_NEAR(hand_end_delay(), c.panel_time + 0.5f, 1e-4) << c.rules;
        // A delay action counts from the frame after the one that starts it.
        const int expected = static_cast<int>(std::ceil(c.panel_time * 60.0f - 1e-3f)) + 1;
        EXPECT_EQ(frames_until_panel_shows(), expected) << c.rules;
        EXPECT_FALSE(visible("GameEndNiaoCardAni"));
        press("KQMJButton_JieSuanClose");
        EXPECT_FALSE(visible("GameJieSuanNode"));
    }
}

TEST_F(Settlement, birds_spread_evenly_over_the_row)
{
    deal_and_draw();
    WidgetFun::setWidgetUserInfo(widget("NiaoCardAniNode"), "JieSuanAddPos", "60 0");
    feed(SUB_S_GAME_END, self_drawn_win());
    engine::Node* row = widget("NiaoCardAniNode");
    ASSERT_EQ(row->children_count(), 3u);
    EXPECT_FLOAT_EQ(row->get_children()[0]->position_x(), -190.0f);
    EXPECT_FLOAT_EQ(row->get_children()[1]->position_x(), 0.0f);
    EXPECT_FLOAT_EQ(row->get_children()[2]->position_x(), 190.0f);
    // The birds appear 1.0 s after the end record (counted from the next frame).
    driver().run_frames(60);
    EXPECT_FALSE(visible("GameEndNiaoCardAni"));
    driver().run_frames(2);
    EXPECT_TRUE(visible("GameEndNiaoCardAni"));
    // The settlement's bird row marks the 1/5/9 birds (0x11 and 0x25 here) with a tick.
    engine::Node* birds = widget("JieSuan_CardNiao");
    EXPECT_EQ(birds->children_count(), 3u + 2u);
    expect_clean_log();
}

TEST_F(Settlement, each_line_names_its_scores_wins_birds_gangs_and_rights)
{
    deal_and_draw();
    feed(SUB_S_GAME_END, self_drawn_win());
    EXPECT_EQ(WidgetFun::getText(line(0), "Jiesuan_GoldNum"), "+12");
    EXPECT_EQ(WidgetFun::getText(line(3), "Jiesuan_GoldNum"), "-4");
    EXPECT_EQ(WidgetFun::getText(line(0), "Jiesuan_Nicke"), "我自己");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(line(0), "JieSuan_Hu"));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(line(0), "JieSuan_Zhuang"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(line(3), "JieSuan_Hu"));
    EXPECT_EQ(WidgetFun::getText(line(0), "Jiesuan_HuType"),
        script_text("HU_TYPE_ZIMO") + script_text("ZHONG_NIAO") + "2" + script_text("ZHONG_GE")
            + script_text("HuRight3") + script_text("HuRight11"));
    // Chair 1 sits at view 3: a loser of a self-drawn hand is no discarder; its own concealed gang.
    EXPECT_EQ(WidgetFun::getText(line(3), "Jiesuan_HuType"), script_text("AnGang"));
    EXPECT_EQ(WidgetFun::getText(line(2), "Jiesuan_HuType"), "");
    EXPECT_EQ(WidgetFun::getText(widget("GameJieSuanNode"), "JieSuan_JuShu"), "0");
    // The final hands lie open, in the panel and on the table.
    EXPECT_EQ(WidgetFun::getChildWidget(line(0), "JieSuanCardNode")->children_count(), 14u);
    EXPECT_TRUE(shows(seat(1)->handCardNodes()[0], "_11.png")) << image_of(seat(1)->handCardNodes()[0]);
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_FREE);
}

TEST_F(Settlement, scores_at_the_ends_of_their_range_judge_the_winner_without_wrapping)
{
    deal_and_draw();
    CMD_S_GameEnd end = self_drawn_win();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    end.totalScore[0] = kMax;
    end.scoreAdjust[0] = kMin; // the net past the top: still a win
    end.totalScore[1] = kMin;
    end.scoreAdjust[1] = 1; // past the bottom: still a loss
    end.gangScore[1] = kMax;
    feed(SUB_S_GAME_END, end);
    EXPECT_EQ(WidgetFun::getText(line(0), "Jiesuan_GoldNum"), "+" + std::to_string(kMax));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(line(0), "JieSuan_Hu"));
    EXPECT_EQ(WidgetFun::getText(line(3), "Jiesuan_GoldNum"), std::to_string(kMin));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(line(3), "JieSuan_Hu"));
}

TEST_F(Settlement, texts_of_rights_and_gangs_follow_their_tables)
{
    EXPECT_EQ(m_table->getStringHuRight(0x8 | 0x4000), script_text("HuRight3") + script_text("HuRight11"));
    EXPECT_EQ(m_table->getStringHuRight(0x2000 | 0x1), script_text("HuRight0") + script_text("HuRight18"));
    const CMD_WeaveItem weaves[3] = { { ACT_GANG, 0x01, 0, 2 }, { ACT_BU, 0x02, 1, 2 }, { ACT_CS_GANG, 0x03, 1, 1 } };
    EXPECT_EQ(m_table->getStringGang(2, weaves, 3),
        script_text("AnGang") + script_text("ZiMoMingGang") + script_text("MingGang"));
}

TEST_F(Settlement, the_title_tells_win_lose_draw_or_a_drawn_out_wall)
{
    struct Case {
        int64_t totals[4];
        const char* title;
        const char* npc;
    };
    const Case cases[] = {
        { { 12, -4, -4, -4 }, "Title_Win", "NPC_Smile" },
        { { -6, 6, 0, 0 }, "Title_Lose", "NPC_Cry" },
        { { 0, 6, -6, 0 }, "Title_Ping", "NPC_Smile" },
        { { 0, 0, 0, 0 }, "Title_LiuJu", "NPC_Smile" },
    };
    for (const Case& c : cases) {
        CMD_S_GameEnd end = self_drawn_win();
        std::copy(std::begin(c.totals), std::end(c.totals), end.totalScore);
        feed(SUB_S_GAME_END, end);
        engine::Node* title = widget("JieSuan_Title");
        EXPECT_TRUE(shows(title, WidgetFun::getWidgetUserInfo(title, c.title))) << c.title << image_of(title);
        engine::Node* npc = widget("JieSuan_NPC");
        EXPECT_TRUE(shows(npc, WidgetFun::getWidgetUserInfo(npc, c.npc))) << c.npc;
    }
    EXPECT_EQ(WidgetFun::getText(line(0), "Jiesuan_GoldNum"), "+0");
}

TEST_F(Settlement, play_again_sends_ready_and_resets_the_table)
{
    deal_and_draw();
    feed(SUB_S_GAME_END, self_drawn_win());
    driver().run_for(4.0f);
    ASSERT_TRUE(visible("GameJieSuanNode"));
    press("KQMJButton_JieSuanStart");
    EXPECT_EQ(ready_count(), 1);
    EXPECT_FALSE(visible("GameJieSuanNode"));
    EXPECT_TRUE(self()->handCardNodes().empty());
}

} // namespace
