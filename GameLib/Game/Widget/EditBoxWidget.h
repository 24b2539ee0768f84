#pragma once
// EditBoxWidget: the module's edit box, its own delegate, with the client's defaults (red
// text, white placeholder, at most 20 characters, font size 25, a "done" return key). The
// return action runs when the user confirms the input with the keyboard's return key.

#include "engine/core/Geometry.h"
#include "engine/nodes/ui/EditBox.h"

#include <functional>
#include <string>

class EditBoxWidget : public engine::ui::EditBox, public engine::ui::EditBoxDelegate {
public:
    using ReturnAction = std::function<void()>;

    // Null when the background image cannot be loaded.
    static EditBoxWidget* create(const engine::Size& size, const std::string& background);

    void SetReturnAction(ReturnAction action) { m_kReturnAction = std::move(action); }

    void edit_box_editing_did_begin(engine::ui::EditBox*) override {}
    void edit_box_editing_did_end(engine::ui::EditBox*) override {}
    void edit_box_text_changed(engine::ui::EditBox*, const std::string&) override {}
    void edit_box_return(engine::ui::EditBox*) override;

    EditBoxWidget();

private:
    ReturnAction m_kReturnAction;
};
