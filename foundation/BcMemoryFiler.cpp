#include "foundation/BcMemoryFiler.h"

#include "foundation/BcString.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// Texts are converted on the stack this many UTF-16 units at a time as
// they are written.
static constexpr int shortString = 64;

BcMemoryFiler::BcMemoryFiler(int version) : formatVersion(version) {}

[[gnu::noinline]] bool BcMemoryFiler::putValueSlow(unsigned long long bits, int n)
{
    unsigned char bytes[8];
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return put(bytes, n);
}

void BcMemoryFiler::setSizeLimit(int bytes)
{
    sizeLimit = bytes < 0 ? 0 : bytes > maxSize ? maxSize : bytes;
    fitBlockToLimit();
}

void BcMemoryFiler::fitBlockToLimit()
{
    if (data.capacity() > sizeLimit)
        data.setCapacity(std::max(sizeLimit, data.count()));
}

bool BcMemoryFiler::put(const unsigned char* in, int n)
{
    if (n > 0 && n <= sizeLimit - offset) {
        if (unsigned char* at = putAt(n)) {
            std::memcpy(at, in, size_t(n));
            return true;
        }
    }
    return putSlow(in, n);
}

[[gnu::noinline]] bool BcMemoryFiler::putSlow(const unsigned char* in, int n)
{
    if (n <= 0)
        return true;
    long long needed = (long long)offset + n;
    if (offset < 0 || needed > sizeLimit)
        return refuseWrite();
    if (needed > data.capacity()) {
        // Whole steps of 1024, but at least doubling, so that a large
        // snapshot is not copied once per kilobyte.
        const long long step = data.growBy();
        long long grown = (needed + step - 1) / step * step;
        long long doubled = 2LL * data.capacity();
        long long capacity = grown > doubled ? grown : doubled;
        if (capacity > sizeLimit)
            capacity = sizeLimit;
        data.setCapacity(int(capacity));
    }
    // Bytes between the data's end and the position stay as the buffer has them.
    if (offset > data.count())
        data.setSize(offset);
    std::memcpy(data.data() + offset, in, size_t(n));
    offset += n;
    data.setSize(offset);
    return true;
}

bool BcMemoryFiler::refuseWrite()
{
    ok = 0;
    // No later write fits: the data ends where the failed one began, and
    // the position stands past it, where only the checked writes go (the
    // block is not made smaller: near the limit that would need as much
    // memory again).
    if (offset >= 0 && offset < sizeLimit)
        sizeLimit = offset;
    if (offset >= 0 && offset == data.count())
        ++offset;
    return false;
}

bool BcMemoryFiler::readDouble(double& value)
{
    const unsigned char* at = takeAt(8);
    if (!at)
        return false;
    const uint64_t bits = loadBytes<8>(at);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool BcMemoryFiler::readString(BcString& value)
{
    if (offset < 0 || offset > data.count()) {
        ok = 0;
        return false;
    }
    const unsigned char* start = data.data() + offset;
    const int available = (data.count() - offset) / 2;
    // The terminator is looked for four units at a time: a group of eight
    // bytes holds a zero unit when a unit borrows from its top bit as one is
    // taken from each.
    constexpr uint64_t lowBits = 0x0001000100010001ull;
    constexpr uint64_t highBits = 0x8000800080008000ull;
    int length = 0;
    while (available - length >= 4) {
        const uint64_t group = loadBytes<8>(start + 2 * length);
        if (((group - lowBits) & ~group & highBits) != 0)
            break;
        length += 4;
    }
    while (length < available && (start[2 * length] | start[2 * length + 1]) != 0)
        ++length;
    if (length == available) {
        ok = 0;
        return false;
    }
    if (length == 0) {
        // No block for an empty text, as a new string has none.
        if (!value.isEmpty())
            value = BcString();
    } else {
        // The units go straight into the string's own block.
        char16_t* units = value.unitsToFill(length);
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            std::memcpy(units, start, 2 * size_t(length));
        } else {
            for (int i = 0; i < length; ++i)
                units[i] = char16_t(start[2 * i] | (start[2 * i + 1] << 8));
        }
    }
    offset += 2 * length + 2;
    return true;
}

bool BcMemoryFiler::writeDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return putValue<8>(bits);
}

bool BcMemoryFiler::writeString(const BcString& value)
{
    const char16_t* units = value.chars();
    const int length = value.length();
    if ((long long)offset + 2LL * length + 2 > sizeLimit)
        return refuseWrite();
    static const unsigned char terminator[2] = {0, 0};
    if constexpr (std::endian::native == std::endian::little) {
        // The units are stored as the file has them.
        if (length > 0 && !put(reinterpret_cast<const unsigned char*>(units), 2 * length))
            return false;
        return put(terminator, 2);
    }
    // Elsewhere they go in pieces through a buffer on the stack, the
    // terminator with the last: a long text (a lyric line of a long score)
    // allocates nothing.
    unsigned char bytes[2 * shortString + 2];
    int from = 0;
    for (;;) {
        const int piece = std::min(length - from, shortString);
        for (int i = 0; i < piece; ++i) {
            bytes[2 * i] = (unsigned char)(units[from + i] & 0xFF);
            bytes[2 * i + 1] = (unsigned char)(units[from + i] >> 8);
        }
        from += piece;
        int size = 2 * piece;
        if (from == length) {
            bytes[size++] = 0;
            bytes[size++] = 0;
        }
        if (!put(bytes, size))
            return false;
        if (from == length)
            return true;
    }
}

bool BcMemoryFiler::isAtEnd()
{
    return offset >= data.count();
}

void BcMemoryFiler::rewind()
{
    offset = 0;
}

bool BcMemoryFiler::writeFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return writeInt(int(bits));
}

bool BcMemoryFiler::writeBytes(const unsigned char* bytes, int count)
{
    if (!bytes || count <= 0)
        return true;
    return put(bytes, count);
}
