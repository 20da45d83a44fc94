#pragma once

#include "common/EdFakeContext.h"
#include "editing/EdTestScores.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// A document holding one score, shown in the fake view of the fake context,
// with its history at one snapshot: each recorded command adds one.
class EdCommandFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
    }

    // Adds the score as a work and restarts the history on it.
    MnScore* addScore(MnScore* made)
    {
        EXPECT_TRUE(document.addWork(made));
        restartHistory();
        return made;
    }

    void restartHistory()
    {
        document.clearUndo();
        EXPECT_TRUE(document.pushUndoSnapshot());
        document.SetModifiedFlag(false);
    }

    EdSelection& selection() { return context.view.selection(); }

    void select(std::initializer_list<MnElement*> elements)
    {
        selection().clear();
        for (MnElement* element : elements)
            selection().add(element);
    }

    // Undo steps recorded since the history restarted.
    int steps() const { return document.snapshotCount() - 1; }

    BcArray<unsigned char> bytes()
    {
        BcArray<unsigned char> out;
        EXPECT_TRUE(document.saveScoreBytes(out));
        return out;
    }

    static bool sameBytes(const BcArray<unsigned char>& a, const BcArray<unsigned char>& b)
    {
        if (a.count() != b.count())
            return false;
        for (int i = 0; i < a.count(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    // A voice's chords over the staff's measures, each as its keys, a tied
    // key marked "~" and a rest "r": "39 39~ 43 | r 43".
    static std::string voiceKeysText(const MnStaff* staff, int voice)
    {
        std::string out;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
            for (int c = 0; c < chords.count(); ++c) {
                if (!out.empty())
                    out += m > 0 && c == 0 ? " | " : " ";
                if (chords[c]->isRest())
                    out += "r";
                for (int n = 0; n < chords[c]->noteCount(); ++n) {
                    const MnNote* note = chords[c]->note(n);
                    out += (n > 0 ? "+" : "") + std::to_string(note->keyNumber()) + (note->isTied() ? "~" : "");
                }
            }
        }
        return out;
    }

    // Ties every note of the chord to the chord before.
    static void tieEveryNote(MnChord* chord)
    {
        for (int n = 0; n < chord->noteCount(); ++n)
            chord->note(n)->setTied(true);
    }

    EdFakeContext context;
    QuorvaneDocument document;
};
