/*
 * Makes the single table during construction, hangs its node under the host's root and lends its
 * kernel sink to each game of kind 310. Playing and replaying take the same path: hide the other
 * screens, enter the table, then pass on the sink or the record. Both the host and the table may
 * be null, so their uses are guarded. Destruction closes a live connection first and then releases
 * the table's node.
 */
#include "GameLib/Game/Game/KQGameManager.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Kernel/kernel/server/DF.h"

#include "engine/nodes/Node.h"

KQGameManager::KQGameManager(IGameScenceHost* host)
    : GameManagerBase(host)
{
    // The base already holds the host by now, and initGame() needs it to hang the table.
    initGame();
}

KQGameManager::~KQGameManager()
{
    // The game closes while its table still exists: the base's disconnect would otherwise tell
    // a table that is already gone.
    if (GetServerItem() && GetServerItem()->GetClientKernelSink())
        closeClinet();
    if (m_pGameTable) {
        engine::Node* node = m_pGameTable->getTableNode();
        // Cleared before the release, so that getGameTable() gives null, not a dying table, to
        // whatever the node's teardown calls.
        m_pGameTable = nullptr;
        if (node)
            node->release();
    }
}

int KQGameManager::tableGameType()
{
    // A missing key is no fault: this build's table is Hongzhong unless the deployment says so.
    int iGameType = kTableGameType;
    ScriptDataManager::getInterface()->getValue(kTableGameTypeKey, iGameType);
    return iGameType;
}

void KQGameManager::initGame()
{
    const KQGameTable::Factory& factory = KQGameTable::factory();
    if (!factory) {
        utility::log("KQGameManager::initGame no game table registered");
        return;
    }
    m_pGameTable = factory(tableGameType(), kOptionRule);
    if (!m_pGameTable)
        return;
    engine::Node* node = m_pGameTable->getTableNode();
    if (!node)
        return;
    if (GetScenceHost())
        GetScenceHost()->addGameNode(node);
    WidgetScenceXMLparse(kTableExtraFile, node);
}

IClientKernelSink* KQGameManager::CreateGame(std::uint16_t wKindID)
{
    if (GetScenceHost())
        GetScenceHost()->HideAll(nullptr);
    if (wKindID != kKindID || !m_pGameTable) {
        utility::log("KQGameManager::CreateGame no game of kind %d", wKindID);
        return nullptr;
    }
    m_pGameTable->EnterScence();
    return m_pGameTable->getKernelSink();
}

void KQGameManager::loadGameBaseData(std::uint16_t wKindID)
{
    if (wKindID == kKindID)
        DF::shared()->init(kKindID, kPlayers, kGameVersion, kGameName);
}

void KQGameManager::StartXZDDRecord(datastream kDataStream)
{
    if (GetScenceHost())
        GetScenceHost()->HideAll(nullptr);
    if (m_pGameTable) {
        m_pGameTable->EnterScence();
        if (m_pGameTable->StartRecord(kDataStream))
            return;
    }
    // Reached both without a table and when the table refuses the record; the other screens are
    // hidden by now, so the player is taken back to the home screen.
    utility::log("KQGameManager::StartXZDDRecord the record cannot be replayed");
    if (GetScenceHost())
        GetScenceHost()->InHomeScence();
}

void KQGameManager::HideAll()
{
    if (m_pGameTable)
        m_pGameTable->HideAll();
}
