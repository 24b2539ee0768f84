#pragma once
// A fresh scratch folder per test case, under the folder CTest gives the test binary.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

inline std::string fresh_test_folder()
{
    const char* base = std::getenv("KQ_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path() / "kqmj-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = root / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}
