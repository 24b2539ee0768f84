/*
 * Stands in for the scene, seats and prompt of the real program and wires them to the process-wide
 * server item. They are all given the rig's one Trace, so their entries form a single sequence
 * that shows the order of calls across objects. The rig's constructor installs the global pieces
 * and its destructor takes them out again while the trace and the sinks still exist. Since those
 * pieces are shared by the process, two rigs must not be alive together.
 */
#pragma once
// A game scene and seats of the tests' own on GameBase: every hook the base calls is written to a
// trace, and the seats keep the talk records they are shown. Also a lobby prompt
// that records what it is asked.

#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Game/Game/GameBase.h"
#include "GameLib/Game/Game/GameScencePrompt.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Kernel/kernel/server/CMD_TableTalk.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <string>
#include <vector>

namespace gametest {

// Entries start with the seat's user id, such as "7.PlayerEnter", which keeps several seats apart
// in the shared trace.
class TestPlayer final : public GamePlayer {
public:
    TestPlayer(Trace& trace, IClientUserItem* user)
        : GamePlayer(user)
        , m_trace(trace)
    {
    }
    void PlayerEnter() override { add("PlayerEnter"); }
    void PlayerLeave() override { add("PlayerLeave"); }
    void upPlayerState() override { add("upPlayerState"); }
    void showTalkState(CMD_GR_C_TableTalk* talk) override
    {
        // Stores a copy, so tests can inspect the record after the call. Text "hello" of type 1
        // for user 7 is traced as "7.showTalkState:1:hello".
        talks.push_back(*talk);
        add("showTalkState:" + std::to_string(talk->cbType) + ":" + text_field::read(talk->strString));
    }

    std::vector<CMD_GR_C_TableTalk> talks;

private:
    void add(const std::string& what) { m_trace.add(std::to_string(GetUserID()) + "." + what); }
    Trace& m_trace;
};

class TestGame final : public GameBase {
public:
    explicit TestGame(Trace& trace)
        : GameBase(2, 0x3270)
        , m_trace(trace)
    {
    }
    // Public so that a test can switch what IsInGame() answers.
    bool in_game { true };
    bool IsInGame() override { return in_game; }
    GamePlayer* CreatePlayer(IClientUserItem* user) override
    {
        m_trace.add("CreatePlayer");
        // A pooled seat is preferred to a new one; the entry above is written in both cases.
        if (GamePlayer* player = getPoolPlayer(user))
            return player;
        return new TestPlayer(m_trace, user);
    }
    void LocalPlayerEnter() override
    {
        // Traced before the base runs, so hooks that the base calls appear after this entry.
        m_trace.add("LocalPlayerEnter");
        GameBase::LocalPlayerEnter();
    }
    // Only traced; the base version is not called, unlike in LocalPlayerEnter().
    void upSelfPlayerInfo() override { m_trace.add("upSelfPlayerInfo"); }

private:
    Trace& m_trace;
};

class RecordingPrompt final : public IGameScencePrompt {
public:
    explicit RecordingPrompt(Trace& trace)
        : m_trace(trace)
    {
    }
    void ShowTopMsg(const std::string& text) override { m_trace.add("prompt.ShowTopMsg:" + text); }
    void ShowTopMsgByScript(const std::string& key) override { m_trace.add("prompt.ShowTopMsgByScript:" + key); }
    void showExitQuestion(GameBase* game, const std::string& text) override
    {
        m_trace.add("prompt.showExitQuestion:" + text);
        // Kept so a test can see which game the question was about; not owned.
        exit_target = game;
    }
    void showDismissQuestion(KQPrivateScenceBase* scence, const std::string& text) override
    {
        m_trace.add("prompt.showDismissQuestion:" + text);
        dismiss_target = scence;
    }
    void GameBackScence() override { m_trace.add("prompt.GameBackScence"); }
    void GameBackRecordScence() override { m_trace.add("prompt.GameBackRecordScence"); }
    GameBase* exit_target { nullptr };
    KQPrivateScenceBase* dismiss_target { nullptr };

private:
    Trace& m_trace;
};

// The process-wide server item with a recording sink, a recording prompt and one test game,
// signed in as `user`. The game's profile requests go to a closed port on loopback.
class GameSceneRig {
public:
    // The address and user id are in place before the game is created and initialised, and so are
    // the sink and prompt, so that what init() triggers already meets the test's own objects.
    explicit GameSceneRig(std::uint32_t user)
    {
        ScriptDataManager::getInterface()->setValue<std::string>("address", "127.0.0.1");
        ScriptDataManager::getInterface()->setValue<int>("Port", 1);
        // The reset comes first, as it would otherwise wipe the id set on the next line.
        CGlobalUserInfo::GetInstance()->ResetUserData();
        CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = user;
        item = static_cast<CServerItem*>(IServerItem::create());
        item->SetServerItemSink(&sink);
        GameScencePrompt::install(&prompt);
        game = new TestGame(trace);
        game->init();
    }
    // The order matters: the game is detached from the item before the connection is cut and the
    // game released, and the prompt is uninstalled before the member it points to goes. The
    // UserInfo instance is deleted so that the next rig does not inherit it; deleting null does
    // nothing.
    ~GameSceneRig()
    {
        item->SetClientKernelSink(nullptr);
        item->IntermitConnect(true);
        game->release();
        GameScencePrompt::install(nullptr);
        IServerItem::destory();
        delete UserInfo::pInstance();
    }
    // Not copyable: the sink and prompt refer to this object's trace, and their addresses are
    // registered outside it.
    GameSceneRig(const GameSceneRig&) = delete;
    GameSceneRig& operator=(const GameSceneRig&) = delete;

    // Declared before the sink and prompt, which bind to it when built and are destroyed before
    // it.
    Trace trace;
    RecordingItemSink sink { trace };
    RecordingPrompt prompt { trace };
    CServerItem* item { nullptr };
    TestGame* game { nullptr };
};

} // namespace gametest
