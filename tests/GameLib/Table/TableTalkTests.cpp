// Table talk from the local seat: the phrase list and emoticons made at start-up, a voice message
// by holding the talk button (ended by release or after 8.0 s), phrases, typed text and emoticons.

#include "TableFixture.h"

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "engine/nodes/ui/ListView.h"

using namespace table_test;

namespace {

struct SentTalk {
    KQMJGameScence::TalkKind kind;
    int chair;
    std::string text;
};

class Talk : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        m_table->setTalkSender([this](KQMJGameScence::TalkKind kind, int chair, const std::string& text) {
            m_talk.push_back({ kind, chair, text });
        });
        auto& registry = NativeRegistry::shared();
        registry.register_method("startSoundRecord", "(Ljava/lang/String;)V", [this](const NativeArgs&) {
            ++m_recordings;
            return std::string();
        });
        registry.register_method("stopSoundRecord", "()Ljava/lang/String;",
            [](const NativeArgs&) { return std::string("/rec/1700000000.wav"); });
    }
    void TearDown() override
    {
        NativeRegistry::shared().unregister_method("startSoundRecord", "(Ljava/lang/String;)V");
        NativeRegistry::shared().unregister_method("stopSoundRecord", "()Ljava/lang/String;");
        Table::TearDown();
    }

    void press_begin(const std::string& name)
    {
        engine::Node* node = widget(name);
        WidgetUserInfo* info = WidgetFun::getUserInfo(node);
        for (const auto& entry : WidgetManager::getBeginCallbacks()) {
            if (entry.kName == name)
                entry.kFunction(node, info);
        }
    }

    std::vector<SentTalk> m_talk;
    int m_recordings { 0 };
};

TEST_F(Talk, the_phrase_list_and_the_emoticons_are_made_at_start_up)
{
    engine::ui::ListView* list = WidgetFun::getListViewWidget(m_table.get(), "GameTalkList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->item_count(), 9u);
    engine::Node* fourth = list->items()[3];
    const std::string text = ScriptData<std::string>("GameTalkTxt3").Value();
    EXPECT_EQ(WidgetFun::getText(fourth, "TalkListItemTxt"), text);
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(fourth, "Button_TalkDefine", "Idex"), "3");
    EXPECT_EQ(
        WidgetFun::getWidgetUserInfo(WidgetFun::getChildWidget(widget("BiaoQing1"), "KQMJButton_BiaoQing5"), "File"),
        "GameKQMJ/Talk/EE13.png");
    expect_clean_log();
}

TEST_F(Talk, phrases_typed_text_and_emoticons_go_out_for_the_local_chair)
{
    WidgetFun::setVisible(m_table.get(), "GameTalkPlane", true);
    engine::Node* phrase = WidgetFun::getChildWidget(
        WidgetFun::getListViewWidget(m_table.get(), "GameTalkList")->items()[3], "Button_TalkDefine");
    WidgetManager::Instance().callReleaseCB("Button_TalkDefine", phrase, WidgetFun::getUserInfo(phrase));
    ASSERT_EQ(m_talk.size(), 1u);
    EXPECT_EQ(m_talk[0].kind, KQMJGameScence::TalkKind::Define);
    EXPECT_EQ(m_talk[0].chair, 0);
    // The local player is a woman (gender 0): her fourth phrase.
    EXPECT_EQ(
        m_talk[0].text, "GameKQMJ/sound/putong/woman/fix_msg_4.mp3:" + ScriptData<std::string>("GameTalkTxt3").Value());
    EXPECT_FALSE(visible("GameTalkPlane"));

    WidgetFun::setEditeText(m_table.get(), "GameTalkEdit", "打快点");
    press("Button_Send_TalkStr");
    ASSERT_EQ(m_talk.size(), 2u);
    EXPECT_EQ(m_talk[1].kind, KQMJGameScence::TalkKind::String);
    EXPECT_EQ(m_talk[1].text, "打快点");
    EXPECT_EQ(WidgetFun::getEditeText(m_table.get(), "GameTalkEdit"), "");

    engine::Node* emoticon = WidgetFun::getChildWidget(widget("BiaoQing2"), "KQMJButton_BiaoQing1");
    WidgetManager::Instance().callReleaseCB("KQMJButton_BiaoQing1", emoticon, WidgetFun::getUserInfo(emoticon));
    ASSERT_EQ(m_talk.size(), 3u);
    EXPECT_EQ(m_talk[2].text, "GameKQMJ/Talk/EE17.png");
}

TEST_F(Talk, a_voice_message_is_sent_on_release_or_after_eight_seconds)
{
    press_begin("KQMJButton_Talk");
    EXPECT_TRUE(visible("TalkImagic"));
    EXPECT_EQ(m_recordings, 1);
    press("KQMJButton_Talk");
    EXPECT_FALSE(visible("TalkImagic"));
    ASSERT_EQ(m_talk.size(), 1u);
    EXPECT_EQ(m_talk[0].kind, KQMJGameScence::TalkKind::File);
    EXPECT_EQ(m_talk[0].text, "/rec/1700000000.wav");

    // Held on: the message ends by itself at 8.0 s, and the late release sends nothing more.
    press_begin("KQMJButton_Talk");
    driver().run_frames(8 * 60 - 1);
    EXPECT_EQ(m_talk.size(), 1u);
    driver().run_frames(1);
    EXPECT_EQ(m_talk.size(), 2u);
    EXPECT_FALSE(visible("TalkImagic"));
    press("KQMJButton_Talk");
    EXPECT_EQ(m_talk.size(), 2u);

    // A second press while recording drops the message.
    press_begin("KQMJButton_Talk");
    press_begin("KQMJButton_Talk");
    EXPECT_FALSE(visible("TalkImagic"));
    press("KQMJButton_Talk");
    driver().run_for(9.0f);
    EXPECT_EQ(m_talk.size(), 2u);
}

} // namespace
