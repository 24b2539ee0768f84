// The table screen in the whole module (launched as the host does, signed in through the lobby)
// against the reference logon server and game part in this process: a private room created from
// home, the three other chairs taken by the server's bots, the local seat played by the server's
// turn clock. What the table shows is checked against what the server did: the room overlay
// through a whole room, the dismiss vote and its time-out, a recorded hand replayed from the
// record screen, and the master panel for the one account the server lists.

#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQPrivateScenceKQ.h"
#include "Scene/PopScence.h"
#include "server/game/GameServer.h"

#include "engine/media/Texture.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/ListView.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using lobbytest::joined;
using namespace KQMJ;

// What one seat shows: its tiles (sorted), its groups (kind and card) and its discards.
struct SeatPicture {
    std::vector<uint8_t> tiles;
    std::vector<std::pair<uint32_t, uint8_t>> groups;
    std::vector<uint8_t> discards;
    bool operator==(const SeatPicture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeatPicture& seat)
{
    out << "tiles";
    for (uint8_t t : seat.tiles)
        out << ' ' << std::hex << int(t);
    out << " | groups";
    for (const auto& [kind, card] : seat.groups)
        out << ' ' << std::hex << kind << ':' << int(card);
    out << " | discards";
    for (uint8_t d : seat.discards)
        out << ' ' << std::hex << int(d);
    return out << std::dec;
}

SeatPicture picture_of(const KQMJPlayer& seat)
{
    SeatPicture picture;
    picture.tiles.assign(seat.getHandCards(), seat.getHandCards() + seat.getHandCount());
    std::sort(picture.tiles.begin(), picture.tiles.end());
    for (int i = 0; i < seat.getWeaveCount(); ++i) {
        // Copied out first: the group record is packed, so its fields cannot be bound to.
        const uint32_t kind = seat.getWeaves()[i].weaveKind;
        const uint8_t card = seat.getWeaves()[i].centerCard;
        picture.groups.emplace_back(kind, card);
    }
    for (const OutCardInfo& out : seat.getOutCards())
        picture.discards.push_back(out.nCardDarw);
    return picture;
}

class TableRoom : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        KQMJGameScence::registerGameTable();
        start_reference_server();
        start_wechat("player1");
        launch();
        sign_in_by_button();
        self = UserInfo::Instance().getUserID();
        ASSERT_NE(self, 0u);
    }

    void TearDown() override
    {
        LobbyTest::TearDown();
        if (game)
            game->stop();
        KQGameTable::registerFactory(nullptr);
    }

    // The game part as a private-room server: bots fill the room at once and answer within
    // milliseconds, the local seat is played for after a short turn, and the client hears a
    // heartbeat often enough that fast frames never look like a silent server.
    void start_game(std::uint32_t hands, std::set<std::uint32_t> masters = {},
        std::chrono::milliseconds vote = std::chrono::seconds(60),
        std::chrono::milliseconds trustee = std::chrono::milliseconds(2))
    {
        auto loaded = kqsrv::game::load_game_settings(deployment_config().string());
        ASSERT_FALSE(loaded.is_error()) << loaded.error().message;
        kqsrv::game::GameSettings settings = loaded.release_value();
        settings.server_type = kqsrv::game::kServerTypePrivate;
        settings.table_count = 2;
        settings.hash_threads = 1;
        settings.heartbeat_interval = std::chrono::milliseconds(50);
        settings.hand_choices[0] = { hands, 1 };
        settings.master_user_ids = std::move(masters);
        settings.dismiss_vote_time = vote;
        settings.play.bots = std::chrono::milliseconds(0);
        settings.play.bot_delay_low = bot_delay;
        settings.play.bot_delay_high = bot_delay * 2;
        settings.play.turn_time = turn_time;
        settings.play.trustee_time = trustee;
        settings.play.seed = 20261226;
        kqsrv::ServerConfig network;
        auto created = kqsrv::game::GameServer::create(settings, store, network);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        game = created.release_value();
        game->start();
        // Only this game part: the deployment's list names servers nobody runs here.
        CServerListData::shared()->ClearAll();
        tagGameServer server {};
        server.kindId = 310;
        server.serverId = settings.server_id;
        server.serverType = kqsrv::game::kServerTypePrivate;
        server.serverPort = game->port();
        std::strcpy(server.serverAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&server);
    }

    KQMJGameScence& table() { return *KQMJGameScence::pInstance(); }
    bool shown(const std::string& path) { return WidgetFun::isWidgetVisble(&table(), path); }
    std::string text(const std::string& path) { return WidgetFun::getText(&table(), path); }
    // "n/total" of the room panel's hand count, without its label.
    std::string hands_shown()
    {
        const std::string shown = text("RoomNum");
        return shown.substr(shown.rfind(' ') + 1);
    }

    // Frames of a tenth of a second of table time each would outrun the server's bots; frames of
    // 20 ms let the table's animations and delays pass while the server plays in real time.
    bool play_until(const std::function<bool()>& done, double wall_seconds = 30.0)
    {
        return frames_until(done, wall_seconds, 0.02f);
    }

    // Home's create panel with its starting choices: the room of the first hand-count choice.
    void create_room()
    {
        tap(KQHomeScence::pInstance(), "Button_Show_Create_Private");
        tap(KQPrivateScenceKQ::pInstance(), "CreateRoomPlane:Button_CreateRoom");
        ASSERT_TRUE(play_until([&] {
            return KQMJGameScence::pInstance() && table().is_visible() && shown("PrivateInfo")
                && text("RoomID").size() == 6;
        })) << joined(problems.lines());
    }

    // A seat by the user at it.
    KQMJPlayer* seat_of(std::uint32_t user)
    {
        for (int view = 0; view < 4; ++view) {
            KQMJPlayer* seat = table().getPlayer(view);
            if (seat->hasUserItem() && seat->GetUserID() == user)
                return seat;
        }
        return nullptr;
    }

    // The users at the table, by chair.
    std::array<std::uint32_t, 4> users_by_chair()
    {
        std::array<std::uint32_t, 4> users {};
        for (int view = 0; view < 4; ++view) {
            KQMJPlayer* seat = table().getPlayer(view);
            if (seat->hasUserItem() && seat->GetChairID() < 4)
                users[seat->GetChairID()] = seat->GetUserID();
        }
        return users;
    }

    // The end of the running hand as the table shows it: every seat by user, and the settlement's
    // winners (self-drawn or not) and score texts by user.
    struct HandEnd {
        std::map<std::uint32_t, SeatPicture> seats;
        std::map<std::uint32_t, bool> winners; // user -> self-drawn
        std::map<std::uint32_t, std::string> scores;
    };
    // The room's hand `hand` (from 1), waited for by the hands the server counts: a whole hand of
    // bots may pass between two frames, so its start need not be seen.
    HandEnd play_hand_to_its_end(int hand)
    {
        HandEnd end;
        EXPECT_TRUE(play_until([&] { return table().getPlayCount() >= hand && shown("GameJieSuanNode"); }))
            << "hand " << hand << " ends and its settlement shows";
        for (int view = 0; view < 4; ++view) {
            KQMJPlayer* seat = table().getPlayer(view);
            if (!seat->hasUserItem())
                continue;
            const std::uint32_t user = seat->GetUserID();
            end.seats[user] = picture_of(*seat);
            engine::Node* line
                = WidgetFun::getChildWidget(&table(), "GameJieSuanNode:JieSuanInfo" + std::to_string(view));
            end.scores[user] = WidgetFun::getText(line, "Jiesuan_GoldNum");
            if (WidgetFun::isWidgetVisble(line, "JieSuan_Hu")) {
                const std::string kind = WidgetFun::getText(line, "Jiesuan_HuType");
                end.winners[user] = kind.find(ScriptData<std::string>("HU_TYPE_ZIMO").Value()) != std::string::npos;
            }
        }
        return end;
    }

    engine::Node* find_button(engine::Node* root, const std::string& path)
    {
        engine::Node* node = WidgetFun::getChildWidget(root, path);
        EXPECT_NE(node, nullptr) << path;
        return node;
    }
    // A press of a named button through its registered callback (for buttons the layout keeps
    // under another panel, where a tap would land on what lies above).
    void press(engine::Node* root, const std::string& path)
    {
        engine::Node* node = find_button(root, path);
        if (!node)
            return;
        WidgetUserInfo* info = WidgetFun::getUserInfo(node);
        WidgetManager::Instance().callReleaseCB(info->kName, node, info);
    }

    // Problems logged that a game against this server must not produce.
    void expect_no_problem(const std::set<std::string>& allowed = {})
    {
        std::vector<std::string> unexpected;
        for (const std::string& line : problems.lines()) {
            bool ok = false;
            for (const std::string& prefix : allowed)
                ok = ok || line.find(prefix) != std::string::npos;
            if (!ok)
                unexpected.push_back(line);
        }
        EXPECT_TRUE(unexpected.empty()) << joined(unexpected);
    }

    // The local seat's own play, one step per call, for cases whose server waits for it: every
    // offer is passed, and a drawn tile is discarded once.
    void play_local_seat()
    {
        KQMJPlayer* me = table().getPlayer(0);
        if (table().getGameState() == KQMJGameScence::KQMJ_STATE_FREE)
            return;
        if (shown("SelfActionNode")) {
            press(&table(), "SelfActionNode:KQMJButton_GuoAction");
            return;
        }
        const std::size_t discards = me->getOutCards().size();
        if (me->getNewInCard() != 0 && discarded_at != discards) {
            CMD_C_OutCard out { me->getNewInCard() };
            table().SendSocketData(SUB_C_OUT_CARD, &out, sizeof out);
            discarded_at = discards;
        }
    }

    // How long a bot takes to answer (up to twice this).
    std::chrono::milliseconds bot_delay { 1 };
    // How long the server waits for the local seat before it plays for it.
    std::chrono::milliseconds turn_time { 60 };
    std::size_t discarded_at { static_cast<std::size_t>(-1) };
    std::uint32_t self { 0 };
    std::unique_ptr<kqsrv::game::GameServer> game;
};

TEST_F(TableRoom, a_whole_room_shows_its_number_hands_owner_and_summary_and_plays_again)
{
    start_game(2);
    create_room();
    const std::string number = text("RoomID");
    EXPECT_EQ(text("RoomID2"), number);
    EXPECT_EQ(table().getOwnerUserID(), self);
    // The game manager's table has rule bits 5 and 6: no game type and no rule texts.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(shown("RoomGameRule" + std::to_string(i))) << i;
    // The panel's starting rules carry 0x40000: one bird.
    EXPECT_EQ(text("ZhaMaShuNum"), "1");
    ASSERT_TRUE(play_until([&] { return users_by_chair()[3] != 0; })) << "the bots take the other chairs";
    EXPECT_EQ(seat_of(self), table().getPlayer(0)) << "the owner sits at the bottom";
    EXPECT_TRUE(WidgetFun::isWidgetVisble(table().getPlayer(0)->getPlayerNode(), "FangZhu")) << "the owner's mark";
    for (int view = 1; view < 4; ++view)
        EXPECT_FALSE(WidgetFun::isWidgetVisble(table().getPlayer(view)->getPlayerNode(), "FangZhu")) << view;

    // The local player's head opens the lobby's pop-up with the profile the logon server sent.
    KQMJPlayer* me = table().getPlayer(0);
    ASSERT_TRUE(play_until([&] { return !me->getUserItem(false) || me->GetUserInfo()->szUserIP[0] != 0; }))
        << "the profile answer";
    tap(&table(), "Player0:ButtonPlayerHeadClick");
    PopScence& pop = *PopScence::pInstance();
    ASSERT_TRUE(WidgetFun::isWidgetVisble(&pop, "PlayerInfoPlane"));
    EXPECT_EQ(WidgetFun::getText(&pop, "PlayerInfoPlane:PopName"), me->GetNickName());
    EXPECT_EQ(WidgetFun::getText(&pop, "PlayerInfoPlane:PopID"), utility::paseInt(self, 6));
    EXPECT_EQ(WidgetFun::getText(&pop, "PlayerInfoPlane:PopIP"), text_field::read(me->GetUserInfo()->szUserIP));
    tap(&pop, "Button_PopIPClose");
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&pop, "PlayerInfoPlane"));

    HandEnd first = play_hand_to_its_end(1);
    ASSERT_EQ(first.seats.size(), 4u);
    ASSERT_TRUE(play_until([&] { return hands_shown() == "1/2"; })) << hands_shown();
    press(&table(), "KQMJButton_JieSuanStart");
    HandEnd second = play_hand_to_its_end(2);
    EXPECT_EQ(hands_shown(), "2/2");

    // The final summary waits behind the settlement, then lists every player of the room.
    ASSERT_TRUE(play_until([&] { return shown("PrivateEndPlane"); })) << "the final summary";
    const std::array<std::uint32_t, 4> users = users_by_chair();
    std::map<std::uint32_t, std::string> totals;
    for (int view = 0; view < 4; ++view) {
        engine::Node* row
            = WidgetFun::getChildWidget(&table(), "PrivateEndPlane:PrivateEndPlayer" + std::to_string(view));
        ASSERT_NE(row, nullptr);
        const std::uint32_t user = table().getPlayer(view)->GetUserID();
        EXPECT_EQ(WidgetFun::getText(row, "ID"), std::to_string(user));
        EXPECT_EQ(WidgetFun::getText(row, "Name"), table().getPlayer(view)->GetNickName());
        EXPECT_EQ(WidgetFun::isWidgetVisble(row, "FangZhu"), user == self) << view;
        totals[user] = WidgetFun::getText(row, "TotalScore");
    }
    // The totals are the two settlements' sums.
    for (std::uint32_t user : users) {
        const long sum = std::stol(first.scores[user]) + std::stol(second.scores[user]);
        EXPECT_EQ(totals[user], std::to_string(sum)) << "user " << user;
    }
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&table(), "PrivateEndPlane:Button_PrivateAgagin"));

    // The owner plays the room again: nothing played, and the next hand starts once it is ready.
    press(&table(), "PrivateEndPlane:Button_PrivateAgagin");
    ASSERT_TRUE(play_until([&] { return hands_shown() == "1/2"; })) << hands_shown();
    EXPECT_EQ(text("RoomID"), number);
    press(&table(), "KQMJButton_JieSuanStart");
    ASSERT_TRUE(play_until([&] {
        return table().getGameState() != KQMJGameScence::KQMJ_STATE_FREE || table().getPlayCount() == 1;
    })) << "a hand of the room played again";
    expect_no_problem();
}

TEST_F(TableRoom, a_dismiss_vote_lists_the_votes_counts_down_and_ends_the_room_when_its_time_is_up)
{
    start_game(8, {}, std::chrono::milliseconds(1500), std::chrono::milliseconds(100));
    create_room();
    play_hand_to_its_end(1);
    press(&table(), "KQMJButton_JieSuanStart");
    ASSERT_TRUE(play_until([&] {
        return table().getGameState() != KQMJGameScence::KQMJ_STATE_FREE || table().getPlayCount() >= 2;
    })) << "the second hand";

    std::array<std::uint32_t, 4> seated {};
    for (int view = 0; view < 4; ++view)
        seated[static_cast<std::size_t>(view)] = table().getPlayer(view)->GetUserID();

    // Once a hand has been played, the owner's dismiss asks first and then starts a vote.
    press(&table(), "Button_DismissPrivate");
    driver().run_frames(2);
    ASSERT_TRUE(WidgetFun::isWidgetVisble(PopScence::pInstance(), "AccessPlane"));
    tap(PopScence::pInstance(), "ACPlane2:Button_PopAccess");
    ASSERT_TRUE(play_until([&] { return shown("PrivateDismissPlane"); })) << "the vote window";
    EXPECT_EQ(text("DissPrivateName0"), table().getPlayer(0)->GetNickName()) << "the agreeing owner first";
    EXPECT_FALSE(text("DissPrivateState0").empty());
    for (int line = 1; line < 4; ++line) {
        EXPECT_FALSE(text("DissPrivateName" + std::to_string(line)).empty()) << "undecided bot " << line;
        EXPECT_TRUE(text("DissPrivateState" + std::to_string(line)).empty()) << line;
    }
    EXPECT_FALSE(shown("PrivateDismissAction")) << "the owner has voted";
    const std::string counting = text("DissPrivateStateWaiteTime");
    EXPECT_FALSE(counting.empty());
    driver().run_frames(60, 0.02f);
    EXPECT_NE(text("DissPrivateStateWaiteTime"), counting) << "the count-down runs";

    // The bots never answer: when the time is up they agree and the room ends with its summary.
    ASSERT_TRUE(play_until([&] { return shown("PrivateEndPlane"); }, 20.0)) << "the room ends";
    EXPECT_FALSE(shown("PrivateDismissPlane"));
    // The room's players are unseated by the dismissal; the summary still lists them all.
    for (int view = 0; view < 4; ++view) {
        engine::Node* row
            = WidgetFun::getChildWidget(&table(), "PrivateEndPlane:PrivateEndPlayer" + std::to_string(view));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(WidgetFun::getText(row, "ID"), std::to_string(seated[static_cast<std::size_t>(view)])) << view;
    }
    expect_no_problem();
}

TEST_F(TableRoom, a_hand_replayed_from_the_record_screen_ends_as_the_live_table_showed_it)
{
    start_game(1);
    create_room();
    const std::string number = text("RoomID");
    HandEnd live = play_hand_to_its_end(1);
    ASSERT_EQ(live.seats.size(), 4u);
    ASSERT_TRUE(play_until([&] { return shown("PrivateEndPlane"); }));
    press(&table(), "PrivateEndPlane:Button_PrivateReturnHome");
    ASSERT_TRUE(play_until([&] { return WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "HomeScencePlane"); }));

    // The record screen lists the room the server stored, and the room's one hand.
    KQGameRecord& records = *KQGameRecord::pInstance();
    tap(KQHomeScence::pInstance(), "Button_zhanji");
    engine::ui::ListView* rooms = WidgetFun::getListViewWidget(&records, "RecordList0");
    ASSERT_TRUE(play_until([&] { return rooms->item_count() == 1; }));
    EXPECT_EQ(WidgetFun::getText(rooms->item(0), "RoomNum"), number);
    tap(rooms->item(0), "Button_ShowTotal");
    engine::ui::ListView* hands = WidgetFun::getListViewWidget(&records, "RecordList1");
    ASSERT_TRUE(play_until([&] { return hands->item_count() == 1; }));
    const tagPrivateRandTotalRecord& room = records.getTotalRecord();
    ASSERT_EQ(room.children.size(), 1u);
    // The stored hand scores are the settlement's.
    for (std::size_t i = 0; i < room.userIds.size() && i < 4; ++i) {
        const std::uint32_t user = static_cast<std::uint32_t>(room.userIds[i]);
        EXPECT_EQ(std::stol(live.scores[user]), room.children[0].scores[i]) << "user " << user;
    }
    KQMJGameRecord record;
    datastream replay = room.children[0].replay;
    record.StreamValue(replay, false);
    ASSERT_EQ(record.players.size(), 4u);

    tap(hands->item(0), "Button_StartGameRecord");
    ASSERT_TRUE(table().is_visible());
    ASSERT_TRUE(shown("GameRecordControlPlane"));
    std::uint16_t self_index = 0;
    for (std::size_t i = 0; i < 4; ++i)
        self_index = record.players[i].userID == self ? static_cast<std::uint16_t>(i) : self_index;
    for (int i = 0; i < 3; ++i)
        press(&table(), "Button_GameRecordRight");
    EXPECT_FLOAT_EQ(table().getRecordInterval(), 0.5f);
    ASSERT_TRUE(play_until([&] { return text("GameRecordPercentTxt") == "100%"; }, 60.0))
        << text("GameRecordPercentTxt");

    std::map<std::uint32_t, bool> replay_winners;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t user = record.players[i].userID;
        KQMJPlayer* seat = table().getPlayer((self_index - static_cast<int>(i) + 4) % 4);
        EXPECT_EQ(picture_of(*seat), live.seats[user]) << "user " << user;
        // A replayed hu shows "Hu" or "ZiMo" in the seat's state image ("Ready" never shows here).
        auto* state = dynamic_cast<engine::Sprite*>(WidgetFun::getChildWidget(seat->getPlayerNode(), "ReadyState"));
        if (state && state->is_visible() && state->texture()) {
            const std::string image = state->texture()->key();
            EXPECT_EQ(image.find("ready.png"), std::string::npos) << image;
            replay_winners[user] = image.find("zimo.png") != std::string::npos;
        }
    }
    EXPECT_EQ(replay_winners, live.winners);
    EXPECT_TRUE(shown("Button_GameRecordPlay"));
    press(&table(), "Button_GameRecordExit");
    EXPECT_TRUE(records.is_visible()) << "back to the records";
    expect_no_problem();
}

TEST_F(TableRoom, the_master_panel_is_offered_to_the_listed_account_and_steers_its_next_draw)
{
    // The server plays the local seat and holds each tile it draws for a quarter second, so the
    // test sees every draw; the bots take their time, so a choice made between the local seat's
    // turns reaches the server before its next draw even on a slow machine. A hand a bot wins
    // before the local seat draws again is retried.
    bot_delay = std::chrono::milliseconds(150);
    start_game(6, { self }, std::chrono::seconds(60), std::chrono::milliseconds(250));
    create_room();
    KQMJPlayer* me = table().getPlayer(0);
    const auto hand_over = [&] { return table().getGameState() == KQMJGameScence::KQMJ_STATE_FREE; };
    // A hand that ended before the check: on to the room's next one.
    const auto next_hand = [&] {
        if (WidgetFun::getChildWidgetByName(&table(), "GameMaterPlane"))
            press(&table(), "Button_MasterClose");
        EXPECT_TRUE(play_until([&] { return shown("GameJieSuanNode"); }));
        press(&table(), "KQMJButton_JieSuanStart");
        return true;
    };
    bool steered = false;
    for (int hand = 1; hand <= 6 && !steered; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand));
        ASSERT_TRUE(play_until([&] {
            return table().getGameState() != KQMJGameScence::KQMJ_STATE_FREE || table().getPlayCount() >= hand;
        }));
        // The choice is made while the local seat waits for its turn, a round of bots before it.
        ASSERT_TRUE(play_until([&] {
            return (me->getNewInCard() == 0 && me->getHandCount() % 3 == 1)
                || table().getGameState() == KQMJGameScence::KQMJ_STATE_FREE;
        }));
        if (hand_over() && next_hand())
            continue;
        ASSERT_TRUE(shown("Button_Master")) << "the server granted the master right";
        press(&table(), "Button_Master");
        ASSERT_TRUE(shown("GameMaterPlane"));

        // The server answers with every other hand and the wall's counts.
        ASSERT_TRUE(play_until([&] {
            if (hand_over())
                return true;
            for (int view = 1; view < 4; ++view) {
                const KQMJPlayer* seat = table().getPlayer(view);
                if (seat->getHandCount() == 0
                    || std::any_of(seat->getHandCards(), seat->getHandCards() + seat->getHandCount(),
                        [](uint8_t card) { return card == 0; }))
                    return false;
            }
            return true;
        })) << "the other hands are laid open";
        if (hand_over() && next_hand())
            continue;
        for (int view = 1; view < 4; ++view)
            EXPECT_TRUE(table().getPlayer(view)->getMingPai()) << view;
        engine::Node* cards = WidgetFun::getChildWidget(&table(), "MasterCardNode");
        ASSERT_NE(cards, nullptr);
        ASSERT_TRUE(play_until([&] {
            int total = 0;
            if (hand_over())
                return true;
            for (engine::Node* control : cards->get_children())
                total += std::atoi(WidgetFun::getText(control, "LeftNum").c_str());
            return total > 0;
        })) << "the wall's counts";
        if (hand_over() && next_hand())
            continue;
        // A tile with all four still in the wall: the bots cannot draw it out before the local
        // seat's turn comes round.
        engine::Node* plenty = nullptr;
        int most = 0;
        for (engine::Node* control : cards->get_children()) {
            const int left = std::atoi(WidgetFun::getText(control, "LeftNum").c_str());
            if (left > most) {
                most = left;
                plenty = control;
            }
        }
        ASSERT_NE(plenty, nullptr);
        const int chosen = std::atoi(WidgetFun::getWidgetUserInfo(plenty, "MasterCardData").c_str());
        // Chosen as soon as the local seat has discarded: its next draw is a whole round of bots
        // away.
        const std::size_t discards = me->getOutCards().size();
        ASSERT_TRUE(play_until([&] { return me->getOutCards().size() > discards || hand_over(); }));
        if (hand_over() && next_hand())
            continue;
        WidgetUserInfo* info = WidgetFun::getUserInfo(plenty);
        WidgetManager::Instance().callReleaseCB(info->kName, plenty, info);
        EXPECT_TRUE(shown("MasterCheakCard"));

        // The next tile the local seat draws is the chosen one.
        ASSERT_TRUE(play_until([&] {
            return me->getNewInCard() != 0 || table().getGameState() == KQMJGameScence::KQMJ_STATE_FREE;
        })) << "the local seat draws";
        if (hand_over() && next_hand())
            continue;
        EXPECT_EQ(me->getNewInCard(), chosen);
        steered = true;
    }
    EXPECT_TRUE(steered) << "no hand let the local seat draw after its choice";
    expect_no_problem();
}

TEST_F(TableRoom, without_the_right_the_panel_is_absent_and_a_forged_master_request_is_refused_by_the_server)
{
    // The server waits for the local seat, which the test plays, so the hand is still running when
    // the forged requests arrive.
    turn_time = std::chrono::seconds(20);
    start_game(1, { self + 1000 });
    create_room();
    ASSERT_TRUE(play_until([&] { return table().getGameState() != KQMJGameScence::KQMJ_STATE_FREE; }));
    EXPECT_FALSE(shown("Button_Master"));
    press(&table(), "Button_Master");
    EXPECT_FALSE(WidgetFun::getChildWidget(&table(), "GameMaterPlane") && shown("GameMaterPlane"));

    // A client that sends the requests anyway: the server refuses and logs them...
    KQMJPlayer* me = table().getPlayer(0);
    ASSERT_TRUE(play_until([&] {
        if (shown("SelfActionNode"))
            play_local_seat();
        return me->getNewInCard() != 0 || table().getGameState() == KQMJGameScence::KQMJ_STATE_FREE;
    }));
    ASSERT_NE(table().getGameState(), KQMJGameScence::KQMJ_STATE_FREE) << "the local seat holds its turn";
    driver().log().clear();
    problems.clear();
    table().SendSocketData(SUB_C_MASTER_REQUEST, nullptr, 0);
    CMD_C_MasterCheckCard check { 0x11 };
    table().SendSocketData(SUB_C_MASTER_CHECK_CARD, &check, sizeof check);
    const auto refusals = [&] {
        const std::vector<std::string> lines = problems.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("which has no master right: refused") != std::string::npos
                && line.find("(user " + std::to_string(self) + ")") != std::string::npos;
        });
    };
    ASSERT_TRUE(play_until([&] { return refusals() == 2; })) << joined(problems.lines());

    // ...and answers nothing: the local discard, sent behind them, comes back with nothing before it.
    const std::size_t discards = me->getOutCards().size();
    ASSERT_TRUE(play_until([&] {
        play_local_seat();
        return me->getOutCards().size() > discards;
    }));
    EXPECT_FALSE(driver().log().contains("KQMJGameScence::OnMaster"));
    for (int view = 1; view < 4; ++view)
        EXPECT_FALSE(table().getPlayer(view)->getMingPai()) << view;
    expect_no_problem({ "which has no master right: refused" });
}

} // namespace
