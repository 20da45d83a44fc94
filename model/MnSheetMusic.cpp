/*
 * Holds one sheet of music: a score that the sheet may own or only refer to, credit texts placed
 * on pages, a page number style, per-page layouts, and the paper, margin and spacing settings.
 * read and write walk the same fields in the same order; the page number style and the page
 * layouts are read only from files above version zero. The margin getters turn the four stored
 * margins into per-page values through the link flags and mirroring, with isLeftPage choosing
 * which pages count as left-hand. Credits and page layouts are owned and deleted here; the score
 * is deleted only when its parent is this sheet.
 */
#include "model/MnSheetMusic.h"

#include "foundation/BcFiler.h"
#include "foundation/BcSettings.h"
#include "foundation/BcStringResources.h"
#include "model/MnCredit.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnPageLayout.h"
#include "model/MnPageNumber.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnWork.h"

BC_IMPLEMENT_CREATABLE_CLASS(MnSheetMusic)

// A new sheet shows four measures on every staff.
static constexpr int newSheetMeasures = 4;

// Where a new sheet shows the work's title and composer on its first page:
// text size in points and the height below the top margin in millimetres.
static constexpr double titleSize = 16.0;
static constexpr double titleY = 0.0;
static constexpr double composerSize = 8.0;
static constexpr double composerY = -25.0;

MnSheetMusic::MnSheetMusic()
    : pageNumberStyle(new MnPageNumber()), pageNumberScratch(new MnText()),
      sheetPaperColor(BcSettings::current().value(BcSettings::paperDefaultColor))
{
    sheetScore = new MnScore();
    sheetScore->setSheetMusic(this);
    // The new score starts at the first page's left margin.
    sheetScore->moveTo(GePoint2d(leftMargin(0), -80.0));
    for (int i = 0; i < sheetScore->staffCount(); ++i) {
        MnStaff* staff = sheetScore->staff(i);
        // Each staff is padded to four measures, each new one taking the time of the definition at
        // the last measure's start. The loop stops early if an insertion fails, so it cannot spin
        // forever.
        while (staff->measureCount() < newSheetMeasures) {
            int lastStart = staff->measure(staff->measureCount() - 1)->startTime();
            if (!staff->insertMeasure(-1, staff->definitionAt(lastStart, false)->time()))
                break;
        }
    }

    // The constructor's first two credits are the title and then the composer, the order that
    // nameAfterWork relies on.
    MnCredit* title = new MnCredit(this, 0);
    title->setText(BcStringResources::current().loadString(BcStringResources::untitled));
    title->setCreditAlignment(1);
    title->setAlignment(1);
    title->setSize(titleSize);
    title->moveTo(GePoint2d(0.0, titleY));
    credits.add(title);

    MnCredit* composer = new MnCredit(this, 0);
    composer->setText(BcStringResources::current().loadString(BcStringResources::unknown));
    composer->setCreditAlignment(2);
    composer->setAlignment(2);
    composer->setSize(composerSize);
    composer->moveTo(GePoint2d(0.0, composerY));
    credits.add(composer);
}

MnSheetMusic::~MnSheetMusic()
{
    // A score that this sheet does not own is only let go here, not deleted.
    deleteOwnedScore();
    for (int i = 0; i < credits.count(); ++i)
        delete credits[i];
    delete pageNumberStyle;
    delete pageNumberScratch;
    for (int i = 0; i < pageLayouts.count(); ++i)
        delete pageLayouts[i];
}

void MnSheetMusic::deleteOwnedScore()
{
    // The pointer is cleared either way, so a score held only by reference is dropped without
    // being freed.
    if (ownsScore())
        delete sheetScore;
    sheetScore = nullptr;
}

bool MnSheetMusic::ownsScore() const
{
    return sheetScore && sheetScore->parent() == this;
}

void MnSheetMusic::setScore(MnScore* score)
{
    // Without this check, passing the current score would delete it and then keep a dangling
    // pointer.
    if (score == sheetScore)
        return;
    deleteOwnedScore();
    sheetScore = score;
    // Only a score with no parent is attached to this sheet and so becomes owned. A score that
    // already has a parent stays referenced, and ownsScore reports false for it.
    if (sheetScore && !sheetScore->parent())
        sheetScore->setSheetMusic(this);
}

MnElement* MnSheetMusic::parent() const
{
    return nullptr;
}

bool MnSheetMusic::removeChild(MnElement* child)
{
    // Only credits and page layouts are removed, and each is deleted on removal. For anything
    // else, including the score, this returns false.
    int index = mnIndexOf(credits, child);
    if (index >= 0) {
        credits.removeAt(index);
        delete child;
        return true;
    }
    index = mnIndexOf(pageLayouts, child);
    if (index >= 0) {
        pageLayouts.removeAt(index);
        delete child;
        return true;
    }
    return false;
}

bool MnSheetMusic::read(BcFiler& filer)
{
    if (!readPoint(filer, sheetPosition))
        return false;

    bool ownScore = false;
    if (!filer.readBool(ownScore))
        return false;
    if (ownScore) {
        // A score that fails to read is dropped; the sheet keeps the one it had.
        MnScore* score = new MnScore();
        score->setSheetMusic(this);
        if (!score->read(filer)) {
            delete score;
            return false;
        }
        // The old owned score is released only after the new one has read in full.
        deleteOwnedScore();
        sheetScore = score;
    }

    int creditTotal = 0;
    if (!readCount(filer, MnMaxRecordCount, creditTotal))
        return false;
    // The existing credits are deleted before the new ones are read, so they are replaced rather
    // than appended to.
    for (int i = 0; i < credits.count(); ++i)
        delete credits[i];
    credits.removeAll();
    // A count that promises more credits than the data holds ends at the
    // first record that runs out.
    for (int i = 0; i < creditTotal; ++i) {
        MnCredit* credit = new MnCredit(this, 0);
        if (!credit->read(filer)) {
            delete credit;
            return false;
        }
        credits.add(credit);
    }

    // Version-zero data holds no page number style or page layouts, so the sheet keeps the ones it
    // already has.
    if (filer.version() > 0) {
        if (!pageNumberStyle->read(filer))
            return false;
        int layoutTotal = 0;
        if (!readCount(filer, MnMaxRecordCount, layoutTotal))
            return false;
        for (int i = 0; i < pageLayouts.count(); ++i)
            delete pageLayouts[i];
        pageLayouts.removeAll();
        for (int i = 0; i < layoutTotal; ++i) {
            MnPageLayout* layout = new MnPageLayout(this, 0);
            if (!layout->read(filer)) {
                delete layout;
                return false;
            }
            pageLayouts.add(layout);
        }
    }

    int presentation = 0;
    int pagesPerRow = 0;
    bool firstRight = false;
    int currentPage = 0;
    int paperWidth = 0;
    int paperHeight = 0;
    int landscape = 0;
    int paperColor = 0;
    if (!filer.readInt(presentation) || !filer.readInt(pagesPerRow) || !filer.readBool(firstRight) ||
        !filer.readInt(currentPage) || !filer.readInt(paperWidth) || !filer.readInt(paperHeight) ||
        !filer.readInt(landscape) || !filer.readInt(paperColor))
        return false;
    // Pages are laid out in rows of this many and measured from the paper;
    // five or more pages per row all mean one row.
    if (!mnIsPaperLength(paperWidth) || !mnIsPaperLength(paperHeight) || !setPagesPerRow(pagesPerRow))
        return false;
    // Both lengths were checked just above, so this call cannot fail here.
    setPaperSize(paperWidth, paperHeight);
    setPresentation(presentation);
    firstPageRight = firstRight;
    setCurrentPage(currentPage);
    // Any non-zero landscape value is stored as 1.
    sheetLandscape = landscape != 0 ? 1 : 0;
    sheetPaperColor = paperColor;

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    if (!filer.readInt(left) || !filer.readInt(right) || !filer.readInt(top) || !filer.readInt(bottom))
        return false;
    setMargins(left, right, top, bottom);
    bool rightLinked = false;
    bool bottomLinked = false;
    bool topLinked = false;
    bool mirror = false;
    if (!filer.readBool(rightLinked) || !filer.readBool(bottomLinked) || !filer.readBool(topLinked) ||
        !filer.readBool(mirror))
        return false;
    setMarginLinks(rightLinked, bottomLinked, topLinked, mirror);
    double spacing = 0.0;
    if (!filer.readDouble(spacing))
        return false;
    // Pages are filled by dividing by the system distance.
    if (!mnIsSystemSpacing(spacing))
        return false;
    sheetSystemSpacing = spacing;
    return filer.isOk();
}

bool MnSheetMusic::write(BcFiler& filer) const
{
    // The position is written as two doubles, the x value first, and readPoint reads it back in
    // that order.
    filer.writeDouble(sheetPosition.x);
    filer.writeDouble(sheetPosition.y);
    bool ownScore = ownsScore();
    filer.writeBool(ownScore);
    if (ownScore)
        sheetScore->write(filer);
    filer.writeInt(credits.count());
    for (int i = 0; i < credits.count(); ++i)
        credits[i]->write(filer);
    // The page number style and layouts are always written, and read gives them back only when the
    // filer's version is above zero.
    pageNumberStyle->write(filer);
    filer.writeInt(pageLayouts.count());
    for (int i = 0; i < pageLayouts.count(); ++i)
        pageLayouts[i]->write(filer);
    filer.writeInt(sheetPresentation);
    filer.writeInt(sheetPagesPerRow);
    filer.writeBool(firstPageRight);
    filer.writeInt(sheetCurrentPage);
    filer.writeInt(sheetPaperWidth);
    filer.writeInt(sheetPaperHeight);
    filer.writeInt(sheetLandscape);
    filer.writeInt(sheetPaperColor);
    filer.writeInt(marginLeft);
    filer.writeInt(marginRight);
    filer.writeInt(marginTop);
    filer.writeInt(marginBottom);
    filer.writeBool(linkRightToLeft);
    filer.writeBool(linkBottomToTop);
    filer.writeBool(linkTopToRight);
    filer.writeBool(mirrorMargins);
    filer.writeDouble(sheetSystemSpacing);
    return filer.isOk();
}

GePoint2d MnSheetMusic::position() const
{
    return sheetPosition;
}

bool MnSheetMusic::moveTo(const GePoint2d& point)
{
    // When either check fails, the sheet keeps its position and the call returns false.
    if (!isPosition(point) || !isMove(sheetPosition, point))
        return false;
    sheetPosition = point;
    return true;
}

MnCredit* MnSheetMusic::addWorkCredit(int type, const BcString& text)
{
    const bool title = type == MnCreditTitle;
    // Only title and composer credits with text are accepted, and only while the credit count is
    // below the record limit.
    if ((!title && type != MnCreditComposer) || text.isEmpty() || credits.count() >= MnMaxRecordCount)
        return nullptr;
    MnCredit* credit = new MnCredit(this, 0);
    credit->setText(text);
    credit->setType(type);
    // Centred, or right-aligned, between the margins.
    const int alignment = title ? 1 : 2;
    credit->setCreditAlignment(alignment);
    credit->setAlignment(alignment);
    credit->setSize(title ? titleSize : composerSize);
    credit->moveTo(GePoint2d(0.0, title ? titleY : composerY));
    credits.add(credit);
    return credit;
}

void MnSheetMusic::showWorkTexts(const MnWork& work)
{
    // A credit whose type the work has no text for keeps the text it already shows.
    for (int i = 0; i < credits.count(); ++i)
        if (const BcString* text = work.text(credits[i]->type()))
            credits[i]->setText(*text);
}

void MnSheetMusic::nameAfterWork(const MnWork& work)
{
    const int types[] = {MnCreditTitle, MnCreditComposer};
    // Only the first two credits are considered, and only those that are still untyped: they
    // become the title and the composer, in that order.
    for (int i = 0; i < 2 && i < credits.count(); ++i)
        if (credits[i]->type() == MnCreditNone)
            credits[i]->setType(types[i]);
    showWorkTexts(work);
}

MnCredit* MnSheetMusic::addCredit(int page)
{
    if (credits.count() >= MnMaxRecordCount)
        return nullptr;
    // A new credit starts at the origin of its page, with the placeholder text.
    MnCredit* credit = new MnCredit(this, page);
    credit->setText(BcStringResources::current().loadString(BcStringResources::newText));
    credit->moveTo(GePoint2d(0.0, 0.0));
    credits.add(credit);
    return credit;
}

MnText* MnSheetMusic::pageNumberText(int page)
{
    // Page -1 returns the style object itself, so changes to it apply to every page number.
    if (page == -1)
        return pageNumberStyle;
    // The first page (index 0) and any other negative page get no number.
    if (page < 0 || page == 0)
        return nullptr;
    // A single scratch text is shared across calls, so each call overwrites what the previous one
    // returned.
    MnText* text = pageNumberScratch;
    // Pages are counted from zero but shown from one: page 4 shows "5".
    text->setText(BcString(page + 1));
    text->setFont(pageNumberStyle->font());
    text->setSize(pageNumberStyle->size());
    text->setUnderline(pageNumberStyle->isUnderlined());
    text->setAlignment(pageNumberStyle->alignment());
    // The number sits halfway down the bottom margin: with a page height of 297 and a bottom
    // margin of 20, y is -287.
    double y = -pageHeight() + bottomMargin() / 2.0;
    // Page numbers stand at the outer corner: the left one of a mirrored
    // left-hand page, the right one of any other.
    if (isLeftPage(page) && mirrorMargins) {
        text->setAlignment(6);
        text->moveTo(GePoint2d(leftMargin(page), y));
    } else {
        text->setAlignment(8);
        text->moveTo(GePoint2d(pageWidth() - rightMargin(page), y));
    }
    return text;
}

MnPageLayout* MnSheetMusic::paginatedPageLayout(int page, bool create)
{
    // This searches from the end, so when two layouts share a page it returns the later one,
    // whereas pageLayout returns the earlier.
    for (int i = pageLayouts.count() - 1; i >= 0; --i) {
        if (pageLayouts[i]->page() == page)
            return pageLayouts[i];
    }
    return pageLayout(page, create);
}

MnPageLayout* MnSheetMusic::pageLayout(int page, bool create)
{
    for (int i = 0; i < pageLayouts.count(); ++i) {
        if (pageLayouts[i]->page() == page)
            return pageLayouts[i];
    }
    // A layout is created only on request, for a valid page, and while the count is below the
    // record limit.
    if (!create || !mnIsPage(page) || pageLayouts.count() >= MnMaxRecordCount)
        return nullptr;
    MnPageLayout* layout = new MnPageLayout(this, page);
    pageLayouts.add(layout);
    return layout;
}

void MnSheetMusic::setPresentation(int presentation)
{
    // Any value other than Book becomes PagesInRows.
    sheetPresentation = presentation == Book ? Book : PagesInRows;
}

bool MnSheetMusic::setPagesPerRow(int pages)
{
    if (pages < 1)
        return false;
    // Zero or negative counts are rejected, and values above the maximum are clamped to it.
    sheetPagesPerRow = pages > MnMaxPagesPerRow ? MnMaxPagesPerRow : pages;
    return true;
}

void MnSheetMusic::setCurrentPage(int page)
{
    // The page is clamped into the range from 0 to MnMaxPages - 1.
    sheetCurrentPage = page < 0 ? 0 : page >= MnMaxPages ? MnMaxPages - 1 : page;
}

bool MnSheetMusic::setPaperSize(int width, int height)
{
    if (!mnIsPaperLength(width) || !mnIsPaperLength(height))
        return false;
    sheetPaperWidth = width;
    sheetPaperHeight = height;
    return true;
}

void MnSheetMusic::setMargins(int left, int right, int top, int bottom)
{
    marginLeft = mnClampedMargin(left);
    marginRight = mnClampedMargin(right);
    marginTop = mnClampedMargin(top);
    marginBottom = mnClampedMargin(bottom);
}

bool MnSheetMusic::setSystemSpacing(double spacing)
{
    if (!mnIsSystemSpacing(spacing))
        return false;
    sheetSystemSpacing = spacing;
    return true;
}

void MnSheetMusic::setMarginLinks(bool rightEqualsLeft, bool bottomEqualsTop, bool topEqualsRight, bool mirror)
{
    linkRightToLeft = rightEqualsLeft;
    linkBottomToTop = bottomEqualsTop;
    linkTopToRight = topEqualsRight;
    mirrorMargins = mirror;
}

double MnSheetMusic::pageWidth() const
{
    // The orientation comes from the landscape flag, not from the order of the stored lengths: 210
    // by 297 gives a width of 210 in portrait and 297 in landscape, whichever way round they were
    // stored.
    int longer = sheetPaperWidth > sheetPaperHeight ? sheetPaperWidth : sheetPaperHeight;
    int shorter = sheetPaperWidth > sheetPaperHeight ? sheetPaperHeight : sheetPaperWidth;
    return sheetLandscape ? longer : shorter;
}

double MnSheetMusic::pageHeight() const
{
    int longer = sheetPaperWidth > sheetPaperHeight ? sheetPaperWidth : sheetPaperHeight;
    int shorter = sheetPaperWidth > sheetPaperHeight ? sheetPaperHeight : sheetPaperWidth;
    return sheetLandscape ? shorter : longer;
}

bool MnSheetMusic::isLeftPage(int page) const
{
    // Page indices start at zero, so page 0 is number one and odd. It counts as a left page unless
    // the first page is set to be a right page.
    bool oddNumber = (page + 1) % 2 != 0;
    return oddNumber != firstPageRight;
}

double MnSheetMusic::leftMargin(int page) const
{
    // A mirrored left page swaps the margins. With a left margin of 20 and a right margin of 15,
    // its left margin is 15 and its right margin is 20. When the right margin is linked to the
    // left, both sides use marginLeft.
    if (isLeftPage(page) && mirrorMargins && !linkRightToLeft)
        return marginRight;
    return marginLeft;
}

double MnSheetMusic::rightMargin(int page) const
{
    if ((isLeftPage(page) && mirrorMargins) || linkRightToLeft)
        return marginLeft;
    return marginRight;
}

double MnSheetMusic::topMargin() const
{
    // When the top margin is linked to the right margin, it follows the right margin's own link to
    // the left one.
    if (linkTopToRight)
        return linkRightToLeft ? marginLeft : marginRight;
    return marginTop;
}

double MnSheetMusic::bottomMargin() const
{
    // When the bottom margin is linked to the top, it also picks up the top margin's link.
    return linkBottomToTop ? topMargin() : marginBottom;
}

const MnScore* MnSheetMusic::scoreOfWork(const MnElement* work)
{
    // A sheet yields its score, which may be null; a score yields itself; and any other element,
    // or null, yields null.
    if (!work)
        return nullptr;
    if (work->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<const MnSheetMusic*>(work)->score();
    if (work->isKindOf(MnScore::staticClass()))
        return static_cast<const MnScore*>(work);
    return nullptr;
}

MnScore* MnSheetMusic::scoreOfWork(MnElement* work)
{
    // The cast only restores the constness of the element the caller passed in.
    return const_cast<MnScore*>(scoreOfWork(static_cast<const MnElement*>(work)));
}
