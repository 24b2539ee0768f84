#include "GameLib/Game/Widget/WidgetInfo.h"

WidgetInfo::~WidgetInfo()
{
    for (WidgetInfo* child : kChilds)
        delete child;
}

WidgetInfo* WidgetInfo::copyNode() const
{
    return new WidgetInfo(*this);
}

WidgetInfo* WidgetInfo::copyAll() const
{
    WidgetInfo* copy = copyNode();
    // The copy still points at our children; give it copies before anything can free either.
    for (WidgetInfo*& child : copy->kChilds)
        child = child->copyAll();
    return copy;
}
