#pragma once
// EffectScence: the layer of full-screen effects ("Script/GoldEffect.xml"); ShowGoldEffect adds
// one gold shower (the skin "GoldEffect", which removes itself when it has played).

#include "GameLib/Game/FV/FvSingleton.h"

#include "engine/nodes/Node.h"

class EffectScence : public engine::Node, public FvSingleton<EffectScence> {
public:
    static constexpr const char* kLayoutFile = "Script/GoldEffect.xml";

    bool init() override;
    void ShowGoldEffect();
};
