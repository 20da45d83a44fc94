/*
 * Test helpers that turn an element's serialized record into a byte vector and back. recordOf
 * writes with a memory filer, and readRecord loads bytes into a memory filer of a chosen version
 * and reads from there. The forwarded variants route the same calls through ForwardingFiler, so
 * the generic BcFiler path is exercised as well. RecordBuilder writes values one at a time to
 * build records by hand.
 */
#pragma once

#include "foundation/BcMemoryFiler.h"
#include "model/MnElement.h"

#include <vector>

// A standard vector, so that records can be compared with EXPECT_EQ and printed on failure.
typedef std::vector<unsigned char> Bytes;

inline Bytes bytesOf(const BcMemoryFiler& filer)
{
    const BcArray<unsigned char>& bytes = filer.bytes();
    // Copies exactly count() bytes, starting at the filer's data.
    return Bytes(bytes.data(), bytes.data() + bytes.count());
}

inline void fillFiler(BcMemoryFiler& filer, const Bytes& data)
{
    // The filer's buffer is resized to the input and filled byte by byte; the rewind afterwards
    // makes the next read start at the first byte.
    filer.bytes().setSize(int(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        filer.bytes()[int(i)] = data[i];
    filer.rewind();
}

// The record an element writes at the current version.
inline Bytes recordOf(const MnElement& element)
{
    BcMemoryFiler filer;
    element.write(filer);
    return bytesOf(filer);
}

// Reads a record of the given version into the element; answers the reader's result.
inline bool readRecord(MnElement& element, const Bytes& data, int version = BcMemoryFiler::currentVersion)
{
    // The filer is given the version so that the reader sees that version while parsing older
    // layouts.
    BcMemoryFiler filer(version);
    fillFiler(filer, data);
    return element.read(filer);
}

// A filer of another kind than BcMemoryFiler, which hands every call to one:
// readers that take a faster way through a BcMemoryFiler are tried on the
// general way through it.
class ForwardingFiler : public BcFiler
{
public:
    // Holds only a reference, so the memory filer must outlive this object.
    explicit ForwardingFiler(BcMemoryFiler& to) : to(to) {}
    int version() override { return to.version(); }
    bool isOk() override { return to.isOk(); }
    bool readByte(unsigned char& value) override { return to.readByte(value); }
    bool readBool(bool& value) override { return to.readBool(value); }
    bool readByteAndFlag(char& value, bool& flag) override { return to.readByteAndFlag(value, flag); }
    bool readChar(char& value) override { return to.readChar(value); }
    bool readShort(short& value) override { return to.readShort(value); }
    bool readInt(int& value) override { return to.readInt(value); }
    bool readDouble(double& value) override { return to.readDouble(value); }
    bool readString(BcString& value) override { return to.readString(value); }
    bool writeByte(unsigned char value) override { return to.writeByte(value); }
    bool writeBool(bool value) override { return to.writeBool(value); }
    bool writeByteAndFlag(char value, bool flag) override { return to.writeByteAndFlag(value, flag); }
    bool writeChar(char value) override { return to.writeChar(value); }
    bool writeShort(short value) override { return to.writeShort(value); }
    bool writeInt(int value) override { return to.writeInt(value); }
    bool writeDouble(double value) override { return to.writeDouble(value); }
    bool writeString(const BcString& value) override { return to.writeString(value); }
    bool isAtEnd() override { return to.isAtEnd(); }
    void rewind() override { to.rewind(); }
    bool writeFloat(float value) override { return to.writeFloat(value); }
    bool writeBytes(const unsigned char* bytes, int count) override { return to.writeBytes(bytes, count); }

private:
    BcMemoryFiler& to;
};

// readRecord through a ForwardingFiler.
inline bool readRecordForwarded(MnElement& element, const Bytes& data, int version = BcMemoryFiler::currentVersion)
{
    BcMemoryFiler filer(version);
    fillFiler(filer, data);
    ForwardingFiler forwarding(filer);
    // Every read goes through BcFiler's virtual interface, never through the BcMemoryFiler type
    // itself.
    return element.read(forwarding);
}

// recordOf through a ForwardingFiler.
inline Bytes recordOfForwarded(const MnElement& element)
{
    BcMemoryFiler filer;
    ForwardingFiler forwarding(filer);
    element.write(forwarding);
    return bytesOf(filer);
}

// Builds hand-made records of older versions value by value.
class RecordBuilder
{
public:
    // Each value is written straight to a memory filer created with the given version.
    explicit RecordBuilder(int version = BcMemoryFiler::currentVersion) : filer(version) {}
    RecordBuilder& byte(unsigned char v) { filer.writeByte(v); return *this; }
    RecordBuilder& boolean(bool v) { filer.writeBool(v); return *this; }
    RecordBuilder& character(int v) { filer.writeChar(char(v)); return *this; }
    RecordBuilder& byteAndFlag(int v, bool flag) { filer.writeByteAndFlag(char(v), flag); return *this; }
    RecordBuilder& shortValue(int v) { filer.writeShort(short(v)); return *this; }
    RecordBuilder& integer(int v) { filer.writeInt(v); return *this; }
    RecordBuilder& real(double v) { filer.writeDouble(v); return *this; }
    RecordBuilder& string(const char* utf8) { filer.writeString(BcString(utf8)); return *this; }
    // Appends the element's record as the current code writes it, so that a hand-made record can
    // embed a child's record.
    RecordBuilder& record(const MnElement& element) { element.write(filer); return *this; }
    RecordBuilder& bytes(const Bytes& data)
    {
        // An empty vector is skipped, so writeBytes is never called with a count of zero or with
        // the vector's data pointer when it holds nothing.
        if (!data.empty())
            filer.writeBytes(data.data(), int(data.size()));
        return *this;
    }
    // Returns a copy of everything written so far; the builder can keep being used afterwards.
    Bytes done() const { return bytesOf(filer); }

private:
    BcMemoryFiler filer;
};
