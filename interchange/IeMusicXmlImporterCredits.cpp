// Credits: the texts of a file's pages. Each line of a credit's words
// becomes a credit of the sheet, at the place the file gives it or, without
// one, where its kind stands on a title page.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcXmlReader.h"
#include "foundation/GePoint2d.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "model/MnCache.h"
#include "model/MnCredit.h"
#include "model/MnSheetMusic.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// Names of the alignment rows and columns of a credit, by code.
constexpr int creditTopRow = 0;
constexpr int creditMiddleRow = 1;
constexpr int creditBottomRow = 2;

int creditAlignmentRow(const BcString& valign)
{
    static const char16_t* const rows[] = {u"top", u"middle", u"bottom", u"baseline"};
    for (int i = 0; i < 4; ++i) {
        if (valign == rows[i])
            return i;
    }
    return -1;
}

int creditAlignmentColumn(const BcString& halign)
{
    static const char16_t* const columns[] = {u"left", u"center", u"right"};
    for (int i = 0; i < 3; ++i) {
        if (halign == columns[i])
            return i;
    }
    return -1;
}

// Text lines are set 1.2 times their size apart; sizes are in points.
double creditLineHeight(double size)
{
    constexpr double millimetresPerPoint = 25.4 / 72.0;
    return 1.2 * size * millimetresPerPoint;
}

// An empty line of words takes the room of a line of a new credit's size.
constexpr double emptyCreditLineSize = 12.0;

// Room between the bands of a title page.
constexpr double creditBandGap = 2.0;

// Words that share one place: the first of them gave it, the ones after
// follow on its lines.
struct CreditRun
{
    std::vector<BcString> lines;
    bool hasX = false;
    bool hasY = false;
    double x = 0.0;
    double y = 0.0;
    int size = -1;
    int justification = 0;
    int alignment = 0;
    // The valign and the halign the words gave, -1 without one.
    int row = -1;
    int column = -1;

    // Continues the last line with the words; each line break in them
    // starts a new line. The reader trims the blanks around a text, so
    // words that follow others on their line are set a blank apart.
    void addWords(const BcString& words)
    {
        if (lines.empty())
            lines.emplace_back();
        else if (!lines.back().isEmpty() && words[0] != u'\n' && words[0] != u'\r')
            lines.back().append(BcString(" "));
        int start = 0;
        for (int i = 0; i <= words.length(); ++i) {
            const bool end = i == words.length();
            if (!end && words[i] != u'\n' && words[i] != u'\r')
                continue;
            if (i > start)
                lines.back().append(words.midRange(start, i - 1));
            if (end)
                break;
            if (words[i] == u'\r' && i + 1 < words.length() && words[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
            start = i + 1;
        }
    }
};

// The band a credit of that type stands in when the file gives it no
// height, and the side it keeps between the margins without a side of its
// own.
struct CreditKind
{
    const char* type;
    IeCreditBand band;
    int column;
};

constexpr CreditKind creditKinds[] = {
    {"title", IeCreditBand::title, 1},
    {"subtitle", IeCreditBand::subtitle, 1},
    {"composer", IeCreditBand::authors, 2},
    {"arranger", IeCreditBand::authors, 2},
    {"lyricist", IeCreditBand::authors, 0},
    {"rights", IeCreditBand::foot, 1},
};

// A text of no known kind stands under the title, centred.
constexpr CreditKind otherCreditKind = {"", IeCreditBand::subtitle, 1};

} // namespace

void IeMusicXmlImporter::readCredit(BcXmlReader& reader, MnSheetMusic* sheet)
{
    // A credit without a page is on the first page.
    int page = 1;
    ieAttributeNumber(reader, "page", page);
    const int pageIndex = page > INT_MIN ? page - 1 : page;
    // Values the words carry over to the words after them.
    double defaultX = 0.0;
    double defaultY = 0.0;
    bool hasX = false;
    bool hasY = false;
    int fontSize = -1;
    BcString justify;
    const CreditKind* kind = nullptr;
    std::vector<CreditRun> runs;

    ieForEachChild(reader, [&](BcXmlElement* child) {
        BcString text;
        if (ieIsNamed(child, "credit-type") && !kind && ieFirstText(child, text)) {
            for (const CreditKind& known : creditKinds) {
                if (text == BcString(known.type))
                    kind = &known;
            }
            return true;
        }
        if (!ieIsNamed(child, "credit-words") || !ieFirstText(child, text) || text.isEmpty())
            return true;
        const bool placed = reader.attribute("default-x") || reader.attribute("default-y");
        if (!runs.empty() && !placed) {
            runs.back().addWords(text);
            return true;
        }
        CreditRun run;
        run.addWords(text);
        hasX = ieAttributeNumber(reader, "default-x", defaultX) || hasX;
        hasY = ieAttributeNumber(reader, "default-y", defaultY) || hasY;
        run.hasX = hasX;
        run.hasY = hasY;
        run.x = defaultX;
        run.y = defaultY;
        ieAttributeNumber(reader, "font-size", fontSize);
        if (fontSize > 0)
            run.size = std::clamp(fontSize, 1, 99);

        // halign places the text against its x and leaves it free;
        // justify without halign places it that way too, between the
        // margins.
        BcString halign("left");
        BcString valign("top");
        const bool hasHalign = reader.getAttribute("halign", halign);
        const bool hasValign = reader.getAttribute("valign", valign);
        const int row = creditAlignmentRow(valign);
        const int column = creditAlignmentColumn(halign);
        run.row = hasValign ? row : -1;
        run.column = hasHalign ? column : -1;
        if (hasHalign) {
            run.justification = -1;
        } else {
            BcString value;
            if (reader.getAttribute("justify", value))
                justify = value;
            run.justification = creditAlignmentColumn(justify);
        }
        if (row >= 0 && column >= 0)
            run.alignment = 3 * row + column;
        if (run.justification >= 0)
            run.alignment = 3 * std::max(row, 0) + run.justification;
        runs.push_back(run);
        return true;
    });

    for (CreditRun& run : runs) {
        // Without an x of its own a text stands on its side between the
        // margins: the side it names, or its kind's.
        if (!run.hasX) {
            const int column = run.justification >= 0 ? run.justification
                               : run.column >= 0        ? run.column
                                                        : (kind ? kind : &otherCreditKind)->column;
            run.justification = column;
            run.alignment = 3 * (run.alignment / 3) + column;
        }
        std::vector<MnCredit*> lines;
        for (const BcString& line : run.lines) {
            if (line.isEmpty()) {
                lines.push_back(nullptr);
                continue;
            }
            MnCredit* credit = sheet->addCredit(pageIndex);
            if (!credit) {
                refuse(BcString("more credits than a sheet can hold"));
                return;
            }
            credit->setText(line);
            if (run.size > 0 && run.size != credit->size())
                credit->setSize(run.size);
            // Alignment first: a credit is kept on its page by its box,
            // which its alignment places.
            credit->setCreditAlignment(run.justification);
            credit->setAlignment(run.alignment);
            lines.push_back(credit);
        }
        // MusicXML measures default-x from the page's left edge and default-y
        // up from its bottom; a credit's x runs from the left margin, its y
        // down from the top margin, negative.
        MnCredit* first = nullptr;
        for (MnCredit* line : lines)
            first = first ? first : line;
        if (!first)
            continue;
        const double x = run.hasX ? run.x * scale - sheet->leftMargin(first->page()) : 0.0;
        if (!run.hasY) {
            for (MnCredit* line : lines) {
                if (line)
                    line->moveTo(GePoint2d(x, line->position().y));
            }
            const IeCreditBand band = run.row == creditBottomRow ? IeCreditBand::foot
                                    : kind                     ? kind->band
                                                               : otherCreditKind.band;
            creditsWithoutHeight.push_back({lines, band});
            continue;
        }
        // The lines hang from a top, stand on a bottom or a baseline, or
        // are centred on a middle: the anchor is the first line's, the last
        // line's or the middle of them.
        const double anchor = -(sheet->pageHeight() - sheet->topMargin() - run.y * scale);
        const double lineHeight = creditLineHeight(first->size());
        const int row = std::max(run.alignment / 3, 0);
        const double span = lineHeight * double(lines.size() - 1);
        double y = anchor + (row == creditTopRow ? 0.0 : row == creditMiddleRow ? span / 2 : span);
        for (MnCredit* line : lines) {
            if (line)
                line->moveTo(GePoint2d(x, y));
            y -= lineHeight;
        }
    }
}

void IeMusicXmlImporter::placeCreditsWithoutHeight(MnSheetMusic* sheet)
{
    MnCache scope;
    std::vector<int> pages;
    for (const CreditWithoutHeight& credit : creditsWithoutHeight) {
        for (MnCredit* line : credit.lines) {
            if (line && std::find(pages.begin(), pages.end(), line->page()) == pages.end())
                pages.push_back(line->page());
        }
    }
    const IeCreditBand fromTop[] = {IeCreditBand::title, IeCreditBand::subtitle, IeCreditBand::authors};
    for (int page : pages) {
        auto onPage = [page](const CreditWithoutHeight& credit) {
            for (MnCredit* line : credit.lines) {
                if (line)
                    return line->page() == page;
            }
            return false;
        };
        // Each band's sides stack their lines down from the band's top; the
        // next band starts under the lowest of them.
        double top = 0.0;
        for (IeCreditBand band : fromTop) {
            double sides[3] = {top, top, top};
            bool used = false;
            for (const CreditWithoutHeight& credit : creditsWithoutHeight) {
                if (credit.band != band || !onPage(credit))
                    continue;
                // An empty line keeps its room on the side of the lines around it.
                int side = 0;
                for (MnCredit* line : credit.lines)
                    side = line ? std::clamp(line->alignment() % 3, 0, 2) : side;
                for (MnCredit* line : credit.lines) {
                    double& y = sides[side];
                    if (line) {
                        line->setAlignment(3 * creditTopRow + side);
                        line->moveTo(GePoint2d(line->position().x, y));
                        used = true;
                    }
                    y -= creditLineHeight(line ? line->size() : emptyCreditLineSize);
                }
            }
            if (used)
                top = std::min({sides[0], sides[1], sides[2]}) - creditBandGap;
        }
        // The foot's lines stand on the bottom margin, the last line lowest.
        double bottom = -(sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin());
        for (auto credit = creditsWithoutHeight.rbegin(); credit != creditsWithoutHeight.rend(); ++credit) {
            if (credit->band != IeCreditBand::foot || !onPage(*credit))
                continue;
            for (auto line = credit->lines.rbegin(); line != credit->lines.rend(); ++line) {
                if (*line) {
                    const int side = std::clamp((*line)->alignment() % 3, 0, 2);
                    (*line)->setAlignment(3 * creditBottomRow + side);
                    (*line)->moveTo(GePoint2d((*line)->position().x, bottom));
                }
                bottom += creditLineHeight(*line ? (*line)->size() : emptyCreditLineSize);
            }
        }
    }
    creditsWithoutHeight.clear();
}
