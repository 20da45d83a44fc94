#pragma once

#include "foundation/BcString.h"
#include "foundation/GePoint2d.h"
#include "render/ReBeam.h"
#include "render/ReLine.h"
#include "render/ReSlur.h"
#include "render/ReStaffInk.h"
#include "render/ReTablature.h"
#include "render/ReTuplet.h"

#include <memory>
#include <vector>

class MnScore;
class MnStaff;
class MnTablature;
class ReSystem;

// The working state of one call of ReSystem::composeScore: the geometry of
// the system, computed once, and the sub-composers and scratch arrays that
// its passes share. It lives on that call's stack.
struct ReScorePass
{
    ReScorePass(ReSystem* system, MnScore* score, int firstMeasure, int measureCount, GePoint2d origin,
                double stretch, int pathIndex);

    // The top line of staff k, and the scale of its part.
    double staffY(int k) const { return origin.y + staffOffset[k]; }
    // v times the largest part scale.
    double scaled(double v) const;
    // Whether the system is off the visible box altogether.
    bool isCulled(ReSystem* system) const;
    // The beams, tuplet, slurs, line composer and the per-voice arrays.
    void buildSubComposers(ReSystem* system);
    ReSlur& slur(int staff, int voice, int grace) { return slurs[4 * staff + 2 * voice + grace]; }
    // The room the system needs for its words, from the ink gathered
    // (MnMeasurer::systemRoom).
    void measureRoom(BcArray<double>& room) const;

    MnScore* score;
    int first;  // the system's first measure
    int count;
    int last;
    GePoint2d origin;
    double stretch;
    int pathIndex;
    bool hideStaves;
    int staffCount;
    MnStaff* staff0;

    int t0 = 0;  // start of the first measure
    int tn = 0;  // start of the measure after the system
    bool endsScore = true;
    double clefColumn = 0.0;
    double timeColumn = 0.0;
    double keyColumn = 0.0;
    double firstChanges = 0.0;  // the key and time changes at a later system's start, drawn in its header
    double headerWidth = 0.0;
    double contentWidth = 0.0;
    double systemEnd = 0.0;
    double courtesyWidth = 0.0;

    std::vector<double> staffOffset;
    // How much further down than its stored place each staff stands for the
    // words of the system (MnSheetMusic::staffDrop).
    std::vector<double> staffDrops;
    // How much further down than its place under the dropped staff each
    // staff's tablature stands for the staff's words
    // (MnSheetMusic::tablatureDrop).
    std::vector<double> tablatureDrops;
    // The drop of the last staff and its tablature: the system is that much
    // taller.
    double grownHeight() const { return staffDrops.empty() ? 0.0 : staffDrops.back() + tablatureDrops.back(); }
    // The top string of staff k's tablature, for the staff's top line at
    // staffTop.
    double tablatureTop(int k, double staffTop, const MnTablature* tablature) const;
    // The lowest line staff k draws, below its top line in the units of the
    // system: its bottom line, or its tablature's bottom string with the
    // frets on it.
    double lowestLine(int k) const;
    std::vector<double> partScale;

    std::unique_ptr<ReTablature[]> tablatures;
    std::unique_ptr<ReBeam> beam;
    std::unique_ptr<ReBeam> graceBeam;
    std::unique_ptr<ReTuplet> tuplet;
    std::unique_ptr<ReSlur[]> slurs;
    std::unique_ptr<ReLine> line;
    // What the chords, rests, ties, tuplets and line elements of each staff
    // cover: the lyric rows stand clear of it.
    std::unique_ptr<ReStaffInk> ink;
    // The slurs of each staff alone: where neither of two staves sings,
    // only they move the lower staff down.
    std::unique_ptr<ReStaffInk> curves;
    // The line elements of each staff alone (dynamics, hairpins, pedals,
    // octave lines): where neither of two staves sings, they keep the
    // other staff's music clear of them as the slurs do.
    std::unique_ptr<ReStaffInk> marks;
    // Per staff: whether a line element of it reaches into this system.
    std::vector<char> marked;
    // Per staff: whether a slur of its chords may be drawn in this system.
    std::vector<char> slurred;
    // Per staff: its ink is wanted also where its measures are out of view,
    // for a lyric row that keeps one height along the system.
    std::vector<char> inkWanted;
    // Per staff: whether words are sung on it in this system.
    std::vector<char> sings;
    // Per staff: whether a note of the system lies far under it
    // (MnStaff::reachesBelow) or far over it (MnStaff::reachesAbove): its
    // music and the next staff's, or the one before's, are kept apart
    // whole.
    std::vector<char> reaches;
    // Whether staff k's music and staff k + 1's may meet in this system.
    bool notesMayMeet(int k) const;
    // Per staff: where words are sung under it in this system, which its
    // barlines then leave uncrossed: under its own notation, over the next
    // staff, or both.
    static constexpr char wordsUnderStaff = 1;
    static constexpr char wordsOverNextStaff = 2;
    std::vector<char> wordsUnder;
    std::vector<double> lastX;  // per staff and voice: where a tie into the next chord starts
    std::vector<int> lastStem;
    std::vector<char> headerSelected;
    // For marks only: whether the tuplet number measured last, in this
    // text, font, size and underline, measures (a tuplet is marked by its
    // number where it does). Most numbers of a score are alike.
    struct TupletNumber
    {
        BcString text;
        double size = 0.0;
        int font = -1;
        bool underline = false;
        bool measures = false;
    } tupletNumber;
};

#include "render/ReSystem.h"

// One staff of one measure column while the measure pass composes it.
struct ReSystem::MeasureStaff
{
    MnMeasure* measure = nullptr;
    int measureIndex = 0;
    int staffIndex = 0;
    const BcArray<int>* onsets = nullptr;
    const BcArray<double>* xs = nullptr;
    double width = 0.0;  // Y: the measure's width, less the first measure's changes
    double cx = 0.0;     // where the measure starts
    double cy = 0.0;     // the staff's top line
    double s = 1.0;      // the part's scale
    double endX = 0.0;   // gp: x of a chord at the measure's end, from cx
    bool isFirst = false;
    bool isLast = false;
    // Out of view: the chords and their slurs are laid out for their ink
    // only, on a renderer that draws nothing, and hand nothing to the
    // tablature or the note preview.
    bool inkOnly = false;
};
