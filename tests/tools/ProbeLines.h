/*
 * Turns the captured output of a run into parsed lines and answers questions about them. parse
 * keeps the well-formed lines in their order, and count and last search that vector by result
 * name. result_is works earlier, on raw text, and has the shape that ProgramRun::wait_for_line
 * takes.
 */
#pragma once
// The probe's JSON lines as the tools' tests read them: one parsed object per line, with the
// helpers that pick results out of a run.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tooltest {

// One parsed output line.
struct Line {
    std::string result;
    rapidjson::Document json;
    std::int64_t number(const char* name) const
    {
        // A missing field and one of another type both give -1, so a genuine -1 looks the same.
        // 3.0 is parsed as a double and gives -1 too.
        return json.HasMember(name) && json[name].IsInt64() ? json[name].GetInt64() : -1;
    }
    std::string text(const char* name) const
    {
        return json.HasMember(name) && json[name].IsString() ? json[name].GetString() : std::string();
    }
    std::vector<std::int64_t> numbers(const char* name) const
    {
        std::vector<std::int64_t> values;
        if (json.HasMember(name) && json[name].IsArray()) {
            // Elements keep their positions: [4,"x",6] becomes 4, -1, 6.
            for (const auto& value : json[name].GetArray())
                values.push_back(value.IsInt64() ? value.GetInt64() : -1);
        }
        return values;
    }
};

inline std::vector<Line> parse(const std::vector<std::string>& lines)
{
    std::vector<Line> parsed;
    for (const std::string& text : lines) {
        Line line;
        line.json.Parse(text.c_str());
        // EXPECT_TRUE records a failure but goes on, so the same test is repeated below to drop
        // the bad line.
        EXPECT_TRUE(!line.json.HasParseError() && line.json.IsObject() && line.json.HasMember("result")) << text;
        if (line.json.HasParseError() || !line.json.IsObject() || !line.json.HasMember("result"))
            continue;
        line.result = line.json["result"].GetString();
        // A rapidjson Document can be moved but not copied, and so can a Line.
        parsed.push_back(std::move(line));
    }
    return parsed;
}

inline std::size_t count(const std::vector<Line>& lines, const std::string& result)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const Line& line) { return line.result == result; }));
}

inline const Line* last(const std::vector<Line>& lines, const std::string& result)
{
    // Searches from the back. The pointer leads into the caller's vector and holds only while that
    // vector lives unchanged.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->result == result)
            return &*it;
    }
    return nullptr;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On error file_size returns the largest value of its type, so the size is replaced by 0; an
    // unreadable file reads as empty.
    std::string text(error ? 0 : size, '\0');
    std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

inline std::function<bool(const std::string&)> result_is(const std::string& result)
{
    // The closing quote makes the match exact: "end" does not accept "ended". The result has to be
    // the line's first member, written without spaces.
    const std::string wanted = "{\"result\":\"" + result + "\"";
    return [wanted](const std::string& line) { return line.rfind(wanted, 0) == 0; };
}

} // namespace tooltest
