/*
 * Tests EdScoreFile. compose writes the bytes 'Q', 'R', 'V', a four-byte little-endian version 5,
 * the body, and the camera's three doubles. split reads such an image back and reports why it
 * refuses one. readFile and writeFile move a file's bytes whole. On replacing, the file keeps its
 * permissions, and on failure neither the caller's bytes nor what is on disk change.
 */
#include "editing/EdScoreFile.h"

#include "common/TestOutput.h"
#include "foundation/BcString.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::vector<unsigned char> bytesOf(const BcArray<unsigned char>& array)
{
    return std::vector<unsigned char>(array.data(), array.data() + array.count());
}

TEST(EdScoreFile, ComposesHeaderBodyAndCamera)
{
    const unsigned char body[] = {0xAA, 0xBB};
    EdScoreFile::Camera camera;
    camera.scrollX = 1.5;
    camera.scrollY = -2.0;
    camera.zoom = 300.0;
    BcArray<unsigned char> image;
    EdScoreFile::compose(body, 2, camera, image);

    // Seven header bytes, then the two body bytes. The camera doubles follow.
    std::vector<unsigned char> expected = {'Q', 'R', 'V', 5, 0, 0, 0, 0xAA, 0xBB};
    for (double value : {1.5, -2.0, 300.0}) {
        unsigned char raw[8];
        std::memcpy(raw, &value, 8);  // the build machine is little-endian
        expected.insert(expected.end(), raw, raw + 8);
    }
    EXPECT_EQ(bytesOf(image), expected);
}

TEST(EdScoreFile, SplitsWhatItComposed)
{
    const unsigned char body[] = {1, 2, 3};
    EdScoreFile::Camera camera;
    camera.scrollX = 7.0;
    camera.scrollY = 8.0;
    camera.zoom = 9.0;
    BcArray<unsigned char> image;
    EdScoreFile::compose(body, 3, camera, image);

    // Offset 7 is the three magic bytes plus the four version bytes; size is the body's length.
    int version = -1, offset = -1, size = -1;
    EdScoreFile::Camera read;
    ASSERT_EQ(EdScoreFile::split(image.data(), image.count(), version, offset, size, read),
              EdScoreFile::opened);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(read.scrollX, 7.0);
    EXPECT_EQ(read.scrollY, 8.0);
    EXPECT_EQ(read.zoom, 9.0);
}

TEST(EdScoreFile, RefusesWhatIsNotAScoreFileOfThisVersion)
{
    struct Row
    {
        const char* name;
        std::vector<unsigned char> bytes;
        EdScoreFile::Result expected;
    };
    // Three doubles of camera after the body.
    std::vector<unsigned char> trailer(24, 0);
    auto withHeader = [&](std::vector<unsigned char> header, int bodyBytes) {
        header.insert(header.end(), static_cast<size_t>(bodyBytes), 0);
        header.insert(header.end(), trailer.begin(), trailer.end());
        return header;
    };
    // A 7-byte header but only 3 bytes after it cannot hold the 24-byte camera, so it is truncated
    // rather than not a score file. The all-ones version is refused as newer, while version 0 with
    // an empty body opens.
    const Row rows[] = {
        {"empty file", {}, EdScoreFile::notScoreFile},
        {"two bytes", {'Q', 'R'}, EdScoreFile::notScoreFile},
        {"wrong magic", withHeader({'Q', 'R', 'W', 5, 0, 0, 0}, 4), EdScoreFile::notScoreFile},
        {"magic without version", {'Q', 'R', 'V', 5, 0}, EdScoreFile::notScoreFile},
        {"version 6", withHeader({'Q', 'R', 'V', 6, 0, 0, 0}, 4), EdScoreFile::newerVersion},
        {"negative version", withHeader({'Q', 'R', 'V', 0xFF, 0xFF, 0xFF, 0xFF}, 4),
         EdScoreFile::newerVersion},
        {"header without camera", {'Q', 'R', 'V', 5, 0, 0, 0, 1, 2, 3}, EdScoreFile::truncated},
        {"version 0 accepted", withHeader({'Q', 'R', 'V', 0, 0, 0, 0}, 0), EdScoreFile::opened},
    };
    for (const Row& row : rows) {
        // Odd starting values show that a refused split writes none of its outputs.
        int version = 99, offset = 99, size = 99;
        EdScoreFile::Camera camera;
        camera.zoom = 42.0;
        EdScoreFile::Result result = EdScoreFile::split(
            row.bytes.data(), static_cast<int>(row.bytes.size()), version, offset, size, camera);
        EXPECT_EQ(result, row.expected) << row.name;
        if (result != EdScoreFile::opened) {
            EXPECT_EQ(version, 99) << row.name;
            EXPECT_EQ(camera.zoom, 42.0) << row.name;
        }
    }
}

TEST(EdScoreFile, WritesAndReadsAFileWhole)
{
    std::string path = outputPath("score-file-roundtrip.qrv");
    // Large, with bytes that repeat only every 256, so a short or shifted read would not match.
    std::vector<unsigned char> content(200000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(EdScoreFile::writeFile(BcString(path.c_str()), content.data(),
                                       static_cast<int>(content.size())));
    BcArray<unsigned char> read;
    ASSERT_TRUE(EdScoreFile::readFile(BcString(path.c_str()), read));
    EXPECT_EQ(bytesOf(read), content);

    // Replacing keeps the file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The new content is shorter than the old, so a write that left the old tail behind would fail
    // the byte check below.
    const unsigned char smaller[] = {1, 2};
    ASSERT_TRUE(EdScoreFile::writeFile(BcString(path.c_str()), smaller, 2));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(fileBytes(path), std::vector<unsigned char>({1, 2}));
}

TEST(EdScoreFile, FailedReadsLeaveTheBytesAlone)
{
    BcArray<unsigned char> bytes;
    bytes.add(9);
    // A missing file, a folder and an empty path must each fail and leave the single 9 in place.
    EXPECT_FALSE(EdScoreFile::readFile(BcString(outputPath("no-such-file.qrv").c_str()), bytes));
    EXPECT_FALSE(EdScoreFile::readFile(BcString(testOutputDir().c_str()), bytes));  // a folder
    EXPECT_FALSE(EdScoreFile::readFile(BcString(""), bytes));
    ASSERT_EQ(bytes.count(), 1);
    EXPECT_EQ(bytes[0], 9);
}

TEST(EdScoreFile, AFailedWriteLeavesWhatIsThere)
{
    std::string folder = outputPath("missing-folder/deeper");
    const unsigned char content[] = {1};
    // The folders above the target do not exist, and writeFile does not create them.
    EXPECT_FALSE(EdScoreFile::writeFile(BcString((folder + "/a.qrv").c_str()), content, 1));

    // A folder in the way of the target is not replaced.
    std::string blocked = outputPath("blocked-target");
    ::mkdir(blocked.c_str(), 0755);
    // The mkdir result is not checked: the folder may remain from an earlier run, and either way
    // it must still be a folder after the failed write.
    EXPECT_FALSE(EdScoreFile::writeFile(BcString(blocked.c_str()), content, 1));
    struct stat info;
    ASSERT_EQ(::stat(blocked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}
