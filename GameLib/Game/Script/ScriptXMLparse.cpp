#include "GameLib/Game/Script/ScriptXMLparse.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/core/Log.h"

#include <array>
#include <string_view>

namespace {

using Attributes = utility::XmlAttributeMap;

template<ScriptValueKind T, T (*parse)(std::string_view)>
void addParsed(const Attributes& attributes)
{
    ScriptDataManager::getInterface()->addValue<T>(utility::valueForKey("Key", attributes),
                                                   parse(utility::valueForKey("Value", attributes)));
}

std::string asText(std::string_view text)
{
    return std::string(text);
}

void replaceString(const Attributes& attributes)
{
    ScriptDataManager::getInterface()->setValue<std::string>(utility::valueForKey("Key", attributes),
                                                             utility::valueForKey("Value", attributes));
}

struct ElementRule {
    std::string_view name;
    void (*apply)(const Attributes&);
};

constexpr std::array kElementRules {
    ElementRule { "ScriptValueInt", &addParsed<int, &utility::parseInt> },
    ElementRule { "ScriptValueStr", &addParsed<std::string, &asText> },
    ElementRule { "ScriptValueFloat", &addParsed<float, &utility::parseFloat> },
    ElementRule { "ScriptValuePoint", &addParsed<engine::Point, &utility::parsePoint> },
    ElementRule { "ScriptValueSize", &addParsed<engine::Size, &utility::parseSize> },
    ElementRule { "ReplaceStr", &replaceString },
};

} // namespace

ScriptXMLparse::ScriptXMLparse(const std::string& file)
{
    auto read = engine::read_xml_file(file, *this);
    if (read.is_error())
        engine::log_format(engine::LogLevel::Warning, "SCRIPT: %s loaded nothing: %s", file.c_str(),
                           read.error().message.c_str());
}

void ScriptXMLparse::start_element(std::string_view name, const engine::XmlAttributes& attributes)
{
    for (const auto& rule : kElementRules) {
        if (rule.name == name) {
            rule.apply(utility::collectAttributes(attributes));
            return;
        }
    }
}
