#pragma once
// Connects the head-image download manager to the widgets: which nodes can take a head image
// (sprites, and menus, which are kept waiting but never drawn into) and how a downloaded
// image is put into a sprite (WidgetFun::setImagic). The widget manager installs it when it is
// created; calling it again changes nothing.

void installImagicDownHooks();
