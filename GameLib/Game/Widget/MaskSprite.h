#pragma once
// MaskSprite: a sprite that can be drawn with the module's outline/mask shader, and
// OutLineEffect, the one shader program every mask sprite shares.
//
// The sprite starts with the engine's default program. The first setPixWidth() or
// useMaskTexture() switches it to the shared effect: a program built from the engine's
// position-texture-colour vertex shader (no model-view-projection variant) and the fragment
// text of "shader/maskSprite.fsh". The shader receives the sprite's texture, "MinValue" (the
// outline width in texture coordinates, two pixels at first) and "u_texture1" (the mask image).
// The engine records programs rather than running them (engine/nodes/GLProgram.h); what is
// given to them is what tests check.
//
// Ownership: the effect is created by the first mask sprite that needs it and kept for the
// rest of the process (s_pProgramState retains it). Each sprite retains its own program state
// and its mask texture.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Sprite.h"

#include <string>

namespace engine {
class GLProgram;
class EventListenerCustom;
class Texture;
} // namespace engine

class OutLineEffect : public engine::Ref {
public:
    // Reads the fragment text, builds the program, looks up both uniforms and listens for
    // "event_renderer_recreated". Autoreleased. Without the shader file the effect exists but
    // has no program (and mask sprites keep the default program).
    static OutLineEffect* create();

    engine::GLProgram* getGLProgram() const { return m_pProgram.get(); }
    int getWidthLocation() const { return m_iWidthLocation; }
    int getMaskLocation() const { return m_iMaskLocation; }

    static constexpr const char* FragmentFile = "shader/maskSprite.fsh";
    static constexpr const char* RendererRecreatedEvent = "event_renderer_recreated";

protected:
    ~OutLineEffect() override;

private:
    OutLineEffect() = default;
    bool initProgram();
    void onRendererRecreated();
    void lookUpLocations();

    engine::RefPtr<engine::GLProgram> m_pProgram;
    engine::RefPtr<engine::EventListenerCustom> m_pListener;
    std::string m_kFragmentText;
    int m_iWidthLocation { -1 };
    int m_iMaskLocation { -1 };
};

class MaskSprite : public engine::Sprite {
public:
    // A sprite of the image file with the default program; null when the image cannot be loaded.
    static MaskSprite* create(const std::string& file);

    // In pixels: converted to texture coordinates of the current texture (nothing without one).
    void setPixWidth(float fWidth);
    // In texture-coordinate units; switches to the shared effect first when needed.
    void setPixWidth(const engine::Vec2& kWidth);
    const engine::Vec2& getPixWidth() const { return m_kPixWidth; }

    // Loads the mask image through the texture cache and hands it to the shader as "u_texture1".
    void useMaskTexture(const std::string& file);
    engine::Texture* getMaskTexture() const { return m_pMaskTexture.get(); }

    // Creates the shared effect when missing and gives this sprite a fresh program state of it
    // (then an outline of two pixels).
    void initProgram();

    // Whether this sprite draws with the shared effect now.
    bool isUsingEffect() const;

    // The shared effect, or null before any mask sprite needed it.
    static OutLineEffect* getSharedEffect() { return s_pProgramState; }
    // Drops the shared effect; the next sprite that needs it builds a new one. For tests, which
    // reset the engine (and with it the effect's listener) between cases.
    static void releaseSharedEffect();

    MaskSprite();
    ~MaskSprite() override;

private:
    void useEffect();

    engine::RefPtr<engine::Texture> m_pMaskTexture;
    engine::Vec2 m_kPixWidth;

    static OutLineEffect* s_pProgramState; // retained for the process
};
