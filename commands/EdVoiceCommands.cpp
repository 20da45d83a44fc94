#include "commands/EdVoiceCommands.h"

#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdSyllableKeeper.h"
#include "editing/EdView.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTieSpan.h"
#include "model/MnTuplet.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// The frame every command of this class runs in: nothing without an active
// view, the hint for an empty selection, and otherwise the work inside one
// transaction. The work answers whether it acted on anything, and marks
// the transaction when it changed the model.
void runVoiceWork(unsigned id, const std::function<bool(EdCommand&, EdSelection&)>& work)
{
    EdContext& context = EdContext::current();
    EdView* view = context.activeView();
    if (!view)
        return;
    bool acted = false;
    {
        EdCommand edit;
        // Opening the transaction may end a tool; the view is asked again.
        view = context.activeView();
        if (!view)
            return;
        EdSelection& selection = view->selection();
        acted = !selection.isEmpty() && work(edit, selection);
    }
    if (!acted)
        context.showHint(id);
}

// Calls f for every chord of both voices of the measure.
void forEachChord(MnMeasure* measure, const std::function<void(MnChord*)>& f)
{
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i)
            f(chords[i]);
    }
}

// Hide rest and Hide Tuplet: every selected T leaves the selection and is
// hidden; true when any was hidden now.
template <class T>
bool hideSelected(EdCommand& edit, EdSelection& selection)
{
    bool hidden = false;
    for (int i = selection.count() - 1; i >= 0; --i) {
        T* element = mnAs<T>(selection.element(i));
        if (!element)
            continue;
        selection.remove(element);
        if (element->isHidden())
            continue;
        element->setHidden(true);
        hidden = true;
    }
    if (hidden)
        edit.markModified();
    return hidden;
}

// Show all rests and Show all Tuplets: shows what show() reaches from every
// selected measure and staff, and with chords from selected chords; true
// when any of them was met.
bool showAll(EdCommand& edit, EdSelection& selection, bool chords, const std::function<bool(MnChord*)>& show)
{
    bool met = false;
    bool changed = false;
    auto showMeasure = [&](MnMeasure* measure) {
        forEachChord(measure, [&](MnChord* chord) { changed |= show(chord); });
    };
    for (int i = selection.count() - 1; i >= 0; --i) {
        MnElement* element = selection.element(i);
        if (MnChord* chord = chords ? mnAs<MnChord>(element) : nullptr) {
            met = true;
            changed |= show(chord);
        } else if (MnMeasure* measure = mnAs<MnMeasure>(element)) {
            met = true;
            showMeasure(measure);
        } else if (MnStaff* staff = mnAs<MnStaff>(element)) {
            met = true;
            for (int m = 0; m < staff->measureCount(); ++m)
                showMeasure(staff->measure(m));
        }
    }
    if (changed)
        edit.markModified();
    return met;
}

bool showRest(MnChord* chord)
{
    if (!chord->isHidden())
        return false;
    chord->setHidden(false);
    return true;
}

bool showTuplet(MnChord* chord)
{
    MnTuplet* tuplet = chord->tuplet();
    if (!tuplet || !tuplet->isHidden())
        return false;
    tuplet->setHidden(false);
    return true;
}

}

void EdVoiceCommands::cmdHideRest()
{
    runVoiceWork(hideRestId, &hideSelected<MnChord>);
}

void EdVoiceCommands::cmdHideTuplet()
{
    runVoiceWork(hideTupletId, &hideSelected<MnTuplet>);
}

void EdVoiceCommands::cmdShowAllRests()
{
    runVoiceWork(showAllRestsId, [](EdCommand& edit, EdSelection& selection) {
        return showAll(edit, selection, true, &showRest);
    });
}

void EdVoiceCommands::cmdShowAllTuplets()
{
    runVoiceWork(showAllTupletsId, [](EdCommand& edit, EdSelection& selection) {
        return showAll(edit, selection, false, &showTuplet);
    });
}

void EdVoiceCommands::cmdSwapVoices()
{
    runVoiceWork(swapVoicesId, [](EdCommand& edit, EdSelection& selection) {
        bool handled = false;
        for (int i = 0; i < selection.count(); ++i) {
            MnMeasure* measure = mnAs<MnMeasure>(selection.element(i));
            if (!measure)
                continue;
            if (measure->isSecondVoiceUnused())
                continue;
            handled = true;
            // The words go with their notes into the other voice: the
            // verses break at the measure's bar lines, and the lines sung
            // in it change voices with the notes.
            MnStaff* staff = measure->staff();
            const int start = measure->startTime();
            const int end = start + measure->length();
            if (EdSyllableKeeper::breakLinesAt(staff, {start, end}, false))
                edit.markModified();
            if (measure->swapVoices()) {
                edit.markModified();
                const BcArray<MnLyric*>& lyrics = staff->lyricArray();
                for (int l = 0; l < lyrics.count(); ++l)
                    if (lyrics[l]->start() >= start && lyrics[l]->start() < end)
                        lyrics[l]->setVoice(1 - lyrics[l]->voice());
            }
        }
        return handled;
    });
}

int EdVoiceCommands::halfBeatOf(int type)
{
    switch (type) {
    case MnTime2_2:
    case MnTimeCut:
        return MnTicksQuarter;
    case MnTimeCommon:
    case MnTime4_4:
    case MnTime2_4:
    case MnTime3_4:
    case MnTime6_4:
        return MnTicksQuarter / 2;
    case MnTime6_8:
    case MnTime9_8:
    case MnTime3_8:
    case MnTime12_8:
        return MnTicksQuarter / 4;
    default:
        return 0;
    }
}

namespace {

// Why Remove beat left a measure as it was.
constexpr unsigned beatsKeptString = 10252;

// A measure number of a score's first staff, with the chords listed in it
// and what Remove beat does to it.
struct BeatColumn
{
    MnMeasure* measure = nullptr;
    BcArray<MnChord*> chords;
    bool halved = false;
    BcArray<int> beats;
};

// The shorter value first, so that the measure never outgrows its staff.
bool setMeter(MnMeasure* measure, int beats, int beatTicks)
{
    if (beatTicks < measure->beatTicks())
        return measure->setBeatTicks(beatTicks) && measure->setBeats(beats);
    return measure->setBeats(beats) && measure->setBeatTicks(beatTicks);
}

// Sets the meter of the measure of that number in every staff of the
// score; all or nothing.
bool setColumnMeter(MnScore* score, int number, int beats, int beatTicks)
{
    struct Meter
    {
        MnMeasure* measure;
        int beats;
        int beatTicks;
    };
    BcArray<Meter> before;
    bool ok = true;
    for (int s = 0; s < score->staffCount() && ok; ++s) {
        MnStaff* staff = score->staff(s);
        if (number < 1 || number > staff->measureCount())
            continue;
        MnMeasure* measure = staff->measure(number - 1);
        before.add(Meter{measure, measure->beats(), measure->beatTicks()});
        ok = setMeter(measure, beats, beatTicks);
    }
    if (!ok) {
        for (int i = before.count() - 1; i >= 0; --i)
            setMeter(before[i].measure, before[i].beats, before[i].beatTicks);
    }
    return ok;
}

// The second voice's rest that stands alone in its measure, or fills it,
// is where that voice is unused: it is never drawn, so no user chose it,
// though a Shift-click over its time takes it along with the notes.
bool isUnusedVoiceRest(const MnChord* chord)
{
    const MnMeasure* measure = chord->measure();
    return measure && chord->voice() == 1 && chord->isRest() && measure->isSecondVoiceUnused();
}

// Into silent, the chords that the column's beats (of the ticks given) take
// along in every staff: those that start in a removed beat, and those after
// the first chord of a tuplet reaching into one, which is undone.
void addChordsOfBeats(const BeatColumn& column, int beat, std::unordered_set<const MnChord*>& silent)
{
    const MnScore* score = column.measure->staff()->score();
    const int index = column.measure->index() - 1;
    const auto inRemovedBeat = [&](long long from, long long to) {
        for (int b = 0; b < column.beats.count(); ++b) {
            const long long beatStart = (long long)column.beats[b] * beat;
            if (from < beatStart + beat && beatStart < to)
                return true;
        }
        return false;
    };
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        if (index < 0 || index >= staff->measureCount())
            continue;
        const MnMeasure* measure = staff->measure(index);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            long long tupletEnd = -1;
            for (int c = 0; c < chords.count(); ++c) {
                const MnChord* chord = chords[c];
                const long long time = chord->time();
                const bool undone = time < tupletEnd;
                if (chord->tuplet() && inRemovedBeat(time, time + chord->tuplet()->span()))
                    tupletEnd = time + chord->tuplet()->span();
                if (chord->isGrace() || chord->noteCount() == 0)
                    continue;
                if (undone || inRemovedBeat(time, time + 1))
                    silent.insert(chord);
            }
        }
    }
}

bool startsOrEndsOffBeat(const MnChord* chord, int beat)
{
    const int half = beat / 2;
    const long long t = chord->time();
    const long long end = t + chord->soundingDuration();
    return t % beat == half || end % beat == half;
}

}

void EdVoiceCommands::cmdRemoveBeat()
{
    bool refused = false;
    int wordsOut = 0;
    runVoiceWork(removeBeatId, [&refused, &wordsOut](EdCommand& edit, EdSelection& selection) {
        // The selected chords and the chords of the selected notes, once
        // each, grace chords and the unused second voice's rest left out.
        BcArray<MnChord*> chords;
        for (int i = 0; i < selection.count(); ++i) {
            MnElement* element = selection.element(i);
            MnChord* chord = mnAs<MnChord>(element);
            if (MnNote* note = mnAs<MnNote>(element))
                chord = mnAs<MnChord>(note->parent());
            if (chord && !chord->isGrace() && chord->measure() && !isUnusedVoiceRest(chord) &&
                chords.indexOf(chord) < 0)
                chords.add(chord);
        }

        std::vector<BeatColumn> columns;
        for (int i = 0; i < chords.count(); ++i) {
            MnStaff* staff = chords[i]->measure()->staff();
            MnScore* score = staff ? staff->score() : nullptr;
            const int number = chords[i]->measure()->index();
            if (!score || score->staffCount() == 0 || number < 1 || number > score->staff(0)->measureCount())
                continue;
            MnMeasure* column = score->staff(0)->measure(number - 1);
            BeatColumn* found = nullptr;
            for (BeatColumn& c : columns)
                found = c.measure == column ? &c : found;
            if (!found) {
                columns.emplace_back();
                found = &columns.back();
                found->measure = column;
            }
            found->chords.add(chords[i]);
        }
        if (columns.empty())
            return false;

        for (BeatColumn& column : columns) {
            int beat = column.measure->beatTicks();
            const int half = halfBeatOf(column.measure->staff()->time());
            if (beat != half && beat >= 2) {
                for (int i = 0; i < column.chords.count() && !column.halved; ++i)
                    column.halved = startsOrEndsOffBeat(column.chords[i], beat);
            }
            if (column.halved)
                beat /= 2;
            for (int i = 0; i < column.chords.count(); ++i) {
                const MnChord* chord = column.chords[i];
                long long b = chord->time();
                for (long long d = chord->soundingDuration(); d > 0; d -= beat, b += beat) {
                    const int index = int(b / beat);
                    if (column.beats.indexOf(index) < 0)
                        column.beats.add(index);
                }
            }
        }

        // The chords may go with the cut; the measures stay, but are held
        // alive all the same.
        EdSelection held;
        for (BeatColumn& column : columns) {
            column.chords.removeAll();
            held.add(column.measure);
        }
        for (BeatColumn& column : columns) {
            MnMeasure* measure = column.measure;
            if (!held.contains(measure))
                continue;
            MnScore* score = measure->staff()->score();
            const int number = measure->index();
            const int beats = measure->beats();
            const int beatTicks = measure->beatTicks();
            if (column.halved && !setColumnMeter(score, number, beats * 2, beatTicks / 2))
                continue;
            // The notes held on from the notes of the beats: they follow
            // other notes once the beats go, and are struck again.
            EdSelection tiedOn;
            if (measure->canRemoveBeats(column.beats)) {
                // The words of the beats' chords leave the lyric lines while
                // the lines still sing on them, and only for a cut that holds.
                std::unordered_set<const MnChord*> silent;
                addChordsOfBeats(column, measure->beatTicks(), silent);
                if (!silent.empty())
                    wordsOut += EdSyllableKeeper::takeOffSyllables(silent);
                for (const MnChord* chord : silent) {
                    for (int n = 0; n < chord->noteCount(); ++n) {
                        MnNote* target = mnTieTargetNote(chord, chord->note(n));
                        if (target && silent.count(target->chord()) == 0)
                            tiedOn.add(target);
                    }
                }
            }
            if (measure->removeBeats(column.beats)) {
                for (int t = 0; t < tiedOn.count(); ++t)
                    static_cast<MnNote*>(tiedOn.element(t))->setTied(false);
                edit.markModified();
                continue;
            }
            refused = true;
            if (column.halved) {
                // No transaction would record a halving on its own: the next
                // cancel or undo would take it back unseen.
                setColumnMeter(score, number, beats, beatTicks);
            }
        }
        return true;
    });
    EdSyllableKeeper::tellTakenOut(wordsOut, refused, beatsKeptString);
}

void EdVoiceCommands::addRows()
{
    using T = EdCommandTable;
    T::add({hideRestId, [](unsigned) { cmdHideRest(); }, &T::whenScore});
    T::add({showAllRestsId, [](unsigned) { cmdShowAllRests(); }, &T::whenScore});
    T::add({hideTupletId, [](unsigned) { cmdHideTuplet(); }, &T::whenScore});
    T::add({showAllTupletsId, [](unsigned) { cmdShowAllTuplets(); }, &T::whenScore});
    T::add({swapVoicesId, [](unsigned) { cmdSwapVoices(); }, &T::whenScore});
    T::add({removeBeatId, [](unsigned) { cmdRemoveBeat(); }, &T::whenScore});
}
