// The importer's frame: the file, the root, the new sheet and the order of
// the reading steps; the header, page layout and credits; the part list.

#include "interchange/IeMusicXmlImporter.h"

#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcInputFile.h"
#include "foundation/BcStringResources.h"
#include "foundation/BcXmlReader.h"
#include "foundation/GePoint2d.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IeOpenSlur.h"
#include "interchange/IePartGroup.h"
#include "interchange/IeScorePart.h"
#include "model/MnCache.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLimits.h"
#include "model/MnLine.h"
#include "model/MnPart.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnWork.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <string>

BC_IMPLEMENT_CREATABLE_CLASS(IeMusicXmlImporter)

namespace
{
constexpr unsigned unreadableXml = 10063;    // "Unable to read the XML code"
constexpr unsigned notPartwise = 10064;      // "Not a partwise MusicXML file"
constexpr unsigned invalidData = 10115;      // "Invalid MusicXML data: %ls"
constexpr unsigned compressedFile = 10125;   // "Compressed MusicXML (.mxl) files are not read: ..."

// A zip archive, as a compressed MusicXML file is.
bool isZipArchive(const BcArray<unsigned char>& bytes)
{
    return bytes.count() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
}

// The first system stands in a room between the credits of the first page:
// where it stands when one holds it there; else in the highest room that
// holds it at its size; else drawn smaller in the tallest room. So neither
// a title nor a rights line runs through the music, and no staff runs off
// the page's bottom (a small page, or a tall system). A system that moves
// takes its starting tempo back to where a new score has it above the
// first staff.
void fitFirstSystem(MnSheetMusic* sheet)
{
    MnScore* score = sheet->score();
    if (!score)
        return;
    MnCache scope;
    const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
    if (!(usable > 0.0))
        return;
    // The heights the credits take, from the top margin down (y negative),
    // each kept 2 mm clear of the music.
    struct Band
    {
        double top;
        double bottom;
    };
    constexpr double clearance = 2.0;
    std::vector<Band> taken;
    for (int i = 0; i < sheet->creditCount(); ++i) {
        const MnCredit* credit = sheet->credit(i);
        if (credit->page() != 0)
            continue;
        // A credit's box is on the page, whose top edge is a top margin
        // above the score's.
        const GeBox2d box = credit->extents();
        const double top = std::fmax(box.a.y, box.b.y) + sheet->topMargin() + clearance;
        const double bottom = std::fmin(box.a.y, box.b.y) + sheet->topMargin() - clearance;
        if (top > -usable && bottom < 0.0)
            taken.push_back({top, bottom});
    }
    std::sort(taken.begin(), taken.end(), [](const Band& a, const Band& b) { return a.top > b.top; });
    std::vector<Band> rooms;
    double from = 0.0;
    for (const Band& band : taken) {
        if (band.top < from)
            rooms.push_back({from, band.top});
        from = std::fmin(from, band.bottom);
    }
    if (from > -usable)
        rooms.push_back({from, -usable});

    // How far the tempo reaches above the first staff where it stands, and
    // where a new score has it.
    double reach = 0.0;
    double above = 0.0;
    MnTempo* tempo = score->showsStartingTempo() && score->tempoCount() > 0 ? score->tempo(0) : nullptr;
    const GePoint2d tempoPlace = MnTempo(nullptr).position();
    if (tempo) {
        const GeBox2d box = tempo->extents();
        reach = std::fmax(0.0, std::fmax(box.a.y, box.b.y));
        // The tempo was pushed down onto the staves while they were added.
        above = std::fmax(0.0, tempoPlace.y + std::fmax(box.a.y, box.b.y) - tempo->position().y);
    }
    constexpr double tolerance = 1e-9;
    const double scale = score->scale();
    const double systemTop = score->position().y + reach * scale;
    const double systemBottom = score->position().y - score->height() * scale;
    for (const Band& room : rooms) {
        if (systemTop <= room.top + tolerance && systemBottom >= room.bottom - tolerance)
            return;
    }
    if (rooms.empty())
        return;
    const double needed = (score->height() + above) * scale;
    const Band* chosen = nullptr;
    for (const Band& room : rooms) {
        if (!chosen && room.top - room.bottom >= needed)
            chosen = &room;
    }
    if (!chosen) {
        chosen = &rooms[0];
        for (const Band& room : rooms) {
            if (room.top - room.bottom > chosen->top - chosen->bottom)
                chosen = &room;
        }
        // Whole hundredths, as the score page shows the scale, rounded down
        // so that the system fits.
        const double fitted = std::floor(100.0 * (chosen->top - chosen->bottom) / (score->height() + above)) / 100.0;
        score->setScale(std::fmax(fitted, MnMinScale));
    }
    score->moveTo(GePoint2d(score->position().x, chosen->top - above * score->scale()));
    if (tempo)
        tempo->moveTo(tempoPlace);
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the bytes are a start of an XML document that ends before its
// root element's name: declarations, comments, a document type and space
// only, the last of them perhaps cut off. Such a file is XML that simply
// holds no score, not damage within one.
bool endsBeforeRoot(const BcArray<unsigned char>& bytes)
{
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const int length = bytes.count();
    int i = 0;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    bool sawMarkup = false;
    auto startsWith = [&](int at, const char* prefix) {
        const int n = static_cast<int>(std::strlen(prefix));
        return at + n <= length && std::memcmp(text + at, prefix, static_cast<size_t>(n)) == 0;
    };
    auto skipPast = [&](int at, const char* end) {
        const int n = static_cast<int>(std::strlen(end));
        for (int j = at; j + n <= length; ++j) {
            if (std::memcmp(text + j, end, static_cast<size_t>(n)) == 0)
                return j + n;
        }
        return length;
    };
    while (i < length) {
        if (isXmlSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] != '<')
            return false;
        sawMarkup = true;
        if (i + 1 == length)
            return true;
        if (startsWith(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (startsWith(i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (text[i + 1] == '!') {
            // A document type, with its internal subset in brackets.
            int depth = 0;
            char quote = 0;
            int j = i + 2;
            for (; j < length; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            i = j + 1;
        } else {
            return false;
        }
    }
    return sawMarkup;
}

} // namespace

IeMusicXmlImporter::IeMusicXmlImporter() = default;

IeMusicXmlImporter::~IeMusicXmlImporter()
{
    freeRecords();
}

int IeMusicXmlImporter::wholeMillimetres(double length)
{
    if (std::isnan(length))
        return 0;
    constexpr double limit = 1e9;
    if (length >= limit)
        return static_cast<int>(limit);
    if (length <= -limit)
        return -static_cast<int>(limit);
    // Nearest, not cut: an A4 page written in tenths comes to 296.975 mm.
    return static_cast<int>(std::lround(length));
}

void IeMusicXmlImporter::refuse(const BcString& detail)
{
    if (!errorText.isEmpty())
        return;
    BcString text = BcStringResources::current().loadString(invalidData);
    text.replaceAll(BcString(u"%ls"), detail);
    errorText = text;
}

BcString IeMusicXmlImporter::inPart(int partIndex) const
{
    BcString text(" in part ");
    if (partIndex >= 0 && partIndex < scoreParts.count())
        text.append(scoreParts[partIndex]->id);
    return text;
}

std::string IeMusicXmlImporter::reasonKey(const BcString& reason, int partIndex)
{
    return std::to_string(partIndex) + "\n" + reason.toNarrow(BcString::utf8CodePage);
}

void IeMusicXmlImporter::leaveOut(const BcString& reason, int partIndex, int measureIndex, int notes,
                                  LeftOutKind kind)
{
    const auto [found, added] = leftOutIndex.emplace(reasonKey(reason, partIndex), leftOut.size());
    if (added) {
        leftOut.push_back({reason, partIndex, measureIndex, measureIndex, notes, kind});
        return;
    }
    LeftOut& entry = leftOut[found->second];
    entry.firstMeasure = std::min(entry.firstMeasure, measureIndex);
    entry.lastMeasure = std::max(entry.lastMeasure, measureIndex);
    entry.notes += notes;
}

namespace
{

// ": 3 notes left out": a count and what happened to the things counted,
// in the singular for one.
BcString counted(int count, const char* one, const char* many)
{
    BcString text(": ");
    text.append(BcString(count));
    text.append(BcString(count == 1 ? one : many));
    return text;
}

BcString notesLeftOut(int notes)
{
    return counted(notes, " note left out", " notes left out");
}

// "an eighth rest", "a dotted quarter rest"; a length of no note value as
// a share of a quarter: "a rest of 2/3 of a quarter".
BcString restOf(long long ticks)
{
    static const struct
    {
        long long ticks;
        const char* name;
    } values[] = {
        {241920, "a whole rest"},         {181440, "a dotted half rest"},  {120960, "a half rest"},
        {90720, "a dotted quarter rest"}, {60480, "a quarter rest"},       {45360, "a dotted eighth rest"},
        {30240, "an eighth rest"},        {22680, "a dotted 16th rest"},   {15120, "a 16th rest"},
        {11340, "a dotted 32nd rest"},    {7560, "a 32nd rest"},           {5670, "a dotted 64th rest"},
        {3780, "a 64th rest"},
    };
    for (const auto& value : values) {
        if (value.ticks == ticks)
            return BcString(value.name);
    }
    const long long quarter = IeMusicXmlImporter::ticksPerQuarter;
    const long long common = std::gcd(ticks, quarter);
    return BcString("a rest of ") + BcString(std::to_string(ticks / common).c_str()) + BcString("/") +
           BcString(std::to_string(quarter / common).c_str()) + BcString(" of a quarter");
}

} // namespace

BcString IeMusicXmlImporter::leftOutCount(LeftOutKind kind, int count)
{
    using Kind = LeftOutKind;
    switch (kind) {
    case Kind::rounded:
        return counted(count, " note kept at the nearest semitone", " notes kept at the nearest semitone");
    case Kind::syllables:
        return counted(count, " syllable left out", " syllables left out");
    case Kind::cutShort:
        return counted(count, " note cut short", " notes cut short");
    case Kind::hairpinsAtMark:
        return counted(count, " hairpin ends at the mark", " hairpins end at the mark");
    case Kind::notKept:
        return counted(count, " not kept", " not kept");
    case Kind::extenders:
        return counted(count, " line left out", " lines left out");
    case Kind::otherFret:
        return counted(count, " shown on another string or fret", " shown on other strings or frets");
    case Kind::rewritten:
        return counted(count, " note written with another value, sounding as written",
                       " notes written with other values, sounding as written");
    case Kind::shownUnder:
        return counted(count, " shown under the staff", " shown under the staff");
    case Kind::leftOut:
        break;
    }
    return notesLeftOut(count);
}

bool IeMusicXmlImporter::expandMeasure(BcXmlReader& reader, BcXmlElement* measure)
{
    if (reader.expand(measure))
        return true;
    errorText = BcStringResources::current().loadString(unreadableXml);
    return false;
}

void IeMusicXmlImporter::leaveOutPart(BcXmlReader& reader, const BcString& why, BcXmlElement* part)
{
    int notes = 0;
    for (BcXmlElement* measure = part->firstChild("measure"); measure; measure = measure->nextSibling("measure")) {
        if (!expandMeasure(reader, measure))
            return;
        for (const BcXmlElement* note = measure->firstChild("note"); note; note = note->nextSibling("note")) {
            if (note->firstChild("pitch") || note->firstChild("unpitched"))
                ++notes;
        }
        reader.collapse(measure);
    }
    BcString line = why;
    line.append(notesLeftOut(notes));
    skippedParts.push_back(line);
}

BcString IeMusicXmlImporter::partLabel(int partIndex) const
{
    if (partIndex < 0 || partIndex >= scoreParts.count())
        return BcString();
    const IeScorePart* part = scoreParts[partIndex];
    const BcString& name = part->name.isEmpty() ? part->id : part->name;
    // A name of numbers alone ("1", "1, 2") tells the players of a section
    // apart under a group name the score may not show: the staff that
    // holds the part tells which it is.
    bool lettered = false;
    for (int i = 0; i < name.length() && !lettered; ++i) {
        const char16_t c = name[i];
        lettered = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F;
    }
    if (lettered || part->staffCount == 0)
        return name;
    BcString label("Staff ");
    label.append(BcString(part->firstStaff + 1));
    label.append(BcString(" (") + name + BcString(")"));
    return label;
}

BcString IeMusicXmlImporter::measuresLine(const BcString& reason, int partIndex, int firstMeasure,
                                          int lastMeasure) const
{
    BcString line = reason;
    line.append(BcString(firstMeasure == lastMeasure ? " in measure " : " in measures "));
    line.append(BcString(firstMeasure + 1));
    if (lastMeasure != firstMeasure) {
        line.append(BcString("-"));
        line.append(BcString(lastMeasure + 1));
    }
    line.append(BcString(" of "));
    line.append(partLabel(partIndex));
    return line;
}

void IeMusicXmlImporter::composeLeftOutText()
{
    BcString text;
    auto addLine = [&](const BcString& line) {
        if (!text.isEmpty())
            text.append(BcString("\n"));
        text.append(line);
    };
    for (const BcString& line : skippedParts)
        addLine(line);
    concertPitchText = BcString();
    for (int i = 0; i < scoreParts.count(); ++i) {
        if (!scoreParts[i]->shownAtConcertPitch)
            continue;
        if (!concertPitchText.isEmpty())
            concertPitchText.append(BcString("\n"));
        concertPitchText.append(partLabel(i) + BcString(": shown at concert pitch"));
    }
    for (const LeftOut& entry : leftOut) {
        BcString line = measuresLine(entry.reason, entry.partIndex, entry.firstMeasure, entry.lastMeasure);
        // Notes of a meter so long that no measure of the score holds it.
        const BcString shown = shownInPlaceOf(entry.reason, entry.partIndex, entry.firstMeasure);
        if (!shown.isEmpty())
            line.append(BcString(" is shown as ") + shown);
        addLine(line + leftOutCount(entry.kind, entry.notes));
    }
    // A time signature that the score shows as another one is named over
    // the measures it stood in; their measures hold every note.
    std::vector<ForeignSpan> unsaid;
    std::unordered_map<std::string, size_t> unsaidIndex;
    for (const ForeignSpan& span : foreignSpans) {
        if (leftOutIndex.count(reasonKey(span.label, span.partIndex)) > 0)
            continue;
        const std::string key = reasonKey(span.label + BcString("\n") + span.shown + BcString("\n") +
                                              BcString(std::to_string(span.gain).c_str()),
                                          span.partIndex);
        const auto [found, added] = unsaidIndex.emplace(key, unsaid.size());
        if (added) {
            unsaid.push_back(span);
            continue;
        }
        ForeignSpan& merged = unsaid[found->second];
        merged.firstMeasure = std::min(merged.firstMeasure, span.firstMeasure);
        merged.lastMeasure = std::max(merged.lastMeasure, span.lastMeasure);
    }
    for (const ForeignSpan& span : unsaid) {
        // Every note is kept, unless another line names notes of these
        // measures left out for another reason.
        bool allKept = true;
        for (const LeftOut& entry : leftOut) {
            const bool lost = entry.kind == LeftOutKind::leftOut || entry.kind == LeftOutKind::cutShort;
            allKept = allKept && !(lost && entry.partIndex == span.partIndex &&
                                   entry.firstMeasure <= span.lastMeasure && span.firstMeasure <= entry.lastMeasure);
        }
        BcString said = measuresLine(span.label, span.partIndex, span.firstMeasure, span.lastMeasure) +
                        BcString(" is shown as ") + span.shown;
        if (span.gain > 0)
            said.append(BcString("; each bar gains ") + restOf(span.gain));
        else if (allKept)
            said.append(BcString("; every note is kept"));
        addLine(said);
    }
    leftOutText = text;
}

bool IeMusicXmlImporter::importFile(const BcString& path)
{
    QuorvaneDocument* document = EdContext::current().activeDocument();
    if (!document)
        return false;
    errorText = BcString();
    leftOutText = BcString();
    concertPitchText = BcString();
    leftOut.clear();
    leftOutIndex.clear();
    skippedParts.clear();
    foreignSpans.clear();
    firstFreeMeasure = 0;
    workTexts = WorkTexts();
    scale = 1.0;
    reachedTimes.removeAll();
    highestMeasure = -1;
    arpeggioRead = false;
    partsNamed = false;
    laterTempos.clear();
    startingMetronomeRead = false;

    // The measures are read one at a time: only the one being read is held
    // as elements, so a long score does not keep its whole file in them.
    BcXmlReader reader;
    if (!reader.open(path, "measure", measureDepth)) {
        BcArray<unsigned char> bytes;
        const bool read = BcInputFile::readAll(path, BcXmlReader::maxFileSize, bytes);
        const bool xmlWithoutRoot = read && endsBeforeRoot(bytes);
        const unsigned message = read && isZipArchive(bytes) ? compressedFile
                                 : xmlWithoutRoot           ? notPartwise
                                                            : unreadableXml;
        errorText = BcStringResources::current().loadString(message);
        return false;
    }
    if (!reader.findElement("score-partwise", 0)) {
        errorText = BcStringResources::current().loadString(notPartwise);
        return false;
    }
    const BcArray<MnElement*>& order = document->displayOrder();
    if (order.isEmpty() || !order[0] || !order[0]->isKindOf(MnWork::staticClass()))
        return true;
    MnWork* work = static_cast<MnWork*>(order[0]);

    MnSheetMusic* sheet = new MnSheetMusic();
    readScore(reader, work, sheet);
    if (errorText.isEmpty() && !document->addWork(sheet))
        refuse(BcString("a work more than the document can hold"));
    if (!errorText.isEmpty()) {
        delete sheet;
        return false;
    }
    // A movement's title names the work that has no title of its own.
    if (workTexts.hasTitle)
        work->title = workTexts.title;
    else if (!workTexts.movementTitle.isEmpty())
        work->title = workTexts.movementTitle;
    if (workTexts.hasComposer)
        work->composer = workTexts.composer;
    if (workTexts.hasLyricist)
        work->lyricist = workTexts.lyricist;
    if (workTexts.hasArranger)
        work->arranger = workTexts.arranger;
    if (workTexts.hasRights)
        work->copyright = workTexts.rights;
    return true;
}

void IeMusicXmlImporter::readScore(BcXmlReader& reader, MnWork* work, MnSheetMusic* sheet)
{
    (void)work; // its texts are written by importFile once the whole file is read
    for (int i = sheet->creditCount() - 1; i >= 0; --i)
        sheet->removeChild(sheet->credit(i));
    sheet->score()->deferLyricClearance(true);

    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "work"))
            readWork(reader);
        else if (ieIsNamed(child, "movement-title"))
            ieFirstText(child, workTexts.movementTitle);
        else if (ieIsNamed(child, "identification"))
            readIdentification(reader);
        else if (ieIsNamed(child, "defaults"))
            readDefaults(reader, sheet);
        else if (ieIsNamed(child, "credit"))
            readCredit(reader, sheet);
        else if (ieIsNamed(child, "part-list"))
            readPartList(reader);
        else if (ieIsNamed(child, "part"))
            readPart(reader, sheet);
        return errorText.isEmpty();
    });
    if (errorText.isEmpty()) {
        placeCreditsWithoutHeight(sheet);
        // The score's place on the page as its named parts' labels need it.
        if (partsNamed)
            sheet->score()->part(0)->relayout();
        finishMeasures(sheet);
        for (int p = 0; p < scoreParts.count(); ++p)
            leaveOutPendingGraces(p);
        placeMarksOffLyrics(sheet->score());
        noteTempoChanges(sheet->score());
        nameGroupsGivingWay();
        composeLeftOutText();
        showTitleWithoutCredits(sheet);
    }
    sheet->score()->deferLyricClearance(false);
    applyPartGroups(sheet);
    if (errorText.isEmpty())
        fitFirstSystem(sheet);
    freeRecords();
}

void IeMusicXmlImporter::placeMarksOffLyrics(MnScore* score)
{
    score->deferLyricClearance(false);
    // A mark is read before the notes and words of its measure, and the
    // words after it come later still: with every word there, each dynamic
    // and pedal of a staff with words stands where the staff puts a new
    // one, or on the side the file put it, off the words there. One scope,
    // so that each lyric line is walked once.
    MnCache scope;
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        if (staff->lyricArray().isEmpty())
            continue;
        const BcArray<MnLine*>& lines = staff->lineArray();
        for (int i = 0; i < lines.count(); ++i) {
            MnLine* line = lines[i];
            if (!line->isKindOf(MnDynamic::staticClass()) && !line->isKindOf(MnPedal::staticClass()))
                continue;
            if (sidedLines.contains(line))
                line->moveTo(line->position());
            else
                staff->placeAsNew(line);
        }
    }
}

void IeMusicXmlImporter::showTitleWithoutCredits(MnSheetMusic* sheet)
{
    // A file that draws no credit of its own shows its title and composer
    // as a new sheet does; one that draws its credits has placed them.
    if (sheet->creditCount() > 0)
        return;
    const BcString& title = workTexts.hasTitle ? workTexts.title : workTexts.movementTitle;
    sheet->addWorkCredit(MnCreditTitle, title);
    if (workTexts.hasComposer)
        sheet->addWorkCredit(MnCreditComposer, workTexts.composer);
}

void IeMusicXmlImporter::freeRecords()
{
    for (int i = 0; i < scoreParts.count(); ++i)
        delete scoreParts[i];
    scoreParts.removeAll();
    for (int i = 0; i < partGroups.count(); ++i)
        delete partGroups[i];
    partGroups.removeAll();
    for (int i = 0; i < openSlurs.count(); ++i)
        delete openSlurs[i];
    octaveSpans.clear();
    sidedLines.clear();
    laterTempos.clear();
    lastLyrics.clear();
    lastSungTimes.clear();
    openWords.clear();
    sungWalks.clear();
    graceSyllables.clear();
    openExtenders.clear();
    foreignTimes.clear();
    meterTicks.clear();
    pendingGraces.clear();
    pendingGraceCounts.clear();
    pitchChecks.clear();
    lyricNumbers.clear();
    usedLyricNumbers.clear();
    nextLyricNumber = 1;
    timesForNextMeasure.clear();
    openSlurs.removeAll();
    creditsWithoutHeight.clear();
}

void IeMusicXmlImporter::readWork(BcXmlReader& reader)
{
    BcString title;
    if (reader.getElementText("work-title", title)) {
        workTexts.title = title;
        workTexts.hasTitle = true;
    }
}

void IeMusicXmlImporter::readIdentification(BcXmlReader& reader)
{
    ieForEachChild(reader, [&](BcXmlElement* child) {
        BcString text;
        if (ieIsNamed(child, "creator") && ieFirstText(child, text)) {
            if (ieAttributeIs(reader, "type", "composer")) {
                workTexts.composer = text;
                workTexts.hasComposer = true;
            } else if (ieAttributeIs(reader, "type", "lyricist")) {
                workTexts.lyricist = text;
                workTexts.hasLyricist = true;
            } else if (ieAttributeIs(reader, "type", "arranger")) {
                workTexts.arranger = text;
                workTexts.hasArranger = true;
            }
        } else if (ieIsNamed(child, "rights") && ieFirstText(child, text)) {
            workTexts.rights = text;
            workTexts.hasRights = true;
        }
        return true;
    });
}

void IeMusicXmlImporter::readDefaults(BcXmlReader& reader, MnSheetMusic* sheet)
{
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "scaling")) {
            double mm = 0.0;
            double t = 0.0;
            if (ieElementNumber(reader, "millimeters", mm) && ieElementNumber(reader, "tenths", t)) {
                // Anything else would make every length infinite, negative or 0.
                if (mm > 0.0 && t > 0.0 && std::isfinite(mm / t) && mm / t > 0.0)
                    scale = mm / t;
            }
        } else if (ieIsNamed(child, "page-layout")) {
            readPageLayout(reader, sheet);
        }
        return true;
    });
}

void IeMusicXmlImporter::readPageLayout(BcXmlReader& reader, MnSheetMusic* sheet)
{
    double width = 0.0;
    double height = 0.0;
    if (ieElementNumber(reader, "page-width", width) && ieElementNumber(reader, "page-height", height)) {
        const int pageWidth = wholeMillimetres(width * scale);
        const int pageHeight = wholeMillimetres(height * scale);
        // A page wider than tall is the paper turned.
        if (sheet->setPaperSize(pageWidth, pageHeight))
            sheet->setLandscape(pageWidth > pageHeight);
    }

    // Odd pages carry the margins of the first page; "both" serves all
    // pages, and a block without type is taken as that too. Even pages'
    // margins are mirrored from the odd ones by the sheet itself.
    auto rank = [&](const BcXmlElement* margins) {
        const char* type = margins->attribute("type");
        if (!type)
            return 1;
        if (std::strcmp(type, "odd") == 0)
            return 3;
        if (std::strcmp(type, "both") == 0)
            return 2;
        return 0;
    };
    int best = 0;
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "page-margins"))
            best = std::max(best, rank(child));
        return true;
    });
    if (best == 0)
        return;
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (!ieIsNamed(child, "page-margins") || rank(child) != best)
            return true;
        int margins[4] = {sheet->storedLeftMargin(), sheet->storedRightMargin(), sheet->storedTopMargin(),
                          sheet->storedBottomMargin()};
        static const char* const names[4] = {"left-margin", "right-margin", "top-margin", "bottom-margin"};
        for (int i = 0; i < 4; ++i) {
            double value = 0.0;
            if (ieElementNumber(reader, names[i], value))
                margins[i] = wholeMillimetres(value * scale);
        }
        sheet->setMargins(margins[0], margins[1], margins[2], margins[3]);
        return true;
    });
}

void IeMusicXmlImporter::readPartList(BcXmlReader& reader)
{
    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "part-group"))
            readPartGroup(reader);
        else if (ieIsNamed(child, "score-part"))
            readScorePart(reader);
        return errorText.isEmpty();
    });
}

void IeMusicXmlImporter::readPartGroup(BcXmlReader& reader)
{
    // Only the outermost level of grouping is kept.
    int number = 1;
    if (ieAttributeNumber(reader, "number", number) && number != 1)
        return;
    BcString value;
    BcString type;
    if (!reader.getAttribute("type", type))
        return;
    if (type != u"start") {
        if (!partGroups.isEmpty() && partGroups[partGroups.count() - 1]->open)
            partGroups[partGroups.count() - 1]->open = false;
        return;
    }
    IePartGroup* group = new IePartGroup();
    if (reader.getElementText("group-symbol", value))
        group->symbol = value == u"brace" ? 0 : value == u"square" ? 2 : value == u"line" ? 3 : 1;
    reader.getElementText("group-name", group->name);
    reader.getElementText("group-abbreviation", group->abbreviation);
    partGroups.add(group);
}

void IeMusicXmlImporter::readScorePart(BcXmlReader& reader)
{
    // Without an id no part can name it; the part that was meant is said
    // to be left out when it is met.
    BcString id;
    if (!reader.getAttribute("id", id))
        return;
    IeScorePart* part = new IeScorePart();
    part->id = id;
    reader.getElementText("part-name", part->name);
    reader.getElementText("part-abbreviation", part->abbreviation);
    // The part's first instrument sounds it; a program is 1..128 here.
    if (reader.findElement("midi-instrument", 0)) {
        int program = 0;
        if (ieElementNumber(reader, "midi-program", program) && program >= 1 && program <= 128)
            part->program = program - 1;
        reader.goToParent();
    }
    scoreParts.add(part);
    if (!partGroups.isEmpty() && partGroups[partGroups.count() - 1]->open) {
        IePartGroup* group = partGroups[partGroups.count() - 1];
        if (group->firstPart == -1)
            group->firstPart = scoreParts.count() - 1;
        ++group->partCount;
    }
}
