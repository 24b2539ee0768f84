#pragma once
// Forward declarations of the engine's node, action and input types.

namespace engine {

class Canvas;
class Node;
class Scene;
class Layer;
class Director;

class Action;
class FiniteTimeAction;
class ActionInterval;
class ActionInstant;
class ActionManager;
class PercentageTarget;

class Touch;
class Event;
class EventTouch;
class EventKeyboard;
class EventCustom;
class EventListener;
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class EventListenerKeyboard;
class EventListenerCustom;
class EventDispatcher;
enum class KeyCode : int;

} // namespace engine
