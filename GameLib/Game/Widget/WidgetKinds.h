#pragma once
// The one table from a widget type name (the skin element, the type kept in records and user
// info) to the kind the factory, the property handlers and the skin reader switch on.

#include <optional>
#include <string_view>

enum class WidgetKind {
    Node,
    NodeUI,
    Imagic,
    Txt,
    ColorTxt,
    TxtAtlas,
    Edit,
    Button,
    CheckBox,
    SelectBox,
    Sider,
    ProgressBar,
    ProgressTimer,
    Sprite9,
    List,
    RichText,
    Animation,
    Panle,
    Switch_Button,
    Layout,
    Clipper,
};

// None for a name that is no widget type (element names are case-sensitive).
std::optional<WidgetKind> widgetKindByType(std::string_view type);
