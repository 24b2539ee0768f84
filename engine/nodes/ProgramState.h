#pragma once
// The uniform values one node draws a program with (see GLProgram.h: recorded, not run).
//
// Ownership: the state retains its program and the textures given to its samplers.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/GLProgram.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Texture;

class ProgramState : public Ref {
public:
    // Autoreleased; null for a null program.
    static ProgramState* create(GLProgram* program);

    GLProgram* program() const { return m_program.get(); }

    // Setting a uniform the program does not declare is kept all the same and returns false,
    // so a misspelt name shows up in tests rather than silently.
    bool set_uniform_float(std::string_view name, float value);
    bool set_uniform_vec2(std::string_view name, Vec2 value);
    bool set_uniform_texture(std::string_view name, Texture* texture);
    // By location (GLProgram::uniform_location); an unknown location is refused (false).
    bool set_uniform_vec2(int location, Vec2 value);
    bool set_uniform_texture(int location, Texture* texture);

    std::optional<float> uniform_float(std::string_view name) const;
    std::optional<Vec2> uniform_vec2(std::string_view name) const;
    Texture* uniform_texture(std::string_view name) const;

private:
    explicit ProgramState(GLProgram* program) : m_program(program) {}
    const std::string* name_at(int location) const;

    RefPtr<GLProgram> m_program;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Vec2, std::less<>> m_vec2s;
    std::map<std::string, RefPtr<Texture>, std::less<>> m_textures;
};

} // namespace engine
