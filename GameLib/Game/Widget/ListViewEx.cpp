/*
 * Gets its instances from the engine's node factory, create_node.
 */
#include "GameLib/Game/Widget/ListViewEx.h"

ListViewEx* ListViewEx::create()
{
    return engine::create_node<ListViewEx>();
}
