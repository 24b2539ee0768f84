#pragma once
// Shared setup of the widget framework tests: a headless frame driver with a root node in its
// scene, the fixture XML files and a scratch folder of generated images on the search path,
// empty skin registry, callback lists and caches, a recording audio engine and the design size
// in the script values.

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/media/Image.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <typeinfo>
#include <string>

namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Color3B& c, std::ostream* os)
{
    *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
} // namespace engine

namespace widget_test {

// The widget as the kind a test reads; another kind (or null) fails the test with an exception
// that gtest reports where it happened.
template<typename T>
T& as(engine::Node* node)
{
    auto* kind = dynamic_cast<T*>(node);
    if (!kind)
        throw std::runtime_error(std::string("not a ") + typeid(T).name());
    return *kind;
}

// Sizes of the generated images (pixels).
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 50;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fresh_test_folder();
        std::string fixtures = std::string(KQ_SOURCE_DIR) + "/tests/GameLib/Widget/fixtures";
        engine::Files::shared().set_search_paths({ m_folder, fixtures });
        engine::Files::shared().set_writable_directory(m_folder + "writable/");
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        m_audio = &engine::backend::install_for_tests();
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
        reset_module();
        ScriptDataManager::getInterface()->setValue<float>("UseWidth", 1280.0f);
        ScriptDataManager::getInterface()->setValue<float>("UseHeight", 720.0f);

        write_png("btn.png", kButtonWidth, kButtonHeight, { 200, 200, 200, 255 });
        write_png("btn_press.png", kButtonWidth, kButtonHeight, { 100, 100, 100, 255 });
        write_png("img.png", 40, 20, { 255, 0, 0, 255 });
        write_png("img2.png", 80, 10, { 0, 255, 0, 255 });
        write_png("public/Error.png", 8, 8, { 255, 0, 255, 255 });
        write_png("check_off.png", 30, 30, { 50, 50, 50, 255 });
        write_png("check_on.png", 30, 30, { 0, 200, 0, 255 });
        write_png("back.png", 200, 20, { 30, 30, 30, 255 });
        write_png("bar.png", 200, 20, { 250, 200, 0, 255 });
        write_png("digits.png", 120, 16, { 255, 255, 255, 255 });

        m_root = engine::Node::create();
        m_driver->scene().add_child(m_root.get());
    }

    void TearDown() override
    {
        m_root = nullptr;
        m_driver.reset();
        reset_module();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
    }

    static void reset_module()
    {
        WidgetManager::Instance().clearWidgetSkin();
        WidgetManager::clearButtonCB();
        MaskSprite::releaseSharedEffect();
        SoundFun::Instance().setPlayButton(false);
        ScriptDataManager::getInterface()->clear();
    }

    void write_png(const std::string& name, int width, int height, engine::Color4B colour)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + name).parent_path());
        auto saved = engine::save_png(engine::Image(width, height, colour), m_folder + name);
        ASSERT_FALSE(saved.is_error()) << name;
    }

    // Reads a skin file of the fixtures.
    static void skins(const std::string& file) { WidgetSkinXMLparse kReader(file); }
    // Reads a scene file of the fixtures into the root.
    void scene(const std::string& file) { WidgetScenceXMLparse kReader(file, root()); }

    engine::Node* root() const { return m_root.get(); }
    engine::Node* widget(const std::string& path) const { return WidgetFun::getChildWidget(root(), path); }
    engine::testing::FrameDriver& driver() { return *m_driver; }
    engine::LogCapture& log() { return m_driver->log(); }
    engine::RecordingAudioEngine& audio() { return *m_audio; }
    const std::string& folder() const { return m_folder; }

    // The world point at the centre of a node's content.
    static engine::Vec2 centre_of(engine::Node* node)
    {
        engine::Size size = node->content_size();
        return node->convert_to_world_space({ size.width / 2.0f, size.height / 2.0f });
    }

private:
    std::string m_folder;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
    engine::RefPtr<engine::Node> m_root;
    engine::RecordingAudioEngine* m_audio { nullptr };
};

} // namespace widget_test
