// Pasting a copied score: every chord of the clone becomes a rest slot of
// its duration in the target, its tuplet is made again, and the slot is
// filled with the chord's notes on the same staff positions and with its
// settings. Grace chords follow their main chords. What else the clone holds
// (staff changes, lines, lyrics, texts) is not pasted, and no measures are
// added.

#include "editing/EdClipboard.h"

#include "editing/EdCursor.h"
#include "editing/EdMeasureCursor.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Rest positions that a pasted rest takes over; others are not copied.
static const int lowestRestPosition = -14;
static const int highestRestPosition = 6;

static int clefAt(const MnChord* chord)
{
    const MnStaff* staff = chord->staff();
    return staff ? staff->definitionAt(chord->staffTime(), false)->clef() : MnClefTreble;
}

// One diatonic step up or down, within the octaves a note can be written in.
static void stepNote(MnNote* note, bool up)
{
    const int step = note->step();
    const int octave = note->octave();
    if (up) {
        if (octave > 7)
            return;
        if (step == 6) {
            note->setStep(0);
            note->setOctave(octave + 1);
        } else {
            note->setStep(step + 1);
        }
        return;
    }
    if (octave == 0 && step < 6)
        return;
    if (step == 0) {
        note->setStep(6);
        note->setOctave(octave - 1);
    } else {
        note->setStep(step - 1);
    }
}

void EdClipboard::writeChord(const MnChord* source, MnChord* target)
{
    // The notes keep their places on the staff, not their pitch.
    const int steps = mnClefOffset(clefAt(source)) - mnClefOffset(clefAt(target));
    if (steps != 0) {
        for (int n = 0; n < target->noteCount(); ++n) {
            MnNote* note = target->note(n);
            for (int k = 0; k < (steps < 0 ? -steps : steps); ++k)
                stepNote(note, steps > 0);
            note->setAccidental(MnAccidentalNone);
        }
        target->sortNotes();
    }

    EdClipNote::ChordSettings::of(source).applyTo(target);

    // The notes pair by index; the pairs are taken before any accidental
    // re-sorts the chord.
    BcArray<MnNote*> written;
    for (int n = 0; n < target->noteCount() && n < source->noteCount(); ++n)
        written.add(target->note(n));
    for (int n = 0; n < written.count(); ++n) {
        const MnNote* from = source->note(n);
        MnNote* note = written[n];
        if (note->accidental() != from->accidental()) {
            note->setAccidental(from->accidental());
            target->sortNotes();
        }
        if (!target->isGrace()) {
            note->setTiePlacement(from->tiePlacement());
            note->setArpeggio(from->hasArpeggio());
        }
        // Setting the type walks the notes of every staff at the chord.
        if (note->arpeggioType() != from->arpeggioType())
            note->setArpeggioType(from->arpeggioType());
    }
}

// The notes of chord i of a voice and of the grace chords that lead into it.
static int notesWithGraces(const BcArray<MnChord*>& chords, int i)
{
    int notes = chords[i]->noteCount();
    for (int k = i - 1; k >= 0 && chords[k]->isGrace() && chords[k]->time() == chords[i]->time(); --k)
        notes += chords[k]->noteCount();
    return notes;
}

// The notes after the first of a grace chord, into the grace chord made for
// it with the first.
static void addGraceNotes(const MnChord* source, MnChord* target)
{
    for (int n = 1; n < source->noteCount(); ++n) {
        const MnNote* note = source->note(n);
        target->measure()->addNoteToGraceChord(target, note->step(), note->octave(), note->accidental(),
                                               source->duration());
    }
}

bool EdClipboard::addGraceChords(const BcArray<MnChord*>& chords, int last, MnMeasure* holder, MnChord* front)
{
    bool added = false;
    const int time = chords[last]->time();
    for (int k = last; k >= 0 && chords[k]->isGrace() && chords[k]->time() == time; --k) {
        const MnChord* grace = chords[k];
        if (grace->isRest())
            continue;
        const MnNote* first = grace->note(0);
        MnNote* made = holder->addGraceNote(front, first->step(), first->octave(), first->accidental(), grace->duration());
        if (!made) {
            leftOut += notesWithGraces(chords, k);
            break;
        }
        front = made->chord();
        addGraceNotes(grace, front);
        writeChord(grace, front);
        added = true;
    }
    return added;
}

bool EdClipboard::pasteChord(const MnChord* source, MnMeasure* target, int time)
{
    if (!source || !target)
        return false;
    const int voice = source->voice();
    if (voice < 0 || voice >= MnMeasure::voiceCount)
        return false;
    if (!source->isGrace()) {
        for (int n = 0; n < source->noteCount(); ++n) {
            const MnNote* note = source->note(n);
            bool cut = false;
            if (target->addNote(voice, time, note->step(), note->octave(), note->accidental(), source->duration(),
                                note->isTied(), &cut))
                valueCut = valueCut || cut;
        }
    }
    // No chord at the slot (a time off the grid, say): nothing was pasted.
    MnChord* chord = target->mainChordAt(voice, time);
    if (!chord)
        return false;
    if (source->isGrace()) {
        // The grace chord made for the source stands as far before the main
        // chord as the source stood before its own.
        const int distance = EdCursor::graceRun(source);
        for (int k = 0; k < distance; ++k) {
            chord = chord->previousChord();
            if (!chord || !chord->isGrace())
                return false;
        }
        addGraceNotes(source, chord);
    }
    writeChord(source, chord);
    return true;
}

// Each voice of each pasted measure of a clone staff, in order; voice 1 only
// where it holds something.
template <typename Paste>
static void eachPastedVoice(const MnStaff* source, bool whole,
                            const std::unordered_set<const MnElement*>& chosenMeasures, const Paste& paste)
{
    for (int m = 0; m < source->measureCount(); ++m) {
        const MnMeasure* measure = source->measure(m);
        if (!whole && chosenMeasures.count(measure) == 0)
            continue;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            if (voice == 1 && measure->isSecondVoiceUnused())
                continue;
            paste(source->measureStartTime(m), voice, measure->voiceChords(voice));
        }
    }
}

// The target staff of each clone staff: the first onto staff, each further
// one onto the next staff of its score; null past the last.
static MnStaff* targetStaffOf(MnStaff* staff, int cloneStaff)
{
    if (cloneStaff == 0)
        return staff;
    const MnScore* score = staff->score();
    const int index = staff->index() + cloneStaff;
    if (!score || index < 1 || index >= score->staffCount())
        return nullptr;
    return score->staff(index);
}

// Makes the slot of chord i of a source voice at the time of the measure: a
// rest of its value and look, then its tuplet again. False when the tuplet
// cannot be made; i then stands on the tuplet's last chord, and its chords
// stay rests. A rest carried past a bar line and cut short sets cut.
static bool makeSlot(MnMeasure* into, int voice, int slot, const BcArray<MnChord*>& chords, int& i, bool& cut)
{
    const MnChord* chord = chords[i];
    into->removeTuplet(voice, slot, nullptr);
    bool shortened = false;
    if (into->setRest(voice, slot, chord->duration(), &shortened))
        cut = cut || shortened;
    if (MnChord* rest = into->mainChordAt(voice, slot)) {
        if (chord->restPosition() >= lowestRestPosition && chord->restPosition() <= highestRestPosition)
            rest->setRestPosition(chord->restPosition());
        rest->setHidden(chord->isHidden());
    }
    const MnTuplet* tuplet = chord->tuplet();
    if (!tuplet || into->makeTuplet(voice, slot, tuplet->span(), tuplet->number(), tuplet->isAlternative()))
        return true;
    const long long end = (long long)chord->time() + tuplet->span();
    while (i + 1 < chords.count() && chords[i + 1]->time() < end)
        ++i;
    return false;
}

MnScore* EdClipboard::scoreClone() const
{
    for (const std::unique_ptr<MnElement>& work : owned) {
        if (work->isKindOf(MnScore::staticClass()))
            return static_cast<MnScore*>(work.get());
    }
    return nullptr;
}

std::unordered_set<const MnElement*> EdClipboard::measuresChosen() const
{
    std::unordered_set<const MnElement*> chosen;
    for (int i = 0; i < selected.count(); ++i) {
        for (const MnElement* walk = selected.element(i); walk; walk = walk->parent()) {
            if (walk->isKindOf(MnMeasure::staticClass())) {
                chosen.insert(walk);
                break;
            }
        }
    }
    return chosen;
}

void EdClipboard::pasteReach(int& lines, int& ticks) const
{
    lines = 0;
    ticks = 0;
    // Either kind may be pasted: the score clone, else the note records.
    if (const MnScore* clone = scoreClone()) {
        const std::unordered_set<const MnElement*> chosen = measuresChosen();
        for (int s = 0; s < clone->staffCount(); ++s) {
            const MnStaff* source = clone->staff(s);
            const bool whole = selected.contains(source) || selected.contains(clone);
            eachPastedVoice(source, whole, chosen, [&](int sourceStart, int, const BcArray<MnChord*>& chords) {
                for (int i = 0; i < chords.count(); ++i) {
                    lines = std::max(lines, s + 1);
                    ticks = std::max(ticks, sourceStart + chords[i]->time() + chords[i]->soundingDuration());
                }
            });
        }
    }
    for (int r = 0; r < records.count(); ++r) {
        lines = std::max(lines, records[r].line + 1);
        ticks = std::max(ticks, records[r].time + std::max(records[r].duration, 0));
    }
}

bool EdClipboard::pasteScore(MnStaff* staff, int time)
{
    MnScore* clone = scoreClone();
    if (!clone || !staff)
        return false;

    // A paste point inside a tuplet of the target would cut it.
    EdMeasureCursor pointCursor(staff);
    int pointStart = 0;
    const MnMeasure* pointMeasure = pointCursor.find(time, pointStart);
    if (!pointMeasure)
        return false;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const MnChord* first = pointMeasure->tupletChordAt(voice, time - pointStart);
        if (first && first->time() < time - pointStart)
            return false;
    }

    const std::unordered_set<const MnElement*> chosenMeasures = measuresChosen();

    // The slots are made rests before it is known whether their tuplets can
    // be made again, and a paste that writes nothing must leave the target as
    // it was. Copies of the measures the paste reaches mostly tell; when they
    // cannot, the paste is tried on a copy of the whole score.
    bool decided = true;
    const bool pastes = wouldPaste(clone, staff, time, chosenMeasures, decided);
    if (decided && !pastes)
        return false;
    if (!decided) {
        const MnScore* targetScore = staff->score();
        if (!targetScore)
            return false;
        std::unique_ptr<MnScore> trial(new MnScore());
        if (!trial->copyFrom(targetScore) || staff->index() < 0 || staff->index() >= trial->staffCount())
            return false;
        const bool wrote = writeScore(clone, trial->staff(staff->index()), time, chosenMeasures);
        // What the trial cut or left out tells nothing yet.
        valueCut = false;
        leftOut = 0;
        if (!wrote)
            return false;
    }
    return writeScore(clone, staff, time, chosenMeasures);
}

bool EdClipboard::wouldPaste(const MnScore* clone, MnStaff* staff, int time,
                             const std::unordered_set<const MnElement*>& chosenMeasures, bool& decided) const
{
    // A copy keeps the slots made in it for the chords after.
    std::unordered_map<const MnMeasure*, std::unique_ptr<MnMeasure>> copies;
    const auto copyOf = [&](const MnMeasure* measure) -> MnMeasure* {
        std::unique_ptr<MnMeasure>& copy = copies[measure];
        if (!copy) {
            copy.reset(new MnMeasure(nullptr, measure->index(), measure->beats(), measure->beatTicks()));
            if (!copy->copyFrom(measure))
                copy.reset();
        }
        return copy.get();
    };
    bool pastes = false;
    bool certain = true;
    bool trailingGrace = false;
    for (int s = 0; s < clone->staffCount() && !pastes && certain; ++s) {
        MnStaff* target = targetStaffOf(staff, s);
        if (!target)
            break;
        const MnStaff* source = clone->staff(s);
        const bool whole = selected.contains(source) || selected.contains(clone);
        EdMeasureCursor cursor(target);
        eachPastedVoice(source, whole, chosenMeasures, [&](int sourceStart, int voice, const BcArray<MnChord*>& chords) {
            for (int i = 0; i < chords.count() && !pastes && certain; ++i) {
                const MnChord* chord = chords[i];
                if (chord->isGrace()) {
                    trailingGrace = trailingGrace || i == chords.count() - 1;
                    continue;
                }
                int targetStart = 0;
                const MnMeasure* into = cursor.find((long long)sourceStart + chord->time() + time, targetStart);
                if (!into)
                    continue;
                MnMeasure* copy = copyOf(into);
                if (!copy) {
                    certain = false;
                    break;
                }
                const int slot = sourceStart + chord->time() + time - targetStart;
                bool cutInCopy = false;
                if (makeSlot(copy, voice, slot, chords, i, cutInCopy) && copy->mainChordAt(voice, slot)) {
                    pastes = true;
                    break;
                }
                // The real paste carries such a value into the measures after,
                // which the copies do not hold.
                if ((long long)slot + chord->duration() > copy->length())
                    certain = false;
            }
        });
    }
    decided = certain && (pastes || !trailingGrace);
    return pastes;
}

bool EdClipboard::writeScore(const MnScore* clone, MnStaff* staff, int time,
                             const std::unordered_set<const MnElement*>& chosenMeasures)
{
    bool result = false;
    for (int s = 0; s < clone->staffCount(); ++s) {
        MnStaff* target = targetStaffOf(staff, s);
        const MnStaff* source = clone->staff(s);
        const bool whole = selected.contains(source) || selected.contains(clone);
        if (!target) {
            // No staff below for this clone staff and those after it.
            for (; s < clone->staffCount(); ++s)
                eachPastedVoice(clone->staff(s), selected.contains(clone->staff(s)) || selected.contains(clone),
                                chosenMeasures, [&](int, int, const BcArray<MnChord*>& chords) {
                                    for (int i = 0; i < chords.count(); ++i)
                                        leftOut += chords[i]->noteCount();
                                });
            break;
        }
        EdMeasureCursor cursor(target);
        const auto eachVoice = [&](const auto& paste) { eachPastedVoice(source, whole, chosenMeasures, paste); };

        eachVoice([&](int sourceStart, int voice, const BcArray<MnChord*>& chords) {
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                if (chord->isGrace())
                    continue;
                int targetStart = 0;
                MnMeasure* into = cursor.find((long long)sourceStart + chord->time() + time, targetStart);
                if (!into) {
                    leftOut += notesWithGraces(chords, i);
                    continue;
                }
                const int slot = sourceStart + chord->time() + time - targetStart;
                const int first = i;
                if (!makeSlot(into, voice, slot, chords, i, valueCut)) {
                    // The tuplet's chords stay rests.
                    for (int k = first; k <= i; ++k)
                        if (!chords[k]->isGrace())
                            leftOut += notesWithGraces(chords, k);
                    continue;
                }
                if (!pasteChord(chord, into, slot)) {
                    leftOut += notesWithGraces(chords, i);
                    continue;
                }
                result = true;
                const bool hasGrace = i > 0 && chords[i - 1]->isGrace() && chords[i - 1]->time() == chord->time();
                MnChord* main = into->mainChordAt(voice, slot);
                if (!main)
                    continue;
                // Grace chords of the target before the slot give way,
                // except those of the paste point's own chord, unless
                // the source brings its own.
                for (MnChord* before = main->previousChord(); before && before->isGrace();
                     before = main->previousChord()) {
                    if (!hasGrace && before->staffTime() <= time)
                        break;
                    if (!before->measure()->removeChild(before))
                        break;
                }
                if (i > 0)
                    addGraceChords(chords, i - 1, into, main);
            }
        });

        // Grace chords at the end of a source measure lead into the chord
        // where the next source measure begins.
        eachVoice([&](int sourceStart, int voice, const BcArray<MnChord*>& chords) {
            if (chords.isEmpty() || !chords[chords.count() - 1]->isGrace())
                return;
            const MnChord* last = chords[chords.count() - 1];
            int targetStart = 0;
            MnMeasure* into = cursor.find((long long)sourceStart + last->time() + time, targetStart);
            const int slot = into ? sourceStart + last->time() + time - targetStart : 0;
            MnChord* main = into ? into->mainChordAt(voice, slot) : nullptr;
            if (!main) {
                leftOut += notesWithGraces(chords, chords.count() - 1);
                return;
            }
            MnChord* front = main;
            MnMeasure* holder = into;
            MnMeasure* before = slot == 0 ? into->previousMeasure() : nullptr;
            if (!before) {
                for (MnChord* earlier = front->previousChord();
                     earlier && earlier->isGrace() && earlier->measure() == into; earlier = front->previousChord())
                    front = earlier;
            } else {
                // At a bar line they stand at the end of the measure before,
                // in place of the grace chords there.
                holder = before;
                const BcArray<MnChord*>& trailing = before->voiceChords(voice);
                while (!trailing.isEmpty() && trailing[trailing.count() - 1]->isGrace())
                    before->removeChild(trailing[trailing.count() - 1]);
            }
            if (addGraceChords(chords, chords.count() - 1, holder, front))
                result = true;
        });
    }
    return result;
}
