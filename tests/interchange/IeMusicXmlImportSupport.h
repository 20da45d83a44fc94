#pragma once

#include "common/EdFakeContext.h"
#include "common/TestOutput.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// A measure element of the number, holding the content.
inline std::string measure(const std::string& number, const std::string& content = "")
{
    return "<measure number=\"" + number + "\">" + content + "</measure>";
}

inline std::string backup(int duration)
{
    return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}

// Durations counted in quarters.
const std::string quarters = "<attributes><divisions>1</divisions></attributes>";

inline std::string utf8(const BcString& text)
{
    return text.toNarrow(BcString::utf8CodePage);
}

inline std::string sampleDir()
{
    return std::string(QRV_TEST_DATA_DIR) + "/musicxml";
}

inline std::string outputDir()
{
    return testOutputDir();
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void writeFileAt(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of this process's own under the test output folder.
inline std::string writeFile(const std::string& bytes)
{
    static int counter = 0;
    const std::string path =
        outputDir() + "/import-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".musicxml";
    writeFileAt(path, bytes);
    return path;
}

// A sounding pitch as a name: "C4", "F#3"; grace notes in brackets.
inline std::string pitchName(const MnNote* note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int midi = note->keyNumber() + 21;
    std::string name = std::string(names[midi % 12]) + std::to_string(midi / 12 - 1);
    return note->chord()->isGrace() ? "(" + name + ")" : name;
}

// The staff's notes in time order, chords joined by "+", measures parted
// by " | ".
inline std::string staffPitches(const MnStaff* staff)
{
    std::string text;
    for (int m = 0; m < staff->measureCount(); ++m) {
        if (m > 0)
            text += " |";
        const MnMeasure* measure = staff->measure(m);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int c = 0; c < chords.count(); ++c) {
                if (chords[c]->isRest())
                    continue;
                text += " ";
                for (int n = 0; n < chords[c]->noteCount(); ++n)
                    text += (n > 0 ? "+" : "") + pitchName(chords[c]->note(n));
            }
        }
    }
    return text;
}

// A partwise document: the header elements, the part list's content and
// the parts.
inline std::string scoreText(const std::string& header, const std::string& partList, const std::string& parts)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">" + header + "<part-list>" +
           partList + "</part-list>" + parts + "</score-partwise>";
}

// One part P1 named "Flute" with the measures given.
inline std::string onePart(const std::string& measures)
{
    return scoreText("", "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>",
                     "<part id=\"P1\">" + measures + "</part>");
}

// A fresh document, active in the fake editor context; imports add works
// to it.
class MusicXmlImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
    }

    // The sheet the import added, or null (with the error reported).
    MnSheetMusic* importPath(const std::string& path)
    {
        IeMusicXmlImporter importer;
        const int before = document.works().count();
        if (!importer.importFile(BcString(path.c_str()))) {
            ADD_FAILURE() << "import failed: " << utf8(importer.errorText);
            return nullptr;
        }
        if (document.works().count() != before + 1) {
            ADD_FAILURE() << "no work added";
            return nullptr;
        }
        return static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
    }

    MnSheetMusic* importText(const std::string& xml)
    {
        return importPath(writeFile(xml));
    }

    // The sheet of the file and the lines of its message: the parts held at
    // concert pitch, then what was left out.
    MnSheetMusic* importWithMessage(const std::string& path, std::string& message)
    {
        IeMusicXmlImporter importer;
        if (!importer.importFile(BcString(path.c_str()))) {
            ADD_FAILURE() << "import failed: " << utf8(importer.errorText);
            return nullptr;
        }
        message = utf8(importer.concertPitchText);
        if (!message.empty() && !importer.leftOutText.isEmpty())
            message += "\n";
        message += utf8(importer.leftOutText);
        return static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
    }

    EdFakeContext context;
    QuorvaneDocument document;
};
