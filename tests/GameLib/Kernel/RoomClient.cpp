// kqmj_room_client: one headless client of the private-room tests, a process of its own so that
// four of them are four whole clients (one game manager, one server item, one settings file and
// one signed-in player each). It signs in at a logon server, then follows commands read from
// standard input and reports what it hears on standard output, one line per event:
//
//   create CHOICE        the private scene's create (rules 0x4008A, the hand-count choice)
//   join NUMBER          six presses of the join pad
//   play 0|1             whether the table answers its turns (default 1)
//   ready                the table's ready
//   vote 0|1             the dismiss dialog's refuse or confirm
//   dismiss              the dismiss button
//   records              the record mission: the list, then the detail of every listed room
//   quit
//
//   signed-in USER | logon-finish | seat TABLE CHAIR STATUS | hand-start | hand-end N
//   room NUMBER PLAYED TOTAL STARTED S0 S1 S2 S3 | vote A:C,C R:C,C LEFT | end R0 R1 R2 R3 INGAME
//   socket-error CODE | message TEXT | record-list N | listed ID NUMBER T0 T1 T2 T3 |
//   record ID NUMBER HANDS T0 T1 T2 T3 | record-hand ID K S0 S1 S2 S3
//
// The table plays with the rules' bot seat: it sees only what this client's table sees and
// answers through the game scene's own requests. The log goes to standard error.
//
//   kqmj_room_client --port P --openid X --password W --config DIR --state DIR

#include "GameLib/Game/Game/GameBase.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Game/KQGameTable.h"
#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"
#include "GameLib/Platform/PFKernel/ServerText.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"
#include "server/game/rules/BotSeat.h"
#include "tools/kqmj-probe/FrameLoop.h"

#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template <typename List>
std::string joined(const List& values, char separator = ' ')
{
    std::string text;
    for (const auto& value : values) {
        if (!text.empty())
            text += separator;
        text += std::to_string(value);
    }
    return text;
}

// The game scene of these clients: GameBase with a bot's choices instead of a player's taps.
class PlayingTable final : public GameBase, public KQGameTable {
public:
    PlayingTable()
        : GameBase(KQGameManager::kTableGameType, KQGameManager::kOptionRule)
    {
        init();
    }

    bool answers { true };

    engine::Node* getTableNode() override { return this; }
    IClientKernelSink* getKernelSink() override { return this; }
    void EnterScence() override { }
    void HideAll() override { }
    bool StartRecord(datastream) override { return false; }
    bool IsInGame() override { return m_bot.has_value(); }

    bool OnEventGameMessage(int sub, void* data, int size) override
    {
        GameBase::OnEventGameMessage(sub, data, size);
        std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
        if (sub == KQMJ::SUB_S_GAME_START) {
            m_bot.emplace(kqmj::rules::Variant::Hongzhong, getSelfChairID());
            say("hand-start");
        }
        if (!m_bot)
            return true;
        std::optional<kqmj::rules::SeatRequest> request = m_bot->on_message(static_cast<std::uint16_t>(sub), bytes);
        if (sub == KQMJ::SUB_S_GAME_END) {
            m_bot.reset();
            say("hand-end " + std::to_string(++m_hands_ended));
            return true;
        }
        if (request && answers)
            SendSocketData(request->sub, request->payload.data(), static_cast<std::uint16_t>(request->payload.size()));
        return true;
    }

    using GameBase::OnEventUserStatus;
    void OnEventUserStatus(IClientUserItem* user, bool lookon) override
    {
        GameBase::OnEventUserStatus(user, lookon);
        reportSeat(user);
    }
    void OnEventUserEnter(IClientUserItem* user, bool lookon) override
    {
        GameBase::OnEventUserEnter(user, lookon);
        reportSeat(user);
    }

    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override
    {
        say("room " + std::to_string(info->dwRoomNum) + " " + std::to_string(info->dwPlayCout) + " "
            + std::to_string(info->dwPlayTotal) + " " + std::to_string(info->bStartGame) + " "
            + joined(info->kWinLoseScore));
    }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override
    {
        std::vector<std::uint32_t> agreed(info->dwDissChairID, info->dwDissChairID + info->dwDissUserCout);
        std::vector<std::uint32_t> refused(
            info->dwNotAgreeChairID, info->dwNotAgreeChairID + std::min<std::uint32_t>(info->dwNotAgreeUserCout, 99));
        say("vote A:" + joined(agreed, ',') + " R:" + joined(refused, ',') + " "
            + std::to_string(info->GetRemainingTime()));
    }
    // The private scene heard the end first and has forgotten the room's server by now.
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override
    {
        say("end " + joined(info->lPlayerWinLose) + " "
            + std::to_string(UserInfo::Instance().getPrivateInGameServerID()));
    }

private:
    void reportSeat(IClientUserItem* user)
    {
        IServerItem* item = IServerItem::get();
        if (!user || !item || user != item->GetMeUserItem())
            return;
        say("seat " + std::to_string(user->GetTableID()) + " " + std::to_string(user->GetChairID()) + " "
            + std::to_string(user->GetUserStatus()));
    }

    std::optional<kqmj::rules::BotSeat> m_bot;
    int m_hands_ended { 0 };
};

// The game manager as the product has it, with the events the tests wait for reported.
class ReportingManager final : public KQGameManager {
public:
    void OnGRLogonFinish() override
    {
        say("logon-finish");
        KQGameManager::OnGRLogonFinish();
    }
    void onEventTCPSocketError(int code) override
    {
        say("socket-error " + std::to_string(code));
        KQGameManager::onEventTCPSocketError(code);
    }
    bool InsertSystemString(const char* text) override { return message(text); }
    bool InsertPromptString(const char* text, int) override { return message(text); }

private:
    static bool message(const char* text)
    {
        say("message " + server_text::to_utf8(text ? text : ""));
        return true;
    }
};

class RecordReporter final : public CGGameRecordSink {
public:
    explicit RecordReporter(CGPGameRecordMission& mission)
        : m_mission(mission)
    {
    }
    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) override
    {
        say("record-list " + std::to_string(list->records.size()));
        for (const tagPrivateRandTotalRecord& room : list->records) {
            say("listed " + std::to_string(room.recordId) + " " + std::to_string(room.roomNum) + " "
                + joined(room.scores));
            m_mission.GetPrivateRandTotalRecord(room.recordId);
        }
    }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* room) override
    {
        say("record " + std::to_string(room->recordId) + " " + std::to_string(room->roomNum) + " "
            + std::to_string(room->children.size()) + " " + joined(room->scores));
        for (std::size_t k = 0; k < room->children.size(); ++k)
            say("record-hand " + std::to_string(room->recordId) + " " + std::to_string(k) + " "
                + joined(room->children[k].scores));
    }

private:
    CGPGameRecordMission& m_mission;
};

struct Options {
    std::string address { "127.0.0.1" };
    int port { 0 };
    std::string openid;
    std::string password;
    std::string config;
    std::string state;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--port")
            options.port = std::stoi(value);
        else if (name == "--openid")
            options.openid = value;
        else if (name == "--password")
            options.password = value;
        else if (name == "--config")
            options.config = value;
        else if (name == "--state")
            options.state = value;
        else
            return std::nullopt;
    }
    if (options.port == 0 || options.openid.empty() || options.state.empty())
        return std::nullopt;
    return options;
}

// Whole lines that have arrived on standard input, without waiting for more.
class CommandReader {
public:
    bool closed { false };
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        pollfd in { STDIN_FILENO, POLLIN, 0 };
        while (!closed && ::poll(&in, 1, 0) > 0) {
            char buffer[4096];
            ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                closed = true;
                break;
            }
            m_pending.append(buffer, static_cast<std::size_t>(got));
        }
        for (std::size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
            lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return lines;
    }

private:
    std::string m_pending;
};

void press_join_pad(KQPrivateScenceBase& rooms, const std::string& number)
{
    for (char digit : number) {
        WidgetUserInfo* key = WidgetUserInfo::create("Button_JoinNum");
        key->setUserInfo("Idex", std::string(1, digit));
        rooms.Button_JoinNum(nullptr, key);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "usage: kqmj_room_client --port P --openid X --password W --config DIR --state DIR\n");
        return 2;
    }
    const Options& options = *parsed;
    engine::Files::shared().set_writable_directory(options.state + "/");
    engine::Files::shared().set_deployment_directory(options.config);
    engine::Settings::reset_shared(options.state + "/settings.xml");
    ScriptDataManager::getInterface()->setValue<std::string>("address", options.address);
    ScriptDataManager::getInterface()->setValue<int>("Port", options.port);

    weixin_account::SignInSession session(
        options.address, options.port, options.password, weixin_account::SignInSession::FollowUp::None);
    session.start({ options.openid, options.openid, "", 1 });
    if (!kqprobe::run_frames_until([&] { return session.finished(); }, std::chrono::seconds(15))
        || session.state() != weixin_account::SignInSession::State::Complete) {
        say("sign-in-failed");
        return 1;
    }
    say("signed-in " + std::to_string(CGlobalUserInfo::getUserID()));

    PlayingTable* table = nullptr;
    KQGameTable::registerFactory([&table](int, unsigned int) {
        table = new PlayingTable; // its one reference is the game manager's
        return table;
    });
    ReportingManager manager;
    KQPrivateScenceBase* rooms = new KQPrivateScenceBase;
    CGPGameRecordMission records(options.address.c_str(), options.port);
    RecordReporter reporter(records);
    records.setMissionSink(&reporter);

    CommandReader commands;
    bool quit = false;
    while (!quit && !commands.closed) {
        for (const std::string& line : commands.take()) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            if (command == "create") {
                int choice = 0;
                words >> choice;
                CMD_GR_Create_Private create {};
                create.bPlayCoutIdex = static_cast<std::uint8_t>(choice);
                create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
                rooms->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
            } else if (command == "join") {
                std::string number;
                words >> number;
                press_join_pad(*rooms, number);
            } else if (command == "play") {
                int on = 1;
                words >> on;
                if (table)
                    table->answers = on != 0;
            } else if (command == "ready") {
                if (table)
                    table->sendReady();
            } else if (command == "vote") {
                int agree = 0;
                words >> agree;
                if (agree)
                    rooms->Button_SureeDismissPrivate(nullptr, nullptr);
                else
                    rooms->Button_DismissPrivateNot(nullptr, nullptr);
            } else if (command == "dismiss") {
                rooms->Button_DismissPrivate(nullptr, nullptr);
            } else if (command == "records") {
                records.GetGameRecordList(static_cast<int>(CGlobalUserInfo::getUserID()));
            } else if (command == "quit") {
                quit = true;
            }
        }
        kqprobe::run_frames_until([] { return false; }, std::chrono::milliseconds(2));
    }
    manager.disconnectServer();
    rooms->release();
    KQGameTable::registerFactory(nullptr);
    return 0;
}
