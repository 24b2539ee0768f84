// The table on a real game link: the scripted server's messages reach it through the server item
// over loopback, the local player's discard goes back as the server expects it, and a hand
// running when the link drops is restored into the same picture after the reconnection.

#include "TableFixture.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Game/UserInfo.h"

#include <functional>

using namespace table_test;
using namespace KQMJ;

namespace {

std::vector<std::string> hand_faces(KQMJPlayer* player)
{
    std::vector<std::string> faces;
    for (engine::Node* node : player->handCardNodes())
        faces.push_back(Table::image_of(node));
    return faces;
}

template <typename Record>
gametest::Bytes bytes_of_record(const Record& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return gametest::Bytes(bytes, bytes + sizeof(record));
}

const uint8_t kHand[13] = { 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35 };

class TableLink : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        m_item->SetClientKernelSink(m_table.get());
    }
    void TearDown() override
    {
        Table::TearDown();
        delete UserInfo::pInstance();
    }

    // Frames until `done`; false after 10 s of wall time.
    bool frames_until(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            driver().run_frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    template <typename Record>
    void push_game(uint16_t sub, const Record& record)
    {
        m_server->push(::MDM_GF_GAME, sub, bytes_of_record(record));
    }

    // Deal and first draw to the local banker, over the link.
    void deal_over_the_link()
    {
        CMD_S_GameStart start {};
        std::copy(std::begin(kHand), std::end(kHand), start.cards);
        start.leftCardCount = 55;
        push_game(SUB_S_GAME_START, start);
        CMD_S_SendCard send {};
        send.card = 0x33;
        send.currentChair = 0;
        push_game(SUB_S_SEND_CARD, send);
        ASSERT_TRUE(frames_until([this] { return self()->getHandCount() == 14; }));
    }
};

TEST_F(TableLink, a_dealt_hand_arrives_over_the_link_and_a_tapped_discard_goes_back)
{
    deal_over_the_link();
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "54") << "55 dealt, one drawn";
    EXPECT_EQ(self()->handCardNodes().size(), 14u);
    EXPECT_EQ(self()->getNewInCard(), 0x33);
    for (int chair = 1; chair < 4; ++chair)
        EXPECT_EQ(seat(chair)->handCardNodes().size(), 13u) << "chair " << chair;

    // Two taps on the drawn card: the request the server receives names that card.
    engine::Node* drawn = self()->handCardNodes().back();
    driver().tap(centre_of(drawn));
    driver().tap(centre_of(drawn));
    const auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sub, SUB_C_OUT_CARD);
    EXPECT_EQ(requests[0].bytes, (std::vector<uint8_t> { 0x33 }));

    // The hand changes with the server's answer only.
    EXPECT_EQ(self()->getHandCount(), 14);
    push_game(SUB_S_OUT_CARD, CMD_S_OutCard { 0, 0x33 });
    ASSERT_TRUE(frames_until([this] { return self()->getOutCards().size() == 1; }));
    EXPECT_EQ(self()->getHandCount(), 13);
}

TEST_F(TableLink, a_hand_running_when_the_link_drops_is_restored_into_the_same_picture)
{
    deal_over_the_link();
    engine::Node* first = self()->handCardNodes()[0];
    const engine::Point at = centre_of(first);
    driver().touch_began(at);
    driver().touch_moved(at + engine::Point { 0, 260 });
    driver().touch_ended(at + engine::Point { 0, 260 });
    ASSERT_EQ(sent().size(), 1u);
    push_game(SUB_S_OUT_CARD, CMD_S_OutCard { 0, 0x01 });
    ASSERT_TRUE(frames_until([this] { return self()->getOutCards().size() == 1; }));
    const std::vector<std::string> played = hand_faces(self());
    ASSERT_EQ(played.size(), 13u);

    // The link drops; the game manager then closes the game (3 s later), which empties the seats.
    m_server->drop_all();
    ASSERT_TRUE(frames_until([this] { return !m_item->IsService(); }));
    m_item->OnGFGameClose(0);
    EXPECT_EQ(m_item->GetClientKernelSink(), nullptr);
    EXPECT_EQ(self()->getHandCount(), 0);

    // Back on the server: the game is made again and the server restores the running hand.
    connect_link_again();
    m_item->SetClientKernelSink(m_table.get());
    m_table->EnterScence();
    for (int chair = 0; chair < 4; ++chair)
        m_table->addGamePlayerToList(m_table->CreatePlayer(user(chair)));
    CMD_S_StatusPlay play {};
    play.bankerChair = 0;
    play.currentChair = 1;
    play.leftCardCount = 54;

    play.outCardChair = 0;
    play.outCard = 0x01;
    play.discardCount[0] = 1;
    play.discardCards[0][0] = 0x01;
    play.handCount = 13;
    const uint8_t kept[13] = { 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x33, 0x35 };
    std::copy(std::begin(kept), std::end(kept), play.handCards);
    m_server->push(MDM_GF_FRAME, SUB_GF_GAME_STATUS, bytes_of_record(CMD_GF_GameStatus { GS_MJ_PLAY, 0 }));
    m_server->push(MDM_GF_FRAME, SUB_GF_GAME_SCENE, bytes_of_record(play));
    ASSERT_TRUE(frames_until([this] { return self()->getHandCount() == 13; }));

    EXPECT_EQ(hand_faces(self()), played);
    EXPECT_EQ(self()->getOutCards().size(), 1u);
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_PLAYING);
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "54");
    EXPECT_TRUE(visible("TimeNode:TimePoint3")) << "chair 1 to play sits at view 3";
}

} // namespace

namespace {

// The scene manager as the game manager sees it: the node it is given goes under a root.
class RootHost final : public IGameScenceHost {
public:
    explicit RootHost(engine::Node* root)
        : m_root(root)
    {
    }
    void addGameNode(engine::Node* node) override
    {
        ++added;
        m_root->add_child(node);
    }
    void HideAll(engine::Node*) override { }
    void InHomeScence() override { }
    void ShowTopMsg(const std::string&) override { }
    void ShowTopMsgByScript(const std::string&) override { }
    void ShowNoticeMsgByScript(const std::string&) override { }
    int added { 0 };

private:
    engine::Node* m_root;
};

TEST_F(Table, the_registered_table_is_made_once_by_the_game_manager_and_becomes_the_games_kernel_sink)
{
    // The game manager makes its own table: the fixture's goes first.
    m_table->clearInfo();
    m_table->remove_from_parent();
    m_table = nullptr;
    engine::ReleasePool::current().drain();

    KQMJGameScence::registerGameTable();
    RootHost host(&driver().scene());
    {
        KQGameManager manager(&host);
        ASSERT_NE(manager.getGameTable(), nullptr);
        auto* table = dynamic_cast<KQMJGameScence*>(manager.getGameTable());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(host.added, 1);
        EXPECT_EQ(table->get_parent(), &driver().scene());
        EXPECT_TRUE(table->isHZ()) << "the manager asks for the Hongzhong table";
        EXPECT_EQ(KQMJGameScence::pInstance(), table);

        EXPECT_EQ(manager.CreateGame(310), static_cast<IClientKernelSink*>(table));
        EXPECT_TRUE(table->IsInGame()) << "entering the game shows the table";
        EXPECT_EQ(manager.CreateGame(311), nullptr);
        EXPECT_EQ(host.added, 1) << "one table for every game";
        table->remove_from_parent();
    }
    KQGameTable::registerFactory(nullptr);
}

} // namespace
