/*
 * Turns the start elements of a script XML file into stored values, cached textures and cached
 * sprite frames. The constructor hands itself to the XML reader, which calls back into
 * start_element; that finds the element's name in a constant table and runs the matching function
 * on the collected attributes. The functions share no state but the store and the engine caches.
 */
#include "GameLib/Game/Script/ScriptXMLparse.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"

#include <array>
#include <string_view>

namespace {

using Attributes = utility::XmlAttributeMap;

// The parser is a template argument, so each instantiation is a plain function with the signature
// the rule table holds. With two ScriptValueInt elements for one key, 5 and then 7, the store
// keeps 5.
template<ScriptValueKind T, T (*parse)(std::string_view)>
void addParsed(const Attributes& attributes)
{
    ScriptDataManager::getInterface()->addValue<T>(utility::valueForKey("Key", attributes),
                                                   parse(utility::valueForKey("Value", attributes)));
}

// Strings need no parsing; this gives them the same function shape as the other kinds.
std::string asText(std::string_view text)
{
    return std::string(text);
}

// Touches the string map alone: an int stored under the same key keeps its value. A key that is
// not there yet is added.
void replaceString(const Attributes& attributes)
{
    ScriptDataManager::getInterface()->setValue<std::string>(utility::valueForKey("Key", attributes),
                                                             utility::valueForKey("Value", attributes));
}

void loadPicture(const Attributes& attributes)
{
    // A missing or broken image is reported by the cache itself.
    engine::TextureCache::shared().add_image(utility::valueForKey("Texture", attributes));
}

void loadFrames(const Attributes& attributes)
{
    // Named because the warning below needs it again. A failed load is logged and the elements
    // after it are still applied.
    std::string list = utility::valueForKey("ListFile", attributes);
    auto loaded = engine::SpriteFrameCache::shared().add_frames(list, utility::valueForKey("ImgFile", attributes));
    if (loaded.is_error())
        engine::log_format(engine::LogLevel::Warning, "SCRIPT: LoadFrames %s: %s", list.c_str(),
                           loaded.error().message.c_str());
}

struct ElementRule {
    std::string_view name;
    void (*apply)(const Attributes&);
};

// A new element kind needs just a row here and its function.
constexpr std::array kElementRules {
    ElementRule { "ScriptValueInt", &addParsed<int, &utility::parseInt> },
    ElementRule { "ScriptValueStr", &addParsed<std::string, &asText> },
    ElementRule { "ScriptValueFloat", &addParsed<float, &utility::parseFloat> },
    ElementRule { "ScriptValuePoint", &addParsed<engine::Point, &utility::parsePoint> },
    ElementRule { "ScriptValueSize", &addParsed<engine::Size, &utility::parseSize> },
    ElementRule { "ReplaceStr", &replaceString },
    ElementRule { "LoadPic", &loadPicture },
    ElementRule { "LoadFrames", &loadFrames },
};

} // namespace

ScriptXMLparse::ScriptXMLparse(const std::string& file)
{
    // Passing *this from the constructor works because the handler base is already built and calls
    // reach this class's start_element; an override in a class derived from this one would not be
    // called.
    auto read = engine::read_xml_file(file, *this);
    if (read.is_error())
        engine::log_format(engine::LogLevel::Warning, "SCRIPT: %s loaded nothing: %s", file.c_str(),
                           read.error().message.c_str());
}

void ScriptXMLparse::start_element(std::string_view name, const engine::XmlAttributes& attributes)
{
    for (const auto& rule : kElementRules) {
        // The match is exact and case-sensitive, and attributes are collected just for a name that
        // has a rule.
        if (rule.name == name) {
            rule.apply(utility::collectAttributes(attributes));
            return;
        }
    }
}
