#pragma once
// What the desktop host "shares to WeChat": each share becomes a numbered file in a folder
// ("share-0001.json", with a copy of a shared image beside it), and a log line says where.

#include "engine/core/Result.h"

#include <string>

namespace host {

class ShareFolder {
public:
    explicit ShareFolder(std::string folder);

    engine::Result<std::string> share_text(const std::string& text, int target);
    engine::Result<std::string> share_url(const std::string& url, const std::string& title,
                                          const std::string& description, int target);
    // Copies the image (keeping its extension) and describes it; a missing image is an error.
    engine::Result<std::string> share_image(const std::string& image_path, int target);

    const std::string& folder() const { return m_folder; }

private:
    // The next free number; numbering goes on from what earlier runs left.
    int next_number();
    std::string base_name(int number) const;

    std::string m_folder;
    int m_last_number { -1 };
};

} // namespace host
