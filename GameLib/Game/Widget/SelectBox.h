#pragma once
// SelectBox: a two-image toggle. Each press that ends on it flips the state, shows the image of
// the new state and calls the callback with (this node, new state); the button's own release
// handling (touch and click callbacks) does not run. setSelectStatus() changes the state the
// same way without calling the callback.

#include "engine/nodes/ui/Button.h"

#include <functional>
#include <string>

class SelectBox : public engine::ui::Button {
public:
    using CallBack = std::function<void(engine::Node*, bool)>;

    // Starts unselected, showing `unselected`.
    static SelectBox* create(const std::string& unselected, const std::string& selected);

    void addCallBack(CallBack callback) { m_kCallBack = std::move(callback); }
    void setSelectStatus(bool bSelected);
    bool getSelectStatus() const { return m_bSelected; }

    const std::string& getUnSelectImagic() const { return m_kUnSelectImagic; }
    const std::string& getSelectImagic() const { return m_kSelectImagic; }

    SelectBox();

protected:
    void release_up_event() override;

private:
    void toggle();

    bool m_bSelected { false };
    std::string m_kUnSelectImagic;
    std::string m_kSelectImagic;
    CallBack m_kCallBack;
};
