/*
 * Creates the reference-counted user info of a widget and looks up, adds or overwrites its
 * key/value pairs.
 */
#include "GameLib/Game/Widget/WidgetUserInfo.h"

const std::string WidgetUserInfo::kNotFind = "Not Find";

WidgetUserInfo* WidgetUserInfo::create()
{
    auto* info = new WidgetUserInfo();
    info->autorelease();
    return info;
}

WidgetUserInfo* WidgetUserInfo::create(const std::string& kName)
{
    WidgetUserInfo* info = create();
    info->kName = kName;
    return info;
}

const std::string& WidgetUserInfo::getUserInfo(const std::string& kKey) const
{
    auto found = kUserInfo.find(kKey);
    // Returns a reference in both cases: the shared constant, or the stored string, which must not
    // be used after this object is gone.
    return found == kUserInfo.end() ? kNotFind : found->second;
}

void WidgetUserInfo::addUserInfo(const std::string& kKey, const std::string& kValue)
{
    kUserInfo.emplace(kKey, kValue);
}

void WidgetUserInfo::setUserInfo(const std::string& kKey, const std::string& kValue)
{
    kUserInfo.insert_or_assign(kKey, kValue);
}
