#pragma once
// Reads one action element of a skin file into its record (the common attributes "Name",
// "SaveAction" and "Repeat" and the type's own attributes).

#include "GameLib/Game/Script/UtilityParse.h"

#include <string_view>

class QYActionInfo;

// A new record for an action element, or null when `element` names no action type.
QYActionInfo* readQYActionElement(std::string_view element, const utility::XmlAttributeMap& attributes);
