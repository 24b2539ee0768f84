#pragma once
// ProgressBarWidget: a bar image over a back image, with a "value/maximum" text.
//
// The bar is anchored at its left edge, which sits at the back image's left edge; a progress
// shows the left part of the bar image as wide as that fraction of the back image. The fraction
// is not clamped (a value above the maximum draws past the back image, as callers expect), so
// the bar image should have the back image's size.
//
// Ownership: the two sprites and the text are children (the pointers are back-links).

#include "engine/core/Geometry.h"
#include "engine/nodes/Node.h"

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

class ProgressBarWidget : public engine::Node {
public:
    // Missing images fall back as WidgetFun::createSprite does.
    static ProgressBarWidget* create(const std::string& backImagic, const std::string& barImagic);

    // A maximum <= 0 counts as 1.
    void setProgressWithData(float fValue, float fMaxValue);
    // A size <= 0 hides the text.
    void setFontSize(float fSize);
    void setTextColor(const engine::Color3B& colour);

    engine::Sprite* getBackSprite() const { return m_pBackSprite; }
    engine::Sprite* getBarSprite() const { return m_pBarSprite; }
    engine::Label* getTextLabel() const { return m_pText; }

    bool init() override;

    ProgressBarWidget(std::string backImagic, std::string barImagic);

private:
    std::string m_kBackImagic;
    std::string m_kBarImagic;
    engine::Sprite* m_pBackSprite { nullptr };
    engine::Sprite* m_pBarSprite { nullptr };
    engine::Label* m_pText { nullptr };
};
