#pragma once
// The table's screen files read from the real resource pack, in the order the table and the game
// manager read them: the table scene, its texts, the Hongzhong layout and the settings panel into
// "GameTypeScenceNode", the private room, the game manager's extra widgets, the replay controls
// and the master panel. The log is captured from the first file on, so a test can ask whether
// anything was missing.

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace table_pack {

inline std::string pack_folder()
{
    return std::string(KQ_SOURCE_DIR) + "/resources/";
}

class TablePack : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ pack_folder() });
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::backend::install_for_tests();
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
        reset_module();
        // Start-up's files first, as in the running client: the table's texts come after the
        // lobby's, so a key defined twice would log here.
        for (const char* file :
            { "Script/KQScriptValue.xml", "Script/KQScriptValueStr.xml", "Script/KQScriptValueSame.xml" })
            ScriptXMLparse kValues(file);
        WidgetSkinXMLparse kSkins("Script/KQWidgetSkin.xml");
        m_root = engine::Node::create();
        m_driver->scene().add_child(m_root.get());
        load_table();
    }

    void TearDown() override
    {
        m_root = nullptr;
        m_driver.reset();
        reset_module();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    static void reset_module()
    {
        WidgetManager::Instance().clearWidgetSkin();
        WidgetManager::clearButtonCB();
        MaskSprite::releaseSharedEffect();
        ScriptDataManager::getInterface()->clear();
    }

    // The files in the order of the table's start-up, the game manager and first use.
    void load_table()
    {
        WidgetScenceXMLparse kTable("GameKQMJ/xml/GameScence.xml", root());
        ScriptXMLparse kTexts("GameKQMJ/xml/ScriptValueStr.xml");
        engine::Node* pVariant = widget("GameTypeScenceNode");
        ASSERT_NE(pVariant, nullptr);
        WidgetScenceXMLparse kHZ("GameKQMJ/xml/GameScence_HZ.xml", pVariant);
        WidgetScenceXMLparse kSet("GameKQMJ/xml/GameSetScence.xml", pVariant);
        WidgetScenceXMLparse kPrivate("GameKQMJ/xml/KQGamePrivateScence.xml", root());
        WidgetScenceXMLparse kChange("GameKQMJ_EX/ChangeScence.xml", root());
        WidgetScenceXMLparse kRecord("Script/KQGameRecordChild.xml", root());
        WidgetScenceXMLparse kMaster("GameKQMJ/xml/MasterGameScence.xml", root());
    }

    engine::Node* root() const { return m_root.get(); }
    engine::Node* widget(const std::string& path) const { return WidgetFun::getChildWidget(root(), path); }
    engine::testing::FrameDriver& driver() { return *m_driver; }
    engine::LogCapture& log() { return m_driver->log(); }

private:
    std::vector<std::string> m_saved_paths;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
    engine::RefPtr<engine::Node> m_root;
};

} // namespace table_pack
