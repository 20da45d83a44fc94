#pragma once

// Select all against the composer, element by element and in order.

#include "commands/EdSelectAll.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClass.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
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

// The last staff of the document's first sheet music; null without one.
inline MnStaff* lastStaffOfFirstSheet(const QuorvaneDocument& document)
{
    const BcArray<MnElement*>& works = document.works();
    for (int i = 0; i < works.count(); ++i) {
        if (!works[i] || !works[i]->isKindOf(MnSheetMusic::staticClass()))
            continue;
        MnScore* score = static_cast<MnSheetMusic*>(works[i])->score();
        return score && score->staffCount() > 0 ? score->staff(score->staffCount() - 1) : nullptr;
    }
    return nullptr;
}

inline bool isWithin(const MnElement* element, const MnElement* container)
{
    for (const MnElement* up = element; up; up = up->parent()) {
        if (up == container)
            return true;
    }
    return false;
}

// Select all, and select all of one class, lay the document out as it
// stands between commands, with its columns settled, and hand what they
// find to the selection at once; they must take exactly what the composer
// marks in the middle of an edit, where every column is measured again, and
// in the same order. So must select all within a selected staff. The
// composers leave out what marks only elements the picker took already or
// does not take (line elements, words): the classes and the scope make it
// take fewer. An empty string when they do.
inline std::string selectAllAgainstTheComposer(QuorvaneDocument& document)
{
    struct Case
    {
        const char* name;
        const BcClass* cls;
        MnStaff* scope;
    };
    MnStaff* staff = lastStaffOfFirstSheet(document);
    std::vector<Case> cases = {{"select all", nullptr, nullptr},
                               {"select all notes", MnNote::staticClass(), nullptr},
                               {"select all dynamics", MnDynamic::staticClass(), nullptr},
                               {"select all lyrics", MnLyric::staticClass(), nullptr}};
    if (staff)
        cases.push_back({"select all in a staff", nullptr, staff});
    std::vector<std::vector<MnElement*>> taken;
    for (const Case& c : cases) {
        EdSelection selection;
        if (c.scope)
            selection.add(c.scope);
        {
            EdSelectAll picker(&selection, c.cls);
            picker.collect(&document);
            selection.clear();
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
            const bool ofClass = !cases[c].cls || element->isKindOf(cases[c].cls);
            if (ofClass && (!cases[c].scope || isWithin(element, cases[c].scope)))
                expected.push_back(element);
        }
        const std::vector<MnElement*>& got = taken[c];
        const std::string what = cases[c].name;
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
