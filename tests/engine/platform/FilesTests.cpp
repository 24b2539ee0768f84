/*
 * Exercises engine::Files against real folders on disk: which file a relative name leads to, what
 * an atomic write leaves behind, and where deployment files are found. Each test starts from an
 * emptied folder of its own and writes the files it later looks up. Search paths and the
 * deployment folder are state of the Files object, so they are set before the lookups that depend
 * on them.
 */
#include "engine/platform/Files.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using engine::Files;

TEST(Files, first_search_path_holding_the_file_wins_and_absolute_paths_pass)
{
    std::string folder = fresh_test_folder();
    Files files;
    ASSERT_FALSE(files.write(folder + "a/Script/x.xml", "from a").is_error());
    ASSERT_FALSE(files.write(folder + "b/Script/x.xml", "from b").is_error());
    ASSERT_FALSE(files.write(folder + "b/only-b.txt", "b").is_error());
    // Both folders hold Script/x.xml, so the order of this list decides: a comes first and its
    // copy is read, while only-b.txt is found in b because a has none.
    files.set_search_paths({ folder + "a", folder + "b" });

    EXPECT_EQ(files.read("Script/x.xml").value(), "from a");
    EXPECT_EQ(files.full_path("only-b.txt"), folder + "b/only-b.txt");
    EXPECT_EQ(files.read(folder + "b/Script/x.xml").value(), "from b");
    EXPECT_FALSE(files.exists("missing.txt"));
    EXPECT_TRUE(files.read("missing.txt").is_error());
    EXPECT_FALSE(files.exists("Script")); // folders are not files
}

TEST(Files, atomic_write_replaces_whole_content_with_the_requested_mode)
{
    std::string folder = fresh_test_folder();
    Files files;
    std::string path = folder + "secret.xml";
    ASSERT_FALSE(files.write_atomically(path, "old old old", 0600).is_error());
    ASSERT_FALSE(files.write_atomically(path, "new", 0600).is_error());
    EXPECT_EQ(files.read(path).value(), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that stat also puts in st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp." + std::to_string(::getpid())));
}

TEST(Files, deployment_files_come_from_the_named_folder_before_the_search_paths)
{
    std::string folder = fresh_test_folder();
    Files files;
    ASSERT_FALSE(files.write(folder + "deploy/logon.json", "named").is_error());
    ASSERT_FALSE(files.write(folder + "pack/config/logon.json", "packed").is_error());
    ASSERT_FALSE(files.write(folder + "pack/config/cipher.json", "packed cipher").is_error());
    files.set_search_paths({ folder + "pack" });

    EXPECT_EQ(files.deployment_file("logon.json"), folder + "pack/config/logon.json") << "no folder named yet";
    files.set_deployment_directory(folder + "deploy");
    EXPECT_EQ(files.deployment_directory(), folder + "deploy/");
    EXPECT_EQ(files.deployment_file("logon.json"), folder + "deploy/logon.json");
    EXPECT_EQ(files.deployment_file("cipher.json"), folder + "pack/config/cipher.json") << "not in the named folder";
    EXPECT_EQ(files.deployment_file("servers.json"), "");

    // A relative folder is taken against the working directory of the moment it is named.
    const auto before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the lookup; a
    // name resolved only at lookup time would then miss the deploy folder.
    std::filesystem::current_path(folder);
    files.set_deployment_directory("deploy");
    std::filesystem::current_path(before);
    EXPECT_EQ(files.deployment_file("logon.json"), folder + "deploy/logon.json");
}
