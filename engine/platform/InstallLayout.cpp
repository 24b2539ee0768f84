/*
 * Finds the data and configuration folders of an installed program from the location of its
 * executable, which Linux exposes as the link /proc/self/exe. default_config_dir prefers the
 * working directory and asks share_dir only when that has no config folder.
 */
#include "engine/platform/InstallLayout.h"

namespace engine::install {

std::optional<std::filesystem::path> share_dir()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    // For /opt/k/bin/app this joins to /opt/k/bin/../share/kqmj, which normalises to
    // /opt/k/share/kqmj.
    std::filesystem::path share = (exe.parent_path() / ".." / "share" / "kqmj").lexically_normal();
    if (!std::filesystem::is_directory(share, error))
        return std::nullopt;
    return share;
}

std::string default_config_dir()
{
    std::error_code error;
    if (std::filesystem::is_directory("config", error))
        return "config";
    if (auto share = share_dir()) {
        std::filesystem::path installed = *share / "config";
        if (std::filesystem::is_directory(installed, error))
            return installed.string();
    }
    return "config";
}

} // namespace engine::install
