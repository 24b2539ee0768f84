/*
 * Keeps the one registered table factory in a function-local static, ready whichever file's static
 * initialiser runs first.
 */
#include "GameLib/Game/Game/KQGameTable.h"

namespace {
KQGameTable::Factory& registered()
{
    static KQGameTable::Factory s_factory;
    return s_factory;
}
} // namespace

void KQGameTable::registerFactory(Factory factory)
{
    registered() = std::move(factory);
}

const KQGameTable::Factory& KQGameTable::factory()
{
    return registered();
}
