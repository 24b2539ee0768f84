/*
 * Measures and draws text with SDL_ttf. A style is turned into a font file, size and outline, for
 * which an open font is looked up or opened; layout_text then breaks the text into lines using
 * that font's widths. measure returns the layout's size, while render draws the lines into
 * coverage layers and blends them into an RGBA image. Open fonts and their remembered widths are
 * shared by both and live until the cache is emptied. If no font can be opened, both fall back to
 * m_estimate.
 */
#include "engine/backend/SdlTextService.h"

#include "engine/core/Log.h"
#include "engine/media/TextLayout.h"
#include "engine/platform/Files.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#ifndef KQ_DEFAULT_FONT
#define KQ_DEFAULT_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace engine::backend {

namespace {

// Once this many are open, the next newly opened font empties the whole cache before it is added.
constexpr std::size_t max_open_fonts = 64;

// The finite check comes first because clamp lets NaN through and lround has no defined result for
// it. The clamp keeps the cast in range: 17.5 gives 18, 0.4 gives 1 and 900 gives 512.
int point_size(const TextStyle& style)
{
    if (!std::isfinite(style.font_size))
        return 20;
    return static_cast<int>(std::lround(std::clamp(style.font_size, 1.0f, 512.0f)));
}

int outline_of(const TextStyle& style)
{
    return std::clamp(style.outline_width, 0, 64);
}

bool has_font_extension(std::string_view name)
{
    // Without this check size() - 4 would wrap for short names and substr would throw.
    if (name.size() < 4)
        return false;
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// Widths of one font: exact ones from SDL_ttf (remembered per line text), quick ones from the
// sum of remembered character advances.
class FontMeasurer final : public LineMeasurer {
public:
    // The maps belong to the Font entry, so widths found in one call serve later ones. They hold
    // for one file, size and outline, and the entry must outlive the measurer.
    FontMeasurer(TTF_Font* font, std::unordered_map<char32_t, int>& advances,
                 std::unordered_map<std::string, int>& line_widths)
        : m_font(font), m_advances(advances), m_line_widths(line_widths)
    {
    }

    int line_width(std::string_view line) override
    {
        // SDL_ttf needs a terminated string, which a string_view does not promise. The member
        // buffer also serves as the lookup key and keeps its memory from line to line.
        m_buffer.assign(line);
        if (auto it = m_line_widths.find(m_buffer); it != m_line_widths.end())
            return it->second;
        int width = 0;
        int height = 0;
        if (TTF_SizeUTF8(m_font, m_buffer.c_str(), &width, &height) != 0)
            width = 0;
        if (m_line_widths.size() >= max_remembered_lines)
            m_line_widths.clear();
        // A failed measurement is remembered as 0 too, so it is not repeated until the map is
        // cleared.
        m_line_widths.emplace(m_buffer, width);
        return width;
    }

    // Adds up single advances without kerning, so the sum can differ from line_width for pairs
    // such as "AV". next_code_point moves position forward, which is what ends the loop.
    int quick_width(std::string_view line) override
    {
        int width = 0;
        for (std::size_t position = 0; position < line.size();)
            width += advance(next_code_point(line, position));
        return width;
    }

private:
    static constexpr std::size_t max_remembered_lines = 4096;

    int advance(char32_t c)
    {
        if (auto it = m_advances.find(c); it != m_advances.end())
            return it->second;
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics32(m_font, static_cast<Uint32>(c), &min_x, &max_x, &min_y, &max_y, &advance) != 0)
            advance = 0;
        m_advances.emplace(c, advance);
        return advance;
    }

    TTF_Font* m_font;
    std::unordered_map<char32_t, int>& m_advances;
    std::unordered_map<std::string, int>& m_line_widths;
    std::string m_buffer;
};

// Taking the larger value keeps lines apart in fonts whose recommended skip is less than their
// height: a skip of 20 with a height of 23 gives 23.
int line_pitch(TTF_Font* font)
{
    return std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
}

// Coverage (0..255) of one layer of the text image.
class CoverageLayer {
public:
    // Starts at zero coverage, one byte per pixel, row by row. Both sizes must be positive; render
    // returns early when they are not.
    CoverageLayer(int width, int height)
        : m_width(width), m_height(height), m_alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
    }

    // Draws `text` with its top-left corner at (x, y) of the image. Glyphs outside are cut off.
    void draw(TTF_Font* font, const std::string& text, int x, int y)
    {
        // SDL_ttf treats zero-width text as an error, so an empty line would log a warning.
        if (text.empty())
            return;
        // Drawn in opaque white so that the alpha channel is the glyph coverage; the real colour
        // is applied in render.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color { 255, 255, 255, 255 });
        if (!rendered) {
            log_format(LogLevel::Warning, "TEXT: cannot draw a line: %s", TTF_GetError());
            return;
        }
        SDL_Surface* surface = rendered;
        // The loop below reads alpha from the top 8 bits, which holds for ARGB8888. Without a
        // conversion both pointers name the same surface, hence the check before the first free.
        if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888)
            surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        if (surface) {
            SDL_LockSurface(surface);
            // Limits the loops to the overlap with the image. At y = 30 in a 40-high image, a
            // 20-high surface has rows 0 to 9 drawn; at y = -5 drawing starts at row 5. A surface
            // wholly outside gives an empty range.
            int rows = std::min(surface->h, m_height - y);
            int columns = std::min(surface->w, m_width - x);
            for (int row = std::max(0, -y); row < rows; ++row) {
                auto const* source = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + row * surface->pitch);
                std::uint8_t* target = &m_alpha[static_cast<std::size_t>((y + row) * m_width)];
                for (int column = std::max(0, -x); column < columns; ++column) {
                    auto a = static_cast<std::uint8_t>(source[column] >> 24);
                    std::uint8_t& out = target[x + column];
                    // Keeping the maximum lets overlapping lines share pixels: a later empty pixel
                    // erases nothing, and two partial ones do not add up.
                    out = std::max(out, a);
                }
            }
            SDL_UnlockSurface(surface);
            if (surface != rendered)
                SDL_FreeSurface(surface);
        }
        SDL_FreeSurface(rendered);
    }

    std::uint8_t at(std::size_t i) const { return m_alpha[i]; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_alpha;
};

// Cuts a line that is wider than the largest image down to what can show, so a huge text never
// makes SDL_ttf allocate a surface of hundreds of megabytes.
std::string visible_part(TTF_Font* font, std::string_view line, int available)
{
    std::string text(line);
    int width = 0;
    int height = 0;
    // A failed measurement also returns the text whole, while a failure in the second measurement
    // below gives an empty string and the line is not drawn.
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0 || width <= available)
        return text;
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font, text.c_str(), available, &extent, &count) != 0)
        return {};
    // count is in characters; walk that many code points (plus one, for the partly shown one).
    std::size_t position = 0;
    // The <= takes one more than fits: a count of 3 walks four code points, and the image edge
    // cuts the fourth. Stepping by code points never splits a UTF-8 sequence.
    for (int i = 0; i <= count && position < text.size(); ++i)
        next_code_point(text, position);
    text.resize(position);
    return text;
}

} // namespace

std::string SdlTextService::built_in_default_font()
{
    return KQ_DEFAULT_FONT;
}

Result<std::unique_ptr<SdlTextService>> SdlTextService::create(std::string default_font)
{
    if (default_font.empty())
        default_font = built_in_default_font();
    // SDL_ttf must be running before a font is opened. On an early return the local object gives
    // the use back.
    auto fonts = TRY(ScopedSdlSubsystem::acquire(SdlSubsystem::Fonts));
    // Opened just to prove that the file works, so a bad default fails here instead of at the
    // first text. Fonts for drawing are opened later, per size.
    TTF_Font* probe = TTF_OpenFontIndex(default_font.c_str(), 20, 0);
    if (!probe)
        return Error::with_message("TEXT: cannot open the default font " + default_font + ": " + TTF_GetError());
    TTF_CloseFont(probe);
    return std::unique_ptr<SdlTextService>(new SdlTextService(std::move(fonts), std::move(default_font)));
}

SdlTextService::SdlTextService(ScopedSdlSubsystem fonts, std::string default_font)
    : m_subsystem(std::move(fonts)), m_default_font(std::move(default_font))
{
}

// The fonts are closed in the body because m_subsystem is destroyed after it, and that may run
// TTF_Quit, after which TTF_CloseFont must not be called.
SdlTextService::~SdlTextService()
{
    close_fonts();
}

void SdlTextService::close_fonts()
{
    for (auto& [key, font] : m_fonts)
        TTF_CloseFont(font->font);
    m_fonts.clear();
}

std::string SdlTextService::font_file_for(const std::string& font_name)
{
    // A name without a font file extension, such as "Arial", gets the default font with no
    // warning.
    if (font_name.empty() || !has_font_extension(font_name))
        return m_default_font;
    std::string path = Files::shared().full_path(font_name);
    if (path.empty()) {
        // insert reports whether the name is new, so a missing font is logged once and not for
        // each text that uses it.
        if (m_reported_fonts.insert(font_name).second)
            log_format(LogLevel::Warning, "TEXT: font %s not found; using the default font", font_name.c_str());
        return m_default_font;
    }
    return path;
}

SdlTextService::Font* SdlTextService::open_font(const std::string& path, int size, int outline)
{
    // The outline is part of the key because TTF_SetFontOutline changes the font object: one file
    // at outlines 0 and 3 needs two entries.
    FontKey key { path, size, outline };
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second.get();
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), size, 0);
    if (!font) {
        // A failure is not cached, so later calls try the file again; just the warning is held
        // back.
        if (m_reported_fonts.insert(path).second)
            log_format(LogLevel::Warning, "TEXT: cannot open font %s: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    if (outline > 0)
        TTF_SetFontOutline(font, outline);
    // Texts use a handful of sizes; a flood of sizes is not worth holding open.
    if (m_fonts.size() >= max_open_fonts)
        close_fonts();
    auto entry = std::make_unique<Font>();
    entry->font = font;
    Font* result = entry.get();
    m_fonts.emplace(std::move(key), std::move(entry));
    return result;
}

SdlTextService::Font* SdlTextService::font_for(const TextStyle& style, int outline)
{
    int size = point_size(style);
    std::string path = font_file_for(style.font_name);
    if (Font* font = open_font(path, size, outline))
        return font;
    // If the default font itself has failed there is nothing left to try, and the caller gets
    // null.
    return path == m_default_font ? nullptr : open_font(m_default_font, size, outline);
}

Size SdlTextService::measure(std::string_view utf8, const TextStyle& style)
{
    // Uses the font without outline and passes the outline width to layout_text separately, just
    // as render does, so both lay the text out from the same inputs.
    Font* font = font_for(style, 0);
    if (!font)
        return m_estimate.measure(utf8, style);
    FontMeasurer measurer(font->font, font->advances, font->line_widths);
    TextLayout layout = layout_text(utf8, style, line_pitch(font->font), outline_of(style), measurer);
    return { static_cast<float>(layout.width), static_cast<float>(layout.height) };
}

Image SdlTextService::render(std::string_view utf8, const TextStyle& style)
{
    int outline = outline_of(style);
    // The outline font first: opening it may close every font (the cache is full), and the fill
    // font opened after it then stays valid for the whole call.
    Font* edge_font = outline > 0 && style.outline_color.a > 0 ? font_for(style, outline) : nullptr;
    Font* font = font_for(style, 0);
    if (!font)
        return m_estimate.render(utf8, style);
    FontMeasurer measurer(font->font, font->advances, font->line_widths);
    TextLayout layout = layout_text(utf8, style, line_pitch(font->font), outline, measurer);
    if (layout.width <= 0 || layout.height <= 0)
        return Image();

    CoverageLayer fill(layout.width, layout.height);
    // Stays empty when the outline is invisible or its font could not be opened; the fill is then
    // drawn alone, at the same position.
    std::optional<CoverageLayer> edge;
    if (edge_font)
        edge.emplace(layout.width, layout.height);
    int y = layout.first_line_y(style.valign);
    for (std::size_t i = 0; i < layout.lines.size(); ++i, y += layout.line_height) {
        if (y >= layout.height)
            break;
        if (y + layout.line_height <= 0)
            continue;
        int x = layout.line_x(i, style.align);
        std::string text = visible_part(font->font, layout.lines[i].text, layout.width - x - outline);
        // Outlined glyphs reach further out by the outline width on each side, so the fill is
        // shifted by that much to sit centred in them: with an outline of 2 and x = 10, the edge
        // is drawn at 10 and the fill at 12.
        fill.draw(font->font, text, x + outline, y + outline);
        if (edge)
            edge->draw(edge_font->font, text, x, y);
    }

    // Fill over outline, straight alpha.
    Image image(layout.width, layout.height);
    const Color4B color = style.color;
    const Color4B edge_color = style.outline_color;
    std::size_t count = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = &image.pixels[i * 4];
        // Coverage and colour alpha are both 0 to 255, so dividing by 255 twice gives 0 to 1: full
        // coverage with alpha 128 gives about 0.502.
        float fill_alpha = fill.at(i) * color.a / (255.0f * 255.0f);
        float edge_alpha = edge ? edge->at(i) * edge_color.a / (255.0f * 255.0f) : 0.0f;
        float alpha = fill_alpha + edge_alpha * (1.0f - fill_alpha);
        // Avoids dividing by zero below. The text colour is still stored, so filtering a scaled
        // image does not pull black into the glyph edges.
        if (alpha <= 0.0f) {
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = 0;
            continue;
        }
        // The outline shows through where the fill leaves room. White fill at 0.502 over a solid
        // black outline gives the edge a weight of 0.498, a total alpha of 1 and a grey of 128.
        float edge_weight = edge_alpha * (1.0f - fill_alpha);
        auto mix = [&](std::uint8_t front, std::uint8_t back) {
            // Dividing by the total alpha takes the weighting back out, as straight alpha stores
            // unmultiplied colour.
            return static_cast<std::uint8_t>(std::lround((front * fill_alpha + back * edge_weight) / alpha));
        };
        p[0] = mix(color.r, edge_color.r);
        p[1] = mix(color.g, edge_color.g);
        p[2] = mix(color.b, edge_color.b);
        p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
    return image;
}

} // namespace engine::backend
