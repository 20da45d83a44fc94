#include "render/ReMeasurer.h"

#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnText.h"
#include "render/ReFontMetrics.h"
#include "render/RePicker.h"
#include "render/RePartExtents.h"
#include "render/ReStaffDepth.h"
#include "render/ReSystem.h"
#include "render/ReTextExtents.h"

ReMeasurer::~ReMeasurer() = default;

GeBox2d ReMeasurer::textExtents(const MnText& text) const
{
    // The box is the union of what the text composer marks while it lays the
    // text out through a measuring picker. The composer only reads the text;
    // the marks take a modifiable element and ignore it here.
    MnCache cache;
    ReTextExtents measure;
    ReSystem composer(&measure);
    MnText* self = const_cast<MnText*>(&text);
    composer.composeText(self, GePoint2d(0.0, 0.0), self);
    return measure.box;
}

double ReMeasurer::labelsLeftmostX(const MnScore& score, bool abbreviated) const
{
    MnCache cache;
    RePartExtents measure;
    ReSystem composer(&measure);
    // Only how far left the labels reach counts: a label's height moves it
    // up or down alone. A group's label still places itself against the
    // labels inside the group at their heights (groupLabelShift).
    composer.labelsAcrossOnly = true;
    // The composer fills the parts' scratch labels; the score itself only
    // supplies what it reads.
    MnScore* self = const_cast<MnScore*>(&score);
    composer.composePartNames(self, -1, 0, score.staffCount(), GePoint2d(0.0, 0.0), 0.0, abbreviated);
    return measure.leftmostX;
}

double ReMeasurer::textWidth(const BcString& text, int font, double size, bool underline) const
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    if (!measureTextExtent(text, size, font, underline, &x, &y, &width, &height))
        return 0.0;
    return width;
}

double ReMeasurer::lowestInk(const MnStaff& staff) const
{
    MnCache cache;
    return ReStaffDepth::lowest(&staff, 0, staff.measureCount());
}

void ReMeasurer::lowestInkOfEach(const MnStaff& staff, int firstMeasure, int measureCount, double* lowest) const
{
    MnCache cache;
    ReStaffDepth::lowestOfEach(&staff, firstMeasure, measureCount, lowest);
}

bool ReMeasurer::textHeights(const BcString& text, int font, double size, bool underline, double& top,
                             double& bottom) const
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    if (!measureTextExtent(text, size, font, underline, &x, &y, &width, &height))
        return false;
    top = y;
    bottom = y + height;
    return true;
}

namespace {

// Draws nothing and sees no measure, so that the score composer lays out
// every measure for its ink, with every drawing call it would make: what
// the measurement is checked against.
class RoomMeasure : public RePicker
{
public:
    RoomMeasure() { setPickPoint(GePoint2d(-1e300, -1e300)); }
    bool isVisibleX(double, double, double) override { return false; }
};

// Draws nothing, marks nothing, sees nothing and keeps no transforms: what
// the composers hand it never decides any ink. Texts measure as by default.
class RoomInk : public ReRenderer
{
public:
    bool begin(QuorvaneDocument*, double, double, double, double) override { return false; }
    void end(double, double) override {}
    bool isVisibleX(double, double, double) override { return false; }
    bool isVisible(double, double, double, double, double) override { return false; }
    void pushScale(double, double, double) override {}
    void pushYRotation(double, double) override {}
    void popTransform() override {}
    void setColor(int, int, int, int) override {}
    void fillQuad(double, double, double, double, double, double, double, double) override {}
    void fillMesh(const double*, int, const int*, int, double, double, double, double) override {}
    void fillEllipse(double, double, double, double, double, int) override {}
    void strokeCurve(const GeSpline2d*, double, double) override {}
    void strokeArc(double, double, double, double, double, double, double) override {}
    void drawDashedRect(double, double, double, double) override {}
    void drawText(const BcString&, double, double, double, int, bool) override {}
    void setClip(bool, double) override {}
};

// The room of the system as the score composer measures it on the renderer,
// leaving out what leaves no ink when inkOnly.
bool measureRoomThrough(ReRenderer* renderer, bool inkOnly, const MnScore& score, int firstMeasure, int measureCount,
                        double stretch, BcArray<double>& room)
{
    if (score.staffCount() == 0)
        return false;
    MnCache cache;
    ReSystem composer(renderer);
    BcArray<double> measured;
    composer.measuredRoom = &measured;
    composer.roomInkOnly = inkOnly;
    // The composer only reads the score.
    composer.composeScore(const_cast<MnScore*>(&score), firstMeasure, measureCount, GePoint2d(0.0, 0.0), stretch,
                          -1);
    if (measured.count() != 2 * score.staffCount() + 1)
        return false;
    room = measured;
    return true;
}

}

bool ReMeasurer::systemRoom(const MnScore& score, int firstMeasure, int measureCount, double stretch,
                            BcArray<double>& room) const
{
    RoomInk nothing;
    return measureRoomThrough(&nothing, true, score, firstMeasure, measureCount, stretch, room);
}

bool ReMeasurer::composedSystemRoom(const MnScore& score, int firstMeasure, int measureCount, double stretch,
                                    BcArray<double>& room)
{
    RoomMeasure nothing;
    return measureRoomThrough(&nothing, false, score, firstMeasure, measureCount, stretch, room);
}
