/*
 * Builds and keeps the browser tree of a document. walk flattens the works after the first into
 * entries with depths: sheet music or score, part groups, parts, the first chords of voices 0 and
 * 1, and tablatures. rebuild turns the entries into tree items, while UiBrowserList gives each
 * element an index that its items carry as data and paths keeps each element's EdPath at that same
 * index. refresh rebuilds only when the main score, the element sequence or a path has changed,
 * and otherwise just updates texts and icons. The remaining methods each act on one element: its
 * text, icon, selection, renaming, voice deletion and the box to show.
 */
#include "panels/UiBrowserModel.h"

#include "editing/EdCursor.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnGeneralMidi.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

#include <algorithm>
#include <utility>

namespace {

// String resource ids for the default item texts. itemText replaces every %d in the voice string
// with the voice number counted from 1.
constexpr unsigned sheetMusicString = 10018;
constexpr unsigned scoreString = 10019;
constexpr unsigned partGroupString = 10020;
constexpr unsigned staffString = 10022;
constexpr unsigned voiceString = 10061;
constexpr unsigned tablatureString = 10107;

BcString loadString(unsigned id)
{
    return BcStringResources::current().loadString(id);
}

// The first non-empty of the choices.
const BcString& firstOf(const BcString& a, const BcString& b)
{
    return a.isEmpty() ? b : a;
}

// The staff of a voice item's chord, and the part that names it.
MnStaff* staffOf(const MnChord* chord)
{
    MnMeasure* measure = chord ? chord->measure() : nullptr;
    return measure ? measure->staff() : nullptr;
}

MnPart* partOf(const MnStaff* staff)
{
    MnScore* score = staff ? staff->score() : nullptr;
    // The staff's index is checked against the score before it names a part, so a staff outside
    // its score's range gives null.
    if (!score || staff->index() < 0 || staff->index() >= score->staffCount())
        return nullptr;
    return score->part(staff->index());
}

// One item of the tree in the order of a rebuild: its element, how deep it
// hangs (0 for the top level) and, for the top level, its work's index.
struct Entry
{
    MnElement* element;
    int depth;
    // -1 for every entry below the top level; only top entries carry their work's index.
    int work;
};

// Appends entries depth first, each element ahead of the elements under it. rebuild can then hang
// every entry under the last entry still open at a smaller depth.
class Walker
{
public:
    explicit Walker(std::vector<Entry>& out) : out(out) {}

    // Only sheet music and scores give items, and any other work is skipped. Sheet music lists its
    // score's staves straight under itself: the score gets no item of its own there.
    void work(MnElement* element, int index)
    {
        if (MnSheetMusic* sheet = mnAs<MnSheetMusic>(element)) {
            out.push_back({sheet, 0, index});
            if (MnScore* score = sheet->score())
                children(score, 0, score->staffCount(), nullptr, 1);
        } else if (MnScore* score = mnAs<MnScore>(element)) {
            out.push_back({score, 0, index});
            children(score, 0, score->staffCount(), nullptr, 1);
        }
    }

private:
    void children(MnScore* score, int first, int count, const MnPartGroup* enclosing, int depth)
    {
        const int end = std::min(first + count, score->staffCount());
        // Example: five staves and a group over staves 1..3. Staff 0 gives a part, staff 1 gives
        // the group with parts 1..3 one level deeper, i then jumps to max(2, 4) = 4, and staff 4
        // gives a part.
        for (int i = std::max(first, 0); i < end;) {
            if (MnPartGroup* group = score->childPartGroup(i, enclosing)) {
                out.push_back({group, depth, -1});
                children(score, group->firstStaff(), group->staffCount(), group, depth + 1);
                // A group that overlaps another may start before i: the walk
                // goes on after its end, and always forward.
                i = std::max(i + 1, group->firstStaff() + group->staffCount());
            } else {
                addPart(score, i, depth);
                ++i;
            }
        }
    }

    // The part comes first, then one level deeper a voice item for each of voices 0 and 1 that has
    // a chord in the first measure, then the tablature. The voice items appear only on a staff
    // with at least two voices and one measure.
    void addPart(MnScore* score, int index, int depth)
    {
        MnPart* part = score->part(index);
        MnStaff* staff = score->staff(index);
        out.push_back({part, depth, -1});
        if (staff->voiceCount() >= 2 && staff->measureCount() > 0) {
            MnMeasure* measure = staff->measure(0);
            for (int v = 0; v < 2; ++v) {
                const BcArray<MnChord*>& chords = measure->voiceChords(v);
                if (chords.count() > 0)
                    out.push_back({chords[0], depth + 1, -1});
            }
        }
        if (MnTablature* tablature = staff->tablature())
            out.push_back({tablature, depth + 1, -1});
    }

    std::vector<Entry>& out;
};

// Starts at work 1, so work 0 never gets an item. Each top entry keeps its work's index so rebuild
// can bold the main score.
void walk(const QuorvaneDocument* document, std::vector<Entry>& out)
{
    out.clear();
    if (!document)
        return;
    Walker walker(out);
    const BcArray<MnElement*>& works = document->works();
    for (int i = 1; i < works.count(); ++i)
        walker.work(works[i], i);
}

// The staff is selected together with each of its staff changes; its tablature is added only when
// withTablature is set and one exists.
void addStaff(EdSelection& selection, MnStaff* staff, bool withTablature)
{
    selection.add(staff);
    for (int i = 0; i < staff->changeCount(); ++i)
        selection.add(staff->change(i));
    if (withTablature && staff->tablature())
        selection.add(staff->tablature());
}

// The bottom of a staff, with its tablature when it counts, unscaled: the
// tablature lies below the staff in units of its part's scale.
double staffBottom(const MnStaff* staff, bool withTablature)
{
    const GePoint2d at = staff->position();
    const MnTablature* tablature = staff->tablature();
    if (withTablature && tablature) {
        const double k = staff->partScale();
        // y grows upward, so a bottom is a top minus a height. Example: staff at y 100, part scale
        // 0.8, tablature at y -40 with height 20: 100 + (-40 - 20) * 0.8 = 52.
        return at.y + (tablature->position().y - tablature->height()) * k;
    }
    return at.y - staff->height();
}

}  // namespace

// --- The list ------------------------------------------------------------------

int UiBrowserList::append(MnElement* element)
{
    // An element already listed gives back its old index and adds nothing. A null entry is stored
    // but never indexed, so each null append takes a fresh index.
    auto found = indices.find(element);
    if (found != indices.end())
        return found->second;
    const int index = int(entries.size());
    entries.push_back(element);
    if (element)
        indices.emplace(element, index);
    return index;
}

bool UiBrowserList::remove(MnElement* element)
{
    auto found = indices.find(element);
    if (found == indices.end())
        return false;
    // The slot is cleared, not erased, so later entries keep their indices and the tree items that
    // carry them stay valid.
    entries[size_t(found->second)] = nullptr;
    indices.erase(found);
    return true;
}

MnElement* UiBrowserList::entry(int index) const
{
    // An index out of range gives null, and so does a removed slot.
    return index >= 0 && index < int(entries.size()) ? entries[size_t(index)] : nullptr;
}

int UiBrowserList::find(const MnElement* element) const
{
    auto found = indices.find(element);
    return found == indices.end() ? -1 : found->second;
}

void UiBrowserList::reset()
{
    entries.clear();
    indices.clear();
}

// --- Collecting and refreshing ----------------------------------------------------

const unsigned UiBrowserModel::iconResources[iconCount] = {131, 132, 133, 134, 135, 136, 148, 137, 138,
                                                           138, 139, 139, 139, 147, 144, 145, 152, 153};

// Gives the elements of walk without repeats, in the order of their first entry. That is the same
// order in which rebuild fills the list, so the two can be compared one by one.
void UiBrowserModel::collect(const QuorvaneDocument* document, std::vector<MnElement*>& out)
{
    std::vector<Entry> entries;
    walk(document, entries);
    out.clear();
    out.reserve(entries.size());
    // Each element once, in the order of its first item; the lists are
    // short, but a set keeps large documents linear.
    std::unordered_map<const MnElement*, bool> seen;
    seen.reserve(entries.size());
    for (const Entry& entry : entries)
        if (seen.emplace(entry.element, true).second)
            out.push_back(entry.element);
}

bool UiBrowserModel::needsRebuild(const QuorvaneDocument* document) const
{
    // With no document, a rebuild is needed only to clear items left over from an earlier one.
    if (!document)
        return hasItems;
    if (document->mainScoreIndex() != lastMainScore)
        return true;
    std::vector<MnElement*> now;
    collect(document, now);
    // entryCount counts removed, cleared slots as well, so any removal since the last rebuild
    // makes the sizes differ.
    if (int(now.size()) != list.entryCount())
        return true;
    const BcArray<MnElement*>& works = document->works();
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] != list.entry(int(i)))
            return true;
        // The same elements in the same order still need a rebuild when one has moved among the
        // works. Its EdPath, recorded at rebuild, no longer matches.
        if (EdPath(now[i], works) != paths[i])
            return true;
    }
    return false;
}

bool UiBrowserModel::refresh(const QuorvaneDocument* document, UiBrowserTree& tree)
{
    // Answers true when the tree was made again, and false when only texts and icons were updated.
    if (needsRebuild(document)) {
        rebuild(document, tree);
        return true;
    }
    refreshTexts(tree);
    return false;
}

void UiBrowserModel::rebuild(const QuorvaneDocument* document, UiBrowserTree& tree)
{
    // itemExpanded ignores every call while this is set, so the expanding and folding done below
    // is not written back into the document's collapsed set.
    rebuilding = true;
    // The highlighted item is found again by the place of its element: an
    // undo makes every element anew.
    EdPath highlighted;
    bool highlight = false;
    if (UiBrowserTree::Item item = tree.selectedItem()) {
        const int data = tree.data(item);
        // An item's data is its list index, which also indexes paths. Data outside paths leaves
        // nothing to select again.
        highlight = data >= 0 && size_t(data) < paths.size();
        if (highlight)
            highlighted = paths[size_t(data)];
    }
    tree.beginRebuild();
    tree.deleteAll();
    // List, paths and the flag start empty before the walk, so the indices that append hands out
    // count from 0 and line up with paths.
    list.reset();
    paths.clear();
    hasItems = false;
    std::vector<Entry> entries;
    walk(document, entries);
    // The open items, one per depth; an item is folded or unfolded once its
    // children are in, that is when the walk leaves it.
    std::vector<std::pair<UiBrowserTree::Item, MnElement*>> open;
    // close(d) pops open items until d remain, so an entry of depth d hangs under the open item of
    // depth d - 1. An item with children is expanded unless the document lists its element as
    // collapsed; an item without children is left as it is.
    auto close = [&](size_t depth) {
        while (open.size() > depth) {
            UiBrowserTree::Item item = open.back().first;
            MnElement* element = open.back().second;
            open.pop_back();
            if (tree.firstChild(item))
                tree.expand(item, !document->isCollapsed(element));
        }
    };
    static const BcArray<MnElement*> none;
    // With no document the walk gave no entries, so the loop below never reaches the document.
    const BcArray<MnElement*>& works = document ? document->works() : none;
    for (const Entry& entry : entries) {
        const bool listed = list.find(entry.element) >= 0;
        // The voices of a staff are its first chords: a chord listed already
        // gets no second item.
        if (listed && mnAs<MnChord>(entry.element))
            continue;
        close(size_t(entry.depth));
        // A non-chord element met again gets a second tree item with its first index, so both
        // items refresh from the same element.
        const int index = list.append(entry.element);
        // paths grows only when the list takes a new index, keeping paths[index] on the same
        // element as the list.
        if (!listed)
            paths.push_back(EdPath(entry.element, works));
        UiBrowserTree::Item parent = open.empty() ? nullptr : open.back().first;
        UiBrowserTree::Item item = tree.append(parent, itemText(entry.element), itemIcon(entry.element), index);
        // Only the top item of the work whose index is the document's main score is shown bold.
        if (entry.depth == 0 && entry.work == document->mainScoreIndex())
            tree.setBold(item);
        // Only the first item whose path matches the one that was selected is selected again.
        if (highlight && paths[size_t(index)] == highlighted) {
            tree.selectItem(item);
            highlight = false;
        }
        hasItems = true;
        open.push_back({item, entry.element});
    }
    close(0);
    // Kept so needsRebuild sees a change of main score, which moves the bold item even when
    // nothing else has changed.
    lastMainScore = document ? document->mainScoreIndex() : -1;
    tree.endRebuild();
    rebuilding = false;
}

void UiBrowserModel::refreshTexts(UiBrowserTree& tree)
{
    // Depth first, each item before its children, without recursion.
    std::vector<UiBrowserTree::Item> pending;
    for (UiBrowserTree::Item item = tree.firstChild(nullptr); item; item = tree.nextSibling(item))
        pending.push_back(item);
    // Reversed so the first top item is the first taken off the back of the stack.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        UiBrowserTree::Item item = pending.back();
        pending.pop_back();
        refreshItemText(tree, item);
        const size_t mark = pending.size();
        for (UiBrowserTree::Item child = tree.firstChild(item); child; child = tree.nextSibling(child))
            pending.push_back(child);
        // The children just pushed are reversed, so the first child is taken next and items are
        // visited in tree order.
        std::reverse(pending.begin() + long(mark), pending.end());
    }
}

void UiBrowserModel::refreshItemText(UiBrowserTree& tree, UiBrowserTree::Item item)
{
    MnElement* element = list.entry(tree.data(item));
    // An item whose list slot was removed keeps its old text.
    if (!element)
        return;
    // The toolkit's tree redraws an item on every change: unchanged texts
    // and icons are not set again.
    const BcString text = itemText(element);
    if (tree.text(item) != text)
        tree.setText(item, text);
    // Only parts and groups can change icon without a rebuild, through a part's instrument or a
    // group's bracket type. Every other icon follows from the element's class alone.
    if (mnAs<MnPart>(element) || mnAs<MnPartGroup>(element)) {
        const int icon = itemIcon(element);
        if (tree.image(item) != icon)
            tree.setImage(item, icon);
    }
}

void UiBrowserModel::itemExpanded(QuorvaneDocument* document, int data, bool expanded)
{
    MnElement* element = list.entry(data);
    if (rebuilding || !document || !element)
        return;
    if (expanded)
        document->removeCollapsed(element);
    else
        document->addCollapsed(element);
}

// --- Texts and icons ------------------------------------------------------------

BcString UiBrowserModel::itemText(const MnElement* element)
{
    if (const MnSheetMusic* sheet = mnAs<MnSheetMusic>(element)) {
        const MnScore* score = sheet->score();
        // Sheet music shows its score's name, and falls back to the sheet music string when there
        // is no score or the name is empty.
        return score && !score->name().isEmpty() ? score->name() : loadString(sheetMusicString);
    }
    if (const MnScore* score = mnAs<MnScore>(element))
        return score->name().isEmpty() ? loadString(scoreString) : score->name();
    if (const MnPartGroup* group = mnAs<MnPartGroup>(element)) {
        const BcString& own = firstOf(group->text(), group->name());
        return own.isEmpty() ? loadString(partGroupString) : own;
    }
    if (const MnPart* part = mnAs<MnPart>(element)) {
        const BcString& own = firstOf(part->text(), part->name());
        return own.isEmpty() ? loadString(staffString) : own;
    }
    if (const MnTablature* tablature = mnAs<MnTablature>(element)) {
        const BcString& own = firstOf(tablature->text(), tablature->name());
        return own.isEmpty() ? loadString(tablatureString) : own;
    }
    if (const MnChord* chord = mnAs<MnChord>(element)) {
        const MnPart* part = partOf(staffOf(chord));
        const int voice = chord->voice();
        // A voice without a name in its part falls back to the numbered string. For example, voice
        // index 1 shows the voice string with %d replaced by 2.
        const BcString name = part ? part->voiceName(voice) : BcString();
        if (!name.isEmpty())
            return name;
        BcString text = loadString(voiceString);
        text.replaceAll(BcString("%d"), BcString(voice + 1));
        return text;
    }
    return BcString();
}

int UiBrowserModel::itemIcon(const MnElement* element)
{
    if (mnAs<MnSheetMusic>(element))
        return sheetMusicIcon;
    if (mnAs<MnScore>(element))
        return scoreIcon;
    if (const MnPartGroup* group = mnAs<MnPartGroup>(element))
        return group->bracketType() == 0 ? groupIcon : bracketGroupIcon;
    if (const MnPart* part = mnAs<MnPart>(element)) {
        const int code = part->instrument();
        // Codes of 128 and up are taken as program code - 128 and mapped to a family by
        // programToInstrument. Families 0..11 pick one of twelve icons counted from
        // firstInstrumentIcon, and anything else shows the score icon. For example, code 130 looks
        // up program 2.
        const int family = code >= 128 ? programToInstrument(code - 128) : code;
        return family >= 0 && family <= 11 ? firstInstrumentIcon + family : scoreIcon;
    }
    if (mnAs<MnTablature>(element))
        return tablatureIcon;
    if (mnAs<MnChord>(element))
        return voiceIcon;
    return -1;
}

// --- Selecting -----------------------------------------------------------------

bool UiBrowserModel::selectElement(MnElement* element, EdView& view, int inputVoice)
{
    if (!element)
        return false;
    EdSelection& selection = view.selection();
    selection.clear();
    // Only input voice 1 puts the cursor in the second voice; any other value gives voice 0.
    const int voice = inputVoice == 1 ? 1 : 0;
    if (MnChord* chord = mnAs<MnChord>(element)) {
        MnStaff* staff = staffOf(chord);
        const int v = chord->voice();
        // A chord off any staff, or in a voice out of range, leaves the selection empty yet still
        // answers true.
        if (!staff || v < 0 || v >= MnMeasure::voiceCount)
            return true;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(v);
            // A voice item selects its whole voice through every measure: each note of a chord,
            // and each rest as the rest itself.
            for (int c = 0; c < chords.count(); ++c) {
                if (chords[c]->isRest())
                    selection.add(chords[c]);
                else
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        selection.add(chords[c]->note(n));
            }
        }
        view.cursor().setAtStaffStart(staff, v);
    } else if (MnPart* part = mnAs<MnPart>(element)) {
        selection.add(part);
        MnScore* score = part->score();
        const int index = part->staffIndex();
        if (score && index >= 0 && index < score->staffCount()) {
            addStaff(selection, score->staff(index), true);
            view.cursor().setAtStaffStart(score->staff(index), voice);
        }
    } else if (MnPartGroup* group = mnAs<MnPartGroup>(element)) {
        selection.add(group);
        MnScore* score = group->score();
        const int first = std::max(group->firstStaff(), 0);
        // last is clamped to the score's staves and is -1 without a score, so then the loop and
        // the cursor move are both skipped.
        const int last = score ? std::min(group->lastStaff(), score->staffCount() - 1) : -1;
        // Every staff but the last is taken with its tablature. The last one keeps its tablature
        // only when the group covers tablature, matching the bottom that itemBox gives the group.
        for (int s = first; s <= last; ++s)
            addStaff(selection, score->staff(s), s < last || group->coversTablature());
        if (first <= last)
            view.cursor().setAtStaffStart(score->staff(first), voice);
    } else if (MnSheetMusic* sheet = mnAs<MnSheetMusic>(element)) {
        selection.add(sheet);
        // Sheet music is selected together with its score.
        selection.add(sheet->score());
    } else {
        selection.add(element);
    }
    return true;
}

// --- Renaming and deleting -----------------------------------------------------------

namespace {

// The name a part, part group or tablature shows in the score; false when
// it is the same already.
bool renameLabelled(MnElement* element, const BcString& name)
{
    if (MnPart* part = mnAs<MnPart>(element))
        return part->setName(name);
    if (MnPartGroup* group = mnAs<MnPartGroup>(element)) {
        if (group->name() == name)
            return false;
        group->setName(name);
        // A group is laid out again after its name changes, and so is a tablature below.
        group->relayout();
        return true;
    }
    if (MnTablature* tablature = mnAs<MnTablature>(element)) {
        if (tablature->name() == name)
            return false;
        tablature->setName(name);
        tablature->relayout();
        return true;
    }
    return false;
}

}

bool UiBrowserModel::rename(MnElement* element, const BcString& text)
{
    MnScore* score = mnAs<MnScore>(element);
    // Sheet music renames its score, whose name is what itemText shows for both.
    if (MnSheetMusic* sheet = mnAs<MnSheetMusic>(element))
        score = sheet->score();
    if (score) {
        if (score->name() == text)
            return false;
        score->setName(text);
        return true;
    }
    // What the score shows is the name. The element's own text is never
    // drawn; one left by an older rename would hide the name in the tree,
    // so it goes.
    if (mnAs<MnPart>(element) || mnAs<MnPartGroup>(element) || mnAs<MnTablature>(element)) {
        MnText* own = static_cast<MnText*>(element);
        const bool hadText = !own->text().isEmpty();
        if (hadText)
            own->setText(BcString());
        // renameLabelled stands first in the ||, so it runs even when a text was cleared. The
        // answer is true when either of the two changed something.
        return renameLabelled(element, text) || hadText;
    }
    if (MnChord* chord = mnAs<MnChord>(element)) {
        MnPart* part = partOf(staffOf(chord));
        const int voice = chord->voice();
        // A chord outside a part, or with a negative voice, gives false with nothing changed.
        if (!part || voice < 0)
            return false;
        // A name the list does not reach yet is a change even when empty:
        // the list grows to hold it.
        if (voice < part->voiceNameCount() && part->voiceName(voice) == text)
            return false;
        return part->setVoiceName(voice, text);
    }
    return false;
}

bool UiBrowserModel::deleteVoice(MnChord* chord)
{
    MnStaff* staff = staffOf(chord);
    // A null chord gives voice -1 and so false, with nothing changed.
    const int v = chord ? chord->voice() : -1;
    if (!staff || v < 0 || v >= MnMeasure::voiceCount)
        return false;
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        BcArray<MnChord*>& chords = measure->editableVoiceChords(v);
        // Out of the voice first, then deleted: a dying chord finds the
        // voice already without it.
        BcArray<MnChord*> dying = chords;
        chords.removeAll();
        for (int c = 0; c < dying.count(); ++c)
            delete dying[c];
        // After the chords go, the emptied voice is filled with rests again. When voice 0 was
        // deleted, the measure's voices are then swapped.
        measure->fillGapsWithRests(v, 1, 1);
        if (v == 0)
            measure->swapVoices();
    }
    return true;
}

// --- The box to fly to ----------------------------------------------------------

bool UiBrowserModel::itemBox(const MnElement* element, GePoint2d& corner1, GePoint2d& corner2)
{
    // Finds the element's score, through the staff for tablature and voice items. When that score
    // has sheet music, the box is the whole sheet, whatever the element.
    const MnScore* score = mnAs<MnScore>(element);
    const MnStaff* staff = nullptr;
    if (score) {
        // The score itself.
    } else if (const MnSheetMusic* sheet = mnAs<MnSheetMusic>(element))
        score = sheet->score();
    else if (const MnPartGroup* group = mnAs<MnPartGroup>(element))
        score = group->score();
    else if (const MnPart* part = mnAs<MnPart>(element))
        score = part->score();
    else if (const MnTablature* tablature = mnAs<MnTablature>(element))
        staff = tablature->staff();
    else if (const MnChord* chord = mnAs<MnChord>(element))
        staff = staffOf(chord);
    else
        return false;
    if (staff)
        score = staff->score();
    const MnSheetMusic* sheet = mnAs<MnSheetMusic>(element);
    if (!sheet && score)
        sheet = score->sheetMusic();
    if (sheet) {
        const GePoint2d at = sheet->position();
        corner1 = at;
        corner2 = GePoint2d(at.x + sheet->width(), at.y - sheet->height());
        return true;
    }
    if (!score)
        return false;

    // Lives until the method returns, over every size and extents call below.
    MnCache scope;
    // The min with 0 keeps ex at 0 or below, so adding it can only move a box's left edge further
    // left.
    const double ex = std::min(score->partsExtents(false).x, 0.0);
    GePoint2d from;
    GePoint2d to;
    if (mnAs<MnScore>(element)) {
        const GePoint2d at = score->position();
        from = GePoint2d(at.x + ex, at.y);
        to = GePoint2d(at.x + score->width(), at.y - score->height());
    } else if (const MnPartGroup* group = mnAs<MnPartGroup>(element)) {
        const int first = std::max(group->firstStaff(), 0);
        const int last = std::min(group->lastStaff(), score->staffCount() - 1);
        if (first > last)
            return false;
        const MnStaff* top = score->staff(first);
        const MnStaff* bottom = score->staff(last);
        from = GePoint2d(top->position().x + ex, top->position().y);
        // The group's box ends at its last staff, below that staff's tablature only when the group
        // covers tablature.
        to = GePoint2d(bottom->position().x + bottom->width(), staffBottom(bottom, group->coversTablature()));
    } else {
        if (const MnPart* part = mnAs<MnPart>(element)) {
            const int index = part->staffIndex();
            if (index < 0 || index >= score->staffCount())
                return false;
            staff = score->staff(index);
        }
        if (!staff)
            return false;
        const GePoint2d at = staff->position();
        if (const MnTablature* tablature = mnAs<MnTablature>(element)) {
            const double k = staff->partScale();
            // A tablature's box starts at its own top, its y scaled by the part scale down from
            // the staff's y. Like a part's box, it ends at the bottom of the tablature.
            from = GePoint2d(at.x + ex, at.y + tablature->position().y * k);
        } else {
            from = GePoint2d(at.x + ex, at.y);
        }
        to = GePoint2d(at.x + staff->width(), staffBottom(staff, true));
    }
    const GePoint2d origin = score->position();
    const double scale = score->scale();
    // Corners are taken in the score's unscaled units and scaled about the score's origin. With
    // origin (10, 50) and scale 0.5, the point (30, 10) becomes (10 + 20 * 0.5, 50 - 40 * 0.5) =
    // (20, 30).
    auto scaled = [&](const GePoint2d& p) {
        return GePoint2d(origin.x + (p.x - origin.x) * scale, origin.y + (p.y - origin.y) * scale);
    };
    corner1 = scaled(from);
    corner2 = scaled(to);
    return true;
}
