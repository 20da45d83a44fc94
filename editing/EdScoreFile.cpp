/*
 * Builds and takes apart the byte image of a score file, and moves whole images to and from disk.
 * compose appends magic, version, body and camera. split reads that layout back, taking the body
 * as whatever lies between the header and the trailing camera bytes. Numbers are written and read
 * one byte at a time, lowest first, so the image does not depend on the machine's byte order.
 */
#include "editing/EdScoreFile.h"

#include "foundation/BcInputFile.h"
#include "foundation/BcOutputFile.h"
#include "foundation/BcString.h"

#include <cstring>

static const unsigned char scoreFileMagic[3] = {'Q', 'R', 'V'};

static void appendInt(BcArray<unsigned char>& out, int value)
{
    // Shifting the unsigned copy keeps the bits of a negative value: -1 gives four 0xFF bytes.
    unsigned int bits = static_cast<unsigned int>(value);
    for (int i = 0; i < 4; ++i)
        out.add(static_cast<unsigned char>(bits >> (8 * i)));
}

static void appendDouble(BcArray<unsigned char>& out, double value)
{
    unsigned long long bits = 0;
    // memcpy takes the double's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.add(static_cast<unsigned char>(bits >> (8 * i)));
}

static int intAt(const unsigned char* bytes)
{
    unsigned int bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<unsigned int>(bytes[i]) << (8 * i);
    return static_cast<int>(bits);
}

static double doubleAt(const unsigned char* bytes)
{
    unsigned long long bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void EdScoreFile::compose(const unsigned char* body, int bodySize, const Camera& camera,
                          BcArray<unsigned char>& out)
{
    for (unsigned char byte : scoreFileMagic)
        out.add(byte);
    appendInt(out, formatVersion);
    // A null or empty body yields a 31-byte image: 7 header bytes and 24 camera bytes.
    if (body && bodySize > 0) {
        int start = out.count();
        out.setSize(start + bodySize);
        std::memcpy(out.data() + start, body, static_cast<size_t>(bodySize));
    }
    appendDouble(out, camera.scrollX);
    appendDouble(out, camera.scrollY);
    appendDouble(out, camera.zoom);
}

EdScoreFile::Result EdScoreFile::split(const unsigned char* bytes, int size, int& version,
                                       int& bodyOffset, int& bodySize, Camera& camera)
{
    if (!bytes || size < 3 || std::memcmp(bytes, scoreFileMagic, 3) != 0)
        return notScoreFile;
    // Three magic bytes with fewer than 7 in all have no version, so they are not a score file.
    if (size < headerSize)
        return notScoreFile;
    int fileVersion = intAt(bytes + 3);
    // Compared unsigned, so a negative version counts as newer.
    if (static_cast<unsigned int>(fileVersion) > static_cast<unsigned int>(formatVersion))
        return newerVersion;
    // Checked after the version, so a short file of a newer version still answers newerVersion; a
    // 7-byte file of version 5 answers truncated.
    if (size < headerSize + cameraSize)
        return truncated;

    const unsigned char* trailer = bytes + size - cameraSize;
    version = fileVersion;
    bodyOffset = headerSize;
    // Example: a 40-byte file gives bodyOffset 7 and bodySize 9.
    bodySize = size - headerSize - cameraSize;
    camera.scrollX = doubleAt(trailer);
    camera.scrollY = doubleAt(trailer + 8);
    camera.zoom = doubleAt(trailer + 16);
    return opened;
}

bool EdScoreFile::writeFile(const BcString& path, const unsigned char* bytes, int size)
{
    // Negative sizes are refused before the cast to size_t.
    if (path.isEmpty() || size < 0 || (size > 0 && !bytes))
        return false;
    return BcOutputFile::write(path, bytes, static_cast<size_t>(size));
}

bool EdScoreFile::readFile(const BcString& path, BcArray<unsigned char>& bytes)
{
    return BcInputFile::readAll(path, maxFileSize, bytes);
}
