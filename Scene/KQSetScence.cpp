/*
 * Moves the two volumes between the persistent settings, the panel's sliders and bars, and
 * SoundFun. Opening the panel loads the stored values, shows them on a 0..100 scale and applies
 * them. Dragging a slider changes the sound and its bar at once, but only closing the panel writes
 * to the settings. The handlers find the panel's screen from the widget that sent the event, as
 * the same widget names serve more than one screen.
 */
#include "Scene/KQSetScence.h"

#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "Scene/KQScenceManager.h"

#include "engine/platform/Settings.h"

namespace {

// Slider value over its maximum; 0 for a slider without a range.
float sliderVolume(SliderMenu* pSlider)
{
    // The range test keeps a zero maximum out of the division. A value of 35 with a maximum of 50
    // gives 0.7.
    if (!pSlider || pSlider->getMaxValue() <= 0.0f)
        return 0.0f;
    return pSlider->getValue() / pSlider->getMaxValue();
}

SliderMenu* findSlider(engine::Node* pRoot, const char* kName)
{
    // The cast gives null for a widget of another type, so callers need only a null test.
    return dynamic_cast<SliderMenu*>(WidgetFun::getChildWidget(pRoot, kName));
}

} // namespace

bool KQSetScence::init()
{
    if (!Node::init())
        return false;
    WidgetManager& kWidgets = WidgetManager::Instance();
    kWidgets.addButtonCB("Button_GameSet", this, &KQSetScence::Button_GameSet);
    kWidgets.addButtonCB("Button_HideSet", this, &KQSetScence::Button_HideSet);
    kWidgets.addButtonCB("SetBarSider1", this, &KQSetScence::SetBarSider1);
    kWidgets.addButtonCB("SetBarSider2", this, &KQSetScence::SetBarSider2);
    return true;
}

engine::Node* KQSetScence::getRootNode(engine::Node* pSender)
{
    KQScenceManager* pManager = KQScenceManager::pInstance();
    engine::Node* pTop = pManager ? pManager->getRootNode() : nullptr;
    engine::Node* pNode = pSender;
    // Stops one level below pTop: for root, table, panel, button it returns the table. With no
    // manager pTop is null and the climb ends at the topmost ancestor; a null sender returns null.
    while (pNode && pNode->get_parent() && pNode->get_parent() != pTop)
        pNode = pNode->get_parent();
    return pNode;
}

void KQSetScence::Button_GameSet(engine::Node* pSender, WidgetUserInfo*)
{
    engine::Node* pRoot = getRootNode(pSender);
    if (!pRoot)
        return;
    engine::Settings& kSettings = engine::Settings::shared();
    // Settings hold 0..1 and the sliders work in 0..100, so a stored 0.7 becomes 70.
    const float fEffect = kSettings.get_float(kEffectKey, kDefaultVolume) * 100.0f;
    const float fMusic = kSettings.get_float(kMusicKey, kDefaultVolume) * 100.0f;
    WidgetFun::setVisible(pRoot, "GameSetPlane", true);
    WidgetFun::setSliderMenuActValue(pRoot, "SetBarSider1", fEffect);
    WidgetFun::setSliderMenuActValue(pRoot, "SetBarSider2", fMusic);
    WidgetFun::setProgress(pRoot, "SetBar1", fEffect, 100.0f);
    WidgetFun::setProgress(pRoot, "SetBar2", fMusic, 100.0f);
    // Read back from the sliders, so this must follow the two setSliderMenuActValue calls.
    SoundFun::Instance().SetSoundEffect(sliderVolume(findSlider(pRoot, "SetBarSider1")));
    SoundFun::Instance().SetSoundBackground(sliderVolume(findSlider(pRoot, "SetBarSider2")));
}

void KQSetScence::Button_HideSet(engine::Node* pSender, WidgetUserInfo*)
{
    engine::Node* pRoot = getRootNode(pSender);
    if (!pRoot)
        return;
    SliderMenu* pEffect = findSlider(pRoot, "SetBarSider1");
    SliderMenu* pMusic = findSlider(pRoot, "SetBarSider2");
    engine::Settings& kSettings = engine::Settings::shared();
    // A missing slider leaves its stored volume unchanged. The fixed 100 reverses the scaling in
    // Button_GameSet: 70 is stored as 0.7.
    if (pEffect)
        kSettings.set_float(kEffectKey, pEffect->getValue() / 100.0f);
    if (pMusic)
        kSettings.set_float(kMusicKey, pMusic->getValue() / 100.0f);
    WidgetFun::setVisible(pRoot, "GameSetPlane", false);
}

void KQSetScence::SetBarSider1(engine::Node* pSender, WidgetUserInfo*)
{
    SliderMenu* pSlider = dynamic_cast<SliderMenu*>(pSender);
    SoundFun::Instance().SetSoundEffect(sliderVolume(pSlider));
    // The bar takes the slider's own value and maximum, so its fill matches the volume just set.
    if (pSlider)
        WidgetFun::setProgress(getRootNode(pSender), "SetBar1", pSlider->getValue(), pSlider->getMaxValue());
}

void KQSetScence::SetBarSider2(engine::Node* pSender, WidgetUserInfo*)
{
    SliderMenu* pSlider = dynamic_cast<SliderMenu*>(pSender);
    SoundFun::Instance().SetSoundBackground(sliderVolume(pSlider));
    if (pSlider)
        WidgetFun::setProgress(getRootNode(pSender), "SetBar2", pSlider->getValue(), pSlider->getMaxValue());
}
