/*
 * Makes one scene manager on demand and owns it. create uses the factory when one is set, and
 * falls back to the placeholder when there is none or it returns null. A factory set after the
 * first create has no effect until destroy has removed the existing object.
 */
#include "Scene/ScenceManagerHook.h"

#include "engine/core/Log.h"
#include "engine/nodes/Node.h"

#include <memory>

namespace {

// Stands in for the lobby until it is linked: a root node and nothing else.
class PlaceholderScenceManager final : public KQScenceManagerHook {
public:
    explicit PlaceholderScenceManager(engine::Node* pParent)
        : m_pRoot(engine::Node::create())
    {
        if (pParent)
            pParent->add_child(m_pRoot.get());
        engine::log_info("SCENE: no lobby linked; the start-up backdrop stays");
    }
    engine::Node* getRootNode() override { return m_pRoot.get(); }
    void BackKey() override { engine::log_info("SCENE: back key (no lobby to offer it to)"); }

private:
    engine::RefPtr<engine::Node> m_pRoot;
};

// A function-local static is built on first use, so setFactory works even during another file's
// static initialisation.
KQScenceManagerHook::Factory& factory()
{
    static KQScenceManagerHook::Factory value;
    return value;
}

std::unique_ptr<KQScenceManagerHook>& instance()
{
    static std::unique_ptr<KQScenceManagerHook> value;
    return value;
}

} // namespace

void KQScenceManagerHook::setFactory(Factory kFactory)
{
    factory() = std::move(kFactory);
}

KQScenceManagerHook* KQScenceManagerHook::create(engine::Node* pParent)
{
    if (!instance()) {
        KQScenceManagerHook* made = factory() ? factory()(pParent) : nullptr;
        // Takes ownership, so a factory must return an object that can be deleted. Until it
        // returns, pInstance still gives null.
        instance().reset(made ? made : new PlaceholderScenceManager(pParent));
    }
    return instance().get();
}

KQScenceManagerHook* KQScenceManagerHook::pInstance()
{
    return instance().get();
}

void KQScenceManagerHook::destroy()
{
    instance().reset();
}
