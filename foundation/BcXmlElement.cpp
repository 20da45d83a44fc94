/*
 * Looks up children and siblings by name by following the nextElement chain, and attributes by
 * scanning their list in document order; each lookup answers the first match, or null when none
 * matches.
 */
#include "foundation/BcXmlElement.h"

#include <cstring>

BcXmlElement* BcXmlElement::firstChild(const char* wanted) const
{
    BcXmlElement* child = firstChildElement;
    while (child && !child->isNamed(wanted))
        child = child->nextElement;
    return child;
}

BcXmlElement* BcXmlElement::nextSibling(const char* wanted) const
{
    // The search starts after this element, so the element itself never matches, even when it
    // bears the wanted name.
    BcXmlElement* sibling = nextElement;
    while (sibling && !sibling->isNamed(wanted))
        sibling = sibling->nextElement;
    return sibling;
}

const char* BcXmlElement::attribute(const char* wanted) const
{
    for (const Attribute* a = attributes; a; a = a->next) {
        if (std::strcmp(a->name, wanted) == 0)
            return a->value;
    }
    return nullptr;
}
