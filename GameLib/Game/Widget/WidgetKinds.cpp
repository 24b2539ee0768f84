/*
 * Turns a type name into its enum value by scanning a constant table from the first row and
 * returning at the first match. Each row holds the record class's own getType instead of a
 * spelled-out string, so the lookup compares against the same text that the record's constructor
 * puts in kType.
 */
#include "GameLib/Game/Widget/WidgetKinds.h"

#include "GameLib/Game/Widget/WidgetInfo.h"

#include <array>

namespace {

struct KindName {
    // A function pointer, since getType is not constexpr and could not be called while building
    // the constant table.
    const char* (*type)();
    WidgetKind kind;
};

constexpr std::array kKinds {
    KindName { &WidgetNode::getType, WidgetKind::Node },
    KindName { &WidgetNodeUI::getType, WidgetKind::NodeUI },
    KindName { &WidgetImagic::getType, WidgetKind::Imagic },
    KindName { &WidgetTxt::getType, WidgetKind::Txt },
    KindName { &WidgetColorTxt::getType, WidgetKind::ColorTxt },
    KindName { &WidgetTxtAtlas::getType, WidgetKind::TxtAtlas },
    KindName { &WidgetEdit::getType, WidgetKind::Edit },
    KindName { &WidgetButton::getType, WidgetKind::Button },
    KindName { &WidgetCheckBox::getType, WidgetKind::CheckBox },
    KindName { &WidgetSelectBox::getType, WidgetKind::SelectBox },
    KindName { &WidgetSider::getType, WidgetKind::Sider },
    KindName { &WidgetProgressBar::getType, WidgetKind::ProgressBar },
    KindName { &WidgetProgressTimer::getType, WidgetKind::ProgressTimer },
    KindName { &Widget9Sprite::getType, WidgetKind::Sprite9 },
    KindName { &WidgetList::getType, WidgetKind::List },
    KindName { &WidgetRichText::getType, WidgetKind::RichText },
    KindName { &WidgetAnimation::getType, WidgetKind::Animation },
    KindName { &WidgetPanle::getType, WidgetKind::Panle },
    KindName { &WidgetSwitch_Button::getType, WidgetKind::Switch_Button },
    KindName { &WidgetLayout::getType, WidgetKind::Layout },
    KindName { &WidgetClipper::getType, WidgetKind::Clipper },
};

} // namespace

std::optional<WidgetKind> widgetKindByType(std::string_view type)
{
    for (const KindName& entry : kKinds) {
        // Compares the whole text: "WidgetTxtAtlas" passes the earlier "WidgetTxt" row and gives
        // TxtAtlas.
        if (type == entry.type())
            return entry.kind;
    }
    return std::nullopt;
}
