#include "editing/EdSyllableKeeper.h"
#include "editing/EdContext.h"

#include "foundation/BcMemoryFiler.h"
#include "foundation/BcString.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnElement.h"
#include "model/MnLimits.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <algorithm>

void EdSyllableKeeper::watch(MnStaff* staff, int from, int to)
{
    if (!staff || from >= to)
        return;
    // Every line that starts before the span's end: its walk, resumed from
    // the points the layout kept, tells whether it still sings there. A
    // line's end would cost a walk of the whole line outside a layout.
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    if (lyrics.isEmpty())
        return;
    // Asked once per staff: the watches come before the edit changes
    // anything, and the answer writes the score's frame.
    auto [at, added] = walkStands.try_emplace(staff, false);
    if (added)
        at->second = staff->syllableWalkStands();
    for (int i = 0; i < lyrics.count(); ++i)
        if (lyrics[i]->start() < to)
            readLine(staff, lyrics[i], from, to, at->second);
}

void EdSyllableKeeper::watchValue(MnStaff* staff, int time, int duration)
{
    // A tuplet sounds a written value at most half as long again (two in
    // the time of three): twice the value reaches past every end.
    if (duration > 0)
        watch(staff, time, time + 2 * duration);
}

void EdSyllableKeeper::readLine(MnStaff* staff, MnLyric* lyric, int from, int to, bool walkStands)
{
    Line& line = lines[lyric];
    line.staff = staff;
    MnLyricIterator walk(lyric);
    if (!walkStands || !lyric->resumeStandingWalkAt(from, walk))
        walk.begin();
    // The syllable sung last before the span is read too: a note that the
    // edit makes sound after it would take the next one.
    Sung before;
    int beforeIndex = -1;
    for (; !walk.atEnd(); walk.next()) {
        const int start = walk.start->staffTime();
        if (start < from) {
            beforeIndex = walk.syllable;
            before.start = start;
            before.end = walk.end->staffTime() + walk.end->soundingDuration();
            before.voice = walk.start->voice();
            before.chord = walk.start;
            before.last = walk.end;
            continue;
        }
        if (beforeIndex >= 0) {
            line.sung.try_emplace(beforeIndex, before);
            beforeIndex = -1;
        }
        const bool watched = start < to;
        auto [at, added] = line.sung.try_emplace(walk.syllable);
        if (added || watched) {
            Sung& sung = at->second;
            sung.start = start;
            sung.end = walk.end->staffTime() + walk.end->soundingDuration();
            sung.voice = walk.start->voice();
            sung.chord = walk.start;
            sung.last = walk.end;
            sung.watched = sung.watched || watched;
        }
        if (!watched)
            return;
    }
}

// The text of a line's syllables from..to (exclusive) without those
// marked: a blank parts the syllables either side of those taken out, unless
// hyphens (or dots) joined them all into one word. With trailing, a hyphen
// (or dot) after the last one stays: its word goes on in the next line.
static BcString textOf(const MnLyric& lyric, int from, int to, const std::vector<int>& dropped, bool trailing)
{
    BcString text;
    int previous = -1;
    for (int index = from; index < to && index < lyric.syllableCount(); ++index) {
        if (std::binary_search(dropped.begin(), dropped.end(), index))
            continue;
        if (previous >= 0) {
            char16_t separator = lyric.separator(previous);
            for (int between = previous; between < index; ++between)
                if (lyric.separator(between) == u' ')
                    separator = u' ';
            const char16_t parting[] = {separator, 0};
            text.append(BcString(parting));
        }
        text.append(lyric.syllable(index));
        previous = index;
    }
    if (trailing && previous >= 0 && lyric.separator(previous) != u' ') {
        const char16_t joining[] = {lyric.separator(previous), 0};
        text.append(BcString(joining));
    }
    return text;
}

void EdSyllableKeeper::settle(MnLyric* lyric, Line& line, const std::vector<int>& dropped, bool trailing)
{
    // The first kept syllable: the next one after a dropped one was read
    // too, as the first after its span.
    int start = lyric->start();
    auto first = line.sung.find(0);
    if (first != line.sung.end()) {
        while (first != line.sung.end() && std::binary_search(dropped.begin(), dropped.end(), first->first))
            ++first;
        if (first == line.sung.end()) {
            line.staff->removeChild(lyric);
            return;
        }
        start = first->second.start;
    }
    if (!dropped.empty()) {
        const BcString text = textOf(*lyric, 0, lyric->syllableCount(), dropped, trailing);
        if (text.isEmpty()) {
            line.staff->removeChild(lyric);
            return;
        }
        lyric->setText(text);
    }
    if (start != lyric->start())
        lyric->setStart(start);
}

// Whether every note of the chord goes on a tie from the chord before it,
// so that it sings on the syllable of that chord.
static bool continuesTie(const MnChord* chord)
{
    MnChord* before = chord->previousChord();
    if (!before || before->isGrace() || before->noteCount() == 0)
        return false;
    MnLyricIterator walk(nullptr);
    walk.start = before;
    walk.spanTiedChords();
    return walk.end != before;
}

// The staff time of the first chord of the voice in [from, to) that begins
// a syllable: not a grace chord, with notes, not tied on from the chord
// before it; -1 when none does.
static int firstSungStart(const MnStaff* staff, int voice, int from, int to)
{
    for (const MnMeasure* measure = staff->measureAtTime(from); measure && measure->startTime() < to;
         measure = measure->nextMeasure()) {
        const int measureStart = measure->startTime();
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            const MnChord* chord = chords[c];
            const int time = measureStart + chord->time();
            if (time < from || chord->isGrace() || chord->noteCount() == 0)
                continue;
            if (time >= to)
                return -1;
            if (!continuesTie(chord))
                return time;
        }
    }
    return -1;
}

// After an edit that makes a note sound inside the line: whether the line
// sang a syllable, before it, in the next line of its verse. It had more
// syllables than notes, and the new note takes the one that spilled back.
static bool spilledIntoNextLine(const MnLyric* lyric)
{
    const MnStaff* staff = lyric->staff();
    if (!staff)
        return false;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    int next = -1;
    for (int i = 0; i < lyrics.count(); ++i) {
        const MnLyric* other = lyrics[i];
        if (other->voice() == lyric->voice() && other->passThrough() == lyric->passThrough() &&
            other->start() > lyric->start() && (next < 0 || other->start() < next))
            next = other->start();
    }
    if (next < 0)
        return false;
    const MnChord* last = nullptr;
    MnLyricIterator walk(lyric);
    for (walk.begin(); !walk.atEnd(); walk.next())
        last = walk.end;
    if (!last)
        return false;
    // Every syllable after the new note sings a note earlier now: the last
    // one sang the next note after the one it sings now.
    const int was = firstSungStart(staff, lyric->voice(), last->staffTime() + last->soundingDuration(),
                                   MnMaxStaffTicks + 1);
    return was >= next;
}

int EdSyllableKeeper::keepWordsOnTheirNotes()
{
    // Every line is read before any changes: a line broken or settled
    // changes what the others would read of their verses.
    struct Change
    {
        MnLyric* lyric;
        Line* line;
        std::vector<int> dropped;  // ascending
        std::vector<int> breaks;
        std::vector<int> starts;
    };
    std::vector<Change> changes;
    for (auto& [lyric, line] : lines) {
        // A line the edit took away has nothing to keep.
        if (!line.staff || mnIndexOf(line.staff->lyricArray(), lyric) < 0)
            continue;
        // The starts by syllable are made for a line that breaks alone: a
        // line over a long score has thousands.
        Change change{lyric, &line, {}, {}, {}};
        // In ascending order, as the map holds them.
        for (auto& [syllable, sung] : line.sung) {
            if (!sung.watched || syllable >= lyric->syllableCount())
                continue;
            const int start = firstSungStart(line.staff, sung.voice, sung.start, sung.end);
            if (start < 0)
                change.dropped.push_back(syllable);
            else
                sung.start = start;
        }
        // A note that now sounds between two syllables sung one after the
        // other (on a rest, or struck inside the first one's held note)
        // would take the second one, and every word after it would go one
        // note early. It sings nothing: the line breaks after the first
        // syllable, and the words after it go on in a line of their own
        // from their notes.
        const std::pair<const int, Sung>* before = nullptr;
        int spilled = -1;  // not yet asked
        for (const auto& entry : line.sung) {
            const int syllable = entry.first;
            if (syllable >= lyric->syllableCount())
                break;
            if (std::binary_search(change.dropped.begin(), change.dropped.end(), syllable))
                continue;
            const Sung& sung = entry.second;
            if (before && (before->second.watched || sung.watched) &&
                firstSungStart(line.staff, sung.voice, before->second.start + 1, sung.start) >= 0) {
                if (spilled < 0)
                    spilled = spilledIntoNextLine(lyric) ? 1 : 0;
                if (spilled == 1)
                    break;
                change.breaks.push_back(before->first);
                if (change.starts.empty())
                    change.starts.assign(size_t(lyric->syllableCount()), -1);
                change.starts[size_t(syllable)] = sung.start;
            }
            before = &entry;
        }
        changes.push_back(std::move(change));
    }
    int taken = 0;
    for (Change& change : changes) {
        if (!change.breaks.empty())
            breakLine(change.lyric, change.breaks, change.dropped, change.starts);
        settle(change.lyric, *change.line, change.dropped, !change.breaks.empty());
        taken += int(change.dropped.size());
    }
    lines.clear();
    walkStands.clear();
    return taken;
}

bool EdSyllableKeeper::tellTakenOut(int syllables, bool also, unsigned int besidesId)
{
    if (syllables > 0)
        return tellTakenOut(syllables, also ? BcStringResources::current().loadString(besidesId) : BcString());
    if (also)
        EdContext::current().showNotice(besidesId);
    return also;
}

bool EdSyllableKeeper::tellTakenOut(int syllables, const BcString& besides)
{
    if (syllables <= 0) {
        if (besides.isEmpty())
            return false;
        EdContext::current().showNotice(besides);
        return true;
    }
    BcString text = BcStringResources::current().loadString(BcStringResources::syllablesOfSilencedNotes);
    text.replaceAll(BcString("%1"), BcString(syllables));
    if (!besides.isEmpty()) {
        text.append(BcString(" "));
        text.append(besides);
    }
    EdContext::current().showNotice(text);
    return true;
}

std::vector<int> EdSyllableKeeper::sungStarts(const MnLyric* lyric)
{
    const int count = lyric->syllableCount();
    std::vector<int> starts(size_t(count), -1);
    MnLyricIterator walk(lyric);
    for (walk.begin(); !walk.atEnd(); walk.next())
        if (walk.syllable < count)
            starts[size_t(walk.syllable)] = walk.start->staffTime();
    return starts;
}

bool EdSyllableKeeper::breakLine(MnLyric* lyric, const std::vector<int>& breaks, const std::vector<int>& dropped,
                                 const std::vector<int>& starts)
{
    MnStaff* staff = lyric->staff();
    const int count = lyric->syllableCount();
    if (!staff || breaks.empty() || breaks.front() + 1 >= count || starts.size() < size_t(count))
        return false;
    BcMemoryFiler record;
    if (!lyric->write(record))
        return false;
    for (size_t b = 0; b < breaks.size(); ++b) {
        const int from = breaks[b] + 1;
        const int to = b + 1 < breaks.size() ? breaks[b + 1] + 1 : count;
        int first = from;
        while (first < to && std::binary_search(dropped.begin(), dropped.end(), first))
            ++first;
        if (first >= to || starts[size_t(first)] < 0)
            continue;
        const BcString text = textOf(*lyric, first, to, dropped, to < count);
        // A copy of the line, its place, verse and style with it.
        MnLyric* piece = staff->addLyric(starts[size_t(first)], lyric->voice());
        if (!piece)
            continue;
        record.rewind();
        if (!piece->read(record) || !piece->setText(text)) {
            staff->removeChild(piece);
            continue;
        }
        piece->setStart(starts[size_t(first)]);
    }
    // The syllables dropped are taken out of it as out of any line.
    const BcString kept = textOf(*lyric, 0, breaks.front() + 1, {}, true);
    return !kept.isEmpty() && lyric->setText(kept);
}

bool EdSyllableKeeper::breakLinesAt(MnStaff* staff, const std::vector<int>& times, bool heldOnly)
{
    if (!staff || times.empty())
        return false;
    // Copied: a line broken adds a line to the staff.
    bool broken = false;
    std::vector<MnLyric*> across;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i)
        if (lyrics[i]->start() < times.back())
            across.push_back(lyrics[i]);
    for (MnLyric* lyric : across) {
        std::vector<int> breaks;
        int before = -1;
        int beforeStart = 0;
        const MnChord* beforeEnd = nullptr;
        MnLyricIterator walk(lyric);
        for (walk.begin(); !walk.atEnd(); walk.next()) {
            const int start = walk.start->staffTime();
            for (const int time : times) {
                if (before >= 0 && beforeStart < time && time <= start && (!heldOnly || beforeEnd->staffTime() >= time)) {
                    breaks.push_back(before);
                    break;
                }
            }
            if (start >= times.back())
                break;
            before = walk.syllable;
            beforeStart = start;
            beforeEnd = walk.end;
        }
        if (!breaks.empty() && breakLine(lyric, breaks, {}, sungStarts(lyric)))
            broken = true;
    }
    return broken;
}

// The number of syllables the line sings on chords.
static int sungCount(const MnLyric* lyric)
{
    int sung = 0;
    MnLyricIterator walk(lyric);
    for (walk.begin(); !walk.atEnd(); walk.next())
        sung = walk.syllable + 1;
    return sung;
}

std::vector<EdSyllableKeeper::UnsungTail> EdSyllableKeeper::unsungTails(MnStaff* staff, int from, int to)
{
    std::vector<UnsungTail> tails;
    if (!staff)
        return tails;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyric* lyric = lyrics[i];
        if (lyric->start() < from || lyric->start() >= to)
            continue;
        const int sung = sungCount(lyric);
        if (sung > 0 && sung < lyric->syllableCount())
            tails.push_back({lyric, sung});
    }
    return tails;
}

int EdSyllableKeeper::keepTailsUnsung(MnStaff* staff, const std::vector<UnsungTail>& tails)
{
    int taken = 0;
    for (const UnsungTail& tail : tails) {
        MnLyric* lyric = tail.lyric;
        if (!staff || mnIndexOf(staff->lyricArray(), lyric) < 0 || tail.sung >= lyric->syllableCount())
            continue;
        const int before = lyric->syllableCount();
        if (sungCount(lyric) <= tail.sung || !lyric->setText(textOf(*lyric, 0, tail.sung, {}, false)))
            continue;
        taken += before - lyric->syllableCount();
    }
    return taken;
}

// The chord that struck the note the chord holds: itself, unless every note
// of it goes on a tie from the chord before.
static const MnChord* struckBy(const MnChord* chord)
{
    while (chord && continuesTie(chord))
        chord = chord->previousChord();
    return chord;
}

int EdSyllableKeeper::takeOffSyllables(const std::unordered_set<const MnChord*>& silent,
                                        const std::unordered_set<const MnChord*>& resting)
{
    std::unordered_map<MnStaff*, std::pair<int, int>> spans;
    for (const MnChord* chord : silent) {
        MnStaff* staff = chord->staff();
        if (!staff)
            continue;
        const int time = chord->staffTime();
        // A chord inside a held note, resting or taken away, is watched from
        // the note's first chord, which sings its syllable.
        const MnChord* struck = struckBy(chord);
        const int from = struck ? struck->staffTime() : time;
        auto [at, added] = spans.try_emplace(staff, from, time + 1);
        if (!added) {
            at->second.first = std::min(at->second.first, from);
            at->second.second = std::max(at->second.second, time + 1);
        }
    }
    EdSyllableKeeper keeper;
    for (const auto& [staff, span] : spans)
        keeper.watch(staff, span.first, span.second);
    int taken = 0;
    for (auto& [lyric, line] : keeper.lines) {
        std::vector<int> dropped;
        std::vector<int> breaks;
        bool moved = false;
        for (auto& [syllable, sung] : line.sung) {
            if (!sung.watched)
                continue;
            // The chords of its held note that go on sounding: the first one
            // after a rest, or after a chord taken away (the edit unties the
            // note held on from it), is struck again. The syllable stays on
            // the first of them when its own chord falls silent.
            const MnChord* first = nullptr;
            bool again = false;
            bool afterSilence = true;
            for (const MnChord* chord = sung.chord; chord; chord = chord->nextChord()) {
                if (silent.count(chord) == 0) {
                    again = afterSilence && first != nullptr;
                    if (!first)
                        first = chord;
                    afterSilence = false;
                } else {
                    afterSilence = true;
                }
                if (chord == sung.last || again)
                    break;
            }
            if (!first) {
                dropped.push_back(syllable);
                // A note deleted by itself takes its syllable in plain sight.
                if (resting.count(sung.chord) == 0)
                    ++taken;
                continue;
            }
            if (first != sung.chord) {
                sung.start = first->staffTime();
                moved = true;
            }
            if (again && syllable + 1 < lyric->syllableCount())
                breaks.push_back(syllable);
        }
        // Where each syllable is sung, read before the edit changes anything.
        if (!breaks.empty())
            breakLine(lyric, breaks, dropped, sungStarts(lyric));
        if (!dropped.empty() || moved)
            settle(lyric, line, dropped, !breaks.empty());
    }
    return taken;
}
