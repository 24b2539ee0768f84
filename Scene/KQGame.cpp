/*
 * Loads the skins and script values, then branches on the "UITest" value to a normal or a test
 * start. The normal start only puts up a backdrop and schedules update, which makes the scene
 * manager as soon as a frame finds none. The test start builds a content node under a fixed tag,
 * and reLoad and reMask find that node and its overlay again by tag instead of keeping pointers.
 * Script values must be loaded before anything reads them, so loadScriptValues runs ahead of every
 * "UITest" lookup.
 */
#include "Scene/KQGame.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "Scene/ScenceManagerHook.h"
#include "Scene/WindowInfo.h"
#include "engine/core/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr engine::Vec2 DesignCentre { 640.0f, 360.0f };
constexpr const char* UserInfoAple = "Aple";

engine::Sprite* centredSprite(const char* file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) {
        engine::log_format(engine::LogLevel::Error, "SCENE: start-up image '%s' missing", file);
        return nullptr;
    }
    sprite->set_position(DesignCentre);
    return sprite;
}

} // namespace

engine::Scene* KQGame::scene()
{
    engine::Scene* scene = engine::Scene::create();
    if (KQGame* layer = create())
        scene->add_child(layer);
    return scene;
}

KQGame* KQGame::create()
{
    return engine::create_node<KQGame>();
}

void KQGame::loadScriptValues()
{
    // A key defined twice keeps its first value: the earlier file wins.
    for (const char* file : ScriptFiles)
        ScriptXMLparse parse(file);
}

bool KQGame::init()
{
    if (!Layer::init())
        return false;
    // Skins come before any script value exists; the reader makes the widget manager.
    {
        WidgetSkinXMLparse skins(SkinFile);
    }
    loadScriptValues();
    set_touch_mode(TouchMode::AllAtOnce);
    set_touch_enabled(true);
    set_keyboard_enabled(true);
    // The result is dropped: the call makes sure WindowInfo has been asked for before either start
    // path uses changWinSize.
    WindowInfo::Instance();
    // An empty value selects the normal start; any other text is taken as the scene file for the
    // test start.
    m_kUITest = ScriptData<std::string>("UITest").Value();
    if (m_kUITest.empty())
        startNormal();
    else
        startTest();
    return true;
}

void KQGame::startNormal()
{
    // The sprite hangs under a plain node so that changWinSize gets a node to work on even when
    // the image is missing.
    engine::Node* backdrop = engine::Node::create();
    if (engine::Sprite* background = centredSprite("loginBg.png"))
        backdrop->add_child(background);
    add_child(backdrop);
    WindowInfo::Instance().changWinSize(backdrop);
    // Scheduled only on this path. The test start never asks for updates, which is what keeps the
    // scene manager from being made there.
    schedule_update();
}

void KQGame::startTest()
{
    auto* reload = engine::MenuItemImage::create(
        "progress_y.png", "progress_n.png", [this](engine::Ref* sender) { reLoad(sender); });
    auto* mask = engine::MenuItemImage::create(
        "progress_y.png", "progress_n.png", [this](engine::Ref* sender) { reMask(sender); });
    engine::Menu* menu = engine::Menu::create();
    // Either button can be null when it could not be created, so null ones are left out here and
    // skipped again when positions are set.
    for (engine::MenuItemImage* item : { reload, mask }) {
        if (item)
            menu->add_child(item);
    }
    if (reload)
        reload->set_position(80.0f, 150.0f);
    if (mask)
        mask->set_position(80.0f, 70.0f);
    menu->set_position(0.0f, 0.0f);
    add_child(menu, TestOrder);

    engine::Node* content = engine::Node::create();
    // The tag is the only link back to this node: getTestNode, and through it getTestMask and
    // reLoad, depend on it.
    add_child(content, 0, TestNodeTag);
    WidgetManager::Instance();
    WidgetScenceXMLparse(m_kUITest, content);
    WindowInfo::Instance().changWinSize(content);
    addTestMask(content);
}

int KQGame::maskOpacity()
{
    // The mask keeps the value within 0 to 255, so the casts to std::uint8_t lose nothing: 128
    // stays 128, 300 becomes 44 and -1 becomes 255.
    return ScriptData<int>("UITestMaskAple").Value() & 0xFF;
}

void KQGame::addTestMask(engine::Node* pContent)
{
    engine::Sprite* overlay = centredSprite("Point.png");
    if (!overlay)
        return;
    overlay->set_opacity(static_cast<std::uint8_t>(maskOpacity()));
    pContent->add_child(overlay, TestOrder, TestMaskTag);
}

engine::Node* KQGame::getTestNode() const
{
    return get_child_by_tag(TestNodeTag);
}

engine::Node* KQGame::getTestMask() const
{
    // The overlay is a child of the content node, not of this layer, so it takes two lookups, and
    // the first may find nothing.
    engine::Node* content = getTestNode();
    return content ? content->get_child_by_tag(TestMaskTag) : nullptr;
}

void KQGame::update(float)
{
    // The update stays scheduled after the manager is made; this test turns the later frames into
    // no-ops.
    if (KQScenceManagerHook::pInstance())
        return;
    KQScenceManagerHook* manager = KQScenceManagerHook::create(this);
    WindowInfo::Instance().changWinSize(manager->getRootNode());
}

void KQGame::on_touches_began(const std::vector<engine::Touch*>&, engine::Event&) { }
void KQGame::on_touches_moved(const std::vector<engine::Touch*>&, engine::Event&) { }
void KQGame::on_touches_ended(const std::vector<engine::Touch*>&, engine::Event&) { }
void KQGame::on_touches_cancelled(const std::vector<engine::Touch*>&, engine::Event&) { }

void KQGame::on_key_released(engine::KeyCode key, engine::Event&)
{
    if (key != engine::KeyCode::Back && key != engine::KeyCode::Backspace)
        return;
    if (KQScenceManagerHook* manager = KQScenceManagerHook::pInstance())
        manager->BackKey();
}

void KQGame::reLoad(engine::Ref*)
{
    // Holds a reference to the layer until the handler returns, whatever the rebuild below
    // releases.
    engine::RefPtr<KQGame> keep(this);
    // Since the first definition of a key wins, the old values must go before the files are read
    // again; otherwise they would hide every edited value.
    ScriptDataManager::getInterface()->clear();
    loadScriptValues();
    m_kUITest = ScriptData<std::string>("UITest").Value();
    WidgetManager::Instance().clearWidgetSkin();
    {
        WidgetSkinXMLparse skins(SkinFile);
    }
    engine::Node* content = getTestNode();
    if (!content)
        return;
    // This removes the overlay along with the widgets, so addTestMask has to make a new one after
    // the scene is read.
    content->remove_all_children();
    WidgetScenceXMLparse(m_kUITest, content);
    addTestMask(content);
    // The overlay follows the toggle's state, not the overlay that was there before.
    if (engine::Node* overlay = getTestMask())
        overlay->set_opacity(
            WidgetFun::getWidgetUserInfo(this, UserInfoAple).empty() ? 0 : static_cast<std::uint8_t>(maskOpacity()));
}

void KQGame::reMask(engine::Ref*)
{
    // The toggle's state is the "Aple" entry in this layer's user info: empty means off, "1" means
    // on. It changes even when there is no overlay, and reLoad reads it to set the new overlay's
    // opacity.
    const std::string aple = WidgetFun::getWidgetUserInfo(this, UserInfoAple);
    engine::Node* overlay = getTestMask();
    if (aple.empty()) {
        if (overlay)
            overlay->set_opacity(static_cast<std::uint8_t>(maskOpacity()));
        WidgetFun::setWidgetUserInfo(this, UserInfoAple, "1");
    } else {
        WidgetFun::setWidgetUserInfo(this, UserInfoAple, "");
        if (overlay)
            overlay->set_opacity(0);
    }
}

void KQGame::ExitGame()
{
    engine::Director::main().end();
}
