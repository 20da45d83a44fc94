// Tablature: a staff of the TAB clef is the tablature of a staff of its
// part; its staff details give the strings, their tuning and the capo, and
// the string and fret of each of its notes are checked against the frets
// the tablature shows.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcXmlReader.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IeScorePart.h"
#include "model/MnCache.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReTablature.h"

#include <algorithm>
#include <cstring>
#include <vector>

void IeMusicXmlImporter::readStaffDetails(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex)
{
    const IeScorePart* part = scoreParts[partIndex];
    int number = 1;
    ieAttributeNumber(reader, "number", number);
    if (!part->isTablature(number))
        return;
    MnStaff* staff = sheet->score()->staff(part->firstStaff + part->staffInScore(number) - 1);
    MnTablature* tablature = staff->tablature();
    if (!tablature)
        return;
    // The strings as the element gives them, over those the tablature has.
    struct Strings
    {
        int count;
        MnTablature::Tuning tunings[MnTablature::maxStrings];
        bool capoOn;
        int capoFret;
    };
    Strings read{tablature->stringCount(), {}, tablature->isCapoOn(), tablature->capoFret()};
    for (int s = 0; s < MnTablature::maxStrings; ++s)
        read.tunings[s] = tablature->tuning(s);
    int lines = read.count;
    int extraStrings = 0;
    if (ieElementNumber(reader, "staff-lines", lines)) {
        extraStrings = std::max(lines - MnTablature::maxStrings, 0);
        lines = std::max(lines, 1);
        read.count = std::min(lines, MnTablature::maxStrings);
    }
    static const char* const steps[] = {"C", "D", "E", "F", "G", "A", "B"};
    int untuned = 0;
    for (const BcXmlElement* tuning = reader.current->firstChild("staff-tuning"); tuning;
         tuning = tuning->nextSibling("staff-tuning")) {
        // Line 1 is the lowest string, the tablature's last.
        int line = 0;
        const char* lineText = tuning->attribute("line");
        const BcXmlElement* stepElement = tuning->firstChild("tuning-step");
        const BcXmlElement* octaveElement = tuning->firstChild("tuning-octave");
        const BcXmlElement* alterElement = tuning->firstChild("tuning-alter");
        int octave = 0;
        int alter = 0;
        int step = -1;
        for (int s = 0; s < 7 && stepElement && stepElement->text(); ++s) {
            if (std::strcmp(stepElement->text(), steps[s]) == 0)
                step = s;
        }
        const bool readable = lineText && ieReadNumber(lineText, line) && octaveElement && octaveElement->text() &&
                              ieReadNumber(octaveElement->text(), octave) &&
                              (!alterElement || (alterElement->text() && ieReadNumber(alterElement->text(), alter)));
        const int string = lines - line;
        // What setTuning takes: a step, an alteration of at most two and a
        // pitch of the record's range.
        const long long place = 7LL * octave + step;
        if (!readable || step < 0 || string < 0 || string >= read.count || alter < -2 || alter > 2 || place < 0 ||
            place > 127)
            ++untuned;
        else
            read.tunings[string] = {step, octave, alter};
    }
    int capo = 0;
    if (ieElementNumber(reader, "capo", capo) && capo > 0) {
        read.capoOn = true;
        read.capoFret = std::min(capo, MnTablature::maxFrets);
    }
    // The tablature has one tuning for the whole piece: the first read. The
    // same details again (a second voice's attributes) change nothing.
    if (!tablaturesTuned.insert(tablature).second) {
        bool same = read.count == tablature->stringCount() && read.capoOn == tablature->isCapoOn() &&
                    read.capoFret == tablature->capoFret();
        for (int s = 0; s < read.count && same; ++s) {
            const MnTablature::Tuning& kept = tablature->tuning(s);
            same = kept.step == read.tunings[s].step && kept.octave == read.tunings[s].octave &&
                   kept.accidental == read.tunings[s].accidental;
        }
        if (!same)
            leaveOut(BcString("Tunings changed after the start"), partIndex, measureIndex, 1, LeftOutKind::notKept);
        return;
    }
    if (extraStrings > 0)
        leaveOut(BcString("Strings past the eighth"), partIndex, measureIndex, extraStrings, LeftOutKind::notKept);
    if (untuned > 0)
        leaveOut(BcString("String tunings the tablature cannot hold"), partIndex, measureIndex, untuned,
                 LeftOutKind::notKept);
    tablature->setStringCount(read.count);
    for (int s = 0; s < read.count; ++s)
        tablature->setTuning(s, read.tunings[s].step, read.tunings[s].octave, read.tunings[s].accidental);
    tablature->setCapoOn(read.capoOn);
    tablature->setCapoFret(read.capoFret);
}

void IeMusicXmlImporter::noteFret(const BcXmlElement* note, int partIndex, int measureIndex, int staffIndex, int time)
{
    const BcXmlElement* notations = note->firstChild("notations");
    const BcXmlElement* technical = notations ? notations->firstChild("technical") : nullptr;
    const BcXmlElement* stringElement = technical ? technical->firstChild("string") : nullptr;
    const BcXmlElement* fretElement = technical ? technical->firstChild("fret") : nullptr;
    int string = 0;
    int fret = 0;
    // A note without both is shown where the tuning plays it.
    if (!stringElement || !fretElement || !stringElement->text() || !fretElement->text() ||
        !ieReadNumber(stringElement->text(), string) || !ieReadNumber(fretElement->text(), fret))
        return;
    fretChecks.push_back({partIndex, staffIndex, measureIndex, time, string, fret});
}

void IeMusicXmlImporter::checkFrets(MnScore* score, int measureIndex)
{
    if (fretChecks.empty())
        return;
    MnCache scope;
    std::vector<ReTablature::Fret> shown;
    std::vector<bool> taken;
    // The file's frets of the staff that the tablature shows as they are,
    // marked in taken; the others are counted.
    const auto unmatched = [&](int staffIndex, MnTablature* tablature, MnMeasure* measure) {
        shown.clear();
        int notes = 0;
        ReTablature::fretsOfMeasure(tablature, measure, shown, notes);
        taken.assign(shown.size(), false);
        std::vector<const FretCheck*> missed;
        for (const FretCheck& check : fretChecks) {
            if (check.staffIndex != staffIndex)
                continue;
            bool found = false;
            for (size_t i = 0; i < shown.size() && !found; ++i) {
                const MnChord* chord = shown[i].note->chord();
                if (taken[i] || chord->time() != check.time || shown[i].string + 1 != check.string ||
                    shown[i].fret != check.fret)
                    continue;
                taken[i] = true;
                found = true;
            }
            if (!found)
                missed.push_back(&check);
        }
        return missed;
    };
    for (int staffIndex = 0; staffIndex < score->staffCount(); ++staffIndex) {
        MnStaff* staff = score->staff(staffIndex);
        MnTablature* tablature = staff->tablature();
        if (!tablature || measureIndex < 0 || measureIndex >= staff->measureCount())
            continue;
        // The file's frets past the tablature's last one make room for
        // themselves, as far as the tablature reaches.
        for (const FretCheck& check : fretChecks) {
            if (check.staffIndex == staffIndex && check.fret > tablature->frets())
                tablature->setFrets(check.fret);
        }
        MnMeasure* measure = staff->measure(measureIndex);
        std::vector<const FretCheck*> missed = unmatched(staffIndex, tablature, measure);
        // MusicXML does not say whether the frets of a capoed tablature count
        // from the nut or from the capo: the first measure whose frets read
        // better the other way tells.
        if (!missed.empty() && tablature->isCapoOn() && tablature->capoFret() > 0 &&
            capoCountsKnown.count(tablature) == 0) {
            tablature->setFretsFromCapo(!tablature->fretsFromCapo());
            std::vector<const FretCheck*> otherWay = unmatched(staffIndex, tablature, measure);
            if (otherWay.size() < missed.size()) {
                missed = std::move(otherWay);
                capoCountsKnown.insert(tablature);
            } else {
                tablature->setFretsFromCapo(!tablature->fretsFromCapo());
            }
        } else if (missed.empty() && !taken.empty() && std::find(taken.begin(), taken.end(), true) != taken.end()) {
            capoCountsKnown.insert(tablature);
        }
        for (const FretCheck* check : missed)
            leaveOut(BcString("Tablature notes"), check->partIndex, check->measureIndex, 1, LeftOutKind::otherFret);
    }
    fretChecks.clear();
}
