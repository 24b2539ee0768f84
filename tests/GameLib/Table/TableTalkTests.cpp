// Table talk from the local seat: the phrase list and emoticons made at start-up, a voice message
// by holding the talk button (ended by release or after 8.0 s), phrases, typed text and emoticons.

#include "TableFixture.h"

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Kernel/kernel/server/CMD_TableTalk.h"
#include "engine/nodes/ui/ListView.h"

#include <fstream>

using namespace table_test;

namespace {

// A talk record as the server received it: the head's type, chair and text, and its size.
struct SentTalk {
    int kind;
    int chair;
    std::string text;
    // Size of the whole payload, head included, so it also counts recording bytes that the text
    // field doesn't hold.
    std::size_t size;
};

// Puts a prepared file in place of the device's recorder: starting only counts, stopping hands
// back the file's path. The tests can then follow a voice message from button to server without a
// microphone.
class Talk : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        m_voice = fresh_test_folder() + "1700000000.wav";
        // Six bytes of header and 500 of filler make 506, the number the voice test expects behind
        // the head.
        std::ofstream(m_voice, std::ios::binary) << "#!AMR\n" + std::string(500, '\x3c');
        auto& registry = NativeRegistry::shared();
        // Both handlers capture this fixture, so they must not stay registered after it is gone;
        // TearDown removes them under the same names and signatures.
        registry.register_method("startSoundRecord", "(Ljava/lang/String;)V", [this](const NativeArgs&) {
            ++m_recordings;
            return std::string();
        });
        registry.register_method(
            "stopSoundRecord", "()Ljava/lang/String;", [this](const NativeArgs&) { return m_voice; });
    }
    void TearDown() override
    {
        NativeRegistry::shared().unregister_method("startSoundRecord", "(Ljava/lang/String;)V");
        NativeRegistry::shared().unregister_method("stopSoundRecord", "()Ljava/lang/String;");
        Table::TearDown();
    }

    // Runs the begin handlers registered under the name, the half of a press that starts a hold.
    // The matching release is sent with press(). A name without a handler does nothing.
    void press_begin(const std::string& name)
    {
        engine::Node* node = widget(name);
        WidgetUserInfo* info = WidgetFun::getUserInfo(node);
        for (const auto& entry : WidgetManager::getBeginCallbacks()) {
            if (entry.kName == name)
                entry.kFunction(node, info);
        }
    }

    // Every talk record the server has received since the fixture's start.
    std::vector<SentTalk> talk()
    {
        // Called for its effect, not its result, before the server's records are read.
        sent();
        std::vector<SentTalk> found;
        for (const auto& r : m_server->received(MDM_GF_FRAME, SUB_GF_TABLE_TALK)) {
            const auto* bytes = reinterpret_cast<const char*>(r.payload.data());
            // The casts to uint8_t keep bytes above 127 from turning negative where char is
            // signed. The text starts after the type and chair bytes.
            found.push_back({ static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                text_field::read(bytes + 2, 128), r.payload.size() });
        }
        return found;
    }

    std::string m_voice;
    int m_recordings { 0 };
};

// Items, their Idex and the GameTalkTxt keys all count from 0, so the fourth phrase is number 3 in
// each. The emoticon numbers run on across the pages: button 5 of page 1 is picture 13, which fits
// eight to a page.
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

// talk() returns everything sent since set-up, so the expected size grows by one with each message
// and the newest is at the end.
TEST_F(Talk, phrases_typed_text_and_emoticons_go_out_for_the_local_chair)
{
    WidgetFun::setVisible(m_table.get(), "GameTalkPlane", true);
    engine::Node* phrase = WidgetFun::getChildWidget(
        WidgetFun::getListViewWidget(m_table.get(), "GameTalkList")->items()[3], "Button_TalkDefine");
    // The sound file counts from 1 where the list counts from 0, so item 3 sends fix_msg_4. Sound
    // and text go out joined by a colon, the form the receiving seat splits again.
    WidgetManager::Instance().callReleaseCB("Button_TalkDefine", phrase, WidgetFun::getUserInfo(phrase));
    ASSERT_EQ(talk().size(), 1u);
    EXPECT_EQ(talk()[0].kind, TALK_TYPE_DEFINE);
    EXPECT_EQ(talk()[0].chair, 0);
    // The local player is a woman (gender 0): her fourth phrase.
    EXPECT_EQ(
        talk()[0].text, "GameKQMJ/sound/putong/woman/fix_msg_4.mp3:" + ScriptData<std::string>("GameTalkTxt3").Value());
    EXPECT_FALSE(visible("GameTalkPlane"));

    WidgetFun::setEditeText(m_table.get(), "GameTalkEdit", "打快点");
    press("Button_Send_TalkStr");
    ASSERT_EQ(talk().size(), 2u);
    EXPECT_EQ(talk()[1].kind, TALK_TYPE_STRING);
    EXPECT_EQ(talk()[1].text, "打快点");
    // The field must be emptied after sending, or the next press would repeat the text.
    EXPECT_EQ(WidgetFun::getEditeText(m_table.get(), "GameTalkEdit"), "");

    engine::Node* emoticon = WidgetFun::getChildWidget(widget("BiaoQing2"), "KQMJButton_BiaoQing1");
    // Button 1 of page 2 is picture 17, following the same numbering: 2 * 8 + 1.
    WidgetManager::Instance().callReleaseCB("KQMJButton_BiaoQing1", emoticon, WidgetFun::getUserInfo(emoticon));
    ASSERT_EQ(talk().size(), 3u);
    EXPECT_EQ(talk()[2].text, "GameKQMJ/Talk/EE17.png");
}

// Three holds in one table: released early, held to the limit, and broken off by a second press.
// Only the first two may send, so the total must stop at 2.
TEST_F(Talk, a_voice_message_is_sent_on_release_or_after_eight_seconds)
{
    press_begin("KQMJButton_Talk");
    EXPECT_TRUE(visible("TalkImagic"));
    EXPECT_EQ(m_recordings, 1);
    press("KQMJButton_Talk");
    EXPECT_FALSE(visible("TalkImagic"));
    ASSERT_EQ(talk().size(), 1u);
    EXPECT_EQ(talk()[0].kind, TALK_TYPE_FILE);
    EXPECT_EQ(talk()[0].size, 134u + 506u) << "the head and the whole recording";

    // Held on: the message ends by itself at 8.0 s, and the late release sends nothing more.
    press_begin("KQMJButton_Talk");
    // 479 frames are one short of 8 seconds; the next frame must end the recording and send it.
    driver().run_frames(8 * 60 - 1);
    EXPECT_EQ(talk().size(), 1u);
    driver().run_frames(1);
    EXPECT_EQ(talk().size(), 2u);
    EXPECT_FALSE(visible("TalkImagic"));
    // The timeout has already closed this recording, so the release has nothing left to send.
    press("KQMJButton_Talk");
    EXPECT_EQ(talk().size(), 2u);

    // A second press while recording drops the message.
    press_begin("KQMJButton_Talk");
    press_begin("KQMJButton_Talk");
    EXPECT_FALSE(visible("TalkImagic"));
    press("KQMJButton_Talk");
    // Runs beyond the 8-second limit, so a timer left over from the dropped recording would have
    // fired and shown up as a third message.
    driver().run_for(9.0f);
    EXPECT_EQ(talk().size(), 2u);
}

} // namespace
