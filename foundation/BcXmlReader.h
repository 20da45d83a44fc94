#pragma once

#include "foundation/BcString.h"
#include "foundation/BcXmlElement.h"

#include <memory>
#include <string>
#include <vector>

// A read-only XML document with an element cursor, for readers of large
// files: the elements are made in blocks the reader owns, and names, values
// and texts are decoded where they stand in the text, so reading a file
// costs a few allocations rather than several per element. Text is read as
// UTF-8, unless it starts in UTF-16 (with or without a byte order mark) or
// its XML declaration names ISO-8859-1 or windows-1252: such a
// text is made UTF-8 first. A document that is not well-formed is refused
// whole.
//
// The content of the elements of one name at one depth (the measures of a
// score, say) can be left out until a reader asks for it with expand, and
// given back with collapse: the document then holds the elements of one
// such element at a time instead of the whole file's.
//
// A document opened from a file does not hold the file's text: once it is
// read, the names, values and texts of its elements are copied into the
// reader's blocks and the text is let go. The reader keeps the file open
// instead and reads left-out content from it when it is expanded, so a
// file renamed or removed after the open still expands. A document parsed
// from memory holds a copy of its text.
class BcXmlReader
{
public:
    BcXmlReader();
    ~BcXmlReader();
    BcXmlReader(const BcXmlReader&) = delete;
    BcXmlReader& operator=(const BcXmlReader&) = delete;

    // Texts end up in strings whose length is an int.
    static constexpr long long maxFileSize = 0x7FFFFFFF;
    // Elements nested deeper are refused; no document of the formats read
    // here comes near it.
    static constexpr int maxNesting = 256;

    // Replaces the document by the file's; false when the file cannot be
    // opened, is not a regular file, is larger than maxFileSize, has no root
    // element, nests elements deeper than maxNesting or is not well-formed
    // (text or elements behind the root element included; the five
    // predefined entities are the only ones, and an ampersand that starts
    // none of them is kept as it stands). Never blocks on a FIFO or a device.
    // The text ends at its first zero byte (character, in UTF-16); line ends
    // become line feeds. A text made UTF-8 is kept in memory, as by parse,
    // and the file is not kept open.
    // With a deferred name, the content of each element of that name at
    // that depth (the root is at depth 1) is left out until expand; such
    // content that is not well-formed fails its expansion instead of the
    // open. The cursor is at the document level. When content is left out,
    // the file stays open until the document is replaced or the reader is
    // destroyed.
    bool open(const BcString& path, const char* deferredName = nullptr, int deferredDepth = 0);
    // The same from the text, which ends at its size or its first zero byte,
    // whichever comes first.
    bool parse(const char* text, size_t size, const char* deferredName = nullptr, int deferredDepth = 0);

    BcXmlElement* root() const { return rootElement; }
    // Makes the children and text of an element whose content was left
    // out; true at once for any other element and for one expanded already.
    // False, leaving it empty, when that content is not well-formed or,
    // for a document opened from a file, cannot be read whole from it. A
    // file changed after the open gives what stood at that place when the
    // reader read it, under the same rules.
    bool expand(BcXmlElement* element);
    // Frees what expand made for the element, and what was expanded after
    // it; nothing happens to any other element.
    void collapse(BcXmlElement* element);

    // The index-th child element of that name becomes the cursor; at the
    // document level it is the root element (index 0 only).
    bool findElement(const char* name, int index);
    // Up one element; from the root element the cursor goes to the document
    // level and the answer is false.
    bool goToParent();
    // The text of the cursor's first child element of that name, as
    // BcXmlElement::text gives it; null when it has none.
    const char* elementText(const char* name) const;
    // The same with the numeric character references of BcXmlFiler's table
    // decoded as well (those written with an escaped ampersand); out is
    // unchanged when there is no such text.
    bool getElementText(const char* name, BcString& out) const;
    // Null, or false with out unchanged, when the cursor has no such
    // attribute.
    const char* attribute(const char* name) const;
    bool getAttribute(const char* name, BcString& out) const;

    // Null at the document level.
    BcXmlElement* current = nullptr;

private:
    class Parser;

    // Memory for elements, attributes and expanded content, handed out in
    // order and taken back to a mark.
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        size_t size;
    };
    struct Mark
    {
        size_t block;
        size_t used;
    };
    // Parses the size bytes of text as they stand, under the rules of parse;
    // a zero byte follows them.
    bool parseText(size_t size, const char* deferredName, int deferredDepth);
    // Copies the names, values and texts of the elements made so far into
    // the blocks, so that none points into the text any more.
    void ownStrings();
    const char* ownString(const char* string, const char* same);
    // The size bytes of the text from start, from the text or the file,
    // into the memory at into; false when the file cannot give them whole.
    bool readContent(size_t start, size_t size, char* into);
    void* allocate(size_t size, size_t alignment = 8);
    Mark mark() const { return Mark{blockIndex, blockUsed}; }
    void release(const Mark& to) { blockIndex = to.block, blockUsed = to.used; }
    void clear();

    std::vector<Block> blocks;
    size_t blockIndex = 0;
    size_t blockUsed = 0;
    // The document's text, decoded in place outside the deferred content,
    // and a zero byte; for a file, only while it is opened.
    std::unique_ptr<char[]> text;
    size_t textSize = 0;
    // The file the document was opened from, while its left-out content
    // may be read; -1 otherwise. Consecutive content is read from a window
    // of the file read ahead, since the elements are expanded in order.
    int file = -1;
    std::unique_ptr<char[]> window;
    size_t windowStart = 0;
    size_t windowLength = 0;
    std::string deferredName;
    int deferredDepth = 0;
    BcXmlElement* rootElement = nullptr;
    // The elements expanded, innermost last, with the memory mark that
    // frees what their expansion made.
    struct Expansion
    {
        BcXmlElement* element;
        Mark before;
    };
    std::vector<Expansion> expansions;
};
