#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnNoteLayout.h"
#include "model/MnTuplet.h"
#include "render/ReBeam.h"
#include "render/ReRenderer.h"
#include "render/ReScorePass.h"
#include "render/ReSystem.h"
#include "render/ReTuplet.h"

// The chords of one staff of one measure for a renderer that learns only
// what is marked and in which order (select all asks it of every page).
// composeVoices marks each note where its head is drawn and each rest it
// draws; a tuplet is marked when its number or bracket is drawn after its
// last chord, the bracket only where the chords are not all beamed unless
// the tuplet asks for it. Ties, stems, articulations, arpeggios, slurs and ledger lines
// mark nothing, the tablature marks only notes already marked, and the
// extents handed to the line composer place its elements without deciding
// which it marks: all of that is left out here.

void ReSystem::composeVoiceMarks(ReScorePass& pass, MeasureStaff& at)
{
    MnMeasure* M = at.measure;
    const GePoint2d nowhere(0.0, 0.0);
    // Whether the tuplet's number is drawn: whether its text measures.
    auto numberMeasures = [&](const MnTuplet* tuplet) {
        ReScorePass::TupletNumber& number = pass.tupletNumber;
        if (number.font < 0 || number.font != tuplet->font() || number.size != tuplet->size() ||
            number.underline != tuplet->isUnderlined() || !(number.text == tuplet->text())) {
            double bx = 0, by = 0, w = 0, h = 0;
            number.text = tuplet->text();
            number.font = tuplet->font();
            number.size = tuplet->size();
            number.underline = tuplet->isUnderlined();
            number.measures =
                renderer->measureText(number.text, number.size, number.font, number.underline, &bx, &by, &w, &h);
        }
        return number.measures;
    };
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        pass.beam->reset();
        pass.graceBeam->reset();
        pass.tuplet->reset();
        const BcArray<MnChord*>& chords = M->voiceChords(v);
        // A tuplet is marked by its number, and then by its bracket, where
        // they are drawn. Only a tuplet whose number is not drawn, and whose
        // bracket is drawn as its chords are beamed, is marked as they are:
        // the beams are followed as composeVoices does, but only in a voice
        // that holds such a tuplet.
        bool tuplets = false;
        bool beamsDecide = false;
        const MnTuplet* asked = nullptr;
        for (int i = 0; i < chords.count() && !beamsDecide; ++i) {
            const MnTuplet* tuplet = chords[i]->tuplet();
            if (!tuplet || tuplet == asked || tuplet->isHidden())
                continue;
            tuplets = true;
            asked = tuplet;
            beamsDecide = tuplet->bracket() == 0 && !numberMeasures(tuplet);
        }
        // Elsewhere a tuplet is marked after its last chord (ReTuplet
        // draws it there) where its number or its bracket is drawn: the
        // chords it spans are counted down from its first.
        const MnTuplet* open = nullptr;
        int chordsLeft = 0;
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* c = chords[i];
            ReBeam& B = c->isGrace() ? *pass.graceBeam : *pass.beam;
            if (beamsDecide) {
                pass.tuplet->begin(c);
            } else if (tuplets) {
                const MnTuplet* owned = c->tuplet();
                if (owned && !owned->isHidden()) {
                    open = owned;
                    chordsLeft = ReTuplet::memberCount(c, owned);
                }
            }
            if (c->noteCount() > 0) {
                if (beamsDecide) {
                    const int link = M->beamLink(v, i);
                    if (link == 0)
                        B.layout(M, v, i);
                    else if (link == 2)
                        B.reset();
                }
                for (int j = 0; j < c->noteCount(); ++j)
                    renderer->markRect(nowhere, 0.0, 0.0, c->note(j));
            } else if (!c->isHidden()) {
                // The second voice's whole-measure rest is implied; a
                // whole-measure rest is drawn once, at its first chord.
                const bool implied = v == 1 && M->isSecondVoiceUnused();
                if (!implied) {
                    const bool marked = M->isMeasureRest(v) ? i == 0 : mnRestBox(c->undottedDuration()) != nullptr;
                    if (marked)
                        renderer->markRect(nowhere, 0.0, 0.0, c);
                }
            }
            if (beamsDecide) {
                pass.tuplet->addChord(GePoint2d(at.cx, at.cy), 0.0, 0, -4.0, -4.0, B.chords.count() > 0);
            } else if (open && --chordsLeft <= 0) {
                if (chordsLeft == 0 && (open->bracket() == 2 || numberMeasures(open)))
                    renderer->markRect(nowhere, 0.0, 0.0, const_cast<MnTuplet*>(open));
                open = nullptr;
            }
        }
    }
}
