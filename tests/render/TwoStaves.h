#pragma once

#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/TestValues.h"

#include <vector>

// A sheet of two staves, treble over bass, of the given measures.
struct TwoStaves
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnScore* score = nullptr;

    explicit TwoStaves(int measures)
        : sheet(addTrebleOverBass(document, measures)), score(sheet->score())
    {
    }

    void write(int staff, int voice, int measure, const std::vector<Written>& notes)
    {
        for (const Written& note : notes)
            score->staff(staff)->measure(measure)->setNote(voice, note.time, note.step, note.octave, MnAccidentalNone,
                                                           note.duration, false);
    }

    // A lyric line under the upper staff from its start, as the verse of
    // that number.
    MnLyric* verse(int number, const char* text)
    {
        MnLyric* lyric = score->staff(0)->addLyric(0, 0);
        lyric->setText(BcString(text));
        if (number > 1)
            lyric->setPassThrough(number);
        return lyric;
    }
};
