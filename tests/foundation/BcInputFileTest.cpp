/*
 * Checks BcInputFile::readAll into both a byte array and a std::string, and BcInputFile::open,
 * against files written to the test output folder. A read succeeds for a regular file no larger
 * than the limit and replaces the destination with its bytes. Any failure leaves the destination
 * as it was, which the sentinel values set before each call show. Folders, devices, missing paths,
 * the empty path and a FIFO are all refused, the FIFO calls being expected to return at once.
 */
#include "foundation/BcInputFile.h"

#include "common/TestFifo.h"
#include "common/TestOutput.h"
#include "foundation/BcString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Byte i holds i truncated to a char, so the pattern repeats every 256 bytes, and the trunc mode
// drops whatever the previous row left.
static void writeBytes(const std::string& path, size_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < count; ++i)
        out.put(static_cast<char>(i));
}

TEST(BcInputFile, ReadsRegularFilesUpToTheLimitWhole)
{
    struct Row
    {
        const char* name;
        size_t size;
        long long limit;
        bool reads;
    };
    // Sizes sit at and around a limit of 100 bytes, showing that the limit is inclusive; the last
    // row's limit of 2^40 is beyond an int count and must still allow a small file.
    const Row rows[] = {
        {"empty file", 0, 100, true},
        {"one byte below the limit", 99, 100, true},
        {"exactly the limit", 100, 100, true},
        {"one byte over the limit", 101, 100, false},
        {"a limit past what an array holds", 5, 1LL << 40, true},
    };
    std::string path = outputPath("input-file.bin");
    for (const Row& row : rows) {
        writeBytes(path, row.size);
        BcArray<unsigned char> bytes;
        // The 0xEE byte stays only if the read fails, so a success must have replaced the whole
        // array rather than appended to it.
        bytes.add(0xEE);
        EXPECT_EQ(BcInputFile::readAll(BcString(path.c_str()), row.limit, bytes), row.reads) << row.name;
        if (row.reads) {
            ASSERT_EQ(bytes.count(), static_cast<int>(row.size)) << row.name;
            for (int i = 0; i < bytes.count(); ++i)
                ASSERT_EQ(bytes[i], static_cast<unsigned char>(i)) << row.name;
        } else {
            ASSERT_EQ(bytes.count(), 1) << row.name;
            EXPECT_EQ(bytes[0], 0xEE) << row.name;
        }
        std::string text = "kept";
        EXPECT_EQ(BcInputFile::readAll(BcString(path.c_str()), row.limit, text), row.reads) << row.name;
        if (row.reads) {
            ASSERT_EQ(text.size(), row.size) << row.name;
            for (size_t i = 0; i < text.size(); ++i)
                ASSERT_EQ(text[i], static_cast<char>(i)) << row.name;
        } else {
            EXPECT_EQ(text, "kept") << row.name;
        }
    }
}

TEST(BcInputFile, RefusesWhatIsNotARegularFileAtOnce)
{
    TestFifo fifo(outputPath("input-file.fifo"));
    ASSERT_TRUE(fifo.made);
    const std::string others[] = {
        testOutputDir(),                 // a folder
        "/dev/null",                     // a device
        outputPath("no-such-file.bin"),  // nothing at all
        "",
    };
    BcArray<unsigned char> bytes;
    std::string text;
    for (const std::string& path : others) {
        EXPECT_FALSE(BcInputFile::readAll(BcString(path.c_str()), 1 << 20, bytes)) << path;
        EXPECT_FALSE(BcInputFile::readAll(BcString(path.c_str()), 1 << 20, text)) << path;
    }

    bool answer = true;
    EXPECT_TRUE(fifo.answersAtOnce(
        [&] { return BcInputFile::readAll(BcString(fifo.path.c_str()), 1 << 20, bytes); }, answer));
    EXPECT_FALSE(answer);
    // size starts at -1 so that a refused open is seen to leave it untouched.
    long long size = -1;
    EXPECT_TRUE(fifo.answersAtOnce(
        [&] { return BcInputFile::open(BcString(fifo.path.c_str()), 1 << 20, size) >= 0; }, answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(bytes.count(), 0);
}
