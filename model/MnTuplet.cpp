#include "model/MnTuplet.h"

#include "foundation/BcFiler.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnClipboard.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cstring>
#include <map>

BC_IMPLEMENT_CLASS(MnTuplet)

MnTuplet::MnTuplet(MnChord* chord, int span, int number, bool alternative)
    : owner(chord), runSpan(span), noteCount(number), alternative(alternative)
{
    setText(BcString(number));
    setSize(10.0);
}

MnTuplet::MnTuplet(MnChord* chord) : owner(chord)
{
}

bool MnTuplet::isNumber(int number)
{
    return number >= 1 && number <= MnMaxTupletRatio;
}

bool MnTuplet::isSpan(int span)
{
    // Undoing the tuplet gives its first chord the span as its value.
    return mnIsNoteValue(span);
}

bool MnTuplet::assignNumber(int number)
{
    recordChanged();
    if (!isNumber(number))
        return false;
    noteCount = number;
    setText(BcString(number));
    return true;
}

bool MnTuplet::setSpan(int span)
{
    recordChanged();
    if (!isSpan(span))
        return false;
    runSpan = span;
    return true;
}

void MnTuplet::setBracket(int bracket)
{
    recordChanged();
    bracketCode = mnTupletBracket(bracket);
}

bool MnTuplet::setDirection(int direction)
{
    recordChanged();
    if (!mnIsSignedByte(direction))
        return false;
    directionCode = direction;
    return true;
}

namespace {

// The notes of the chords that follow the first chord of a run inside its
// measure and start before the end.
void laterNotesOfRun(MnChord* first, long long end, BcArray<MnNote*>& notes)
{
    const BcArray<MnChord*>& chords = first->measure()->voiceChords(first->voice());
    for (int i = chords.indexOf(first) + 1; i < chords.count() && chords[i]->time() < end; ++i) {
        for (int n = 0; n < chords[i]->noteCount(); ++n)
            notes.add(chords[i]->note(n));
    }
}

// Lifts the notes of the run's later chords, makes the run again and writes
// them back from its second chord; false when the measure refuses the run,
// and then nothing has changed.
bool remakeRun(MnChord* first, int oldSpan, int span, int number, bool alternative, MnClipboard* clipboard,
               bool* cut)
{
    MnMeasure* measure = first->measure();
    const int voice = first->voice();
    const int time = first->time();
    BcArray<MnNote*> lifted;
    laterNotesOfRun(first, (long long)time + oldSpan, lifted);
    if (!lifted.isEmpty() && !clipboard->copyNotes(lifted))
        return false;
    if (!measure->makeTuplet(voice, time, span, number, alternative))
        return false;
    const MnChord* remade = measure->mainChordAt(voice, time);
    if (!lifted.isEmpty() && remade) {
        clipboard->paste(measure->staff(), measure->startTime() + time + remade->soundingDuration());
        if (cut)
            *cut = clipboard->cutShort();
    }
    return true;
}

// The record of what a run made again over [from, to) of a voice must leave
// as it was: the voice's chords outside that time with their times, the
// other voices, and the measures after it.
void writeAroundRun(const MnStaff& staff, int measureIndex, int voice, long long from, long long to,
                    BcMemoryFiler& filer)
{
    const MnMeasure* measure = staff.measure(measureIndex);
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        const BcArray<MnChord*>& chords = measure->voiceChords(v);
        for (int i = 0; i < chords.count(); ++i) {
            if (v == voice && chords[i]->time() >= from && chords[i]->time() < to)
                continue;
            filer.writeInt(chords[i]->time());
            chords[i]->write(filer);
        }
    }
    for (int m = measureIndex + 1; m < staff.measureCount(); ++m)
        staff.measure(m)->write(filer);
}

bool sameRecords(BcMemoryFiler& a, BcMemoryFiler& b)
{
    const BcArray<unsigned char>& x = a.bytes();
    const BcArray<unsigned char>& y = b.bytes();
    return x.count() == y.count() && (x.isEmpty() || std::memcmp(x.data(), y.data(), size_t(x.count())) == 0);
}

}

MnTuplet::Refit MnTuplet::refit(int span, int number, bool isAlternative, bool* cut)
{
    recordChanged();
    if (span == runSpan && number == noteCount && isAlternative == alternative)
        return Refit::refused;
    MnChord* first = owner;
    MnMeasure* measure = first ? first->measure() : nullptr;
    MnStaff* staff = measure ? measure->staff() : nullptr;
    if (!staff)
        return Refit::refused;
    const int voice = first->voice();
    const int time = first->time();
    BcArray<MnNote*> lifted;
    laterNotesOfRun(first, (long long)time + runSpan, lifted);
    if (lifted.isEmpty()) {
        if (cut)
            *cut = false;
        return measure->makeTuplet(voice, time, span, number, isAlternative) ? Refit::done : Refit::refused;
    }
    std::unique_ptr<MnClipboard> clipboard = MnClipboard::make();
    if (!clipboard)
        return Refit::refused;

    // The paste writes each lifted value as it was into slots of another
    // size: what it does is seen on a copy of the staff, which the score
    // does not know, before the staff itself changes.
    MnStaff trial(nullptr, staff->index(), staff->time());
    const int measureIndex = measure->index() - 1;
    const int chordIndex = measure->voiceChords(voice).indexOf(first);
    if (!trial.copyFrom(staff) || measureIndex < 0 || measureIndex >= trial.measureCount() ||
        chordIndex < 0 || chordIndex >= trial.measure(measureIndex)->voiceChords(voice).count())
        return Refit::refused;
    MnChord* trialFirst = trial.measure(measureIndex)->voiceChords(voice)[chordIndex];
    if (!remakeRun(trialFirst, runSpan, span, number, isAlternative, clipboard.get(), nullptr))
        return Refit::refused;

    // Every lifted note back in the run (a note carried on in tied pieces
    // comes back more than once), and nothing outside it changed.
    const long long end = (long long)time + std::max(runSpan, span);
    std::map<int, int> missing;
    for (int i = 0; i < lifted.count(); ++i)
        ++missing[lifted[i]->keyNumber()];
    BcArray<MnNote*> back;
    laterNotesOfRun(trial.measure(measureIndex)->mainChordAt(voice, time), end, back);
    for (int i = 0; i < back.count(); ++i)
        --missing[back[i]->keyNumber()];
    for (const auto& [key, count] : missing) {
        if (count > 0)
            return Refit::wouldLoseNotes;
    }
    BcMemoryFiler before(BcMemoryFiler::currentVersion);
    BcMemoryFiler after(BcMemoryFiler::currentVersion);
    writeAroundRun(*staff, measureIndex, voice, time, end, before);
    writeAroundRun(trial, measureIndex, voice, time, end, after);
    if (!sameRecords(before, after))
        return Refit::wouldLoseNotes;

    std::unique_ptr<MnClipboard> lifting = MnClipboard::make();
    bool shorter = false;
    if (!remakeRun(first, runSpan, span, number, isAlternative, lifting.get(), &shorter))
        return Refit::refused;
    if (cut)
        *cut = shorter;
    return Refit::done;
}

bool MnTuplet::setNumber(int number, bool isAlternative, Refit* outcome)
{
    const Refit result = refit(runSpan, number, isAlternative);
    if (outcome)
        *outcome = result;
    return result == Refit::done;
}

MnElement* MnTuplet::parent() const
{
    return owner;
}

bool MnTuplet::read(BcFiler& filer)
{
    recordChanged();
    return readRecord(filer);
}

bool MnTuplet::readRecord(BcFiler& filer)
{
    if (!MnText::read(filer))
        return false;
    int span = 0;
    if (!filer.readInt(span))
        return false;
    if (filer.version() < 2) {
        if (span < 1 || span > MnMaxMeasureTicks / MnOldTicksFactor)
            return false;
        span *= MnOldTicksFactor;
    }
    // The run and the division count are measured by the span.
    if (!isSpan(span))
        return false;
    runSpan = span;

    int number = 0;
    if (!filer.readInt(number))
        return false;
    // The number is the ratio's actual count that the run's chords carry.
    if (!isNumber(number & 0xFF))
        return false;
    noteCount = number & 0xFF;
    alternative = (number & 0xFF00) != 0;

    char bracket = 0;
    bool isHidden = false;
    if (!filer.readByteAndFlag(bracket, isHidden))
        return false;
    bracketCode = mnTupletBracket(bracket);
    hidden = isHidden;

    char direction = 0;
    if (!filer.readChar(direction))
        return false;
    directionCode = static_cast<signed char>(direction);
    return filer.isOk();
}

bool MnTuplet::write(BcFiler& filer) const
{
    MnText::write(filer);
    filer.writeInt(runSpan);
    filer.writeInt((noteCount & 0xFF) | (alternative ? 0x100 : 0));
    filer.writeByteAndFlag(char(bracketCode), hidden);
    filer.writeChar(char(directionCode));
    return filer.isOk();
}

GePoint2d MnTuplet::position() const
{
    return GePoint2d(0.0, 0.0);
}

double MnTuplet::width() const
{
    return 0.0;
}

double MnTuplet::height() const
{
    return 8.0;
}

bool MnTuplet::moveTo(const GePoint2d&)
{
    return false;
}

void MnTuplet::relayout()
{
    recordChanged();
    MnText::relayout();
}

void MnTuplet::recordChanged()
{
    if (owner)
        owner->recordChanged();
}
