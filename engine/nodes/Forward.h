/*
 * Lets headers mention engine types in pointers, references and function signatures without
 * including their definitions, which cuts include cycles; code that derives from a type, holds it
 * by value or calls its members still needs the full header.
 */
#pragma once
// Forward declarations of the engine's node, action and input types.

namespace engine {

class Canvas;
class Node;
class Scene;
class Layer;
class Director;

// Node kinds.
class Sprite;
class LayerColor;
class Label;
class LabelAtlas;
class ProgressTimer;
class ClippingNode;
class MotionStreak;
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemImage;
class GLProgram;
class ProgramState;
class OffscreenRenderer;
namespace ui {
class Widget;
class Text;
class Button;
class CheckBox;
class EditBox;
class EditBoxDelegate;
class ListView;
class RichText;
class RichElement;
class Scale9Sprite;
class Layout;
} // namespace ui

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
// The fixed underlying type makes this enum complete here; its definition must repeat int.
enum class KeyCode : int;

} // namespace engine
