#pragma once
// Resource lookup and file access.
//
// Resource names ("Script/KQWidgetSkin.xml") are resolved against the search paths in order;
// the first folder that holds the file wins. Absolute paths are used as they are. The writable
// directory holds everything the client writes (settings, downloads, recordings); its path
// always ends with '/' and it is created on first use. The deployment folder holds the
// deployment's settings (logon.json, cipher.json, ...): the program names it (its --config DIR),
// since nothing here may depend on where the program was built.

#include "engine/core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
public:
    static Files& shared();

    enum class Where { Front, Back };
    void set_search_paths(std::vector<std::string> paths);
    void add_search_path(std::string path, Where where = Where::Back);
    const std::vector<std::string>& search_paths() const { return m_search_paths; }

    // The full path of a resource or absolute path, or "" when the file exists nowhere.
    std::string full_path(std::string_view name) const;
    bool exists(std::string_view name) const { return !full_path(name).empty(); }

    // Whole-file read of a resource name or absolute path.
    Result<std::string> read(std::string_view name) const;

    // Writes a file (absolute path) through a temporary file and a rename, so readers see the
    // old or the new content, never a part. `mode` applies to a newly created file.
    Result<void> write_atomically(const std::string& path, std::string_view bytes, unsigned mode = 0644) const;
    // Plain write (truncate) or append of an absolute path.
    enum class WriteMode { Truncate, Append };
    Result<void> write(const std::string& path, std::string_view bytes, WriteMode mode = WriteMode::Truncate) const;
    bool remove(const std::string& path) const;

    // The deployment settings folder, made absolute against the working directory; "" (the
    // default) for none.
    void set_deployment_directory(const std::string& path);
    const std::string& deployment_directory() const { return m_deployment_directory; }
    // The settings file `name` ("logon.json"): in the deployment folder when that holds it, else
    // "config/<name>" on the search paths; "" when it exists nowhere.
    std::string deployment_file(std::string_view name) const;

    void set_writable_directory(std::string path);
    // Default: $KQMJ_WRITABLE_DIR, else $XDG_DATA_HOME/kqmj/, else ~/.local/share/kqmj/.
    const std::string& writable_directory();

private:
    std::vector<std::string> m_search_paths;
    std::string m_writable_directory;
    std::string m_deployment_directory;
};

} // namespace engine
