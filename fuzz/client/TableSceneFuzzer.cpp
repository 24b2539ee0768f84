// The table screen as the game link feeds it: a server item whose kernel sink is the real mahjong
// table (built once from the resource pack on the headless frame driver) and whose private-room
// sink is the private-room panel, taken through a well-formed logon with the local player seated
// at table 0 and 0-3 others beside it. Then the messages: the table's game messages (main 200,
// every sub command the table registers, in their record sizes or not), its status and scene
// restores (100,100/101), table talk (100,12), the private rooms' messages (main 10) and user
// records and statuses (main 3). A refused message shuts the link as the socket engine would.
//
// Two targets share this file: TABLE_SCENE_GAME fuzzes the game messages and scene restores,
// the other the rooms, talk and users the game scene base handles.
//
// Input: one flag byte (bits 0-1: how many others sit at the table; bit 2: the game scene reports
// ready; bit 3: a frame is drawn after every message), the option rule word (u32 LE), then the
// messages (fuzz/support/MessageSplit.h). For main 200 and 10 a sub command below 0x8000 picks
// one of the known ones, and its bit 14 cuts or pads the payload to that record's size.

#include "fuzz/support/MessageSplit.h"
#include "fuzz/support/QuietLog.h"
#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "engine/backend/Backend.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint32_t kMe = 100;

#ifdef TABLE_SCENE_GAME
constexpr std::uint16_t kMains[] = { MDM_GF_GAME, MDM_GF_GAME, MDM_GF_GAME, MDM_GF_FRAME };
#else
constexpr std::uint16_t kMains[] = { MDM_GR_PRIVATE, MDM_GF_FRAME, MDM_GR_USER };
#endif

constexpr std::uint16_t kGameSubs[] = { KQMJ::SUB_S_GAME_START, KQMJ::SUB_S_OUT_CARD, KQMJ::SUB_S_OUT_CARD_CSGANG,
    KQMJ::SUB_S_SEND_CARD, KQMJ::SUB_S_SEND_CARD_CSGANG, KQMJ::SUB_S_OPERATE_NOTIFY, KQMJ::SUB_S_OPERATE_RESULT,
    KQMJ::SUB_S_GAME_END, KQMJ::SUB_S_GAME_END_LAST_CARD, KQMJ::SUB_S_TRUSTEE, KQMJ::SUB_S_CHI_HU,
    KQMJ::SUB_S_GANG_SCORE, KQMJ::SUB_S_XIAO_HU, KQMJ::SUB_S_USE_HAIDI, KQMJ::SUB_S_GAME_OPTIONS,
    KQMJ::SUB_S_MASTER_HANDCARD, KQMJ::SUB_S_MASTER_LEFTCARD };
constexpr std::uint16_t kPrivateSubs[] = { SUB_GR_PRIVATE_INFO, SUB_GR_CREATE_PRIVATE_SUCESS, SUB_GF_PRIVATE_ROOM_INFO,
    SUB_GR_PRIVATE_DISMISS, SUB_GF_PRIVATE_END };
#ifdef TABLE_SCENE_GAME
constexpr std::uint16_t kFrameSubs[] = { SUB_GF_GAME_STATUS, SUB_GF_GAME_SCENE };
#else
constexpr std::uint16_t kFrameSubs[] = { SUB_GF_TABLE_TALK, SUB_GF_USER_CHAT, SUB_GF_SYSTEM_MESSAGE };
#endif
constexpr std::uint16_t kUserSubs[] = { SUB_GR_USER_ENTER, SUB_GR_USER_STATUS, SUB_GR_USER_SCORE };

// The screen lives for the whole run, as it does in the client: built once, reused per game.
struct Screen {
    std::unique_ptr<engine::testing::FrameDriver> driver;
    engine::RefPtr<KQMJGameScence> table;
    engine::RefPtr<KQPrivateScenceBase> panel;
};

Screen& screen()
{
    static Screen* built = [] {
        auto* s = new Screen;
        engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
        engine::backend::install_for_tests();
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        s->driver = std::make_unique<engine::testing::FrameDriver>(options);
        ScriptXMLparse values("Script/KQScriptValue.xml");
        WidgetSkinXMLparse skins("Script/KQWidgetSkin.xml");
        // Profile requests of the seated players go to a closed port on loopback.
        ScriptDataManager::getInterface()->setValue<std::string>("address", "127.0.0.1");
        ScriptDataManager::getInterface()->setValue<int>("Port", 1);
        s->table = KQMJGameScence::create(2, 1u << 9);
        s->driver->scene().add_child(s->table.get());
        s->table->EnterScence();
        s->panel = engine::RefPtr<KQPrivateScenceBase>::adopt(new KQPrivateScenceBase());
        return s;
    }();
    return *built;
}

// The sub command a record asks for, and the payload cut or padded to its record's size.
void aim(fuzzsplit::Message& message)
{
    if (message.sub & 0x8000)
        return; // any sub command as it stands
    const bool sized = (message.sub & 0x4000) != 0;
    std::size_t size = message.size;
    switch (message.main) {
    case MDM_GF_GAME:
        message.sub = kGameSubs[message.sub % std::size(kGameSubs)];
        if (std::size_t wanted = KQMJ::ServerRecordSize(message.sub); sized && wanted)
            size = wanted;
        break;
    case MDM_GR_PRIVATE:
        message.sub = kPrivateSubs[message.sub % std::size(kPrivateSubs)];
        if (sized && message.sub == SUB_GR_CREATE_PRIVATE_SUCESS)
            size = sizeof(CMD_GR_Create_Private_Sucess);
        break;
    case MDM_GF_FRAME:
        message.sub = kFrameSubs[message.sub % std::size(kFrameSubs)];
        if (sized && message.sub == SUB_GF_GAME_SCENE)
            size = message.size < 16 ? sizeof(CMD_S_StatusFree) : sizeof(CMD_S_StatusPlay);
        break;
    default:
        message.sub = kUserSubs[message.sub % std::size(kUserSubs)];
        break;
    }
    if (size == message.size)
        return;
    auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
    std::memset(bytes.get(), 0, size ? size : 1);
    std::memcpy(bytes.get(), message.bytes.get(), std::min(size, message.size));
    message.bytes = std::move(bytes);
    message.size = size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsplit::quiet_log();
    Screen& s = screen();
    fuzzsplit::Reader input(data, size);
    const std::uint8_t flags = input.byte();
    s.table->setOptionRule(input.u32());

    CGlobalUserInfo::GetInstance()->ResetUserData();
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = kMe;
    gametest::Trace trace;
    gametest::RecordingItemSink sink(trace);
    auto* item = static_cast<CServerItem*>(IServerItem::create());
    item->SetServerItemSink(&sink);
    item->SetStringMessageSink(&sink);
    item->SetServerPrivateSink(s.panel.get());
    item->SetClientKernelSink(s.table.get());
    item->SetServiceStatus(ServiceStatus_Entering);
    gametest::deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, gametest::Bytes(8, 0));
    gametest::deliver(*item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, gametest::config_server(3, 4));
    gametest::deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER, gametest::user_enter({ kMe, 1100, 0, 0, US_PLAYING }));
    for (std::uint16_t chair = 1; chair <= (flags & 3); ++chair)
        gametest::deliver(*item, MDM_GR_USER, SUB_GR_USER_ENTER,
            gametest::user_enter({ kMe + chair, 1100u + chair, 0, chair, US_PLAYING }));
    gametest::deliver(*item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
    if (flags & 4)
        item->OnGFGameReady();

    fuzzsplit::Message message;
    while (input.next(kMains, message)) {
        aim(message);
        if (!item->onEventTCPSocketRead(message.main, message.sub, message.data(), static_cast<int>(message.size)))
            item->onEventTCPSocketShut();
        trace.clear();
        if (flags & 8)
            s.driver->run_frames(1);
    }
    s.driver->run_frames(1); // the timers and animations the messages started take a step
    item->SetClientKernelSink(nullptr);
    item->SetServerPrivateSink(nullptr);
    s.table->clearInfo();
    IServerItem::destory();
    s.driver->log().clear(); // the frame driver keeps every line it logs
    return 0;
}
