#pragma once

// Select all against the composer, element by element and in order.

#include "commands/EdSelectAll.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClass.h"
#include "model/MnNote.h"
#include "render/RePicker.h"
#include "render/ReSystem.h"

#include <string>
#include <unordered_set>
#include <vector>

// Every element the composer marks, each where it is first marked: what
// select all must take, in that order.
class FirstMarks : public RePicker
{
public:
    void markFrame(const GeBox2d&, const GeBox2d&, MnElement* element) override { take(element); }
    void markRect(const GePoint2d&, double, double, MnElement* element) override { take(element); }
    void markSpan(const GePoint2d&, const GePoint2d&, MnElement* element) override { take(element); }

    std::vector<MnElement*> elements;

private:
    void take(MnElement* element)
    {
        if (element && seen.insert(element).second)
            elements.push_back(element);
    }
    std::unordered_set<MnElement*> seen;
};

// The name of an element's class, for messages.
inline std::string classNameOfElement(const MnElement* element)
{
    return element->dynamicClass()->name().toNarrow(0);
}

// Select all, and select all of one class, lay the document out as it
// stands between commands, with its columns settled, and hand what they
// find to the selection at once; they must take exactly what the composer
// marks in the middle of an edit, where every column is measured again, and
// in the same order. An empty string when they do.
inline std::string selectAllAgainstTheComposer(QuorvaneDocument& document)
{
    const BcClass* const classes[] = {nullptr, MnNote::staticClass()};
    std::vector<std::vector<MnElement*>> taken;
    for (const BcClass* cls : classes) {
        EdSelection selection;
        {
            EdSelectAll picker(&selection, cls);
            picker.collect(&document);
            picker.handOver();
        }
        const BcArray<MnElement*>& elements = selection.elementArray();
        taken.emplace_back(elements.data(), elements.data() + elements.count());
    }
    FirstMarks marks;
    document.beginEdit();
    {
        ReSystem system(&marks);
        system.compose(&document);
    }
    document.endEdit();
    for (size_t c = 0; c < taken.size(); ++c) {
        std::vector<MnElement*> expected;
        for (MnElement* element : marks.elements) {
            if (!classes[c] || element->isKindOf(classes[c]))
                expected.push_back(element);
        }
        const std::vector<MnElement*>& got = taken[c];
        const std::string what = classes[c] ? "select all notes" : "select all";
        if (got.size() != expected.size())
            return what + " takes " + std::to_string(got.size()) + " elements, the composer marks " +
                   std::to_string(expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i] != expected[i])
                return what + ": element " + std::to_string(i) + " is a " + classNameOfElement(got[i]) +
                       " where the composer marks a " + classNameOfElement(expected[i]);
        }
    }
    return std::string();
}
