/*
 * Keeps the host's methods in one map keyed by the pair of name and signature, and reads their
 * arguments leniently. Callers look a method up with find, and its implementation unpacks the
 * arguments with text_arg and int_arg.
 */
#include "Bridge/NativeRegistry.h"

NativeRegistry& NativeRegistry::shared()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* registry = new NativeRegistry;
    return *registry;
}

void NativeRegistry::register_method(std::string name, std::string signature, NativeMethod method)
{
    m_methods[Key { std::move(name), std::move(signature) }] = std::move(method);
}

void NativeRegistry::unregister_method(std::string_view name, std::string_view signature)
{
    m_methods.erase(Key { std::string(name), std::string(signature) });
}

void NativeRegistry::clear()
{
    m_methods.clear();
}

// The pointer leads into the map: registering other methods leaves it valid, but unregistering
// this one or calling clear ends it.
const NativeMethod* NativeRegistry::find(std::string_view name, std::string_view signature) const
{
    auto it = m_methods.find(Key { std::string(name), std::string(signature) });
    return it == m_methods.end() ? nullptr : &it->second;
}

std::string NativeRegistry::text_arg(const NativeArgs& args, std::size_t index)
{
    if (index >= args.size())
        return {};
    const auto* text = std::get_if<std::string>(&args[index]);
    return text ? *text : std::string();
}

int NativeRegistry::int_arg(const NativeArgs& args, std::size_t index)
{
    if (index >= args.size())
        return 0;
    const auto* value = std::get_if<int>(&args[index]);
    return value ? *value : 0;
}
