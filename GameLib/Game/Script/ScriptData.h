#pragma once
// A short-lived reader of one script value:
//     int opacity = ScriptData<int>("UITestMaskAple").Value();
// A missing key reports "<key> Can't Find ScriptConstValue" and reads as the empty value
// (0, 0.0, "", a zero point or size); the caller goes on with it.

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/ScriptDataManager.h"

#include <string>

template<ScriptValueKind T>
class ScriptData {
public:
    explicit ScriptData(const std::string& key)
    {
        if (!ScriptDataManager::getInterface()->getValue(key, m_kValue))
            FV_ASSERT_FAILED(key + " Can't Find ScriptConstValue");
    }

    const T& Value() const { return m_kValue; }

private:
    T m_kValue {};
};
