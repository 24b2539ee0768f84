#pragma once
// The text service that answers before a font backend is installed (and in builds without
// one): a rough estimate from character classes instead of glyph metrics. Wide (CJK)
// characters count one font size, everything else half of it; a line is 1.25 font sizes high.
// render() returns transparent pixels of the measured size. Lines break and align exactly as
// in the font backend (TextLayout). The first use logs one warning per service.

#include "engine/media/TextService.h"

namespace engine {

class EstimateTextService final : public TextService {
public:
    Size measure(std::string_view utf8, const TextStyle& style) override;
    Image render(std::string_view utf8, const TextStyle& style) override;

private:
    void warn_once();

    bool m_warned { false };
};

} // namespace engine
