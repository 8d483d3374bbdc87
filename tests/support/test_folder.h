// A folder of the running test's own under the build's test area, emptied first, so a test never
// sees what an earlier run or another test left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

inline std::filesystem::path FreshTestFolder(std::string_view area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(ORVANTA_TEST_TMP) / area / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
