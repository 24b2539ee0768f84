/*
 * Turns a skin file into WidgetInfo records with their children, pairs and actions; no node is
 * created here. Each start element is offered to readAction, readWidget, readPair and readLoad in
 * that order until one claims it by returning true. Two stacks hold the open records and the open
 * actions, and their backs receive whatever comes next, until end_element pops them. A top-level
 * record is registered as soon as its element opens and is filled in afterwards through the
 * pointer on the stack.
 */
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Widget/QYActionInfo.h"
#include "GameLib/Game/Widget/QYActionReader.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetInfo.h"
#include "GameLib/Game/Widget/WidgetKinds.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/XmlFileGuard.h"
#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"

namespace {

using Attributes = utility::XmlAttributeMap;
using utility::valueForBool;
using utility::valueForFloat;
using utility::valueForInt;
using utility::valueForKey;

// Compared by name in end_element as well, because readWidget does not set kType on a copied
// record, so the element's name cannot be relied on to match it.
constexpr std::string_view kSkinChild = "WidgetSkinChild";

// Allocates the record for a kind and reads the attributes special to it. The caller takes the
// pointer and fills in what all kinds share: kType, kName and iOder.
WidgetInfo* newRecord(WidgetKind kind, const Attributes& a)
{
    switch (kind) {
    case WidgetKind::Node:
        return new WidgetNode;
    case WidgetKind::NodeUI:
        return new WidgetNodeUI;
    case WidgetKind::Imagic: {
        auto* r = new WidgetImagic;
        // Parsed while loading, whereas the texture attributes of the other kinds are kept as the
        // text from the file.
        r->kTextureInfo = WidgetFun::paseTextureInfo(valueForKey("TextureInfo", a));
        r->bUsePixWidth = valueForBool("UsePixWidth", a);
        return r;
    }
    case WidgetKind::Txt: {
        auto* r = new WidgetTxt;
        r->kShowTxt = valueForKey("ShowTxt", a);
        r->kFontName = valueForKey("FontName", a);
        r->iFontSize = valueForInt("FontSize", a);
        return r;
    }
    case WidgetKind::ColorTxt: {
        auto* r = new WidgetColorTxt;
        r->kFontName = valueForKey("FontName", a);
        r->iFontSize = valueForInt("FontSize", a);
        r->kDimensions = utility::valueForSize("Dimensions", a);
        return r;
    }
    case WidgetKind::TxtAtlas: {
        auto* r = new WidgetTxtAtlas;
        r->kShowTxt = valueForKey("ShowTxt", a);
        r->kTexture = valueForKey("Texture", a);
        r->iWidth = valueForInt("Width", a);
        r->iHeight = valueForInt("Height", a);
        r->iStartChar = valueForInt("StartChar", a);
        r->bActionNum = valueForBool("ActionNum", a);
        return r;
    }
    case WidgetKind::Edit: {
        auto* r = new WidgetEdit;
        r->kBackTexture = valueForKey("BackTexture", a);
        r->kShowTxt = valueForKey("ShowTxt", a);
        r->kFontName = valueForKey("FontName", a);
        r->iFontSize = valueForInt("FontSize", a);
        r->kSize = utility::valueForSize("Size", a);
        return r;
    }
    case WidgetKind::Button: {
        auto* r = new WidgetButton;
        r->kNomalTexture = valueForKey("NomalTexture", a);
        r->kPressTexture = valueForKey("PressTexture", a);
        r->kDisableTexture = valueForKey("DisableTexture", a);
        r->bUseViewMenu = valueForBool("UseViewMenu", a);
        r->kShowTxt = valueForKey("ShowTxt", a);
        r->kFontName = valueForKey("FontName", a);
        r->iFontSize = valueForInt("FontSize", a);
        return r;
    }
    case WidgetKind::CheckBox: {
        auto* r = new WidgetCheckBox;
        r->kUnSelectTexture = valueForKey("UnSelectTexture", a);
        r->kSelectTexture = valueForKey("SelectTexture", a);
        return r;
    }
    case WidgetKind::SelectBox: {
        auto* r = new WidgetSelectBox;
        r->kUnSelectTexture = valueForKey("UnSelectTexture", a);
        r->kSelectTexture = valueForKey("SelectTexture", a);
        return r;
    }
    case WidgetKind::Sider: {
        auto* r = new WidgetSider;
        r->kNomalTexture = valueForKey("NomalTexture", a);
        r->kPressTexture = valueForKey("PressTexture", a);
        r->kDisableTexture = valueForKey("DisableTexture", a);
        r->fMaxValue = valueForFloat("MaxValue", a);
        r->fMaxPosY = valueForFloat("MaxPosY", a);
        r->bMoveByX = valueForBool("MoveByX", a);
        return r;
    }
    case WidgetKind::ProgressBar: {
        auto* r = new WidgetProgressBar;
        r->kBackTexture = valueForKey("BackTexture", a);
        r->kBarTexture = valueForKey("BarTexture", a);
        r->kShowTxt = valueForKey("ShowTxt", a);
        r->kFontName = valueForKey("FontName", a);
        r->iFontSize = valueForInt("FontSize", a);
        return r;
    }
    case WidgetKind::ProgressTimer: {
        auto* r = new WidgetProgressTimer;
        r->kTexture = valueForKey("Texture", a);
        return r;
    }
    case WidgetKind::Sprite9: {
        auto* r = new Widget9Sprite;
        r->kBackTexture = valueForKey("BackTexture", a);
        r->kSize = utility::valueForSize("Size", a);
        r->kInsetsRect = utility::valueForRect("InsetsRect", a);
        return r;
    }
    // Kinds like this one read no attributes of their own; their settings come from the pairs and
    // children inside the element.
    case WidgetKind::List:
        return new WidgetList;
    case WidgetKind::RichText:
        return new WidgetRichText;
    case WidgetKind::Animation: {
        auto* r = new WidgetAnimation;
        r->kPlistFile = valueForKey("PlistFile", a);
        r->kImgFile = valueForKey("ImgFile", a);
        return r;
    }
    case WidgetKind::Panle: {
        auto* r = new WidgetPanle;
        r->kSize = utility::valueForSize("Size", a);
        r->kColor = utility::valueForColour("Color", a);
        return r;
    }
    case WidgetKind::Switch_Button:
        return new WidgetSwitch_Button;
    case WidgetKind::Layout:
        return new WidgetLayout;
    case WidgetKind::Clipper: {
        auto* r = new WidgetClipper;
        r->kSize = utility::valueForSize("Size", a);
        return r;
    }
    }
    // Reached only by a kind without a case above. readWidget uses the result without a null
    // check, so a new WidgetKind needs its case here.
    return nullptr;
}

} // namespace

WidgetSkinXMLparse::WidgetSkinXMLparse(const std::string& kFile)
{
    // Held for the whole read, so a nested "LoadSkin" of the same file finds the name taken.
    // Afterwards the name is free again and the file can be read once more.
    XmlFileGuard guard("skin " + kFile);
    if (!guard.entered()) {
        engine::log_format(engine::LogLevel::Warning, "SKIN: %s is already being read; not read again", kFile.c_str());
        return;
    }
    // The callbacks fill the stacks during this call, so nothing on them is needed once it
    // returns.
    auto read = engine::read_xml_file(kFile, *this);
    if (read.is_error())
        engine::log_format(engine::LogLevel::Warning, "SKIN: %s loaded nothing: %s", kFile.c_str(),
                           read.error().message.c_str());
}

// Defined here because the header only declares WidgetInfo, and the unique_ptr members need the
// complete type to delete it.
WidgetSkinXMLparse::~WidgetSkinXMLparse() = default;

void WidgetSkinXMLparse::start_element(std::string_view name, const engine::XmlAttributes& attributes)
{
    if (m_iSkipDepth > 0) {
        ++m_iSkipDepth;
        return;
    }
    Attributes map = utility::collectAttributes(attributes);
    // The order decides who gets a name that two readers could know, and the first true stops the
    // search. The result of readLoad is dropped, so an unknown name has no effect, though its
    // inner elements are still read.
    if (readAction(name, map) || readWidget(name, map) || readPair(name, map))
        return;
    readLoad(name, map);
}

void WidgetSkinXMLparse::end_element(std::string_view name)
{
    if (m_iSkipDepth > 0) {
        --m_iSkipDepth; // the skipped element's own end pops nothing
        return;
    }
    // Only the top of each stack is compared. The end of a "Property" matches neither top and pops
    // nothing, so the widget around it stays open for the next element.
    if (!m_kWidgetStack.empty() && (name == m_kWidgetStack.back()->kType || name == kSkinChild))
        m_kWidgetStack.pop_back();
    if (!m_kActionStack.empty() && name == m_kActionStack.back()->kType)
        m_kActionStack.pop_back();
}

// Attaches an action to the innermost open action, or else to the innermost open widget. With an
// outer action holding two inner ones, only the outer lands in the widget's kActions; the inner
// ones become its children.
bool WidgetSkinXMLparse::readAction(std::string_view name, const Attributes& attributes)
{
    QYActionInfo* pAction = readQYActionElement(name, attributes);
    if (!pAction)
        return false;
    if (!m_kActionStack.empty()) {
        m_kActionStack.back()->addChild(pAction);
    } else if (!m_kWidgetStack.empty()) {
        // Only the outermost action is handed to the manager, while the record keeps a plain
        // pointer to it. Inner actions are passed to their parent instead.
        WidgetManager::Instance().adoptActionInfo(pAction);
        m_kWidgetStack.back()->kActions.push_back(pAction);
    } else {
        // True still claims the name, so no other reader tries it. Nothing is pushed, so actions
        // nested in this one also find both stacks empty and are dropped.
        delete pAction; // no widget to run it on
        return true;
    }
    m_kActionStack.push_back(pAction);
    return true;
}

bool WidgetSkinXMLparse::readWidget(std::string_view name, const Attributes& attributes)
{
    WidgetInfo* pInfo = nullptr;
    if (name == kSkinChild) {
        std::string kTemplate = valueForKey("SkinTempName", attributes);
        WidgetInfo* pTemplate = WidgetManager::Instance().getWidgetInfo(kTemplate);
        if (!pTemplate) {
            // Stands for this element alone; its end brings the count back to 0. No record was
            // pushed, so none may be popped.
            m_iSkipDepth = 1;
            return true;
        }
        // Works on a copy, so the name, order and pairs read from here on do not change the
        // registered template.
        pInfo = pTemplate->copyAll();
    } else if (auto kind = widgetKindByType(name)) {
        pInfo = newRecord(*kind, attributes);
        // Must be the element name exactly, since end_element compares the two to know when to
        // pop.
        pInfo->kType = std::string(name);
    } else {
        return false;
    }
    // Set for new and copied records alike, so a copy never keeps its template's name or order.
    // This has to come before attachWidget, which registers a top-level record under its name.
    pInfo->kName = valueForKey("Name", attributes);
    pInfo->iOder = valueForInt("Oder", attributes);
    attachWidget(pInfo);
    return true;
}

void WidgetSkinXMLparse::attachWidget(WidgetInfo* pInfo)
{
    if (!m_kWidgetStack.empty()) {
        m_kWidgetStack.back()->kChilds.push_back(pInfo);
    } else if (!WidgetManager::Instance().addWidgetInfo(pInfo)) {
        m_kUnregistered.emplace_back(pInfo);
    }
    // Pushed even when the registry refused it. Otherwise the stack would stay empty and the
    // widgets inside it would be registered as top-level skins.
    m_kWidgetStack.push_back(pInfo);
}

bool WidgetSkinXMLparse::readPair(std::string_view name, const Attributes& attributes)
{
    enum class Pair { Property, UserInfo, Action };
    Pair pair;
    if (name == "Property")
        pair = Pair::Property;
    else if (name == "UserInfo")
        pair = Pair::UserInfo;
    else if (name == "Action")
        pair = Pair::Action;
    else
        return false;
    if (m_kWidgetStack.empty())
        return true; // nothing open to take it
    // The pair goes to the widget even while an action is open inside it.
    WidgetInfo* pInfo = m_kWidgetStack.back();
    std::string kKey = valueForKey("Key", attributes);
    std::string kValue = valueForKey("Value", attributes);
    switch (pair) {
    case Pair::Property:
        // Appended in file order, and a repeated key gives a second entry.
        pInfo->kPropertys.push_back({ kKey, kValue });
        break;
    case Pair::UserInfo:
        pInfo->kUserInfo.emplace(kKey, kValue);
        break;
    case Pair::Action:
        pInfo->kActionBindings.push_back({ kKey, kValue });
        break;
    }
    return true;
}

bool WidgetSkinXMLparse::readLoad(std::string_view name, const Attributes& attributes)
{
    if (name == "LoadPlist") {
        std::string kPlist = valueForKey("Plist", attributes);
        auto loaded = engine::SpriteFrameCache::shared().add_frames(kPlist, valueForKey("Texture", attributes));
        // A failed load is logged but still counts as handled, and reading goes on with the next
        // element.
        if (loaded.is_error())
            engine::log_format(engine::LogLevel::Warning, "SKIN: LoadPlist %s: %s", kPlist.c_str(),
                               loaded.error().message.c_str());
        return true;
    }
    if (name == "LoadSkin") {
        // The new reader starts with empty stacks, so its outermost widgets become top-level skins
        // even when this element sits inside an open widget. They can serve as templates from the
        // next element on.
        WidgetSkinXMLparse(valueForKey("Skin", attributes));
        return true;
    }
    return false;
}
