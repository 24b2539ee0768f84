#pragma once
// What every widget built from a skin carries as its node's user object: its type, name and
// skin, free key/value data, its action bindings, and whether a scene file was read into it.
//
// Ownership: the node retains its user info (engine user object). The skin record is a
// non-owning link into the skin registry, valid while the skins are not cleared.

#include "GameLib/Game/Widget/WidgetInfo.h"
#include "engine/core/Ref.h"

#include <map>
#include <string>
#include <vector>

class WidgetUserInfo : public engine::Ref {
public:
    // Autoreleased; attach it to a node (set_user_object) before the pool drains.
    static WidgetUserInfo* create();
    // One with that name and every other field empty.
    static WidgetUserInfo* create(const std::string& kName);

    // The value of a key, or "Not Find".
    const std::string& getUserInfo(const std::string& kKey) const;
    // Adds the pair; a key already present keeps its value.
    void addUserInfo(const std::string& kKey, const std::string& kValue);
    // Sets the key, overwriting.
    void setUserInfo(const std::string& kKey, const std::string& kValue);

    std::string kType;     // the skin type; selects the property handler
    std::string kName;     // how the widget is found and how its callbacks are matched
    std::string kSkinName; // the skin it was created from
    std::map<std::string, std::string> kUserInfo;
    std::vector<stringKeyValue> kActionBindings;
    bool bRoot { false };                // a scene file was read into this node
    WidgetInfo* pWidgetInfo { nullptr }; // the skin record (not owned), or null

    static const std::string kNotFind; // "Not Find"

private:
    WidgetUserInfo() = default;
};
