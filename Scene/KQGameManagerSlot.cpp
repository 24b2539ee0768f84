/*
 * Holds one replaceable factory in a function-local static, built on first use, and runs it for
 * each create().
 */
#include "Scene/KQGameManagerSlot.h"

namespace {

KQGameManagerSlot::Factory& factory()
{
    static KQGameManagerSlot::Factory value;
    return value;
}

} // namespace

void KQGameManagerSlot::setFactory(Factory kFactory)
{
    factory() = std::move(kFactory);
}

std::unique_ptr<KQGameManagerSlot> KQGameManagerSlot::create()
{
    return factory() ? factory()() : nullptr;
}
