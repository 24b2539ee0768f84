/*
 * Keeps the non-template parts of the script-value store: its single instance, the emptying of its
 * maps and the log line for a repeated key.
 */
#include "GameLib/Game/Script/ScriptDataManager.h"

#include "GameLib/Game/Script/UtilityLog.h"

ScriptDataManager* ScriptDataManager::getInterface()
{
    static auto* store = new ScriptDataManager; // lives as long as the process
    return store;
}

void ScriptDataManager::clear()
{
    m_kIntValues.clear();
    m_kFloatValues.clear();
    m_kStringValues.clear();
    m_kPointValues.clear();
    m_kSizeValues.clear();
}

// Called after addValue's insertion was refused.
void ScriptDataManager::reportDuplicate(const std::string& key)
{
    utility::log("have already Value %s", key.c_str());
}
