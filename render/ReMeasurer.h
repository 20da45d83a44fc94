#pragma once

#include "model/MnMeasurer.h"

// The model's measurer: lays a text or a score's labels out through the
// composers onto a measuring picker and keeps what the marks cover.
class ReMeasurer : public MnMeasurer
{
public:
    ~ReMeasurer() override;

    GeBox2d textExtents(const MnText& text) const override;
    double labelsLeftmostX(const MnScore& score, bool abbreviated) const override;
    // The width of the text's box as every back end measures it.
    double textWidth(const BcString& text, int font, double size, bool underline) const override;
    // Laid out by the measure pass's rules over every measure of the staff.
    double lowestInk(const MnStaff& staff) const override;
    void lowestInkOfEach(const MnStaff& staff, int firstMeasure, int measureCount, double* lowest) const override;
    bool textHeights(const BcString& text, int font, double size, bool underline, double& top,
                     double& bottom) const override;
    // Laid out by the score composer on a renderer that draws nothing, each
    // measure for its ink alone, leaving out whatever leaves no ink.
    bool systemRoom(const MnScore& score, int firstMeasure, int measureCount, double stretch,
                    BcArray<double>& room) const override;
    // The same room from the whole composition of the system, every
    // drawing call made on a picker that sees nothing: what systemRoom must
    // always equal.
    static bool composedSystemRoom(const MnScore& score, int firstMeasure, int measureCount, double stretch,
                                   BcArray<double>& room);
};
