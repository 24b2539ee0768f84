#pragma once
// Reads one script-value file into the store (ScriptDataManager).
//
// Constructing the reader reads the whole file at once; the object keeps nothing. Start
// elements are applied in document order at any depth, so a later element sees the values of
// the earlier ones; the root, text, end elements and unknown element names are ignored.
//
//   <ScriptValueInt|ScriptValueFloat|ScriptValueStr|ScriptValuePoint|ScriptValueSize
//        Key="..." Value="..."/>      adds a value (a key defined before keeps its value)
//   <ReplaceStr Key="..." Value="..."/>   sets a string value, replacing an existing one
//   <LoadPic Texture="..."/>               loads an image into the texture cache now
//   <LoadFrames ListFile="..." ImgFile="..."/>  loads a frame list into the frame cache now
//
// A missing or malformed file adds nothing (one log line says why).

#include "engine/platform/XmlReader.h"

#include <string>

class ScriptXMLparse : private engine::XmlHandler {
public:
    explicit ScriptXMLparse(const std::string& file);

private:
    void start_element(std::string_view name, const engine::XmlAttributes& attributes) override;
    void end_element(std::string_view) override {}
};
