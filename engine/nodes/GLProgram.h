#pragma once
// Shader programs, recorded: the software renderer runs no shaders, so a program keeps its
// sources and the uniforms they declare, and a program state keeps the values given to them.
// That is all the module's mask sprite needs to be built and checked; drawing ignores them.
//
// Uniform locations are the declaration order of "uniform <type> <name>;" lines in the vertex
// source, then the fragment source (-1 for a name neither declares).

#include "engine/core/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GLProgram : public Ref {
public:
    // The engine's standard position-texture-colour vertex shader, in its variant without a
    // model-view-projection matrix.
    static const char* position_texture_color_no_mvp_vertex();

    // Autoreleased; an empty source gives null.
    static GLProgram* create(std::string_view vertex_source, std::string_view fragment_source);

    // Takes the sources again (after a renderer reset) and re-reads the uniforms.
    bool init_with_sources(std::string_view vertex_source, std::string_view fragment_source);
    // Forgets the sources and uniforms (what a lost GL context does to a program).
    void reset();
    // Recorded steps: each counts, so callers' rebuild sequences can be checked.
    bool link();
    void update_uniforms();

    const std::string& vertex_source() const { return m_vertex_source; }
    const std::string& fragment_source() const { return m_fragment_source; }
    const std::vector<std::string>& uniform_names() const { return m_uniforms; }
    int uniform_location(std::string_view name) const;
    bool is_linked() const { return m_linked; }
    unsigned link_count() const { return m_link_count; }
    unsigned uniform_update_count() const { return m_uniform_updates; }

private:
    GLProgram() = default;
    static void collect_uniforms(std::string_view source, std::vector<std::string>& out);

    std::string m_vertex_source;
    std::string m_fragment_source;
    std::vector<std::string> m_uniforms;
    bool m_linked { false };
    unsigned m_link_count { 0 };
    unsigned m_uniform_updates { 0 };
};

} // namespace engine
