/*
 * Creates an edit box with fixed defaults that is its own delegate, so the return key arrives in
 * edit_box_return and runs the stored action.
 */
#include "GameLib/Game/Widget/EditBoxWidget.h"

#include "engine/core/Log.h"
#include "engine/nodes/ui/Scale9Sprite.h"

EditBoxWidget::EditBoxWidget() = default;

EditBoxWidget* EditBoxWidget::create(const engine::Size& size, const std::string& background)
{
    // Loaded first, so a missing image ends creation before a box exists.
    engine::ui::Scale9Sprite* back = engine::ui::Scale9Sprite::create(background);
    if (!back) {
        engine::log_format(engine::LogLevel::Warning, "SKIN: edit box background '%s' cannot be loaded",
                           background.c_str());
        return nullptr;
    }
    EditBoxWidget* box = engine::create_node<EditBoxWidget>();
    if (!box)
        return nullptr;
    box->set_background(back);
    box->set_content_size(size);
    box->set_delegate(box);
    box->set_font_color({ 255, 0, 0, 255 });
    box->set_placeholder_font_color({ 255, 255, 255, 255 });
    box->set_max_length(20);
    box->set_font_size(25.0f);
    box->set_return_type(KeyboardReturnType::Done);
    return box;
}

void EditBoxWidget::edit_box_return(engine::ui::EditBox*)
{
    if (m_kReturnAction) {
        // The action may remove this box or set another return action; the reference and the copy
        // keep both alive until it returns.
        engine::RefPtr<EditBoxWidget> keep(this);
        ReturnAction action = m_kReturnAction;
        action();
    }
}
