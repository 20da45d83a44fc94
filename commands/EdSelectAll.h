#pragma once

#include "editing/EdElementList.h"
#include "foundation/BcArray.h"
#include "render/RePicker.h"

#include <memory>

class BcClass;
class EdAddressSet;

// The picker through which a select command lays out the whole document:
// every element that the layout marks, of the wanted class (any when none
// is given), joins the target selection, in the order first marked, once
// the composition is done (or when the picker goes). Its own selection is
// the scope: the containers (sheet music, score, staff, measure) that were
// selected when the command started, other than those of the wanted class,
// and, in a score that is a work of its own, each staff whose every measure
// was and the score when its every staff was; when any was, only elements
// inside them are taken. Only which elements are
// marked, and in which order, counts: the composers are asked for the marks
// alone (marksOnly) and leave out the layout that decides none.
class EdSelectAll : public RePicker
{
public:
    // Given the document, a target that holds each of its sheets (none of
    // the wanted class), in a document without free scores, scopes the
    // whole document, as an empty one does: a second Select all is not
    // slowed by the selection the first made.
    EdSelectAll(EdSelection* target, const BcClass* cls, const QuorvaneDocument* document = nullptr);
    ~EdSelectAll() override;

    // Each mark hands its element on, whatever its geometry.
    void markFrame(const GeBox2d& outer, const GeBox2d& inner, MnElement* element) override;
    void markRect(const GePoint2d& corner, double width, double height, MnElement* element) override;
    void markSpan(const GePoint2d& from, const GePoint2d& to, MnElement* element) override;

    // False for an element taken already, not of the wanted class or out
    // of scope: marking it again changes nothing.
    bool takesMark(const MnElement* element) const override;

    void select(MnElement* element);

    // Composes the document through this picker, then adds what it marked
    // to the target, in the order first marked.
    void composeDocument(QuorvaneDocument* document);
    // The two halves of it: composing and keeping what is marked, then
    // adding what was kept to the target (also done when the picker goes).
    // The document must not change in between.
    void collect(QuorvaneDocument* document);
    void handOver();

private:
    // Whether the target holds each sheet of the document, none of them
    // of the wanted class, and the document has no free score.
    bool holdsEverySheet(const QuorvaneDocument* document) const;
    static void addOnce(BcArray<MnElement*>& owners, MnElement* owner);
    // Puts in scope each of the staves whose measures all are, then each
    // of the scores (those of these staves among them) whose staves all are.
    void addWholeContainers(const BcArray<MnElement*>& staves, BcArray<MnElement*>& scores);
    bool isInScope(const MnElement* element) const;
    bool isOwnerInScope(const MnElement* owner) const;

    EdSelection* target;
    const BcClass* wanted;
    // The elements taken so far, in order, each once; the target takes
    // them at the end. The set answers whether an element was taken
    // already without the list's index, which the list builds in one pass
    // when it is first asked.
    EdElementList picked;
    std::unique_ptr<EdAddressSet> pickedSet;
    // The page-number templates of the sheets in scope: a sheet draws its
    // page numbers, yet the template names no owner to find the sheet by.
    BcArray<const MnElement*> scopePageNumbers;
    // The element marked last: the layout marks many elements several
    // times in a row (a measure's lines, a pedal's pieces), and the element
    // marked last needs no lookup.
    const MnElement* lastMarked = nullptr;
    // The owner of the element looked for in the scope last, and whether
    // it lies in the scope.
    mutable const MnElement* lastOwner = nullptr;
    mutable bool lastOwnerInScope = false;
};
