// Pasting note records: each record is written into the measure that holds
// its time with the measure's slot operations, which split values at bar
// lines and fill gaps with rests. A paste that starts inside a tuplet of the
// target squeezes the records that fall into the rest of that tuplet by its
// ratio and moves every later record earlier by what the squeeze saved.

#include "editing/EdClipboard.h"

#include "editing/EdMeasureCursor.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <vector>

bool EdClipboard::paste(MnStaff* staff, int time, EdSelection* pasted)
{
    valueCut = false;
    leftOut = 0;
    squeezed = 0;
    if (!staff)
        return false;
    if (pasteScore(staff, time))
        return true;
    leftOut = 0;
    return pasteRecords(staff, time, pasted);
}

// A note placed from a record that restores writing gets its tie and
// arpeggio back; a chord it begins, the chord's settings.
static void restoreWriting(MnNote* note, const EdClipNote& record, bool beginsChord)
{
    note->keepKey(record.key);
    MnChord* chord = note->chord();
    if (!chord->isGrace()) {
        note->setTiePlacement(record.tiePlacement);
        note->setArpeggio(record.arpeggio);
        // Setting the type walks the notes of every staff at the chord.
        if (note->arpeggioType() != record.arpeggioType)
            note->setArpeggioType(record.arpeggioType);
    }
    if (beginsChord)
        record.chord.applyTo(chord);
}

namespace
{
// What a tuplet's first copied record says about where the tuplet's notes
// stand: records copied from the middle of a tuplet count from the first
// one copied, not from the tuplet's first chord.
using TupletKey = std::tuple<int, int, int>;

TupletKey tupletKeyOf(const EdClipNote& record)
{
    return TupletKey(record.line, record.voice, record.time - record.tupletOffset);
}

// The notated offset of each tuplet's first copied record less its sounding
// one, under the tuplet's key. A re-barring pastes tens of thousands of
// tuplets: the keys go into one open-addressed table, made at once, and as
// each record of a tuplet follows the one before it, the last key met
// answers most lookups.
class TupletOffsets
{
public:
    using Place = EdClipboard::TupletPlace;

    TupletOffsets(const BcArray<EdClipNote>& records, std::vector<Place>& places) : places(places)
    {
        // Records of one tuplet mostly follow each other: those that begin
        // a new run bound the count of keys.
        std::size_t keys = 0;
        const EdClipNote* before = nullptr;
        for (int i = 0; i < records.count(); ++i) {
            const EdClipNote& record = records[i];
            if (!record.startsTuplet && record.tupletOffset == 0)
                continue;
            if (!before || tupletKeyOf(*before) != tupletKeyOf(record))
                ++keys;
            before = &record;
        }
        std::size_t size = 16;
        while (size < 2 * keys)
            size *= 2;
        places.assign(size, Place());
        for (int i = 0; i < records.count(); ++i) {
            const EdClipNote& record = records[i];
            if (!record.startsTuplet && record.tupletOffset == 0)
                continue;
            const TupletKey key = tupletKeyOf(record);
            if (last && keyOf(*last) == key)
                continue;
            Place& place = find(key);
            if (!place.used)
                place = Place{record.line, record.voice, std::get<2>(key),
                              record.tupletNotatedOffset - record.tupletOffset, true};
            last = &place;
        }
    }

    // The offset of a key that a record given to the constructor has.
    int of(const TupletKey& key)
    {
        if (!last || keyOf(*last) != key)
            last = &find(key);
        return last->offset;
    }

private:
    static TupletKey keyOf(const Place& place) { return TupletKey(place.line, place.voice, place.time); }

    // The key's place, or the free one where it would go.
    Place& find(const TupletKey& key)
    {
        const unsigned long long mixed = ((unsigned long long)(unsigned)std::get<2>(key) * 0x9E3779B97F4A7C15ULL) ^
                                         ((unsigned long long)(unsigned)std::get<1>(key) << 40) ^
                                         ((unsigned long long)(unsigned)std::get<0>(key) << 48);
        const std::size_t mask = places.size() - 1;
        for (std::size_t at = std::size_t(mixed ^ (mixed >> 31)) & mask;; at = (at + 1) & mask) {
            Place& place = places[at];
            if (!place.used || keyOf(place) == key)
                return place;
        }
    }

    std::vector<Place>& places;
    const Place* last = nullptr;
};

// The state of one line of a paste: the source and target times of the
// last record placed, and the shift that squeezing into a tuplet started.
struct LineState
{
    long long lastRecordTime = -1;
    long long lastTargetTime = -1;
};

// Where a record goes when the paste starts inside a tuplet of the target
// voice: the onset squeezed by the tuplet's ratio, and the shift that the
// squeeze saves for what follows the tuplet.
struct Fit
{
    long long place;
    long long shift;
    long long shiftFrom;
    bool converted = false;
};

// Pass 1 finds the tuplet by its written reach, pass 2 by its span.
Fit fitIntoTuplet(const MnMeasure* measure, int voice, long long onset, int pass, long long pastePoint,
                  long long measureStart, long long shift, long long shiftFrom, long long recordTime,
                  const LineState& state)
{
    Fit fit{onset, shift, shiftFrom};
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    const MnChord* carrier = nullptr;
    for (int i = 0; i < chords.count() && chords[i]->time() <= onset && !carrier; ++i) {
        const MnChord* chord = chords[i];
        const MnTuplet* tuplet = chord->tuplet();
        if (!tuplet || chord->normal() < 1)
            continue;
        const long long reach =
            pass == 1 ? (long long)chord->actual() * tuplet->span() / chord->normal() : tuplet->span();
        if (onset < chord->time() + reach)
            carrier = chord;
    }
    if (!carrier)
        return fit;
    const long long span = carrier->tuplet()->span();
    const long long actual = carrier->actual();
    const long long normal = carrier->normal();
    const long long first = carrier->time();
    if (pastePoint >= span + first)
        return fit;
    long long into = onset - first;
    long long newShift = shift;
    long long newFrom = shiftFrom;
    if (shiftFrom == -1 && into > 0) {
        newShift = (span - into) * actual / normal - (span - into);
        newFrom = measureStart + first + span;
    }
    if (first < pastePoint)
        into = onset - pastePoint;
    const long long squeezed = into * normal / actual - into + onset;
    if (state.lastRecordTime == -1 || state.lastTargetTime < squeezed || recordTime <= state.lastRecordTime)
        fit = Fit{squeezed, newShift, newFrom, true};
    return fit;
}
// Whether a tuplet of the voice begins at the time.
bool tupletMadeAt(const MnMeasure* measure, int voice, long long time)
{
    if (time < 0 || time >= measure->length())
        return false;
    const MnChord* first = measure->tupletChordAt(voice, int(time));
    return first && first->time() == time;
}
} // namespace

MnElement* EdClipboard::placeRecord(int index, MnMeasure* measure, int slot)
{
    const EdClipNote& record = records[index];
    const int voice = record.voice;
    bool cut = false;
    if (record.isRest) {
        if (!measure->setRest(voice, slot, record.duration, &cut))
            return nullptr;
        valueCut = valueCut || cut;
        return measure->mainChordAt(voice, slot);
    }

    const EdClipNote* previous = index > 0 ? &records[index - 1] : nullptr;
    if (record.graceIndex > 0) {
        // Before the grace chords already made for the chord at the slot.
        MnChord* earliest = measure->mainChordAt(voice, slot);
        if (!earliest)
            return nullptr;
        for (MnChord* before = earliest->previousChord(); before && before->isGrace() && before->measure() == measure;
             before = earliest->previousChord())
            earliest = before;
        const bool newChord = !previous || previous->graceIndex != record.graceIndex || previous->time != record.time ||
                              previous->voice != record.voice || previous->line != record.line;
        MnNote* note = nullptr;
        if (restoresWriting)
            note = newChord ? measure->addGraceNote(earliest, record.step, record.octave, record.accidental,
                                                    record.duration)
                            : measure->addNoteToGraceChord(earliest, record.step, record.octave, record.accidental,
                                                           record.duration);
        else
            note = newChord ? measure->addGraceNoteByKey(earliest, record.key, record.duration)
                            : measure->addNoteToGraceChordByKey(earliest, record.key, record.duration);
        if (note && restoresWriting)
            restoreWriting(note, record, newChord);
        return note;
    }

    if (slot < 0 || slot >= measure->length())
        return nullptr;
    // The nearest main record before it in its voice and line: a note at the
    // same time joins its chord.
    const EdClipNote* joined = nullptr;
    for (int j = index - 1; j >= 0 && records[j].voice == voice && records[j].line == record.line; --j) {
        if (records[j].graceIndex == 0) {
            joined = &records[j];
            break;
        }
    }
    const bool join = joined && !joined->isRest && joined->time == record.time;
    MnNote* note = nullptr;
    if (restoresWriting)
        note = join ? measure->addNote(voice, slot, record.step, record.octave, record.accidental, record.duration,
                                       record.tied, &cut)
                    : measure->setNote(voice, slot, record.step, record.octave, record.accidental, record.duration,
                                       record.tied, &cut);
    else
        note = join ? measure->addNoteByKey(voice, slot, record.key, record.duration, record.tied, &cut)
                    : measure->setNoteByKey(voice, slot, record.key, record.duration, record.tied, &cut);
    if (!note)
        return nullptr;
    valueCut = valueCut || cut;
    if (!join && joined && joined->time + joined->duration == record.time) {
        // The slot follows the previous record directly: grace chords left
        // there from the target do not belong.
        MnChord* chord = note->chord();
        for (MnChord* before = chord->previousChord(); before && before->isGrace() && before->measure() == measure;
             before = chord->previousChord())
            measure->removeChild(before);
    }
    if (restoresWriting)
        restoreWriting(note, record, !join);
    return note;
}

bool EdClipboard::pasteRecords(MnStaff* staff, int time, EdSelection* pasted)
{
    TupletOffsets firstOffsets(records, tupletPlaces);
    int maxLine = 0;
    for (int i = 0; i < records.count(); ++i)
        maxLine = std::max(maxLine, records[i].line);

    long long shift = 0;
    long long shiftFrom = -1;
    bool result = false;
    MnStaff* target = staff;
    const MnScore* score = staff->score();
    for (int line = 0; line <= maxLine; ++line) {
        if (line > 0) {
            const int next = target->index() + 1;
            if (!score || next < 1 || next >= score->staffCount()) {
                // No staff below for this line and those after it.
                for (int r = 0; r < records.count(); ++r)
                    if (records[r].line >= line && !records[r].isRest)
                        ++leftOut;
                break;
            }
            target = score->staff(next);
        }
        LineState state;
        EdMeasureCursor cursor(target);
        for (int r = 0; r < records.count(); ++r) {
            const EdClipNote& record = records[r];
            if (record.line != line)
                continue;
            if (record.voice < 0 || record.voice >= MnMeasure::voiceCount) {
                leftOut += record.isRest ? 0 : 1;
                continue;
            }
            const int voice = record.voice;
            const long long at = (long long)time + record.time;
            int measureStart = 0;
            MnMeasure* measure = cursor.find(at, measureStart);
            if (!measure) {
                leftOut += record.isRest ? 0 : 1;
                continue;
            }
            long long onset = at - measureStart;
            if (at >= shiftFrom)
                onset -= shift;

            if (record.startsTuplet &&
                measure->makeTuplet(voice, int(onset), record.tupletSpan, record.tupletNumber,
                                    record.tupletAlternative)) {
                result = true;
                const MnChord* first = measure->tupletChordAt(voice, int(onset));
                if (pasted && first)
                    pasted->add(first->tuplet());
            }
            const bool inTuplet = record.startsTuplet || record.tupletOffset != 0;
            // A record that keeps its time goes where it sounded: its own
            // tuplet, made again, stands where it stood, and a record of no
            // tuplet must not fall into the written reach of one before it
            // that ends in rests, which it never was part of. A tuplet
            // that could not be made again leaves its records to be
            // written as a paste writes them.
            const bool atOwnTime =
                record.keepsTime && (!inTuplet || tupletMadeAt(measure, voice, onset - record.tupletOffset));
            const long long sounding = onset;
            if (inTuplet) {
                onset += record.tupletNotatedOffset - record.tupletOffset - firstOffsets.of(tupletKeyOf(record));
            }

            Fit fit{onset, shift, shiftFrom};
            bool placed = false;
            for (int pass = 1; pass <= 2; ++pass) {
                fit = atOwnTime ? Fit{sounding, shift, shiftFrom}
                                : fitIntoTuplet(measure, voice, onset, pass, (long long)time - measureStart,
                                                measureStart, shift, shiftFrom, record.time, state);
                MnElement* made = placeRecord(r, measure, int(fit.place));
                if (made) {
                    placed = true;
                    result = true;
                    if (pasted)
                        pasted->add(made);
                    // A grace note keeps its value wherever it stands.
                    if (fit.converted && !record.isRest && record.graceIndex == 0)
                        ++squeezed;
                }
                // Grace records are never tried again, nor do they count as
                // the last record placed.
                if (record.graceIndex > 0 && !record.isRest)
                    break;
                if (made) {
                    state.lastRecordTime = record.time;
                    state.lastTargetTime = fit.place;
                    break;
                }
                if (!fit.converted)
                    break;
            }
            if (!placed && !record.isRest)
                ++leftOut;
            // Only the first record that finds a measure can start a shift.
            if (fit.shiftFrom == -1) {
                shift = 0;
                shiftFrom = 0;
            } else {
                shift = fit.shift;
                shiftFrom = fit.shiftFrom;
            }
        }
    }
    return result;
}
