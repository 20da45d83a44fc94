// Writes the sample score that scripts/run.sh opens: a sheet music with its
// title, subtitle and composer, a piano's two staves joined by a brace and
// a violin, with a tie, a triplet, a dynamic, a lyric, a tempo mark and a
// repeat. It is made through the model and saved as a score file.
//
//   qrv_samplescore <file.qrv>

#include "commands/EdStartup.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClassManager.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct Note
{
    int duration;
    int step;    // 0 C .. 6 B; -1 a rest
    int octave;
    bool tied = false;  // from the previous chord of the voice
};

// Replaces the voice with the notes, one after the other from the start.
void fill(MnMeasure* measure, std::initializer_list<Note> notes)
{
    BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
    for (int i = 0; i < chords.count(); ++i)
        delete chords[i];
    chords.removeAll();
    int time = 0;
    for (const Note& note : notes) {
        MnChord* chord = new MnChord(measure, 0, time, note.duration);
        if (note.step >= 0)
            chord->addNote(note.step, note.octave, MnAccidentalNone, note.tied);
        chords.add(chord);
        time += chord->soundingDuration();
    }
    measure->fillGapsWithRests(0, 1, 1);
}

// The three eighths from index first on are a triplet in a quarter's time.
void makeTriplet(MnMeasure* measure, int first)
{
    BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
    int start = chords[first]->time();
    for (int i = 0; i < 3; ++i) {
        chords[first + i]->setRatio(3, 2);
        chords[first + i]->setTime(start + i * (MnTicksQuarter / 3));
    }
    for (int i = first + 3; i < chords.count(); ++i)
        chords[i]->setTime(chords[i - 1]->time() + chords[i - 1]->soundingDuration());
    MnTuplet* tuplet = new MnTuplet(chords[first], MnTicksQuarter, 3, false);
    // Above the notes: under their beam it would stand on the words.
    tuplet->setDirection(1);
    chords[first]->setTuplet(tuplet);
}

const int Q = MnTicksQuarter, H = MnTicksHalf, E = MnTicksEighth;

void writeMusic(MnScore* score)
{
    MnStaff* violin = score->staff(0);
    MnStaff* right = score->staff(1);
    MnStaff* left = score->staff(2);
    left->setClef(MnClefBass);

    // The C at the end of the first measure is held over the bar line.
    fill(violin->measure(0), {{Q, 4, 5}, {Q, 2, 5}, {H, 0, 5}});
    fill(violin->measure(1), {{H, 0, 5, true}, {E, 1, 5}, {E, 2, 5}, {E, 3, 5}, {Q, 4, 5}});
    makeTriplet(violin->measure(1), 1);
    fill(violin->measure(2), {{Q, 5, 5}, {Q, 4, 5}, {Q, 3, 5}, {Q, 2, 5}});
    fill(violin->measure(3), {{H, 1, 5}, {H, 0, 5}});

    fill(right->measure(0), {{H, 0, 4}, {H, 2, 4}});
    fill(right->measure(1), {{H, 4, 4}, {H, 2, 4}});
    fill(right->measure(2), {{H, 3, 4}, {H, 1, 4}});
    fill(right->measure(3), {{MnTicksPerWhole, 0, 4}});
    fill(left->measure(0), {{MnTicksPerWhole, 0, 3}});
    fill(left->measure(1), {{MnTicksPerWhole, 5, 2}});
    fill(left->measure(2), {{MnTicksPerWhole, 3, 2}});
    fill(left->measure(3), {{MnTicksPerWhole, 0, 3}});

    for (int i = 0; i < score->staffCount(); ++i) {
        score->staff(i)->measure(1)->setBarline(MnBarlineEndRepeat);
        score->staff(i)->measure(3)->setBarline(MnBarlineFinal);
    }

    // Above the violin's staff, clear of its first notes: the words stand
    // below it, and the piano's staff below them.
    MnDynamic* dynamic = new MnDynamic(violin);
    dynamic->setKind(MnDynamicMF);
    dynamic->setStart(0, true);
    violin->editableLineArray().add(dynamic);
    dynamic->moveTo(GePoint2d(0.0, 5.0));

    MnLyric* lyric = new MnLyric(violin);
    lyric->setText(BcString("Sing a new song to the morn - ing"));
    lyric->setStart(0);
    violin->editableLyricArray().add(lyric);

    MnTempo* tempo = score->tempo(0);
    tempo->setBeatsPerMinute(96);
    tempo->buildTempoText();
}

}

// The sheet's own credits show the work's title and composer where a new
// sheet places them; the subtitle stands centred under the title.
static void setCredits(MnSheetMusic* sheet, const MnWork& work)
{
    MnCredit* title = nullptr;
    MnCredit* composer = nullptr;
    for (int i = 0; i < sheet->creditCount(); ++i) {
        MnCredit* credit = sheet->credit(i);
        if (credit->creditAlignment() == 1 && !title)
            title = credit;
        else if (credit->creditAlignment() == 2 && !composer)
            composer = credit;
    }
    if (!title || !composer)
        return;
    title->setType(MnCreditTitle);
    title->setText(work.title);
    composer->setType(MnCreditComposer);
    composer->setText(work.composer);

    MnCredit* subtitle = sheet->addCredit(0);
    if (!subtitle)
        return;
    subtitle->setType(MnCreditSubtitle);
    subtitle->setText(work.subtitle);
    subtitle->setCreditAlignment(1);
    subtitle->setAlignment(title->alignment());
    subtitle->setSize(10.0);
    // 2 mm below the title's lowest ink.
    const GeBox2d box = title->extents();
    const double titleBottom = title->position().y + std::fmin(box.a.y, box.b.y);
    const GeBox2d own = subtitle->extents();
    const double ownTop = std::fmax(own.a.y, own.b.y);
    subtitle->moveTo(GePoint2d(0.0, titleBottom - 2.0 - ownTop));
}

int main(int argc, char** argv)
{
    // An option is never taken for the file to write.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <file.qrv>\n", argv[0]);
        return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) ? 0 : 2;
    }
    EdStartup::install();
    BcClassManager::instance()->linkClasses();

    int status = 1;
    {
        QuorvaneDocument document;
        if (document.OnNewDocument()) {
            MnWork* work = static_cast<MnWork*>(document.works()[0]);
            work->title = BcString("Morning Song");
            work->subtitle = BcString("for violin and piano");
            work->composer = BcString("Quorvane sample");

            MnSheetMusic* sheet = new MnSheetMusic;
            MnScore* score = sheet->score();
            score->insertStaff(-1);
            score->insertStaff(-1);
            score->part(0)->setName(BcString("Violin"));
            score->part(0)->setInstrument(MnInstrumentViolin);
            score->part(1)->setName(BcString("Piano"));
            score->part(1)->setInstrument(MnInstrumentPiano);
            score->part(2)->setInstrument(MnInstrumentPiano);
            MnPartGroup* piano = score->addPartGroup(1, 2);
            if (piano)
                piano->setBracketType(0);  // a brace
            writeMusic(score);

            setCredits(sheet, *work);
            if (document.addWork(sheet) && document.saveScore(BcString(argv[1])))
                status = 0;
            else if (document.works().count() < 2)
                delete sheet;
        }
    }
    if (status != 0)
        std::fprintf(stderr, "could not write the sample score %s\n", argv[1]);
    BcClassManager::deleteInstance();
    return status;
}
