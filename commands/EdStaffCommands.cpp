/*
 * Three staff commands (grouping staves, adding a lyric, adding tablature) each run through
 * runStaffWork, which opens an EdCommand transaction on the active view and hands the work its
 * selection. A work answers false when the selection gives it nothing to act on; the hint for the
 * command's id then shows only after the transaction has closed. A work that changes the model
 * marks the edit modified and makes what it made the selection. addRows enters the three in the
 * command table, enabled whenScore.
 */
#include "commands/EdStaffCommands.h"

#include "commands/EdCommandTable.h"
#include "commands/EdFretNotice.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"

#include <algorithm>
#include <vector>

namespace {

// Opens the transaction on the active view and runs the work; the work
// answers false for a hint.
template <class Work>
void runStaffWork(unsigned id, Work work)
{
    EdContext& context = EdContext::current();
    // The view is checked before the transaction opens, so that none opens without one, and again
    // inside it, where the work uses it.
    if (!context.activeView())
        return;
    bool hint = false;
    {
        EdCommand edit;
        EdView* view = context.activeView();
        if (!view)
            return;
        hint = !work(edit, view->selection());
    }
    if (hint)
        context.showHint(id);
}

bool group(EdCommand& edit, EdSelection& selection)
{
    std::vector<MnStaff*> staves;
    for (int i = 0; i < selection.count(); ++i) {
        if (MnStaff* staff = mnAs<MnStaff>(selection.element(i)))
            staves.push_back(staff);
    }
    if (staves.empty())
        return false;
    // Staves of other scores than the last selected one's are left alone.
    MnScore* score = staves.back()->score();
    // The group spans every index from the lowest to the highest selected in that score, gaps
    // included: with staves 2 and 4 selected, first is 2, last is 4, and the group covers three
    // staves, staff 3 among them.
    int first = staves.back()->index();
    int last = first;
    for (MnStaff* staff : staves) {
        if (staff->score() != score)
            continue;
        first = std::min(first, staff->index());
        last = std::max(last, staff->index());
    }
    // Only the tablature of the last staff in the range counts, and only when it is selected as
    // well.
    MnTablature* tablature = score->staff(last)->tablature();
    const bool withTablature = tablature && selection.contains(tablature);
    // A lone staff without its tablature makes no group and asks for the hint.
    if (last == first && !withTablature)
        return false;
    const int count = last - first + 1;
    if (MnPartGroup* made = score->addPartGroup(first, count)) {
        made->setCoversTablature(withTablature);
        // Bracket type 1 goes on three or more staves, or on one staff grouped with its tablature;
        // two staves keep what addPartGroup gave.
        if (count >= 3 || (count == 1 && withTablature))
            made->setBracketType(1);
        edit.markModified();
        selection.clear();
        selection.add(made);
    }
    // A refused group (a duplicate or a crossing one) says nothing.
    return true;
}

bool lyrics(EdCommand& edit, EdSelection& selection)
{
    if (selection.count() != 1)
        return false;
    MnElement* element = selection.element(0);
    MnChord* chord = mnAs<MnChord>(element);
    if (MnNote* note = mnAs<MnNote>(element))
        chord = note->chord();
    if (!chord)
        return false;
    MnMeasure* measure = chord->measure();
    MnStaff* staff = measure->staff();
    // The time is the measure's start plus the chord's offset in it.
    const int time = measure->startTime() + chord->time();
    // Notes that already carry words get a new verse, on a row below the
    // rows there.
    int verse = 0;
    double lowest = 0.0;
    bool sung = false;
    {
        MnCache scope;
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        for (int i = 0; i < lyrics.count(); ++i) {
            const MnLyric* other = lyrics[i];
            // A lyric counts when it is in the chord's voice and its span holds the time, start
            // included and end excluded: one starting at 0 and lasting 480 covers 479 but not 480.
            if (!other || other->voice() != chord->voice() || other->start() > time ||
                other->start() + other->duration() <= time)
                continue;
            verse = std::max(verse, other->passThrough());
            lowest = sung ? std::min(lowest, other->position().y) : other->position().y;
            sung = true;
        }
    }
    MnLyric* lyric = staff->addLyric(time, chord->voice());
    if (!lyric)
        return false;
    lyric->setText(BcString("La"));
    if (sung) {
        // The verse is one past the highest found, capped at 15: with verses 0 and 2 there, the
        // new one is 3. Its y is then kept no greater than the smallest y found, less half its
        // size.
        lyric->setPassThrough(std::min(verse + 1, 15));
        const GePoint2d place = lyric->position();
        lyric->moveTo(GePoint2d(place.x, std::min(place.y, lowest - lyric->size() / 2)));
    }
    edit.markModified();
    selection.clear();
    selection.add(lyric);
    return true;
}

// The pane's tuning on a new tablature. The pane names a string by its
// letter from A, the model by its step from C.
void tuneLikeFretboard(MnTablature* tablature, const EdContext::VisibleFretboard& pane)
{
    // The pane's count is taken only from 3 to 8 strings, and only strings that both the pane and
    // the tablature have are tuned.
    if (pane.stringCount != tablature->stringCount() && pane.stringCount >= 3 && pane.stringCount <= 8)
        tablature->setStringCount(pane.stringCount);
    const int strings = std::min({pane.stringCount, tablature->stringCount(), EdContext::VisibleFretboard::maxStrings});
    for (int i = 0; i < strings; ++i) {
        const int letter = pane.letter[i];
        if (letter < 0)
            continue;
        // Letter 0 (A) gives step 5 and letter 2 (C) gives step 0; letters 7 to 13 name the same
        // seven flat and 14 on sharp, so letter 9 is C flat.
        const int step = (letter % 7 + 5) % 7;
        const int accidental = letter < 7 ? 0 : letter < 14 ? -1 : 1;
        tablature->setTuning(i, step, pane.octave[i], accidental);
    }
    if (pane.frets >= 1) {
        tablature->setFrets(pane.frets);
        if (tablature->capoFret() > tablature->frets())
            tablature->setCapoFret(tablature->frets());
    }
    if (pane.capoOn && pane.capoFret > 0) {
        tablature->setCapoOn(true);
        // A capo fret past the last fret turns the capo on but leaves its fret as it was.
        if (pane.capoFret <= tablature->frets())
            tablature->setCapoFret(pane.capoFret);
    }
}

bool tablature(EdCommand& edit, EdSelection& selection)
{
    std::vector<MnStaff*> staves;
    for (int i = 0; i < selection.count(); ++i) {
        if (MnStaff* staff = mnAs<MnStaff>(selection.element(i)))
            staves.push_back(staff);
    }
    if (staves.empty())
        return false;
    EdContext::VisibleFretboard pane;
    const bool paneShown = EdContext::current().visibleFretboardTuning(pane);
    std::vector<MnTablature*> listed;
    std::vector<MnTablature*> made;
    for (MnStaff* staff : staves) {
        if (!staff->tablature()) {
            MnTablature* tablature = new MnTablature(staff);
            if (paneShown)
                tuneLikeFretboard(tablature, pane);
            staff->setTablature(tablature);
            made.push_back(tablature);
            edit.markModified();
        }
        // A staff selected twice would list its tablature twice; each tablature goes in once.
        if (std::find(listed.begin(), listed.end(), staff->tablature()) == listed.end())
            listed.push_back(staff->tablature());
    }
    selection.clear();
    for (MnTablature* each : listed)
        selection.add(each);
    // Told only of the tablatures made here: none when every staff had one already.
    EdFretNotice::tell(made);
    return true;
}

}

void EdStaffCommands::cmdGroup() { runStaffWork(groupId, &group); }
void EdStaffCommands::cmdLyrics() { runStaffWork(lyricsId, &lyrics); }
void EdStaffCommands::cmdTablature() { runStaffWork(tablatureId, &tablature); }

void EdStaffCommands::addRows()
{
    EdCommandTable::add({groupId, [](unsigned) { cmdGroup(); }, &EdCommandTable::whenScore});
    EdCommandTable::add({lyricsId, [](unsigned) { cmdLyrics(); }, &EdCommandTable::whenScore});
    EdCommandTable::add({tablatureId, [](unsigned) { cmdTablature(); }, &EdCommandTable::whenScore});
}
