#pragma once

#include "foundation/GeBox2d.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "tests/common/RecordingRenderer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// What a recorded page puts on paper, as boxes in world units: every quad,
// glyph mesh, ellipse, curve and text drawn in a dark colour (the paper,
// its shadows and page frames are light), each with the call it comes from.
// The collision tests compare the boxes of the lyric syllables with them.

struct InkBox
{
    GeBox2d box;
    const RecordingRenderer::Call* call = nullptr;
};

inline GeBox2d transformedBox(const RecordingRenderer::Call& call, double left, double bottom, double right,
                              double top)
{
    const GePoint2d corners[] = {call.transform.transform(GePoint2d(left, bottom)),
                                 call.transform.transform(GePoint2d(right, bottom)),
                                 call.transform.transform(GePoint2d(left, top)),
                                 call.transform.transform(GePoint2d(right, top))};
    GeBox2d box(corners[0], corners[0]);
    for (const GePoint2d& corner : corners) {
        box.a.x = std::min(box.a.x, corner.x);
        box.a.y = std::min(box.a.y, corner.y);
        box.b.x = std::max(box.b.x, corner.x);
        box.b.y = std::max(box.b.y, corner.y);
    }
    return box;
}

// The box of one drawing call before its transform; false for calls that
// put no ink down.
inline bool localInkBox(RecordingRenderer& renderer, const RecordingRenderer::Call& call, double& left,
                        double& bottom, double& right, double& top)
{
    const std::vector<double>& a = call.args;
    auto spanOf = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        left = *std::min_element(xs.begin(), xs.end());
        right = *std::max_element(xs.begin(), xs.end());
        bottom = *std::min_element(ys.begin(), ys.end());
        top = *std::max_element(ys.begin(), ys.end());
    };
    if (call.name == "fillQuad" || call.name == "fillTexturedQuad") {
        spanOf({a[0], a[2], a[4], a[6]}, {a[1], a[3], a[5], a[7]});
        return true;
    }
    if (call.name == "fillQuad3d") {
        spanOf({a[0], a[3], a[6], a[9]}, {a[1], a[4], a[7], a[10]});
        return true;
    }
    if (call.name == "fillMesh" && call.vertices) {
        const int count = int(a[0]);
        if (count <= 0)
            return false;
        std::vector<double> xs, ys;
        for (int i = 0; i < count; ++i) {
            xs.push_back(a[2] + a[4] * call.vertices[2 * i]);
            ys.push_back(a[3] + a[5] * call.vertices[2 * i + 1]);
        }
        spanOf(xs, ys);
        return true;
    }
    if (call.name == "fillEllipse") {
        const double r = std::max(std::abs(a[2]), std::abs(a[3]));
        spanOf({a[0] - r, a[0] + r}, {a[1] - r, a[1] + r});
        return true;
    }
    if (call.name == "strokeCurve" && a.size() >= 4) {
        std::vector<double> xs, ys;
        for (size_t i = 2; i + 1 < a.size(); i += 2) {
            xs.push_back(a[i]);
            ys.push_back(a[i + 1]);
        }
        spanOf(xs, ys);
        const double half = std::max(a[0], a[1]) / 2;
        left -= half;
        right += half;
        bottom -= half;
        top += half;
        return true;
    }
    if (call.name == "strokeArc") {
        spanOf({a[0], a[2]}, {a[1], a[3]});
        return true;
    }
    if (call.name == "drawText") {
        // The measurement is recorded too and may move the call list, so
        // nothing of the call is read through it afterwards.
        const BcString text = call.text;
        const double x = a[0], y = a[1], size = a[2];
        const int font = int(a[3]);
        const bool underline = a[4] != 0;
        double bx = 0, by = 0, w = 0, h = 0;
        if (!renderer.measureText(text, size, font, underline, &bx, &by, &w, &h))
            return false;
        left = x + bx;
        right = x + bx + w;
        bottom = y + by;
        top = y + by + h;
        return true;
    }
    return false;
}

inline bool isDark(const RecordingRenderer::Call& call)
{
    return call.color[3] > 0 && call.color[0] + call.color[1] + call.color[2] < 3 * 128;
}

// Measuring a text records a call of its own, so the calls are walked by
// index up to the count drawn, and each box is tied to its call only once
// every measurement has been made and the list can no longer move.
inline std::vector<InkBox> inkBoxes(RecordingRenderer& renderer)
{
    std::vector<std::pair<GeBox2d, size_t>> found;
    const size_t drawn = renderer.calls.size();
    for (size_t index = 0; index < drawn; ++index) {
        double left = 0, bottom = 0, right = 0, top = 0;
        if (!isDark(renderer.calls[index]) ||
            !localInkBox(renderer, renderer.calls[index], left, bottom, right, top))
            continue;
        found.emplace_back(transformedBox(renderer.calls[index], left, bottom, right, top), index);
    }
    std::vector<InkBox> boxes;
    boxes.reserve(found.size());
    for (const auto& [box, index] : found)
        boxes.push_back({box, &renderer.calls[index]});
    return boxes;
}

// A syllable as drawn: its box (the mark of its lyric), its text and its
// lyric.
struct SyllableBox
{
    GeBox2d box;
    BcString text;
    const MnLyric* lyric = nullptr;
};

inline std::vector<SyllableBox> syllableBoxes(const RecordingRenderer& renderer)
{
    std::vector<SyllableBox> syllables;
    for (const RecordingRenderer::Call* mark : renderer.callsNamed("markRect")) {
        if (!mark->element || !mark->element->isKindOf(MnLyric::staticClass()))
            continue;
        const MnLyric* lyric = static_cast<const MnLyric*>(mark->element);
        const int k = mark->pickPath.level(6);
        const std::vector<double>& a = mark->args;
        syllables.push_back({transformedBox(*mark, a[0], a[1] + std::min(a[3], 0.0), a[0] + a[2],
                                            a[1] + std::max(a[3], 0.0)),
                             k >= 0 && k < lyric->syllableCount() ? lyric->syllable(k) : BcString(), lyric});
    }
    return syllables;
}

// The box of a markRect call, on the page.
inline GeBox2d markBox(const RecordingRenderer::Call& mark)
{
    const std::vector<double>& a = mark.args;
    return transformedBox(mark, std::min(a[0], a[0] + a[2]), std::min(a[1], a[1] + a[3]), std::max(a[0], a[0] + a[2]),
                          std::max(a[1], a[1] + a[3]));
}

// The top line of the staff where one of its measures spans the box and
// lies below it: the highest such; -1e9 where none does.
inline double topLineBelow(const RecordingRenderer& page, const MnStaff* staff, const GeBox2d& box)
{
    double found = -1e9;
    for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
        if (!call->element || !call->element->isKindOf(MnMeasure::staticClass()) ||
            static_cast<MnMeasure*>(call->element)->staff() != staff)
            continue;
        const GeBox2d measure = markBox(*call);
        if (measure.b.x <= box.a.x || measure.a.x >= box.b.x || measure.b.y >= box.b.y)
            continue;
        found = std::max(found, measure.b.y);
    }
    return found;
}

// The bottom line of the staff where one of its measures spans the box and
// lies above it: the lowest such; 1e9 where none does.
inline double bottomLineAbove(const RecordingRenderer& page, const MnStaff* staff, const GeBox2d& box)
{
    double found = 1e9;
    for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
        if (!call->element || !call->element->isKindOf(MnMeasure::staticClass()) ||
            static_cast<MnMeasure*>(call->element)->staff() != staff)
            continue;
        const GeBox2d measure = markBox(*call);
        if (measure.b.x <= box.a.x || measure.a.x >= box.b.x || measure.a.y <= box.a.y)
            continue;
        found = std::min(found, measure.a.y);
    }
    return found;
}

// Whether two boxes share more than a sliver (tolerance in world units).
inline bool overlaps(const GeBox2d& a, const GeBox2d& b, double tolerance)
{
    return a.a.x + tolerance < b.b.x && b.a.x + tolerance < a.b.x && a.a.y + tolerance < b.b.y &&
           b.a.y + tolerance < a.b.y;
}

// One line per syllable that overlaps ink other than its own text: the
// syllable and what it meets.
inline std::vector<std::string> syllableCollisions(RecordingRenderer& renderer, double tolerance)
{
    std::vector<std::string> found;
    const std::vector<InkBox> ink = inkBoxes(renderer);
    for (const SyllableBox& syllable : syllableBoxes(renderer)) {
        for (const InkBox& piece : ink) {
            // The syllable's own letters.
            if (piece.call->name == "drawText" && piece.call->text == syllable.text &&
                overlaps(piece.box, syllable.box, -0.01) &&
                std::abs(piece.box.a.x - syllable.box.a.x) < 0.01)
                continue;
            if (!overlaps(piece.box, syllable.box, tolerance))
                continue;
            std::string what = piece.call->name;
            if (piece.call->name == "drawText")
                what += " \"" + std::string(piece.call->text.toNarrow(BcString::utf8CodePage)) + "\"";
            found.push_back("\"" + std::string(syllable.text.toNarrow(BcString::utf8CodePage)) + "\" at (" +
                            std::to_string(syllable.box.a.x) + ", " + std::to_string(syllable.box.a.y) + ") meets " +
                            what + " (" + std::to_string(piece.box.a.x) + ", " + std::to_string(piece.box.a.y) +
                            ")-(" + std::to_string(piece.box.b.x) + ", " + std::to_string(piece.box.b.y) + ")");
        }
    }
    return found;
}
