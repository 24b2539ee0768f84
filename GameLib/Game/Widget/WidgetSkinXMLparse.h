#pragma once
// Reads a widget skin file into the skin registry of the WidgetManager.
//
// Constructing the reader reads the whole file at once; the object keeps nothing afterwards.
// Every start element goes to the action reader, then to the widget reader, then is checked for
// "LoadPlist" and "LoadSkin"; a name none of them knows is ignored.
//
//   <WidgetNode|WidgetImagic|... Name="" Oder="" ...type attributes>   a record: a top-level
//        skin when no widget element is open (registered under its name at once), otherwise a
//        child of the innermost open one
//   <WidgetSkinChild SkinTempName="" Name="" Oder=""/>   a deep copy of a registered skin, then
//        treated as a widget element; an unknown template skips the element and its content
//   <Property|UserInfo|Action Key="" Value=""/>   pairs of the innermost open widget
//   <EmptyAction|MoveTo|... Name="" SaveAction="" Repeat="" ...>   action records (QYActionInfo.h)
//   <LoadPlist Texture="" Plist=""/>   frames into the sprite-frame cache now
//   <LoadSkin Skin=""/>   another skin file now, with a reader of its own
//
// A missing or malformed file registers nothing (one log line says why). A file that is
// already being read (a "LoadSkin" loop) is not read again.

#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/platform/XmlReader.h"

#include <memory>
#include <string>
#include <vector>

class WidgetInfo;
class QYActionInfo;

class WidgetSkinXMLparse : private engine::XmlHandler {
public:
    explicit WidgetSkinXMLparse(const std::string& kFile);
    ~WidgetSkinXMLparse() override;

private:
    void start_element(std::string_view name, const engine::XmlAttributes& attributes) override;
    void end_element(std::string_view name) override;

    bool readAction(std::string_view name, const utility::XmlAttributeMap& attributes);
    bool readWidget(std::string_view name, const utility::XmlAttributeMap& attributes);
    bool readPair(std::string_view name, const utility::XmlAttributeMap& attributes);
    bool readLoad(std::string_view name, const utility::XmlAttributeMap& attributes);
    void attachWidget(WidgetInfo* pInfo);

    std::vector<WidgetInfo*> m_kWidgetStack;
    std::vector<QYActionInfo*> m_kActionStack;
    // Top-level records the registry refused (no name, or a name taken): read like the others
    // and freed with the reader.
    std::vector<std::unique_ptr<WidgetInfo>> m_kUnregistered;
    int m_iSkipDepth { 0 }; // > 0 while inside a skipped "WidgetSkinChild"
};
