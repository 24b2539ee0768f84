#pragma once
// The lookups behind the two forms of every WidgetFun operation: the widget of a name path
// (reported "<operation>: <path>" when missing) and the widget as the kind the operation needs
// (reported "<operation>: wrong widget kind" otherwise, "<operation>: no widget" for null).
// The named forms look the widget up and, when it is there, hand it to the first form.

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Widget/WidgetFun.h"

#include <string>

namespace widget_detail {

inline engine::Node* namedWidget(engine::Node* pRoot, const std::string& kNamePath, const char* kOperation)
{
    engine::Node* pNode = WidgetFun::getChildWidget(pRoot, kNamePath);
    if (!pNode)
        FV_ASSERT_FAILED(std::string(kOperation) + ": " + kNamePath);
    return pNode;
}

template<typename Kind>
Kind* widgetAs(engine::Node* pNode, const char* kOperation)
{
    if (!pNode) {
        FV_ASSERT_FAILED(std::string(kOperation) + ": no widget");
        return nullptr;
    }
    auto* pKind = dynamic_cast<Kind*>(pNode);
    if (!pKind)
        FV_ASSERT_FAILED(std::string(kOperation) + ": wrong widget kind");
    return pKind;
}

} // namespace widget_detail
