#pragma once

#include <cstddef>
#include <cstring>

class BcXmlReader;

// An element of a document that a BcXmlReader holds: its name, attributes,
// child elements and leading text, all pointing into the reader's memory and
// valid as long as the reader holds the element (see BcXmlReader::collapse).
// Names and values are the document's UTF-8, with the XML references
// decoded.
class BcXmlElement
{
public:
    const char* name() const { return elementName; }
    bool isNamed(const char* wanted) const
    {
        // Most names differ in their first letter, which spares the call.
        return elementName[0] == wanted[0] && std::strcmp(elementName, wanted) == 0;
    }
    BcXmlElement* parent() const { return parentElement; }
    // The first child element, or the first one of that name.
    BcXmlElement* firstChild() const { return firstChildElement; }
    BcXmlElement* firstChild(const char* wanted) const;
    // The next element of the same parent, or the next one of that name.
    BcXmlElement* nextSibling() const { return nextElement; }
    BcXmlElement* nextSibling(const char* wanted) const;
    // Null when the element has no such attribute.
    const char* attribute(const char* wanted) const;
    // The text the content starts with (comments and processing
    // instructions aside), its white space condensed: trimmed at both
    // ends, each run inside made one blank. CDATA comes as it stands. Null
    // when the content starts with an element or holds no text.
    const char* text() const { return leadingText; }

    // One attribute, in document order.
    struct Attribute
    {
        const char* name;
        const char* value;
        const Attribute* next;
    };
    const Attribute* firstAttribute() const { return attributes; }

private:
    friend class BcXmlReader;

    const char* elementName = nullptr;
    const Attribute* attributes = nullptr;
    BcXmlElement* parentElement = nullptr;
    BcXmlElement* firstChildElement = nullptr;
    BcXmlElement* nextElement = nullptr;
    const char* leadingText = nullptr;
    // 1 for the root element.
    int depth = 0;
    // A deferred element's content, by its place in the reader's text; its
    // children and text are there only while it is expanded.
    bool deferred = false;
    bool expanded = false;
    size_t contentStart = 0;
    size_t contentEnd = 0;
};
