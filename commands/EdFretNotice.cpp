#include "commands/EdFretNotice.h"

#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReTablature.h"

#include <algorithm>
#include <functional>

namespace {

MnTablature* tablatureOf(const MnNote* note)
{
    const MnChord* chord = note ? note->chord() : nullptr;
    const MnStaff* staff = chord ? chord->staff() : nullptr;
    return staff ? staff->tablature() : nullptr;
}

int measureNumberOf(const MnNote* note)
{
    const MnMeasure* measure = note->chord() ? note->chord()->measure() : nullptr;
    return measure ? measure->index() : 0;
}

}

bool EdFretNotice::tell(const std::vector<MnTablature*>& tablatures)
{
    int notes = 0;
    int first = 0;
    for (MnTablature* tablature : tablatures) {
        int measure = 0;
        const int missing = ReTablature::notesWithoutFret(tablature, measure);
        if (missing == 0)
            continue;
        notes += missing;
        if (first == 0 || measure < first)
            first = measure;
    }
    return show(notes, first);
}

bool EdFretNotice::show(int notes, int firstMeasure)
{
    if (notes == 0)
        return false;
    EdContext::current().showNotice(text(notes, firstMeasure));
    return true;
}

BcString EdFretNotice::text(int notes, int firstMeasure)
{
    BcString text = BcStringResources::current().loadString(textId);
    text.replaceAll(BcString("%1"), BcString(notes));
    text.replaceAll(BcString("%2"), BcString(firstMeasure));
    return text;
}

bool EdFretNotice::Moves::onTheNeck(const MnTablature* tablature, const MnNote* note)
{
    static const BcArray<int> noneUsed;
    int string = 0;
    int fret = 0;
    if (neckAt >= necks.size() || necks[neckAt].of != tablature) {
        const auto ofThisTablature = [tablature](const Neck& each) { return each.of == tablature; };
        auto found = std::find_if(necks.begin(), necks.end(), ofThisTablature);
        if (found == necks.end()) {
            found = necks.insert(necks.end(), Neck{tablature, {}});
            std::array<bool, MnHighestKey + 1> reached{};
            for (int key = 0; key <= MnHighestKey; ++key)
                reached[size_t(key)] = tablature->findStringAndFret(key, string, fret, noneUsed);
            // A written key is safe where every key an accidental can give
            // it, two down to two up, lies on the neck.
            for (int key = 2; key + 2 <= MnHighestKey; ++key) {
                bool all = true;
                for (int near = key - 2; all && near <= key + 2; ++near)
                    all = reached[size_t(near)];
                found->safe[size_t(key)] = all;
            }
        }
        neckAt = size_t(found - necks.begin());
    }
    const std::array<bool, MnHighestKey + 1>& safe = necks[neckAt].safe;
    // A written pitch whose keys with any accidental all lie on the neck
    // needs no reading of its measure, where no octave line moves it.
    const MnMeasure* measure = note->chord()->measure();
    const MnStaff* staff = measure->staff();
    if (staff != lastStaff) {
        lastStaff = staff;
        lastStaffOctaveFree = staff->octaveLines().isEmpty();
    }
    if (lastStaffOctaveFree) {
        const int written = MnNote::soundingKey(note->step(), note->octave(), 0);
        if (written >= 0 && written <= MnHighestKey && safe[size_t(written)])
            return true;
    }
    if (pitches.measure() != measure)
        pitches.gather(measure);
    return tablature->findStringAndFret(pitches.keyNumber(note), string, fret, noneUsed);
}

void EdFretNotice::Moves::watch(std::vector<const MnNote*> notes)
{
    // A selection lists its notes measure by measure, so a measure whose
    // accidentals are read is read once; notes in another order are only
    // read more often.
    for (const MnNote* note : notes) {
        const MnTablature* tablature = tablatureOf(note);
        if (tablature && onTheNeck(tablature, note))
            watched.push_back(note);
    }
}

bool EdFretNotice::Moves::tell(const EdSelection* living)
{
    // The edit changed the pitches read before.
    pitches.gather(nullptr);
    int notes = 0;
    int first = 0;
    for (const MnNote* note : watched) {
        if (living && !living->contains(note))
            continue;
        const MnTablature* tablature = tablatureOf(note);
        if (!tablature || onTheNeck(tablature, note))
            continue;
        ++notes;
        const int measure = measureNumberOf(note);
        first = first == 0 ? measure : std::min(first, measure);
    }
    return show(notes, first);
}

bool EdFretNotice::tellOfWrittenNotes(const std::vector<MnNote*>& notes)
{
    // The notes on a tablature, measure by measure: each measure assigns
    // its strings once.
    struct Written
    {
        MnMeasure* measure;
        MnNote* note;
    };
    // A written note may take the string of another of its chord, which
    // then goes without a fret: the chords are looked at whole.
    std::vector<const MnChord*> chords;
    for (const MnNote* note : notes) {
        if (tablatureOf(note) && note->chord()->measure())
            chords.push_back(note->chord());
    }
    std::sort(chords.begin(), chords.end(), std::less<const MnChord*>());
    chords.erase(std::unique(chords.begin(), chords.end()), chords.end());
    std::vector<Written> written;
    for (const MnChord* chord : chords) {
        for (int n = 0; n < chord->noteCount(); ++n)
            written.push_back({chord->measure(), chord->note(n)});
    }
    std::stable_sort(written.begin(), written.end(),
                     [](const Written& a, const Written& b) { return std::less<>()(a.measure, b.measure); });
    MnCache scope;
    int missing = 0;
    int first = 0;
    std::vector<ReTablature::Fret> frets;
    for (size_t i = 0; i < written.size(); ++i) {
        MnMeasure* measure = written[i].measure;
        if (i == 0 || written[i - 1].measure != measure) {
            frets.clear();
            int count = 0;
            ReTablature::fretsOfMeasure(tablatureOf(written[i].note), measure, frets, count);
        }
        const MnNote* note = written[i].note;
        const auto shown = [note](const ReTablature::Fret& fret) { return fret.note == note; };
        if (std::any_of(frets.begin(), frets.end(), shown))
            continue;
        ++missing;
        first = first == 0 ? measure->index() : std::min(first, measure->index());
    }
    return show(missing, first);
}
