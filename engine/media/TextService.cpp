/*
 * Provides the fallback text service and the switch between it and an installed one. Its measure()
 * and render() run the same estimated layout, so the blank image has the measured size. Widths
 * come from a per-character measurer handed to layout_text(), which does the line breaking.
 */
#include "engine/media/TextService.h"

#include "engine/core/Log.h"
#include "engine/media/EstimateTextService.h"
#include "engine/media/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

float clamped_font_size(const TextStyle& style)
{
    // NaN and infinity become 20, because std::clamp gives no usable result for NaN; finite sizes
    // are held to 1 to 512.
    return std::isfinite(style.font_size) ? std::clamp(style.font_size, 1.0f, 512.0f) : 20.0f;
}

class EstimateMeasurer final : public LineMeasurer {
public:
    explicit EstimateMeasurer(float font_size) : m_font_size(font_size) {}

    int line_width(std::string_view line) override
    {
        double width = 0;
        // next_code_point() advances position, so the loop has no step of its own. At size 15, one
        // wide and one narrow character give 15 + 7.5, rounded up to 23.
        for (std::size_t position = 0; position < line.size();)
            width += is_wide_character(next_code_point(line, position)) ? m_font_size : m_font_size * 0.5;
        return static_cast<int>(std::ceil(width));
    }

private:
    double m_font_size;
};

TextLayout estimate_layout(std::string_view utf8, const TextStyle& style)
{
    float size = clamped_font_size(style);
    EstimateMeasurer measurer(size);
    int line_height = static_cast<int>(std::ceil(size * 1.25f));
    return layout_text(utf8, style, line_height, std::clamp(style.outline_width, 0, 64), measurer);
}

EstimateTextService& estimate_service()
{
    // Never destroyed: labels may measure during static teardown.
    static auto* service = new EstimateTextService;
    return *service;
}

TextService* s_installed = nullptr;

} // namespace

void EstimateTextService::warn_once()
{
    // exchange() sets the flag and returns its old value, so only the first call on this object
    // logs.
    if (std::exchange(m_warned, true))
        return;
    log_warning("TEXT: no font backend installed; text sizes are estimates and text is not drawn");
}

Size EstimateTextService::measure(std::string_view utf8, const TextStyle& style)
{
    warn_once();
    TextLayout layout = estimate_layout(utf8, style);
    return { static_cast<float>(layout.width), static_cast<float>(layout.height) };
}

Image EstimateTextService::render(std::string_view utf8, const TextStyle& style)
{
    warn_once();
    TextLayout layout = estimate_layout(utf8, style);
    return Image(layout.width, layout.height, Color4B(style.color.rgb(), 0));
}

TextService& TextService::shared()
{
    return s_installed ? *s_installed : estimate_service();
}

void TextService::set_shared(TextService* service)
{
    s_installed = service;
}

} // namespace engine
