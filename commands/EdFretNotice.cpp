/*
 * Counts notes that a tablature shows no fret for, and shows one notice giving how many there are
 * and the lowest measure number among them. Whole tablatures are counted through tell. Notes an
 * edit wrote go through tellOfWrittenNotes, which takes their whole chords. An edit that moves
 * notes uses a Moves object: watch or watchMeasure is called before the edit and tell after it.
 * Before the edit, Moves keeps only the notes outside a per-staff table of safe written pitches
 * that still have a fret; tell then counts which of them lost it. Both paths end in
 * tellOfNotesWithoutFret, which groups notes measure by measure so that each measure's frets are
 * found once.
 */
#include "commands/EdFretNotice.h"

#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReTablature.h"

#include <algorithm>
#include <functional>

namespace {

// Follows note, chord and staff, answering null where any link is missing, so callers can test a
// note for a tablature without checking each step.
MnTablature* tablatureOf(const MnNote* note)
{
    const MnChord* chord = note ? note->chord() : nullptr;
    const MnStaff* staff = chord ? chord->staff() : nullptr;
    return staff ? staff->tablature() : nullptr;
}

}

bool EdFretNotice::tell(const std::vector<MnTablature*>& tablatures)
{
    // first stays 0 until a tablature reports a note without a fret; then it keeps the lowest
    // measure reported, so measures 7 and 3 give 3.
    int notes = 0;
    int first = 0;
    for (MnTablature* tablature : tablatures) {
        int measure = 0;
        const int missing = ReTablature::notesWithoutFret(tablature, measure);
        if (missing == 0)
            continue;
        notes += missing;
        if (first == 0 || measure < first)
            first = measure;
    }
    return show(notes, first);
}

bool EdFretNotice::show(int notes, int firstMeasure)
{
    // With no notes left without a fret nothing is shown, and false tells the caller that no
    // notice went out.
    if (notes == 0)
        return false;
    EdContext::current().showNotice(text(notes, firstMeasure));
    return true;
}

BcString EdFretNotice::text(int notes, int firstMeasure)
{
    // The string's %1 takes the count and %2 the measure: 4 notes from measure 12 puts 4 and 12 in
    // their places.
    BcString text = BcStringResources::current().loadString(textId);
    text.replaceAll(BcString("%1"), BcString(notes));
    text.replaceAll(BcString("%2"), BcString(firstMeasure));
    return text;
}

// A negative reach becomes 0 and one above the highest key becomes MnHighestKey, which keeps the
// key bounds in neckOf in range.
EdFretNotice::Moves::Moves(int reach)
    : reach(std::clamp(reach, 0, MnHighestKey))
{
}

const EdFretNotice::Moves::SafeKeys* EdFretNotice::Moves::safeKeysOf(const MnStaff* staff)
{
    // Repeated asks for the same staff skip the search through necks.
    if (staff == lastStaff)
        return lastSafe;
    lastStaff = staff;
    const auto ofThisStaff = [staff](const Neck& each) { return each.of == staff; };
    auto asked = std::find_if(necks.begin(), necks.end(), ofThisStaff);
    // Necks live in a deque and are only added at its end, so the pointer to a neck's safe table
    // held in lastSafe stays valid as more staves come.
    if (asked == necks.end())
        asked = necks.insert(necks.end(), neckOf(staff));
    lastSafe = asked->hasTablature ? &asked->safe : nullptr;
    return lastSafe;
}

EdFretNotice::Moves::Neck EdFretNotice::Moves::neckOf(const MnStaff* staff) const
{
    // Every pitch starts unsafe. A staff without a tablature keeps hasTablature false, so
    // safeKeysOf answers null and its notes are not watched.
    Neck neck{staff, false, {}};
    const MnTablature* tablature = staff ? staff->tablature() : nullptr;
    if (!tablature)
        return neck;
    neck.hasTablature = true;
    // An octave line moves the sound away from the written key: the notes
    // of such a staff are all looked at.
    if (!staff->octaveLines().isEmpty())
        return neck;
    // Keys that no string reaches, all strings free, counted up to each key.
    static const BcArray<int> noneUsed;
    // offBelow[k] counts the keys below k that no string reaches; the extra slot lets high + 1
    // index the count through the highest key.
    std::array<int, MnHighestKey + 2> offBelow{};
    for (int key = 0; key <= MnHighestKey; ++key) {
        int string = 0;
        int fret = 0;
        const bool on = tablature->findStringAndFret(key, string, fret, noneUsed);
        offBelow[size_t(key) + 1] = offBelow[size_t(key)] + (on ? 0 : 1);
    }
    // A written pitch is safe where every key that an accidental (two down
    // to two up) and the reach can give it lies on the neck. The piano's
    // ends stop every move.
    for (int octave = 0; octave <= MnHighestOctave; ++octave) {
        for (int step = 0; step < 7; ++step) {
            const int key = MnNote::soundingKey(step, octave, 0);
            const int low = std::max(key - 2 - reach, 0);
            const int high = std::min(key + 2 + reach, MnHighestKey);
            // The range low..high lies wholly on the neck when no unreachable key falls in it,
            // that is, when the counts at both ends agree. With reach 0 and key 40, keys 38 to 42
            // must all be reachable.
            neck.safe[size_t(octave * 7 + step)] = offBelow[size_t(high) + 1] == offBelow[size_t(low)];
        }
    }
    return neck;
}

bool EdFretNotice::Moves::isSafe(const SafeKeys& safe, const MnNote* note)
{
    const int position = note->octave() * 7 + note->step();
    // A pitch outside the table counts as unsafe, so its note is looked at.
    return position >= 0 && position < int(safe.size()) && safe[size_t(position)];
}

void EdFretNotice::Moves::keepNearTheEnds(const MnMeasure* measure, const std::vector<const MnNote*>& notes)
{
    if (notes.empty())
        return;
    std::vector<const MnNote*> missing;
    {
        // The cache scope lives only for this one measure's fret search.
        MnCache scope;
        // Notes already without a fret before the edit are not kept, so only notes that lose their
        // fret through the edit are told.
        ReTablature::notesWithoutFret(measure->staff()->tablature(), const_cast<MnMeasure*>(measure), missing);
    }
    for (const MnNote* note : notes) {
        if (std::find(missing.begin(), missing.end(), note) == missing.end())
            kept.push_back(note);
    }
}

void EdFretNotice::Moves::watchMeasure(const MnMeasure* measure)
{
    // lastMeasure is set before the tablature check, so a measure of a staff without a tablature
    // is also not looked at twice in a row.
    if (!measure || measure == lastMeasure)
        return;
    lastMeasure = measure;
    const SafeKeys* safe = safeKeysOf(measure->staff());
    if (!safe)
        return;
    // nearTheEnds is reused as a buffer across calls; clearing it keeps out the notes of an
    // earlier measure.
    nearTheEnds.clear();
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            const MnChord* chord = chords[c];
            for (int n = 0; n < chord->noteCount(); ++n) {
                const MnNote* note = chord->note(n);
                if (!isSafe(*safe, note))
                    nearTheEnds.push_back(note);
            }
        }
    }
    keepNearTheEnds(measure, nearTheEnds);
}

void EdFretNotice::Moves::watch(const std::vector<const MnNote*>& notes)
{
    // The notes measure by measure, each measure's frets found once.
    std::vector<MeasureNote> byMeasure;
    for (const MnNote* note : notes) {
        // Notes without a chord, measure or tablature are skipped.
        const MnMeasure* measure = note && note->chord() ? note->chord()->measure() : nullptr;
        const SafeKeys* safe = measure ? safeKeysOf(measure->staff()) : nullptr;
        if (!safe)
            continue;
        if (!isSafe(*safe, note))
            byMeasure.emplace_back(measure, note);
    }
    // After grouping, each measure's notes form one run, so each run gets a single fret search in
    // keepNearTheEnds.
    groupByMeasure(byMeasure);
    for (size_t i = 0; i < byMeasure.size();) {
        nearTheEnds.clear();
        const MnMeasure* measure = byMeasure[i].first;
        for (; i < byMeasure.size() && byMeasure[i].first == measure; ++i)
            nearTheEnds.push_back(byMeasure[i].second);
        keepNearTheEnds(measure, nearTheEnds);
    }
}

bool EdFretNotice::Moves::tell(const EdSelection* living)
{
    std::vector<MeasureNote> notes;
    for (const MnNote* note : kept) {
        // With living given, kept notes it does not contain are dropped; notes that lost their
        // tablature or measure through the edit are skipped too.
        if (living && !living->contains(note))
            continue;
        if (tablatureOf(note) && note->chord()->measure())
            notes.push_back({note->chord()->measure(), note});
    }
    // kept is emptied, so a second tell shows nothing unless more notes are watched.
    kept.clear();
    return tellOfNotesWithoutFret(notes);
}

bool EdFretNotice::tellOfWrittenNotes(const std::vector<MnNote*>& notes)
{
    // A written note may take the string of another of its chord, which
    // then goes without a fret: the chords are looked at whole.
    std::vector<MeasureNote> ofChords;
    // The same chord may come once per written note; groupByMeasure later removes the repeated
    // pairs.
    for (const MnNote* note : notes) {
        if (!tablatureOf(note) || !note->chord()->measure())
            continue;
        const MnChord* chord = note->chord();
        for (int n = 0; n < chord->noteCount(); ++n)
            ofChords.push_back({chord->measure(), chord->note(n)});
    }
    return tellOfNotesWithoutFret(ofChords);
}

void EdFretNotice::groupByMeasure(std::vector<MeasureNote>& notes)
{
    // Each run of one measure is sorted on its own, in the cache; the
    // whole list only where a measure comes in more than one run.
    std::vector<const MnMeasure*> runs;
    for (auto run = notes.begin(); run != notes.end();) {
        const MnMeasure* measure = run->first;
        const auto end =
            std::find_if(run, notes.end(), [measure](const MeasureNote& note) { return note.first != measure; });
        // Within a run the measure is the same, so the pairs sort by note pointer.
        std::sort(run, end, std::less<>());
        runs.push_back(measure);
        run = end;
    }
    std::sort(runs.begin(), runs.end(), std::less<>());
    // Only when a measure came in two runs, say A, B, A, is the whole list sorted, which puts
    // measures in pointer order. unique needs equal pairs next to each other, which either sort
    // gives.
    if (std::adjacent_find(runs.begin(), runs.end()) != runs.end())
        std::sort(notes.begin(), notes.end(), std::less<>());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
}

bool EdFretNotice::tellOfNotesWithoutFret(std::vector<MeasureNote>& notes)
{
    // A note met twice (a chord written twice, a measure watched again in
    // a selection out of order) counts once; each measure's frets are found
    // once.
    groupByMeasure(notes);
    // One cache scope covers every measure's fret search.
    MnCache scope;
    int count = 0;
    int first = 0;
    std::vector<const MnNote*> missing;
    for (size_t i = 0; i < notes.size();) {
        const MnMeasure* measure = notes[i].first;
        missing.clear();
        ReTablature::notesWithoutFret(measure->staff()->tablature(), const_cast<MnMeasure*>(measure), missing);
        for (; i < notes.size() && notes[i].first == measure; ++i) {
            if (std::find(missing.begin(), missing.end(), notes[i].second) == missing.end())
                continue;
            ++count;
            // first takes the lowest index() of the measures holding a note that lost its fret.
            first = first == 0 ? measure->index() : std::min(first, measure->index());
        }
    }
    return show(count, first);
}
