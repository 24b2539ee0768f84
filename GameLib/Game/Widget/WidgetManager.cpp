/*
 * Keeps the skin records by name, builds widget trees from them and passes button events to
 * registered callbacks. Creation by name looks the record up and hands it to the overload that
 * takes a record, which calls itself for the nested ones. The registry and the action records
 * belong to the instance, while the two callback lists are static and stay filled until entries
 * are removed.
 */
#include "GameLib/Game/Widget/WidgetManager.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Widget/WidgetImagicHooks.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

std::vector<Button_CBInfo> WidgetManager::s_kCBInfoListRelease;
std::vector<Button_CBInfo> WidgetManager::s_kCBInfoListBegin;

WidgetManager::WidgetManager()
{
    // Head images land in widgets through setImagic; the download manager only knows hooks.
    installImagicDownHooks();
}

WidgetManager::~WidgetManager()
{
    clearWidgetSkin();
}

// --- Registry ---------------------------------------------------------------------------------

bool WidgetManager::addWidgetInfo(WidgetInfo* pInfo)
{
    if (!pInfo || pInfo->kName.empty())
        return false;
    return m_kWidgetInfos.emplace(pInfo->kName, pInfo).second;
}

WidgetInfo* WidgetManager::getWidgetInfo(const std::string& kName, bool bAssert)
{
    auto found = m_kWidgetInfos.find(kName);
    if (found != m_kWidgetInfos.end())
        return found->second;
    if (bAssert)
        FV_ASSERT_FAILED(kName + " can'fin widget");
    return nullptr;
}

void WidgetManager::clearWidgetSkin()
{
    // Deleting a record takes its nested records with it but not its actions, which is why
    // m_kActionInfos is emptied separately.
    for (auto& [name, info] : m_kWidgetInfos)
        delete info;
    m_kWidgetInfos.clear();
    m_kActionInfos.clear();
}

void WidgetManager::adoptActionInfo(QYActionInfo* pAction)
{
    // A record may be handed over only once, as two owners of the same pointer would delete it
    // twice.
    if (pAction)
        m_kActionInfos.emplace_back(pAction);
}

// --- Creation ---------------------------------------------------------------------------------

engine::Node* WidgetManager::createWidget(const std::string& kSkinName, engine::Node* pParent)
{
    WidgetInfo* pInfo = getWidgetInfo(kSkinName);
    if (!pInfo)
        return nullptr;
    return createWidget(pInfo, pParent);
}

engine::Node* WidgetManager::createWidget(WidgetInfo* pInfo, engine::Node* pParent)
{
    if (!pParent) {
        FV_ASSERT_FAILED("if (!pRootNode)");
        return nullptr;
    }
    if (!pInfo) {
        FV_ASSERT_FAILED("can't find");
        return nullptr;
    }
    engine::Node* pNode = createElement(pInfo);
    if (!pNode) {
        FV_ASSERT_FAILED(pInfo->kName + "can't find");
        return nullptr;
    }
    pParent->add_child(pNode, pInfo->iOder);
    // The result is ignored, so a nested record that yields null does not stop its siblings from
    // being built.
    for (WidgetInfo* pChild : pInfo->kChilds)
        createWidget(pChild, pNode);
    for (const stringKeyValue& kProperty : pInfo->kPropertys)
        changePropertyByType(pNode, pInfo->kType, kProperty.Key, kProperty.Value);

    FV_ASSERT(!pNode->user_object(), pInfo->kName + " already has a user object");
    WidgetUserInfo* pUserInfo = WidgetUserInfo::create();
    pUserInfo->kType = pInfo->kType;
    pUserInfo->kName = pInfo->kName;
    // For a nested widget this is the nested record's own name, not that of the registered skin
    // above it.
    pUserInfo->kSkinName = pInfo->kName;
    pUserInfo->kUserInfo = pInfo->kUserInfo;
    pUserInfo->kActionBindings = pInfo->kActionBindings;
    // The record itself, not a copy: the pointer dangles once the record is deleted, as
    // clearWidgetSkin does with registered ones.
    pUserInfo->pWidgetInfo = pInfo;
    pNode->set_user_object(pUserInfo);

    CreateAction(pNode);
    return pNode;
}

// --- Button callbacks --------------------------------------------------------------------------

void WidgetManager::DelBySecnce(const void* pTarget)
{
    std::erase_if(s_kCBInfoListRelease, [pTarget](const Button_CBInfo& info) { return info.pTarget == pTarget; });
}

void WidgetManager::clearButtonCB()
{
    s_kCBInfoListRelease.clear();
    s_kCBInfoListBegin.clear();
}

void WidgetManager::callList(const std::vector<Button_CBInfo>& kList, const std::string& kName, engine::Node* pSender,
                             WidgetUserInfo* pUserInfo)
{
    // A callback may register or remove callbacks: run what matched when the event came.
    std::vector<Button_CBInfo> kMatching;
    // With entries named a, b, a, the name a picks the first and third, in that order.
    for (const Button_CBInfo& info : kList) {
        if (info.kName == kName)
            kMatching.push_back(info);
    }
    for (const Button_CBInfo& info : kMatching) {
        // A null kTarget alone proves nothing, because entries whose target is not a Ref have it
        // null from the start; bWatched tells the two cases apart.
        if (info.bWatched && !info.kTarget)
            continue; // the target is gone
        // Keep a Ref target alive while its own callback runs.
        engine::RefPtr<engine::Ref> kKeep(info.kTarget.get());
        info.kFunction(pSender, pUserInfo);
    }
}

void WidgetManager::callReleaseCB(const std::string& kName, engine::Node* pSender, WidgetUserInfo* pUserInfo)
{
    callList(s_kCBInfoListRelease, kName, pSender, pUserInfo);
}
