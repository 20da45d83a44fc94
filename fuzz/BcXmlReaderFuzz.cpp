// An XML text read whole and with the measures of a score left out: each
// left-out element expands to what the whole reading made of it, and the
// same text opened as a file reads as it does from memory.
#include "FuzzCheck.h"
#include "FuzzEntry.h"
#include "FuzzScratch.h"

#include "foundation/BcString.h"
#include "foundation/BcXmlReader.h"

#include <string>
#include <vector>

static volatile long long sink = 0;
static const std::string inputPath = fuzzScratchPath("-reader.xml");

// The element and everything below it, for comparing two readings.
static std::string printed(const BcXmlElement* element)
{
    std::string text = element->name();
    for (const BcXmlElement::Attribute* a = element->firstAttribute(); a; a = a->next)
        text += std::string(" ") + a->name + "=\"" + a->value + "\"";
    if (element->text())
        text += std::string(" '") + element->text() + "'";
    for (const BcXmlElement* child = element->firstChild(); child; child = child->nextSibling())
        text += " {" + printed(child) + "}";
    return text;
}

// Expands every left-out element below the element, depth first; false
// when the content of one is not well-formed.
static bool expandAll(BcXmlReader& reader, BcXmlElement* element, std::vector<BcXmlElement*>& expanded)
{
    for (BcXmlElement* child = element->firstChild(); child; child = child->nextSibling()) {
        const bool empty = !child->firstChild() && !child->text();
        if (!reader.expand(child)) {
            FUZZ_CHECK(!child->firstChild() && !child->text());
            return false;
        }
        if (empty && (child->firstChild() || child->text()))
            expanded.push_back(child);
        if (!expandAll(reader, child, expanded))
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    BcXmlReader whole;
    const bool read = whole.parse(text, size);
    if (read)
        sink = sink + static_cast<long long>(printed(whole.root()).size());
    BcXmlReader deferred;
    if (!deferred.parse(text, size, "measure", 3)) {
        FUZZ_CHECK(!read);
        return 0;
    }
    std::vector<BcXmlElement*> expanded;
    const bool complete = expandAll(deferred, deferred.root(), expanded);
    // A document that reads whole reads alike in pieces, and the other way
    // round.
    FUZZ_CHECK(complete == read);
    if (read)
        FUZZ_CHECK(printed(deferred.root()) == printed(whole.root()));
    // From a file, whose left-out content is read from the file, it is the
    // same up to the first expansion that fails.
    if (writeFuzzInput(inputPath, data, size)) {
        BcXmlReader opened;
        FUZZ_CHECK(opened.open(BcString(inputPath.c_str()), "measure", 3));
        std::vector<BcXmlElement*> openedExpanded;
        FUZZ_CHECK(expandAll(opened, opened.root(), openedExpanded) == complete);
        FUZZ_CHECK(printed(opened.root()) == printed(deferred.root()));
    }
    // Collapsed innermost first, each is left out again.
    for (size_t i = expanded.size(); i-- > 0;) {
        deferred.collapse(expanded[i]);
        FUZZ_CHECK(!expanded[i]->firstChild() && !expanded[i]->text());
    }
    return 0;
}
