// A seat's player card at the table: tapping the head shows the player's pop-up with the ID as the
// room shows it, a profile answer turns names red for players too close together or without a
// location, and during a replay it puts the record player's head image on its seat.

#include "TableFixture.h"

#include "GameLib/Game/Game/GameScencePrompt.h"
#include "GameLib/Game/Widget/WidgetImagicHooks.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"

#include "engine/nodes/ui/Text.h"

#include <filesystem>
#include <fstream>

using namespace table_test;

namespace {

// The lobby's pop-up as the table reaches it: every request is kept.
class PopupPrompt final : public IGameScencePrompt {
public:
    struct Shown {
        std::string name, id, ip, head, gps;
    };
    void ShowTopMsg(const std::string&) override { }
    void ShowTopMsgByScript(const std::string&) override { }
    void showExitQuestion(GameBase*, const std::string&) override { }
    void showDismissQuestion(KQPrivateScenceBase*, const std::string&) override { }
    void GameBackScence() override { }
    void GameBackRecordScence() override { }
    void showIPInfo(const std::string& name, const std::string& id, const std::string& ip, const std::string& head,
        const std::string& gps) override
    {
        shown.push_back({ name, id, ip, head, gps });
    }
    std::vector<Shown> shown;
};

class PlayerCard : public Table {
protected:
    unsigned int rules() const override { return m_rules; }

    void SetUp() override
    {
        Table::SetUp();
        m_saved_prompt = GameScencePrompt::installed();
        GameScencePrompt::install(&m_prompt);
    }
    void TearDown() override
    {
        GameScencePrompt::install(m_saved_prompt);
        Table::TearDown();
    }

    void set_profile(int chair, const char* ip, const char* gps, const char* head = "")
    {
        tagUserInfo* info = user(chair)->GetUserInfo();
        text_field::write(info->szUserIP, ip);
        text_field::write(info->szUserGps, gps);
        text_field::write(info->szHeadHttp, head);
    }
    // The profile answer of a user, as the profile mission hands it over.
    void answer_profile(uint32_t user_id, const char* gps, const char* head = "")
    {
        TAG_UserIndividual profile {};
        profile.dwUserID = user_id;
        text_field::write(profile.szUserGps, gps);
        text_field::write(profile.szHeadHttp, head);
        m_table->onGPAccountInfoHttpIP(&profile);
    }
    engine::Color4B name_colour(int chair)
    {
        auto* text = dynamic_cast<engine::ui::Text*>(
            WidgetFun::getChildWidget(m_table.get(), "Player" + std::to_string(seat(chair)->getIdex()) + ":Name"));
        EXPECT_NE(text, nullptr);
        return text ? text->text_color() : engine::Color4B {};
    }
    void tap_head(int chair) { press("Player" + std::to_string(seat(chair)->getIdex()) + ":ButtonPlayerHeadClick"); }

    unsigned int m_rules { bit(9) };
    PopupPrompt m_prompt;
    IGameScencePrompt* m_saved_prompt { nullptr };
};

TEST_F(PlayerCard, tapping_a_head_shows_that_player_with_the_id_as_the_room_shows_it)
{
    struct Case {
        const char* name;
        unsigned int rules;
        const char* shown_id;
    };
    const Case cases[] = { { "plain", bit(9), "000102" }, { "rule 10", bit(9) | bit(10), "300102" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->setOptionRule(c.rules);
        set_profile(2, "10.0.0.7", "28.19:112.97", "http://127.0.0.1:1/head.png");
        m_prompt.shown.clear();
        tap_head(2);
        ASSERT_EQ(m_prompt.shown.size(), 1u);
        const PopupPrompt::Shown& shown = m_prompt.shown[0];
        EXPECT_EQ(shown.name, "麻将高手");
        EXPECT_EQ(shown.id, c.shown_id);
        EXPECT_EQ(shown.ip, "10.0.0.7");
        EXPECT_EQ(shown.gps, "28.19:112.97");
        EXPECT_EQ(shown.head, "http://127.0.0.1:1/head.png");
    }

    // A user who has left takes the head's user with it: nothing to show.
    m_table->OnEventUserLeave(user(3), false);
    m_prompt.shown.clear();
    tap_head(3);
    EXPECT_TRUE(m_prompt.shown.empty());
    expect_clean_log();
}

TEST_F(PlayerCard, a_profile_answer_under_rule_17_marks_players_too_close_or_without_a_location)
{
    const engine::Color4B red { 255, 0, 0, 255 };
    const engine::Color4B white { 255, 255, 255, 255 };
    set_profile(0, "", "28.1000:112.9000");
    set_profile(1, "", "28.1003:112.9000"); // 0.0003 apart: within 100 m of chair 0
    set_profile(2, "", ""); // no location
    set_profile(3, "", "28.1000:112.9010"); // 0.001 from chair 0: far enough

    // Without the rule the names keep their colour.
    const engine::Color4B before = name_colour(3);
    answer_profile(103, "28.1000:112.9010");
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(name_colour(chair), before) << "chair " << chair;

    m_table->setOptionRule(bit(9) | bit(17));
    answer_profile(103, "28.1000:112.9010");
    EXPECT_EQ(name_colour(0), red);
    EXPECT_EQ(name_colour(1), red);
    EXPECT_EQ(name_colour(2), red);
    EXPECT_EQ(name_colour(3), white);

    // Chair 1 moves away: only the player without a location stays red.
    answer_profile(101, "28.2000:112.9000");
    EXPECT_EQ(name_colour(0), white);
    EXPECT_EQ(name_colour(1), white);
    EXPECT_EQ(name_colour(2), red);
    EXPECT_EQ(name_colour(3), white);

    // A player who leaves is no longer measured against.
    set_profile(3, "", "28.2000:112.9001");
    m_table->OnEventUserLeave(user(2), false);
    answer_profile(103, "28.2000:112.9001");
    EXPECT_EQ(name_colour(1), red);
    EXPECT_EQ(name_colour(3), red);
    EXPECT_EQ(name_colour(0), white);
    expect_clean_log();
}

TEST_F(PlayerCard, during_a_replay_a_profile_answer_puts_the_head_image_on_the_record_players_seat)
{
    // The head image is already kept on the device, so the answer shows it at once.
    const std::string folder = fresh_test_folder();
    engine::Files::shared().set_writable_directory(folder);
    installImagicDownHooks();
    const std::string head = "http://127.0.0.1:1/head/201.png";
    const std::string kept = folder + ImagicDownManager::cacheName(head, 201) + ".png";
    std::filesystem::copy_file(std::string(KQ_SOURCE_DIR) + "/resources/GameKQMJ/head/frame.png", kept);

    KQMJGameRecord record;
    for (uint32_t id : { 200u, 201u, 100u, 203u })
        record.players.push_back({ id, "", "seat", std::vector<unsigned char>(14, 0x01) });
    datastream stream;
    record.StreamValue(stream, true);
    ASSERT_TRUE(m_table->StartRecord(stream));
    // The local user is record player 2, so record player 1 sits at view 1.
    engine::Node* replay_head = WidgetFun::getChildWidget(m_table.get(), "Player1:HeadImagic");
    ASSERT_NE(replay_head, nullptr);
    const std::string before = Table::image_of(replay_head);

    answer_profile(999, "", head.c_str()); // nobody in the record
    EXPECT_EQ(Table::image_of(replay_head), before);
    answer_profile(201, "", head.c_str());
    EXPECT_TRUE(shows(replay_head, ImagicDownManager::cacheName(head, 201) + ".png")) << Table::image_of(replay_head);
    for (int view : { 0, 2, 3 })
        EXPECT_FALSE(shows(WidgetFun::getChildWidget(m_table.get(), "Player" + std::to_string(view) + ":HeadImagic"),
            ImagicDownManager::cacheName(head, 201) + ".png"))
            << "view " << view;

    m_table->Button_GameRecordExit(nullptr, nullptr);
    delete ImagicDownManager::pInstance();
}

} // namespace
