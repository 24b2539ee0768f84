/*
 * Finds resource files by name and reads, writes and deletes files. Relative names are resolved in
 * full_path, which read and deployment_file both use, so the search paths must be set before such
 * names can be found. Folders are stored with a trailing '/', which lets the lookups join folder
 * and name by plain concatenation. The writing and removing functions take their path as given and
 * don't consult the search paths. The folders are held in one shared object, and no lock guards
 * them here.
 */
#include "engine/platform/Files.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

Files& Files::shared()
{
    // Allocated once and never deleted, so code that runs in static destructors at exit can still
    // use it.
    static Files* files = new Files;
    return *files;
}

namespace {
std::string with_slash(std::string path)
{
    // "res" becomes "res/" and "res/" stays as it is. An empty path stays empty, because adding a
    // slash would turn it into the root folder.
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

bool is_regular_file(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts. Folders, devices and paths
    // that cannot be examined do not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

void Files::set_search_paths(std::vector<std::string> paths)
{
    m_search_paths.clear();
    for (auto& path : paths)
        m_search_paths.push_back(with_slash(std::move(path)));
}

void Files::add_search_path(std::string path, Where where)
{
    path = with_slash(std::move(path));
    // full_path returns the first hit, so a folder added at the front overrides files of the same
    // name in all the folders already listed.
    if (where == Where::Front)
        m_search_paths.insert(m_search_paths.begin(), std::move(path));
    else
        m_search_paths.push_back(std::move(path));
}

std::string Files::full_path(std::string_view name) const
{
    if (name.empty())
        return {};
    std::string path(name);
    // Absolute names skip the search paths but must still name an existing regular file, so
    // callers can treat "" as not found in both cases.
    if (path.front() == '/')
        return is_regular_file(path) ? path : std::string();
    for (const auto& folder : m_search_paths) {
        std::string candidate = folder + path;
        if (is_regular_file(candidate))
            return candidate;
    }
    return {};
}

Result<std::string> Files::read(std::string_view name) const
{
    std::string path = full_path(name);
    if (path.empty())
        return Error::with_message("FILES: not found: " + std::string(name), ENOENT);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error::from_errno("FILES: cannot open " + path);
    std::ostringstream bytes;
    // Inserting an empty file sets the fail bit on `bytes`, but str() still returns "", so an
    // empty file reads as a success with no content.
    bytes << in.rdbuf();
    return bytes.str();
}

Result<void> Files::write_atomically(const std::string& path, std::string_view bytes, unsigned mode) const
{
    std::error_code ignored;
    // A failure here needs no handling of its own: if the folder is still missing, the open below
    // fails and reports it.
    fs::create_directories(fs::path(path).parent_path(), ignored);
    // The temporary file sits beside the target because rename cannot cross filesystems. The
    // process id keeps two processes from sharing one: process 42 writes "a.xml" through
    // "a.xml.tmp.42".
    std::string temporary = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return Error::from_errno("FILES: cannot create " + temporary);
    // The umask must not widen or narrow what the caller asked for (settings need exactly 0600).
    ::fchmod(fd, static_cast<mode_t>(mode));
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may accept only part of the data. If 4 of 10 bytes go out, `data` moves on by 4
        // and the loop tries again with 6 left.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Built before close and unlink, since either may change errno.
            auto error = Error::from_errno("FILES: cannot write " + temporary);
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the final
    // name pointing at incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto error = Error::from_errno("FILES: cannot finish " + temporary);
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto error = Error::from_errno("FILES: cannot rename to " + path);
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

Result<void> Files::write(const std::string& path, std::string_view bytes, WriteMode mode) const
{
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | (mode == WriteMode::Append ? std::ios::app : std::ios::trunc));
    if (!out)
        return Error::from_errno("FILES: cannot open " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        return Error::from_errno("FILES: cannot write " + path);
    return {};
}

bool Files::remove(const std::string& path) const
{
    // False also when the file did not exist, so a caller cannot tell that from other failures.
    return ::unlink(path.c_str()) == 0;
}

void Files::set_deployment_directory(const std::string& path)
{
    std::error_code error;
    // Made absolute now so that a later change of working directory doesn't move it. Empty is kept
    // empty, which deployment_file takes to mean no folder.
    m_deployment_directory = path.empty() ? std::string() : with_slash(fs::absolute(path, error).string());
}

std::string Files::deployment_file(std::string_view name) const
{
    if (name.empty())
        return {};
    if (!m_deployment_directory.empty()) {
        std::string candidate = m_deployment_directory + std::string(name);
        if (is_regular_file(candidate))
            return candidate;
    }
    return full_path("config/" + std::string(name));
}

void Files::set_writable_directory(std::string path)
{
    m_writable_directory = with_slash(std::move(path));
    std::error_code ignored;
    fs::create_directories(m_writable_directory, ignored);
}

const std::string& Files::writable_directory()
{
    // The environment is consulted only while no directory is set, so an earlier
    // set_writable_directory takes precedence and later changes to the variables have no effect. A
    // variable that is set but empty counts as unset.
    if (m_writable_directory.empty()) {
        std::string path;
        if (const char* explicit_dir = std::getenv("KQMJ_WRITABLE_DIR"); explicit_dir && *explicit_dir)
            path = explicit_dir;
        else if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home)
            path = std::string(data_home) + "/kqmj";
        else if (const char* home = std::getenv("HOME"); home && *home)
            path = std::string(home) + "/.local/share/kqmj";
        else
            path = "/tmp/kqmj";
        set_writable_directory(path);
    }
    return m_writable_directory;
}

} // namespace engine
