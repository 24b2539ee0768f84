/*
 * Turns one action element, given as a name and its attributes, into a new record of the matching
 * class. A table pairs each class's type name with a function that creates the record and fills in
 * its own attributes through the read() overload for that class. readQYActionElement() searches
 * the table and then adds the attributes common to all the records. Random and "Key" parameters
 * are only parsed here, not resolved. Children and parent links are not touched, so building the
 * tree is left to the caller.
 */
#include "GameLib/Game/Widget/QYActionReader.h"

#include "GameLib/Game/Widget/QYActionInfo.h"

#include <array>
#include <string>

namespace {

using Attributes = utility::XmlAttributeMap;
using utility::valueForBool;
using utility::valueForInt;
using utility::valueForKey;

RandFloat randFloat(std::string_view key, const Attributes& a)
{
    return utility::parseRandFloat(valueForKey(key, a));
}

RandPos randPos(std::string_view key, const Attributes& a)
{
    return utility::parseRandPos(valueForKey(key, a));
}

// The readers of each type's own attributes.
void read(QYActionEmptyAction&, const Attributes&) {}
// An overload is needed even when there is nothing to read, because make() calls read() for each
// record class in the table.
void read(QYActionStopAllAction&, const Attributes&) {}
void read(QYActionWaiteTime& r, const Attributes& a) { r.kTime = randFloat("Time", a); }
void read(QYActionSetPos& r, const Attributes& a) { r.kPos = randPos("Pos", a); }
void read(QYActionRemoveSelf& r, const Attributes& a) { r.iParentTag = valueForInt("ParentTag", a); }
void read(QYActionVisible& r, const Attributes& a) { r.bVisible = valueForBool("Visible", a); }
void read(QYActionSetOder& r, const Attributes& a) { r.iOder = valueForInt("Oder", a); }

void read(QYActionSplineTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kTension = randFloat("Tension", a);
    // Numbering must start at 0 and have no gaps: with "Pos0", "Pos1" and "Pos3", only the first
    // two points are kept.
    for (int i = 0;; ++i) {
        std::string text = valueForKey("Pos" + std::to_string(i), a);
        if (text.empty())
            break;
        r.kPoss.push_back(utility::parseRandPos(text));
    }
}

// The two curve records have no common base that holds these fields, so a template reads them by
// their matching member names.
template<typename Bezier>
void readBezier(Bezier& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kPos1 = randPos("Pos1", a);
    r.kDestPos = randPos("DestPos", a);
}
void read(QYActionBizerTo& r, const Attributes& a) { readBezier(r, a); }
void read(QYActionBizerBy& r, const Attributes& a) { readBezier(r, a); }

void read(QYActionMoveTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kPos = randPos("Pos", a);
    // The flags are only stored; kPos stays as written, because the widget's position at the start
    // is not known while reading.
    r.bDestX = valueForBool("DestX", a);
    r.bDestY = valueForBool("DestY", a);
}
void read(QYActionMoveBy& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kPos = randPos("Pos", a);
}
void read(QYActionMoveToBySpd& r, const Attributes& a)
{
    // This record carries a speed where the other moves carry a time, so no "Time" attribute is
    // read for it.
    r.kMoveSpd = randFloat("MoveSpd", a);
    r.kPos = randPos("Pos", a);
    r.bDestX = valueForBool("DestX", a);
    r.bDestY = valueForBool("DestY", a);
}
void read(QYActionGravity& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kGravity = randFloat("Gravity", a);
}
void read(QYActionSetScale& r, const Attributes& a) { r.kScale = randFloat("Scale", a); }
void read(QYActionScaleTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kScale = randFloat("Scale", a);
}
void read(QYActionScaleXTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kScaleX = randFloat("ScaleX", a);
}
void read(QYActionScaleYTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kScaleY = randFloat("ScaleY", a);
}
void read(QYActionSetProgress& r, const Attributes& a) { r.kPercent = randFloat("Percent", a); }
void read(QYActionProgressTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kPercent = randFloat("Percent", a);
}
void read(QYActionSetSize& r, const Attributes& a) { r.kSize = randPos("Size", a); }
void read(QYActionSizeTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kSize = randPos("Size", a);
}
void read(QYActionSetAple& r, const Attributes& a) { r.kAple = randFloat("Aple", a); }
void read(QYActionApleTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kAple = randFloat("Aple", a);
}
void read(QYActionSetRota& r, const Attributes& a) { r.kRota = randFloat("Rota", a); }
void read(QYActionRotaTo& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kRota = randFloat("Rota", a);
}
void read(QYActionRotaBy& r, const Attributes& a)
{
    r.kTime = randFloat("Time", a);
    r.kRota = randFloat("Rota", a);
}
// All four are kept as plain names; nothing checks here that such a node or action exists.
void read(QYActionCallAction& r, const Attributes& a)
{
    r.kOtherNodeName = valueForKey("OtherNodeName", a);
    r.kSelfActionName = valueForKey("SelfActionName", a);
    r.kOtherActionName = valueForKey("OtherActionName", a);
    r.kActionParentName = valueForKey("ActionParentName", a);
}
void read(QYActionCallButton& r, const Attributes& a) { r.kButtonName = valueForKey("ButtonName", a); }
void read(QYActionCreateWidget& r, const Attributes& a)
{
    r.kWidgetName = valueForKey("WidgetName", a);
    r.bRootNode = valueForBool("RootNode", a);
    // The offset is a plain point fixed at reading time, so it has neither a range nor a "Key"
    // form.
    r.kOffectPos = utility::valueForPoint("OffectPos", a);
}
void read(QYActionRunAnim& r, const Attributes& a) { r.kAnimName = valueForKey("AnimName", a); }
void read(QYActionPlaySound& r, const Attributes& a) { r.kSoundName = valueForKey("SoundName", a); }
// The text is stored exactly as given, with no "Key" form split off, unlike the image file below.
void read(QYActionSetTxt& r, const Attributes& a) { r.kTxt = valueForKey("Txt", a); }
void read(QYActionSetImage& r, const Attributes& a)
{
    r.kImageFile = utility::parseUserString(valueForKey("ImageFile", a));
}

// The static type of the record selects the read() overload at compile time. The result is
// returned as a base pointer, which can be deleted through the virtual destructor, and it belongs
// to the caller.
template<typename Record>
QYActionInfo* make(const Attributes& attributes)
{
    auto* record = new Record;
    read(*record, attributes);
    return record;
}

// Plain function pointers let records of different classes share one table that is built at
// compile time.
struct ActionElement {
    const char* (*type)();
    QYActionInfo* (*make)(const Attributes&);
};

// Both pointers come from the same class, so a name cannot be paired with another class's maker.
template<typename Record>
constexpr ActionElement element()
{
    return { &Record::getType, &make<Record> };
}

// A new action class needs a read() overload and an entry here; without the entry its element name
// is not recognised. The array's length is deduced from the list. Names are unique, so the order
// does not affect which entry matches.
constexpr std::array kActionElements {
    element<QYActionEmptyAction>(),  element<QYActionWaiteTime>(),   element<QYActionSetPos>(),
    element<QYActionRemoveSelf>(),   element<QYActionVisible>(),     element<QYActionStopAllAction>(),
    element<QYActionSetOder>(),      element<QYActionSplineTo>(),    element<QYActionBizerTo>(),
    element<QYActionBizerBy>(),      element<QYActionMoveTo>(),      element<QYActionMoveBy>(),
    element<QYActionMoveToBySpd>(),  element<QYActionGravity>(),     element<QYActionSetScale>(),
    element<QYActionScaleTo>(),      element<QYActionScaleXTo>(),    element<QYActionScaleYTo>(),
    element<QYActionSetProgress>(),  element<QYActionProgressTo>(),  element<QYActionSetSize>(),
    element<QYActionSizeTo>(),       element<QYActionSetAple>(),     element<QYActionApleTo>(),
    element<QYActionSetRota>(),      element<QYActionRotaTo>(),      element<QYActionRotaBy>(),
    element<QYActionCallAction>(),   element<QYActionCallButton>(),  element<QYActionCreateWidget>(),
    element<QYActionRunAnim>(),      element<QYActionPlaySound>(),   element<QYActionSetTxt>(),
    element<QYActionSetImage>(),
};

} // namespace

// Returns a new record that the caller owns, or null when the name is not in the table. The caller
// attaches it with addChild() or deletes it.
QYActionInfo* readQYActionElement(std::string_view name, const Attributes& attributes)
{
    for (const ActionElement& entry : kActionElements) {
        // A string_view comparison checks the characters, not the pointers, and upper and lower
        // case must match exactly.
        if (name != entry.type())
            continue;
        QYActionInfo* record = entry.make(attributes);
        // These fields live in the base class, so they are read once here instead of in each
        // read() overload.
        record->kName = valueForKey("Name", attributes);
        record->bSaveAction = valueForBool("SaveAction", attributes);
        record->bRepeat = valueForBool("Repeat", attributes);
        return record;
    }
    return nullptr;
}
