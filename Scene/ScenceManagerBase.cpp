#include "Scene/ScenceManagerBase.h"

ScenceManagerBase::ScenceManagerBase()
{
    GameScriptNet* pScriptNet = new GameScriptNet();
    m_pScriptNet = pScriptNet;
    pScriptNet->release(); // the RefPtr holds the only reference
}

ScenceManagerBase::~ScenceManagerBase() = default;
