/*
 * Walks every work of a loaded document through many of the model's getters, checking that each
 * child's parent and owner links point back to where it was reached and feeding every result into
 * a volatile sink. Each work is walked three times: once outside any cache scope, with positions
 * limited by a shared counter, and twice inside one MnCache scope. The walk descends from sheet
 * music and score through staves, measures, chords and notes, and also covers the staves' changes,
 * lines, lyrics and tablature and the score's parts, groups and tempos. fuzzWalkDocument then asks
 * each of the document's browser items whether it is collapsed.
 */
#include "FuzzModelWalk.h"

#include "FuzzCheck.h"

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPageLayout.h"
#include "model/MnPageNumber.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnText.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"

#include <type_traits>

// Keeps the results alive, so the getters are not optimised away.
static volatile long long sink = 0;

template <typename T>
static void takeOne(T value)
{
    // A NaN compares unequal to itself, so a floating value adds only whether it is a number;
    // converting a NaN or out-of-range float to an integer would be undefined behaviour.
    if constexpr (std::is_floating_point_v<T>)
        sink = sink + (value == value ? 1 : 0);
    else
        sink = sink ^ static_cast<long long>(value);
}

// The fold expression takes each argument in order, left to right.
template <typename... T>
static void take(T... values)
{
    (takeOne(values), ...);
}

// Outside a cache scope every position lays the staff out again from its
// first measure: asked of every element of a long score, that alone takes
// longer than all the rest of the walk (a damaged file makes thousands of
// empty measures). The uncached walk takes a few positions, the cached
// walks take them all.
static constexpr int uncachedPositions = 32;
// Set by fuzzWalkElement before each uncached walk and shared by every walkPosition call of that
// walk.
static int uncachedPositionsLeft = 0;

static void walkPosition(const MnElement* element)
{
    // Inside a cache scope the counter is not touched. Outside one, the post-decrement lets 32
    // calls through: the 33rd sees 0 and returns, as does every later call.
    if (MnCache::nesting() == 0 && uncachedPositionsLeft-- <= 0)
        return;
    GePoint2d position = element->position();
    take(position.x);
    take(position.y);
    take(element->scale());
}

static void walkNote(MnNote* note, MnChord* chord)
{
    // Both the generic parent and the typed chord link must name the chord the note was reached
    // from.
    FUZZ_CHECK(note->parent() == chord);
    FUZZ_CHECK(note->chord() == chord);
    take(note->step(), note->octave(), note->accidental(), note->tiePlacement());
    take(note->diatonicPosition());
    take(note->keyNumber());
    take(note->effectiveAccidental());
    // The ends of an arpeggio chain are read only when the note returns them.
    if (MnNote* first = note->arpeggioChainFirst())
        take(first->keyNumber());
    if (MnNote* last = note->arpeggioChainLast())
        take(last->keyNumber());
    walkPosition(note);
}

static void walkChord(MnChord* chord, MnMeasure* measure, MnTablature* tablature)
{
    FUZZ_CHECK(chord->parent() == measure);
    FUZZ_CHECK(chord->measure() == measure);
    FUZZ_CHECK(chord->staff() == measure->staff());
    take(chord->clef(), chord->keySignature(), chord->isDotted());
    take(chord->undottedDuration());
    take(chord->soundingDuration());
    int length = 0;
    // playbackTime fills length as an out value beside its result and is given the following
    // measure.
    take(chord->playbackTime(measure->nextMeasure(), length));
    take(length);
    take(chord->isSingleAppoggiatura());
    if (MnChord* previous = chord->previousChord())
        take(previous->time());
    if (MnChord* next = chord->nextChord())
        take(next->time());
    if (MnTuplet* tuplet = chord->tuplet()) {
        FUZZ_CHECK(tuplet->parent() == chord);
        take(tuplet->span(), tuplet->number(), tuplet->bracket(), tuplet->direction());
        walkPosition(tuplet);
    }
    // usedStrings grows with each string found for a note and is passed to the lookups of the
    // later notes of the same chord.
    BcArray<int> usedStrings;
    for (int i = 0; i < chord->noteCount(); ++i) {
        MnNote* note = chord->note(i);
        walkNote(note, chord);
        int string = 0;
        int fret = 0;
        if (tablature && tablature->findStringAndFret(note, string, fret, usedStrings)) {
            usedStrings.add(string);
            take(string, fret);
        }
    }
    walkPosition(chord);
}

static void walkMeasure(MnMeasure* measure, MnStaff* staff)
{
    FUZZ_CHECK(measure->parent() == staff);
    FUZZ_CHECK(measure->staff() == staff);
    int start = measure->startTime();
    // divisions is read with both values of its flag.
    take(start, measure->length(), measure->divisions(true), measure->divisions(false));
    take(measure->barlineStaffScale());
    take(measure->voltaText(false).length());
    MnMeasure* next = measure->nextMeasure();
    // Every voice is walked, whether or not it holds chords.
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        take(measure->chordCount(voice, true), measure->chordCount(voice, false));
        take(measure->isMeasureRest(voice));
        int length = 0;
        // The chord played at the measure's start in this voice, with its length as an out value.
        if (MnChord* played = measure->chordPlayedAt(start, voice, next, length))
            take(played->time(), length);
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* chord = chords[i];
            // A chord listed under a voice must report that voice.
            FUZZ_CHECK(chord->voice() == voice);
            walkChord(chord, measure, staff->tablature());
            take(measure->beamLink(voice, i));
            int first = 0;
            int last = 0;
            // first and last are read only when a beam group is found.
            if (measure->beamGroup(voice, i, first, last))
                take(first, last);
            take(measure->isOnGrid(voice, chord->time()));
            if (MnChord* tupletChord = measure->tupletChordAt(voice, chord->time()))
                take(tupletChord->time());
        }
    }
    walkPosition(measure);
}

static void walkStaff(MnStaff* staff, MnScore* score)
{
    FUZZ_CHECK(staff->parent() == score);
    FUZZ_CHECK(staff->score() == score);
    take(staff->totalTicks(), staff->voiceCount());
    take(staff->partScale());
    take(staff->spacing());
    for (int i = 0; i < staff->measureCount(); ++i) {
        MnMeasure* measure = staff->measure(i);
        // The staff's start time for a measure index must agree with the measure's own.
        FUZZ_CHECK(staff->measureStartTime(i) == measure->startTime());
        walkMeasure(measure, staff);
        const MnStaffDefinition* definition = staff->definitionAt(measure->startTime(), false);
        if (definition)
            take(definition->clef(), definition->key(), definition->time());
        BcArray<MnChord*> sounding;
        staff->chordsAt(measure->startTime(), sounding);
        take(sounding.count());
        int onset = 0;
        // The end is summed in long long so that a large start plus length cannot overflow int; an
        // end beyond the int range is skipped.
        long long end = static_cast<long long>(measure->startTime()) + measure->length();
        if (end <= 0x7FFFFFFF && staff->latestOnsetBefore(static_cast<int>(end), onset))
            take(onset);
        // Every measure's start time must lead back to some measure.
        FUZZ_CHECK(staff->measureAtTime(measure->startTime()) != nullptr);
    }
    for (int i = 0; i < staff->changeCount(); ++i) {
        MnStaffChange* change = staff->change(i);
        FUZZ_CHECK(change->parent() == staff);
        take(change->startTime(), change->clef(), change->key(), change->time());
        walkPosition(change);
    }
    const BcArray<MnLine*>& lines = staff->lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        MnLine* line = lines[i];
        FUZZ_CHECK(line->parent() == staff);
        take(line->start(), line->length(), line->kind(), line->isMark(), line->isAbove());
        walkPosition(line);
    }
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyric* lyric = lyrics[i];
        FUZZ_CHECK(lyric->parent() == staff);
        for (int s = 0; s < lyric->syllableCount(); ++s)
            take(lyric->syllable(s).length(), lyric->syllableStart(s));
        if (MnChord* first = lyric->firstChord())
            take(first->time());
        take(lyric->duration());
        walkPosition(lyric);
    }
    if (MnTablature* tablature = staff->tablature()) {
        FUZZ_CHECK(tablature->parent() == staff);
        take(tablature->distance());
    }
    walkPosition(staff);
}

static void walkScore(MnScore* score)
{
    // At least one staff is required, so staff(0) below is valid.
    FUZZ_CHECK(score->staffCount() >= 1);
    for (int i = 0; i < score->staffCount(); ++i) {
        walkStaff(score->staff(i), score);
        // Parts are taken by the staff index, so the score must have a part for each staff.
        MnPart* part = score->part(i);
        FUZZ_CHECK(part->parent() == score);
        take(part->partScale(), part->instrument(), part->volume());
        for (int v = 0; v < part->voiceNameCount(); ++v)
            take(part->voiceName(v).length());
        if (MnPartGroup* innermost = score->innermostPartGroup(i))
            take(innermost->firstStaff());
        if (MnPartGroup* child = score->childPartGroup(i, nullptr))
            take(child->staffCount());
    }
    for (int g = 0; g < score->partGroupCount(); ++g) {
        MnPartGroup* group = score->partGroup(g);
        FUZZ_CHECK(group->parent() == score);
        take(group->firstStaff(), group->staffCount(), group->coversTablature());
        take(group->maxPartScale());
        take(group->bracketType());
    }
    for (int t = 0; t < score->tempoCount(); ++t) {
        MnTempo* tempo = score->tempo(t);
        FUZZ_CHECK(tempo->parent() == score);
        take(tempo->beatUnit(), tempo->beatsPerMinute(), tempo->term());
        walkPosition(tempo);
    }
    MnStaff* first = score->staff(0);
    // Notes are asked at time 0 of each measure index of the first staff.
    for (int m = 0; m < first->measureCount(); ++m) {
        BcArray<MnNote*> notes;
        take(score->notesAtTime(m, 0, notes));
    }
    walkPosition(score);
}

static void walkSheetMusic(MnSheetMusic* sheet)
{
    if (MnScore* score = sheet->score()) {
        // The link from score back to sheet is checked only for a score the sheet owns.
        if (sheet->ownsScore())
            FUZZ_CHECK(score->sheetMusic() == sheet);
        walkScore(score);
    }
    for (int i = 0; i < sheet->creditCount(); ++i) {
        MnCredit* credit = sheet->credit(i);
        FUZZ_CHECK(credit->parent() == sheet);
        take(credit->page(), credit->type(), credit->creditAlignment());
        take(credit->size());
        walkPosition(credit);
    }
    for (int i = 0; i < sheet->pageLayoutCount(); ++i) {
        MnPageLayout* layout = sheet->pageLayoutAt(i);
        FUZZ_CHECK(layout->parent() == sheet);
        take(layout->page());
        take(layout->systemSpacing());
        walkPosition(layout);
    }
    take(sheet->pageWidth(), sheet->pageHeight());
    // Each of the first four page indexes is asked.
    for (int page = 0; page < 4; ++page) {
        take(sheet->isLeftPage(page));
        take(sheet->leftMargin(page), sheet->rightMargin(page));
        if (MnText* number = sheet->pageNumberText(page))
            take(number->text().length());
    }
    take(sheet->topMargin(), sheet->bottomMargin());
    walkPosition(sheet);
}

static void walkOnce(MnElement* element)
{
    // The first kind that matches picks the walk; an element of none of these kinds is not walked.
    if (element->isKindOf(MnSheetMusic::staticClass()))
        walkSheetMusic(static_cast<MnSheetMusic*>(element));
    else if (element->isKindOf(MnScore::staticClass()))
        walkScore(static_cast<MnScore*>(element));
    else if (element->isKindOf(MnWork::staticClass()))
        take(static_cast<MnWork*>(element)->title.length());
}

void fuzzWalkElement(MnElement* element)
{
    // Reset for each element, so each uncached walk takes up to 32 positions.
    uncachedPositionsLeft = uncachedPositions;
    walkOnce(element);
    // The scope lives to the end of the function, so both later walks run inside it and take every
    // position.
    MnCache scope;
    walkOnce(element);
    walkOnce(element);
}

void fuzzWalkDocument(QuorvaneDocument& document)
{
    const BcArray<MnElement*>& works = document.works();
    // A document must have at least one work, the first an MnWork, and as many display-order
    // entries as works.
    FUZZ_CHECK(works.count() >= 1);
    FUZZ_CHECK(works[0]->isKindOf(MnWork::staticClass()));
    FUZZ_CHECK(document.displayOrder().count() == works.count());
    for (int i = 0; i < works.count(); ++i) {
        // Works are top-level elements, without a parent.
        FUZZ_CHECK(works[i]->parent() == nullptr);
        fuzzWalkElement(works[i]);
    }
    BcArray<MnElement*> items;
    // Each item that browserItems returns with false as its flag is then asked whether it is
    // collapsed.
    document.browserItems(items, false);
    for (int i = 0; i < items.count(); ++i)
        take(document.isCollapsed(items[i]));
}
