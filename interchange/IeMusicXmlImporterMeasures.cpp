// Parts and measures: measures in document order, the time within a
// measure, print, barlines, repeats and endings, and the measures' lengths
// once every part is read.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcNumberText.h"
#include "foundation/BcXmlReader.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IeScorePart.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTicks.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>
#include <string>

namespace
{

// The volta mask of an ending's number text: the endings 1..10 it lists
// with commas or blanks. unheld counts the numbers it lists above 10,
// which the mask cannot hold; a text that is no list ("1.2") names
// nothing.
int endingMask(const BcString& numbers, int& unheld)
{
    unheld = 0;
    const std::string text = numbers.toNarrow(BcString::utf8CodePage);
    int mask = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ')
            ++j;
        const std::string token = text.substr(i, j - i);
        i = j;
        if (token.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Past two digits (leading zeros aside) no ending fits the mask.
        const size_t digits = token.find_first_not_of('0');
        if (digits == std::string::npos)
            continue;
        const int n = token.size() - digits > 2 ? 100 : std::stoi(token.substr(digits));
        if (n <= 10)
            mask |= 1 << (n - 1);
        else
            ++unheld;
    }
    return mask;
}
// Gives the staff the clef and key from the time on, where a cut took the
// change that set them; the changes after it kept their own.
void keepFrom(MnStaff* staff, int time, int clef, int key)
{
    const MnStaffDefinition* now = staff->definitionAt(time, false);
    if (now->clef() == clef && now->key() == key)
        return;
    if (!staff->definitionAt(time, true) && !staff->insertStaffChange(time))
        return;
    MnStaffDefinition* there = staff->definitionAt(time, true);
    there->setClef(clef);
    there->setKey(key);
}
} // namespace

void IeMusicXmlImporter::readPart(BcXmlReader& reader, MnSheetMusic* sheet)
{
    BcString id;
    if (!reader.getAttribute("id", id)) {
        leaveOutPart(reader, BcString("A part without an id"), reader.current);
        return;
    }
    // The first entry of the list with the id that no part took yet: a list
    // that names an id twice has two parts of it.
    int partIndex = -1;
    bool named = false;
    for (int i = 0; i < scoreParts.count() && partIndex < 0; ++i) {
        if (scoreParts[i]->id != id)
            continue;
        named = true;
        if (!scoreParts[i]->read)
            partIndex = i;
    }
    if (partIndex < 0) {
        BcString why(named ? "A second part " : "Part ");
        why.append(id);
        if (!named)
            why.append(BcString(", not named in the part list"));
        leaveOutPart(reader, why, reader.current);
        return;
    }
    scoreParts[partIndex]->read = true;
    nextMeasureIndex = 0;
    firstFreeMeasure = highestMeasure + 1;
    lyricNumbers.clear();
    usedLyricNumbers.clear();
    nextLyricNumber = 1;
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (!ieIsNamed(child, "measure"))
            return true;
        if (!expandMeasure(reader, child))
            return false;
        readMeasure(reader, sheet, partIndex);
        reader.collapse(child);
        return errorText.isEmpty();
    });
    leaveOutPendingGraces(partIndex);
}

void IeMusicXmlImporter::readMeasure(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex)
{
    MnScore* score = sheet->score();
    // The number is a label ("0" for a pickup, "X1", a repeated number, an
    // excerpt's 84): the measure's place is its place in the part.
    const int index = nextMeasureIndex++;
    BcString numberText;
    if (!reader.getAttribute("number", numberText))
        numberText = BcString(index + 1);
    while (score->staff(0)->measureCount() <= index) {
        const long long cells = (long long)(score->staff(0)->measureCount() + 1) * score->staffCount();
        if (index >= MnMaxRecordCount || cells > maxMeasureCells || !score->insertMeasure(-1)) {
            BcString detail("measure ");
            detail.append(numberText);
            detail.append(inPart(partIndex));
            detail.append(BcString(", more measures than the score can hold"));
            refuse(detail);
            return;
        }
    }
    const int measureIndex = index;
    highestMeasure = std::max(highestMeasure, measureIndex);
    while (reachedTimes.count() <= measureIndex)
        reachedTimes.add(-1);
    reachedTimes[measureIndex] = std::max(reachedTimes[measureIndex], 0);

    const size_t slot = static_cast<size_t>(partIndex);
    if (slot < timesForNextMeasure.size() && timesForNextMeasure[slot].waiting) {
        timesForNextMeasure[slot].waiting = false;
        applyTime(sheet, partIndex, measureIndex, timesForNextMeasure[slot]);
    } else {
        fitMeasureToMeter(score, partIndex, measureIndex);
    }
    applyWaitingKeys(sheet, partIndex, measureIndex);
    if (!reader.current->firstChild())
        return;
    for (int i = 0; i < score->staffCount(); ++i) {
        firstVoices.add(-1);
        secondVoices.add(-1);
    }
    int position = 0;
    int chordStart = 0;
    int filledLength = 0;
    writtenSpans.clear();
    chordTicks = 0;
    notesInMeasure = false;
    pitchChecks.clear();
    // Octave lines that ended before this measure lower or raise nothing
    // that is still to be read.
    const long long measureStart = score->staff(0)->measureStartTime(measureIndex);
    octaveSpans.erase(std::remove_if(octaveSpans.begin(), octaveSpans.end(),
                                     [&](const OctaveSpan& span) {
                                         return !span.untilNextNote && span.end != LLONG_MAX &&
                                                span.end <= measureStart;
                                     }),
                      octaveSpans.end());
    BcArray<MnStaff*> held;
    ieForEachChild(reader, [&](BcXmlElement* child) {
        // The part's staves may be made by its first attributes.
        holdStaves(partIndex, held, score);
        if (ieIsNamed(child, "print")) {
            if (ieAttributeIs(reader, "new-system", "yes") && measureIndex > 0)
                ieForColumn(score, measureIndex - 1, [](MnMeasure* m) { m->setSystemBreak(MnSystemBreakSystem); });
        } else if (ieIsNamed(child, "attributes")) {
            readAttributes(reader, sheet, partIndex, measureIndex, position);
        } else if (ieIsNamed(child, "barline")) {
            readBarline(reader, sheet, partIndex, measureIndex);
        } else if (ieIsNamed(child, "backup")) {
            moveByDuration(reader, partIndex, -1, position);
        } else if (ieIsNamed(child, "forward")) {
            moveByDuration(reader, partIndex, 1, position);
        } else if (ieIsNamed(child, "note")) {
            readNote(reader, sheet, partIndex, measureIndex, &chordStart, &position);
            notesInMeasure = true;
        } else if (ieIsNamed(child, "direction")) {
            readDirection(reader, sheet, partIndex, measureIndex, position);
        } else if (ieIsNamed(child, "harmony")) {
            // The score has no chord symbols: the user is told of them.
            leaveOut(BcString("Chord symbols"), partIndex, measureIndex, 1, LeftOutKind::notKept);
        } else if (ieIsNamed(child, "sound")) {
            const long long time = measureStart + position;
            if (time <= INT_MAX)
                noteTempo(reader, score, partIndex, measureIndex, static_cast<int>(time),
                          scoreParts[partIndex]->firstStaff == 0);
        }
        filledLength = std::max(filledLength, position);
        return errorText.isEmpty();
    });
    firstVoices.removeAll();
    secondVoices.removeAll();
    for (int i = 0; i < held.count(); ++i) {
        MnStaff* staff = held[i];
        staff->setReconcilingSuspended(false);
        // Without notes the chords did not change: what stands in the
        // measure stays as the file put it.
        if (!notesInMeasure || measureIndex >= staff->measureCount())
            continue;
        // Notes longer than what is left of the measure carry into the
        // measures after it.
        const long long end = static_cast<long long>(staff->measureStartTime(measureIndex)) +
                              std::max(filledLength, staff->measure(measureIndex)->length());
        for (int m = measureIndex; m < staff->measureCount() && staff->measureStartTime(m) < end; ++m)
            settleMeasure(staff, staff->measure(m));
        hideUnwrittenRests(staff, staff->measure(measureIndex));
    }
    if (measureIndex < reachedTimes.count())
        reachedTimes[measureIndex] = std::max(reachedTimes[measureIndex], filledLength);
    checkPitches(score, measureIndex);
    checkFrets(score, measureIndex);
    noteForeignTime(score, partIndex, measureIndex);
}

void IeMusicXmlImporter::hideUnwrittenRests(MnStaff* staff, MnMeasure* measure) const
{
    // A voice leaves a time empty where no note or rest of it is written
    // there (a backup to the second beat, a forward): nothing is printed
    // there. A voice the measure does not write at all keeps its rests.
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const auto inVoice = [&](const WrittenSpan& span) {
            return span.staff == staff->index() && span.voice == voice;
        };
        if (std::none_of(writtenSpans.begin(), writtenSpans.end(), inVoice))
            continue;
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* chord = chords[i];
            if (!chord->isRest() || chord->isGrace() || chord->isHidden())
                continue;
            long long end = measure->length();
            for (int j = i + 1; j < chords.count(); ++j) {
                if (!chords[j]->isGrace()) {
                    end = chords[j]->time();
                    break;
                }
            }
            const long long start = chord->time();
            const bool written = std::any_of(writtenSpans.begin(), writtenSpans.end(), [&](const WrittenSpan& span) {
                return inVoice(span) && span.start < end && start < span.end;
            });
            if (!written)
                chord->setHidden(true);
        }
    }
}

namespace
{
// The name of a time signature the score shows.
BcString meterName(int code)
{
    if (code == MnTimeCommon)
        return BcString("common time");
    if (code == MnTimeCut)
        return BcString("cut time");
    int beats = 0;
    int beatTicks = 0;
    mnTimeSignatureMeter(code, beats, beatTicks);
    return BcString(beats) + BcString("/") + BcString(MnTicksPerWhole / beatTicks);
}
} // namespace

void IeMusicXmlImporter::noteForeignTime(MnScore* score, int partIndex, int measureIndex)
{
    const size_t slot = static_cast<size_t>(partIndex);
    if (slot >= foreignTimes.size() || foreignTimes[slot].isEmpty())
        return;
    const MnStaff* staff = score->staff(scoreParts[partIndex]->firstStaff);
    if (measureIndex >= staff->measureCount())
        return;
    const BcString& label = foreignTimes[slot];
    const BcString shown = meterName(staff->definitionAt(staff->measureStartTime(measureIndex), false)->time());
    // Rests that a measure of this part's meter gained where the score
    // holds no measure of its length; music past the meter's end is no gain.
    long long gain = 0;
    if (measureIndex >= firstFreeMeasure && slot < meterTicks.size() && meterTicks[slot] > 0) {
        const long long held = staff->measure(measureIndex)->length();
        const long long reached = measureIndex < reachedTimes.count() ? reachedTimes[measureIndex] : 0;
        if (held > meterTicks[slot] && reached <= meterTicks[slot])
            gain = held - meterTicks[slot];
    }
    for (auto span = foreignSpans.rbegin(); span != foreignSpans.rend(); ++span) {
        if (span->partIndex != partIndex)
            continue;
        if (span->label == label && span->shown == shown && span->gain == gain &&
            span->lastMeasure == measureIndex - 1) {
            span->lastMeasure = measureIndex;
            return;
        }
        break;
    }
    foreignSpans.push_back({label, partIndex, measureIndex, measureIndex, shown, gain});
}

BcString IeMusicXmlImporter::shownInPlaceOf(const BcString& label, int partIndex, int measureIndex) const
{
    for (const ForeignSpan& span : foreignSpans) {
        if (span.partIndex == partIndex && span.label == label && span.firstMeasure <= measureIndex &&
            measureIndex <= span.lastMeasure)
            return span.shown;
    }
    return BcString();
}

void IeMusicXmlImporter::fitMeasureToMeter(MnScore* score, int partIndex, int measureIndex)
{
    const size_t slot = static_cast<size_t>(partIndex);
    // Where a part read before holds music, its measures stay as they are.
    if (slot >= meterTicks.size() || meterTicks[slot] <= 0 || measureIndex < firstFreeMeasure)
        return;
    fitColumn(score, measureIndex, meterTicks[slot], true);
}

long long IeMusicXmlImporter::furthestTimeFrom(const BcXmlElement* note, int partIndex, long long end) const
{
    const IeScorePart* part = scoreParts[partIndex];
    long long furthest = end;
    long long position = end;
    const auto ticksOf = [&](const BcXmlElement* element, long long& ticks) {
        const BcXmlElement* duration = element->firstChild("duration");
        int written = 0;
        bool clamped = false;
        if (!duration || !duration->text() || !BcNumberText::readInteger(duration->text(), written, &clamped) ||
            clamped || written < 0)
            return false;
        ticks = part->ticksOf(written, ticksPerQuarter);
        return true;
    };
    // A bound on the walk: a longer measure is refused by the notes anyway.
    constexpr long long farEnough = INT_MAX;
    for (const BcXmlElement* next = note->nextSibling(); next && position < farEnough; next = next->nextSibling()) {
        long long ticks = 0;
        if (ieIsNamed(next, "note")) {
            if (next->firstChild("grace") || !ticksOf(next, ticks))
                continue;
            // The notes of a chord last as long as its first.
            if (next->firstChild("chord"))
                continue;
            position += ticks;
        } else if (ieIsNamed(next, "backup") && ticksOf(next, ticks)) {
            position = std::max(0LL, position - ticks);
        } else if (ieIsNamed(next, "forward") && ticksOf(next, ticks)) {
            position += ticks;
        } else if (ieIsNamed(next, "attributes") && next->firstChild("divisions")) {
            break;
        }
        furthest = std::max(furthest, position);
    }
    return furthest;
}

bool IeMusicXmlImporter::fitColumn(MnScore* score, int measureIndex, long long ticks, bool mayShorten)
{
    MnStaff* first = score->staff(0);
    if (measureIndex < 0 || measureIndex >= first->measureCount())
        return false;
    MnMeasure* measure = first->measure(measureIndex);
    // A length of no whole beats (7/8 where the meter shown counts quarters)
    // is counted in the longest note value that holds it and the measure
    // alike; only a length of no such value gains a rest up to a beat.
    if (ticks > 0 && ticks % measure->beatTicks() != 0) {
        for (int beat = MnTicksPerWhole; beat >= MnShortestValue; beat /= 2) {
            if (measure->beatTicks() % beat == 0 && ticks % beat == 0 && ticks / beat <= MnMaxBeats &&
                measure->regroupBeats(beat))
                break;
        }
    }
    const long long beatTicks = measure->beatTicks();
    const long long beats = (ticks + beatTicks - 1) / beatTicks;
    if (beats > measure->beats())
        return beats <= MnMaxBeats && measure->appendBeats(static_cast<int>(beats - measure->beats()));
    if (!mayShorten || beats >= measure->beats())
        return true;
    BcArray<int> after;
    for (int beat = static_cast<int>(std::max(beats, 1LL)); beat < measure->beats(); ++beat)
        after.add(beat);
    return after.isEmpty() || measure->removeBeats(after);
}

void IeMusicXmlImporter::moveByDuration(BcXmlReader& reader, int partIndex, int direction, int& position)
{
    BcString text;
    if (!reader.getElementText("duration", text))
        return;
    int written = 0;
    bool clamped = false;
    if (!BcNumberText::readInteger(text, written, &clamped))
        return;
    const long long duration = written;
    const long long ticks = scoreParts[partIndex]->ticksOf(duration, ticksPerQuarter);
    const long long moved = position + direction * ticks;
    if (clamped || duration < 0 || moved > INT_MAX) {
        BcString detail(direction < 0 ? "backup " : "forward ");
        detail.append(text);
        detail.append(inPart(partIndex));
        refuse(detail);
        return;
    }
    // A backup past the measure's start is a slip of the writing program;
    // the measure starts there all the same.
    position = static_cast<int>(std::max(0LL, moved));
}

void IeMusicXmlImporter::readBarline(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex)
{
    MnScore* score = sheet->score();
    const bool left = ieAttributeIs(reader, "location", "left");
    BcString style;
    int repeat = 0;
    int times = 0;
    if (reader.findElement("repeat", 0)) {
        if (ieAttributeIs(reader, "direction", "backward"))
            repeat = -1;
        else if (ieAttributeIs(reader, "direction", "forward"))
            repeat = 1;
        ieAttributeNumber(reader, "times", times);
        reader.goToParent();
    }
    // A repeat drawn in the bar line's own style, which the file may leave
    // out.
    const bool styled = reader.getElementText("bar-style", style);
    if (!styled && repeat != 0)
        style = BcString(repeat < 0 ? "light-heavy" : "heavy-light");
    if (styled || repeat != 0) {
        const int target = left ? measureIndex - 1 : measureIndex;
        if (target >= 0) {
            int barline = -1;
            if (style == u"light-light" && repeat == 0)
                barline = MnBarlineDouble;
            else if (style == u"light-heavy" && repeat == 0)
                barline = MnBarlineFinal;
            else if (style == u"light-heavy" && repeat == -1)
                barline = MnBarlineEndRepeat;
            if (barline >= 0) {
                ieForColumn(score, target, [&](MnMeasure* m) {
                    m->setBarline(barline);
                    // Played that many times; a count the score cannot
                    // hold plays as a plain repeat.
                    if (barline == MnBarlineEndRepeat && !m->setRepeatCount(times))
                        m->setRepeatCount(2);
                });
            } else if (style == u"heavy-light" && repeat == 1 && measureIndex > 0) {
                // A start repeat is the bar line that ends the measure before.
                ieForColumn(score, measureIndex - 1, [](MnMeasure* m) {
                    m->setBarline(m->barline() == MnBarlineEndRepeat ? MnBarlineEndStartRepeat
                                                                     : MnBarlineStartRepeat);
                });
            }
        }
    }
    // The signs the jumps go to, where a bar line carries them.
    if (left && (reader.current->firstChild("segno") || reader.current->firstChild("coda"))) {
        const int marker = reader.current->firstChild("segno") ? MnRepeatMarkerSegno : MnRepeatMarkerCoda;
        ieForColumn(score, measureIndex, [&](MnMeasure* m) { m->setRepeatMarker(marker); });
    }
    // The score holds fermatas over chords, not over bar lines.
    int fermatas = 0;
    for (const BcXmlElement* f = reader.current->firstChild("fermata"); f; f = f->nextSibling("fermata"))
        ++fermatas;
    if (fermatas > 0)
        leaveOut(BcString("Fermatas on bar lines"), partIndex, measureIndex, fermatas, LeftOutKind::notKept);
    if (!reader.findElement("ending", 0))
        return;
    BcString numbers;
    BcString type;
    const bool complete = reader.getAttribute("number", numbers) && reader.getAttribute("type", type);
    reader.goToParent();
    if (!complete)
        return;
    if (type == u"start" && left) {
        int unheld = 0;
        const int mask = endingMask(numbers, unheld);
        ieForColumn(score, measureIndex, [&](MnMeasure* m) { m->setVoltaMask(mask); });
        openEndings[partIndex] = measureIndex;
        // Named once per measure, though every part may repeat the ending.
        if (unheld > 0 && unheldEndings.insert(measureIndex).second)
            leaveOut(BcString("Endings numbered above 10"), partIndex, measureIndex, unheld, LeftOutKind::notKept);
    } else if ((type == u"stop" || type == u"discontinue") && !left) {
        // The score marks every measure of an ending: those up to its stop
        // take the endings of its first.
        const auto open = openEndings.find(partIndex);
        if (open != openEndings.end()) {
            const int from = open->second;
            openEndings.erase(open);
            const MnStaff* staff = score->staff(0);
            const int mask = from < staff->measureCount() ? staff->measure(from)->voltaMask() : 0;
            for (int m = from + 1; m <= measureIndex && mask != 0; ++m)
                ieForColumn(score, m, [&](MnMeasure* each) { each->setVoltaMask(mask); });
        }
        if (type == u"stop")
            ieForColumn(score, measureIndex, [](MnMeasure* m) { m->setVoltaClosed(true); });
    }
}

void IeMusicXmlImporter::finishMeasures(MnSheetMusic* sheet)
{
    if (highestMeasure < 0)
        return;
    MnScore* score = sheet->score();
    // The default sheet's measures past the file's last one hold nothing.
    for (int last = score->staff(0)->measureCount() - 1; last > highestMeasure; --last)
        score->removeMeasure(last);

    // A measure that no part filled (a pickup, a short last measure) keeps
    // only the beats up to the furthest time a part reached, and the beat
    // that time lies in. Decided over all parts, so that no part loses beats
    // that another filled.
    MnStaff* first = score->staff(0);
    for (int m = 0; m <= highestMeasure && m < first->measureCount() && m < reachedTimes.count(); ++m) {
        const int reached = reachedTimes[m];
        if (reached <= 0)
            continue;
        MnMeasure* measure = first->measure(m);
        const int beatTicks = measure->beatTicks();
        const long long firstEmptyBeat = (static_cast<long long>(reached) + beatTicks - 1) / beatTicks;
        if (firstEmptyBeat >= measure->beats())
            continue;
        BcArray<int> beats;
        for (int beat = static_cast<int>(firstEmptyBeat); beat < measure->beats(); ++beat)
            beats.add(beat);
        // A clef or key written after the measure's music, before its bar
        // line, lies in the beats cut: it holds from the next measure on.
        const bool last = m + 1 == first->measureCount();
        std::vector<std::pair<int, int>> following;
        for (int s = 0; s < score->staffCount() && !last; ++s) {
            const MnStaffDefinition* next = score->staff(s)->definitionAt(first->measureStartTime(m + 1), false);
            following.emplace_back(next->clef(), next->key());
        }
        if (!measure->removeBeats(beats) || last)
            continue;
        for (int s = 0; s < score->staffCount(); ++s)
            keepFrom(score->staff(s), first->measureStartTime(m + 1), following[size_t(s)].first,
                     following[size_t(s)].second);
    }
}
