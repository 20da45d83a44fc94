// The document frame of a MusicXML export: declaration, root, header,
// defaults, credits and part list, and the saving of the file.

#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcDate.h"
#include "foundation/BcString.h"
#include "foundation/BcXmlFiler.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnGeneralMidi.h"
#include "model/MnGrandStaff.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"

BC_IMPLEMENT_CREATABLE_CLASS(IeMusicXmlExporter)

// The program that encoded the file, with its version.
static const char* const encodingSoftware = "Quorvane 1.5.1";

bool IeMusicXmlExporter::exportFile(const wchar_t* path, MnWork* work, MnSheetMusic* sheet)
{
    if (!path)
        return false;
    // Streamed, to the file as it is written: a large score's file never
    // stands in memory, as a tree or as a whole text.
    BcXmlFiler filer(BcString::utf8CodePage);
    filer.startStreaming();
    filer.fileName = BcString(path);
    return writeDocument(filer, work, sheet) && filer.save();
}

bool IeMusicXmlExporter::writeDocument(BcXmlFiler& filer, MnWork* work, MnSheetMusic* sheet)
{
    if (!sheet || !sheet->score())
        return false;
    // One scope for the whole export: the pagination, the column layouts
    // and the chord caches that one part computes serve every other part.
    MnCache scope;
    filer.addDeclaration(BcString("1.0"), BcString("UTF-8"));
    if (filer.addElement("score-partwise")) {
        filer.setAttribute("version", "3.1");
        writeHeader(filer, work);
        writeDefaults(filer, sheet);
        for (int i = 0; i < sheet->creditCount(); ++i)
            writeCredits(filer, sheet->credit(i));
        writePartList(filer, sheet);
        MnScore* score = sheet->score();
        for (int staff = 0; staff < score->staffCount(); ++staff)
            if (!isInnerStaff(score, staff))
                writePart(filer, sheet, staff);
    }
    return true;
}

void IeMusicXmlExporter::writeHeader(BcXmlFiler& filer, const MnWork* work)
{
    if (work && !work->title.isEmpty()) {
        filer.addElement("work");
        filer.addTextElementString("work-title", work->title);
        filer.goToParent();
    }
    if (!filer.addElement("identification"))
        return;
    if (work) {
        const struct
        {
            const char* type;
            const BcString& name;
        } creators[] = {{"composer", work->composer}, {"arranger", work->arranger}, {"lyricist", work->lyricist}};
        for (const auto& creator : creators) {
            if (creator.name.isEmpty())
                continue;
            filer.addElement("creator");
            filer.setAttribute("type", creator.type);
            filer.setElementText(creator.name);
            filer.goToParent();
        }
        if (!work->copyright.isEmpty())
            filer.addTextElementString("rights", work->copyright);
    }
    if (filer.addElement("encoding")) {
        filer.addTextElement("software", encodingSoftware);
        BcDate today;
        today.setNow();
        // A clock that cannot be read leaves no date rather than an invalid one.
        if (today.year > 0)
            filer.addTextElementString("encoding-date", today.toIsoDate());
        filer.goToParent();
    }
    filer.goToParent();
}

void IeMusicXmlExporter::writeDefaults(BcXmlFiler& filer, const MnSheetMusic* sheet)
{
    if (!filer.addElement("defaults"))
        return;
    scale = millimetresPerTenth;
    filer.addElement("scaling");
    filer.addTextElementDouble("millimeters", 40.0 * millimetresPerTenth);
    filer.addTextElementDouble("tenths", 40.0);
    filer.goToParent();

    // The page as it is laid out, turned for landscape; the stored margins,
    // as the model keeps them (margin links are the sheet's own business).
    filer.addElement("page-layout");
    filer.addTextElementDouble("page-height", sheet->pageHeight() / scale);
    filer.addTextElementDouble("page-width", sheet->pageWidth() / scale);
    filer.addElement("page-margins");
    filer.setAttribute("type", "both");
    filer.addTextElementDouble("left-margin", sheet->storedLeftMargin() / scale);
    filer.addTextElementDouble("right-margin", sheet->storedRightMargin() / scale);
    filer.addTextElementDouble("top-margin", sheet->storedTopMargin() / scale);
    filer.addTextElementDouble("bottom-margin", sheet->storedBottomMargin() / scale);
    filer.goToParent();
    filer.goToParent();
    filer.goToParent();
}

void IeMusicXmlExporter::writeCredits(BcXmlFiler& filer, MnCredit* credit)
{
    static const char* const creditTypes[MnCredit::typeCount] = {"title",    "subtitle", "composer",
                                                                 "arranger", "lyricist", "rights"};
    static const char* const justifications[] = {"left", "center", "right"};
    static const char* const verticalAlignments[] = {"top", "middle", "bottom", "baseline"};
    if (!credit || !filer.addElement("credit"))
        return;
    filer.setAttribute("page", credit->page() + 1);
    if (credit->type() >= 0 && credit->type() < MnCredit::typeCount)
        filer.addTextElement("credit-type", creditTypes[credit->type()]);

    filer.addElement("credit-words");
    // Where the page draws it, from the page's left edge: a justified credit
    // between the margins whatever its own x, a free one at its x from the
    // left margin. The model measures a credit's y upward from the top
    // margin line, the file from the bottom of the page.
    const GePoint2d at = credit->position();
    const MnSheetMusic* sheet = credit->sheetMusic();
    const int justification = credit->creditAlignment();
    double x = at.x;
    double y = at.y;
    if (sheet) {
        const double left = sheet->leftMargin(credit->page());
        const double right = sheet->pageWidth() - sheet->rightMargin(credit->page());
        x = justification == 0   ? left
            : justification == 1 ? (left + right) / 2
            : justification == 2 ? right
                                 : left + at.x;
        y += sheet->pageHeight() - sheet->topMargin();
    }
    filer.setAttribute("default-x", x / scale);
    filer.setAttribute("default-y", y / scale);
    filer.setAttribute("font-size", int(credit->size()));
    const bool justified = justification >= 0 && justification <= 2;
    if (justified)
        filer.setAttribute("justify", justifications[justification]);
    // The text stands to the side of that point that its alignment says;
    // a justified credit's own side goes without saying.
    const int column = credit->alignment() % 3;
    if (credit->alignment() >= 0 && credit->alignment() < 12 && (!justified || column != justification))
        filer.setAttribute("halign", justifications[column]);
    const int row = credit->alignment() / 3;
    if (credit->alignment() >= 0 && row <= 3)
        filer.setAttribute("valign", verticalAlignments[row]);
    filer.setElementText(credit->text());
    filer.goToParent();
    filer.goToParent();
}

// A group is written only over staves the score has; any other could not be
// closed where it opens.
static bool isWrittenGroup(const MnPartGroup* group, int staves)
{
    return group->firstStaff() >= 0 && group->staffCount() >= 1 &&
           (long long)group->firstStaff() + group->staffCount() <= staves;
}

// The brace of an instrument's staves: its part, not a group.
static bool isInstrumentBrace(const MnScore* score, const MnPartGroup* group)
{
    return IeMusicXmlExporter::partStaves(score, group->firstStaff()) > 1 &&
           mnGrandStaffOf(score, group->firstStaff()) == group;
}

void IeMusicXmlExporter::writePartList(BcXmlFiler& filer, MnSheetMusic* sheet)
{
    static const char* const groupSymbols[MnPartGroup::bracketTypeCount] = {"brace", "bracket", "square", "line"};
    const MnScore* score = sheet ? sheet->score() : nullptr;
    if (!score || !filer.addElement("part-list"))
        return;
    // Group numbers follow nesting: a group takes the lowest number that no
    // group open at its start holds, and gives it back at its stop.
    const int groups = score->partGroupCount();
    BcArray<int> numbers;
    numbers.setSize(groups);
    BcArray<bool> held;
    for (int m = 0; m < score->staffCount(); ++m) {
        for (int j = 0; j < groups; ++j) {
            const MnPartGroup* group = score->partGroup(j);
            if (group->firstStaff() != m || !isWrittenGroup(group, score->staffCount()) ||
                isInstrumentBrace(score, group))
                continue;
            int number = 0;
            while (number < held.count() && held[number])
                ++number;
            if (number == held.count())
                held.add(false);
            held[number] = true;
            numbers[j] = number + 1;
            filer.addElement("part-group");
            filer.setAttribute("number", numbers[j]);
            filer.setAttribute("type", "start");
            if (!group->name().isEmpty())
                filer.addTextElementString("group-name", group->name());
            if (!group->abbreviation().isEmpty())
                filer.addTextElementString("group-abbreviation", group->abbreviation());
            if (group->bracketType() >= 0 && group->bracketType() < MnPartGroup::bracketTypeCount)
                filer.addTextElement("group-symbol", groupSymbols[group->bracketType()]);
            filer.goToParent();
        }

        const MnPart* part = score->part(m);
        // An instrument's staves are one part, named by their brace.
        const MnPartGroup* brace = partStaves(score, m) > 1 ? mnGrandStaffOf(score, m) : nullptr;
        const BcString& name = brace ? brace->name() : part->name();
        const BcString& abbreviation = brace ? brace->abbreviation() : part->abbreviation();
        if (!isInnerStaff(score, m)) {
            filer.addElement("score-part");
            filer.setAttribute(BcString("id"), BcString("P") + BcString(m + 1));
            filer.addTextElementString("part-name", name);
            if (!abbreviation.isEmpty())
                filer.addTextElementString("part-abbreviation", abbreviation);
            // The instrument that plays the part, so that other programs play
            // it with the sound ours does.
            const BcString instrumentId = BcString("P") + BcString(m + 1) + BcString("-I1");
            if (filer.addElement("score-instrument")) {
                filer.setAttribute(BcString("id"), instrumentId);
                filer.addTextElementString("instrument-name", name);
                filer.goToParent();
            }
            // A part that names no instrument plays the default sound here
            // and in other programs alike; naming one would make it that
            // instrument when the file is read again.
            if (part->instrument() != MnInstrumentNone && filer.addElement("midi-instrument")) {
                filer.setAttribute(BcString("id"), instrumentId);
                filer.addTextElementInt("midi-program", instrumentToProgram(part->instrument()) + 1);
                filer.goToParent();
            }
            filer.goToParent();
        }

        for (int j = 0; j < groups; ++j) {
            const MnPartGroup* group = score->partGroup(j);
            if (group->lastStaff() != m || !isWrittenGroup(group, score->staffCount()) ||
                isInstrumentBrace(score, group))
                continue;
            filer.addElement("part-group");
            filer.setAttribute("number", numbers[j]);
            filer.setAttribute("type", "stop");
            filer.goToParent();
            held[numbers[j] - 1] = false;
        }
    }
    filer.goToParent();
}
