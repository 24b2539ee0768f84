/*
 * Gathers candidate folders in order of preference and returns the existing ones in that order, so
 * the folders given come first.
 */
#include "tools/kqmj-probe/ResourceFolders.h"

#include "engine/platform/InstallLayout.h"

#include <cstdlib>
#include <filesystem>

namespace kqprobe {

std::vector<std::string> resource_folders(const std::vector<std::string>& given)
{
    std::vector<std::string> candidates = given;
    if (const char* env = std::getenv("KQMJ_RESOURCES"); env && *env)
        candidates.emplace_back(env);
    candidates.emplace_back("resources");
    if (auto share = engine::install::share_dir())
        candidates.push_back((*share / "resources").string());
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Four levels up from the program's folder: /c/build/x/tools/kqmj-probe/kqmj-probe gives
    // /c/resources.
    if (!error)
        candidates.push_back((exe.parent_path() / "../../../../resources").lexically_normal().string());
    std::vector<std::string> folders;
    for (const std::string& folder : candidates) {
        // With the error code argument, a folder that cannot be looked up is skipped instead of
        // throwing.
        if (std::filesystem::is_directory(folder, error))
            folders.push_back(std::filesystem::absolute(folder, error).string());
    }
    return folders;
}

} // namespace kqprobe
