#pragma once

#include "foundation/BcNumberText.h"
#include "foundation/BcString.h"
#include "foundation/BcXmlFiler.h"

#include <tinyxml.h>

#include <cstring>

// What the MusicXML importer's readers share to walk the filer's current
// element: its children in document order, compared by exact name.

inline bool ieIsNamed(const TiXmlElement* element, const char* name)
{
    return std::strcmp(element->Value(), name) == 0;
}

// The text of the element's first child, as the parser delivers it; false
// when that child is not text.
inline bool ieFirstText(const TiXmlElement* element, BcString& out)
{
    const TiXmlNode* first = element->FirstChild();
    if (!first || !first->ToText())
        return false;
    out = BcString(first->Value());
    return true;
}

// Calls read(child) for every child element of the filer's current element,
// with the child as the current element, and returns the cursor to the
// parent after each; stops early when read answers false.
template <typename Read>
void ieForEachChild(BcXmlFiler& filer, Read read)
{
    TiXmlElement* parent = filer.current;
    if (!parent)
        return;
    for (TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        filer.current = child;
        const bool goOn = read(child);
        filer.current = parent;
        if (!goOn)
            return;
    }
}

// The attribute of the filer's current element, compared exactly.
inline bool ieAttributeIs(const BcXmlFiler& filer, const char* name, const char* value)
{
    const char* found = filer.current ? filer.current->Attribute(name) : nullptr;
    return found && std::strcmp(found, value) == 0;
}

inline bool ieReadNumber(const BcString& text, int& out)
{
    return BcNumberText::readInteger(text, out);
}

inline bool ieReadNumber(const BcString& text, double& out)
{
    return BcNumberText::readDecimal(text, out);
}

// A number of the filer's current element, whole or decimal as out is: the
// text of its child element of that name, or its attribute. False, with out
// untouched, when that is missing or is no number (BcNumberText): the
// readers treat the two alike.
template <typename Number>
bool ieElementNumber(const BcXmlFiler& filer, const char* name, Number& out)
{
    BcString text;
    return filer.getElementText(BcString(name), text) && ieReadNumber(text, out);
}

template <typename Number>
bool ieAttributeNumber(const BcXmlFiler& filer, const char* name, Number& out)
{
    BcString text;
    return filer.getAttribute(BcString(name), text) && ieReadNumber(text, out);
}
