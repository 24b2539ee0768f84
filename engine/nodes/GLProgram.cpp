/*
 * Stores shader sources and scans their text for uniform names, whose position in one shared list
 * serves as the location. Sources come in through init_with_sources(), which rebuilds the list;
 * link() and update_uniforms() then only change flags and counters.
 */
#include "engine/nodes/GLProgram.h"

#include <algorithm>
#include <cctype>

namespace engine {

// Positions pass through unchanged, so vertices must already be in clip space.
const char* GLProgram::position_texture_color_no_mvp_vertex()
{
    return "attribute vec4 a_position;\n"
           "attribute vec2 a_texCoord;\n"
           "attribute vec4 a_color;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "void main()\n"
           "{\n"
           "    gl_Position = a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "    v_texCoord = a_texCoord;\n"
           "}\n";
}

GLProgram* GLProgram::create(std::string_view vertex_source, std::string_view fragment_source)
{
    // The new object's first reference belongs to this function: failure releases it, success
    // hands it to the release pool.
    auto* program = new GLProgram;
    if (!program->init_with_sources(vertex_source, fragment_source)) {
        program->release();
        return nullptr;
    }
    program->autorelease();
    return program;
}

// Takes the text from each "uniform" to the next semicolon and reads the name backwards from the
// end or from the first bracket. In "uniform vec4 u_color[4];" the bracket is at offset 20 and the
// scan back stops at 13, giving "u_color".
void GLProgram::collect_uniforms(std::string_view source, std::vector<std::string>& out)
{
    // "uniform <type> <name>[array];" possibly with a precision word; good enough for the
    // shaders the client ships, which declare one uniform per line.
    std::size_t at = 0;
    while ((at = source.find("uniform", at)) != std::string_view::npos) {
        bool word_start = at == 0 || !(std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_');
        std::size_t end = source.find(';', at);
        if (!word_start || end == std::string_view::npos) {
            // Steps over the 7 letters of "uniform", so the search moves on after a match inside a
            // longer word or without a semicolon.
            at += 7;
            continue;
        }
        std::string_view declaration = source.substr(at, end - at);
        std::size_t name_end = declaration.find('[');
        if (name_end == std::string_view::npos)
            name_end = declaration.size();
        while (name_end > 0 && std::isspace(static_cast<unsigned char>(declaration[name_end - 1])))
            --name_end;
        std::size_t name_start = name_end;
        while (name_start > 0
               && (std::isalnum(static_cast<unsigned char>(declaration[name_start - 1])) || declaration[name_start - 1] == '_'))
            --name_start;
        std::string name(declaration.substr(name_start, name_end - name_start));
        // A name declared in both shaders keeps its first location: u_a, u_b followed by u_b, u_c
        // gives 0, 1 and 2.
        if (!name.empty() && name != "uniform" && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(std::move(name));
        at = end + 1;
    }
}

bool GLProgram::init_with_sources(std::string_view vertex_source, std::string_view fragment_source)
{
    // Leaving here keeps the earlier sources, uniforms and link state.
    if (vertex_source.empty() || fragment_source.empty())
        return false;
    m_vertex_source = vertex_source;
    m_fragment_source = fragment_source;
    m_uniforms.clear();
    collect_uniforms(m_vertex_source, m_uniforms);
    collect_uniforms(m_fragment_source, m_uniforms);
    m_linked = false;
    return true;
}

// The link and update counters survive, so they count across a reset.
void GLProgram::reset()
{
    m_vertex_source.clear();
    m_fragment_source.clear();
    m_uniforms.clear();
    m_linked = false;
}

bool GLProgram::link()
{
    // Counted before the check, so failed attempts count too.
    ++m_link_count;
    m_linked = !m_vertex_source.empty() && !m_fragment_source.empty();
    return m_linked;
}

void GLProgram::update_uniforms()
{
    ++m_uniform_updates;
}

int GLProgram::uniform_location(std::string_view name) const
{
    auto it = std::find(m_uniforms.begin(), m_uniforms.end(), name);
    return it == m_uniforms.end() ? -1 : static_cast<int>(it - m_uniforms.begin());
}

} // namespace engine
