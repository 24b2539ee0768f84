#pragma once
// ListViewEx: the engine's list view under a name of the module's own (the widget factory makes
// every "WidgetList" one).

#include "engine/nodes/ui/ListView.h"

class ListViewEx : public engine::ui::ListView {
public:
    static ListViewEx* create();
};
