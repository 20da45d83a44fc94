#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The folder where the running test case leaves its files, made if need be:
// one per case, under the test program's own folder (QRV_TEST_OUTPUT_ROOT),
// and under another when the program runs all its cases in one process
// (QRV_TEST_WHOLE_PROGRAM set). CTest runs a program's cases and its whole
// run side by side, so files of fixed names, written by both at once, would
// otherwise be written over by one while the other reads them. A failed
// case's files stay to be looked at, under its name.
inline std::string testOutputDir()
{
    std::string folder = QRV_TEST_OUTPUT_ROOT;
    const char* whole = std::getenv("QRV_TEST_WHOLE_PROGRAM");
    if (whole && *whole)
        folder += "-whole";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        folder += std::string("/") + test->test_suite_name() + "." + test->name();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

// A file of the running test case's output folder.
inline std::string outputPath(const std::string& name)
{
    return testOutputDir() + "/" + name;
}
