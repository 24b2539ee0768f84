#include "tools/kqmj-probe/PlayCommand.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/ServerText.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/InstallLayout.h"
#include "engine/testing/FrameDriver.h"
#include "tools/kqmj-probe/ProbeJson.h"
#include "tools/kqmj-probe/ResourceFolders.h"
#include "tools/kqmj-probe/TablePlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace kqprobe {

namespace {

using Clock = std::chrono::steady_clock;

// How long a game closed under a seated player may stay closed before the run gives up (the
// game manager reconnects at once; a server that is restarting takes a few seconds).
constexpr auto kReconnectPatience = std::chrono::seconds(30);

void add_resource_folders(const std::vector<std::string>& given)
{
    for (const std::string& folder : resource_folders(given))
        engine::Files::shared().add_search_path(folder + "/");
}

int fail(const std::string& reason)
{
    std::fprintf(stderr, "kqmj-probe play: %s\n", reason.c_str());
    print_line(JsonLine("error").add("reason", reason).str());
    return 1;
}

// The scene manager's part for the game manager: the table hangs under the driver's scene; texts
// the player would see are kept (the last one explains a refusal) and printed.
class HeadlessHost final : public IGameScenceHost {
public:
    explicit HeadlessHost(engine::Node& root)
        : m_root(root)
    {
    }
    void addGameNode(engine::Node* node) override { m_root.add_child(node); }
    void HideAll(engine::Node*) override { }
    void InHomeScence() override { }
    void ShowTopMsg(const std::string& text) override { say(text); }
    void ShowTopMsgByScript(const std::string& key) override { say(ScriptData<std::string>(key.c_str()).Value()); }
    void ShowNoticeMsgByScript(const std::string& key) override { ShowTopMsgByScript(key); }

    std::string last_text;

private:
    void say(const std::string& text)
    {
        last_text = text;
        print_line(JsonLine("message").add("text", text).str());
    }
    engine::Node& m_root;
};

// The module's game manager with the table player as the game's kernel sink; refusals and lost
// links are noted for the run.
class PlayGameManager final : public KQGameManager {
public:
    using KQGameManager::KQGameManager;

    TablePlayer* player { nullptr };
    bool refused { false };
    bool closed { false };
    std::string closing_text;
    std::string refusal;
    int links_lost { 0 };

    IClientKernelSink* CreateGame(std::uint16_t wKindID) override
    {
        IClientKernelSink* table = KQGameManager::CreateGame(wKindID);
        return table && player ? player->kernel_sink() : table;
    }
    void OnGRLogonFailure(long code, const char* text) override
    {
        refused = true;
        refusal = "game logon refused (" + std::to_string(code) + "): " + server_text::to_utf8(text ? text : "");
        KQGameManager::OnGRLogonFailure(code, text);
    }
    bool InsertSystemString(const char* text) override
    {
        // A join or create the server turns down comes as a system text before the link closes.
        m_last_system = server_text::to_utf8(text ? text : "");
        print_line(JsonLine("message").add("kind", "system").add("text", m_last_system).str());
        return KQGameManager::InsertSystemString(text);
    }
    void OnGFServerClose(const char* text) override
    {
        // The server ends the game: a refused create or join, or a room closed under the player.
        closed = true;
        closing_text = server_text::to_utf8(text ? text : "");
        KQGameManager::OnGFServerClose(text);
    }
    void onEventTCPSocketError(int code) override
    {
        ++links_lost;
        if (player)
            player->link_lost();
        KQGameManager::onEventTCPSocketError(code);
    }
    const std::string& last_system_text() const { return m_last_system; }

private:
    std::string m_last_system;
};

// The private-room door: the lobby's create and join panels over the module's private sink. A
// room is created with the create panel's request, joined by tapping its number on the join pad.
class RoomDoor final : public KQPrivateScenceBase {
public:
    bool init() override
    {
        if (!Node::init())
            return false;
        WidgetScenceXMLparse("Script/KQPrivateScenceKQ.xml", this);
        WidgetManager& widgets = WidgetManager::Instance();
        KQPrivateScenceBase* base = this;
        widgets.addButtonCB("Button_JoinNum", base, &KQPrivateScenceBase::Button_JoinNum);
        widgets.addButtonCB("Button_JoinNumDel", base, &KQPrivateScenceBase::Button_JoinNumDel);
        widgets.addButtonCB("Button_JoinNumReset", base, &KQPrivateScenceBase::Button_JoinNumReset);
        WidgetFun::setVisible(this, "CreateRoomPlane", false);
        WidgetFun::setVisible(this, "JoinRoomPlane", false);
        return true;
    }
    // The key of a digit on the join pad.
    engine::Node* key(char digit)
    {
        engine::Node* pad = WidgetFun::getChildWidgetByName(this, "JoinRoomPlane");
        if (!pad)
            return nullptr;
        for (engine::Node* child : pad->get_children()) {
            if (WidgetFun::getWidgetUserInfo(child, "Idex") == std::string(1, digit))
                return child;
        }
        return nullptr;
    }
};

struct PlaySession {
    explicit PlaySession(const ProbeOptions& options)
    {
        engine::testing::FrameDriver::Options frames;
        frames.echo = engine::LogCapture::Echo::On;
        driver = std::make_unique<engine::testing::FrameDriver>(frames);
        add_resource_folders(options.resource_paths);
        ScriptXMLparse values("Script/KQScriptValue.xml");
        WidgetSkinXMLparse skins("Script/KQWidgetSkin.xml");
        // The pack's values name a logon server; the profile requests go where the sign-in went.
        ScriptDataManager::getInterface()->setValue<std::string>("address", options.address);
        ScriptDataManager::getInterface()->setValue<int>("Port", options.port);
        KQMJGameScence::registerGameTable();
        host = std::make_unique<HeadlessHost>(driver->scene());
        manager = std::make_unique<PlayGameManager>(host.get());
        auto* table = dynamic_cast<KQMJGameScence*>(manager->getGameTable());
        if (table) {
            player = std::make_unique<TablePlayer>(
                *table, *driver, [](const TableEvent& event) { print_line(event_json(event)); });
            manager->player = player.get();
        }
        door = engine::create_node<RoomDoor>();
        if (door)
            driver->scene().add_child(door.get());
    }

    ~PlaySession()
    {
        if (manager) {
            if (CServerItem* item = manager->GetServerItem())
                item->SetServerPrivateSink(nullptr);
            manager->player = nullptr;
        }
        if (door)
            door->remove_from_parent();
        door = nullptr;
        // The game closes while the player is still there to pass the close on.
        manager.reset();
        player.reset();
        KQGameTable::registerFactory(nullptr);
        engine::ReleasePool::current().drain();
        delete SoundFun::pInstance();
        if (TimeManager* timers = TimeManager::pInstance())
            timers->release();
        driver.reset();
        WidgetManager::Instance().clearWidgetSkin();
        WidgetManager::clearButtonCB();
        MaskSprite::releaseSharedEffect();
        ScriptDataManager::getInterface()->clear();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
    }

    // One frame of the real time since the last one (a stalled machine counts 0.1 s at most).
    void frame()
    {
        const Clock::time_point now = Clock::now();
        const float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        driver->run_frames(1, dt);
        if (player)
            player->after_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<engine::testing::FrameDriver> driver;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<PlayGameManager> manager;
    std::unique_ptr<TablePlayer> player;
    engine::RefPtr<RoomDoor> door;
    Clock::time_point last { Clock::now() };
};

bool type_room_number(PlaySession& session, int room)
{
    RoomDoor& door = *session.door;
    WidgetFun::setVisible(&door, "JoinRoomPlane", true);
    door.Button_JoinNumReset(nullptr, nullptr);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", room);
    for (const char* digit = digits; *digit; ++digit) {
        engine::Node* key = door.key(*digit);
        const int before = door.getJoinNumCout();
        if (key) {
            const engine::Size size = key->content_size();
            session.driver->tap(key->convert_to_world_space({ size.width / 2, size.height / 2 }));
        }
        session.frame();
        if (door.getJoinNumCout() != before + 1 && door.getJoinNumCout() != 0)
            return false;
    }
    WidgetFun::setVisible(&door, "JoinRoomPlane", false);
    return true;
}

} // namespace

int run_play(const ProbeOptions& options, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    PlaySession session(options);
    if (!session.player || !session.door)
        return fail("the table screen could not be built from the resource pack");
    PlayGameManager& manager = *session.manager;
    // A room left running on an earlier run must not be what this one joins.
    UserInfo::Instance().setPrivateInGameServerID(-1);

    if (options.join_room) {
        const int room = *options.join_room;
        if (!CServerListData::shared()->SearchGameServer(static_cast<unsigned short>(PrivateRoomServerID(room))))
            return fail("no private-room server for room " + std::to_string(room));
        if (!type_room_number(session, room))
            return fail("the join pad did not take the room number");
    } else {
        if (!CServerListData::shared()->getGameServerByKind(KQGameManager::kKindID, GAME_GENRE_PRIVATE))
            return fail("the server list has no private-room server");
        CMD_GR_Create_Private create {};
        create.bPlayCoutIdex = static_cast<std::uint8_t>(options.hand_count);
        create.bGameRuleIdex = options.rules | PRIVATE_RULE_CREATED;
        session.door->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
    }

    TablePlayer& player = *session.player;
    CServerItem& item = *manager.GetServerItem();
    bool entered = false;
    bool closing = false;
    Clock::time_point closed_at {};
    while (!player.left()) {
        if (Clock::now() >= deadline)
            return fail(
                std::string("time-out ") + (entered ? "before the room ended" : "before the table was entered"));
        session.frame();
        if (manager.refused)
            return fail(manager.refusal);
        IClientUserItem* me = item.GetMeUserItem();
        entered = entered || (me && me->GetTableID() != INVALID_TABLE);
        // A refused create or join: the server's text, then it closes the game with no seat taken.
        // Once seated, a closed game is a lost link the game manager reconnects; one that stays
        // closed ends the run.
        if (manager.closed && !player.room_over()) {
            const std::string text = manager.closing_text.empty() ? manager.last_system_text() : manager.closing_text;
            if (!entered)
                return fail("refused: " + text);
            if (!closing)
                closed_at = Clock::now();
            closing = true;
            if (item.IsService()) {
                manager.closed = false;
                closing = false;
            } else if (Clock::now() - closed_at > kReconnectPatience) {
                return fail("the game was closed and did not come back: " + text);
            }
        }
    }
    // Leaving: the stand-up closes the game; the link is then let go.
    while (item.IsService() && item.GetMeUserItem() && item.GetMeUserItem()->GetTableID() != INVALID_TABLE
        && Clock::now() < deadline)
        session.frame();
    print_line(JsonLine("left").add("hands", static_cast<std::int64_t>(player.hands_ended())).str());
    return 0;
}

} // namespace kqprobe
