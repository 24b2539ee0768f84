/*
 * Records uniform values by name for one program, with a separate map per value type. Name-based
 * setters store first, then report whether the program knows the name, so a value stays readable
 * even after false. Location-based setters resolve a name and join the same path, so both routes
 * share one entry. Getters read only the maps.
 */
#include "engine/nodes/ProgramState.h"

#include "engine/media/Texture.h"

namespace engine {

ProgramState* ProgramState::create(GLProgram* program)
{
    if (!program)
        return nullptr;
    auto* state = new ProgramState(program);
    state->autorelease();
    return state;
}

// Treats the location as an index into the program's uniform names: with three names, 0 to 2
// resolve, while -1 and 3 give null.
const std::string* ProgramState::name_at(int location) const
{
    const auto& names = m_program->uniform_names();
    if (location < 0 || static_cast<std::size_t>(location) >= names.size())
        return nullptr;
    return &names[static_cast<std::size_t>(location)];
}

bool ProgramState::set_uniform_float(std::string_view name, float value)
{
    m_floats.insert_or_assign(std::string(name), value);
    return m_program->uniform_location(name) >= 0;
}

bool ProgramState::set_uniform_vec2(std::string_view name, Vec2 value)
{
    m_vec2s.insert_or_assign(std::string(name), value);
    return m_program->uniform_location(name) >= 0;
}

bool ProgramState::set_uniform_texture(std::string_view name, Texture* texture)
{
    m_textures.insert_or_assign(std::string(name), RefPtr<Texture>(texture));
    return m_program->uniform_location(name) >= 0;
}

bool ProgramState::set_uniform_vec2(int location, Vec2 value)
{
    const std::string* name = name_at(location);
    // The short circuit leaves the maps untouched when the location resolves to no name.
    return name && set_uniform_vec2(*name, value);
}

bool ProgramState::set_uniform_texture(int location, Texture* texture)
{
    const std::string* name = name_at(location);
    return name && set_uniform_texture(*name, texture);
}

std::optional<float> ProgramState::uniform_float(std::string_view name) const
{
    // The map's std::less<> comparator lets find take the string_view without building a
    // std::string.
    auto it = m_floats.find(name);
    return it == m_floats.end() ? std::nullopt : std::optional<float>(it->second);
}

std::optional<Vec2> ProgramState::uniform_vec2(std::string_view name) const
{
    auto it = m_vec2s.find(name);
    return it == m_vec2s.end() ? std::nullopt : std::optional<Vec2>(it->second);
}

Texture* ProgramState::uniform_texture(std::string_view name) const
{
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second.get();
}

} // namespace engine
