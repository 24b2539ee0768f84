/*
 * Turns the JSON cipher settings into checked tables for the packet cipher. Control runs from
 * cipher_tables() through the file search and load to the parser, which checks types and ranges,
 * and then to make_cipher_tables(), which checks the byte map as a whole. Errors travel back up as
 * results; only cipher_tables() logs them and falls back to the built-in tables.
 */
#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace kqwire {

engine::Result<CipherTables> make_cipher_tables(const std::array<std::uint8_t, 256>& send_map, std::uint8_t map_step,
                                                std::uint32_t seed_multiplier, std::uint32_t seed_addend,
                                                std::uint32_t key_mask)
{
    CipherTables tables;
    tables.send_map = send_map;
    // The map has 256 entries of 256 possible values, so no repeats means that each value occurs
    // once and the inverse has no gaps. For example, send_map[5] = 200 gives recv_map[200] = 5.
    std::array<bool, 256> seen {};
    for (std::size_t i = 0; i < send_map.size(); ++i) {
        if (seen[send_map[i]])
            return engine::Error::with_message("sendMap is not a permutation: " + std::to_string(send_map[i]) + " repeats");
        seen[send_map[i]] = true;
        tables.recv_map[send_map[i]] = static_cast<std::uint8_t>(i);
    }
    tables.map_step = map_step;
    tables.seed_multiplier = seed_multiplier;
    tables.seed_addend = seed_addend;
    tables.key_mask = key_mask;
    return tables;
}

namespace {

engine::Result<std::uint32_t> read_uint(const rapidjson::Document& doc, const char* name, std::uint64_t max)
{
    // HasMember/operator[] rather than iterator comparisons, which C++20 finds ambiguous here.
    if (!doc.HasMember(name))
        return engine::Error::with_message(std::string("missing \"") + name + "\"");
    const rapidjson::Value& value = doc[name];
    // Negative numbers, fractions and strings fail IsUint64(). Callers pass a max of at most
    // 0xFFFFFFFF, so the cast below loses nothing.
    if (!value.IsUint64() || value.GetUint64() > max)
        return engine::Error::with_message(std::string("\"") + name + "\" must be an integer 0.." + std::to_string(max));
    return static_cast<std::uint32_t>(value.GetUint64());
}

} // namespace

engine::Result<CipherTables> parse_cipher_json(std::string_view json)
{
    rapidjson::Document doc;
    // The length is passed because a string_view need not end in a zero.
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
        return engine::Error::with_message("not a JSON object");

    // HasMember() has to come first: operator[] on an absent member is an assertion failure in
    // RapidJSON.
    if (!doc.HasMember("sendMap") || !doc["sendMap"].IsArray() || doc["sendMap"].Size() != 256)
        return engine::Error::with_message("\"sendMap\" must be an array of 256 integers");
    const rapidjson::Value& map = doc["sendMap"];
    std::array<std::uint8_t, 256> send_map {};
    for (rapidjson::SizeType i = 0; i < 256; ++i) {
        const auto& v = map[i];
        if (!v.IsUint() || v.GetUint() > 255)
            return engine::Error::with_message("\"sendMap\"[" + std::to_string(i) + "] must be 0..255");
        send_map[i] = static_cast<std::uint8_t>(v.GetUint());
    }
    // The limit of 0xFF keeps the narrowing to one byte in the final call exact.
    std::uint32_t step = TRY(read_uint(doc, "mapStep", 0xFF));
    std::uint32_t multiplier = TRY(read_uint(doc, "seedMultiplier", 0xFFFFFFFFu));
    std::uint32_t addend = TRY(read_uint(doc, "seedAddend", 0xFFFFFFFFu));
    std::uint32_t mask = TRY(read_uint(doc, "keyMask", 0xFFFFFFFFu));
    return make_cipher_tables(send_map, static_cast<std::uint8_t>(step), multiplier, addend, mask);
}

engine::Result<CipherTables> load_cipher_file(const std::string& path)
{
    auto text = engine::Files::shared().read(path);
    if (text.is_error())
        return text.release_error();
    auto tables = parse_cipher_json(text.value());
    // Parse errors name only the field, so the path is put in front here; a read error is passed
    // on unchanged.
    if (tables.is_error())
        return engine::Error::with_message(path + ": " + tables.error().message);
    return tables;
}

std::string find_cipher_file()
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KQMJ_CIPHER_FILE"); env && *env)
        return env; // named explicitly: a missing file is an error worth logging, not a fallback
    return engine::Files::shared().deployment_file("cipher.json");
}

const CipherTables& cipher_tables()
{
    // The static's initializer runs once, so a later change to the file or the environment
    // variable has no effect until the program restarts. No file gives a warning, an unusable one
    // an error.
    static const CipherTables tables = [] {
        std::string path = find_cipher_file();
        if (path.empty()) {
            engine::log_warning("NET: no cipher.json in the deployment folder, using the built-in cipher tables");
            return builtin_cipher_tables();
        }
        auto loaded = load_cipher_file(path);
        if (loaded.is_error()) {
            engine::log_error("NET: cipher tables not loaded (" + loaded.error().message + "), using the built-in ones");
            return builtin_cipher_tables();
        }
        return loaded.release_value();
    }();
    return tables;
}

} // namespace kqwire
