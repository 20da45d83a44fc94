#pragma once

#include "foundation/BcSmallBlocks.h"
#include "model/MnText.h"

class MnChord;

// The number text of a tuplet, owned by the first chord of its run: the run
// is the chords of that chord's voice whose times lie in [first chord's time,
// + span), each carrying the ratio number:normal. Being a text, the number can
// be selected, hidden and styled like other texts.
class MnTuplet : public MnText
{
    BC_DECLARE_CLASS(MnTuplet)
public:
    // A score's tuplets are made anew with its chords by every undo.
    static void* operator new(std::size_t size) { return BcSmallBlocks::take(size); }
    static void operator delete(void* memory, std::size_t size) { BcSmallBlocks::give(memory, size); }

    // The text reads the number, at size 10.
    MnTuplet(MnChord* chord, int span, int number, bool alternative);
    // A tuplet for readRecord to fill, which sets all that it holds.
    explicit MnTuplet(MnChord* chord);
    ~MnTuplet() override = default;

    MnElement* parent() const override;
    // The text record, then span, number with the alternative flag, bracket
    // with the hidden flag, and direction.
    bool read(BcFiler& filer) override;
    // read, for the chord that reads its record: it marks its record
    // changed itself.
    bool readRecord(BcFiler& filer);
    bool write(BcFiler& filer) const override;
    // The composer places the number.
    GePoint2d position() const override;
    double width() const override;
    double height() const override;
    bool moveTo(const GePoint2d& point) override;
    // The text is part of the first chord's record: every change of it
    // lays the text out again, and tells the chord.
    void relayout() override;

    MnChord* chord() const { return owner; }
    // When the tuplet passes to another first chord.
    void setChord(MnChord* chord) { owner = chord; }
    // Length of the run in ticks, a note value (mnIsNoteValue); the setter
    // refuses, with nothing changed, what the reader refuses.
    int span() const { return runSpan; }
    bool setSpan(int span);
    static bool isSpan(int span);
    int number() const { return noteCount; }
    // Stores the number (1..15, the ratio's actual count) and shows it as
    // the text; the chords of the run are the caller's to fit.
    bool assignNumber(int number);
    static bool isNumber(int number);
    // How making the run again came out.
    enum class Refit
    {
        done,
        // Nothing to change, a measure that refuses the new run (a value
        // too short for the number, a span past the bar line), or notes to
        // lift without a clipboard.
        refused,
        // A note of the run would find no place to go back to, or the music
        // after the run would change.
        wouldLoseNotes,
    };
    // Makes the run again over the span with the number: the first chord
    // keeps its notes, the notes of the others are lifted out (MnClipboard)
    // and pasted back from the second chord of the new run; cut, when given,
    // tells whether a value came back shorter. A longer span takes in what
    // it now covers, as a longer value does. Anything but done leaves the
    // staff exactly as it was: the edit is tried on a copy of the staff
    // first.
    Refit refit(int span, int number, bool alternative, bool* cut = nullptr);
    // The run made again with the number over the same span; false, with
    // nothing changed, where refit does not answer done (outcome, when
    // given, says why).
    bool setNumber(int number, bool alternative, Refit* outcome = nullptr);
    // The alternative ratio was chosen for this number.
    bool isAlternative() const { return alternative; }
    void setAlternative(bool on)
    {
        recordChanged();
        alternative = on;
    }
    bool isHidden() const { return hidden; }
    void setHidden(bool isHidden)
    {
        recordChanged();
        hidden = isHidden;
    }
    // 0 automatic, 1 no bracket, 2 bracket; other codes become 0, as the
    // reader reads them.
    int bracket() const { return bracketCode; }
    void setBracket(int bracket);
    // 0 automatic, negative below, positive above; the record keeps a
    // signed byte, so other values are refused.
    int direction() const { return directionCode; }
    bool setDirection(int direction);

private:
    // Every change of what the tuplet's record holds tells its first chord
    // (MnChord::recordChanged).
    void recordChanged();

    MnChord* owner;
    int runSpan = 0;
    int noteCount = 0;
    bool alternative = false;
    bool hidden = false;
    int bracketCode = 0;
    int directionCode = 0;
};
