#pragma once
// Reads a scene file into a root node: which skins to create under which names, with which
// extra properties, user info and bindings.
//
// The root becomes a scene root (a fresh WidgetUserInfo with the scene-root flag replaces any
// user object it had): action bindings of the widgets below it find their targets from there.
// Reading keeps a stack of parent nodes (starting with the root) and a stack of skin records.
//
//   <LoadSkin Skin=""/>            a skin file now
//   <ReloadSound SoundName=""/>    preloads a sound effect
//   <Widget Name="" SkinTempName="">   the skin (or "Error" when it is not registered) under the
//        top parent, named "Name"; the elements inside it go to it; "Widget" ends pop it
//   <ScenceXml File=""/>           another scene file into the top parent, which becomes a scene
//        root itself
//   <Property|UserInfo|Action Key="" Value=""/>   for the top widget (inside a "Widget" only;
//        elsewhere reported as "m_pAddNodes")
//   <ChildProperty Name="" Key="" Value=""/>   a property of the widget at the name path below
//        the top parent
//   <MoveWidget Name="">           the elements inside it go to that widget (found anywhere
//        below the root); its end goes back to the enclosing one
//
// A "Widget" without a usable skin, and a "MoveWidget" whose widget is missing, are reported
// and skipped with their content. A missing or malformed file adds nothing; a file that is
// already being read (a loop of "ScenceXml") is not read again.

#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/platform/XmlReader.h"

#include <string>
#include <vector>

class WidgetInfo;

class WidgetScenceXMLparse : private engine::XmlHandler {
public:
    WidgetScenceXMLparse(const std::string& kFile, engine::Node* pRoot);

private:
    void start_element(std::string_view name, const engine::XmlAttributes& attributes) override;
    void end_element(std::string_view name) override;

    void startWidget(const utility::XmlAttributeMap& attributes);
    void addPair(std::string_view name, const utility::XmlAttributeMap& attributes);
    bool insideWidget() const { return m_kParents.size() > 1 && !m_kRecords.empty(); }

    engine::RefPtr<engine::Node> m_pRoot;
    std::vector<engine::RefPtr<engine::Node>> m_kParents;
    std::vector<WidgetInfo*> m_kRecords;
    int m_iSkipDepth { 0 }; // > 0 while inside a skipped element
};
