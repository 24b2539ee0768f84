// Finding widgets, their user info and their properties.

#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetFun_internal.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/media/SpriteFrame.h"
#include "engine/nodes/Node.h"

namespace {

// Finds widgets in a node tree by the name kept in their user info, and reads or writes that info
// and the widgets' properties. getUserInfo is the base of it: the name search, the info readers
// and the property setter go through it, and a node without user info can't be found by name until
// setName or the like gives it some. The overloads that take a root and a name path look the node
// up first, then hand over to the overload for a single node.
bool hasName(engine::Node* pNode, const std::string& kName)
{
    WidgetUserInfo* pInfo = WidgetFun::getUserInfo(pNode);
    return pInfo && pInfo->kName == kName;
}

// Below `pNode`: its direct children first, then below each child in turn.
engine::Node* findBelow(engine::Node* pNode, const std::string& kName)
{
    // This is not a strict level-by-level search. With children A and B, a match among A's
    // grandchildren is returned before a match among B's children, so duplicate names resolve by
    // this order.
    const std::vector<engine::Node*>& kChildren = pNode->get_children();
    for (engine::Node* pChild : kChildren) {
        if (hasName(pChild, kName))
            return pChild;
    }
    for (engine::Node* pChild : kChildren) {
        if (engine::Node* pFound = findBelow(pChild, kName))
            return pFound;
    }
    return nullptr;
}

} // namespace

// The start node itself is tested before anything below it, and a null start gives null, which
// lets lookups be chained without checks between them.
engine::Node* WidgetFun::getChildWidgetByName(engine::Node* pNode, const std::string& kName)
{
    if (!pNode)
        return nullptr;
    if (hasName(pNode, kName))
        return pNode;
    return findBelow(pNode, kName);
}

engine::Node* WidgetFun::getChildWidget(engine::Node* pNode, const std::string& kNamePath)
{
    // "panel:title" splits into two names, so "title" is searched from the widget "panel". With
    // any other number of parts, as in "a:b:c", the whole text is taken as one name.
    std::vector<std::string> kNames = utility::split(kNamePath, ":");
    if (kNames.size() == 2)
        return getChildWidgetSkin(pNode, kNames[0], kNames[1]);
    return getChildWidgetByName(pNode, kNamePath);
}

engine::Node* WidgetFun::getChildWidgetSkin(engine::Node* pNode, const std::string& kName, const std::string& kChild)
{
    return getChildWidgetByName(getChildWidgetByName(pNode, kName), kChild);
}

WidgetUserInfo* WidgetFun::getUserInfo(engine::Node* pNode)
{
    // The cast gives null for a user object of another type, so callers see that case just as they
    // see a node with no info.
    return pNode ? dynamic_cast<WidgetUserInfo*>(pNode->user_object()) : nullptr;
}

engine::SpriteFrame* WidgetFun::getFrame(const std::string& kName)
{
    return engine::SpriteFrameCache::shared().get(kName);
}

// --- User info -------------------------------------------------------------------------------

std::string WidgetFun::getWidgetUserInfo(engine::Node* pNode, const std::string& kKey)
{
    WidgetUserInfo* pInfo = getUserInfo(pNode);
    return pInfo ? pInfo->getUserInfo(kKey) : WidgetUserInfo::kNotFind;
}

std::string WidgetFun::getWidgetUserInfo(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey)
{
    engine::Node* pNode = widget_detail::namedWidget(pRoot, kNamePath, "getWidgetUserInfo");
    return pNode ? getWidgetUserInfo(pNode, kKey) : WidgetUserInfo::kNotFind;
}

namespace {

// The node's user info, given one first when it has none.
WidgetUserInfo* userInfoOf(engine::Node* pNode)
{
    WidgetUserInfo* pInfo = WidgetFun::getUserInfo(pNode);
    if (!pInfo) {
        pInfo = WidgetUserInfo::create();
        pNode->set_user_object(pInfo);
    }
    return pInfo;
}

} // namespace

void WidgetFun::setWidgetUserInfo(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    if (!pNode) {
        FV_ASSERT_FAILED("setWidgetUserInfo: no widget");
        return;
    }
    userInfoOf(pNode)->setUserInfo(kKey, kValue);
}

void WidgetFun::setWidgetUserInfo(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                  const std::string& kValue)
{
    if (engine::Node* pNode = widget_detail::namedWidget(pRoot, kNamePath, "setWidgetUserInfo"))
        setWidgetUserInfo(pNode, kKey, kValue);
}

std::string WidgetFun::getUserInfoValue(WidgetUserInfo* pInfo, const std::string& kKey)
{
    return pInfo ? pInfo->getUserInfo(kKey) : WidgetUserInfo::kNotFind;
}

int WidgetFun::getUserInfoInt(WidgetUserInfo* pInfo, const std::string& kKey)
{
    // A null info hands the text of kNotFind to parseInt, so the result is then whatever that text
    // parses to.
    return utility::parseInt(getUserInfoValue(pInfo, kKey));
}

void WidgetFun::setName(engine::Node* pNode, const std::string& kName)
{
    if (!pNode) {
        FV_ASSERT_FAILED("setName: no widget");
        return;
    }
    // Writes the field that hasName compares, so the next lookup finds the node under the new name
    // and no longer under the old one.
    userInfoOf(pNode)->kName = kName;
}

// --- Properties ------------------------------------------------------------------------------

void WidgetFun::setWidgetProperty(engine::Node* pNode, const std::string& kKey, const std::string& kValue)
{
    WidgetUserInfo* pInfo = getUserInfo(pNode);
    // Unlike setWidgetUserInfo, this creates no info: the type stored there picks how the property
    // is changed, so a node without it is left alone silently.
    if (!pInfo)
        return;
    WidgetManager::Instance().changePropertyByType(pNode, pInfo->kType, kKey, kValue);
}

void WidgetFun::setWidgetProperty(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey,
                                  const std::string& kValue)
{
    if (engine::Node* pNode = widget_detail::namedWidget(pRoot, kNamePath, "setWidgetProperty"))
        setWidgetProperty(pNode, kKey, kValue);
}
