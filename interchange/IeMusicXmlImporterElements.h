#pragma once

#include "foundation/BcNumberText.h"
#include "foundation/BcString.h"
#include "foundation/BcXmlReader.h"

#include <cstring>

// What the MusicXML importer's reading steps share to walk the reader's current
// element: its children in document order, compared by exact name.

inline bool ieIsNamed(const BcXmlElement* element, const char* name)
{
    return element->isNamed(name);
}

// The text the element's content starts with, as the reader delivers it;
// false when the content starts with an element or holds no text.
inline bool ieFirstText(const BcXmlElement* element, BcString& out)
{
    const char* text = element->text();
    if (!text)
        return false;
    out = BcString(text);
    return true;
}

// Calls read(child) for every child element of the reader's current element,
// with the child as the current element, and returns the cursor to the
// parent after each; stops early when read answers false.
template <typename Read>
void ieForEachChild(BcXmlReader& reader, Read read)
{
    BcXmlElement* parent = reader.current;
    if (!parent)
        return;
    for (BcXmlElement* child = parent->firstChild(); child; child = child->nextSibling()) {
        reader.current = child;
        const bool goOn = read(child);
        reader.current = parent;
        if (!goOn)
            return;
    }
}

// The attribute of the reader's current element, compared exactly.
inline bool ieAttributeIs(const BcXmlReader& reader, const char* name, const char* value)
{
    const char* found = reader.attribute(name);
    return found && std::strcmp(found, value) == 0;
}

inline bool ieReadNumber(const char* text, int& out)
{
    return BcNumberText::readInteger(text, out);
}

inline bool ieReadNumber(const char* text, double& out)
{
    return BcNumberText::readDecimal(text, out);
}

inline bool ieReadNumber(const BcString& text, int& out)
{
    return BcNumberText::readInteger(text, out);
}

inline bool ieReadNumber(const BcString& text, double& out)
{
    return BcNumberText::readDecimal(text, out);
}

// A number of the reader's current element, whole or decimal as out is: the
// text of its child element of that name, or its attribute. False, with out
// untouched, when that is missing or is no number (BcNumberText): the
// readers treat the two alike. A text holding a numeric reference is
// decoded as getElementText decodes it before it is read.
template <typename Number>
bool ieElementNumber(const BcXmlReader& reader, const char* name, Number& out)
{
    const char* text = reader.elementText(name);
    if (!text)
        return false;
    if (!std::strstr(text, "&#"))
        return ieReadNumber(text, out);
    BcString decoded;
    return reader.getElementText(name, decoded) && ieReadNumber(decoded, out);
}

template <typename Number>
bool ieAttributeNumber(const BcXmlReader& reader, const char* name, Number& out)
{
    const char* text = reader.attribute(name);
    return text && ieReadNumber(text, out);
}

// Calls apply(measure) on the measure at the index in every staff of the
// score that has it: what belongs to a whole column of the score.
template <typename Score, typename Apply>
void ieForColumn(Score* score, int measureIndex, Apply apply)
{
    if (measureIndex < 0)
        return;
    for (int i = 0; i < score->staffCount(); ++i) {
        auto* staff = score->staff(i);
        if (measureIndex < staff->measureCount())
            apply(staff->measure(measureIndex));
    }
}
