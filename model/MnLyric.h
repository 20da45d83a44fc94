#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcString.h"
#include "model/MnText.h"

#include <cstddef>
#include <vector>

class MnChord;
class MnLyricIterator;
class MnStaff;

// One line of sung text under (or over) a staff, sung by one voice of the
// staff from a start time on. The text is split into syllables, each with
// its offset in the text and the separator that follows it (blank, '-' or
// U+00B7); the split always describes the current text. Each syllable takes
// one chord with notes of the voice, with the chords tied on from it.
class MnLyric : public MnText
{
    BC_DECLARE_CLASS(MnLyric)
public:
    // The pass-through number is kept in four bits.
    static constexpr int maxPassThrough = 15;

    // A new lyric line stands at (0, newLineOffset) with text size 10 and
    // pass-through 1.
    static constexpr double newLineOffset = -12.0;
    explicit MnLyric(MnStaff* staff = nullptr);
    ~MnLyric() override = default;

    MnElement* parent() const override;
    // The text record, then the start and one byte of pass-through x 16 + voice.
    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    double width() const override;
    // Only the vertical position follows the point, kept between 2 and 20
    // steps clear of the notes of the first chord on the side it lies.
    bool moveTo(const GePoint2d& point) override;
    // The offset of the staff's middle line, in steps from its top line.
    static constexpr double staffMiddleLine = -4.0;
    // Whether the words sing under their staff: the line's offset lies at
    // or under the staff's middle line. The others sing over it.
    bool singsUnderStaff() const { return position().y <= staffMiddleLine; }
    // Guide lines at the other lyric lines of the staff in the system of a
    // lyric path.
    bool addGuideLines(BcArray<EdGuideLine*>& lines, const EdPath* path) override;
    // The staff's page position (in the system a lyric path names), plus
    // the point at the score's and the part's scale.
    GePoint2d toPageCoordinates(const GePoint2d& point, const EdPath* path) const override;
    // An empty text is refused (false, nothing changes); any other text is
    // stored and split into syllables again.
    bool setText(const BcString& text) override;
    // setText of the text with more after it; only the syllables from the
    // last one on are split again, so that a line made syllable by syllable
    // costs what its syllables cost.
    void appendText(const BcString& more);

    MnStaff* staff() const { return lyricStaff; }
    void setStaff(MnStaff* staff) { lyricStaff = staff; }

    int syllableCount() const { return syllables.count(); }
    // Indices below syllableCount().
    BcString syllable(int index) const;
    int syllableStart(int index) const { return syllables[index].start; }
    // The units of the syllable's text from syllableStart on.
    int syllableLength(int index) const { return syllables[index].length; }
    char16_t separator(int index) const { return syllables[index].separator; }
    // The width of the syllable in the line's font, size and underline, as
    // the installed measurer lays it out; 0 for an index out of range.
    double syllableWidth(int index) const;
    // syllableWidth for a walk over many syllables of the line: the style
    // and the measurer are checked once (keepWidthsCurrent), and each
    // syllable then asks keptSyllableWidth while nothing changes them.
    void keepWidthsCurrent() const;
    double keptSyllableWidth(int index) const;
    // The split and the widths hold for the same text in the same style,
    // whatever line object holds it: a whole-works undo reads every lyric
    // line anew. The line going gives up its text, its syllables and their
    // widths; the line read in its place takes them only for the same text,
    // either as it reads (OfferedSplits), without splitting the text again,
    // or after it was read (takeWidths), the widths alone.
    struct KeptSplit;
    class OfferedSplits;
    void releaseSplit(KeptSplit& kept);
    void takeWidths(const KeptSplit& kept) const;

    // Ticks from the staff's start: the onset of the first syllable's chord.
    int start() const { return lyricStart; }
    // False, with nothing changed, for a time outside 0..MnMaxStaffTicks.
    bool setStart(int time);
    int voice() const { return lyricVoice; }
    // False, with nothing changed, for a voice the measures do not have.
    bool setVoice(int voice);
    // The number of the pass of a repeat the line is sung in (MusicXML's
    // lyric number).
    int passThrough() const { return lyricPassThrough; }
    // False, with nothing changed, for a value outside 0..15.
    bool setPassThrough(int passThrough);

    // The chord of the first syllable: the first chord of the voice that is
    // not a grace chord and starts at the start; null when there is none.
    MnChord* firstChord() const;
    // Ticks from the start to the end of the last syllable's chords; 0
    // without syllables or first chord. Cached within an MnCache scope, and
    // in later ones while the staff's syllables are current
    // (MnStaff::syllablesCurrent).
    int duration() const;
    // Whether duration answers from what it kept rather than by a walk.
    bool keepsDuration() const;
    // What duration answers for a walk whose last end chord is last.
    int durationThrough(const MnChord* last) const;
    // Keeps the duration for the current MnCache scope from a walk of every
    // syllable made elsewhere: last is the walk's last end chord, null when
    // it found no syllable.
    void keepDuration(const MnChord* last) const;
    // The same for the walk of the scope with the stamp, which a later scope
    // amends (MnStaff::unsettleSyllablesIn).
    void keepDuration(const MnChord* last, int stamp) const;
    // The staff's walk of the syllables (MnStaff::measureSyllables) keeps
    // where it stood at the first syllable of each measure, for later walks
    // to start from instead of the line's beginning; the points hold while
    // the staff's syllables do (MnStaff::syllablesCurrent).
    void keepWalkPoint(const MnLyricIterator& walk) const;
    // Before such a walk: no point kept in the current scope yet.
    void forgetWalkPoints() const;
    // Puts the walk at the last kept point whose syllable starts at or
    // before the time (ticks from the staff's start), as a walk from the
    // beginning would stand there; false, with the walk untouched, when no
    // point holds.
    bool resumeWalkAt(int time, MnLyricIterator& walk) const;
    // The same for a caller that found the staff's walk standing
    // (MnStaff::syllableWalkStands): false unless the points are this
    // walk's, whatever the scope.
    bool resumeStandingWalkAt(int time, MnLyricIterator& walk) const;
    // For the staff's amends of its walk: whether the kept points are those
    // of the walk of the scope with the stamp; the same resumption, without
    // a look at whether the walk holds; and the points kept at the time
    // from..to - 1 replaced by the walk's place, or by none.
    bool keptWalkPointsHold(int stamp) const { return walkPointsStamp == stamp; }
    bool resumeKeptWalk(int time, MnLyricIterator& walk) const;
    // The kept points as resumeWalkAt reads them, in time order: where the
    // walk stood at the first syllable of each measure. None when the kept
    // walk does not hold.
    struct KeptPoint
    {
        int time;
        int syllable;
        const MnChord* start;
    };
    void appendKeptPoints(std::vector<KeptPoint>& points) const;
    void replaceWalkPoints(int from, int to, const MnLyricIterator* walk) const;
    // Cuts the syllables whose chords start ticks or more after the start
    // (all of them for ticks of 0 or less); false when none does.
    bool truncate(int ticks);
    // The text from syllable count on; false unless syllables remain.
    bool removeLeadingSyllables(int count);
    // After measures or chords changed under the line: the start moves to
    // the first chord of the voice that sounds past it.
    void reanchor();

protected:
    // A lyric line's changes count among those of the staff's lines.
    void textChanged() override;

private:
    // One syllable: where it lies in the line's text, the separator after
    // it, and its width in the line's style (-1 until measured).
    struct Syllable
    {
        mutable double width = -1.0;
        int start = 0;
        int length = 0;
        char16_t separator = u' ';
    };

    void splitSyllables();
    // Takes the syllables of the next split offered on this thread when it
    // was kept for the same text; false when none was.
    bool takeOfferedSplit();
    // The split of the text from the start of syllable from on, the
    // syllables before it kept.
    void splitSyllablesFrom(int from);

    // Where a walk of the syllables stood: the start time of its syllable.
    struct WalkPoint
    {
        int time;
        int syllable;
        MnChord* start;
        MnChord* end;
    };

    // A score holds lyrics by the thousand: the syllables are one array of
    // plain values, made at their number, that points into the text, and
    // the small members sit in the text's last bytes.
    unsigned char lyricVoice = 0;       // 0..MnMeasure::voiceCount - 1
    unsigned char lyricPassThrough = 1; // 0..maxPassThrough
    mutable signed char widthsFont = -1;
    mutable bool widthsUnderline = false;
    int lyricStart = 0;
    mutable int durationStamp = 0;
    mutable int durationCached = 0;
    // What the syllables' widths were measured with.
    mutable unsigned int widthsMeasurer = 0;
    mutable double widthsSize = 0.0;
    BcArray<Syllable> syllables;
    MnStaff* lyricStaff;
    mutable BcArray<WalkPoint> walkPoints;
    mutable int walkPointsStamp = 0;
};

struct MnLyric::KeptSplit
{
    BcString text;
    BcArray<Syllable> syllables;
    // What the widths were measured with; a font of -1 for none measured.
    signed char font = -1;
    bool underline = false;
    unsigned int measurer = 0;
    double size = 0.0;
};

// While one lives on a thread, the lyric lines read there take the splits
// offered, in order, one per line read: a line whose text is the one kept
// takes its syllables and their widths instead of splitting the text.
// The splits are the lines' going, in the order the works write their
// lines, so that each line read meets the one it replaces.
class MnLyric::OfferedSplits
{
public:
    explicit OfferedSplits(std::vector<KeptSplit*> splits);
    ~OfferedSplits();
    OfferedSplits(const OfferedSplits&) = delete;
    OfferedSplits& operator=(const OfferedSplits&) = delete;

private:
    friend class MnLyric;
    std::vector<KeptSplit*> offered;
    std::size_t next = 0;
    OfferedSplits* outer;
    static constinit inline thread_local OfferedSplits* current = nullptr;
};
