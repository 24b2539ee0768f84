#pragma once
// Stand-ins for the screens around the game manager: a scene manager that records what it is
// asked to show, and a table screen that records what the game manager and the server item tell
// it.

#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameTable.h"

#include "engine/nodes/Node.h"

namespace gametest {

class RecordingHost final : public IGameScenceHost {
public:
    explicit RecordingHost(Trace& trace)
        : m_trace(trace)
    {
    }
    void addGameNode(engine::Node*) override { m_trace.add("host.addGameNode"); }
    void HideAll(engine::Node*) override { m_trace.add("host.HideAll"); }
    void InHomeScence() override { m_trace.add("host.InHomeScence"); }
    void ShowTopMsg(const std::string& text) override { m_trace.add("host.ShowTopMsg:" + text); }
    void ShowTopMsgByScript(const std::string& key) override { m_trace.add("host.ShowTopMsgByScript:" + key); }
    void ShowNoticeMsgByScript(const std::string& key) override { m_trace.add("host.ShowNoticeMsgByScript:" + key); }

private:
    Trace& m_trace;
};

class TestTable final : public KQGameTable {
public:
    explicit TestTable(Trace& trace)
        : m_trace(trace)
        , m_kernel(trace, "table")
        , m_node(engine::Node::create())
    {
        m_node->retain(); // the game manager's reference
    }
    engine::Node* getTableNode() override { return m_node; }
    IClientKernelSink* getKernelSink() override { return &m_kernel; }
    void EnterScence() override { m_trace.add("table.EnterScence"); }
    void HideAll() override { m_trace.add("table.HideAll"); }
    bool StartRecord(datastream) override { return false; }

private:
    Trace& m_trace;
    RecordingKernel m_kernel;
    engine::Node* m_node;
};

} // namespace gametest
