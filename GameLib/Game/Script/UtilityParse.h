#pragma once
// The text-to-value rules shared by every XML format of the module (script values, widget
// skins, scene files, scripted actions) and the attribute readers built on them.
//
// - parseInt / parseFloat: standard stream extraction (leading white space skipped, optional
//   sign, decimal digits; floats also a fraction and an exponent). Only spaces and tabs may
//   follow; anything else, or no number at all, gives 0. "12", " 12 " give 12; "12px", "0x1A",
//   "1,5", "" give 0; so does a number out of the type's range.
// - parseBool: true for exactly "True", "true" or "1".
// - parsePoint / parseSize ("x y", "width height"), parseRect ("x y width height"),
//   parseColour ("r g b"), parseColour4 ("r g b a"): the text is split at every single space
//   (split() below), the field count must match exactly, each field is a parseFloat. A wrong
//   count gives zero; for the colours it reports "<text> parseColour Error" and gives white.
//   Colour fields are truncated towards zero and kept within 0..255.

#include "engine/core/Geometry.h"
#include "engine/platform/XmlReader.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace utility {

int parseInt(std::string_view text);
float parseFloat(std::string_view text);
bool parseBool(std::string_view text);
engine::Point parsePoint(std::string_view text);
engine::Size parseSize(std::string_view text);
engine::Rect parseRect(std::string_view text);
engine::Color3B parseColour(std::string_view text);
engine::Color4B parseColour4(std::string_view text);

// Fields between every occurrence of `separator`: an empty text gives no field, two adjacent
// separators an empty field between them, a trailing separator an empty last field.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// Replaces every occurrence of `from` in `text` by `to`, left to right; replaced text is not
// searched again. An empty `from` changes nothing.
void StringReplace(std::string& text, std::string_view from, std::string_view to);

// An element's attributes by name; a repeated attribute keeps its first value.
using XmlAttributeMap = std::map<std::string, std::string, std::less<>>;
XmlAttributeMap collectAttributes(const engine::XmlAttributes& attributes);

// The attribute `key`, "" when it is missing, and its typed readings by the rules above.
std::string valueForKey(std::string_view key, const XmlAttributeMap& attributes);
int valueForInt(std::string_view key, const XmlAttributeMap& attributes);
float valueForFloat(std::string_view key, const XmlAttributeMap& attributes);
bool valueForBool(std::string_view key, const XmlAttributeMap& attributes);
engine::Point valueForPoint(std::string_view key, const XmlAttributeMap& attributes);
engine::Size valueForSize(std::string_view key, const XmlAttributeMap& attributes);
engine::Rect valueForRect(std::string_view key, const XmlAttributeMap& attributes);
engine::Color3B valueForColour(std::string_view key, const XmlAttributeMap& attributes);
engine::Color4B valueForColour4(std::string_view key, const XmlAttributeMap& attributes);

} // namespace utility
