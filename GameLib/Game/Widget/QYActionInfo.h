#pragma once
// Scripted-action records: the small animation programs that skins carry inside a widget
// element. Each record becomes one engine action when it starts (WidgetManager::CreateAction);
// when that action is over, all of the record's children start together on the same widget,
// so nesting is a sequence and siblings run in parallel.
//
// Numeric parameters are kept as written and resolved each time the record starts:
//   RandFloat  "1.5" | "1:2" (minimum:maximum, steps of 0.1, maximum excluded) | "Key:<user key>"
//   RandPos    "x y" | "x1 y1:x2 y2" (each axis drawn as a RandFloat range) | "Key:<user key>"
//   UserString "text" | "Key:<user key>"
// "Key" forms read the widget's user info ("Not Find" when unset, which reads as 0 / (0, 0)).
// Random draws use the C library's 48-bit generator (lrand48), so srand48 makes them repeatable.
//
// Ownership: a record owns its children; its parent link is a back-link.

#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

#include <string>
#include <string_view>
#include <vector>

struct RandFloat {
    enum class Form { Value, Range, Key, Invalid };
    Form eForm { Form::Value };
    std::string kUserKey;
    float fMin { 0.0f };
    float fMax { 0.0f };
    std::string kText; // as written, for the report of an invalid form
};

struct RandPos {
    enum class Form { Value, Range, Key, Invalid };
    Form eForm { Form::Value };
    std::string kUserKey;
    RandFloat kX;
    RandFloat kY;
    std::string kText;
};

struct UserString {
    std::string kUserKey; // empty: the value is the text itself
    std::string kValue;
};

namespace utility {

RandFloat parseRandFloat(std::string_view text);
RandPos parseRandPos(std::string_view text);
UserString parseUserString(std::string_view text);

// The value now, for `node` (whose user info the "Key" forms read). An invalid form reports
// "<text> RandFloat Error" / "<text> RandPos Error" and gives 0.
float getRandFloat(engine::Node* node, const RandFloat& value);
engine::Point getRandPos(engine::Node* node, const RandPos& value);
std::string getUserString(engine::Node* node, const UserString& value);

} // namespace utility

enum class QYActionKind {
    EmptyAction,
    WaiteTime,
    SetPos,
    RemoveSelf,
    Visible,
    StopAllAction,
    SetOder,
    SplineTo,
    BizerTo,
    BizerBy,
    MoveTo,
    MoveBy,
    MoveToBySpd,
    Gravity,
    SetScale,
    ScaleTo,
    ScaleXTo,
    ScaleYTo,
    SetProgress,
    ProgressTo,
    SetSize,
    SizeTo,
    SetAple,
    ApleTo,
    SetRota,
    RotaTo,
    RotaBy,
    CallAction,
    CallButton,
    CreateWidget,
    RunAnim,
    PlaySound,
    SetTxt,
    SetImage,
};

class QYActionInfo {
public:
    explicit QYActionInfo(QYActionKind kind) : eKind(kind) {}
    virtual ~QYActionInfo();
    QYActionInfo(const QYActionInfo&) = delete;
    QYActionInfo& operator=(const QYActionInfo&) = delete;

    // The first record named `name` in this record's subtree (itself first, then depth-first).
    QYActionInfo* find(std::string_view name);
    void addChild(QYActionInfo* child);

    const QYActionKind eKind;
    std::string kName;        // "Name": how a saved action is started
    std::string kType;        // the element name
    bool bSaveAction { false }; // "SaveAction": not started when the widget is created
    bool bRepeat { false };     // "Repeat": read and kept; it repeats nothing
    QYActionInfo* pParent { nullptr };
    std::vector<QYActionInfo*> kChilds; // owned
};

#define KQ_QY_ACTION(Word)                                                                          \
public:                                                                                             \
    static const char* getType() { return #Word; }                                                  \
    QYAction##Word() : QYActionInfo(QYActionKind::Word) { kType = getType(); }

// Nothing; the children start at once.
class QYActionEmptyAction : public QYActionInfo {
    KQ_QY_ACTION(EmptyAction)
};
class QYActionWaiteTime : public QYActionInfo {
    KQ_QY_ACTION(WaiteTime)
    RandFloat kTime;
};
class QYActionSetPos : public QYActionInfo {
    KQ_QY_ACTION(SetPos)
    RandPos kPos;
};
// 0: the widget itself; otherwise the nearest of the widget and its ancestors with that tag.
class QYActionRemoveSelf : public QYActionInfo {
    KQ_QY_ACTION(RemoveSelf)
    int iParentTag { 0 };
};
class QYActionVisible : public QYActionInfo {
    KQ_QY_ACTION(Visible)
    bool bVisible { false };
};
class QYActionStopAllAction : public QYActionInfo {
    KQ_QY_ACTION(StopAllAction)
};
// Read, but it has no engine form: starting it is reported and does nothing.
class QYActionSetOder : public QYActionInfo {
    KQ_QY_ACTION(SetOder)
    int iOder { 0 };
};
class QYActionSplineTo : public QYActionInfo {
    KQ_QY_ACTION(SplineTo)
    RandFloat kTime;
    RandFloat kTension;
    std::vector<RandPos> kPoss; // "Pos0", "Pos1", ... up to the first missing or empty one
};
class QYActionBizerTo : public QYActionInfo {
    KQ_QY_ACTION(BizerTo)
    RandFloat kTime;
    RandPos kPos1;
    RandPos kDestPos;
};
class QYActionBizerBy : public QYActionInfo {
    KQ_QY_ACTION(BizerBy)
    RandFloat kTime;
    RandPos kPos1;
    RandPos kDestPos;
};
class QYActionMoveTo : public QYActionInfo {
    KQ_QY_ACTION(MoveTo)
    RandFloat kTime;
    RandPos kPos;
    bool bDestX { false }; // add the widget's x at the start to the target x
    bool bDestY { false };
};
class QYActionMoveBy : public QYActionInfo {
    KQ_QY_ACTION(MoveBy)
    RandFloat kTime;
    RandPos kPos;
};
class QYActionMoveToBySpd : public QYActionInfo {
    KQ_QY_ACTION(MoveToBySpd)
    RandFloat kMoveSpd; // points per second
    RandPos kPos;
    bool bDestX { false };
    bool bDestY { false };
};
class QYActionGravity : public QYActionInfo {
    KQ_QY_ACTION(Gravity)
    RandFloat kTime;
    RandFloat kGravity;
};
class QYActionSetScale : public QYActionInfo {
    KQ_QY_ACTION(SetScale)
    RandFloat kScale;
};
class QYActionScaleTo : public QYActionInfo {
    KQ_QY_ACTION(ScaleTo)
    RandFloat kTime;
    RandFloat kScale;
};
class QYActionScaleXTo : public QYActionInfo {
    KQ_QY_ACTION(ScaleXTo)
    RandFloat kTime;
    RandFloat kScaleX;
};
class QYActionScaleYTo : public QYActionInfo {
    KQ_QY_ACTION(ScaleYTo)
    RandFloat kTime;
    RandFloat kScaleY;
};
class QYActionSetProgress : public QYActionInfo {
    KQ_QY_ACTION(SetProgress)
    RandFloat kPercent;
};
class QYActionProgressTo : public QYActionInfo {
    KQ_QY_ACTION(ProgressTo)
    RandFloat kTime;
    RandFloat kPercent;
};
class QYActionSetSize : public QYActionInfo {
    KQ_QY_ACTION(SetSize)
    RandPos kSize; // x is the width, y the height
};
class QYActionSizeTo : public QYActionInfo {
    KQ_QY_ACTION(SizeTo)
    RandFloat kTime;
    RandPos kSize;
};
class QYActionSetAple : public QYActionInfo {
    KQ_QY_ACTION(SetAple)
    RandFloat kAple; // fraction of 255
};
class QYActionApleTo : public QYActionInfo {
    KQ_QY_ACTION(ApleTo)
    RandFloat kTime;
    RandFloat kAple;
};
class QYActionSetRota : public QYActionInfo {
    KQ_QY_ACTION(SetRota)
    RandFloat kRota; // degrees
};
class QYActionRotaTo : public QYActionInfo {
    KQ_QY_ACTION(RotaTo)
    RandFloat kTime;
    RandFloat kRota;
};
class QYActionRotaBy : public QYActionInfo {
    KQ_QY_ACTION(RotaBy)
    RandFloat kTime;
    RandFloat kRota;
};
class QYActionCallAction : public QYActionInfo {
    KQ_QY_ACTION(CallAction)
    std::string kOtherNodeName;
    std::string kSelfActionName;
    std::string kOtherActionName;
    std::string kActionParentName;
};
class QYActionCallButton : public QYActionInfo {
    KQ_QY_ACTION(CallButton)
    std::string kButtonName;
};
class QYActionCreateWidget : public QYActionInfo {
    KQ_QY_ACTION(CreateWidget)
    std::string kWidgetName;
    bool bRootNode { false };
    engine::Point kOffectPos;
};
class QYActionRunAnim : public QYActionInfo {
    KQ_QY_ACTION(RunAnim)
    std::string kAnimName;
};
class QYActionPlaySound : public QYActionInfo {
    KQ_QY_ACTION(PlaySound)
    std::string kSoundName;
};
class QYActionSetTxt : public QYActionInfo {
    KQ_QY_ACTION(SetTxt)
    std::string kTxt;
};
class QYActionSetImage : public QYActionInfo {
    KQ_QY_ACTION(SetImage)
    UserString kImageFile;
};

#undef KQ_QY_ACTION
