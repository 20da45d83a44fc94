/*
 * Turns elements of the works into index paths and back, and shifts stored paths after a deletion.
 * A Finder climbs from an element to its score through owner links, then finds its place at each
 * level on the way down, keeping the last owner and its index so that elements sharing owners skip
 * the scans. A Resolver walks a path down from its score index, keeping each level's element and
 * forgetting the levels below when one above changes, and stops at the deepest level that still
 * exists. Below the chord a note is matched by step and octave, not by place. adjustForRemoval
 * works on the indices alone, without the works.
 */
#include "editing/EdNotePath.h"

#include "editing/EdClassAnswer.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

BC_IMPLEMENT_CREATABLE_CLASS(EdNotePath)

namespace {

// The chord a path names in its measure; null where the measure holds none
// there. The index counts every chord of the voice, hidden and grace chords
// too, as the voice's list holds them: an undo step resolves a whole score's
// paths through here.
MnChord* pathChordIn(MnMeasure* measure, const EdNotePath::Levels& path)
{
    // The voice is checked against MnMeasure::voiceCount before voiceChords is asked, so a path
    // with a voice past the last one gives null and resolve falls back to the measure.
    if (path.voice < 0 || path.chordIndex < 0 || path.voice >= MnMeasure::voiceCount)
        return nullptr;
    const BcArray<MnChord*>& chords = measure->voiceChords(path.voice);
    return path.chordIndex < chords.count() ? chords[path.chordIndex] : nullptr;
}

// The note a path names in its chord, found by pitch, the last match
// winning; the chord for a chord path or a note that is gone.
MnElement* pathNoteIn(MnChord* chord, const EdNotePath::Levels& path)
{
    // A path without a pitch, or with a negative one, stops at the chord.
    if (path.noteStep < 0 || path.noteOctave < 0)
        return chord;
    MnElement* result = chord;
    for (int i = 0; i < chord->noteCount(); ++i) {
        MnNote* note = chord->note(i);
        if (note->step() == path.noteStep && note->octave() == path.noteOctave)
            result = note;
    }
    return result;
}

}  // namespace

EdNotePath::EdNotePath(int scoreIndex, int staffIndex, int measureIndex, int voice, int chordIndex,
                       int noteStep, int noteOctave)
    : scoreIndex(scoreIndex), staffIndex(staffIndex), measureIndex(measureIndex), voice(voice),
      chordIndex(chordIndex), noteStep(noteStep), noteOctave(noteOctave)
{
}

// The base is built afresh, not copied; only the seven levels are taken, through operator=.
EdNotePath::EdNotePath(const EdNotePath& other) : BcObject()
{
    *this = other;
}

EdNotePath& EdNotePath::operator=(const EdNotePath& other)
{
    scoreIndex = other.scoreIndex;
    staffIndex = other.staffIndex;
    measureIndex = other.measureIndex;
    voice = other.voice;
    chordIndex = other.chordIndex;
    noteStep = other.noteStep;
    noteOctave = other.noteOctave;
    return *this;
}

bool EdNotePath::isUnset() const
{
    // A default-built path has all seven levels at -1, so a path is unset only when every level is
    // -1.
    return *this == unset();
}

bool EdNotePath::operator==(const EdNotePath& other) const
{
    return scoreIndex == other.scoreIndex && staffIndex == other.staffIndex &&
           measureIndex == other.measureIndex && voice == other.voice &&
           chordIndex == other.chordIndex && noteStep == other.noteStep &&
           noteOctave == other.noteOctave;
}

const EdNotePath& EdNotePath::unset()
{
    // Built once, on the first call, and shared by every caller after that.
    static const EdNotePath path;
    return path;
}

// Null entries and works of other classes are skipped; these two kinds are what scoreIndex counts.
static bool countsAsScore(const MnElement* work)
{
    return work && (work->isKindOf(MnScore::staticClass()) ||
                    work->isKindOf(MnSheetMusic::staticClass()));
}

// The stored indices are tried first; a scan settles any doubt.
static int indexOfStaff(const MnScore* score, const MnStaff* staff)
{
    // A staff that is not in the score gives -1, which ends the path at the score.
    for (int i = 0; i < score->staffCount(); ++i) {
        if (score->staff(i) == staff)
            return i;
    }
    return -1;
}

static int indexOfMeasure(const MnStaff* staff, const MnMeasure* measure)
{
    // The measure's index() less one is tried first as its place: index() 5 checks
    // staff->measure(4). Only a mismatch costs the full scan.
    int hint = measure->index() - 1;
    if (hint >= 0 && hint < staff->measureCount() && staff->measure(hint) == measure)
        return hint;
    for (int i = 0; i < staff->measureCount(); ++i) {
        if (staff->measure(i) == measure)
            return i;
    }
    return -1;
}

static bool holdsNote(const MnChord* chord, const MnNote* note)
{
    // Confirms that the note's chord still lists it before the note's pitch goes into a path.
    for (int i = 0; i < chord->noteCount(); ++i) {
        if (chord->note(i) == note)
            return true;
    }
    return false;
}

EdNotePath::EdNotePath(const Levels& levels)
    : scoreIndex(levels.scoreIndex), staffIndex(levels.staffIndex), measureIndex(levels.measureIndex),
      voice(levels.voice), chordIndex(levels.chordIndex), noteStep(levels.noteStep), noteOctave(levels.noteOctave)
{
}

EdNotePath::Levels EdNotePath::levels() const
{
    return Levels{scoreIndex, staffIndex, measureIndex, voice, chordIndex, noteStep, noteOctave};
}

EdNotePath::EdNotePath(const MnElement* element, const BcArray<MnElement*>& works)
    : EdNotePath(Finder(works).pathOf(element))
{
}

// Walks the works that count as scores, in works order, giving each one's
// score and its index among them, until the step returns true.
template <typename Step>
static void walkScores(const BcArray<MnElement*>& works, Step step)
{
    // Counts only the works that pass countsAsScore. For works [text, score A, sheet music B], A
    // gets 0 and B gets 1.
    int counted = 0;
    for (int i = 0; i < works.count(); ++i) {
        if (!countsAsScore(works[i]))
            continue;
        if (step(MnSheetMusic::scoreOfWork(works[i]), counted))
            return;
        ++counted;
    }
}

// The index among the works that count as scores of the work showing the
// score; -1 when none does.
static int scoreIndexOf(const MnScore* score, const BcArray<MnElement*>& works)
{
    int found = -1;
    walkScores(works, [&](const MnScore* candidate, int index) {
        if (candidate != score)
            return false;
        found = index;
        return true;
    });
    return found;
}

static EdNotePath::Level levelOfClass(const MnElement* element)
{
    using Level = EdNotePath::Level;
    // Notes and chords first: a whole score selected holds them by the
    // hundred thousand, and both classes are final.
    const BcClass* kind = element->dynamicClass();
    // Compared by exact class identity, which is cheaper than isKindOf. The other classes are
    // tested with isKindOf, so their subclasses match too, and sheet music is tested before score.
    if (kind == MnNote::staticClass())
        return Level::note;
    if (kind == MnChord::staticClass())
        return Level::chord;
    if (element->isKindOf(MnSheetMusic::staticClass()))
        return Level::sheetMusic;
    if (element->isKindOf(MnScore::staticClass()))
        return Level::score;
    if (element->isKindOf(MnStaff::staticClass()))
        return Level::staff;
    if (element->isKindOf(MnMeasure::staticClass()))
        return Level::measure;
    return Level::none;
}

EdNotePath::Level EdNotePath::levelOf(const MnElement* element)
{
    return edAnswerOfClass<Level, levelOfClass>(element);
}

EdNotePath::Levels EdNotePath::Finder::pathOf(const MnElement* element)
{
    Levels path;
    if (!element)
        return path;
    const MnScore* score = nullptr;
    const MnStaff* staff = nullptr;
    const MnMeasure* measure = nullptr;
    const MnChord* chord = nullptr;
    const MnNote* note = nullptr;

    // Only the element's own level is set here; the owner links below fill every level above it.
    switch (levelOf(element)) {
    case Level::note:
        note = static_cast<const MnNote*>(element);
        break;
    case Level::chord:
        chord = static_cast<const MnChord*>(element);
        break;
    case Level::sheetMusic:
        score = static_cast<const MnSheetMusic*>(element)->score();
        break;
    case Level::score:
        score = static_cast<const MnScore*>(element);
        break;
    case Level::staff:
        staff = static_cast<const MnStaff*>(element);
        break;
    case Level::measure:
        measure = static_cast<const MnMeasure*>(element);
        break;
    case Level::none:
        return path;
    }
    // Each holds its owner in a field of the owner's class.
    if (note)
        chord = note->chord();
    if (chord)
        measure = chord->measure();
    if (measure)
        staff = measure->staff();
    if (staff)
        score = staff->score();
    // An element whose chain of owners ends before a score, such as a measure with no staff, gives
    // the unset path.
    if (!score)
        return path;

    // An owner's index depends on the owner alone while the works stay as
    // they are: the last one found is kept at each level.
    if (score != lastScore) {
        lastScore = score;
        lastScoreIndex = scoreIndexOf(score, works);
    }
    path.scoreIndex = lastScoreIndex;
    // Each level stops the path at the first owner that cannot be placed, or at the element's own
    // level: a staff gives score and staff, with the rest at -1.
    if (path.scoreIndex < 0 || !staff)
        return path;

    if (staff != lastStaff) {
        lastStaff = staff;
        lastStaffIndex = indexOfStaff(score, staff);
    }
    path.staffIndex = lastStaffIndex;
    if (path.staffIndex < 0 || !measure)
        return path;

    if (measure != lastMeasure) {
        lastMeasure = measure;
        lastMeasureIndex = indexOfMeasure(staff, measure);
    }
    path.measureIndex = lastMeasureIndex;
    if (path.measureIndex < 0 || !chord)
        return path;

    // The voices are searched in order and the first that holds the chord wins. When none holds
    // it, voice and chord index stay -1, and lastChord is still set, so the same chord next time
    // gives -1 again without a scan.
    if (chord != lastChord) {
        lastChord = chord;
        lastVoice = -1;
        lastChordIndex = -1;
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            const int found = mnIndexOf(measure->voiceChords(v), chord);
            if (found >= 0) {
                lastVoice = v;
                lastChordIndex = found;
                break;
            }
        }
    }
    path.voice = lastVoice;
    path.chordIndex = lastChordIndex;
    if (path.chordIndex < 0 || !note)
        return path;

    // A note its chord no longer lists leaves the path at the chord.
    if (holdsNote(chord, note)) {
        path.noteStep = note->step();
        path.noteOctave = note->octave();
    }
    return path;
}

MnElement* EdNotePath::resolve(const BcArray<MnElement*>& works) const
{
    // A fresh Resolver for each call: nothing is kept from one call to the next.
    return Resolver(works).resolve(levels());
}

MnElement* EdNotePath::Resolver::resolve(const Levels& path)
{
    if (path.scoreIndex < 0)
        return nullptr;
    // The score index is remembered even when no work has that index, so the next path with that
    // index returns null without a walk. Resetting lastStaff forces the staff to be looked up
    // again under the new score.
    if (path.scoreIndex != lastScoreIndex) {
        lastScoreIndex = path.scoreIndex;
        lastScore = nullptr;
        lastStaff = nullptr;
        walkScores(works, [&](const MnScore* candidate, int index) {
            if (index != path.scoreIndex)
                return false;
            lastScore = const_cast<MnScore*>(candidate);
            return true;
        });
    }
    MnScore* score = lastScore;
    if (!score)
        return nullptr;

    // A staff index out of range stops at the score, the deepest level that exists.
    if (path.staffIndex < 0 || path.staffIndex >= score->staffCount())
        return score;
    // The !lastStaff test is needed because a change of score clears lastStaff while
    // lastStaffIndex may still equal the new path's index.
    if (!lastStaff || path.staffIndex != lastStaffIndex) {
        lastStaffIndex = path.staffIndex;
        lastStaff = score->staff(path.staffIndex);
        lastMeasure = nullptr;
    }
    MnStaff* staff = lastStaff;

    if (path.measureIndex < 0 || path.measureIndex >= staff->measureCount())
        return staff;
    if (!lastMeasure || path.measureIndex != lastMeasureIndex) {
        lastMeasureIndex = path.measureIndex;
        lastMeasure = staff->measure(path.measureIndex);
        lastChord = nullptr;
    }
    MnMeasure* measure = lastMeasure;

    // A missing chord returns the measure and leaves the cache alone, so lastVoice and
    // lastChordIndex still describe lastChord.
    if (!lastChord || path.voice != lastVoice || path.chordIndex != lastChordIndex) {
        MnChord* chord = pathChordIn(measure, path);
        if (!chord)
            return measure;
        lastVoice = path.voice;
        lastChordIndex = path.chordIndex;
        lastChord = chord;
    }
    return pathNoteIn(lastChord, path);
}

MnElement* EdNotePath::resolveInMeasure(MnMeasure* measure, const Levels& path)
{
    MnChord* chord = pathChordIn(measure, path);
    // Keeps no cache: each call searches the measure's voice again.
    return chord ? pathNoteIn(chord, path) : measure;
}

EdNotePath& EdNotePath::adjustForRemoval(const EdNotePath& removed)
{
    // Pointers to the levels in path order, so a depth number picks the level to change.
    int* levels[7] = {&scoreIndex, &staffIndex, &measureIndex, &voice,
                      &chordIndex, &noteStep, &noteOctave};
    const int removedLevels[5] = {removed.scoreIndex, removed.staffIndex, removed.measureIndex,
                                  removed.voice, removed.chordIndex};
    // depth becomes the deepest set level among the five placing levels; the removed path's pitch
    // is not looked at. For removed (0, 2, 5, -1, -1), depth is 2, the measure.
    int depth = -1;
    for (int i = 0; i < 5; ++i) {
        if (removedLevels[i] != -1)
            depth = i;
    }
    if (depth < 0)
        return *this;
    // Only a path in the same parent as the removed element is touched.
    for (int i = 0; i < depth; ++i) {
        if (*levels[i] != removedLevels[i])
            return *this;
    }
    int& level = *levels[depth];
    // For removed measure (0, 2, 5): path (0, 2, 5, ...) becomes -1 from the measure down, (0, 2,
    // 7, ...) moves to measure 6, and (0, 2, 3, ...) stays as it is.
    if (level == removedLevels[depth]) {
        for (int i = depth; i < 7; ++i)
            *levels[i] = -1;
    } else if (level > removedLevels[depth]) {
        --level;
    }
    return *this;
}
