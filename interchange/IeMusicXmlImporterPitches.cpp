// The pitches of the notes read: a note that may join a chord, grace notes
// that wait for the chord after them, and the check of each measure's
// pitches once all its voices are read.

#include "interchange/IeMusicXmlImporter.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <unordered_set>

bool IeMusicXmlImporter::canJoin(const MnChord* chord, WrittenPitch& pitch)
{
    if (!chord)
        return true;
    const int key = pitch.sounding - lowestMidiKey;
    for (int n = 0; n < chord->noteCount(); ++n) {
        const MnNote* note = chord->note(n);
        if (note->keyNumber() == key)
            return false;
        // The chord holds a note written alike (D and D sharp, both without
        // an accidental), which the model would take for this one: this one
        // writes its alteration.
        if (!pitch.byKey && note->step() == pitch.step && note->octave() == pitch.octave &&
            note->accidental() == pitch.accidental && pitch.alter != noAlter)
            pitch.accidental = pitch.alter == 0 ? MnAccidentalNatural : pitch.alter;
    }
    return true;
}

void IeMusicXmlImporter::keepAlterations(const MnChord* chord, std::vector<std::pair<MnNote*, int>>& kept)
{
    kept.clear();
    if (!chord)
        return;
    for (int n = 0; n < chord->noteCount(); ++n)
        kept.emplace_back(chord->note(n), chord->note(n)->effectiveAccidental());
}

void IeMusicXmlImporter::restoreAlterations(const std::vector<std::pair<MnNote*, int>>& kept)
{
    // A note that now takes the accidental of the one that joined its staff
    // position writes its own (C and C sharp in one chord: a natural).
    for (const auto& [note, alteration] : kept) {
        if (note->effectiveAccidental() != alteration)
            note->setAlteration(alteration);
    }
}

void IeMusicXmlImporter::attachPendingGraces(int staffIndex, MnMeasure* measure, MnChord* mainChord)
{
    auto waiting = pendingGraceCounts.find(staffIndex);
    if (waiting == pendingGraceCounts.end() || waiting->second == 0)
        return;
    waiting->second = 0;
    MnChord* graceChord = nullptr;
    size_t kept = 0;
    for (size_t i = 0; i < pendingGraces.size(); ++i) {
        const PendingGrace& grace = pendingGraces[i];
        if (grace.staffIndex != staffIndex) {
            pendingGraces[kept++] = grace;
            continue;
        }
        MnNote* added = nullptr;
        std::vector<std::pair<MnNote*, int>>& kept = keptAlterations;
        kept.clear();
        if (!grace.chordMember || graceChord) {
            keepAlterations(grace.chordMember ? graceChord : nullptr, kept);
            added = addGrace(measure, mainChord, grace.chordMember ? graceChord : nullptr, grace.pitch, grace.ticks);
        }
        if (added) {
            graceChord = added->chord();
            graceChord->setGraceSlash(grace.slash);
            added->setTied(grace.tied);
            settlePitch(added, grace.pitch, staffIndex);
            restoreAlterations(kept);
        } else {
            leaveOut(BcString("Grace notes the score cannot place"), grace.partIndex, grace.measureIndex);
        }
    }
    pendingGraces.resize(kept);
}

void IeMusicXmlImporter::leaveOutPendingGraces(int partIndex)
{
    size_t kept = 0;
    for (size_t i = 0; i < pendingGraces.size(); ++i) {
        const PendingGrace& grace = pendingGraces[i];
        if (grace.partIndex != partIndex) {
            pendingGraces[kept++] = grace;
            continue;
        }
        leaveOut(BcString("Grace notes after the last note"), partIndex, grace.measureIndex);
        --pendingGraceCounts[grace.staffIndex];
    }
    pendingGraces.resize(kept);
}

void IeMusicXmlImporter::checkPitches(MnScore* score, int measureIndex)
{
    // The written key as the staff spells it, and as it must be: the
    // sounding key less the octave lines that the file gives at its time
    // (the model's lines wait for their stops to learn their lengths).
    auto writtenKey = [](const MnNote* note) {
        return 12 * (note->octave() + 1) + stepSemitones[std::clamp(note->step(), 0, 6)] + note->effectiveAccidental();
    };
    for (PitchCheck& check : pitchChecks) {
        if (check.staffIndex < 1 || check.staffIndex > score->staffCount())
            continue;
        const MnStaff* staff = score->staff(check.staffIndex - 1);
        if (measureIndex < 0 || measureIndex >= staff->measureCount())
            continue;
        const long long time = static_cast<long long>(staff->measure(measureIndex)->startTime()) + check.time;
        check.written = check.sounding - 12 * octaveShiftAt(check.staffIndex, time);
    }
    // Earlier notes first: an accidental written to one carries only onto
    // later ones. A few rounds settle what a correction carries on.
    std::stable_sort(pitchChecks.begin(), pitchChecks.end(),
                     [](const PitchCheck& a, const PitchCheck& b) { return a.time < b.time; });
    std::unordered_set<const MnNote*> taken;
    std::vector<MnNote*> notes;
    std::vector<size_t> wrong;
    // The notes a check may stand for: of its voice, time, kind, step and
    // octave, and not yet taken by another check.
    auto candidates = [&](const PitchCheck& check) {
        notes.clear();
        if (check.staffIndex < 1 || check.staffIndex > score->staffCount())
            return;
        MnStaff* staff = score->staff(check.staffIndex - 1);
        if (measureIndex < 0 || measureIndex >= staff->measureCount())
            return;
        const BcArray<MnChord*>& chords = staff->measure(measureIndex)->voiceChords(check.voice);
        for (int c = 0; c < chords.count(); ++c) {
            if (chords[c]->time() != check.time || chords[c]->isGrace() != check.grace)
                continue;
            for (int n = 0; n < chords[c]->noteCount(); ++n) {
                MnNote* note = chords[c]->note(n);
                if (note->step() == check.step && note->octave() == check.octave && taken.count(note) == 0)
                    notes.push_back(note);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Those that sound right keep their notes; the others take one of
        // the notes left and set its alteration.
        taken.clear();
        wrong.clear();
        for (size_t i = 0; i < pitchChecks.size(); ++i) {
            candidates(pitchChecks[i]);
            auto right = std::find_if(notes.begin(), notes.end(),
                                      [&](const MnNote* note) { return writtenKey(note) == pitchChecks[i].written; });
            if (right != notes.end())
                taken.insert(*right);
            else
                wrong.push_back(i);
        }
        bool corrected = false;
        for (size_t i : wrong) {
            candidates(pitchChecks[i]);
            if (notes.empty())
                continue;
            MnNote* note = notes.front();
            taken.insert(note);
            const int off = pitchChecks[i].written - writtenKey(note);
            const int alteration = note->effectiveAccidental() + off;
            if (off % 12 == 0 && note->setOctave(note->octave() + off / 12)) {
                pitchChecks[i].octave = note->octave();
                corrected = true;
            } else if (alteration >= -2 && alteration <= 2 && note->setAlteration(alteration)) {
                corrected = true;
            }
        }
        if (!corrected)
            break;
    }
    pitchChecks.clear();
}

MnNote* IeMusicXmlImporter::addGrace(MnMeasure* measure, MnChord* mainChord, MnChord* graceChord,
                                     const WrittenPitch& pitch, int ticks)
{
    const int key = pitch.sounding - lowestMidiKey;
    if (graceChord)
        return pitch.byKey ? measure->addNoteToGraceChordByKey(graceChord, key, ticks)
                           : measure->addNoteToGraceChord(graceChord, pitch.step, pitch.octave, pitch.accidental,
                                                          ticks);
    return pitch.byKey ? measure->addGraceNoteByKey(mainChord, key, ticks)
                       : measure->addGraceNote(mainChord, pitch.step, pitch.octave, pitch.accidental, ticks);
}

void IeMusicXmlImporter::settlePitch(MnNote* note, const WrittenPitch& pitch, int staffIndex)
{
    if (pitch.alter == noAlter)
        return;
    // The written accidental may be missing where the pitch still carries
    // one (always so on a note tied over the bar line).
    if (!pitch.byKey && pitch.alter != note->effectiveAccidental())
        note->setAlteration(pitch.alter);
    const MnChord* chord = note->chord();
    pitchChecks.push_back({staffIndex, chord->voice(), chord->time(), chord->isGrace(), note->step(), note->octave(),
                           pitch.sounding, pitch.key});
}
