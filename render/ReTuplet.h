#pragma once

#include "foundation/BcArray.h"
#include "foundation/GePoint2d.h"
#include "render/ReComposer.h"

class MnChord;
class MnTuplet;
class ReSystem;

// Draws the number and, where wanted, the bracket of a tuplet on the side of
// its stems, clear of all its chords. The score composer starts a tuplet
// before its first chord is drawn and hands it every chord's drawn place
// and extent; the last chord draws it.
class ReTuplet : public ReComposer
{
    BC_DECLARE_CLASS(ReTuplet)
public:
    explicit ReTuplet(ReSystem* system);
    ~ReTuplet() override;

    void reset();
    // Starts collecting when the chord owns a tuplet that is shown.
    void begin(MnChord* chord);
    // The chords that the tuplet owned by the chord spans from it on: those
    // begin collects, the last of which draws it.
    static int memberCount(const MnChord* chord, const MnTuplet* tuplet);
    // origin: the system origin's x and the staff's y; x from origin.x;
    // lowest and highest in staff steps; beamed: inside a beam group.
    void addChord(GePoint2d origin, double x, int stem, double lowest, double highest, bool beamed);
    // After the chord that drew a tuplet: the times of its chords (from
    // their measure's start) and how far its number and bracket reach from
    // the staff, in staff steps (the top above, the bottom below), so that
    // the lines over the staff stand clear of them. False, once it has
    // answered, until the next tuplet is drawn.
    bool takeDrawnReach(BcArray<int>& times, double* reach);

    ReSystem* system;
    MnTuplet* tuplet = nullptr;
    BcArray<double> xs;
    BcArray<double> lows;
    BcArray<double> highs;
    BcArray<int> stems;
    bool allBeamed = true;
    int index = -1;
    BcArray<int> times;  // per chord, its time in its measure
    // Of the tuplet drawn last, for the ink of its staff: the x its number
    // and bracket span, and the level they start from beside the chords, in
    // staff steps.
    double drawnLeft = 0.0;
    double drawnRight = 0.0;
    double drawnLevel = 0.0;

private:
    BcArray<int> drawnTimes;
    double drawnReach = 0.0;
    bool reachPending = false;

    void draw(GePoint2d origin);
};
