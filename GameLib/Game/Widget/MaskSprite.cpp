/*
 * Draws sprites with an outline and mask shader whose single program is shared through a static
 * effect object. A width or mask call goes through useEffect(), which builds the effect if there
 * is none and gives the sprite its own program state over the shared program; the value is then
 * written to that state at the uniform location the effect looked up. The width is also kept in
 * the sprite, and the mask texture is retained there. When the renderer is recreated, the effect
 * rebuilds its program in place and looks the locations up again.
 */
#include "GameLib/Game/Widget/MaskSprite.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/media/Texture.h"
#include "engine/nodes/GLProgram.h"
#include "engine/nodes/ProgramState.h"
#include "engine/platform/Files.h"

namespace {
constexpr const char* WidthUniform = "MinValue";
constexpr const char* MaskUniform = "u_texture1";
// Pixels of outline a sprite gets when it first switches to the effect.
constexpr float DefaultPixWidth = 2.0f;
} // namespace

// --- OutLineEffect ---------------------------------------------------------------------------

OutLineEffect* OutLineEffect::create()
{
    auto* effect = new OutLineEffect;
    auto text = engine::Files::shared().read(FragmentFile);
    if (text.is_error())
        engine::log_format(engine::LogLevel::Error, "SKIN: mask shader '%s' missing: %s", FragmentFile,
                           text.error().message.c_str());
    else
        effect->m_kFragmentText = text.release_value();
    effect->initProgram();

    // Fixed priority -1: the program is rebuilt before any node hears of the new renderer.
    effect->m_pListener = engine::EventListenerCustom::create(RendererRecreatedEvent,
                                                              [effect](engine::EventCustom&) { effect->onRendererRecreated(); });
    engine::EventDispatcher::main().add_listener_with_fixed_priority(effect->m_pListener.get(), -1);
    effect->autorelease();
    return effect;
}

OutLineEffect::~OutLineEffect()
{
    if (m_pListener) {
        // The callback holds a plain pointer to this effect, and the listener is
        // reference-counted, so it can outlive the effect. Emptying the callback keeps a late
        // event from reaching a destroyed object.
        m_pListener->on_event = nullptr;
        engine::EventDispatcher::main().remove_listener(m_pListener.get());
    }
}

bool OutLineEffect::initProgram()
{
    if (m_kFragmentText.empty())
        return false;
    m_pProgram = engine::GLProgram::create(engine::GLProgram::position_texture_color_no_mvp_vertex(), m_kFragmentText);
    lookUpLocations();
    return m_pProgram != nullptr;
}

void OutLineEffect::lookUpLocations()
{
    // Without a program both locations are -1, the same value the fields start with.
    m_iWidthLocation = m_pProgram ? m_pProgram->uniform_location(WidthUniform) : -1;
    m_iMaskLocation = m_pProgram ? m_pProgram->uniform_location(MaskUniform) : -1;
}

void OutLineEffect::onRendererRecreated()
{
    if (!m_pProgram)
        return;
    // The same program object is rebuilt rather than replaced: sprites' program states refer to
    // it, and isUsingEffect() compares its address. The locations are read last, because they
    // belong to the newly linked program.
    m_pProgram->reset();
    m_pProgram->init_with_sources(engine::GLProgram::position_texture_color_no_mvp_vertex(), m_kFragmentText);
    m_pProgram->link();
    m_pProgram->update_uniforms();
    lookUpLocations();
}

// --- MaskSprite ------------------------------------------------------------------------------

OutLineEffect* MaskSprite::s_pProgramState = nullptr;

MaskSprite::MaskSprite() = default;
MaskSprite::~MaskSprite() = default;

MaskSprite* MaskSprite::create(const std::string& file)
{
    engine::Texture* texture = engine::TextureCache::shared().add_image(file);
    if (!texture)
        return nullptr;
    MaskSprite* sprite = engine::create_node<MaskSprite>();
    sprite->set_texture(texture);
    return sprite;
}

void MaskSprite::releaseSharedEffect()
{
    // Sprites that already switched keep their program state, but isUsingEffect() is now false for
    // them. Their next width or mask call therefore runs initProgram() again and builds a new
    // effect.
    if (s_pProgramState) {
        s_pProgramState->release();
        s_pProgramState = nullptr;
    }
}

bool MaskSprite::isUsingEffect() const
{
    // Each sprite has a state of its own, so it is the programs behind the states that are
    // compared. An effect without a program makes this false for every sprite.
    const engine::ProgramState* state = program_state();
    return s_pProgramState && state && s_pProgramState->getGLProgram()
        && state->program() == s_pProgramState->getGLProgram();
}

void MaskSprite::useEffect()
{
    if (!isUsingEffect())
        initProgram();
}

void MaskSprite::initProgram()
{
    if (!s_pProgramState) {
        s_pProgramState = OutLineEffect::create();
        // create() returns an autoreleased object; this reference keeps it alive and is given back
        // in releaseSharedEffect().
        s_pProgramState->retain();
    }
    engine::ProgramState* state = engine::ProgramState::create(s_pProgramState->getGLProgram());
    if (!state)
        return;
    set_program_state(state);
    // The state has to be set before this call. setPixWidth() comes back through useEffect(),
    // which would enter initProgram() again if the sprite did not yet count as using the effect.
    setPixWidth(DefaultPixWidth);
}

void MaskSprite::setPixWidth(float fWidth)
{
    engine::Texture* current = texture();
    if (!current || current->pixels_wide() <= 0 || current->pixels_high() <= 0)
        return;
    // Each axis is divided by its own size so that the outline is equally thick both ways: 2
    // pixels on a 100 x 50 texture give (0.02, 0.04).
    setPixWidth(engine::Vec2 { fWidth / static_cast<float>(current->pixels_wide()),
                               fWidth / static_cast<float>(current->pixels_high()) });
}

void MaskSprite::setPixWidth(const engine::Vec2& kWidth)
{
    // Switching comes before storing, because a first switch sets the default width through this
    // same method; the requested width is written afterwards and replaces it.
    useEffect();
    m_kPixWidth = kWidth;
    if (engine::ProgramState* state = program_state(); state && isUsingEffect())
        state->set_uniform_vec2(s_pProgramState->getWidthLocation(), kWidth);
}

void MaskSprite::useMaskTexture(const std::string& file)
{
    useEffect();
    engine::Texture* mask = engine::TextureCache::shared().add_image(file);
    FV_ASSERT(mask, file);
    m_pMaskTexture = mask;
    if (engine::ProgramState* state = program_state(); state && isUsingEffect())
        state->set_uniform_texture(s_pProgramState->getMaskLocation(), mask);
}
