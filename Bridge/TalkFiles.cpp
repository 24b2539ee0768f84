/*
 * Manages the voice files that table talk writes and resolves the sound and image names that other
 * players send. TalkVoiceFiles numbers each message, writes it, drops the pair before it and has
 * ArmFun convert the new one. talk_resource_path first checks the name as text and then checks
 * where the file found really lies.
 */
#include "Bridge/TalkFiles.h"

#include "Bridge/ArmFun.h"
#include "Bridge/BridgeLog.h"
#include "engine/platform/Files.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

TalkVoiceFiles& TalkVoiceFiles::shared()
{
    static auto* files = new TalkVoiceFiles;
    return *files;
}

std::size_t TalkVoiceFiles::remove_leftovers()
{
    const std::string& folder = engine::Files::shared().writable_directory();
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // Matches only at the start of the name: "TableTalk3.wav" goes, "MyTableTalk3.wav" stays.
        if (name.rfind("TableTalk", 0) != 0 || !entry.is_regular_file(error))
            continue;
        if (fs::remove(entry.path(), error))
            ++removed;
    }
    if (removed > 0)
        BridgeLog("TALK: removed %zu voice files of earlier runs", removed);
    return removed;
}

engine::Result<TalkVoiceFiles::Stored> TalkVoiceFiles::store(std::string_view amr_bytes)
{
    auto& files = engine::Files::shared();
    // Counted before the write, so a failed message uses up its number.
    ++m_count;
    Stored stored;
    stored.arm_path = files.writable_directory() + "TableTalk" + std::to_string(m_count) + ".arm";
    // Swaps the last three characters: "TableTalk2.arm" gives "TableTalk2.wav".
    stored.wav_path = stored.arm_path.substr(0, stored.arm_path.size() - 3) + "wav";
    // A failed write returns here, before the previous pair is touched, so that pair remains
    // playable.
    TRY(files.write(stored.arm_path, amr_bytes));

    if (!m_previous.arm_path.empty()) {
        files.remove(m_previous.arm_path);
        files.remove(m_previous.wav_path);
    }
    m_previous = stored;
    ArmFun::ArmToWav(stored.arm_path, stored.wav_path);
    return stored;
}

namespace {

bool has_suffix(std::string_view text, std::string_view suffix)
{
    // The strict ">" refuses a name that is nothing but the extension, such as ".mp3".
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A plain prefix test, so folder must end in "/"; without it "/data/w" would also match
// "/data/w2/a.png".
bool is_inside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

} // namespace

std::string talk_resource_path(std::string_view name, TalkResourceKind kind)
{
    std::string_view extension = kind == TalkResourceKind::PhraseSound ? ".mp3" : ".png";
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos
        || name.find('\0') != std::string_view::npos || !has_suffix(name, extension))
        return {};
    // Compares whole path components: "../a.png" is refused while "a..b.png" passes.
    for (const auto& part : fs::path(std::string(name))) {
        if (part == "..")
            return {};
    }

    auto& files = engine::Files::shared();
    std::error_code error;
    std::string writable = fs::weakly_canonical(files.writable_directory(), error).string() + "/";
    for (const auto& folder : files.search_paths()) {
        std::string candidate = folder + std::string(name);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A link or a resource folder that leads into the writable directory would let another
        // player pick a file this client wrote itself.
        std::string resolved = fs::canonical(candidate, error).string();
        // A rejected candidate does not end the search; a later folder may still hold an
        // acceptable file of that name.
        if (error || is_inside(resolved, writable))
            continue;
        return candidate;
    }
    return {};
}
