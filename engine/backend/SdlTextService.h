#pragma once
// The text service on SDL2_ttf: real glyph metrics and anti-aliased glyphs of a CJK font
// (fonts-wqy-microhei by default). Lines break and align by the shared layout rules
// (engine/media/TextLayout.h), and measure() and render() run the same layout, so a label's
// measured size is exactly its image's size. Fonts stay open per (file, size, outline).
//
// Font choice: TextStyle::font_name "" is the default font; a name ending in .ttf, .ttc or .otf
// that resolves (resource name or absolute path) is that file; any other name (a family such as
// "Helvetica") or an unreadable file uses the default font (a file that fails is logged once).
// Main thread only.

#include "engine/backend/SdlContext.h"
#include "engine/core/Result.h"
#include "engine/media/EstimateTextService.h"
#include "engine/media/TextService.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace engine::backend {

class SdlTextService final : public TextService {
public:
    // The font file built in (the KQ_DEFAULT_FONT setting of the build).
    static std::string built_in_default_font();
    // Starts SDL2_ttf and checks that the default font opens. `default_font` "" means the
    // built-in one.
    static Result<std::unique_ptr<SdlTextService>> create(std::string default_font = {});
    ~SdlTextService() override;
    SdlTextService(const SdlTextService&) = delete;
    SdlTextService& operator=(const SdlTextService&) = delete;

    Size measure(std::string_view utf8, const TextStyle& style) override;
    Image render(std::string_view utf8, const TextStyle& style) override;

    const std::string& default_font() const { return m_default_font; }
    // Number of fonts held open (for tests of the cache).
    std::size_t open_font_count() const { return m_fonts.size(); }

private:
    SdlTextService(ScopedSdlSubsystem fonts, std::string default_font);

    struct FontKey {
        std::string path;
        int size { 0 };
        int outline { 0 };
        auto operator<=>(const FontKey&) const = default;
    };
    // An open font and what was learnt about it. SDL_ttf's own glyph cache is small and
    // direct-mapped, so CJK texts evict each other's glyphs and one measurement of a sentence
    // can cost a millisecond: widths of whole lines are remembered, and per-character advances
    // answer the quick widths of line breaking.
    struct Font {
        TTF_Font* font { nullptr };
        std::unordered_map<char32_t, int> advances;
        std::unordered_map<std::string, int> line_widths;
    };
    // The font of a style (null when even the default font cannot be opened).
    Font* font_for(const TextStyle& style, int outline);
    Font* open_font(const std::string& path, int size, int outline);
    std::string font_file_for(const std::string& font_name);
    void close_fonts();

    ScopedSdlSubsystem m_subsystem;
    std::string m_default_font;
    std::map<FontKey, std::unique_ptr<Font>> m_fonts;
    std::set<std::string, std::less<>> m_reported_fonts;
    EstimateTextService m_estimate; // answers when no font can be opened at all
};

} // namespace engine::backend
