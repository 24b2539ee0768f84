#pragma once
// The host side of the bridge as the module sees it: static methods of the host class "Native",
// found by name and signature.
//
// On the phone the lookup goes through the JNI; on the desktop the host registers in-process
// implementations here. A method registered under another signature is not found, exactly as a
// JNI lookup with the wrong signature fails. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// One argument as it crosses the bridge: a text ("Ljava/lang/String;") or an int ("I").
using NativeArg = std::variant<std::string, int>;
using NativeArgs = std::vector<NativeArg>;

// The result is used only by methods whose signature returns a String; void methods return "".
using NativeMethod = std::function<std::string(const NativeArgs&)>;

class NativeRegistry {
public:
    static NativeRegistry& shared();

    // Replaces an implementation registered under the same name and signature.
    void register_method(std::string name, std::string signature, NativeMethod method);
    void unregister_method(std::string_view name, std::string_view signature);
    void clear();

    // Null when no implementation has this name and signature.
    const NativeMethod* find(std::string_view name, std::string_view signature) const;
    std::size_t size() const { return m_methods.size(); }

    // Reads an argument of the expected kind; a missing or differently typed one reads as ""/0.
    static std::string text_arg(const NativeArgs& args, std::size_t index);
    static int int_arg(const NativeArgs& args, std::size_t index);

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, NativeMethod, std::less<>> m_methods;
};
