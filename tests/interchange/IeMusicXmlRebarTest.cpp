#include "IeMusicXmlImportSupport.h"

#include "common/DocumentSheets.h"
#include "editing/EdCommand.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCodes.h"
#include "model/MnScore.h"
#include "model/MnStaffChange.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A meter set on music that came from files: moving the chords into the
// measures of the new meter makes what copying them out and writing them
// back makes, record for record.

namespace
{
std::vector<unsigned char> scoreRecord(const MnScore& score)
{
    BcMemoryFiler filer;
    score.write(filer);
    const BcArray<unsigned char>& bytes = filer.bytes();
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
}

std::vector<std::string> sampleAndFaultFiles()
{
    std::vector<std::string> paths;
    for (const std::string& dir : {sampleDir(), std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".xml" || extension == ".musicxml"))
                paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace

class MusicXmlRebar : public MusicXmlImport
{
protected:
    void TearDown() override { MnStaff::setRebarAlwaysCopies(false); }

    // The sheet of the file, or null where the importer refuses it.
    MnSheetMusic* imported(const std::string& path)
    {
        IeMusicXmlImporter importer;
        if (!importer.importFile(BcString(path.c_str())))
            return nullptr;
        return static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
    }

    // The file imported and every staff barred anew for the meter from the
    // measure on, copying the chords or moving them where they can move.
    std::vector<unsigned char> rebarred(const std::string& path, int meter, int from, bool copying)
    {
        MnSheetMusic* sheet = imported(path);
        if (!sheet)
            return {};
        MnScore* score = sheet->score();
        MnStaff::setRebarAlwaysCopies(copying);
        for (int s = 0; s < score->staffCount(); ++s) {
            MnStaff* staff = score->staff(s);
            if (from < staff->measureCount()) {
                EXPECT_TRUE(staff->rebar(from, meter)) << "staff " << s;
            }
        }
        MnStaff::setRebarAlwaysCopies(false);
        return scoreRecord(*score);
    }
};

TEST_F(MusicXmlRebar, MovingTheChordsOfEveryFileMakesWhatCopyingThemMakes)
{
    const std::vector<std::string> paths = sampleAndFaultFiles();
    ASSERT_GE(paths.size(), 30u);
    int files = 0;
    for (const std::string& path : paths) {
        MnSheetMusic* sheet = imported(path);
        if (!sheet)
            continue;
        ++files;
        const int middle = sheet->score()->staff(0)->measureCount() / 2;
        for (int meter : {MnTime2_4, MnTime3_4, MnTime6_8, MnTime9_8, MnTime3_8, MnTime6_4, MnTime12_8, MnTime2_2,
                          MnTime4_4}) {
            for (int from : {0, middle}) {
                SCOPED_TRACE(testing::Message() << path << " meter " << meter << " from " << from);
                const std::vector<unsigned char> copied = rebarred(path, meter, from, true);
                ASSERT_FALSE(copied.empty());
                EXPECT_TRUE(copied == rebarred(path, meter, from, false));
            }
        }
    }
    EXPECT_GE(files, 30);
}

// The pages after a meter set at the first or a middle measure, laid out
// with what the layouts before the change kept, are those of a fresh copy
// laid out on a thread of its own, which kept nothing.
TEST_F(MusicXmlRebar, PagesAfterAMeterChangeAreThoseOfAFreshLayout)
{
    int files = 0;
    for (const std::string& path : sampleAndFaultFiles()) {
        for (int meter : {MnTime2_4, MnTime3_4, MnTime6_8}) {
            for (bool fromTheMiddle : {false, true}) {
                SCOPED_TRACE(testing::Message() << path << " meter " << meter << (fromTheMiddle ? " from the middle" : ""));
                MnSheetMusic* sheet = imported(path);
                if (!sheet)
                    continue;
                files += meter == MnTime2_4 && !fromTheMiddle;
                sheetPages(*sheet);
                MnStaff* staff = sheet->score()->staff(0);
                {
                    EdCommand command;
                    MnStaffDefinition* definition = staff;
                    const int middle = staff->measureCount() / 2;
                    if (fromTheMiddle && middle > 0) {
                        const int time = staff->measure(middle)->startTime();
                        // A change of the file's may stand there already.
                        staff->insertStaffChange(time);
                        definition = staff->definitionAt(time, true);
                        ASSERT_NE(definition, nullptr);
                    }
                    if (definition->setTime(meter))
                        command.markModified();
                }
                const std::vector<double> pages = sheetPages(*sheet);
                std::vector<double> fresh;
                std::thread([&] { fresh = freshSheetPages(*sheet); }).join();
                EXPECT_EQ(pages, fresh);
            }
        }
    }
    EXPECT_GE(files, 30);
}

// A meter set on music that came from files, from the first measure or
// the middle one, and taken back: the Undo reads the works back into the
// measures and chords of the music that the meter barred anew, whatever
// they hold, and gives the saved bytes of the score before back, and the
// Redo those after, round after round.
TEST_F(MusicXmlRebar, TheUndoAndRedoOfAMeterOnEveryFileGiveItsBytesBack)
{
    auto saved = [this] {
        BcArray<unsigned char> bytes;
        EXPECT_TRUE(document.saveScoreBytes(bytes));
        return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
    };
    auto step = [this](bool undo) {
        document.beginEdit();
        const bool stepped = undo ? document.stepUndo() : document.stepRedo();
        document.endEdit();
        return stepped;
    };
    int files = 0;
    for (const std::string& path : sampleAndFaultFiles()) {
        ASSERT_TRUE(document.OnNewDocument());
        MnSheetMusic* sheet = imported(path);
        if (!sheet)
            continue;
        ++files;
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
        const std::vector<unsigned char> before = saved();
        const int middle = sheet->score()->staff(0)->measureCount() / 2;
        for (int meter : {MnTime3_4, MnTime6_8, MnTime2_2, MnTime12_8}) {
            for (int from : {0, middle}) {
                SCOPED_TRACE(testing::Message() << path << " meter " << meter << " from " << from);
                document.beginEdit();
                MnScore* score = firstSheetOf(document)->score();
                bool rebarred = true;
                for (int s = 0; s < score->staffCount(); ++s)
                    rebarred = rebarred && score->staff(s)->rebar(from, meter);
                const bool recorded = rebarred && document.pushUndoSnapshot();
                document.endEdit();
                ASSERT_TRUE(recorded);
                const std::vector<unsigned char> after = saved();
                for (int round = 0; round < 2; ++round) {
                    ASSERT_TRUE(step(true));
                    EXPECT_TRUE(saved() == before);
                    ASSERT_TRUE(step(false));
                    EXPECT_TRUE(saved() == after);
                }
                ASSERT_TRUE(step(true));
                EXPECT_TRUE(saved() == before);
            }
        }
    }
    EXPECT_GE(files, 30);
}
