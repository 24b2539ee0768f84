/*
 * Turns a widget into a synthetic tap on touch id 0, sent through the main event dispatcher.
 */
#include "host/TouchInput.h"

#include "GameLib/Game/Widget/WidgetFun.h"

#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Node.h"

namespace host {

bool touch_widget(engine::Node* widget)
{
    if (!widget || !widget->is_visible_in_tree())
        return false;
    const engine::Size size = widget->content_size();
    // A 200 by 80 widget is touched at local (100, 40). The point is computed once, so Began and
    // Ended match even if a handler moves the widget.
    const engine::Vec2 centre = widget->convert_to_world_space({ size.width / 2, size.height / 2 });
    engine::EventDispatcher& input = engine::EventDispatcher::main();
    input.dispatch_touch(engine::EventTouch::Phase::Began, 0, centre);
    input.dispatch_touch(engine::EventTouch::Phase::Ended, 0, centre);
    return true;
}

bool touch_widget(engine::Node* root, const std::string& path)
{
    return root && touch_widget(WidgetFun::getChildWidget(root, path));
}

} // namespace host
