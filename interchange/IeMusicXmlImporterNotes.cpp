// Notes, rests and chords; tuplets, ties, slurs and articulations; lyrics.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcStringResources.h"
#include "foundation/BcXmlReader.h"
#include "foundation/GePoint2d.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IeOpenSlur.h"
#include "interchange/IeScorePart.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"
#include "model/MnTupletRatio.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstddef>
#include <iterator>

namespace
{
constexpr unsigned unsupportedTuplet = 10065; // "Unsupported %d:%d tuplet found"
constexpr int slurBit = MnArticulationSlur;
// The rows of a lyric's verses lie this many staff steps apart per point
// of text size: a row of 10-point text takes 5 steps.
constexpr double verseSpacing = 0.5;

bool isStandardValue(long long ticks)
{
    static const int values[] = {3780,  5670,  7560,   11340,  15120,  22680, 30240,
                                 45360, 60480, 90720, 120960, 181440, 241920};
    for (int value : values) {
        if (ticks == value)
            return true;
    }
    return false;
}

// "C" 0 .. "B" 6, blanks around it allowed; -1 for any other text.
int stepOf(const BcString& text)
{
    static const char16_t names[] = u"CDEFGAB";
    int first = 0;
    int last = text.length() - 1;
    auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (first <= last && isBlank(text[first]))
        ++first;
    while (last >= first && isBlank(text[last]))
        --last;
    if (first != last)
        return -1;
    for (int i = 0; i < 7; ++i) {
        if (text[first] == names[i])
            return i;
    }
    return -1;
}

int accidentalOf(const BcString& text)
{
    if (text == u"flat")
        return MnAccidentalFlat;
    if (text == u"sharp")
        return MnAccidentalSharp;
    if (text == u"natural")
        return MnAccidentalNatural;
    if (text == u"flat-flat")
        return MnAccidentalDoubleFlat;
    if (text == u"sharp-sharp" || text == u"double-sharp")
        return MnAccidentalDoubleSharp;
    return MnAccidentalNone;
}

// A syllable's text as one syllable of a lyric line: without blanks at its
// ends, those within it no-break spaces, its hyphens ("major-seventh") soft
// hyphens, which show as hyphens but part no syllables, and its middle dots
// (the Catalan "col·la") the Greek ano teleia, the same sign that parts no
// syllables either.
BcString oneSyllable(const BcString& text)
{
    auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // Most syllables hold none of them: nothing to trim or replace.
    if (std::none_of(text.chars(), text.chars() + text.length(),
                     [&](char16_t c) { return isBlank(c) || c == u'-' || c == u'\u00B7'; }))
        return text;
    int first = 0;
    int last = text.length() - 1;
    while (first <= last && isBlank(text[first]))
        ++first;
    while (last >= first && isBlank(text[last]))
        --last;
    if (first > last)
        return BcString();
    BcString words = text.midRange(first, last);
    for (char16_t blank : {u' ', u'\t', u'\n', u'\r'}) {
        const char16_t find[] = {blank, 0};
        words.replaceAll(BcString(find), BcString(u"\u00A0"));
    }
    words.replaceAll(BcString(u"-"), BcString(u"\u00AD"));
    words.replaceAll(BcString(u"\u00B7"), BcString(u"\u0387"));
    return words;
}

int graceTicksOf(const BcString& type)
{
    struct Value
    {
        const char16_t* name;
        int ticks;
    };
    static const Value values[] = {{u"whole", 241920}, {u"half", 120960}, {u"quarter", 60480}, {u"eighth", 30240},
                                   {u"16th", 15120},   {u"32nd", 7560},   {u"64th", 3780}};
    for (const Value& value : values) {
        if (type == value.name)
            return value.ticks;
    }
    return 30240;
}

void addArticulations(MnChord* chord, const BcArray<int>& codes)
{
    for (int i = 0; i < codes.count(); ++i)
        chord->setArticulation(codes[i], true);
}
} // namespace

void IeMusicXmlImporter::readNote(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                  int* chordStart, int* position)
{
    const BcXmlElement* note = reader.current;
    if (!note)
        return;
    MnScore* score = sheet->score();
    // A part whose notes come before any attributes still has its staff.
    if (scoreParts[partIndex]->staffCount == 0 && !setUpStaves(reader, sheet, partIndex, measureIndex))
        return;
    const IeScorePart* part = scoreParts[partIndex];

    const BcXmlElement* graceElement = note->firstChild("grace");
    const bool grace = graceElement != nullptr;
    bool graceSlash = false;
    if (graceElement) {
        const char* slash = graceElement->attribute("slash");
        graceSlash = slash && BcString(slash) == u"yes";
    }
    const bool chordMember = note->firstChild("chord") != nullptr;
    const bool hidden = ieAttributeIs(reader, "print-object", "no");
    const BcXmlElement* pitch = note->firstChild("pitch");
    // Percussion notes stand at their display position.
    const BcXmlElement* unpitched = pitch ? nullptr : note->firstChild("unpitched");
    const bool sounding = pitch || unpitched;
    int staffNumber = 1;
    ieElementNumber(reader, "staff", staffNumber);
    BcString durationText;
    int writtenDuration = 0;
    bool clamped = false;
    const bool hasDuration = reader.getElementText("duration", durationText) &&
                             BcNumberText::readInteger(durationText, writtenDuration, &clamped);
    if (!hasDuration && !grace) {
        if (sounding)
            leaveOut(BcString("Notes without a duration"), partIndex, measureIndex);
        return;
    }
    const long long duration = writtenDuration;
    if (clamped || duration < 0) {
        BcString detail("note duration ");
        detail.append(durationText);
        detail.append(inPart(partIndex));
        refuse(detail);
        return;
    }
    const int newChordStart = chordMember ? *chordStart : *position;
    // A note of a tablature staff is one of the staff it shows the frets of.
    const int inScore = part->staffInScore(staffNumber);
    const bool fretted = part->isTablature(staffNumber);
    const long long staffIndex = static_cast<long long>(inScore) + part->firstStaff;
    if (inScore == 0 || staffIndex > score->staffCount()) {
        if (sounding)
            leaveOut(BcString("Notes on a staff the part does not have"), partIndex, measureIndex);
        return;
    }
    MnStaff* staff = score->staff(static_cast<int>(staffIndex) - 1);
    if (measureIndex < 0 || measureIndex >= staff->measureCount())
        return;
    MnMeasure* measure = staff->measure(measureIndex);

    // 64 bits: at fine divisions the product passes the int range.
    long long ticks = part->ticksOf(duration, ticksPerQuarter);
    // The notes of a chord are no longer than its first one, and do not move
    // the time on; the score's chord has one length.
    if (chordMember && !grace && chordTicks > 0)
        ticks = chordTicks;
    else if (!chordMember)
        chordTicks = grace ? 0 : static_cast<int>(std::min<long long>(ticks, INT_MAX));
    const long long end = newChordStart + ticks;
    if (end > INT_MAX) {
        BcString detail("note duration ");
        detail.append(durationText);
        detail.append(inPart(partIndex));
        refuse(detail);
        return;
    }
    *chordStart = newChordStart;
    *position = static_cast<int>(end);
    if (fretted)
        noteFret(note, partIndex, measureIndex, static_cast<int>(staffIndex) - 1, newChordStart);
    // Beside a staff of its part, a tablature holds that staff's notes again.
    if (part->repeatsStaff(staffNumber))
        return;
    // Cue notes print another part's music small and do not sound. The score
    // has no small notes: they are left out, their time stays a rest.
    if (note->firstChild("cue")) {
        if (sounding)
            leaveOut(BcString("Cue notes"), partIndex, measureIndex);
        return;
    }

    int xmlVoice = 1;
    ieElementNumber(reader, "voice", xmlVoice);
    const int slot = static_cast<int>(staffIndex) - 1;
    if (slot >= firstVoices.count() || slot >= secondVoices.count())
        return;
    int voice = -1;
    if (firstVoices[slot] == xmlVoice) {
        voice = 0;
    } else if (secondVoices[slot] == xmlVoice) {
        voice = 1;
    } else if (firstVoices[slot] == -1) {
        firstVoices[slot] = xmlVoice;
        voice = 0;
    } else if (secondVoices[slot] == -1) {
        secondVoices[slot] = xmlVoice;
        voice = 1;
    } else {
        if (sounding)
            leaveOut(BcString("A third voice on a staff"), partIndex, measureIndex);
        return;
    }
    // A measure holds every note written in it: one that runs past its bar
    // line lengthens it (in every staff) by whole beats. Only where the
    // score cannot hold so long a measure is the note left out; it is not
    // split into the next measure's time, where it would land on that
    // measure's own notes.
    // It grows at once to the furthest time the measure's notes reach: grown
    // note by note, a measure counted in the fine beats that one note ends
    // on could hold no more of them when the measure goes on.
    if (!grace && end > measure->length() &&
        !fitColumn(score, measureIndex, furthestTimeFrom(note, partIndex, end), false) &&
        !fitColumn(score, measureIndex, end, false)) {
        if (sounding) {
            const size_t slotOfPart = static_cast<size_t>(partIndex);
            const bool foreign = slotOfPart < foreignTimes.size() && !foreignTimes[slotOfPart].isEmpty();
            leaveOut(foreign ? foreignTimes[slotOfPart] : BcString("Notes past the end of their measure"), partIndex,
                     measureIndex);
        }
        return;
    }

    const int start = *chordStart;
    if (!grace)
        writtenSpans.push_back({staff->index(), voice, start, end});
    int noteTicks = static_cast<int>(ticks);
    if (reader.findElement("time-modification", 0)) {
        const bool supported =
            readTimeModification(reader, measure, voice, start, noteTicks, sounding, partIndex, measureIndex);
        reader.current = const_cast<BcXmlElement*>(note);
        if (!supported)
            return;
    }
    if (grace) {
        BcString type;
        noteTicks = reader.getElementText("type", type) ? graceTicksOf(type) : 30240;
    }
    int stem = 0;
    BcString stemText;
    if (reader.getElementText("stem", stemText))
        stem = stemText == u"up" ? 1 : stemText == u"down" ? -1 : 0;

    int beamMode = 2;
    int secondaryBeam = 2;
    for (const BcXmlElement* beam = note->firstChild("beam"); beam; beam = beam->nextSibling("beam")) {
        const char* numberText = beam->attribute("number");
        int number = 1;
        if (numberText)
            BcNumberText::readInteger(numberText, number);
        BcString text;
        if ((number != 1 && number != 2) || !ieFirstText(beam, text))
            continue;
        const int mode = text == u"begin" ? 0 : (text == u"continue" || text == u"end") ? 1 : 2;
        (number == 1 ? beamMode : secondaryBeam) = mode;
    }
    if (beamMode == 1 && secondaryBeam == 0)
        beamMode = 3;

    // Dynamics written among a note's notations rather than as a direction
    // are named: the score's marks stand on the staff.
    int noteDynamics = 0;
    for (const BcXmlElement* n = note->firstChild("notations"); n; n = n->nextSibling("notations")) {
        for (const BcXmlElement* d = n->firstChild("dynamics"); d; d = d->nextSibling("dynamics"))
            ++noteDynamics;
    }
    if (noteDynamics > 0)
        leaveOut(BcString("Dynamics written with a note"), partIndex, measureIndex, noteDynamics, LeftOutKind::notKept);
    NoteMarks marks;
    if (reader.findElement("notations", 0)) {
        readNotations(reader, measure, measureIndex, static_cast<int>(staffIndex), voice, start, marks);
        reader.current = const_cast<BcXmlElement*>(note);
        leaveOutNoteMarks(marks, partIndex, measureIndex);
    }
    // A tie that sounds is one the score draws, also where the file leaves
    // the drawing out.
    for (const BcXmlElement* tie = note->firstChild("tie"); tie; tie = tie->nextSibling("tie")) {
        const char* type = tie->attribute("type");
        marks.tied = marks.tied || (type && std::strcmp(type, "stop") == 0);
    }
    BcString accidentalText;
    const int writtenAccidental =
        reader.getElementText("accidental", accidentalText) ? accidentalOf(accidentalText) : MnAccidentalNone;

    if (sounding) {
        reader.current = const_cast<BcXmlElement*>(pitch ? pitch : unpitched);
        BcString stepText;
        int octave = 0;
        const bool complete = reader.getElementText(pitch ? "step" : "display-step", stepText) &&
                              ieElementNumber(reader, pitch ? "octave" : "display-octave", octave);
        int alter = 0;
        // The score holds semitones: a quarter tone (alter 0.5, -1.5) is
        // kept a quarter tone nearer the natural, and the user is told.
        bool microtone = false;
        BcString alterText;
        double exactAlter = 0.0;
        if (pitch && reader.getElementText("alter", alterText) &&
            BcNumberText::readDecimal(alterText, exactAlter)) {
            BcNumberText::readInteger(alterText, alter);
            microtone = exactAlter != static_cast<double>(alter);
        }
        reader.current = const_cast<BcXmlElement*>(note);
        int step = stepOf(stepText);
        int accidental = writtenAccidental;
        // The part of a transposing instrument is read at concert pitch:
        // the note moves by the interval's steps and sounds its semitones.
        if (pitch && step >= 0 && part->transposeSemitones != 0 && octave > -1000 && octave < 1000 &&
            alter > -1000 && alter < 1000) {
            const int movedStep = step + part->transposeSteps;
            const int octaves = movedStep >= 0 ? movedStep / 7 : -((6 - movedStep) / 7);
            const int natural = 12 * (octave + 1) + stepSemitones[step];
            const int sounding = natural + alter + part->transposeSemitones;
            step = movedStep - 7 * octaves;
            octave += octaves;
            alter = sounding - (12 * (octave + 1) + stepSemitones[step]);
            if (accidental != MnAccidentalNone)
                accidental = alter >= -2 && alter <= 2 ? alter : MnAccidentalNone;
        }
        // The key the note sounds (a display position sounds as written).
        const long long key = 12LL * (static_cast<long long>(octave) + 1) + (step >= 0 ? stepSemitones[step] : 0) +
                              alter;
        MnNote* added = nullptr;
        bool waiting = false;
        // A display position is where the note is written already.
        const long long noteTime = static_cast<long long>(measure->startTime()) + start;
        const long long shift = pitch ? octaveShiftAt(static_cast<int>(staffIndex), noteTime) : 0;
        const long long writtenOctave = octave - shift;
        const long long writtenKey = key - 12 * shift;
        auto playable = [](long long k) { return k >= lowestMidiKey && k <= lowestMidiKey + highestKey; };
        if (!complete || step < 0) {
            leaveOut(BcString("Notes without a step or octave"), partIndex, measureIndex);
        } else if (!isStandardValue(noteTicks)) {
            leaveOut(BcString("Note values the score cannot hold"), partIndex, measureIndex);
        } else if (!playable(key) || !playable(writtenKey)) {
            leaveOut(BcString("Pitches the score cannot hold"), partIndex, measureIndex);
        } else {
            if (microtone)
                leaveOut(BcString("Quarter tones"), partIndex, measureIndex, 1, LeftOutKind::rounded);
            WrittenPitch written;
            written.step = step;
            written.octave = static_cast<int>(writtenOctave);
            written.accidental = accidental;
            written.alter = pitch ? alter : noAlter;
            written.key = static_cast<int>(writtenKey);
            written.sounding = static_cast<int>(key);
            // No accidental writes an alteration past a double one: the key
            // is spelled in the key signature instead.
            written.byKey = pitch && (alter < -2 || alter > 2);
            const bool pendingChord = chordMember && !pendingGraces.empty() &&
                                      pendingGraces.back().staffIndex == static_cast<int>(staffIndex);
            // A chord holds each pitch once: a second note of a pitch it
            // has (two strings sounding one pitch) is named, not merged.
            bool repeated = false;
            std::vector<std::pair<MnNote*, int>>& kept = keptAlterations;
            kept.clear();
            if (!grace) {
                MnChord* joined = measure->mainChordAt(voice, start);
                repeated = !canJoin(joined, written);
                keepAlterations(joined, kept);
                bool cut = false;
                if (!repeated)
                    added = written.byKey ? measure->addNoteByKey(voice, start, written.sounding - lowestMidiKey,
                                                                  noteTicks, marks.tied, &cut)
                                          : measure->addNote(voice, start, step, written.octave, written.accidental,
                                                             noteTicks, marks.tied, &cut);
                // Carried past the bar line, a value stops before a tuplet
                // and at the staff's end.
                if (added && cut)
                    leaveOut(BcString("Notes tied over the bar line into a tuplet or past the last measure"),
                             partIndex, measureIndex, 1, LeftOutKind::cutShort);
            } else if (pendingChord) {
                waiting = true;
            } else if (MnChord* main = measure->mainChordAt(voice, start)) {
                if (!chordMember) {
                    added = addGrace(measure, main, nullptr, written, noteTicks);
                } else {
                    MnChord* before = main->previousChord();
                    if (before && before->isGrace() && before->time() == start) {
                        repeated = !canJoin(before, written);
                        keepAlterations(before, kept);
                        if (!repeated)
                            added = addGrace(measure, main, before, written, noteTicks);
                    }
                }
            } else if (!chordMember) {
                waiting = true;
            }
            if (repeated)
                leaveOut(BcString("Notes that repeat a pitch of their chord"), partIndex, measureIndex);
            // Grace notes after the last note of the measure, or before a
            // main note that is elsewhere, go before the staff's next chord.
            if (waiting) {
                pendingGraces.push_back({partIndex, static_cast<int>(staffIndex), measureIndex, written, noteTicks,
                                         chordMember, graceSlash, marks.tied});
                ++pendingGraceCounts[static_cast<int>(staffIndex)];
            }
            if (!added && !waiting && !repeated)
                leaveOut(BcString(grace ? "Grace notes the score cannot place" : "Notes the score cannot place"),
                         partIndex, measureIndex);
            if (added) {
                settlePitch(added, written, static_cast<int>(staffIndex));
                restoreAlterations(kept);
            }
        }
        if (added) {
            MnChord* chord = added->chord();
            if (!chord->isGrace()) {
                added->setTiePlacement(marks.tiePlacement);
                added->setArpeggio(marks.arpeggio);
            } else if (marks.tied) {
                // A grace note tied from the grace note before it.
                added->setTied(true);
                added->setTiePlacement(marks.tiePlacement);
            }
            // The type is set on the note's whole chain, which takes a walk over
            // every staff at the note's time; a note that no chain can join
            // only needs a type other than its own.
            arpeggioRead = arpeggioRead || marks.arpeggio;
            if (arpeggioRead || added->arpeggioType() != marks.arpeggioType)
                added->setArpeggioType(marks.arpeggioType);
            // A stem the file gives stands as given; without one the stem is
            // the editor's own, a second voice's turned away from the first.
            if (stem != 0) {
                chord->setStemDirection(stem);
                chord->setStemInverted(false);
            }
            chord->setGraceSlash(graceSlash);
            if (!chordMember)
                chord->setBeamMode(beamMode);
            addArticulations(chord, marks.articulations);
            if (!chord->isGrace()) {
                attachPendingGraces(static_cast<int>(staffIndex), measure, chord);
                endOctaveLinesAt(staff, static_cast<int>(staffIndex),
                                 static_cast<long long>(measure->startTime()) + start, static_cast<int>(ticks));
            }
        }
    } else if (const BcXmlElement* rest = note->firstChild("rest")) {
        MnChord* chord = nullptr;
        if (noteTicks >= 0 && measure->setRest(voice, start, noteTicks))
            chord = measure->mainChordAt(voice, start);
        if (chord) {
            chord->setHidden(hidden);
            addArticulations(chord, marks.articulations);
            reader.current = const_cast<BcXmlElement*>(rest);
            int displayOctave = 0;
            BcString displayStep;
            if (ieElementNumber(reader, "display-octave", displayOctave) &&
                reader.getElementText("display-step", displayStep) && stepOf(displayStep) >= 0 &&
                displayOctave > -1000 && displayOctave < 1000) {
                const int place = (mnClefOffset(chord->clef()) + 7 * displayOctave + stepOf(displayStep)) / 2 * 2;
                if (place >= -14 && place <= 6)
                    chord->setRestPosition(place);
            }
            reader.current = const_cast<BcXmlElement*>(note);
        }
    }

    // A pedal whose stop was read ends after the note at the stop.
    for (int i = 0; i < openLines.count(); ++i) {
        MnElement* element = openLines.element(i);
        if (!element->isKindOf(MnPedal::staticClass()))
            continue;
        auto* pedal = static_cast<MnPedal*>(element);
        if (pedal->staff() != staff)
            continue;
        if (releasedPedals.contains(pedal)) {
            // Stopped where it starts, the pedal holds this note alone: the
            // length it has is that of the chord that stood there before.
            const bool stoppedAtStart = (long long)measure->startTime() + newChordStart <= pedal->start();
            pedal->setLength((stoppedAtStart ? 0 : pedal->length()) + static_cast<int>(ticks));
            releasedPedals.remove(pedal);
            openLines.remove(pedal);
        }
        break;
    }

    countExtenderLines(note, staff->index(), voice, partIndex, measureIndex);

    // The score sings no syllable under a rest: a line would put it on the
    // next note, over that note's own. The verse keeps its syllables on
    // their notes, and the rest's are named.
    if (!sounding && note->firstChild("rest")) {
        int syllables = 0;
        for (const BcXmlElement* lyric = note->firstChild("lyric"); lyric; lyric = lyric->nextSibling("lyric"))
            syllables += lyric->firstChild("text") ? 1 : 0;
        if (syllables > 0)
            leaveOut(BcString("Syllables under rests"), partIndex, measureIndex, syllables, LeftOutKind::syllables);
        return;
    }
    readLyrics(reader, measure, voice, start, grace, partIndex, measureIndex);
}

namespace
{
// The tuplet mark among the note's notations that starts or stops a tuplet.
const BcXmlElement* tupletMark(const BcXmlElement* note, const char* type)
{
    for (const BcXmlElement* n = note->firstChild("notations"); n; n = n->nextSibling("notations")) {
        for (const BcXmlElement* t = n->firstChild("tuplet"); t; t = t->nextSibling("tuplet")) {
            const char* which = t->attribute("type");
            if (which && std::strcmp(which, type) == 0)
                return t;
        }
    }
    return nullptr;
}

BcString numberOf(const BcXmlElement* element, const char* name, const char* missing)
{
    const char* text = element->attribute(name);
    return BcString(text ? text : missing);
}

BcString voiceOf(const BcXmlElement* note)
{
    BcString voice("1");
    if (const BcXmlElement* element = note->firstChild("voice"))
        ieFirstText(element, voice);
    return voice;
}
} // namespace

long long IeMusicXmlImporter::tupletUnitFrom(const BcXmlElement* note, int partIndex, int normal) const
{
    const BcXmlElement* start = tupletMark(note, "start");
    if (!start || normal < 1)
        return 0;
    const BcString number = numberOf(start, "number", "1");
    const BcString voice = voiceOf(note);
    long long spanned = 0;
    for (const BcXmlElement* next = note; next; next = next->nextSibling()) {
        if (!ieIsNamed(next, "note") || next->firstChild("grace") || voiceOf(next) != voice)
            continue;
        if (!next->firstChild("chord")) {
            const BcXmlElement* duration = next->firstChild("duration");
            BcString text;
            int written = 0;
            bool clamped = false;
            if (!duration || !ieFirstText(duration, text) || !BcNumberText::readInteger(text, written, &clamped) ||
                clamped || written < 0)
                return 0;
            spanned += scoreParts[partIndex]->ticksOf(written, ticksPerQuarter);
            if (spanned > INT_MAX)
                return 0;
        }
        const BcXmlElement* stop = tupletMark(next, "stop");
        if (stop && numberOf(stop, "number", "1") == number)
            return spanned % normal == 0 ? spanned / normal : 0;
    }
    return 0;
}

bool IeMusicXmlImporter::readTimeModification(BcXmlReader& reader, MnMeasure* measure, int voice, int chordStart,
                                              int& ticks, bool sounding, int partIndex, int measureIndex)
{
    int actual = 0;
    int normal = 0;
    if (!ieElementNumber(reader, "actual-notes", actual) || !ieElementNumber(reader, "normal-notes", normal))
        return true;
    const BcString ratio = BcString(actual) + BcString(":") + BcString(normal);
    if (actual < 1 || normal < 1 || actual > maxTupletNotes || normal > maxTupletNotes) {
        refuseTuplet(ratio, partIndex, measureIndex);
        return false;
    }
    // The written value of the note; whole ticks only. A grace note takes
    // no time, in a tuplet or not.
    const long long heard = ticks;
    if (heard <= 0 || heard * actual % normal != 0)
        return true;
    const long long written = heard * actual / normal;
    // A note written with another value than the file's, sounding as long.
    auto rewritten = [&] {
        if (sounding)
            leaveOut(ratio + BcString(" tuplets"), partIndex, measureIndex, 1, LeftOutKind::rewritten);
    };

    // Within a tuplet of its voice, the note is written in that tuplet's
    // ratio, so that it sounds as long as the file says. A chord has one
    // ratio: a note of a tuplet within the tuplet that no value of the
    // outer one writes is left out, its time a rest of the outer one.
    if (MnChord* covering = measure->tupletChordAt(voice, chordStart)) {
        const long long inCovering = heard * covering->actual();
        const bool sameRatio =
            static_cast<long long>(covering->actual()) * normal == static_cast<long long>(actual) * covering->normal();
        if (inCovering % covering->normal() == 0 && isStandardValue(inCovering / covering->normal())) {
            ticks = static_cast<int>(inCovering / covering->normal());
            if (!sameRatio)
                rewritten();
        } else if (!sameRatio) {
            if (sounding)
                leaveOut(BcString("Tuplets within tuplets"), partIndex, measureIndex);
            return false;
        }
        return true;
    }
    // The tuplet spans its normal count of the normal type, which is the
    // note's own type unless the file names another (a quarter note in a
    // triplet of eighths).
    long long unit = written;
    BcString normalType;
    if (reader.getElementText("normal-type", normalType)) {
        unit = graceTicksOf(normalType);
        long long dot = unit / 2;
        const BcXmlElement* modification = reader.current;
        for (const BcXmlElement* d = modification->firstChild("normal-dot"); d && dot > 0;
             d = d->nextSibling("normal-dot")) {
            unit += dot;
            dot /= 2;
        }
    } else if (const long long shown = tupletUnitFrom(reader.current->parent(), partIndex, normal); shown > 0) {
        // Without one, the tuplet's mark tells what the notes of unlike
        // values that it holds are counted in.
        unit = shown;
    }
    const long long fileSpan = unit * normal;

    // The ratios the score holds: 2 to 9 notes in the time of the normal
    // count its tuplets give a plain or a dotted span. The file's ratio
    // comes in as it stands, or as an equal one (6:4 as two 3:2 tuplets),
    // every note keeping its written value.
    bool held = false;
    for (int other = 1; other <= 9 && !held; ++other) {
        // The file's own count first.
        const int count = other == 1 ? actual : other;
        if (count < 2 || count > 9 || (other > 1 && count == actual))
            continue;
        for (const int column : {0, 1, 2}) {
            const bool dotted = column > 0;
            const bool alternative = column == 2;
            const int tupletNormal = mnTupletNormal(count, dotted, alternative);
            // A ratio of one is made only where the file writes it.
            if (static_cast<long long>(count) * normal != static_cast<long long>(actual) * tupletNormal ||
                (count != actual && count == tupletNormal))
                continue;
            const long long span = unit * tupletNormal;
            if (span > INT_MAX || mnIsDottedDuration(static_cast<int>(span)) != dotted ||
                !mnTupletDividesSpan(static_cast<int>(span), count, alternative))
                continue;
            held = true;
            if (measure->makeTuplet(voice, chordStart, static_cast<int>(span), count, alternative)) {
                ticks = static_cast<int>(written);
                return true;
            }
        }
    }
    // A ratio of one (3:3) changes no value.
    if (held || actual == normal)
        return true;

    // Another ratio of 2 to 9 notes comes in over the same time as a tuplet
    // of the score's own ratio for that count, its notes written with the
    // values that ratio gives and sounding as the file's (four quarters in
    // the time of two as four eighths, seven quarters in the time of three
    // as seven eighths in the time of six). Where the score's ratio is no
    // ratio at all (4:4), the notes are plain. A plain written value is
    // preferred to a dotted one.
    if (actual >= 2 && actual <= 9 && fileSpan <= INT_MAX && mnIsStandardDuration(static_cast<int>(fileSpan))) {
        const int span = static_cast<int>(fileSpan);
        const bool dotted = mnIsDottedDuration(span);
        bool found = false;
        bool bestAlternative = false;
        for (const bool alternative : {false, true}) {
            if ((alternative && !dotted) || !mnTupletDividesSpan(span, actual, alternative))
                continue;
            const int tupletNormal = mnTupletNormal(actual, dotted, alternative);
            const bool plainUnit = !mnIsDottedDuration(span / tupletNormal);
            if (!found || (plainUnit && mnIsDottedDuration(span / mnTupletNormal(actual, dotted, bestAlternative)))) {
                found = true;
                bestAlternative = alternative;
            }
        }
        if (found) {
            const int tupletNormal = mnTupletNormal(actual, dotted, bestAlternative);
            if (tupletNormal == actual) {
                rewritten();
            } else if (heard * actual % tupletNormal == 0 &&
                       measure->makeTuplet(voice, chordStart, span, actual, bestAlternative)) {
                ticks = static_cast<int>(heard * actual / tupletNormal);
                rewritten();
            }
            return true;
        }
    }
    refuseTuplet(ratio, partIndex, measureIndex);
    return false;
}

void IeMusicXmlImporter::refuseTuplet(const BcString& ratio, int partIndex, int measureIndex)
{
    BcString text = BcStringResources::current().loadString(unsupportedTuplet);
    text.replaceAll(BcString("%d:%d"), ratio);
    text.append(BcString(" in measure "));
    text.append(BcString(measureIndex + 1));
    text.append(BcString(" of "));
    text.append(partLabel(partIndex));
    errorText = text;
}

namespace
{

// Kinds of note marks the score has no sign for, by the reason that names
// them.
enum UnkeptNoteMark
{
    unkeptArticulation,
    unkeptOrnament,
    unkeptTechnical,
    unkeptBend,
    unkeptSlide
};

// A mark that ends one begun before it (a wavy line's or a slide's stop)
// is counted at its start.
bool endsMark(const BcXmlElement* mark)
{
    const char* type = mark->attribute("type");
    return type && std::strcmp(type, "stop") == 0;
}

} // namespace

void IeMusicXmlImporter::leaveOutNoteMarks(const NoteMarks& marks, int partIndex, int measureIndex)
{
    static const char* const reasons[] = {"Articulations", "Ornaments", "Fingerings and playing techniques", "Bends",
                                          "Glissandos and slides"};
    static_assert(std::size(reasons) == sizeof(NoteMarks::unkept) / sizeof(int));
    for (size_t kind = 0; kind < std::size(reasons); ++kind) {
        if (marks.unkept[kind] > 0)
            leaveOut(BcString(reasons[kind]), partIndex, measureIndex, marks.unkept[kind], LeftOutKind::notKept);
    }
}

void IeMusicXmlImporter::readNotations(BcXmlReader& reader, MnMeasure* measure, int measureIndex, int staffIndex,
                                       int voice, int chordStart, NoteMarks& marks)
{
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "tied")) {
            if (ieAttributeIs(reader, "type", "stop"))
                marks.tied = true;
            if (const char* orientation = child->attribute("orientation"))
                marks.tiePlacement = BcString(orientation) == u"over" ? 1 : -1;
        } else if (ieIsNamed(child, "articulations")) {
            for (const BcXmlElement* a = child->firstChild(); a; a = a->nextSibling()) {
                if (ieIsNamed(a, "staccatissimo") || ieIsNamed(a, "spiccato"))
                    marks.articulations.add(MnArticulationStaccatissimo);
                else if (ieIsNamed(a, "staccato"))
                    marks.articulations.add(MnArticulationStaccato);
                else if (ieIsNamed(a, "tenuto"))
                    marks.articulations.add(MnArticulationTenuto);
                else if (ieIsNamed(a, "accent"))
                    marks.articulations.add(MnArticulationAccent);
                else if (ieIsNamed(a, "strong-accent"))
                    marks.articulations.add(MnArticulationStrongAccent);
                else if (ieIsNamed(a, "detached-legato")) {
                    marks.articulations.add(MnArticulationTenuto);
                    marks.articulations.add(MnArticulationStaccato);
                }
                else
                    ++marks.unkept[unkeptArticulation];
            }
        } else if (ieIsNamed(child, "ornaments")) {
            // An accidental mark belongs to the ornament before it.
            for (const BcXmlElement* o = child->firstChild(); o; o = o->nextSibling())
                marks.unkept[unkeptOrnament] += ieIsNamed(o, "accidental-mark") || endsMark(o) ? 0 : 1;
        } else if (ieIsNamed(child, "technical")) {
            // String and fret place the note on a tablature.
            for (const BcXmlElement* t = child->firstChild(); t; t = t->nextSibling()) {
                if (ieIsNamed(t, "string") || ieIsNamed(t, "fret") || endsMark(t))
                    continue;
                ++marks.unkept[ieIsNamed(t, "bend") ? unkeptBend : unkeptTechnical];
            }
        } else if (ieIsNamed(child, "glissando") || ieIsNamed(child, "slide")) {
            marks.unkept[unkeptSlide] += endsMark(child) ? 0 : 1;
        } else if (ieIsNamed(child, "fermata")) {
            marks.articulations.add(MnArticulationFermata);
        } else if (ieIsNamed(child, "arpeggiate")) {
            marks.arpeggio = true;
            if (ieAttributeIs(reader, "direction", "up"))
                marks.arpeggioType = 1;
            else if (ieAttributeIs(reader, "direction", "down"))
                marks.arpeggioType = 2;
        } else if (ieIsNamed(child, "slur")) {
            int number = 1;
            ieAttributeNumber(reader, "number", number);
            if (ieAttributeIs(reader, "type", "start")) {
                auto* slur = new IeOpenSlur;
                slur->number = number;
                slur->staff = staffIndex;
                slur->measureIndex = measureIndex;
                slur->voice = voice;
                slur->startTime = chordStart;
                openSlurs.add(slur);
            } else if (ieAttributeIs(reader, "type", "stop")) {
                endSlur(measure, staffIndex, voice, chordStart, number);
            }
        }
        return true;
    });
}

void IeMusicXmlImporter::endSlur(MnMeasure* measure, int staffIndex, int voice, int chordStart, int number)
{
    int found = -1;
    for (int i = 0; i < openSlurs.count() && found < 0; ++i) {
        if (openSlurs[i]->number == number)
            found = i;
    }
    if (found < 0)
        return;
    const IeOpenSlur slur = *openSlurs[found];
    delete openSlurs[found];
    openSlurs.removeAt(found);
    if (slur.staff != staffIndex || slur.voice != voice)
        return;
    MnStaff* staff = measure->staff();
    if (slur.measureIndex < 0 || slur.measureIndex >= staff->measureCount())
        return;
    MnChord* chord = staff->measure(slur.measureIndex)->mainChordAt(slur.voice, slur.startTime);
    if (!chord)
        return;
    MnChord* before = chord->previousChord();
    if (before && before->hasArticulation(slurBit))
        chord->setSlurStart(true);
    MnChord* endChord = measure->mainChordAt(voice, chordStart);
    for (; chord && chord != endChord; chord = chord->nextChord())
        chord->setArticulation(slurBit, true);
}

void IeMusicXmlImporter::readLyrics(BcXmlReader& reader, MnMeasure* measure, int voice, int chordStart, bool grace,
                                    int partIndex, int measureIndex)
{
    MnStaff* staff = measure->staff();
    // A syllable of a verse that the chord sings already: the same words
    // written on another note of the chord.
    int repeated = 0;
    // The score shows every syllable, and sings only texts.
    int hidden = 0;
    int wordless = 0;
    // The page keeps rows of words clear of the notes and marks under the
    // staff only: words placed over it are shown under it.
    int overStaff = 0;
    const long long time = static_cast<long long>(measure->startTime()) + chordStart;
    if (time > INT_MAX)
        return;
    const long long voiceKey = (static_cast<long long>(staff->index()) * 2 + voice) << 32;
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (!ieIsNamed(child, "lyric"))
            return true;
        Syllable sung;
        if (!reader.getElementText("text", sung.text)) {
            wordless += child->firstChild("humming") || child->firstChild("laughing") ? 1 : 0;
            return true;
        }
        hidden += ieAttributeIs(reader, "print-object", "no") ? 1 : 0;
        // An elision joins the texts around it into the one syllable, with
        // its own sign or a blank.
        bool firstText = true;
        BcString join;
        for (const BcXmlElement* part = child->firstChild(); part; part = part->nextSibling()) {
            if (ieIsNamed(part, "elision")) {
                if (!ieFirstText(part, join) || join.isEmpty())
                    join = BcString(u" ");
            } else if (ieIsNamed(part, "text")) {
                BcString more;
                if (!firstText && !join.isEmpty() && ieFirstText(part, more)) {
                    sung.text.append(join);
                    sung.text.append(more);
                }
                firstText = false;
                join = BcString();
            }
        }
        // A blank or a hyphen within a syllable must not part it from
        // itself: the line would hand its parts to the following notes.
        sung.text = oneSyllable(sung.text);
        BcString numberText;
        sung.number = reader.getAttribute("number", numberText) ? lyricNumberOf(numberText) : 1;
        overStaff += ieAttributeIs(reader, "placement", "above") ? 1 : 0;
        // Of texts joined by elisions, the first says whether the syllable
        // goes on with the word before, the last whether the word goes on.
        BcString syllabic;
        reader.getElementText("syllabic", syllabic);
        BcString lastSyllabic = syllabic;
        for (const BcXmlElement* part = child->firstChild("syllabic"); part;
             part = part->nextSibling("syllabic"))
            ieFirstText(part, lastSyllabic);
        sung.continuesWord = syllabic == u"middle" || syllabic == u"end";
        sung.leavesWordOpen = lastSyllabic == u"begin" || lastSyllabic == u"middle";

        // A grace chord holds no syllable: its syllable goes with that of
        // the main note after it, joined by a blank, or alone on that note.
        const long long key = voiceKey ^ static_cast<unsigned>(sung.number);
        auto before = graceSyllables.find(key);
        if (grace) {
            if (before == graceSyllables.end()) {
                graceSyllables.emplace(key, sung);
            } else {
                before->second.text.append(BcString(u"\u00A0"));
                before->second.text.append(sung.text);
                before->second.leavesWordOpen = sung.leavesWordOpen;
            }
            return true;
        }
        if (before != graceSyllables.end()) {
            BcString text = before->second.text;
            text.append(BcString(u"\u00A0"));
            text.append(sung.text);
            sung.text = text;
            sung.continuesWord = before->second.continuesWord;
            graceSyllables.erase(before);
        }
        repeated += placeSyllable(staff, voice, static_cast<int>(time), sung) ? 0 : 1;
        return true;
    });
    if (repeated > 0)
        leaveOut(BcString("Syllables of a verse written again on another note of their chord"), partIndex,
                 measureIndex, repeated, LeftOutKind::syllables);
    if (hidden > 0)
        leaveOut(BcString("Hidden syllables, shown"), partIndex, measureIndex, hidden, LeftOutKind::notKept);
    if (wordless > 0)
        leaveOut(BcString("Humming and laughing marked in the words"), partIndex, measureIndex, wordless,
                 LeftOutKind::notKept);
    if (overStaff > 0)
        leaveOut(BcString("Syllables placed over the staff"), partIndex, measureIndex, overStaff,
                 LeftOutKind::shownUnder);
    if (grace || graceSyllables.empty())
        return;
    // The syllables of grace notes whose main note has none of its own.
    for (auto waiting = graceSyllables.begin(); waiting != graceSyllables.end();) {
        if ((waiting->first & ~0xFFFFFFFFLL) != voiceKey) {
            ++waiting;
            continue;
        }
        placeSyllable(staff, voice, static_cast<int>(time), waiting->second);
        waiting = graceSyllables.erase(waiting);
    }
}

bool IeMusicXmlImporter::placeSyllable(MnStaff* staff, int voice, int time, const Syllable& sung)
{
    const int number = sung.number;
    // Lines end at every rest, so a song has many; only the line the voice
    // and number sang last can end at this note.
    const long long key = ((static_cast<long long>(staff->index()) * 2 + voice) << 32) ^ static_cast<unsigned>(number);
    if (auto sungAt = lastSungTimes.find(key); sungAt != lastSungTimes.end() && sungAt->second == time)
        return false;
    lastSungTimes[key] = time;
    MnLyric* line = nullptr;
    forgetSungPoints(staff->index(), staff->takeLowestChangedMeasure());
    if (auto last = lastLyrics.find(key); last != lastLyrics.end()) {
        MnLyric* candidate = last->second;
        if (number >= 0 && number <= 15 && candidate->passThrough() == number &&
            static_cast<long long>(candidate->start()) +
                    (walkLinesWhole ? candidate->duration() : sungDuration(candidate, key)) ==
                time)
            line = candidate;
    }
    const bool wordWasOpen = openWords.count(key) > 0 && openWords[key];
    openWords[key] = sung.leavesWordOpen;
    if (line) {
        BcString more(sung.continuesWord ? "-" : " ");
        more.append(sung.text);
        if (walkLinesWhole) {
            BcString text = line->text();
            text.append(more);
            line->setText(text);
        } else {
            line->appendText(more);
            keepSungText(line, key);
        }
        return true;
    }
    sungWalks.erase(key);
    // A word sung on either side of an unsung note or a rest keeps the
    // hyphen after its syllable there.
    if (sung.continuesWord || wordWasOpen) {
        if (auto last = lastLyrics.find(key); last != lastLyrics.end()) {
            BcString text = last->second->text();
            if (!text.isEmpty() && !text.endsWith(BcString("-"))) {
                text.append(BcString("-"));
                last->second->setText(text);
            }
        }
    }
    line = staff->addLyric(time, voice);
    if (!line)
        return true;
    if (number != 1 && number >= 0 && number <= 15)
        line->setPassThrough(number);
    line->setText(sung.text);
    // Each verse on a row of its own under the staff: verse 1 where a new
    // lyric line stands, each further verse a row lower. The rows count from
    // that place, not from where this line stands: one that starts on a low
    // note stands lower, and its verse would stand further from the one
    // above than the others (the page lowers all the rows together below
    // the notes).
    const int row = std::max(line->passThrough(), 1) - 1;
    if (row > 0) {
        const GePoint2d place = line->position();
        line->moveTo(GePoint2d(place.x, MnLyric::newLineOffset - row * verseSpacing * line->size()));
    }
    lastLyrics[key] = line;
    return true;
}

void IeMusicXmlImporter::forgetSungPoints(int staffIndex, int changedFrom)
{
    if (changedFrom == INT_MAX)
        return;
    const long long staffKey = static_cast<long long>(staffIndex) * 2;
    for (auto& [key, walk] : sungWalks) {
        if ((key >> 32) != staffKey && (key >> 32) != staffKey + 1)
            continue;
        while (!walk.points.empty() && walk.points.back().measure >= changedFrom)
            walk.points.pop_back();
    }
}

void IeMusicXmlImporter::keepSungText(MnLyric* line, long long key)
{
    auto kept = sungWalks.find(key);
    if (kept != sungWalks.end() && kept->second.line == line)
        kept->second.textLength = line->text().length();
}

int IeMusicXmlImporter::sungDuration(MnLyric* line, long long key)
{
    // Octave lines change the keys that ties are told by, from outside the
    // measures; a kept duration is answered as the line keeps it.
    if (line->keepsDuration() || !line->staff() || !line->staff()->octaveLines().isEmpty()) {
        sungWalks.erase(key);
        return line->duration();
    }
    SungWalk& kept = sungWalks[key];
    if (kept.line != line || kept.start != line->start() || kept.voice != line->voice() ||
        kept.textLength != line->text().length()) {
        kept.line = line;
        kept.start = line->start();
        kept.voice = line->voice();
        kept.textLength = line->text().length();
        kept.points.clear();
    }
    MnLyricIterator walk(line);
    const MnMeasure* entered = nullptr;
    if (kept.points.empty()) {
        walk.begin();
    } else {
        const SungPoint& point = kept.points.back();
        walk.syllable = point.syllable;
        walk.start = point.start;
        walk.spanTiedChords();
        entered = point.start->measure();
    }
    const MnChord* last = nullptr;
    for (; !walk.atEnd(); walk.next()) {
        if (walk.start->measure() != entered) {
            entered = walk.start->measure();
            if (entered)
                kept.points.push_back(SungPoint{walk.syllable, walk.start, entered->index()});
        }
        last = walk.end;
    }
    return line->durationThrough(last);
}

int IeMusicXmlImporter::octaveShiftAt(int staffIndex, long long time) const
{
    int shift = 0;
    for (const OctaveSpan& span : octaveSpans) {
        if (span.staff == staffIndex && span.start <= time && time < span.end)
            shift += span.kind;
    }
    return shift;
}

void IeMusicXmlImporter::countExtenderLines(const BcXmlElement* note, int staffIndex, int voice, int partIndex,
                                            int measureIndex)
{
    static const BcString reason("Extender lines after held syllables");
    for (const BcXmlElement* lyric = note->firstChild("lyric"); lyric; lyric = lyric->nextSibling("lyric")) {
        const char* number = lyric->attribute("number");
        const std::string key = std::to_string(staffIndex) + " " + std::to_string(voice) + " " +
                                (number ? number : "1");
        const bool sung = lyric->firstChild("text") != nullptr;
        const BcXmlElement* extend = lyric->firstChild("extend");
        // A new syllable ends the line before it.
        const bool wasOpen = openExtenders.erase(key) > 0 && !sung;
        if (!extend)
            continue;
        const char* type = extend->attribute("type");
        const bool stops = type && std::string(type) == "stop";
        // A syllable with an extender, or an extender that goes on, starts
        // a line unless it goes on with one; a stop ends it.
        if (!stops)
            openExtenders.insert(key);
        leaveOut(reason, partIndex, measureIndex, wasOpen ? 0 : 1, LeftOutKind::extenders);
    }
}

int IeMusicXmlImporter::lyricNumberOf(const BcString& text)
{
    // A plain number is the line's number; any other token ("part1verse2",
    // "chorus") gets the lowest number from 1 that no token of the part took
    // before it.
    const std::string token = text.toNarrow(BcString::utf8CodePage);
    auto known = lyricNumbers.find(token);
    if (known != lyricNumbers.end())
        return known->second;
    int number = 0;
    if (!token.empty() && token.find_first_not_of("0123456789") == std::string::npos) {
        BcNumberText::readInteger(text, number);
    } else {
        while (usedLyricNumbers.count(nextLyricNumber) > 0)
            ++nextLyricNumber;
        number = nextLyricNumber;
    }
    lyricNumbers[token] = number;
    usedLyricNumbers.insert(number);
    return number;
}
