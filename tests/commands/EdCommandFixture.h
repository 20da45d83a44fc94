#pragma once

#include "common/EdFakeContext.h"
#include "editing/EdTestScores.h"
#include "editing/QuorvaneDocument.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <regex>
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

    // Each verse of the staff (by its pass number) as "Glo-0 ri-3 a4": the
    // syllables in time order, each with a hyphen when one follows it and
    // the number of units (ticks each, from the staff's start) before the
    // note that sings it.
    static std::map<int, std::string> versesText(const MnStaff* staff, int unit)
    {
        std::map<int, std::map<int, std::string>> byVerse;
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        for (int l = 0; l < lines.count(); ++l) {
            const MnLyric* lyric = lines[l];
            MnLyricIterator walk(lyric);
            for (walk.begin(); !walk.atEnd(); walk.next()) {
                std::string text = lyric->syllable(walk.syllable).toNarrow(BcString::utf8CodePage);
                if (lyric->separator(walk.syllable) == u'-')
                    text += '-';
                byVerse[lyric->passThrough()][walk.start->staffTime() / unit] = text;
            }
        }
        std::map<int, std::string> out;
        for (const auto& [verse, syllables] : byVerse) {
            std::string& line = out[verse];
            for (const auto& [at, text] : syllables)
                line += (line.empty() ? "" : " ") + text + std::to_string(at);
        }
        return out;
    }

    // Each verse of a MusicXML file (by its number) as its syllables in file
    // order with their syllabic values: "Glo:begin ri:middle a:end".
    static std::map<int, std::string> writtenVerses(const std::string& file)
    {
        std::map<int, std::string> out;
        const std::regex lyric("<lyric number=\"(\\d+)\">\\s*<syllabic>(\\w+)</syllabic>\\s*<text>([^<]*)</text>");
        for (auto at = std::sregex_iterator(file.begin(), file.end(), lyric); at != std::sregex_iterator(); ++at) {
            std::string& verse = out[std::stoi((*at)[1].str())];
            verse += (verse.empty() ? "" : " ") + (*at)[3].str() + ":" + (*at)[2].str();
        }
        return out;
    }

    // Imports a MusicXML file into the document: the score of the sheet it
    // adds, or null when the import fails or adds no sheet.
    const MnScore* importedSheetScore(const std::string& path)
    {
        IeMusicXmlImporter importer;
        if (!importer.importFile(BcString(path.c_str())))
            return nullptr;
        const BcArray<MnElement*>& works = document.works();
        MnElement* last = works.count() > 0 ? works[works.count() - 1] : nullptr;
        return last && last->isKindOf(MnSheetMusic::staticClass()) ? static_cast<MnSheetMusic*>(last)->score()
                                                                   : nullptr;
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
