/*
 * Turns each share into a JSON description in one folder, with numbers that keep rising across
 * runs. Each share method builds its JSON in memory, takes a number, writes the file in one atomic
 * step, logs it and returns a path. All kinds of share draw on the same counter, so a text and a
 * link from one object never get the same number.
 */
#include "host/bridge/ShareFolder.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace fs = std::filesystem;

namespace host {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void key_text(Writer& writer, const char* key, const std::string& value)
{
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

} // namespace

ShareFolder::ShareFolder(std::string folder) : m_folder(std::move(folder))
{
    // An empty folder stays empty; adding a slash would turn it into the file system root.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder.push_back('/');
}

std::string ShareFolder::base_name(int number) const
{
    char name[32];
    // Four digits is a minimum width: 7 gives share-0007 and 12345 gives share-12345.
    std::snprintf(name, sizeof name, "share-%04d", number);
    return m_folder + name;
}

// Scans the folder only while the counter is still -1; later calls just count on. With
// share-0003.json and share-0007.png present the scan ends at 7 and the call returns 8. Gaps are
// not refilled.
int ShareFolder::next_number()
{
    if (m_last_number < 0) {
        m_last_number = 0;
        // With an error_code a folder that cannot be opened does not throw: the loop sees no
        // entries and numbering starts at 1.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_folder, error)) {
            int number = 0;
            if (std::sscanf(entry.path().filename().c_str(), "share-%d", &number) == 1 && number > m_last_number)
                m_last_number = number;
        }
    }
    return ++m_last_number;
}

engine::Result<std::string> ShareFolder::share_text(const std::string& text, int target)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    key_text(writer, "kind", "text");
    writer.Key("target");
    writer.Int(target);
    key_text(writer, "text", text);
    writer.EndObject();
    std::string path = base_name(next_number()) + ".json";
    TRY(engine::Files::shared().write_atomically(path, std::string_view(buffer.GetString(), buffer.GetSize())));
    engine::log_format(engine::LogLevel::Info, "HOST: shared text to WeChat (target %d): %s", target, path.c_str());
    return path;
}

engine::Result<std::string> ShareFolder::share_url(const std::string& url, const std::string& title,
                                                   const std::string& description, int target)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    key_text(writer, "kind", "url");
    writer.Key("target");
    writer.Int(target);
    key_text(writer, "url", url);
    key_text(writer, "title", title);
    key_text(writer, "description", description);
    writer.EndObject();
    std::string path = base_name(next_number()) + ".json";
    TRY(engine::Files::shared().write_atomically(path, std::string_view(buffer.GetString(), buffer.GetSize())));
    engine::log_format(engine::LogLevel::Info, "HOST: shared a link to WeChat (target %d): %s", target, path.c_str());
    return path;
}

engine::Result<std::string> ShareFolder::share_image(const std::string& image_path, int target)
{
    std::string bytes = TRY(engine::Files::shared().read(image_path));
    // Taken only after the read has worked, so an unreadable image uses up no number. The copy and
    // its description share it.
    int number = next_number();
    std::string extension = fs::path(image_path).extension().string();
    // The length includes the dot, so .jpeg counts as 5.
    if (extension.empty() || extension.size() > 8)
        extension = ".png";
    std::string copy = base_name(number) + extension;
    // The copy goes first, so that no description is left naming an image that could not be
    // written.
    TRY(engine::Files::shared().write_atomically(copy, bytes));

    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    key_text(writer, "kind", "image");
    writer.Key("target");
    writer.Int(target);
    key_text(writer, "source", image_path);
    key_text(writer, "file", fs::path(copy).filename().string());
    writer.EndObject();
    std::string path = base_name(number) + ".json";
    TRY(engine::Files::shared().write_atomically(path, std::string_view(buffer.GetString(), buffer.GetSize())));
    engine::log_format(engine::LogLevel::Info, "HOST: shared an image to WeChat (target %d): %s", target, copy.c_str());
    return copy;
}

} // namespace host
