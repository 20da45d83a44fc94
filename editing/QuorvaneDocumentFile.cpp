// The score file and the works block of QuorvaneDocument.
#include "editing/QuorvaneDocument.h"

#include "editing/EdContext.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnColumnLayout.h"
#include "model/MnElement.h"
#include "model/MnLimits.h"
#include "model/MnLyric.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnWork.h"

#include <algorithm>
#include <cmath>
#include <vector>

// String 10066: the file was saved with a newer version.
static const unsigned int newerVersionMessage = 10066;

// Eight ints per folded browser item.
static const int pathBytes = EdPath::valueCount * 4;

bool QuorvaneDocument::writeWorks(BcMemoryFiler& filer) const
{
    bool ok = filer.writeInt(workList.count());
    for (int i = 0; i < workList.count() && ok; ++i) {
        MnElement* work = workList[i];
        if (i > 0)
            filer.writeBool(work->isKindOf(MnSheetMusic::staticClass()));
        ok = work->write(filer);
        filer.writeInt(drawingOrder.indexOf(work));
    }
    filer.writeInt(mainIndex);
    filer.writeInt(collapsedPaths.count());
    for (int i = 0; i < collapsedPaths.count(); ++i) {
        for (int value : collapsedPaths[i].values)
            filer.writeInt(value);
    }
    return ok && filer.isOk();
}

static int bytesLeft(BcMemoryFiler& filer)
{
    return filer.bytes().count() - filer.position();
}

namespace {

// The layouts one work kept, taken out of it for the work read in its
// place: an undo step usually differs from the model it replaces in a few
// measures, and the layouts of the others still hold. Every kept layout
// stays under the key of what it was made from.
struct HeldLayouts
{
    bool sheet = false;
    bool score = false;
    MnSheetMusic::KeptLayouts sheetLayouts;
    MnKeptColumns columns;
    // Per staff of the work's score, the lowest inks its tablature kept and
    // the split of its lyric lines, with their syllables' widths.
    std::vector<MnTablature::KeptInks> inks;
    std::vector<std::vector<MnLyric::KeptSplit>> splits;
};

// What the staves of a work measured and kept under keys that hold
// whatever objects hold the staves: their tablatures' inks and their lyric
// lines' syllables, with their widths.
void releaseStaffMeasures(const MnElement* work, HeldLayouts& held)
{
    const MnScore* score = MnSheetMusic::scoreOfWork(work);
    if (!score)
        return;
    held.inks.resize(size_t(score->staffCount()));
    held.splits.resize(size_t(score->staffCount()));
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        if (const MnTablature* tablature = staff->tablature())
            tablature->releaseMeasureInks(held.inks[size_t(s)]);
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        std::vector<MnLyric::KeptSplit>& splits = held.splits[size_t(s)];
        splits.resize(size_t(lyrics.count()));
        for (int i = 0; i < lyrics.count(); ++i)
            lyrics[i]->releaseSplit(splits[size_t(i)]);
    }
}

// Staff by staff, to the staff in the same place of the work read; each
// lyric line to the line in its place.
void takeStaffMeasures(HeldLayouts& held, const MnElement* work)
{
    const MnScore* score = MnSheetMusic::scoreOfWork(work);
    if (!score)
        return;
    const int count = std::min(int(held.inks.size()), score->staffCount());
    for (int s = 0; s < count; ++s) {
        const MnStaff* staff = score->staff(s);
        if (MnTablature* tablature = staff->tablature())
            tablature->takeMeasureInks(held.inks[size_t(s)]);
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        const std::vector<MnLyric::KeptSplit>& splits = held.splits[size_t(s)];
        const int lines = std::min(lyrics.count(), int(splits.size()));
        for (int i = 0; i < lines; ++i)
            lyrics[i]->takeWidths(splits[size_t(i)]);
    }
}

void releaseLayouts(const BcArray<MnElement*>& works, std::vector<HeldLayouts>& held)
{
    held.clear();
    held.resize(size_t(works.count()));
    for (int i = 0; i < works.count(); ++i) {
        HeldLayouts& layouts = held[size_t(i)];
        if (works[i]->isKindOf(MnSheetMusic::staticClass())) {
            layouts.sheet = true;
            static_cast<const MnSheetMusic*>(works[i])->releaseLayouts(layouts.sheetLayouts);
        } else if (works[i]->isKindOf(MnScore::staticClass())) {
            layouts.score = true;
            static_cast<const MnScore*>(works[i])->releaseColumnLayouts(layouts.columns);
        }
        releaseStaffMeasures(works[i], layouts);
    }
}

// Work by work, each to the work of its kind read in its place.
void takeLayouts(std::vector<HeldLayouts>& held, const BcArray<MnElement*>& works)
{
    const int count = std::min(int(held.size()), works.count());
    for (int i = 0; i < count; ++i) {
        HeldLayouts& layouts = held[size_t(i)];
        if (layouts.sheet && works[i]->isKindOf(MnSheetMusic::staticClass()))
            static_cast<MnSheetMusic*>(works[i])->takeLayouts(layouts.sheetLayouts);
        else if (layouts.score && works[i]->isKindOf(MnScore::staticClass()))
            static_cast<MnScore*>(works[i])->takeColumnLayouts(layouts.columns);
        takeStaffMeasures(layouts, works[i]);
    }
}

// The lines' splits held, in the order the works read their lines.
std::vector<MnLyric::KeptSplit*> offeredSplits(std::vector<HeldLayouts>& held)
{
    std::vector<MnLyric::KeptSplit*> splits;
    for (HeldLayouts& layouts : held) {
        for (std::vector<MnLyric::KeptSplit>& staff : layouts.splits) {
            for (MnLyric::KeptSplit& line : staff)
                splits.push_back(&line);
        }
    }
    return splits;
}

} // namespace

bool QuorvaneDocument::readWorks(BcMemoryFiler& filer, bool freeFirst)
{
    // The work information comes first, so there is always at least one.
    int count = 0;
    if (!MnElement::readCount(filer, MnMaxRecordCount, count) || count < 1)
        return false;

    // The works read take the memory of those they replace, which touched
    // afresh would cost far more than the reading: the layouts the old works
    // kept are taken out of them first.
    std::vector<HeldLayouts> held;
    if (freeFirst) {
        releaseLayouts(workList, held);
        drawingOrder.removeAll();
        deleteWorks(workList);
    }
    // The lyric lines read take the splits of those they replace, in the
    // order the works were written, instead of splitting their texts again.
    MnLyric::OfferedSplits offered(offeredSplits(held));

    // Everything is read into fresh arrays and checked before the document's
    // own works are touched, so a damaged block leaves the document as it
    // was (without works when they were freed first).
    BcArray<MnElement*> works(8);
    BcArray<int> positions(8);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        MnElement* work = nullptr;
        if (i == 0) {
            work = static_cast<MnElement*>(MnWork::newInstance());
        } else {
            bool isSheet = false;
            if (!filer.readBool(isSheet)) {
                ok = false;
                break;
            }
            if (isSheet)
                work = new MnSheetMusic();
            else
                work = new MnScore();
        }
        works.add(work);
        int position = -1;
        ok = work->read(filer) && filer.readInt(position);
        positions.add(position);
    }

    // Display positions must be a permutation of the works, with the work
    // information first.
    BcArray<MnElement*> order(8);
    if (ok) {
        order.setCapacity(count);
        order.setSize(count);
        for (int i = 0; i < count; ++i)
            order[i] = nullptr;
        for (int i = 0; i < count && ok; ++i) {
            int position = positions[i];
            if (position < 0 || position >= count || order[position] != nullptr ||
                (i == 0) != (position == 0))
                ok = false;
            else
                order[position] = works[i];
        }
    }

    int main = -1;
    if (ok)
        ok = filer.readInt(main) && (main == -1 || (main >= 1 && main < count));

    BcArray<EdPath> folded(8);
    if (ok && filer.version() >= 4) {
        int foldedCount = 0;
        ok = MnElement::readCount(filer, bytesLeft(filer) / pathBytes, foldedCount);
        for (int i = 0; i < foldedCount && ok; ++i) {
            EdPath path;
            for (int& value : path.values)
                ok = ok && filer.readInt(value);
            folded.add(path);
        }
    }
    ok = ok && filer.isOk();

    if (!ok) {
        deleteWorks(works);
        return false;
    }
    if (!freeFirst)
        releaseLayouts(workList, held);
    takeLayouts(held, works);
    BcArray<MnElement*> old = std::move(workList);
    workList = std::move(works);
    drawingOrder = std::move(order);
    mainIndex = main;
    collapsedPaths = std::move(folded);
    deleteWorks(old);
    return true;
}

bool QuorvaneDocument::saveScoreBytes(BcArray<unsigned char>& out)
{
    BcMemoryFiler filer(EdScoreFile::formatVersion);
    if (!writeWorks(filer))
        return false;
    EdScoreFile::Camera camera;
    camera.scrollX = scroll.x;
    camera.scrollY = scroll.y;
    camera.zoom = zoomFactor;
    BcArray<unsigned char> image(1024);
    image.setCapacity(filer.bytes().count() + EdScoreFile::headerSize + EdScoreFile::cameraSize);
    EdScoreFile::compose(filer.bytes().data(), filer.bytes().count(), camera, image);
    out = std::move(image);
    return true;
}

bool QuorvaneDocument::saveScore(const BcString& path)
{
    BcArray<unsigned char> image;
    if (!saveScoreBytes(image))
        return false;
    return EdScoreFile::writeFile(path, image.data(), image.count());
}

bool QuorvaneDocument::loadScoreBytes(const unsigned char* bytes, int size, bool silent)
{
    int version = 0;
    int bodyOffset = 0;
    int bodySize = 0;
    EdScoreFile::Camera camera;
    switch (EdScoreFile::split(bytes, size, version, bodyOffset, bodySize, camera)) {
    case EdScoreFile::opened:
        break;
    case EdScoreFile::newerVersion:
        if (!silent)
            EdContext::current().showInformation(newerVersionMessage);
        return false;
    case EdScoreFile::notScoreFile:
    case EdScoreFile::truncated:
        return false;
    }

    BcMemoryFiler filer(version);
    filer.bytes().assign(bytes + bodyOffset, bodySize);
    if (!readWorks(filer))
        return false;

    // The view divides by the zoom: a damaged camera falls back to the
    // camera of a new document rather than failing the whole open.
    EdScoreFile::Camera fallback;
    if (!std::isfinite(camera.scrollX) || !std::isfinite(camera.scrollY)) {
        camera.scrollX = fallback.scrollX;
        camera.scrollY = fallback.scrollY;
    }
    if (!std::isfinite(camera.zoom) || camera.zoom <= 0.0)
        camera.zoom = fallback.zoom;
    setCamera(GePoint2d(camera.scrollX, camera.scrollY), camera.zoom);
    return true;
}

bool QuorvaneDocument::loadScore(const BcString& path, bool silent)
{
    BcArray<unsigned char> image;
    if (!EdScoreFile::readFile(path, image))
        return false;
    return loadScoreBytes(image.data(), image.count(), silent);
}
