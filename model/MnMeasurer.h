#pragma once

#include "foundation/GeBox2d.h"

template <typename T>
class BcArray;
class BcString;
class MnScore;
class MnStaff;
class MnText;

// How the model measures what only the composers can lay out: the box of a
// text, how far left a score's part and group labels reach, and how low the
// notation of a staff reaches. The renderer
// installs its measurer at start-up. Until one is installed every text
// measures as the zero box and the labels reach nowhere, so a model built
// without the renderer places texts at their stored positions unshifted.
class MnMeasurer
{
public:
    virtual ~MnMeasurer();

    // The box of the text laid out at the origin, minimum corner first.
    virtual GeBox2d textExtents(const MnText& text) const;
    // The smallest x (at most 0) that the part and group labels and brackets
    // of the score reach, with the abbreviated names or the full ones.
    virtual double labelsLeftmostX(const MnScore& score, bool abbreviated) const;
    // The width of a line of text in a font (0..11), size and underline.
    virtual double textWidth(const BcString& text, int font, double size, bool underline) const;
    // The lowest point that the staff's notes, ledger lines, stems, beams,
    // articulation marks and rests reach over all its measures, in steps at the part's own scale from the
    // top line (y up); the default answers the bottom line, -8.
    virtual double lowestInk(const MnStaff& staff) const;
    // The same for each of count measures from the first, into lowest[0 ..
    // count).
    virtual void lowestInkOfEach(const MnStaff& staff, int firstMeasure, int measureCount, double* lowest) const;
    // How far a line of text reaches above its baseline (top) and below it
    // (bottom, negative below), in the same units; false, with both left
    // as they were, when it cannot be measured.
    virtual bool textHeights(const BcString& text, int font, double size, bool underline, double& top,
                             double& bottom) const;
    // The room that one system of a sheet (its measures and stretch as the
    // pagination fits them) needs beyond the stored spacings for its words,
    // in the score's unscaled units: per staff but the last, how much
    // further the staff below it stands for the words against its ink; then
    // how far the last staff's ink reaches below its bottom line and the
    // first staff's above its top line; then per staff how much further down
    // its tablature stands, for the staff's ink above it (0 without one)
    // (2 x staff count + 1 values). False, with room untouched, when nothing
    // is measured: the default measures nothing.
    virtual bool systemRoom(const MnScore& score, int firstMeasure, int measureCount, double stretch,
                            BcArray<double>& room) const;

    // The lowest ink of a staff without notation below it.
    static constexpr double bottomLine = -8.0;

    // The installed measurer, or the neutral default; never null.
    static const MnMeasurer& current();
    // Installs a measurer (not owned) and answers the one it replaces (null
    // for the default); null restores the default. The object must outlive
    // its installation.
    static const MnMeasurer* install(const MnMeasurer* measurer);
    // Changes with every installation, so that widths kept from one
    // measurer are not taken for another's.
    static unsigned int generation();
};
