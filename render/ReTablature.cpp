/*
 * Draws a tablature staff: a header with the TAB clef and empty strings, then segments whose
 * chords are gathered into columns, given a string and fret each by the tablature model, and drawn
 * as fret numbers that break the string lines. The strings vector holds each string's current span
 * (x0 to x1) and the notes, column xs and frets waiting to be drawn. The columns list holds the
 * chords of the current segment. drawHeader sets top, which drawStrings reads, so it must run
 * after init and before any flush; addChord then fills columns until flush draws them.
 * fretsOfMeasure and notesWithoutFret reuse the same column and string logic without a renderer to
 * find notes that get no fret.
 */
#include "render/ReTablature.h"

#include "foundation/BcClassManager.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReRenderer.h"
#include "render/ReServices.h"
#include "render/ReSystem.h"

#include <algorithm>

BC_IMPLEMENT_CLASS(ReTablature)

static constexpr double stringDistance = 3.0;
// Point size of fret numbers; drawCapo uses it for the capo fret too.
static constexpr double fretSize = 8.0;
static constexpr int fretFont = 5;  // Arial bold
// Room left clear of the string line on each side of a fret number.
static constexpr double fretGap = 0.5;

ReTablature::ReTablature()
    : ReComposer(nullptr)
{
}

ReTablature::~ReTablature() = default;

// With no system, x is used as given; otherwise the system maps it, so every drawn x passes
// through here.
double ReTablature::compensated(double x) const
{
    return system ? system->compensated(x) : x;
}

// Resets all per-tablature state so one object can be reused; a negative string count gives no
// strings rather than failing.
void ReTablature::init(ReRenderer* renderer, ReSystem* system, MnTablature* tablature)
{
    this->renderer = renderer;
    this->system = system;
    this->tablature = tablature;
    keepColour = false;
    strings.clear();
    columns.clear();
    if (tablature)
        strings.resize(std::max(tablature->stringCount(), 0));
}

// Draws the clef and strings across the header width, then moves each string's start to its end so
// the next flush draws from there. keep holds the caller's colour for the whole header.
void ReTablature::drawHeader(GePoint2d at, double width, bool keep)
{
    keepColour = keep;
    if (tablature) {
        // Mode 3 is used when the renderer holds the tablature (selected), 2 otherwise;
        // drawStrings gets the same mode.
        const int mode = renderer->contains(tablature) ? 3 : 2;
        drawTabClef(mode, at.x, at.y);
        top = at.y;
        for (TabString& string : strings) {
            string.x0 = at.x;
            string.x1 = at.x + width;
        }
        drawStrings(mode);
        for (TabString& string : strings)
            string.x0 = string.x1;
    }
    keepColour = false;
}

void ReTablature::drawTabClef(int colourMode, double x, double y)
{
    if (!keepColour)
        setColorMode(colourMode);
    const int count = tablature->stringCount();
    // Letter size follows the string count: 3 strings give 5, 4 give 9, 5 give 11, and any other
    // count gives 14.
    const double size = count == 3 ? 5.0 : count == 4 ? 9.0 : count == 5 ? 11.0 : 14.0;
    const MnScore* score = tablature->staff() ? tablature->staff()->score() : nullptr;
    const double clefWidth = score ? score->clefWidth() : 0.0;
    const double x0 = compensated(x + 0.45 * clefWidth);
    // The three letters stand centred on x0, "T" on top, 0.5 apart, the
    // block centred on the middle of the strings.
    static const char* const letters[] = {"T", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        const BcString letter(letters[i]);
        double bx = 0, by = 0, w = 0, h = 0;
        if (!renderer->measureText(letter, size, fretFont, false, &bx, &by, &w, &h))
            continue;
        const double d = h - 0.5;
        // Before the first letter, y goes from the top string to the middle of the strings and
        // backs off by half a letter and one step, so that three steps of d centre the block. With
        // 6 strings the middle is 5 * 3 * 0.5 = 7.5 below the top string.
        if (i == 0)
            y -= (count - 1) * stringDistance * 0.5 + h / 2 + d;
        renderer->drawText(letter, x0 - w / 2 - bx, y - by, size, fretFont, false);
        y += d;
    }
}

void ReTablature::drawCapo(int colourMode, double x, double y)
{
    if (!tablature)
        return;
    if (!keepColour)
        setColorMode(colourMode);
    const double xc = compensated(x);
    // The bar reaches one unit past the lowest string and, below, one unit above the top string y.
    const double bottom = y - stringDistance * (tablature->stringCount() - 1) - 1.0;
    fillBar(xc - 1.2, bottom, xc + 1.2, y + 1.0);
    const BcString fret(tablature->capoFret());
    double bx = 0, by = 0, w = 0, h = 0;
    if (!renderer->measureText(fret, fretSize, fretFont, false, &bx, &by, &w, &h))
        return;
    const double tx = xc - w / 2;
    // The capo fret number is centred on the bar, with its box placed from y + 2 by its measured
    // height, and it is marked for picking as the tablature.
    const double ty = y + 2.0 - h;
    renderer->drawText(fret, tx - bx, ty - by, fretSize, fretFont, false);
    renderer->markRect(GePoint2d(tx, ty), w, h, tablature);
}

void ReTablature::addChord(MnChord* chord, double x)
{
    if (!tablature || !chord)
        return;
    TabColumn* column = nullptr;
    // Chords share a column only when their x values are exactly equal.
    for (const std::unique_ptr<TabColumn>& candidate : columns) {
        if (candidate->x == x) {
            column = candidate.get();
            break;
        }
    }
    if (!column) {
        columns.push_back(std::make_unique<TabColumn>());
        column = columns.back().get();
        column->x = x;
    }
    for (int n = 0; n < chord->noteCount(); ++n) {
        MnNote* note = chord->note(n);
        // below counts the column's notes that lie at least one diatonic step under the new note;
        // notes at the same position are not counted.
        int below = 0;
        for (int i = 0; i < column->notes.count(); ++i) {
            if (note->diatonicPosition() - column->notes[i]->diatonicPosition() >= 1)
                ++below;
        }
        if (below == 0)
            column->notes.add(note);
        else
            column->notes.insertAt(below - 1, note);
    }
}

// assignStrings reads columns, so all of them are assigned before the list is cleared. The strings
// are then drawn up to xEnd.
void ReTablature::flush(MnElement* element, double xEnd)
{
    if (!tablature)
        return;
    for (int i = 0; i < int(columns.size()); ++i)
        assignStrings(i);
    columns.clear();
    for (TabString& string : strings)
        string.x1 = xEnd;
    // The segment shows as selected when either the tablature or the given element is in the
    // renderer's selection.
    const bool selected = renderer->contains(tablature) || (element && renderer->contains(element));
    drawStrings(selected ? 3 : 2);
    // Each string restarts where this segment ended and drops its drawn notes, so the next flush
    // draws only new ones.
    for (TabString& string : strings) {
        string.x0 = string.x1;
        string.notes.removeAll();
        string.xs.removeAll();
        string.frets.removeAll();
    }
}

// notes counts every note of the measure's chords, whether or not it gets a fret, so callers can
// compare it with frets.size().
void ReTablature::fretsOfMeasure(MnTablature* tablature, MnMeasure* measure, std::vector<Fret>& frets, int& notes)
{
    notes = 0;
    if (!tablature || !measure)
        return;
    // A local composer with no renderer or system, used only for its column and string logic.
    ReTablature columns;
    columns.init(nullptr, nullptr, tablature);
    // Chords of both voices share a column where the measure draws them at
    // one x: the same time, and the same place before it for grace chords.
    // Each column is filed under its own index.
    struct Place
    {
        int time;
        double graceOffset;
    };
    std::vector<Place> places;
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        const BcArray<MnChord*>& chords = measure->voiceChords(v);
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* chord = chords[i];
            if (chord->noteCount() == 0)
                continue;
            // Columns are keyed by (time, graceOffset) and stand at x equal to their index in
            // places, so chords of different voices that match merge into one column.
            const Place place{chord->time(), chord->graceOffset()};
            auto same = [&](const Place& other) {
                return other.time == place.time && other.graceOffset == place.graceOffset;
            };
            auto found = std::find_if(places.begin(), places.end(), same);
            if (found == places.end())
                found = places.insert(places.end(), place);
            columns.addChord(chord, double(found - places.begin()));
            notes += chord->noteCount();
        }
    }
    for (int i = 0; i < int(columns.columns.size()); ++i)
        columns.assignStrings(i);
    for (int string = 0; string < int(columns.strings.size()); ++string) {
        const TabString& shown = columns.strings[string];
        for (int j = 0; j < shown.notes.count(); ++j)
            frets.push_back({shown.notes[j], string, shown.frets[j]});
    }
}

// Appends to missing without clearing it, so the two-argument overload can collect notes across
// measures.
void ReTablature::notesWithoutFret(MnTablature* tablature, MnMeasure* measure, std::vector<const MnNote*>& missing)
{
    std::vector<Fret> frets;
    int notes = 0;
    fretsOfMeasure(tablature, measure, frets, notes);
    // When every note got a fret, the per-note search is skipped.
    if (int(frets.size()) == notes)
        return;
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        const BcArray<MnChord*>& chords = measure->voiceChords(v);
        for (int i = 0; i < chords.count(); ++i) {
            for (int n = 0; n < chords[i]->noteCount(); ++n) {
                const MnNote* note = chords[i]->note(n);
                const auto shown = [note](const Fret& fret) { return fret.note == note; };
                if (std::none_of(frets.begin(), frets.end(), shown))
                    missing.push_back(note);
            }
        }
    }
}

int ReTablature::notesWithoutFret(MnTablature* tablature, int& firstMeasure)
{
    firstMeasure = 0;
    MnStaff* staff = tablature ? tablature->staff() : nullptr;
    if (!staff)
        return 0;
    MnCache scope;
    std::vector<const MnNote*> missing;
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        const size_t before = missing.size();
        notesWithoutFret(tablature, measure, missing);
        // firstMeasure records the index of the first measure that adds any missing note; it stays
        // 0 when none are missing.
        if (before == 0 && !missing.empty())
            firstMeasure = measure->index();
    }
    return int(missing.size());
}

// Notes are visited from the column's end to its start. Each string that is taken goes into used,
// which is passed to findStringAndFret. Notes with no answer, or with a string outside the range,
// are left out.
void ReTablature::assignStrings(int columnIndex)
{
    const TabColumn& column = *columns[columnIndex];
    BcArray<int> used;
    for (int i = column.notes.count() - 1; i >= 0; --i) {
        MnNote* note = column.notes[i];
        int string = 0;
        int fret = 0;
        if (!tablature->findStringAndFret(note, string, fret, used))
            continue;
        if (string < 0 || string >= int(strings.size()))
            continue;
        used.add(string);
        strings[string].notes.add(note);
        strings[string].xs.add(column.x);
        strings[string].frets.add(static_cast<unsigned char>(fret));
    }
}

// String i lies stringDistance * i below top. Its line is cut around each fret number: for a
// number 4 wide at xc = 20, the line stops at 17.5 and starts again at 22.5, because of fretGap
// 0.5.
void ReTablature::drawStrings(int colourMode)
{
    // The renderer's extrusion height is saved here. Fret numbers are drawn with it, lines with
    // staffDepth, and it is restored at the end.
    const double height = renderer->extrusionHeight;
    const double half = staffLineThickness / 2;
    for (int i = 0; i < int(strings.size()); ++i) {
        TabString& string = strings[i];
        const double y = top - stringDistance * i;
        double xs = compensated(string.x0);
        const double xe = compensated(string.x1);
        for (int j = 0; j < string.notes.count(); ++j) {
            const BcString text(int(string.frets[j]));
            double bx = 0, by = 0, w = 0, h = 0;
            if (!renderer->measureText(text, fretSize, fretFont, false, &bx, &by, &w, &h))
                continue;
            renderer->extrusionHeight = height;
            MnNote* note = string.notes[j];
            const MnChord* chord = note->chord();
            if (!keepColour) {
                // A playing note takes colour mode 5; a selected note takes 4 in a voice other
                // than 0, or 3; any other note takes 2.
                if (ReServices::current().isNotePlaying(chord, 0))
                    setColorMode(5);
                else if (renderer->contains(note))
                    setColorMode(chord && chord->voice() != 0 ? 4 : 3);
                else
                    setColorMode(2);
            }
            const double xc = compensated(string.xs[j]);
            const double tx = xc - w / 2;
            const double ty = y - h / 2;
            renderer->drawText(text, tx - bx, ty - by, fretSize, fretFont, false);
            renderer->markRect(GePoint2d(tx, ty), w, h, note);

            renderer->extrusionHeight = staffDepth;
            if (!keepColour)
                setColorMode(colourMode);
            // The segment before the number runs from xs, where the line last resumed, so notes
            // are expected in increasing x along a string.
            fillBar(xs, y - half, xc - (w / 2 + fretGap), y + half);
            xs = xc + w / 2 + fretGap;
        }
        renderer->extrusionHeight = staffDepth;
        if (!keepColour)
            setColorMode(colourMode);
        fillBar(xs, y - half, xe, y + half);
    }
    renderer->extrusionHeight = height;
}
