// Text composition: text elements, part and group labels with their
// brackets, and the note figure of metronome marks.

#include "foundation/BcString.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnText.h"
#include "model/MnTicks.h"
#include "render/RePartExtents.h"
#include "render/RePicker.h"
#include "render/ReRenderer.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>

// Whether a character is a capital with a lower-case form, in the scripts
// of Europe: Latin (with Latin-1, Extended-A and the Vietnamese letters),
// Greek and Cyrillic.
static bool isCapital(char16_t c)
{
    // Blocks where capitals and small letters alternate, the capital first
    // (or, with odd true, second) of each pair.
    struct Pairs {
        char16_t first, last;
        bool odd;
    };
    static const Pairs pairs[] = {
        {0x0100, 0x0137, false}, {0x0139, 0x0148, true},  {0x014A, 0x0177, false}, {0x0179, 0x017E, true},
        {0x0460, 0x0481, false}, {0x048A, 0x04BF, false}, {0x04C1, 0x04CE, true},  {0x04D0, 0x052F, false},
        {0x1E00, 0x1EFF, false},
    };
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return true;
    if (c == 0x0178 || c == 0x0386 || (c >= 0x0388 && c <= 0x038F && c != 0x038B && c != 0x038D)
        || (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) || (c >= 0x0400 && c <= 0x042F) || c == 0x04C0)
        return true;
    for (const Pairs& range : pairs) {
        if (c >= range.first && c <= range.last)
            return ((c & 1) != 0) == range.odd;
    }
    return false;
}

// Whether lower-casing would change the text (it holds capitals).
static bool hasCapitals(const BcString& text)
{
    for (int i = 0; i < text.length(); ++i) {
        if (isCapital(text[i]))
            return true;
    }
    return false;
}

// Height of a probe letter in the text's size and font; 0 when it cannot
// be measured.
static double probeHeight(ReRenderer* renderer, const char* letter, double size, int font)
{
    double x = 0, y = 0, width = 0, height = 0;
    if (!renderer->measureText(BcString(letter), size, font, false, &x, &y, &width, &height))
        return 0.0;
    return height;
}

// A tempo mark without term and custom text shows its note figure in front
// of its own " = " text.
static bool figureLeadsText(const MnTempo* tempo)
{
    return tempo->term() == -1 && tempo->customText().isEmpty();
}

// Room for the note figure of a metronome mark: more for a flag or a dot.
static double figureRoom(const MnTempo* tempo)
{
    int beat = tempo->beatUnit();
    bool dotted = mnIsDottedDuration(beat);
    int plain = dotted ? beat / 3 * 2 : beat;
    return (plain <= MnTicksEighth || dotted) ? 4.5 : 3.5;
}

void ReSystem::composeText(MnText* text, GePoint2d origin, MnElement* pickElement)
{
    if (!text)
        return;
    const BcString& string = text->text();
    double size = text->size();
    int font = text->font();
    bool underline = text->isUnderlined();

    double boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    if (!renderer->measureText(string, size, font, underline, &boxX, &boxY, &boxWidth, &boxHeight))
        return;

    MnTempo* tempo = text->isKindOf(MnTempo::staticClass()) ? static_cast<MnTempo*>(text) : nullptr;
    double room = tempo && figureLeadsText(tempo) ? figureRoom(tempo) : 0.0;
    GePoint2d position = text->position();
    double x = position.x + origin.x + room;
    double y = position.y + origin.y;

    if (text->isKindOf(MnCredit::staticClass()))
        placeCredit(static_cast<MnCredit*>(text), origin, &x, &y);

    // Alignment: the column shifts left by half or all of the width; the row
    // moves the box against its anchor. Measured heights are zero or
    // negative (the box reaches down from its top), so subtracting one
    // raises the text.
    int alignment = text->alignment();
    if (alignment == 1 || alignment == 4 || alignment == 7 || alignment == 10)
        x -= boxWidth / 2;
    else if (alignment == 2 || alignment == 5 || alignment == 8 || alignment == 11)
        x -= boxWidth;
    if (alignment >= 3 && alignment <= 5) {
        double lowerHeight = probeHeight(renderer, "a", size, font);
        if (!hasCapitals(string))
            y -= lowerHeight / 2;
        else
            y -= probeHeight(renderer, "A", size, font) - lowerHeight / 2;
    } else if (alignment >= 6 && alignment <= 8) {
        y -= boxHeight;
    } else if (alignment >= 9 && alignment <= 11) {
        y -= probeHeight(renderer, "A", size, font);
    }

    MnElement* reported = pickElement ? pickElement : text;
    renderer->drawText(string, x - boxX, y - boxY, size, font, underline);
    renderer->markRect(GePoint2d(x, y), boxWidth, boxHeight, reported);

    if (tempo && (tempo->showsMetronome() || figureLeadsText(tempo)))
        composeMetronomeFigure(tempo, origin, x, y, boxWidth, boxHeight, room, reported);
}

// A credit stands on its page: justified credits between the page's
// margins whatever their stored x, free ones at their x from the left margin.
void ReSystem::placeCredit(MnCredit* credit, GePoint2d origin, double* x, double* y)
{
    setColorBySelection(credit);
    MnSheetMusic* sheet = credit->sheetMusic();
    if (!sheet)
        return;
    int page = credit->page();
    double left = sheet->leftMargin(page);
    double right = sheet->rightMargin(page);
    double pageWidth = sheet->pageWidth();
    *y -= sheet->topMargin();
    switch (credit->creditAlignment()) {
    case 0:
        *x = left + origin.x;
        break;
    case 1:
        *x = left + origin.x + (pageWidth - left - right) / 2;
        break;
    case 2:
        *x = pageWidth + origin.x - right;
        break;
    default:
        *x = left + credit->position().x + origin.x;
        break;
    }
}

// The note of the beat after the text (or before it, for a mark that shows
// only " = n"), and " = n" after the note when the text is a term.
void ReSystem::composeMetronomeFigure(MnTempo* tempo, GePoint2d origin, double x, double y, double width,
                                      double height, double room, MnElement* reported)
{
    int beat = tempo->beatUnit();
    bool dotted = mnIsDottedDuration(beat);
    int duration = dotted ? beat / 3 * 2 : beat;
    bool leads = figureLeadsText(tempo);
    GePoint2d point(x + 1.5 - room, y + height + 1);
    if (!leads)
        point.x += width + 2.5;
    drawNote(point.x, point.y, duration, dotted, 0, 0, MnAccidentalNone, 0);
    drawStem(point.x, point.y, 0, 0, 1, duration, false, false);
    double figureWidth = leads ? room : figureRoom(tempo);
    renderer->markRect(GePoint2d(point.x - 1.5, point.y - 1), figureWidth, 8, reported);
    if (leads)
        return;

    MnText equals;
    equals.setFont(tempo->font());
    equals.setSize(tempo->size());
    equals.setUnderline(tempo->isUnderlined());
    equals.setAlignment(tempo->alignment());
    equals.setText(BcString(" = ") + BcString(tempo->beatsPerMinute()));
    composeText(&equals, GePoint2d(point.x - 1.5 + figureWidth, tempo->position().y + origin.y), reported);
}

void ReSystem::composePartNames(MnElement* owner, int pickWork, int firstStaff, int staffCount, GePoint2d origin,
                                double bracketEndX, bool abbreviated)
{
    if (!owner)
        return;
    MnScore* score = nullptr;
    MnPartGroup* ownerGroup = nullptr;
    if (owner->isKindOf(MnScore::staticClass())) {
        score = static_cast<MnScore*>(owner);
    } else if (owner->isKindOf(MnPartGroup::staticClass())) {
        ownerGroup = static_cast<MnPartGroup*>(owner);
        score = ownerGroup->score();
    }
    if (!score || score->staffCount() == 0)
        return;

    int end = std::min(firstStaff + staffCount, score->staffCount());
    double topY = score->staff(0)->position().y;
    // A picker of marks alone that took a part and its tablature already
    // learns nothing more from their names.
    const RePicker* picker = picksMarksOnly() ? static_cast<const RePicker*>(renderer) : nullptr;
    for (int staff = std::max(firstStaff, 0); staff < end;) {
        MnPartGroup* group = score->childPartGroup(staff, ownerGroup);
        if (group) {
            composeGroupLabel(score, group, pickWork, origin, bracketEndX, abbreviated);
            staff += std::max(group->staffCount(), 1);
            continue;
        }

        MnPart* part = score->part(staff);
        MnTablature* tablature = score->staff(staff)->tablature();
        if (picker && !picker->takesMark(part) && !(tablature && picker->takesMark(tablature))) {
            ++staff;
            continue;
        }
        // A staff below a tablature stands below the tablature's place.
        const double staffOffset =
            labelsAcrossOnly ? 0.0 : score->staff(staff)->position().y - topY - staffDrop(staff);
        double partScale = part->partScale();
        setColorBySelection(part);
        GePoint2d labelOrigin(origin.x, origin.y + staffOffset - 4 * partScale);  // the middle of the staff
        MnText* label = part->label();
        label->moveTo(GePoint2d(score->scaledByLargestPart(-3), 0));
        label->setAlignment(5);
        label->setFont(part->font());
        label->setSize(part->size() * partScale);
        label->setUnderline(part->isUnderlined());
        label->setText(abbreviated ? part->abbreviation() : part->name());
        composeText(label, labelOrigin, part);

        if (tablature) {
            setColorBySelection(tablature);
            const double tablatureMiddle = labelsAcrossOnly
                                               ? labelOrigin.y
                                               : origin.y + staffOffset + tablature->position().y * partScale -
                                                     tablature->height() * partScale / 2 - tablatureDrop(staff);
            composeText(tablature->labelText(abbreviated), GePoint2d(labelOrigin.x, tablatureMiddle), tablature);
        }
        ++staff;
    }
}

// How far left of its usual place (5 left of the bracket) a group's label,
// anchored at labelOrigin, goes to clear the labels inside the group, as a
// composer drawing those at inside places them: those it would meet at its
// height, with a little air. 0 or less.
static double groupLabelShift(ReRenderer* renderer, MnPartGroup* group, double scale, GePoint2d labelOrigin,
                              GePoint2d inside, double bracketEndX, bool abbreviated)
{
    MnText* label = group->label();
    double x = 0, y = 0, width = 0, textHeight = 0;
    if (label->text().isEmpty() ||
        !renderer->measureText(label->text(), label->size(), label->font(), label->isUnderlined(), &x, &y, &width,
                               &textHeight))
        return 0.0;
    RePartExtents measure;
    ReSystem(&measure).composePartNames(group, -1, group->firstStaff(), group->staffCount(), inside, bracketEndX,
                                        abbreviated);

    const double gap = 1.0 * scale;
    // The label is centred on its anchor.
    const double half = std::fabs(textHeight) / 2 + gap;
    const double usual = labelOrigin.x - 5 * scale;
    double right = usual;
    for (bool moved = true; moved;) {
        moved = false;
        for (const GeBox2d& box : measure.labels) {
            const double boxLeft = std::min(box.a.x, box.b.x);
            const double boxRight = std::max(box.a.x, box.b.x);
            const double boxBottom = std::min(box.a.y, box.b.y);
            const double boxTop = std::max(box.a.y, box.b.y);
            const bool level = boxBottom < labelOrigin.y + half && boxTop > labelOrigin.y - half;
            const bool meets = boxLeft - gap < right && boxRight > right - width - gap;
            if (level && meets) {
                right = boxLeft - gap;
                moved = true;
            }
        }
    }
    return right - usual;
}

// A group's label, its bracket with the pick marks of its two halves, then
// the groups and staves inside it, 1.5 further left. The label stands left
// of every label inside that it would otherwise stand on.
void ReSystem::composeGroupLabel(MnScore* score, MnPartGroup* group, int pickWork, GePoint2d origin,
                                 double bracketEndX, bool abbreviated)
{
    int first = group->firstStaff();
    GePoint2d groupOrigin = origin;
    if (first > 0 && first < score->staffCount())
        groupOrigin.y += score->staff(first)->position().y - score->staff(0)->position().y;
    // The staves of a system stand further apart where its words need room.
    groupOrigin.y -= staffDrop(first);
    const int last = first + group->staffCount() - 1;
    double height = group->height() + staffDrop(last) - staffDrop(first);
    if (group->coversTablature() && last >= 0 && last < score->staffCount() && score->staff(last)->tablature())
        height += tablatureDrop(last);
    double scale = group->maxPartScale();
    if (!(scale > 0.0))
        scale = 1.0;  // a group without parts still gets a bracket of its height
    const GePoint2d inside(origin.x - 1.5 * scale, origin.y);

    MnText* label = group->label();
    label->setAlignment(5);
    label->setFont(group->font());
    label->setSize(group->size() * scale);
    label->setUnderline(group->isUnderlined());
    label->setText(abbreviated ? group->abbreviation() : group->name());
    const GePoint2d labelOrigin(groupOrigin.x, groupOrigin.y - height / 2);
    label->moveTo(GePoint2d(
        -5 * scale + groupLabelShift(renderer, group, scale, labelOrigin, inside, bracketEndX, abbreviated), 0));
    setColorBySelection(group);
    composeText(label, labelOrigin, group);

    if (!score->hidesStaves()) {
        renderer->pushScale(groupOrigin.x, groupOrigin.y, scale);
        double bracketHeight = height / scale;
        drawGroupBracket(groupOrigin.x, groupOrigin.y, bracketHeight, group->bracketType(), bracketEndX);
        double pickWidth = -(group->bracketType() != 0 ? 2 : 4);
        if (pickWork < 0) {
            renderer->markRect(groupOrigin, pickWidth, -bracketHeight, group);
        } else {
            for (int half = 0; half < 2; ++half) {
                // The system drawn, where the bracket's handles stand.
                renderer->pickPath =
                    EdPath(EdPath::KindPartGroup, pickWork, 0, first, group->staffCount(), half, systemFirstMeasure);
                GePoint2d corner(groupOrigin.x, groupOrigin.y - half * bracketHeight / 2);
                renderer->markRect(corner, pickWidth, -bracketHeight / 2, group);
            }
            renderer->pickPath = EdPath::unset();
        }
        renderer->popTransform();
    }

    composePartNames(group, pickWork, first, group->staffCount(), inside, bracketEndX, abbreviated);
}
