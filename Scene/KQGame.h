#pragma once
// KQGame: the root layer, the only child of the start scene.
//
// Start-up (init): widget skins, then the three script-value files, touch and key input,
// WindowInfo, and then either the normal start (the backdrop, and a per-frame update that makes
// the scene manager on the first frame) or, when the script value "UITest" names a scene file,
// the test mode: that scene with a reload button and an overlay toggle, and no scene manager,
// lobby or network at all.
//
// Back key: the engine keys 6 (back) and 7 (backspace) go to the scene manager once it exists.

#include "engine/nodes/Layer.h"

#include <string>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

class KQGame : public engine::Layer {
public:
    static constexpr const char* SkinFile = "Script/KQWidgetSkin.xml";
    static constexpr const char* ScriptFiles[3]
        = { "Script/KQScriptValue.xml", "Script/KQScriptValueStr.xml", "Script/KQScriptValueSame.xml" };
    static constexpr int TestNodeTag = 10000;
    static constexpr int TestMaskTag = 11000;
    static constexpr int TestOrder = 2;

    // An empty scene holding one KQGame (the scene stays empty when the layer cannot start).
    static engine::Scene* scene();
    static KQGame* create();

    bool init() override;
    void update(float dt) override;

    // Touches belong to the widgets; the layer takes them and does nothing.
    void on_touches_began(const std::vector<engine::Touch*>& touches, engine::Event& event) override;
    void on_touches_moved(const std::vector<engine::Touch*>& touches, engine::Event& event) override;
    void on_touches_ended(const std::vector<engine::Touch*>& touches, engine::Event& event) override;
    void on_touches_cancelled(const std::vector<engine::Touch*>& touches, engine::Event& event) override;
    void on_key_released(engine::KeyCode key, engine::Event& event) override;

    // Test mode: rebuild the test scene from freshly read files, and toggle its overlay.
    void reLoad(engine::Ref* pSender);
    void reMask(engine::Ref* pSender);
    // Ends the engine's main loop.
    void ExitGame();

    // The test scene's content node (tag 10000) and overlay (tag 11000), or null.
    engine::Node* getTestNode() const;
    engine::Node* getTestMask() const;

private:
    static void loadScriptValues();
    void startNormal();
    void startTest();
    void addTestMask(engine::Node* pContent);
    static int maskOpacity();

    std::string m_kUITest;
};
