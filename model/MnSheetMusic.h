#pragma once

#include "model/MnColumnLayout.h"
#include "model/MnElement.h"
#include "model/MnPagination.h"

#include <unordered_map>

class MnCredit;
class MnWork;
class MnPageLayout;
class MnPageNumber;
class MnScore;
class MnText;

// A score laid out on paper: paper size and orientation, margins with their
// links, the distance between systems, the credits placed on the pages, the
// page-number template and layouts of single pages. It is a top-level work
// of a document. Several sheets may show one score; the sheet that is the
// score's parent owns it.
//
// Lengths are millimetres; a page's origin is its top-left corner, y up, so
// points on a page have y <= 0.
class MnSheetMusic : public MnElement
{
    BC_DECLARE_CREATABLE_CLASS(MnSheetMusic)
public:
    enum Presentation
    {
        PagesInRows = 0,
        Book = 1,     // two-page spreads with a page that can be turned
    };

    // A4 portrait with a new score of four measures at the left margin,
    // the credits "Untitled" and "Unknown" and the page-number template.
    MnSheetMusic();
    // Deletes the score only when it is this sheet's own.
    ~MnSheetMusic() override;

    MnElement* parent() const override;
    // Deletes one of its credits or page layouts.
    bool removeChild(MnElement* child) override;
    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    GePoint2d position() const override;
    double width() const override;
    double height() const override;
    bool moveTo(const GePoint2d& point) override;

    MnScore* score() const { return sheetScore; }
    // The score of a work: a score itself, or a sheet music's score; null
    // for anything else.
    static MnScore* scoreOfWork(MnElement* work);
    static const MnScore* scoreOfWork(const MnElement* work);
    // Whether the score's parent is this sheet.
    bool ownsScore() const;
    // Shows another sheet's score, or takes a free score over (a score
    // without parent becomes this sheet's own). The old score is deleted
    // when this sheet owned it.
    void setScore(MnScore* score);

    int creditCount() const { return credits.count(); }
    MnCredit* credit(int index) const { return credits[index]; }
    // A new credit on the page with the text "New text", clamped at (0, 0);
    // null when the sheet holds MnMaxRecordCount credits.
    MnCredit* addCredit(int page);
    // A credit of the first page that shows the work's title (centred at
    // the top) or composer (right, under the title) as a new sheet places
    // it, with that credit type; null for any other type, an empty text,
    // or a sheet that holds all the credits it can.
    MnCredit* addWorkCredit(int type, const BcString& text);
    // Every credit that shows a work text (types 0..5) takes the work's.
    void showWorkTexts(const MnWork& work);
    // A sheet new in a document: its "Untitled" and "Unknown" lines become
    // the credits of the work's title and composer, and show them where
    // the work has them.
    void nameAfterWork(const MnWork& work);

    MnPageNumber* pageNumberTemplate() const { return pageNumberStyle; }
    // The template for -1, nothing for the first page (0); otherwise the
    // scratch text filled with the page's number in the template's style,
    // placed at the page's outer bottom corner.
    MnText* pageNumberText(int page);

    int pageLayoutCount() const { return pageLayouts.count(); }
    MnPageLayout* pageLayoutAt(int index) const { return pageLayouts[index]; }
    // The first layout of the page; with create, a new one when it has none
    // (none for a page outside 0..MnMaxPages - 1, or when the sheet holds
    // MnMaxRecordCount layouts).
    MnPageLayout* pageLayout(int page, bool create);
    // The last layout of the page, the one the pagination reads (a damaged
    // file may hold two); with create, a new one when it has none.
    MnPageLayout* paginatedPageLayout(int page, bool create);

    int presentation() const { return sheetPresentation; }
    void setPresentation(int presentation);
    // 1..4 pages per row; 5 puts all pages in one row, and so more than 5
    // become 5. False, with nothing changed, for fewer than 1.
    int pagesPerRow() const { return sheetPagesPerRow; }
    bool setPagesPerRow(int pages);
    bool isFirstPageRight() const { return firstPageRight; }
    void setFirstPageRight(bool right) { firstPageRight = right; }
    int currentPage() const { return sheetCurrentPage; }
    // Brought into 0..MnMaxPages - 1.
    void setCurrentPage(int page);
    // Degrees of the page being turned in a book; view state, not filed.
    double turnAngle() const { return sheetTurnAngle; }
    void setTurnAngle(double angle) { sheetTurnAngle = angle; }

    int paperWidth() const { return sheetPaperWidth; }
    int paperHeight() const { return sheetPaperHeight; }
    // False, with nothing changed, unless both lie in 1..MnMaxPaperLength.
    bool setPaperSize(int width, int height);
    bool isLandscape() const { return sheetLandscape != 0; }
    void setLandscape(bool landscape) { sheetLandscape = landscape ? 1 : 0; }
    int paperColor() const { return sheetPaperColor; }
    void setPaperColor(int color) { sheetPaperColor = color; }

    // The stored margins, before links and mirroring; negative ones become
    // 0, longer ones MnMaxPaperLength.
    int storedLeftMargin() const { return marginLeft; }
    int storedRightMargin() const { return marginRight; }
    int storedTopMargin() const { return marginTop; }
    int storedBottomMargin() const { return marginBottom; }
    void setMargins(int left, int right, int top, int bottom);
    bool rightEqualsLeft() const { return linkRightToLeft; }
    bool bottomEqualsTop() const { return linkBottomToTop; }
    bool topEqualsRight() const { return linkTopToRight; }
    bool isMirrored() const { return mirrorMargins; }
    void setMarginLinks(bool rightEqualsLeft, bool bottomEqualsTop, bool topEqualsRight, bool mirror);
    double systemSpacing() const { return sheetSystemSpacing; }
    // False, with nothing changed, outside 0..MnMaxCoordinate.
    bool setSystemSpacing(double spacing);

    // The page's dimensions as the orientation shows them.
    double pageWidth() const;
    double pageHeight() const;
    // With the default settings the even pages (0, 2, ...) are left-hand.
    bool isLeftPage(int page) const;
    // Margins of a page after the links and the mirroring; the two side
    // margins of every page sum to the same value.
    double leftMargin(int page) const;
    double rightMargin(int page) const;
    double topMargin() const;
    double bottomMargin() const;

    // Pagination and page placement (MnSheetMusicPagination.cpp). Systems
    // take measures while they fit the usable width, pages take systems
    // while they fit below each other; a measure's break code 1 ends its
    // system, 2 its page. Page lengths are millimetres, system widths the
    // score's unscaled units. The results are cached within one MnCache
    // scope; every operation opens one of its own around its work.
    // From one system's top to the next one's on the page.
    double systemDistance(int page) const;
    // The same for the score's height (MnScore::height), which a pass over
    // the pages asks for once.
    double systemDistance(int page, double scoreHeight) const;
    // Where the page's first system starts in its printable area.
    GePoint2d pageContentOrigin(int page) const;
    // How far the top of the system at the slot of the page stands below the
    // top of the page's first system: the distances between systems, grown
    // where words need room.
    double systemTop(int page, int slot) const;
    // How far above its own place the starting tempo stands over the first
    // system, in the score's unscaled units: clear of what reaches over the
    // first staff there (an octave line, high notes and their marks).
    double startingTempoLift() const;
    // How much further down than its stored place the staff stands in the
    // system that starts at the measure (0 for a measure that starts none),
    // in the score's unscaled units: the staves above it stand further
    // apart for the words under them on this system.
    double staffDrop(int firstMeasureOfSystem, int staff) const;
    // How much further down than its place under its staff (dropped as
    // above) the staff's tablature stands in that system, in the same units:
    // the words sung on the staff reach down to it.
    double tablatureDrop(int firstMeasureOfSystem, int staff) const;
    // How many systems this thread has measured for the room of their
    // words; a measured system is kept until anything it reads changes.
    static long long roomMeasurementCount();
    // The number of measures (at least 1) of the system that starts at the
    // measure, and the stretch that fills the system with them (below 0
    // for a measure too wide for a system of its own).
    int fitSystem(int firstMeasure, double& stretch) const;
    int pageCount() const;
    int systemsOnPage(int page) const;
    // The first measure of the page's first system; the measure count for
    // a page without systems or outside the sheet.
    int firstMeasureOfPage(int page) const;
    int systemCount() const;
    // The page of the system that holds the measure, with the system's
    // index on its page, its first measure and its measure count for the
    // outputs that are not null. A measure outside the score leaves the
    // outputs untouched and answers the page count.
    int locateMeasure(int measure, int* systemOnPage, int* firstMeasureOfSystem, int* measureCount) const;
    // The top-left corner of the page in the document (relative to the
    // sheet's position with pageRelative); false when the page is not
    // shown. A current page past the last page is first stepped back.
    bool pageOrigin(int page, GePoint2d& origin, bool pageRelative);
    // Degrees by which a book turns the page about its spine.
    double pageTurnAngle(int page);
    // The first page of the book's current spread (-1: the first spread
    // has only a right page).
    int spreadFirstPage() const;
    // Turns the book to the next spread; false at the last one.
    bool nextSpread();
    // The corners of every shown page.
    bool addSnapPoints(BcArray<GePoint2d>& points) override;
    // The layouts the sheet kept, taken out of it (releaseLayouts) for the
    // sheet read in its place (from an undo step, say) to take over
    // (takeLayouts): its pagination and its score's column layouts. Each
    // stays under the key of what it was made from, so a later pass lays
    // out again only what differs.
    struct KeptLayouts;
    void releaseLayouts(KeptLayouts& kept) const;
    void takeLayouts(KeptLayouts& kept);

private:
    void deleteOwnedScore();
    // A book's spread begins at this page.
    bool startsSpread(int page) const;
    // Steps a current page past the last page back to the last spread.
    void bringCurrentPageIn();
    // The page's place in the current spread: 0, 1 its left and right
    // page, 2, 3 those of the next spread.
    int bookSlot(int page) const;
    // Pages side by side in one row.
    int pageColumns() const;
    // Room for a key or time change after the measure, with its courtesy
    // signature before the bar line.
    double changeRoomAfter(int measure) const;
    double usableWidth() const;
    double usableHeight() const;
    const MnPageLayout* lastPageLayout(int page) const;
    // The room below the page's first system for more systems, with the
    // score's scaled height given.
    double pageRoom(int page, double scoreHeight) const;
    // What the room and the distance between systems of every page read,
    // with the score's height unscaled.
    MnLayoutKey pageRoomsKey(double height) const;
    // What the fitting of every system reads of the sheet and the score
    // beyond the columns it fits.
    MnLayoutKey fittingKey() const;
    // The lowest point (page y, from the page's top edge) of the first
    // page's credits that stand wholly above the score's top line: the
    // title block, which the first system's ink keeps clear of. False when
    // no credit stands there. Measured once per state of the credits.
    bool titleFloor(double& floor) const;
    // How much lower the first page's first system stands for the title
    // block over it, from how far its ink reaches above its top line.
    double dropUnderTitle(double above, double floor) const;
    // How far the starting tempo, where it stands over the first staff,
    // rises to stand clear of the ink reaching above that staff; its box's
    // top once raised in top.
    double tempoLiftOver(double above, double& top) const;
    // The key of the column's layout with the break of its measure; on a
    // score with words, also the records of its measures and the syllables
    // sung in it.
    // What the lyric lines sing in each column, read once a pass.
    struct ColumnSyllables;
    MnLayoutKey columnPrint(int measure, ColumnSyllables& syllables) const;
    // Fits the systems from the measure on, the first of them on the page
    // given, into fresh, page by page; stops at the first page of the last
    // pass (paginated) that starts with the same measure after the last
    // changed column and the last page whose room or distance changed.
    // Answers that page, its first system in lastFirst (which holds the
    // first system of the given page); the last pass's page and system
    // counts when the pass ran to the end.
    int paginateFrom(double scoreHeight, int measure, int page, int& lastFirst, MnPagination& fresh,
                     int lastChanged, int lastStale) const;
    // The measured room of the system (MnMeasurer::systemRoom), kept from
    // scope to scope while nothing it reads changed; null when it has no
    // words.
    const BcArray<double>* systemRoom(int firstMeasure, int count, double stretch) const;
    // The record serials of the measures of every staff in the range.
    void addRecordSerials(MnLayoutKey& key, int firstMeasure, int count) const;
    // Which lyric lines the system of count measures from the first sings,
    // and from which syllable on: an edit before the system moves the words
    // over its chords.
    void addWordsOfSystem(MnLayoutKey& key, int firstMeasure, int count) const;
    // Per lyric line of each staff, the first syllable it sings in the
    // measure, or -1: syllables of equal widths that an edit moves over
    // the chords change no column's layout, yet the ink they leave below
    // the staff.
    void addSyllablesOfColumn(MnLayoutKey& key, int measure, ColumnSyllables& syllables) const;
    // Adds the start and end of every lyric line to spans; against the last
    // pass's spans, widens the changed measures to where a line's start or
    // end moved.
    void readLyricSpans(BcArray<int>& spans, const BcArray<int>* last, int& firstChanged, int& lastChanged) const;
    // The index of the paginated system that starts at the measure; -1.
    int systemStartingAt(int measure) const;
    // One of the pagination's values kept per system and staff.
    double systemStaffValue(const BcArray<double> MnPagination::*values, int firstMeasureOfSystem,
                            int staff) const;
    // Fills in the drops of the paginated system that the pass left
    // unmeasured.
    void measureDropsOfSystem(int system) const;
    // The measured room if it has the shape of one; null otherwise.
    const BcArray<double>* validRoom(const BcArray<double>* measured) const;

    GePoint2d sheetPosition;
    MnScore* sheetScore = nullptr;
    BcArray<MnCredit*> credits;
    MnPageNumber* pageNumberStyle;
    MnText* pageNumberScratch;
    BcArray<MnPageLayout*> pageLayouts;
    int sheetPresentation = PagesInRows;
    int sheetPagesPerRow = 5;
    bool firstPageRight = false;
    int sheetCurrentPage = 0;
    double sheetTurnAngle = 0.0;
    int sheetPaperWidth = 210;
    int sheetPaperHeight = 297;
    int sheetLandscape = 0;
    int sheetPaperColor;
    int marginLeft = 10;
    int marginRight = 10;
    int marginTop = 16;
    int marginBottom = 16;
    bool linkRightToLeft = true;
    bool linkBottomToTop = true;
    bool linkTopToRight = false;
    bool mirrorMargins = true;
    double sheetSystemSpacing = 20.0;

    // The pagination of the current MnCache scope, kept with what it read
    // for the next pass to compare (MnPagination.h).
    mutable int paginationStamp = 0;
    mutable MnPagination paginated;
    // Per first measure: the fitted system, valid in the MnCache scope of
    // its stamp.
    mutable BcArray<int> fitStamps;
    mutable BcArray<int> fitCounts;
    mutable BcArray<double> fitStretches;
    struct MeasuredRoom
    {
        struct Kept
        {
            bool measured = false;
            MnLayoutKey key;
            BcArray<double> room;
        };
        // The scope in which it was last found current.
        int stamp = 0;
        // The measurement in use, and the one before it: an undo puts back
        // the measures whose room was measured before the edit.
        int current = 0;
        Kept kept[2];
    };
    // Per first measure of a system.
    mutable std::unordered_map<int, MeasuredRoom> measuredRooms;
    // The title block's floor, under the key of what it was measured from.
    mutable MnLayoutKey titleFloorKey;
    mutable bool titleFloorKept = false;
    mutable bool titleFloorFound = false;
    mutable double titleFloorY = 0.0;
};

struct MnSheetMusic::KeptLayouts
{
    // Whether the sheet owned a score whose layouts are in columns.
    bool hasColumns = false;
    MnKeptColumns columns;
    MnPagination paginated;
    std::unordered_map<int, MeasuredRoom> measuredRooms;
};
