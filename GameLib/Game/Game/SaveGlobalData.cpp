#include "GameLib/Game/Game/SaveGlobalData.h"

SaveGlobalData& SaveGlobalData::getInstance()
{
    // Never freed: the table may read it while the process ends.
    static auto* s_pData = new SaveGlobalData;
    return *s_pData;
}
