/*
 * Builds nodes under a root from a scene file, driven by the constructor: the XML reader calls
 * start_element and end_element back, in file order. The back of m_kParents is the node that new
 * widgets, nested scenes and properties go to, and m_kRecords holds the skin record of each open
 * "Widget". startWidget pushes onto both stacks, while "MoveWidget" pushes a parent only, and
 * end_element undoes exactly that. Nested skin and scene files are read completely before the next
 * element, so a skin must be loaded ahead of the widgets that use it.
 */
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Game/Widget/XmlFileGuard.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"

using utility::valueForKey;

namespace {

enum class SceneElement { LoadSkin, ReloadSound, Widget, ScenceXml, Property, UserInfo, Action, ChildProperty, MoveWidget };

struct ElementName {
    std::string_view kName;
    SceneElement eElement;
};

constexpr ElementName kElements[] {
    { "LoadSkin", SceneElement::LoadSkin },     { "ReloadSound", SceneElement::ReloadSound },
    { "Widget", SceneElement::Widget },         { "ScenceXml", SceneElement::ScenceXml },
    { "Property", SceneElement::Property },     { "UserInfo", SceneElement::UserInfo },
    { "Action", SceneElement::Action },         { "ChildProperty", SceneElement::ChildProperty },
    { "MoveWidget", SceneElement::MoveWidget },
};

// Gives a pointer into the constant table, or null for an unknown name, since the enum has no
// value for that case. The match is exact, case included.
const SceneElement* elementByName(std::string_view name)
{
    for (const ElementName& entry : kElements) {
        if (entry.kName == name)
            return &entry.eElement;
    }
    return nullptr;
}

} // namespace

WidgetScenceXMLparse::WidgetScenceXMLparse(const std::string& kFile, engine::Node* pRoot) : m_pRoot(pRoot)
{
    if (!pRoot) {
        FV_ASSERT_FAILED("if (!pRootNode)");
        return;
    }
    // The prefix keeps scenes and skins apart in the one set of names the guard uses. The guard
    // lives until the constructor returns, so it also covers files loaded from inside this one.
    XmlFileGuard guard("scene " + kFile);
    if (!guard.entered()) {
        engine::log_format(engine::LogLevel::Warning, "SCENE: %s is already being read; not read again", kFile.c_str());
        return;
    }
    // The info is autoreleased, so the root must take it here. It is replaced before reading
    // starts, so the root counts as a scene root even if the read fails.
    WidgetUserInfo* pRootInfo = WidgetUserInfo::create();
    pRootInfo->bRoot = true;
    pRoot->set_user_object(pRootInfo);
    m_kParents.emplace_back(pRoot);

    auto read = engine::read_xml_file(kFile, *this);
    if (read.is_error())
        engine::log_format(engine::LogLevel::Warning, "SCENE: %s loaded nothing: %s", kFile.c_str(),
                           read.error().message.c_str());
}

void WidgetScenceXMLparse::start_element(std::string_view name, const engine::XmlAttributes& attributes)
{
    // Counts nesting so that the skip ends at the right element: a failed "Widget" sets 1, a
    // "Property" inside makes it 2, its end gives 1 and the widget's own end 0.
    if (m_iSkipDepth > 0) {
        ++m_iSkipDepth;
        return;
    }
    const SceneElement* pElement = elementByName(name);
    // Only the unknown element itself is ignored; the elements inside it are still handled.
    if (!pElement)
        return;
    utility::XmlAttributeMap map = utility::collectAttributes(attributes);
    switch (*pElement) {
    case SceneElement::LoadSkin:
        WidgetSkinXMLparse(valueForKey("Skin", map));
        break;
    case SceneElement::ReloadSound:
        SoundFun::Instance().playEffect(valueForKey("SoundName", map), true);
        break;
    case SceneElement::Widget:
        startWidget(map);
        break;
    case SceneElement::ScenceXml:
        WidgetScenceXMLparse(valueForKey("File", map), m_kParents.back().get());
        break;
    case SceneElement::Property:
    case SceneElement::UserInfo:
    case SceneElement::Action:
        addPair(name, map);
        break;
    case SceneElement::ChildProperty:
        WidgetFun::setWidgetProperty(m_kParents.back().get(), valueForKey("Name", map), valueForKey("Key", map),
                                     valueForKey("Value", map));
        break;
    case SceneElement::MoveWidget: {
        std::string kName = valueForKey("Name", map);
        engine::Node* pWidget = WidgetFun::getChildWidget(m_pRoot.get(), kName);
        if (!pWidget) {
            FV_ASSERT_FAILED("MoveWidget " + kName);
            m_iSkipDepth = 1;
            break;
        }
        m_kParents.emplace_back(pWidget);
        break;
    }
    }
}

void WidgetScenceXMLparse::startWidget(const utility::XmlAttributeMap& attributes)
{
    WidgetManager& kManager = WidgetManager::Instance();
    std::string kSkin = valueForKey("SkinTempName", attributes);
    WidgetInfo* pInfo = kManager.getWidgetInfo(kSkin);
    // The fallback changes the record only: kSkinName below still stores the name the scene asked
    // for.
    if (!pInfo)
        pInfo = kManager.getWidgetInfo("Error");
    engine::Node* pWidget = pInfo ? kManager.createWidget(pInfo, m_kParents.back().get()) : nullptr;
    if (!pWidget) {
        m_iSkipDepth = 1;
        return;
    }
    if (WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pWidget)) {
        pUserInfo->kName = valueForKey("Name", attributes);
        pUserInfo->kSkinName = kSkin;
    }
    m_kParents.emplace_back(pWidget);
    m_kRecords.push_back(pInfo);
}

void WidgetScenceXMLparse::addPair(std::string_view name, const utility::XmlAttributeMap& attributes)
{
    // Also protects the back() of m_kRecords below, which must not be called on an empty stack.
    if (!insideWidget()) {
        FV_ASSERT_FAILED("m_pAddNodes");
        return;
    }
    engine::Node* pWidget = m_kParents.back().get();
    std::string kKey = valueForKey("Key", attributes);
    std::string kValue = valueForKey("Value", attributes);
    // A property acts on the node at once, so file order matters; the other two pairs are only
    // stored in its user info.
    if (name == "Property") {
        WidgetManager::Instance().changePropertyByType(pWidget, m_kRecords.back()->kType, kKey, kValue);
        return;
    }
    WidgetUserInfo* pUserInfo = WidgetFun::getUserInfo(pWidget);
    if (!pUserInfo)
        return;
    if (name == "UserInfo")
        pUserInfo->addUserInfo(kKey, kValue);
    else
        pUserInfo->kActionBindings.push_back({ kKey, kValue });
}

void WidgetScenceXMLparse::end_element(std::string_view name)
{
    if (m_iSkipDepth > 0) {
        --m_iSkipDepth;
        return;
    }
    // The root itself is never popped, whatever the file's end elements say.
    if (name == "Widget") {
        // Both stacks shrink together, as startWidget filled them.
        if (m_kParents.size() > 1 && !m_kRecords.empty()) {
            m_kParents.pop_back();
            m_kRecords.pop_back();
        }
    } else if (name == "MoveWidget") {
        if (m_kParents.size() > 1)
            m_kParents.pop_back();
    }
}
