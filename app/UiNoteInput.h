#pragma once

class EdContext;

// The note-input state follows the selection: selecting chords makes their
// common value the input value, so the next notes go on in the same rhythm,
// and the view's note-entry cursor stays where the selection still covers
// it, else moves to the end of its staff.
class UiNoteInput
{
public:
    // After every committed change of a selection; works on the active
    // view's selection.
    static void selectionChanged(EdContext& context);

    // The tempo box shows the starting tempo of the score that Play would
    // start (the cursor's, else the selection's, else the main score),
    // clamped to the box's range: whenever that score or its first tempo
    // mark changes, and whenever a score or sheet music is selected. What
    // the user typed into the box stays until then. Nothing changes while
    // the player plays.
    static void followScoreTempo(EdContext& context);
    // The box follows the next score it meets, even one it showed before.
    static void forgetShownTempo();

    // The six dotted values the program knows (dotted sixty-fourth to dotted
    // half); any other duration, a dotted whole included, stands for itself.
    static bool isDotted(int duration);
    // Two thirds of a dotted value; any other value as it is.
    static int undotted(int duration);

    // The tempo box's text read as the toolbar does: leading blanks and a
    // sign allowed, digits up to the first other character, none as 0;
    // held in 40..208.
    static int tempoOfText(const char* text);
    static int clampTempo(int beatsPerMinute);
    static constexpr int slowestTempo = 40;
    static constexpr int fastestTempo = 208;
    static constexpr int tempoWithoutBox = 80;
};

// The toolbar's tempo box, which the toolbar puts in when it is made.
class UiTempoBox
{
public:
    virtual ~UiTempoBox();
    virtual const char* text() const = 0;
    virtual void setText(const char* text) = 0;
};
