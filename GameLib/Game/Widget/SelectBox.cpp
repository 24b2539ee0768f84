#include "GameLib/Game/Widget/SelectBox.h"

SelectBox::SelectBox() = default;

SelectBox* SelectBox::create(const std::string& unselected, const std::string& selected)
{
    SelectBox* box = engine::create_node<SelectBox>();
    if (!box)
        return nullptr;
    box->m_kUnSelectImagic = unselected;
    box->m_kSelectImagic = selected;
    box->load_textures(unselected, "", "");
    // Loading the selected image once puts it in the texture cache, so the first toggle does
    // not wait for a file.
    box->load_texture_normal(selected);
    box->load_texture_normal(unselected);
    return box;
}

void SelectBox::toggle()
{
    m_bSelected = !m_bSelected;
    load_texture_normal(m_bSelected ? m_kSelectImagic : m_kUnSelectImagic);
}

void SelectBox::setSelectStatus(bool bSelected)
{
    if (bSelected != m_bSelected)
        toggle();
}

void SelectBox::release_up_event()
{
    engine::RefPtr<SelectBox> keep(this);
    toggle();
    if (m_kCallBack) {
        CallBack callback = m_kCallBack; // the callback may replace itself
        callback(this, m_bSelected);
    }
}
