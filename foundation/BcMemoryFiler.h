#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcFiler.h"

#include <cstdint>
#include <cstring>

// The filer over a growable byte buffer: values follow each other
// little-endian and unaligned, without tags. Owners fill bytes() directly
// before reading and take the written bytes from it afterwards.
class BcMemoryFiler final : public BcFiler
{
public:
    static constexpr int currentVersion = 5;

    explicit BcMemoryFiler(int version = currentVersion);

    int version() override;
    bool isOk() override;
    bool readByte(unsigned char& value) override;
    bool readBool(bool& value) override;
    bool readByteAndFlag(char& value, bool& flag) override;
    bool readChar(char& value) override;
    bool readShort(short& value) override;
    bool readInt(int& value) override;
    bool readDouble(double& value) override;
    // Fails, like any read past the end, when no terminator lies inside the data.
    bool readString(BcString& value) override;
    bool writeByte(unsigned char value) override;
    bool writeBool(bool value) override;
    bool writeByteAndFlag(char value, bool flag) override;
    bool writeChar(char value) override;
    bool writeShort(short value) override;
    bool writeInt(int value) override;
    bool writeDouble(double value) override;
    bool writeString(const BcString& value) override;
    bool isAtEnd() override;
    void rewind() override;
    bool writeFloat(float value) override;
    bool writeBytes(const unsigned char* bytes, int count) override;

    BcMemoryFiler* memoryFiler() override { return this; }

    BcArray<unsigned char>& bytes() { return data; }
    const BcArray<unsigned char>& bytes() const { return data; }
    int position() const { return offset; }

    // Where the records of a writer that marks them begin and end: while an
    // array is given, each mark() adds the position to it.
    void keepMarks(BcArray<int>* into) { marks = into; }
    bool keepsMarks() const { return marks != nullptr; }
    void mark()
    {
        if (marks)
            marks->add(offset);
    }
    // A writer that marks its records writes only their marks while this
    // is set: the caller keeps the records' bytes apart and puts them in
    // their places (an undo snapshot shares the records that an edit left
    // as they were).
    void leaveRecordsOut(bool leaveOut) { recordsLeftOut = leaveOut; }
    bool leavesRecordsOut() const { return recordsLeftOut; }
    // A writer of lines and lyric lines writes only their counts while this
    // is set: a caller that knows them unchanged (MnLineEdits) compares the
    // rest of what it wrote.
    void leaveLinesOut(bool leaveOut) { linesLeftOut = leaveOut; }
    bool leavesLinesOut() const { return linesLeftOut; }

    // The most bytes the data may hold: positions and sizes are ints, so
    // nothing past 2 GiB can be written (a few bytes less, so that a
    // position and the size of one value never pass the int range). A write
    // that would pass the limit writes nothing and fails the filer, and
    // every later write fails too, so that no record follows a gap. Tests
    // set a smaller limit.
    static constexpr int maxSize = 0x7FFFFFFF - 16;
    void setSizeLimit(int bytes);

    // Room for n bytes at the end, which the caller fills all of: a record
    // of many small values takes its room once instead of value by value.
    // Null, with nothing changed, where the block has no room for them as
    // it stands or the filer failed: the values then go one by one, which
    // grows the block or fails the filer as any write does.
    unsigned char* claim(int n)
    {
        if (n <= 0 || n > sizeLimit - offset)
            return nullptr;
        return putAt(n);
    }
    // The bytes that writeInt and writeByteAndFlag store, for a record
    // put into claimed room.
    static void storeInt(unsigned char* at, int value) { storeBytes<4>(at, uint32_t(value)); }
    static unsigned char byteAndFlag(char value, bool flag)
    {
        const unsigned char b = (unsigned char)value;
        return flag ? (unsigned char)(b | 0x80) : (unsigned char)(b & 0x7F);
    }

private:
    // The n bytes at the position, which moves past them; null, failing the
    // filer, when they are not all there.
    const unsigned char* takeAt(int n)
    {
        if (n < 0 || offset < 0 || offset > data.count() || n > data.count() - offset) {
            ok = 0;
            return nullptr;
        }
        const unsigned char* at = data.data() + offset;
        offset += n;
        return at;
    }
    // Where n bytes go when they go at the end and the block has room for
    // them, the position moved past them; else null, and nothing changed.
    // The block never holds more than the size limit, and n is no more than
    // a value's size or checked against the limit by the caller, so the sum
    // stays an int.
    unsigned char* putAt(int n)
    {
        if (offset != data.count() || !data.setSizeWithin(offset + n))
            return nullptr;
        unsigned char* at = data.data() + offset;
        offset += n;
        return at;
    }
    // Stores n bytes at the position; the data ends behind them. Fails only
    // when the data would pass the size limit.
    bool put(const unsigned char* in, int n);
    // put where putAt has no room.
    bool putSlow(const unsigned char* in, int n);
    // A write past the size limit: the filer fails and writes no more.
    bool refuseWrite();
    // Keeps the block within the size limit, and so every write that needs
    // no growth.
    void fitBlockToLimit();
    // Stores the n low bytes of bits, little-endian.
    template <int n>
    bool putValue(unsigned long long bits)
    {
        if (unsigned char* at = putAt(n)) {
            storeBytes<n>(at, bits);
            return true;
        }
        return putValueSlow(bits, n);
    }
    bool putValueSlow(unsigned long long bits, int n);
    // The little-endian bytes of a value of n bytes, and back.
    template <int n>
    static void storeBytes(unsigned char* at, uint64_t bits)
    {
        for (int i = 0; i < n; ++i)
            at[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    template <int n>
    static uint64_t loadBytes(const unsigned char* at)
    {
        uint64_t bits = 0;
        // On a little-endian host the bytes are the value's own: one load.
        // The byte loop is not always made one by the compiler, and a text's
        // terminator is looked for eight bytes at a time through here.
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            std::memcpy(&bits, at, n);
            return bits;
        }
        for (int i = n - 1; i >= 0; --i)
            bits = (bits << 8) | at[i];
        return bits;
    }

    int formatVersion;
    int ok = 1;
    BcArray<unsigned char> data{1024};
    int offset = 0;
    int sizeLimit = maxSize;
    BcArray<int>* marks = nullptr;
    bool recordsLeftOut = false;
    bool linesLeftOut = false;
};

// The reads and writes of a few bytes are defined here: a record read or
// written through a BcMemoryFiler (rather than a BcFiler) inlines them, and
// a score makes hundreds of thousands of them.

inline int BcMemoryFiler::version()
{
    return formatVersion;
}

inline bool BcMemoryFiler::isOk()
{
    return ok != 0;
}

inline bool BcMemoryFiler::readByte(unsigned char& value)
{
    const unsigned char* at = takeAt(1);
    if (!at)
        return false;
    value = *at;
    return true;
}

inline bool BcMemoryFiler::readBool(bool& value)
{
    const unsigned char* at = takeAt(1);
    if (!at)
        return false;
    value = *at != 0;
    return true;
}

inline bool BcMemoryFiler::readByteAndFlag(char& value, bool& flag)
{
    const unsigned char* at = takeAt(1);
    if (!at)
        return false;
    const unsigned char b = *at;
    // Bit 6 is copied into bit 7, so the value comes back as -64..63.
    value = char((b & 0x40) ? (b | 0x80) : (b & 0x7F));
    flag = (b & 0x80) != 0;
    return true;
}

inline bool BcMemoryFiler::readChar(char& value)
{
    const unsigned char* at = takeAt(1);
    if (!at)
        return false;
    value = char(*at);
    return true;
}

inline bool BcMemoryFiler::readShort(short& value)
{
    const unsigned char* at = takeAt(2);
    if (!at)
        return false;
    value = short(uint16_t(loadBytes<2>(at)));
    return true;
}

inline bool BcMemoryFiler::readInt(int& value)
{
    const unsigned char* at = takeAt(4);
    if (!at)
        return false;
    value = int(uint32_t(loadBytes<4>(at)));
    return true;
}

inline bool BcMemoryFiler::writeByte(unsigned char value)
{
    return putValue<1>(value);
}

inline bool BcMemoryFiler::writeBool(bool value)
{
    return writeByte(value ? 1 : 0);
}

inline bool BcMemoryFiler::writeByteAndFlag(char value, bool flag)
{
    return writeByte(byteAndFlag(value, flag));
}

inline bool BcMemoryFiler::writeChar(char value)
{
    return writeByte((unsigned char)value);
}

inline bool BcMemoryFiler::writeShort(short value)
{
    return putValue<2>(uint16_t(value));
}

inline bool BcMemoryFiler::writeInt(int value)
{
    return putValue<4>(uint32_t(value));
}
