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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp." + std::to_string(::getpid())));
}
