#pragma once
// A mahjong table built from the real resource pack on the headless frame driver, with four
// seated user items (the local player at chair 0). The table's game link is a real server item
// on loopback to a scripted game server, which records every request the table sends; game
// messages are fed to the table's handlers as the game link would deliver them.

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Kernel/kernel/user/CClientUserItem.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "engine/testing/FrameDriver.h"
#include "tests/GameLib/Kernel/ScriptedGameServer.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace table_test {

struct Sent {
    uint16_t sub;
    std::vector<uint8_t> bytes;
};

template <typename Record>
Record as(const Sent& sent)
{
    Record record {};
    EXPECT_EQ(sent.bytes.size(), sizeof(Record)) << "sub " << sent.sub;
    std::memcpy(&record, sent.bytes.data(), std::min(sent.bytes.size(), sizeof(Record)));
    return record;
}

// Option rule bits as the table tests them.
constexpr unsigned int bit(int n)
{
    return 1u << n;
}

class Table : public ::testing::Test {
protected:
    // The Hongzhong table with the waiting-card hint (the game manager's default rules).
    virtual unsigned int rules() const { return bit(9); }
    // The variant the game manager makes by default: Hongzhong.
    virtual int variant() const { return 2; }

    void SetUp() override
    {
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
        engine::Settings::reset_shared(fresh_test_folder() + "settings.xml");
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::backend::install_for_tests();
        engine::AudioEngine::set_shared(&m_audio);
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
        reset_module();
        ScriptXMLparse kValues("Script/KQScriptValue.xml");
        WidgetSkinXMLparse kSkins("Script/KQWidgetSkin.xml");
        // Profile requests of the seated players go to a closed port on loopback.
        ScriptDataManager::getInterface()->setValue<std::string>("address", "127.0.0.1");
        ScriptDataManager::getInterface()->setValue<int>("Port", 1);
        CGlobalUserInfo::GetInstance()->ResetUserData();
        SaveGlobalData::getInstance() = SaveGlobalData {}; // no room created yet
        CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = 100;
        connect_link();
        m_table = KQMJGameScence::create(variant(), rules());
        ASSERT_NE(m_table.get(), nullptr);
        m_driver->scene().add_child(m_table.get());
        m_table->EnterScence();
        const char* names[] = { "我自己", "东方不败", "麻将高手", "红中小王子" };
        for (uint16_t chair = 0; chair < 4; ++chair) {
            auto user = std::make_unique<CClientUserItem>();
            tagUserInfo* info = user->GetUserInfo();
            info->dwUserID = 100 + chair;
            info->wTableID = 0;
            info->wChairID = chair;
            info->cbGender = static_cast<uint8_t>(chair % 2);
            info->cbUserStatus = US_PLAYING;
            info->lScore = 1000 - 20 * chair;
            text_field::write(info->szNickName, utility::u8_a(names[chair]));
            m_table->addGamePlayerToList(m_table->CreatePlayer(user.get()));
            m_users.push_back(std::move(user));
        }
        clear_sent();
        log().clear();
    }

    // The user item seated at a chair.
    CClientUserItem* user(int chair) const { return m_users[static_cast<std::size_t>(chair)].get(); }
    void set_status(int chair, uint8_t status)
    {
        user(chair)->GetUserInfo()->cbUserStatus = status;
        m_table->OnEventUserStatus(user(chair), false);
    }

    // Every game request and readiness the server has received since the last clear_sent(), in
    // order. A marker sent behind them on the same link proves nothing earlier is still on its way.
    std::vector<Sent> sent()
    {
        const uint16_t marker = kMarkerSub;
        const std::size_t expected = m_server->received(MDM_GF_FRAME, marker).size() + 1;
        EXPECT_TRUE(m_item->SendSocketData(MDM_GF_FRAME, marker));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The link writes its queue on the scheduler's tick: a tick of no time moves no clock.
        while (
            m_server->received(MDM_GF_FRAME, marker).size() < expected && std::chrono::steady_clock::now() < deadline) {
            engine::Scheduler::main().tick(0.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::vector<Sent> found;
        const auto received = m_server->received();
        for (std::size_t i = m_sent_from; i < received.size(); ++i) {
            const auto& r = received[i];
            if (r.main == MDM_GF_GAME)
                found.push_back({ r.sub, r.payload });
        }
        return found;
    }
    int ready_count()
    {
        sent();
        int count = 0;
        const auto received = m_server->received();
        for (std::size_t i = m_sent_from; i < received.size(); ++i)
            count += received[i].main == MDM_GF_FRAME && received[i].sub == SUB_GF_USER_READY ? 1 : 0;
        return count;
    }
    // The stand-up requests (leaving the table) the server has received since clear_sent().
    int stand_up_count()
    {
        sent();
        int count = 0;
        const auto received = m_server->received();
        for (std::size_t i = m_sent_from; i < received.size(); ++i)
            count += received[i].main == MDM_GR_USER && received[i].sub == SUB_GR_USER_STANDUP ? 1 : 0;
        return count;
    }
    // The users whose profile the table asked for, from the profile mission's log lines.
    std::vector<uint32_t> queried_users()
    {
        static const std::string kQuery = "CGPIndividualMission::query ";
        std::vector<uint32_t> users;
        for (const std::string& line : log().lines()) {
            if (line.rfind(kQuery, 0) == 0)
                users.push_back(static_cast<uint32_t>(std::stoul(line.substr(kQuery.size()))));
        }
        return users;
    }
    void clear_sent()
    {
        sent();
        m_sent_from = m_server->received().size();
    }

    void TearDown() override
    {
        if (m_item)
            m_item->SetClientKernelSink(nullptr);
        if (m_table) {
            m_table->clearInfo();
            m_table->remove_from_parent();
        }
        m_table = nullptr;
        m_users.clear();
        if (m_item) {
            m_item->IntermitConnect(true);
            IServerItem::destory();
            m_item = nullptr;
        }
        m_server.reset();
        // Timer owners go first (the table and its seats, the sound player): their destructors
        // reach the timer manager.
        engine::ReleasePool::current().drain();
        delete SoundFun::pInstance();
        // The timers run on the driver's scheduler: the next test's manager registers anew.
        if (TimeManager* manager = TimeManager::pInstance())
            manager->release();
        m_driver.reset();
        reset_module();
        engine::AudioEngine::set_shared(nullptr);
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    static void reset_module()
    {
        WidgetManager::Instance().clearWidgetSkin();
        WidgetManager::clearButtonCB();
        MaskSprite::releaseSharedEffect();
        ScriptDataManager::getInterface()->clear();
    }

    // The server item on loopback to the scripted server, in service before the table is made.
    void connect_link()
    {
        m_server = std::make_unique<gametest::ScriptedGameServer>();
        m_item = static_cast<CServerItem*>(IServerItem::create());
        m_item->SetServerItemSink(&m_item_sink);
        connect_link_again();
    }
    void connect_link_again()
    {
        CGameServerItem record;
        record.m_GameServer.kindId = 310;
        record.m_GameServer.serverId = 12;
        record.m_GameServer.serverPort = m_server->port();
        std::strcpy(record.m_GameServer.serverAddr, "127.0.0.1");
        ASSERT_TRUE(m_item->ConnectServer(&record, 0, 0));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Socket events reach the main thread through the frames; no table exists yet to see them.
        while (!m_item->IsService() && std::chrono::steady_clock::now() < deadline) {
            m_driver->run_frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(m_item->IsService());
    }

    template <typename Record>
    void feed(uint16_t sub, const Record& record)
    {
        Record copy = record;
        EXPECT_TRUE(m_table->OnEventGameMessage(sub, &copy, static_cast<int>(sizeof(copy))));
    }

    // The deal of a hand: the local player (chair 0, banker) holds `cards`, 14 when it draws first.
    void deal(std::vector<uint8_t> cards, uint8_t xiaohu_phase = 0, uint8_t left = 55)
    {
        CMD_S_GameStart start {};
        start.bankerChair = 0;
        start.currentChair = 0;
        std::copy(cards.begin(), cards.begin() + std::min<std::size_t>(13, cards.size()), start.cards);
        start.leftCardCount = left;
        start.xiaoHuPhase = xiaohu_phase;
        feed(KQMJ::SUB_S_GAME_START, start);
    }

    void draw(uint16_t chair, uint8_t card, uint32_t mask = 0, uint8_t action_card = 0)
    {
        CMD_S_SendCard send {};
        send.card = card;
        send.currentChair = chair;
        send.actionMask = mask;
        send.actionCard = action_card;
        feed(KQMJ::SUB_S_SEND_CARD, send);
    }

    void discard(uint16_t chair, uint8_t card) { feed(KQMJ::SUB_S_OUT_CARD, CMD_S_OutCard { chair, card }); }

    void offer(uint32_t mask, uint8_t card)
    {
        CMD_S_OperateNotify notify {};
        notify.actionMask = mask;
        notify.actionCard = card;
        feed(KQMJ::SUB_S_OPERATE_NOTIFY, notify);
    }

    // A standard hand: 13 cards dealt, the local player draws 0x29 and may discard.
    void deal_and_draw()
    {
        deal({ 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35 });
        draw(0, 0x29);
    }

    // A press of a named button, through the table's registered callbacks.
    void press(const std::string& path)
    {
        engine::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        WidgetUserInfo* info = WidgetFun::getUserInfo(node);
        WidgetManager::Instance().callReleaseCB(info->kName, node, info);
    }

    // The middle of a node, in window points.
    static engine::Point centre_of(engine::Node* node)
    {
        const engine::Size size = node->content_size();
        return node->convert_to_world_space({ size.width / 2, size.height / 2 });
    }

    engine::Node* widget(const std::string& path) const { return WidgetFun::getChildWidget(m_table.get(), path); }
    bool visible(const std::string& path) const { return WidgetFun::isWidgetVisble(m_table.get(), path); }
    KQMJPlayer* self() const { return m_table->getSelfPlayer(); }
    // The seat view of a chair (chair 1 sits at view 3, chair 3 at view 1).
    KQMJPlayer* seat(int chair) const { return m_table->getPlayerByChairID(chair); }
    engine::testing::FrameDriver& driver() { return *m_driver; }
    engine::LogCapture& log() { return m_driver->log(); }

public:
    // The image file a sprite shows.
    static std::string image_of(engine::Node* node)
    {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite && sprite->texture() ? sprite->texture()->key() : std::string();
    }

protected:
    void expect_clean_log()
    {
        // Removing a timer is logged by design, and so is the handler each game message reaches
        // and the seated players' profile requests failing on their closed port.
        static const char* const kExpected[] = { "del Time CB", "KQMJGameScence::OnSub", "KQMJGameScence::OnMaster",
            "Connect 127.0.0.1", "NET: MLClientScoket::", "CSocket::onSocketError",
            "CGPIndividualMission:", "CServerItem::PerformStandUpAction", "JniFun call Share",
            "MissionWeiXin captureScreen:" };
        for (const std::string& line : log().lines()) {
            bool expected = false;
            for (const char* prefix : kExpected)
                expected = expected || line.rfind(prefix, 0) == 0;
            if (!expected)
                ADD_FAILURE() << "logged: " << line;
        }
    }

    static constexpr uint16_t kMarkerSub = 0x7FFE; // no frame message of the game uses it

    engine::RecordingAudioEngine m_audio;
    gametest::Trace m_trace;
    gametest::RecordingItemSink m_item_sink { m_trace };
    std::unique_ptr<gametest::ScriptedGameServer> m_server;
    CServerItem* m_item { nullptr };
    std::vector<std::unique_ptr<CClientUserItem>> m_users;
    std::size_t m_sent_from { 0 };
    engine::RefPtr<KQMJGameScence> m_table;

private:
    std::vector<std::string> m_saved_paths;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
};

} // namespace table_test

namespace table_test {

// Whether the sprite shows the file (the path ends with it).
inline bool shows(engine::Node* node, const std::string& file)
{
    const std::string path = Table::image_of(node);
    return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
}

// The card file names a sprite of that family shows for a card ("handmah_13.png").
inline std::string face(const char* family, int card)
{
    return KQMJPlayer::getCardImagicFile(std::string(family) + "_", card);
}

} // namespace table_test
