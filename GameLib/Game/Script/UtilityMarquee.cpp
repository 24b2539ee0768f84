/*
 * Shows one announcement by running a single action sequence on a label found below the root. The
 * text is set first, then label and frame are measured, and the two widths decide whether the text
 * only rests or also scrolls. A new call on the same label replaces the sequence still running
 * there.
 */
#include "GameLib/Game/Script/UtilityMarquee.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Text.h"

#include <vector>

namespace utility {

namespace {

// Sets the text of a UI text or an engine label; false for other nodes.
bool setLabelText(engine::Node* label, const std::string& text)
{
    // The two classes are tried one after the other; a null label fails both casts and gives
    // false.
    if (auto* uiText = dynamic_cast<engine::ui::Text*>(label)) {
        uiText->set_string(text);
        return true;
    }
    if (auto* plain = dynamic_cast<engine::Label*>(label)) {
        plain->set_string(text);
        return true;
    }
    return false;
}

} // namespace

void runPaoMaDeng(engine::Node* root, const std::string& labelName, const std::string& frameName,
                  const std::string& text, engine::FiniteTimeAction* finalAction)
{
    engine::Node* label = WidgetFun::getChildWidget(root, labelName);
    engine::Node* frame = WidgetFun::getChildWidget(root, frameName);
    if (!label || !frame) {
        FV_ASSERT_FAILED("runPaoMaDeng " + labelName + ":" + frameName);
        return;
    }
    // Must come before the measuring below, since the label's width depends on its text. A label
    // that takes no text is reported, but the movement still runs.
    if (!setLabelText(label, text))
        FV_ASSERT_FAILED("runPaoMaDeng " + labelName + " is no text");
    const float H = frame->content_size().height;
    const float W = frame->content_size().width;
    const float w = label->content_size().width;
    label->set_position(0.0f, -H);
    // Ends an earlier marquee on this label, whose remaining steps would otherwise move or hide
    // the new text. A final action it had not reached yet is dropped with it.
    label->stop_all_actions();
    label->set_visible(true);

    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::MoveTo::create(0.5f, { 0.0f, 0.0f }));
    if (W <= w) {
        // Too long to show at once: scroll the end into view, 10 points clear of the edge.
        const float endX = W - w - 10.0f;
        // With W = 300 and w = 500, endX is -210: a label whose left edge is at its position then
        // ends at 290, 10 points inside the frame.
        steps.push_back(engine::DelayTime::create(3.0f));
        steps.push_back(engine::MoveTo::create(2.0f, { endX, 0.0f }));
        steps.push_back(engine::DelayTime::create(3.0f));
        steps.push_back(engine::MoveTo::create(0.5f, { endX, H }));
    } else {
        steps.push_back(engine::DelayTime::create(6.0f));
        steps.push_back(engine::MoveTo::create(0.5f, { 0.0f, H }));
    }
    // Up to the hiding, a short text takes 0.5 + 6 + 0.5 + 0.2 = 7.2 s and a long one 0.5 + 3 + 2
    // + 3 + 0.5 + 0.2 = 9.2 s.
    steps.push_back(engine::DelayTime::create(0.2f));
    steps.push_back(engine::Hide::create());
    if (finalAction)
        steps.push_back(finalAction);
    label->run_action(engine::Sequence::create(steps));
}

} // namespace utility
