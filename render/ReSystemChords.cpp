/*
 * Draws the chords, rests and ties of one staff in one measure, and the note-entry preview.
 * composeVoices walks each voice's chords in order. It finds each chord's x from the measure's
 * onset columns, then lays out its beam or stem, heads and articulations. It reports what it draws
 * to the pass's ReStaffInk and hands each chord on to the slur, tuplet, tablature and line
 * composers. Ties read pass.lastX and pass.lastStem, which hold the previous chord of the same
 * staff and voice, so each chord writes them only after its own ties and preview. inkTarget points
 * at this staff's ink only while composeVoices runs.
 */
#include "editing/EdContext.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnNoteLayout.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTieSpan.h"
#include "render/RePicker.h"
#include "render/ReRenderer.h"
#include "render/ReScorePass.h"
#include "render/ReServices.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The chords, rests and ties of one staff of one measure, with their
// hand-offs to the beams, slurs, tuplets, tablature and line composer, and
// the note-entry preview. Positions are the system's unscaled layout; the
// staff's scope scales the glyphs.

// Notehead widths: a filled or whole head is 2 (1.5 sin 74 - 0.15) wide,
// the open half-note head 2 x 1.375.
static const double headWidth = 2 * (1.5 * std::sin(74.0 * M_PI / 180.0) - 0.15);
// About 2.58 for the other heads, since sin 74° ≈ 0.961, against 2.75 here; each chord picks one
// width by its undotted duration.
static const double halfHeadWidth = 2 * 1.375;

// lround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3, -4.4 gives -4.
int ReSystem::roundedStep(double position)
{
    return int(std::lround(position));
}

// The lower edge whichever sign the box height has: bottom -1 with height 3 gives -1, and bottom 2
// with height -3 also gives -1. A duration without a box gives 0.
double ReSystem::restBottom(int duration, bool measureRest)
{
    const MnRestBox* box = measureRest ? &mnMeasureRestBox() : mnRestBox(duration);
    return box ? std::min(box->bottom, box->bottom + box->height) : 0.0;
}

// The side of a tie at a note without its own placement: away from the
// stem for the outer notes of a chord, else with the stem direction.
static int tieDirection(const MnNote* note, const MnChord* chord, int stem)
{
    // An explicit placement wins by its sign alone. With the stem up, only the top note of a chord
    // of two or more ties above, so a lone note ties below. Any other stem value, rests' 0
    // included, puts only the bottom note of several below.
    if (note->tiePlacement() != 0)
        return note->tiePlacement() > 0 ? 1 : -1;
    const bool several = chord->noteCount() >= 2;
    if (stem == 1)
        return several && note == chord->note(chord->noteCount() - 1) ? 1 : -1;
    return several && note == chord->note(0) ? -1 : 1;
}

// Matches by step, octave and key number and returns the first match; a null chord gives null.
// With tiedOnly, only notes marked tied count, which is how the next chord shows that a tie runs
// into it.
static MnNote* sameNoteIn(const MnChord* chord, const MnNote* note, bool tiedOnly)
{
    if (!chord)
        return nullptr;
    const int key = note->keyNumber();
    for (int i = 0; i < chord->noteCount(); ++i) {
        MnNote* other = chord->note(i);
        if (tiedOnly && !other->isTied())
            continue;
        if (other->step() == note->step() && other->octave() == note->octave() && other->keyNumber() == key)
            return other;
    }
    return nullptr;
}

// Index 0 and the last index stand for the bottom and top notes; an empty chord is neither.
static bool isBottom(const MnChord* chord, const MnNote* note)
{
    return chord->noteCount() > 0 && chord->note(0) == note;
}

static bool isTop(const MnChord* chord, const MnNote* note)
{
    return chord->noteCount() > 0 && chord->note(chord->noteCount() - 1) == note;
}

// Incoming ties end at this note and outgoing ties leave it. The open end of a tie at a system or
// ending edge gets stem 0 and both outer-note flags true, as no head stands there.
void ReSystem::composeChordTies(ReScorePass& pass, MeasureStaff& at, MnChord* chord, int voice, int chordIndex,
                                double x, int stem, MnNote* note, int, double noteY)
{
    MnMeasure* M = at.measure;
    // The same slot composeVoices writes at the end of each chord, so it names the previous chord
    // of this voice on this staff, even one in an earlier measure of the system.
    const int slot = 2 * at.staffIndex + voice;
    const double y = at.cy + noteY;
    if (note->isTied()) {
        // From the start of a later ending or of the system, when the chord
        // the tie comes from holds the note: a note marked tied after a rest
        // or another pitch ends no tie.
        const bool laterEnding = chordIndex == 0 && mnStartsLaterEnding(M);
        if (laterEnding || (chordIndex == 0 && at.isFirst)) {
            // The tie starts at the measure's left edge at.cx and is drawn only when the chord
            // before holds the same pitch.
            const MnChord* source = laterEnding ? mnChordBeforeEndings(chord) : chord->previousChord();
            if (sameNoteIn(source, note, false))
                drawTie(at.cx, at.cx + x, y, tieDirection(note, chord, stem), 0, stem, true, true,
                        isBottom(chord, note), isTop(chord, note));
        } else {
            MnChord* previous = chord->previousChord();
            // Drawn from where the previous chord stood, with that chord's stem and its note's
            // place in it deciding the start.
            if (MnNote* from = sameNoteIn(previous, note, false)) {
                drawTie(pass.lastX[slot], at.cx + x, y, tieDirection(note, chord, stem), pass.lastStem[slot], stem,
                        isBottom(previous, from), isTop(previous, from), isBottom(chord, note), isTop(chord, note));
            }
        }
    }
    const BcArray<MnChord*>& chords = M->voiceChords(voice);
    // Only the voice's last chord in the system's last measure can send a tie off the right edge.
    if (at.isLast && chordIndex == chords.count() - 1) {
        MnChord* next = chord->nextChord();
        if (MnNote* to = sameNoteIn(next, note, true)) {
            // The side comes from the next chord's note and stem, so both halves of a split tie
            // lie on the same side.
            drawTie(at.cx + x, at.cx + at.width, y, tieDirection(to, next, next->stemDirection()), stem, 0,
                    isBottom(chord, note), isTop(chord, note), true, true);
        }
    }
}

void ReSystem::composeNotePreview(ReScorePass& pass, MeasureStaff& at, MnChord* chord, int voice, int chordIndex,
                                  double x, int stem)
{
    const EdNotePath& preview = renderer->previewNotePath;
    // Drawn only under the one chord whose path matches the preview in every part.
    if (preview.scoreIndex != pass.pathIndex || preview.staffIndex != at.staffIndex ||
        preview.measureIndex != at.measureIndex || preview.voice != voice || preview.chordIndex != chordIndex)
        return;
    if (renderer->count() > 0)
        return;
    const EdContext::NoteInput& input = EdContext::current().noteInput();
    if (input.inputDuration == 0)
        return;
    const double px = at.cx + x;
    if (input.inputRest) {
        setColorMode(3 + (input.inputVoice != 0 ? 1 : 0));
        // A rest preview stands at the chord's rest position, in colour mode 4 for a voice other
        // than 0, else 3.
        const int r = chord->restPosition();
        drawRest(px, at.cy + r, input.inputDuration, input.inputDotted, r);
        return;
    }
    MnStaff* staff = at.measure->staff();
    const int clef = staff->definitionAt(staff->measureStartTime(at.measureIndex) + chord->time(), false)->clef();
    // Position from octave and step, offset by clef: with clef code 1, octave 4 and step 0, p =
    // -26 + 28 + 0 = 2; with an unlisted code it would be -38 + 28 = -10.
    const int base = clef == 1 ? -26 : clef == 2 ? -32 : clef == 3 ? -30 : -38;
    const int p = base + 7 * preview.noteOctave + preview.noteStep;
    const bool grace = chord->isGrace();
    setColorMode(2);
    // Ledger lines take colour mode 2 and stay outside the grace scope, which covers only the stem
    // and the head.
    drawLedgerLines(px, at.cy, p, p, grace);
    const int previewVoice = grace ? preview.voice : input.inputVoice;
    setColorMode(3 + (previewVoice != 0 ? 1 : 0));
    double savedPivot = 0.0;
    if (grace)
        savedPivot = openGraceScope(px, at.cy + p);
    int scratchEnd = 0;
    double scratchLow = 0.0;
    double scratchHigh = 0.0;
    // The stem goes up below the middle line (p < -4). Scratch outputs keep the preview from
    // changing the chord's stem end or extent.
    drawStem(px, at.cy, p, p, p < -4 ? 1 : -1, input.inputDuration, false, false, &scratchEnd, &scratchLow,
             &scratchHigh);
    // An even position lies on a line, so its dot moves up a step into the space.
    drawNote(px, at.cy + p, input.inputDuration, input.inputDotted, 0, p % 2 == 0 ? 1 : 0, MnAccidentalNone, 0);
    if (grace)
        closeGraceScope(savedPivot);
    (void)stem;
}

bool ReSystem::picksMarksOnly() const
{
    return renderer->isKindOf(RePicker::staticClass()) && static_cast<const RePicker*>(renderer)->marksOnly;
}

void ReSystem::composeVoices(ReScorePass& pass, MeasureStaff& at)
{
    if (picksMarksOnly()) {
        composeVoiceMarks(pass, at);
        return;
    }
    // Note layout records, reused by every chord of the thread's passes.
    thread_local BcArray<MnNoteLayout> records(8);
    MnMeasure* M = at.measure;
    const int staffIndex = at.staffIndex;
    const double cx = at.cx;
    const double cy = at.cy;
    const double s = at.s;
    const int measureStart = M->staff()->measureStartTime(at.measureIndex);
    const double changes = at.isFirst ? pass.firstChanges : 0.0;
    ReTablature& tablature = pass.tablatures[staffIndex];

    ReStaffInk& ink = *pass.ink;
    // Ties and slurs drawn below report their ink through inkTarget to this staff.
    inkTarget = InkTarget{&ink, staffIndex, cy, pass.curves.get()};
    // Measuring the room: the heads, their ledger lines, colours and marks
    // leave no ink.
    const bool draws = !roomInkOnly;
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        // Each voice starts with no beam group or tuplet, so nothing carries over from the voice
        // before.
        pass.beam->reset();
        pass.graceBeam->reset();
        pass.tuplet->reset();
        // The end of the beam drawn last in the voice, from which the next
        // chord of its group continues it.
        struct BeamEnd
        {
            bool valid = false;
            double x = 0.0;
            double edge = 0.0;
            int direction = 0;
        } beamEnd[2];
        const BcArray<MnChord*>& chords = M->voiceChords(v);
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* c = chords[i];
            // Every onset has a column; a chord of a damaged measure that has
            // none stands at the measure's end.
            double x = at.endX;
            // A chord at the measure's very end keeps endX without searching the columns.
            if (c->time() != M->length()) {
                for (int k = 0; k < at.onsets->count() && k < at.xs->count(); ++k) {
                    if ((*at.onsets)[k] == c->time()) {
                        // In a system's first measure the columns are moved left by
                        // pass.firstChanges.
                        x = (*at.xs)[k] - changes;
                        break;
                    }
                }
            }
            pass.tuplet->begin(c);

            const bool grace = c->isGrace();
            // Extent in rounded steps. Notes at -6.0 and -1.6 give lowest -6 and highest -2, so
            // low -7 and high -1, a step beyond the outer heads. The stem, beam, articulations and
            // slurs later push low and high further out.
            int lowest = -4;
            int highest = -4;
            if (c->noteCount() == 0) {
                lowest = highest = c->layoutRestPosition();
            } else {
                lowest = highest = roundedStep(c->note(0)->position().y);
                for (int n = 1; n < c->noteCount(); ++n) {
                    const int position = roundedStep(c->note(n)->position().y);
                    lowest = std::min(lowest, position);
                    highest = std::max(highest, position);
                }
            }
            double low = lowest - 1;
            double high = highest + 1;
            int stem = c->stemDirection();
            int stemEnd = -4;
            ReBeam& B = grace ? *pass.graceBeam : *pass.beam;
            const int link = M->beamLink(v, i);
            const int undotted = c->undottedDuration();

            // A link of 0 lays out a new beam group from this chord and 2 drops the group; any
            // other value keeps the group. A beamed chord takes the beam's direction.
            if (c->noteCount() > 0) {
                if (link == 0)
                    B.layout(M, v, i);
                else if (link == 2)
                    B.reset();
                if (B.chords.count() > 0)
                    stem = B.direction;
                double h0 = 0, a0 = 0, d0 = 0;
                int cmin = 0;
                records.removeAll();
                c->layoutNoteHeads(h0, a0, d0, cmin, records, stem);
                // layoutNoteHeads gives the head offset h0, the accidental and dot offsets a0 and
                // d0, cmin and a record per note; x moves by h0 and the grace offset at the
                // staff's scale.
                x += s * (h0 + c->graceOffset());

                if (draws) {
                    setColorMode(2);
                    if (!pass.hideStaves)
                        drawLedgerLines(cx + x, cy, highest, lowest, grace);
                }
                double savedPivot = 0.0;
                // The grace scope pivots on the note at the stem's root: the lowest note for a
                // stem up, the highest for a stem down.
                if (grace)
                    savedPivot = openGraceScope(cx + x, cy + (stem > 0 ? lowest : highest));
                if (B.chords.count() > 0) {
                    GePoint2d point(cx, cy);
                    B.drawChord(M, i, &point, x, &stemEnd, &low, &high, grace ? graceScale : 1.0);
                } else {
                    drawStem(cx + x, cy, highest, lowest, stem, undotted, grace, grace && c->hasGraceSlash(), &stemEnd,
                             &low, &high);
                }
                if (grace)
                    closeGraceScope(savedPivot);

                const double w = undotted == MnTicksHalf ? halfHeadWidth : headWidth;
                const bool playing = draws && ReServices::current().isNotePlaying(c, 0);
                double headsLeft = std::numeric_limits<double>::infinity();
                double headsRight = -headsLeft;
                for (int j = 0; j < c->noteCount(); ++j) {
                    MnNote* n = c->note(j);
                    // A note without a record takes a default one.
                    const MnNoteLayout record = j < records.count() ? records[j] : MnNoteLayout();
                    GePoint2d position = n->position();
                    const double nx = position.x + s * w * record.headShift;
                    const double ny = position.y;
                    double notePivot = 0.0;
                    if (grace) {
                        notePivot = openGraceScope(cx + x, cy + ny);
                    } else if (draws && M->columnHasArpeggio() && n->computeArpeggioChain() &&
                               n->arpeggioChainFirst() == n) {
                        // Only a column holding a flagged note has chains: it
                        // is asked once, not the notes sounding with each note.
                        drawArpeggio(GePoint2d(cx + x, cy), n->arpeggioChainFirst(), n->arpeggioChainLast());
                    }
                    if (draws) {
                        // Colour priority: a playing chord uses mode 5, a selected note mode 3 in
                        // voice 0 or 4 in any other, otherwise mode 2.
                        if (playing)
                            setColorMode(5);
                        else if (isSelected(n))
                            setColorMode(v == 0 ? 3 : 4);
                        else
                            setColorMode(2);
                        drawNote(cx + x + nx, cy + ny, undotted, c->isDotted(), w * record.leftOfStem + d0,
                                 record.dotShift, n->accidental(),
                                 2 * record.accidentalColumn + a0 - w * (record.headShift - cmin));
                    }
                    composeChordTies(pass, at, c, v, i, x, stem, n, j, ny);
                    // Marks and ink use the unscaled layout, each head a box 1.5 either side of
                    // its centre.
                    const double px = compensated(cx + x + nx);
                    if (draws)
                        renderer->markRect(GePoint2d(px - 1.5, cy + ny + 1.5), 3.0, -3.0, n);
                    headsLeft = std::min(headsLeft, px - 1.5);
                    headsRight = std::max(headsRight, px + 1.5);
                    if (grace)
                        closeGraceScope(notePivot);
                }
                // Articulations stack outward from low and high and move them past each mark.
                drawArticulations(c, GePoint2d(cx + x, cy), stem, &low, &high);
                if (!at.inkOnly)
                    tablature.addChord(c, cx + x - h0);
                // The heads with their ledger lines, stem and marks; a beam
                // also from the chord before in its group.
                if (c->noteCount() > 0)
                    ink.add(staffIndex, headsLeft, headsRight, low, high);
                BeamEnd& end = beamEnd[grace ? 1 : 0];
                // A chord outside a beam, or one starting a new group, starts a new chain of beam
                // ink.
                if (B.chords.count() == 0 || link == 0)
                    end.valid = false;
                if (B.chords.count() > 0) {
                    const double stemX = compensated(cx + x);
                    const int direction = B.direction >= 1 ? 1 : -1;
                    // A band one step thick on the beam side. With the stems up, an edge going
                    // from 5 to 7 gives a bottom from 4 to 6 and a top from 5 to 7. A change of
                    // direction adds no segment.
                    const double edge = direction > 0 ? high : low;
                    if (end.valid && end.direction == direction)
                        ink.addSloped(staffIndex, end.x, stemX, std::min(end.edge, end.edge - direction),
                                      std::min(edge, edge - direction), std::max(end.edge, end.edge - direction),
                                      std::max(edge, edge - direction));
                    end = BeamEnd{true, stemX, edge, direction};
                }
            } else if (!c->isHidden()) {
                // The second voice's whole-measure rest is implied.
                const bool implied = v == 1 && M->isSecondVoiceUnused();
                if (!implied) {
                    setColorMode(isSelected(c) ? (v == 0 ? 3 : 4) : 2);
                    const int r = lowest;
                    const bool measureRest = M->isMeasureRest(v);
                    double X = cx + x;
                    const MnRestBox* mark = nullptr;
                    if (measureRest) {
                        // A measure rest is drawn and marked only at its first chord; later chords
                        // of that voice leave no rest.
                        if (i == 0) {
                            // In the middle of the room the measure gives
                            // its music: after the key and time changes at
                            // its start, which the header of a system that
                            // it begins draws instead.
                            double changesRoom = 0.0;
                            // A measure at index 0 takes no extra room. Width 20 with changesRoom
                            // 4 centres the block at cx + 12.
                            if (at.measureIndex > 0)
                                changesRoom = pass.score->startChangesWidth(measureStart) - changes;
                            X = cx + 0.5 * (at.width + std::max(0.0, changesRoom));
                            const double X0 = compensated(X);
                            const double yl = cy + r + 2.0;
                            if (r + 2.0 > 1.0 || r + 2.0 < -9.0) {
                                const double height = renderer->extrusionHeight;
                                renderer->extrusionHeight = staffDepth;
                                fillBar(X0 - 2.25, yl - 0.15, X0 + 2.25, yl + 0.15);
                                renderer->extrusionHeight = height;
                            }
                            // The block hangs from its line.
                            fillBar(X0 - 1.5, yl - 1.2, X0 + 1.5, yl);
                            mark = &mnMeasureRestBox();
                        }
                    } else {
                        drawRest(cx + x, cy + r, undotted, c->isDotted(), r);
                        mark = mnRestBox(undotted);
                    }
                    if (mark) {
                        // Both the pick box and the ink come from the rest's box, centred on the
                        // rest's compensated x.
                        const double markX = compensated(X);
                        renderer->markRect(GePoint2d(markX - mark->width / 2, cy + r + mark->bottom), mark->width,
                                           mark->height, c);
                        ink.add(staffIndex, markX - mark->width / 2, markX + mark->width / 2, r + mark->bottom,
                                r + mark->bottom + mark->height);
                    }
                }
                // A rest hands stem 0 to the slurs and the tuplet and leaves it in lastStem for
                // the next tie.
                stem = 0;
            }

            // Slurs: the composers of normal and of grace chords of the
            // voice. A measure out of view lays its own slurs out for their
            // ink; one that a slur runs through is composed in full.
            for (int k = 0; k < 2; ++k) {
                ReSlur& S = pass.slur(staffIndex, v, k);
                // k 0 composes the normal chords and k 1 the grace chords. A slur starts only at
                // the system's first measure, at time 0 or at the first grace chord. It ends only
                // at the system's last measure, at the chord reaching the measure's end or at the
                // last grace chord.
                const bool ofKind = k == 0 ? !grace : grace;
                const bool start = at.isFirst && (k == 0 ? !grace && c->time() == 0 : i == 0);
                const bool end = at.isLast && (k == 0 ? !grace && c->time() + c->soundingDuration() == M->length()
                                                      : i == chords.count() - 1);
                // A whole note hands on stem 0, as it draws no stem.
                const int slurStem = undotted == MnTicksPerWhole ? 0 : stem;
                auto add = [&]() {
                    S.addChord(renderer, this, GePoint2d(pass.origin.x, cy), (cx - pass.origin.x) + x, slurStem,
                               stemEnd, link, &low, &high, start, end, pass.headerWidth,
                               (cx - pass.origin.x) + at.width);
                };
                S.begin(c, start, true);
                // A chord of this kind that starts a slur and carries the slur articulation is
                // handed on twice: before and after begin is called again with false.
                if (ofKind && c->isSlurStart() && c->hasArticulation(MnArticulationSlur)) {
                    add();
                    S.begin(c, start, false);
                }
                add();
            }

            // The tuplet sees low and high after the slurs have pushed them out.
            pass.tuplet->addChord(GePoint2d(cx, cy), x, stem, low, high, B.chords.count() > 0);
            pass.line->recordChordExtent(measureStart + c->time(), staffIndex, low, high);
            BcArray<int> tupletTimes;
            double tupletReach = 0.0;
            // Once a tuplet is drawn, the line composer records its reach at each of its chord
            // times. Its box, from drawnLeft to drawnRight between that reach and its level, joins
            // the ink.
            if (pass.tuplet->takeDrawnReach(tupletTimes, &tupletReach)) {
                // Octave lines and the like stand clear of the number and
                // bracket too.
                for (int k = 0; k < tupletTimes.count(); ++k)
                    pass.line->recordChordExtent(measureStart + tupletTimes[k], staffIndex, tupletReach,
                                                 tupletReach);
                const ReTuplet& drawn = *pass.tuplet;
                ink.add(staffIndex, drawn.drawnLeft, drawn.drawnRight, std::min(tupletReach, drawn.drawnLevel),
                        std::max(tupletReach, drawn.drawnLevel));
            }
            if (!at.inkOnly)
                composeNotePreview(pass, at, c, v, i, x, stem);
            // Written after the chord's ties and preview, so the next chord of this staff and
            // voice ties back to this one.
            pass.lastX[2 * staffIndex + v] = cx + x;
            pass.lastStem[2 * staffIndex + v] = stem;
        }
    }
    // Cleared so that nothing drawn outside this walk reports ink to the staff.
    inkTarget = InkTarget();
}
