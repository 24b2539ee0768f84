/*
 * Reads string values from the script data by key and fills their "#" placeholders. Filling works
 * on a local copy, one value after another, so the order of the arguments decides which
 * placeholder each one gets.
 */
#include "GameLib/Game/Script/UtilityScript.h"

#include "GameLib/Game/Script/ScriptData.h"

namespace utility {

std::string getScriptString(const std::string& key, bool mustExist)
{
    if (mustExist)
        return ScriptData<std::string>(key).Value();
    std::string value;
    ScriptDataManager::getInterface()->getValue(key, value);
    return value;
}

namespace {
void fillFirstPlaceholder(std::string& text, const std::string& value)
{
    // getScriptReplaceValue passes "" for arguments it was not given; without this check they
    // would erase placeholders.
    if (value.empty())
        return;
    std::size_t at = text.find('#');
    if (at != std::string::npos)
        text.replace(at, 1, value);
}
} // namespace

std::string getScriptReplaceValueStr(const std::string& key, const std::string& a)
{
    std::string text = ScriptData<std::string>(key).Value();
    fillFirstPlaceholder(text, a);
    return text;
}

std::string getScriptReplaceValueStr(const std::string& key, const std::string& a, const std::string& b,
                                     const std::string& c)
{
    std::string text = ScriptData<std::string>(key).Value();
    // "#/#" with "3", "" and "8" becomes "3/#", stays so for the empty value, and ends as "3/8".
    for (const std::string* value : { &a, &b, &c })
        fillFirstPlaceholder(text, *value);
    return text;
}

} // namespace utility
