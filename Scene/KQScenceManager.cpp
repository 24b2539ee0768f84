/*
 * Builds the lobby's screens under one root node and decides which of them is visible. The
 * installed factory creates an adapter, the adapter creates the manager, and the manager's
 * constructor makes the root, adds the screens and ends on the sign-in screen. Every change of
 * scene first hides everything and then enters one screen. Screens are reached through their
 * singletons with a null check, so one that could not be built is passed over.
 */
#include "Scene/KQScenceManager.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "Scene/EffectScence.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQGameScencePrompt.h"
#include "Scene/KQHelpScence.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQLogonScence.h"
#include "Scene/KQNewsScence.h"
#include "Scene/KQPrivateScenceKQ.h"
#include "Scene/KQSelectServerScence.h"
#include "Scene/KQSetScence.h"
#include "Scene/NoticeMsg.h"
#include "Scene/PopScence.h"
#include "Scene/ScenceManagerHook.h"
#include "Scene/WindowInfo.h"

#include "engine/core/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

namespace {

// What the root layer holds: the manager, reached through the hook's two calls.
class KQScenceManagerAdapter final : public KQScenceManagerHook {
public:
    explicit KQScenceManagerAdapter(engine::Node* pParent)
        : m_pManager(new KQScenceManager(pParent))
    {
        // The new object starts with a reference of its own and the RefPtr adds another; without
        // this release the manager would never be freed.
        m_pManager->release(); // the RefPtr holds the only reference
    }
    // The root is removed in the destructor's body because m_pManager is still alive there; it is
    // released only after the body has run.
    ~KQScenceManagerAdapter() override
    {
        // Screens go with the root; the manager itself goes with the last reference.
        if (engine::Node* pRoot = m_pManager->getRootNode())
            pRoot->remove_from_parent();
    }
    engine::Node* getRootNode() override { return m_pManager->getRootNode(); }
    void BackKey() override { m_pManager->BackKey(); }

private:
    engine::RefPtr<KQScenceManager> m_pManager;
};

// Adds the screen to the root and returns it, or null when it could not be built. init ignores the
// result, so one failure does not keep the remaining screens from being added.
template <typename Screen>
Screen* addScreen(engine::Node* pRoot, int iOrder)
{
    Screen* pScreen = engine::create_node<Screen>();
    if (!pScreen) {
        FV_ASSERT_FAILED("a lobby screen could not be built");
        return nullptr;
    }
    pRoot->add_child(pScreen, iOrder);
    return pScreen;
}

} // namespace

// Without a parent, neither the root nor the game manager nor any screen is made. Both pointers
// then stay null, which is why other methods test them.
KQScenceManager::KQScenceManager(engine::Node* pParent)
{
    if (!pParent) {
        FV_ASSERT_FAILED("KQScenceManager needs a parent node");
        return;
    }
    m_pRootNode = engine::Node::create();
    pParent->add_child(m_pRootNode.get());
    // The root is attached and sized before init hangs the screens under it.
    WindowInfo::Instance().changWinSize(m_pRootNode.get());
    init();
}

KQScenceManager::~KQScenceManager() = default;

// Only registers the factory; nothing is built until it is called. Each call makes a new adapter
// and with it a new manager and its screens.
void KQScenceManager::install()
{
    KQScenceManagerHook::setFactory([](engine::Node* pParent) { return new KQScenceManagerAdapter(pParent); });
}

void KQScenceManager::init()
{
    // Not a node: the game manager hangs its table under the root itself (addGameNode).
    m_pGameManager = std::make_unique<KQGameManager>(this);
    GameScencePrompt::install(&KQGameScencePrompt::shared());

    engine::Node* pRoot = m_pRootNode.get();
    addScreen<KQHomeScence>(pRoot, kHomeOrder);
    addScreen<KQLogonScence>(pRoot, 0);
    addScreen<KQGameRecord>(pRoot, 0);
    addScreen<KQSelectServerScence>(pRoot, 0);
    addScreen<KQPrivateScenceKQ>(pRoot, 0);
    addScreen<KQNewsScence>(pRoot, 0);
    addScreen<KQHelpScence>(pRoot, 0);
    addScreen<KQSetScence>(pRoot, 0);
    addScreen<PopScence>(pRoot, 0);
    addScreen<EffectScence>(pRoot, 0);
    addScreen<NoticeMsg>(pRoot, 0);
    // Has to be last, since it finds the screens through their singletons and would pass over
    // those not yet added.
    InLogonScence();
}

void KQScenceManager::addGameNode(engine::Node* pNode)
{
    if (!pNode || !m_pRootNode)
        return;
    m_pRootNode->add_child(pNode, kGameOrder);
}

// The sign-in screen is hidden as a whole node, so InLogonScence must make it visible again; the
// others hide through their own hideAll. The game record is left alone when bWithRecord is false.
void KQScenceManager::hideScreens(bool bWithRecord)
{
    if (KQLogonScence* pLogon = KQLogonScence::pInstance())
        pLogon->set_visible(false);
    if (KQHomeScence* pHome = KQHomeScence::pInstance())
        pHome->hideAll();
    if (m_pGameManager) // null while it is being made, or without a parent
        m_pGameManager->HideAll();
    if (KQSetScence* pSet = KQSetScence::pInstance())
        pSet->hideAll();
    if (KQNewsScence* pNews = KQNewsScence::pInstance())
        pNews->hideAll();
    if (KQHelpScence* pHelp = KQHelpScence::pInstance())
        pHelp->hideAll();
    if (KQSelectServerScence* pSelect = KQSelectServerScence::pInstance())
        pSelect->hideAll();
    if (KQPrivateScenceKQ* pPrivate = KQPrivateScenceKQ::pInstance())
        pPrivate->hideAll();
    if (bWithRecord) {
        if (KQGameRecord* pRecord = KQGameRecord::pInstance())
            pRecord->hideAll();
    }
}

void KQScenceManager::HideAll(engine::Node*)
{
    hideScreens(true);
}

void KQScenceManager::HideAllWithoutRecord(engine::Node*)
{
    hideScreens(false);
}

void KQScenceManager::InLogonScence()
{
    HideAll();
    if (KQLogonScence* pLogon = KQLogonScence::pInstance()) {
        pLogon->set_visible(true);
        pLogon->EnterScence();
    }
}

// Unlike the sign-in screen, the home screen's node is not made invisible by this class, so
// entering it is enough and no set_visible call is needed.
void KQScenceManager::InHomeScence()
{
    HideAll();
    if (KQHomeScence* pHome = KQHomeScence::pInstance())
        pHome->EnterScence();
}

void KQScenceManager::GameBackScence()
{
    InHomeScence();
}

// Leaves the record screen out of the hiding, then enters it and makes its node visible.
void KQScenceManager::GameBackRecordScene()
{
    HideAllWithoutRecord();
    if (KQGameRecord* pRecord = KQGameRecord::pInstance()) {
        pRecord->EnterScence();
        pRecord->set_visible(true);
    }
}

// Offers the key in a fixed order and stops at the first taker: the sign-in screen, the game
// manager, the private-room panels, then the exit question. With the create panel open and no use
// for the key in the game manager, the first press closes the panel and the second asks about
// leaving.
void KQScenceManager::BackKey()
{
    KQLogonScence* pLogon = KQLogonScence::pInstance();
    if (pLogon && pLogon->is_visible()) {
        showExitQuestion();
        return;
    }
    if (m_pGameManager && m_pGameManager->BackKey())
        return;
    if (KQPrivateScenceKQ* pPrivate = KQPrivateScenceKQ::pInstance(); pPrivate && pPrivate->BackKey())
        return;
    showExitQuestion();
}

// This and the two script variants drop the message silently when there is no NoticeMsg.
void KQScenceManager::ShowTopMsg(const std::string& kText)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowTopMsg(kText);
}

void KQScenceManager::ShowTopMsgByScript(const std::string& kKey)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowTopMsgByScript(kKey);
}

void KQScenceManager::ShowNoticeMsgByScript(const std::string& kKey)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowNoticeMsgByScript(kKey);
}

// Only opens the question. The engine is ended in Button_CB_ExitGame, which is handed over as a
// callback, so without a PopScence the back key does nothing here.
void KQScenceManager::showExitQuestion()
{
    PopScence* pPop = PopScence::pInstance();
    if (!pPop)
        return;
    pPop->showAccessPlane(
        ScriptData<std::string>("HomeExitKeyBack").Value(), this, &KQScenceManager::Button_CB_ExitGame, nullptr);
}

void KQScenceManager::Button_CB_ExitGame(engine::Node*, WidgetUserInfo*)
{
    engine::Director::main().end();
}
