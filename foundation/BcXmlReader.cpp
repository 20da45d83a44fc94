#include "foundation/BcXmlReader.h"

#include "foundation/BcInputFile.h"
#include "foundation/BcXmlFiler.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <unistd.h>

namespace
{
// The memory the reader takes from the heap at a time.
constexpr size_t blockSize = 64 * 1024;
// How much of a file is read at a time for left-out content: a few dozen
// measures of a score.
constexpr size_t readAheadSize = 64 * 1024;
constexpr unsigned long highestCodePoint = 0x10FFFF;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

char* skipSpace(char* p)
{
    while (isSpace(*p))
        ++p;
    return p;
}

bool startsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Past the first occurrence of end; null when there is none.
char* skipPast(char* p, const char* end)
{
    char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : nullptr;
}

char* putUtf8(char* w, unsigned long code)
{
    if (code < 0x80) {
        *w++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *w++ = static_cast<char>(0xC0 | (code >> 6));
        *w++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *w++ = static_cast<char>(0xE0 | (code >> 12));
        *w++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | (code >> 18));
        *w++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return w;
}

// The encodings of a document's text other than UTF-8 that the reader
// turns into UTF-8 before it parses.
enum class TextEncoding
{
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian,
    Latin1,
    Windows1252,
};

bool hasPrefix(const char* text, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(text, prefix, length) == 0;
}

// Whether the XML declaration at the text's start names the encoding, in
// any case of letters.
bool declaresEncoding(const char* text, size_t size, const char* name)
{
    if (!hasPrefix(text, size, "<?xml", 5))
        return false;
    const char* end = static_cast<const char*>(std::memchr(text, '>', std::min<size_t>(size, 256)));
    if (!end)
        return false;
    const std::string declaration(text, end);
    const size_t at = declaration.find("encoding");
    if (at == std::string::npos)
        return false;
    const size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string::npos)
        return false;
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string::npos)
        return false;
    const std::string value = declaration.substr(open + 1, close - open - 1);
    const size_t length = std::strlen(name);
    if (value.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != name[i])
            return false;
    }
    return true;
}

// The encoding of a document from its first bytes: a byte order mark, the
// first character "<" of a UTF-16 text without one, else the encoding its
// XML declaration names; UTF-8 for any other.
TextEncoding encodingOf(const char* text, size_t size)
{
    if (hasPrefix(text, size, "\xFF\xFE", 2) || hasPrefix(text, size, "<\0?\0", 4))
        return TextEncoding::Utf16LittleEndian;
    if (hasPrefix(text, size, "\xFE\xFF", 2) || hasPrefix(text, size, "\0<\0?", 4))
        return TextEncoding::Utf16BigEndian;
    static const char* const latin1Names[] = {"iso-8859-1", "iso_8859-1", "latin1"};
    for (const char* name : latin1Names) {
        if (declaresEncoding(text, size, name))
            return TextEncoding::Latin1;
    }
    if (declaresEncoding(text, size, "windows-1252") || declaresEncoding(text, size, "cp1252"))
        return TextEncoding::Windows1252;
    return TextEncoding::Utf8;
}

// The text in UTF-8, ended by a zero byte, from its size bytes in the
// encoding; a byte order mark is left out. Stops at the first zero
// character, as the text ends there. False for a UTF-16 text of an odd size
// or with a surrogate that has no partner: it is not well-formed.
bool transcodeToUtf8(const char* from, size_t size, TextEncoding encoding, std::unique_ptr<char[]>& to,
                     size_t& length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(from);
    if (encoding == TextEncoding::Latin1 || encoding == TextEncoding::Windows1252) {
        // Where windows-1252 differs from ISO-8859-1: 0x80..0x9F; 0 for a
        // byte it leaves unused, read as ISO-8859-1 reads it.
        static const unsigned short windows1252[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        // Each byte is one character, of three bytes at most in UTF-8.
        to.reset(new (std::nothrow) char[3 * size + 1]);
        if (!to)
            return false;
        char* w = to.get();
        for (size_t i = 0; i < size && bytes[i] != 0; ++i) {
            const unsigned long byte = bytes[i];
            const bool remapped = encoding == TextEncoding::Windows1252 && byte >= 0x80 && byte <= 0x9F &&
                                  windows1252[byte - 0x80] != 0;
            w = putUtf8(w, remapped ? windows1252[byte - 0x80] : byte);
        }
        *w = '\0';
        length = static_cast<size_t>(w - to.get());
        return true;
    }
    if (size % 2 != 0)
        return false;
    const bool little = encoding == TextEncoding::Utf16LittleEndian;
    auto unit = [&](size_t i) -> unsigned long {
        return little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
    };
    // A unit of two bytes gives three bytes at most; a pair of four, four.
    to.reset(new (std::nothrow) char[size / 2 * 3 + 1]);
    if (!to)
        return false;
    char* w = to.get();
    size_t i = unit(0) == 0xFEFF ? 2 : 0;
    for (; i < size; i += 2) {
        unsigned long code = unit(i);
        if (code == 0)
            break;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 3 >= size)
                return false;
            const unsigned long low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        w = putUtf8(w, code);
    }
    *w = '\0';
    length = static_cast<size_t>(w - to.get());
    return true;
}

// Decodes the reference that starts at r (at its "&") to w, and answers
// where the text goes on after it; null for a character reference that is
// malformed or names no character. An ampersand that starts none of the
// five predefined entities stays as it is, as lenient readers keep it.
// What is written is never longer than what is read, so the text can be
// decoded in place.
char* decodeReference(char* r, char*& w)
{
    if (r[1] == '#') {
        const bool hex = r[2] == 'x';
        char* q = r + (hex ? 3 : 2);
        const char* digits = q;
        unsigned long code = 0;
        for (;; ++q) {
            unsigned long digit = 0;
            if (*q >= '0' && *q <= '9')
                digit = static_cast<unsigned long>(*q - '0');
            else if (hex && *q >= 'a' && *q <= 'f')
                digit = static_cast<unsigned long>(*q - 'a' + 10);
            else if (hex && *q >= 'A' && *q <= 'F')
                digit = static_cast<unsigned long>(*q - 'A' + 10);
            else
                break;
            code = code * (hex ? 16 : 10) + digit;
            if (code > highestCodePoint)
                return nullptr;
        }
        if (q == digits || *q != ';' || code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return nullptr;
        w = putUtf8(w, code);
        return q + 1;
    }
    static const struct
    {
        const char* name;
        size_t length;
        char character;
    } entities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    for (const auto& entity : entities) {
        if (std::strncmp(r, entity.name, entity.length) == 0) {
            *w++ = entity.character;
            return r + entity.length;
        }
    }
    *w++ = '&';
    return r + 1;
}

// Reads character data from p up to the next "<" or the end of the text,
// decoded and condensed in place: white space trimmed at both ends and each
// run inside made one blank. end receives the end of what was kept; the
// answer is where the reading stopped, null for a malformed reference.
char* readText(char* p, char*& end)
{
    char* const start = p;
    char* w = p;
    bool space = false;
    while (*p && *p != '<') {
        if (isSpace(*p)) {
            space = true;
            ++p;
            continue;
        }
        if (space && w > start)
            *w++ = ' ';
        space = false;
        if (*p == '&') {
            p = decodeReference(p, w);
            if (!p)
                return nullptr;
        } else {
            *w++ = *p++;
        }
    }
    end = w;
    return p;
}

// Makes each line end from p to end one line feed, in place: a carriage
// return, with the line feed that follows it if there is one. Answers the
// new end. Elsewhere line ends are white space like a line feed.
char* joinLineEnds(char* p, char* end)
{
    char* w = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!w)
        return end;
    for (p = w; p < end; ++p) {
        if (*p != '\r') {
            *w++ = *p;
            continue;
        }
        *w++ = '\n';
        if (p + 1 < end && p[1] == '\n')
            ++p;
    }
    return w;
}

// Reads a quoted attribute value from p (behind its opening quote), decoded
// in place, its line ends made line feeds, and ended with a zero byte;
// answers where the text goes on behind the closing quote, null when it is
// missing or a reference is malformed.
char* readQuoted(char* p, char quote)
{
    char* w = p;
    while (*p != quote) {
        if (!*p)
            return nullptr;
        if (*p == '&') {
            p = decodeReference(p, w);
            if (!p)
                return nullptr;
        } else if (*p == '\r') {
            *w++ = '\n';
            p += p[1] == '\n' ? 2 : 1;
        } else {
            *w++ = *p++;
        }
    }
    *w = '\0';
    return p + 1;
}
} // namespace

// Parses elements in place in a text that ends with a zero byte. Names and
// values are ended with zero bytes written over the markup behind them once
// that markup is read.
class BcXmlReader::Parser
{
public:
    Parser(BcXmlReader& reader, const char* deferredName, int deferredDepth)
        : reader(reader), deferredName(deferredName), deferredDepth(deferredDepth)
    {
    }

    // The element whose start tag begins at p (p[1] being its name's first
    // character; p[0] may be overwritten already). Answers where the text
    // goes on behind it, null when it is not well-formed.
    char* element(char* p, BcXmlElement* parent, int depth, BcXmlElement*& made)
    {
        if (depth > maxNesting || !isNameStart(p[1]))
            return nullptr;
        char* const name = p + 1;
        char* q = name;
        while (isNameChar(*q))
            ++q;
        auto* element = new (reader.allocate(sizeof(BcXmlElement))) BcXmlElement();
        element->elementName = name;
        element->parentElement = parent;
        element->depth = depth;
        made = element;
        const BcXmlElement::Attribute** lastAttribute = &element->attributes;
        // The name or unquoted value that ends where the markup goes on.
        char* pendingEnd = q;
        bool closesItself = false;
        for (;;) {
            char* at = skipSpace(q);
            const char c = at[0];
            const char next = c ? at[1] : '\0';
            *pendingEnd = '\0';
            if (c == '/') {
                if (next != '>')
                    return nullptr;
                q = at + 2;
                closesItself = true;
                break;
            }
            if (c == '>') {
                q = at + 1;
                break;
            }
            if (!isNameStart(c))
                return nullptr;
            char* const attributeName = at;
            char* r = at;
            while (isNameChar(*r))
                ++r;
            char* const nameEnd = r;
            r = skipSpace(r);
            if (*r != '=')
                return nullptr;
            r = skipSpace(r + 1);
            char* value = nullptr;
            if (*r == '"' || *r == '\'') {
                value = r + 1;
                q = readQuoted(value, *r);
                if (!q)
                    return nullptr;
                pendingEnd = nameEnd;
            } else {
                // Unquoted, as lenient readers take it: up to white space or
                // the tag's end.
                value = r;
                while (*r && !isSpace(*r) && *r != '/' && *r != '>') {
                    if (*r == '"' || *r == '\'')
                        return nullptr;
                    ++r;
                }
                if (r == value)
                    return nullptr;
                q = r;
                pendingEnd = r;
            }
            *nameEnd = '\0';
            for (const BcXmlElement::Attribute* a = element->attributes; a; a = a->next) {
                if (std::strcmp(a->name, attributeName) == 0)
                    return nullptr;
            }
            auto* attribute = new (reader.allocate(sizeof(BcXmlElement::Attribute)))
                BcXmlElement::Attribute{attributeName, value, nullptr};
            *lastAttribute = attribute;
            lastAttribute = &attribute->next;
        }
        if (closesItself)
            return q;
        char* endTag = nullptr;
        if (deferredName && depth == deferredDepth && std::strcmp(name, deferredName) == 0) {
            endTag = skipContent(q, depth);
            if (!endTag)
                return nullptr;
            element->deferred = true;
            element->contentStart = static_cast<size_t>(q - reader.text.get());
            element->contentEnd = static_cast<size_t>(endTag - reader.text.get());
        } else {
            endTag = content(q, element, depth, false);
            if (!endTag)
                return nullptr;
        }
        // The end tag: "</" and the name, white space and ">" (endTag[0]
        // may be overwritten).
        const size_t nameLength = std::strlen(name);
        char* e = endTag + 2;
        if (std::strncmp(e, name, nameLength) != 0 || isNameChar(e[nameLength]))
            return nullptr;
        e = skipSpace(e + nameLength);
        return *e == '>' ? e + 1 : nullptr;
    }

    // The content of the element from p: its children and its leading text.
    // Answers the start of the end tag that follows it, or with wholeText the
    // end of the text, which must then hold no end tag; null when the
    // content is not well-formed.
    char* content(char* p, BcXmlElement* element, int depth, bool wholeText)
    {
        BcXmlElement* last = nullptr;
        for (;;) {
            if (!*p)
                return wholeText ? p : nullptr;
            if (*p != '<') {
                char* end = nullptr;
                char* const start = p;
                p = readText(p, end);
                if (!p)
                    return nullptr;
                const bool atEnd = *p == '\0';
                if (end > start) {
                    if (!element->leadingText && !element->firstChildElement)
                        element->leadingText = start;
                    // Perhaps over the "<" at p: from here on the markup is
                    // read from p[1].
                    *end = '\0';
                }
                if (atEnd)
                    return wholeText ? p : nullptr;
            }
            if (p[1] == '/')
                return wholeText ? nullptr : p;
            if (p[1] == '!' && startsWith(p + 1, "![CDATA[")) {
                char* const start = p + 9;
                char* const end = std::strstr(start, "]]>");
                if (!end)
                    return nullptr;
                if (end > start && !element->leadingText && !element->firstChildElement) {
                    element->leadingText = start;
                    *joinLineEnds(start, end) = '\0';
                }
                p = end + 3;
                continue;
            }
            if (p[1] == '!' || p[1] == '?') {
                p = skipMarkup(p);
                if (!p)
                    return nullptr;
                continue;
            }
            BcXmlElement* child = nullptr;
            p = this->element(p, element, depth + 1, child);
            if (!p)
                return nullptr;
            if (last)
                last->nextElement = child;
            else
                element->firstChildElement = child;
            last = child;
        }
    }

    // Steps over a comment, a processing instruction or a declaration (a
    // document type with its internal subset) that starts at p; null when it
    // does not end.
    static char* skipMarkup(char* p)
    {
        if (startsWith(p + 1, "!--"))
            return skipPast(p + 4, "-->");
        if (p[1] == '?')
            return skipPast(p + 2, "?>");
        if (startsWith(p + 1, "![CDATA["))
            return skipPast(p + 9, "]]>");
        int brackets = 0;
        char quote = 0;
        for (char* q = p + 2; *q; ++q) {
            if (quote) {
                if (*q == quote)
                    quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '[') {
                ++brackets;
            } else if (*q == ']') {
                --brackets;
            } else if (*q == '>' && brackets <= 0) {
                return q + 1;
            }
        }
        return nullptr;
    }

private:
    // Finds the end tag that closes the content starting at p, of an element
    // at the depth, without making anything of it: answers the "<" of that
    // end tag, null when there is none or the content nests too deep. Whether
    // the content is well-formed is left to its expansion.
    static char* skipContent(char* p, int depth)
    {
        int open = 0;
        for (;;) {
            // Loops rather than strchr: the spans between tags are short.
            while (*p && *p != '<')
                ++p;
            if (!*p)
                return nullptr;
            if (p[1] == '/') {
                if (open == 0)
                    return p;
                --open;
                while (*p && *p != '>')
                    ++p;
                if (!*p)
                    return nullptr;
                ++p;
                continue;
            }
            if (p[1] == '!' || p[1] == '?') {
                p = skipMarkup(p);
                if (!p)
                    return nullptr;
                continue;
            }
            char* q = p + 1;
            char quote = 0;
            for (; *q && (quote || *q != '>'); ++q) {
                if (quote) {
                    if (*q == quote)
                        quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                }
            }
            if (!*q || depth + open + 1 > maxNesting)
                return nullptr;
            if (q[-1] != '/')
                ++open;
            p = q + 1;
        }
    }

    BcXmlReader& reader;
    const char* deferredName;
    int deferredDepth;
};

BcXmlReader::BcXmlReader() = default;

BcXmlReader::~BcXmlReader()
{
    if (file >= 0)
        ::close(file);
}

void* BcXmlReader::allocate(size_t size, size_t alignment)
{
    for (;;) {
        const size_t at = (blockUsed + alignment - 1) & ~(alignment - 1);
        if (blockIndex < blocks.size() && at <= blocks[blockIndex].size && size <= blocks[blockIndex].size - at) {
            blockUsed = at + size;
            return blocks[blockIndex].bytes.get() + at;
        }
        if (blockIndex + 1 < blocks.size()) {
            ++blockIndex;
            blockUsed = 0;
            continue;
        }
        const size_t bytes = std::max(blockSize, size);
        blocks.push_back(Block{std::unique_ptr<char[]>(new char[bytes]), bytes});
        blockIndex = blocks.size() - 1;
        blockUsed = 0;
    }
}

void BcXmlReader::clear()
{
    release(Mark{0, 0});
    expansions.clear();
    rootElement = nullptr;
    current = nullptr;
    text.reset();
    textSize = 0;
    if (file >= 0)
        ::close(file);
    file = -1;
    windowLength = 0;
    deferredName.clear();
    deferredDepth = 0;
}

bool BcXmlReader::open(const BcString& path, const char* name, int depth)
{
    clear();
    long long size = 0;
    const int fd = BcInputFile::open(path, maxFileSize, size);
    if (fd < 0)
        return false;
    if (!BcInputFile::readAll(fd, size, text)) {
        ::close(fd);
        clear();
        return false;
    }
    // A text in another encoding is parsed from its UTF-8 form, which the
    // reader keeps: places in it are no places in the file.
    const TextEncoding encoding = encodingOf(text.get(), static_cast<size_t>(size));
    if (encoding != TextEncoding::Utf8) {
        ::close(fd);
        std::unique_ptr<char[]> utf8;
        size_t length = 0;
        if (!transcodeToUtf8(text.get(), static_cast<size_t>(size), encoding, utf8, length) ||
            length > static_cast<size_t>(maxFileSize)) {
            clear();
            return false;
        }
        text = std::move(utf8);
        if (parseText(length, name, depth))
            return true;
        clear();
        return false;
    }
    if (!parseText(static_cast<size_t>(size), name, depth)) {
        ::close(fd);
        clear();
        return false;
    }
    // Nothing points into the text from here on; left-out content is read
    // from the file, at the same places, since the text was parsed as it
    // stands.
    ownStrings();
    text.reset();
    textSize = 0;
    if (name)
        file = fd;
    else
        ::close(fd);
    return true;
}

bool BcXmlReader::parse(const char* bytes, size_t size, const char* name, int depth)
{
    clear();
    const TextEncoding encoding = size > 0 ? encodingOf(bytes, size) : TextEncoding::Utf8;
    if (encoding != TextEncoding::Utf8) {
        size_t length = 0;
        if (!transcodeToUtf8(bytes, size, encoding, text, length) || length > static_cast<size_t>(maxFileSize)) {
            clear();
            return false;
        }
        return parseText(length, name, depth);
    }
    const void* zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
    if (length > static_cast<size_t>(maxFileSize))
        return false;
    text.reset(new char[length + 1]);
    if (length > 0)
        std::memcpy(text.get(), bytes, length);
    text[length] = '\0';
    return parseText(length, name, depth);
}

bool BcXmlReader::parseText(size_t size, const char* name, int depth)
{
    // The text ends at its first zero byte. It is otherwise parsed as it
    // stands, so that places in it are places in the file: line ends are
    // made line feeds where they are kept, in attribute values and
    // character data.
    const void* zero = std::memchr(text.get(), 0, size);
    textSize = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.get()) : size;
    if (name) {
        deferredName = name;
        deferredDepth = depth;
    }
    Parser parser(*this, name ? deferredName.c_str() : nullptr, deferredDepth);
    char* p = text.get();
    if (startsWith(p, "\xEF\xBB\xBF"))
        p += 3;
    // One root element, with only comments, processing instructions and a
    // document type around it: anything else behind it is a file damaged
    // or cut together, whose root may have ended early.
    for (;;) {
        p = skipSpace(p);
        if (!*p)
            break;
        if (*p != '<' || (rootElement && p[1] != '!' && p[1] != '?')) {
            p = nullptr;
        } else if (p[1] == '!' || p[1] == '?') {
            p = Parser::skipMarkup(p);
        } else {
            BcXmlElement* made = nullptr;
            p = parser.element(p, nullptr, 1, made);
            rootElement = made;
        }
        if (!p) {
            clear();
            return false;
        }
    }
    if (!rootElement) {
        clear();
        return false;
    }
    return true;
}

void BcXmlReader::ownStrings()
{
    // Through the elements in document order; an element's names and values
    // are mostly those of the element before it of the same parent, and
    // share their copies.
    BcXmlElement* previous = nullptr;
    for (BcXmlElement* element = rootElement; element;) {
        element->elementName = ownString(element->elementName, previous ? previous->elementName : nullptr);
        const BcXmlElement::Attribute* same = previous ? previous->attributes : nullptr;
        for (const BcXmlElement::Attribute* a = element->attributes; a; a = a->next) {
            // Made by the reader, in its own memory.
            auto* attribute = const_cast<BcXmlElement::Attribute*>(a);
            attribute->name = ownString(a->name, same ? same->name : nullptr);
            attribute->value = ownString(a->value, same ? same->value : nullptr);
            same = same ? same->next : nullptr;
        }
        if (element->leadingText)
            element->leadingText = ownString(element->leadingText, nullptr);
        if (element->firstChildElement) {
            previous = nullptr;
            element = element->firstChildElement;
            continue;
        }
        while (element && !element->nextElement)
            element = element->parentElement;
        previous = element;
        element = element ? element->nextElement : nullptr;
    }
}

// The copy of the string in the blocks, or same when it is that string
// copied already.
const char* BcXmlReader::ownString(const char* string, const char* same)
{
    if (same && std::strcmp(string, same) == 0)
        return same;
    const size_t size = std::strlen(string) + 1;
    char* copy = static_cast<char*>(allocate(size, 1));
    std::memcpy(copy, string, size);
    return copy;
}

bool BcXmlReader::readContent(size_t start, size_t size, char* into)
{
    if (file < 0) {
        if (start > textSize || size > textSize - start)
            return false;
        std::memcpy(into, text.get() + start, size);
        return true;
    }
    const bool inWindow = windowLength > 0 && start >= windowStart &&
                          start - windowStart <= windowLength && size <= windowLength - (start - windowStart);
    if (!inWindow) {
        if (size > readAheadSize)
            return BcInputFile::readAt(file, static_cast<long long>(start), into, static_cast<long long>(size)) ==
                   static_cast<long long>(size);
        if (!window)
            window.reset(new char[readAheadSize]);
        windowLength = 0;
        const long long got = BcInputFile::readAt(file, static_cast<long long>(start), window.get(),
                                                  static_cast<long long>(readAheadSize));
        if (got < static_cast<long long>(size))
            return false;
        windowStart = start;
        windowLength = static_cast<size_t>(got);
    }
    std::memcpy(into, window.get() + (start - windowStart), size);
    return true;
}

bool BcXmlReader::expand(BcXmlElement* element)
{
    if (!element || !element->deferred || element->expanded)
        return true;
    const Mark before = mark();
    const size_t size = element->contentEnd - element->contentStart;
    char* copy = static_cast<char*>(allocate(size + 1, 1));
    if (!readContent(element->contentStart, size, copy)) {
        release(before);
        return false;
    }
    copy[size] = '\0';
    Parser parser(*this, nullptr, 0);
    if (!parser.content(copy, element, element->depth, true)) {
        element->firstChildElement = nullptr;
        element->leadingText = nullptr;
        release(before);
        return false;
    }
    element->expanded = true;
    expansions.push_back(Expansion{element, before});
    return true;
}

void BcXmlReader::collapse(BcXmlElement* element)
{
    for (size_t i = expansions.size(); i-- > 0;) {
        if (expansions[i].element != element)
            continue;
        // A cursor inside goes back to the element.
        for (const BcXmlElement* e = current; e; e = e->parentElement) {
            if (e == element) {
                current = element;
                break;
            }
        }
        for (size_t j = i; j < expansions.size(); ++j) {
            BcXmlElement* expanded = expansions[j].element;
            expanded->firstChildElement = nullptr;
            expanded->leadingText = nullptr;
            expanded->expanded = false;
        }
        release(expansions[i].before);
        expansions.resize(i);
        return;
    }
}

bool BcXmlReader::findElement(const char* name, int index)
{
    if (!current) {
        if (!rootElement || index != 0 || !rootElement->isNamed(name))
            return false;
        current = rootElement;
        return true;
    }
    BcXmlElement* found = current->firstChild(name);
    for (int i = 0; i < index && found; ++i)
        found = found->nextSibling(name);
    if (!found)
        return false;
    current = found;
    return true;
}

bool BcXmlReader::goToParent()
{
    if (!current)
        return false;
    current = current->parentElement;
    return current != nullptr;
}

const char* BcXmlReader::elementText(const char* name) const
{
    const BcXmlElement* element = current ? current->firstChild(name) : nullptr;
    return element ? element->text() : nullptr;
}

bool BcXmlReader::getElementText(const char* name, BcString& out) const
{
    const char* found = elementText(name);
    if (!found)
        return false;
    out = BcString(found);
    BcXmlFiler::decodeReferences(out);
    return true;
}

const char* BcXmlReader::attribute(const char* name) const
{
    return current ? current->attribute(name) : nullptr;
}

bool BcXmlReader::getAttribute(const char* name, BcString& out) const
{
    const char* found = attribute(name);
    if (!found)
        return false;
    out = BcString(found);
    return true;
}
