/*
 * Shows progress by changing how much of the bar image is drawn, not by scaling it. init() builds
 * the back image, bar and text once and places the bar from the back image's width; the later
 * setters work on these children without null checks, so init() must have succeeded first.
 */
#include "GameLib/Game/Widget/ProgressBarWidget.h"

#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace {

// Never null: a missing image (and a missing fallback) leaves an empty sprite, so the bar's
// arithmetic always has a node to work on.
engine::Sprite* spriteOrEmpty(const std::string& file)
{
    engine::Sprite* sprite = WidgetFun::createSprite(file);
    return sprite ? sprite : engine::Sprite::create();
}

} // namespace

ProgressBarWidget::ProgressBarWidget(std::string backImagic, std::string barImagic)
    : m_kBackImagic(std::move(backImagic))
    , m_kBarImagic(std::move(barImagic))
{
}

ProgressBarWidget* ProgressBarWidget::create(const std::string& backImagic, const std::string& barImagic)
{
    return engine::create_node<ProgressBarWidget>(backImagic, barImagic);
}

bool ProgressBarWidget::init()
{
    if (!Node::init())
        return false;
    m_pBackSprite = spriteOrEmpty(m_kBackImagic);
    m_pBarSprite = spriteOrEmpty(m_kBarImagic);
    m_pText = engine::Label::create_with_ttf("1", "", 20.0f, {}, engine::TextAlign::Center, engine::TextVAlign::Top);
    m_pBarSprite->set_anchor_point({ 0.0f, 0.5f });
    // The bar's left-edge anchor goes half the back image's width left of the origin: a 200 wide
    // back image puts it at x = -100.
    m_pBarSprite->set_position_x(-(m_pBackSprite->content_size().width / 2.0f));
    add_child(m_pBackSprite);
    add_child(m_pBarSprite);
    add_child(m_pText);
    return true;
}

void ProgressBarWidget::setProgressWithData(float fValue, float fMaxValue)
{
    // Avoids a division by zero; the replaced maximum also appears in the text.
    if (fMaxValue <= 0.0f)
        fMaxValue = 1.0f;
    const float fraction = fValue / fMaxValue;
    const engine::Size back = m_pBackSprite->content_size();
    // With a 200 wide back image, 30 of 120 gives the fraction 0.25 and a rectangle 50 wide.
    m_pBarSprite->set_texture_rect({ 0.0f, 0.0f, back.width * fraction, back.height });
    m_pText->set_string(utility::toString(fValue, "/", fMaxValue));
}

void ProgressBarWidget::setFontSize(float fSize)
{
    if (fSize > 0.0f)
        m_pText->set_font_size(fSize);
    else
        m_pText->set_visible(false);
}

void ProgressBarWidget::setTextColor(const engine::Color3B& colour)
{
    m_pText->set_text_color(engine::Color4B { colour });
}
