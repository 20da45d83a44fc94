/*
 * Builds an XML document's text in one string as calls arrive, keeping only a stack of the open
 * elements, their names packed in one string, and the offsets of the attributes of the start tag
 * still open. openElement leaves its start tag unfinished so setAttribute can add to it. The first
 * content closes the tag with '>' through beginContent, and closeElement then writes a
 * self-closing, one-line or indented end tag for what the element got. Every name and value passes
 * through appendEscaped, which first turns characters XML cannot hold into spaces, and calls out
 * of order go through refuse, which marks the stream misused.
 */
#include "foundation/BcXmlStream.h"

#include <cstdio>
#include <cstring>

bool BcXmlStream::refuse()
{
    // The flag stays set for the stream's life; nothing here resets it, clearWritten included.
    wasMisused = true;
    return false;
}

void BcXmlStream::appendIndent(size_t depth)
{
    // A depth of 2 gives eight spaces.
    for (size_t i = 0; i < depth; ++i)
        text.append("    ", 4);
}

namespace
{
// The bytes of the character at raw that XML 1.0 cannot hold, 0 for one it
// can.
size_t nonXmlLength(const char* raw)
{
    const unsigned char c = static_cast<unsigned char>(raw[0]);
    // Control characters are one byte each in UTF-8, and only tab, line feed and carriage return
    // pass.
    if (c < 32)
        return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
    if (c == 0xEF && static_cast<unsigned char>(raw[1]) == 0xBF &&
        (static_cast<unsigned char>(raw[2]) == 0xBE || static_cast<unsigned char>(raw[2]) == 0xBF))
        return 3;
    // Everything else is kept, bytes that are not valid UTF-8 included; raw[1] and raw[2] are read
    // only after a 0xEF lead, and the && stops at a zero byte, so the read never passes the
    // string's end.
    return 0;
}
} // namespace

bool BcXmlStream::holdsNonXmlCharacter(const char* raw)
{
    // A null string holds nothing, so the answer is false.
    for (const char* p = raw; p && *p; ++p) {
        if (nonXmlLength(p) > 0)
            return true;
    }
    return false;
}

std::string BcXmlStream::withXmlCharacters(const char* raw)
{
    std::string kept;
    if (!raw)
        return kept;
    // Each foreign character becomes one space whatever its byte length: EF BF BF becomes a single
    // space.
    for (const char* p = raw; *p;) {
        const size_t foreign = nonXmlLength(p);
        if (foreign == 0) {
            kept += *p++;
            continue;
        }
        kept += ' ';
        p += foreign;
    }
    return kept;
}

// TinyXML's escapes: the five markup characters by name (an "&" always, even
// one that starts a reference) and tab, line feed and carriage return as
// hexadecimal references; the characters XML cannot hold as spaces.
void BcXmlStream::appendEscaped(const char* raw)
{
    if (!raw)
        return;
    std::string kept;
    // The copy is made only when needed, and kept must outlive every use of raw below, since raw
    // then points into it.
    if (holdsNonXmlCharacter(raw)) {
        kept = withXmlCharacters(raw);
        raw = kept.c_str();
    }
    const size_t length = std::strlen(raw);
    size_t i = 0;
    // A run of plain characters is appended in one call; the loop then escapes the one character
    // that ended the run.
    while (i < length) {
        size_t plain = i;
        while (plain < length) {
            const unsigned char c = static_cast<unsigned char>(raw[plain]);
            // Bytes from 0x80 up count as plain, so UTF-8 sequences pass through unchanged.
            if (c < 32 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
                break;
            ++plain;
        }
        text.append(raw + i, plain - i);
        i = plain;
        if (i >= length)
            break;
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        switch (c) {
        case '&':
            text.append("&amp;");
            break;
        case '<':
            text.append("&lt;");
            break;
        case '>':
            text.append("&gt;");
            break;
        case '"':
            text.append("&quot;");
            break;
        case '\'':
            text.append("&apos;");
            break;
        default: {
            char reference[8];
            // After the filtering only tab, line feed and carriage return reach here: a tab
            // becomes &#x09;, six characters, which fit the eight-byte buffer with its zero.
            std::snprintf(reference, sizeof reference, "&#x%02X;", unsigned(c));
            text.append(reference);
            break;
        }
        }
        ++i;
    }
}

bool BcXmlStream::addDeclaration(const char* version, const char* encoding)
{
    // A declaration inside an element breaks the order and is refused.
    if (!open.empty())
        return refuse();
    text.append("<?xml ");
    // With version 1.0 and encoding UTF-8 the line is <?xml version="1.0" encoding="UTF-8" ?>; a
    // null or empty value is left out.
    if (version && version[0])
        text.append("version=\"").append(version).append("\" ");
    if (encoding && encoding[0])
        text.append("encoding=\"").append(encoding).append("\" ");
    text.append("?>\n");
    return true;
}

bool BcXmlStream::beginContent(Content kind)
{
    // Top-level content has no element to go in: false, without marking misuse.
    if (open.empty())
        return false;
    OpenElement& element = open.back();
    if (element.content == Content::nothing) {
        text += '>';
        attributes.clear();
        element.content = kind;
        // textAt is where the text starts, so a second setText can cut the string back to it.
        element.textAt = text.size();
        return true;
    }
    // Text is an element's only content: nothing goes beside it.
    return element.content == kind && kind == Content::children ? true : refuse();
}

bool BcXmlStream::openElement(const char* name)
{
    // A null or empty name is turned down without marking misuse.
    if (!name || !name[0])
        return false;
    if (!open.empty()) {
        // A child of an element that already holds text is refused inside beginContent.
        if (!beginContent(Content::children))
            return false;
        text += '\n';
        appendIndent(open.size());
    }
    text += '<';
    text.append(name);
    // The offset is taken before the name is appended, so nameAt points at the name's first byte;
    // textAt is filled in later by beginContent.
    open.push_back({names.size(), 0, Content::nothing});
    names.append(name);
    names += '\0';
    // A new start tag has none of the previous tag's attributes.
    attributes.clear();
    return true;
}

bool BcXmlStream::setAttribute(const char* name, const char* value)
{
    if (open.empty() || !name || !name[0])
        return false;
    // Once content has begun the start tag is closed with '>', so no attribute can go in.
    if (open.back().content != Content::nothing)
        return refuse();
    if (!value)
        value = "";
    const size_t start = text.size();
    text += ' ';
    appendEscaped(name);
    const size_t nameEnd = text.size();
    // appendEscaped escapes both quote characters anyway; this only picks the delimiter.
    const char quote = std::strchr(value, '"') ? '\'' : '"';
    text += '=';
    text += quote;
    appendEscaped(value);
    text += quote;

    // The compared span is the space plus the escaped name, so names such as a and ab already
    // differ by length before memcmp.
    const size_t nameLength = nameEnd - start;
    for (size_t a = 0; a < attributes.size(); ++a) {
        Attribute& earlier = attributes[a];
        if (earlier.nameEnd - earlier.start != nameLength ||
            std::memcmp(text.data() + earlier.start, text.data() + start, nameLength) != 0)
            continue;
        // A name set again keeps its place with the new value.
        const std::string replacement = text.substr(start);
        // With a="1" b="2" written, setting a to 10 takes the new ' a="10"' (7 bytes) off the end,
        // puts it over ' a="1"' (6 bytes) and moves b's offsets on by one; a shorter value moves
        // them back through unsigned wraparound.
        text.resize(start);
        text.replace(earlier.start, earlier.end - earlier.start, replacement);
        const size_t oldLength = earlier.end - earlier.start;
        earlier.end = earlier.start + replacement.size();
        for (size_t later = a + 1; later < attributes.size(); ++later) {
            attributes[later].start = attributes[later].start + replacement.size() - oldLength;
            attributes[later].nameEnd = attributes[later].nameEnd + replacement.size() - oldLength;
            attributes[later].end = attributes[later].end + replacement.size() - oldLength;
        }
        return true;
    }
    // A new name is recorded so a later call with the same name can find it.
    attributes.push_back({start, nameEnd, text.size()});
    return true;
}

bool BcXmlStream::setText(const char* value)
{
    if (open.empty())
        return false;
    OpenElement& element = open.back();
    // A second setText drops the earlier text instead of appending to it.
    if (element.content == Content::text)
        text.resize(element.textAt);
    else if (!beginContent(Content::text))
        return false;
    appendEscaped(value);
    return true;
}

bool BcXmlStream::addTextElement(const char* name, const char* value)
{
    if (open.empty() || !name || !name[0])
        return false;
    if (!openElement(name))
        return false;
    // setText cannot fail here, since the element was just opened with no content.
    setText(value);
    closeElement();
    return true;
}

bool BcXmlStream::closeElement()
{
    if (open.empty())
        return false;
    // Copied before pop_back, and name is used before names shrinks, so it points at live bytes.
    const OpenElement element = open.back();
    const char* name = names.c_str() + element.nameAt;
    switch (element.content) {
    case Content::nothing:
        text.append(" />");
        break;
    case Content::text:
        text.append("</").append(name).append(">");
        break;
    case Content::children:
        // The end tag of an element with children goes on its own line at the element's own
        // indent, one level less than its children's.
        text += '\n';
        appendIndent(open.size() - 1);
        text.append("</").append(name).append(">");
        break;
    }
    names.resize(element.nameAt);
    open.pop_back();
    attributes.clear();
    // Each top-level node ends its line.
    if (open.empty())
        text += '\n';
    return true;
}

void BcXmlStream::closeAll()
{
    // Ends when closeElement finds nothing open.
    while (closeElement()) {
    }
}

bool BcXmlStream::clearWritten()
{
    // Only settled text is cleared: an open start tag or replaceable text is still reached through
    // offsets into text, which clearing would break.
    if (!isSettled())
        return false;
    text.clear();
    return true;
}
