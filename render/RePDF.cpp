#include "render/RePDF.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcClassManager.h"
#include "foundation/BcOutputFile.h"
#include "foundation/GeRegion.h"
#include "foundation/GeSpline2d.h"
#include "model/MnCache.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "render/ReExportSheets.h"
#include "render/ReFontMetrics.h"
#include "render/ReShapes.h"

#include <hpdf.h>
#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

BC_IMPLEMENT_CREATABLE_CLASS(RePDF)

// Drawing units are millimetres, PDF units points.
static constexpr double pointsPerUnit = 72.0 / 25.4;

// The fastest level: a page's operators are short, repetitive text, and
// the default level spends several times as long for a tenth less.
static constexpr int pageCompressionLevel = 1;

// The library writes a stream's Filter entry only for the streams it
// compresses itself; a page whose operators come compressed names its
// filter through this hook, which adds to the stream's dictionary.
static HPDF_STATUS namesFlateFilter(HPDF_Dict, HPDF_Stream stream)
{
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

namespace
{
// Gathers what the library writes, most of it a few bytes at a time, into
// pieces for the file.
class PdfFileSink
{
public:
    explicit PdfFileSink(BcOutputFile& file) : file(file) { piece.reserve(pieceSize); }

    static HPDF_STATUS write(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size)
    {
        auto* sink = static_cast<PdfFileSink*>(stream->attr);
        if (sink->piece.size() + size > pieceSize && !sink->flush())
            return HPDF_FILE_IO_ERROR;
        if (size >= pieceSize)
            return sink->file.append(bytes, size) ? HPDF_OK : HPDF_FILE_IO_ERROR;
        sink->piece.insert(sink->piece.end(), bytes, bytes + size);
        return HPDF_OK;
    }

    bool flush()
    {
        const bool ok = piece.empty() || file.append(piece.data(), piece.size());
        piece.clear();
        return ok;
    }

private:
    static constexpr size_t pieceSize = 64 * 1024;

    BcOutputFile& file;
    std::vector<HPDF_BYTE> piece;
};
} // namespace

// A matrix entry with six significant digits at most.
static int matrixPlaces(double value)
{
    const double size = std::fabs(value);
    int places = RePdfContent::scalePlaces;
    if (size > 0 && size < 0.1)
        places = std::min(6 + int(-std::floor(std::log10(size))) - 1, 9);
    return places;
}

RePDF::RePDF()
{
    outputKind = 1;
}

RePDF::~RePDF()
{
    closeDocument();
}

void RePDF::clearCaches()
{
    for (int i = 0; i < meshRegions.count(); ++i)
        delete meshRegions[i];
    meshRegions.removeAll();
    meshKeys.removeAll();
    meshForms.removeAll();
    ellipseForms.clear();
    trueTypeFonts.clear();
    lastTrueTypeFont = nullptr;
    formsWritten = 0;
    pageResourceNames.clear();
    content.clear();
    quads.clear();
}

bool RePDF::openDocument()
{
    closeDocument();
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf)
        return false;
    // Starting a document resets its compression, encoder and information;
    // they are set after it.
    bool ok = HPDF_NewDoc(pdf) == HPDF_OK && HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL) == HPDF_OK
           && HPDF_UseUTFEncodings(pdf) == HPDF_OK && HPDF_SetCurrentEncoder(pdf, "CP1252") == HPDF_OK
           && HPDF_SetInfoAttr(pdf, HPDF_INFO_PRODUCER, "Quorvane") == HPDF_OK;
    if (!ok) {
        HPDF_Free(pdf);
        return false;
    }
    document = pdf;
    page = nullptr;
    pageRefused = false;
    return true;
}

void RePDF::closeDocument()
{
    if (document)
        HPDF_Free(document);
    document = nullptr;
    page = nullptr;
    clearCaches();
}

bool RePDF::addPage(double width, double height)
{
    if (!document)
        return false;
    finishPage();
    page = HPDF_AddPage(document);
    bool ok = page && HPDF_Page_SetWidth(page, HPDF_REAL(width * pointsPerUnit)) == HPDF_OK
           && HPDF_Page_SetHeight(page, HPDF_REAL(height * pointsPerUnit)) == HPDF_OK;
    if (page) {
        // Drawing units are millimetres.
        content.number(pointsPerUnit, RePdfContent::scalePlaces);
        content.number(0);
        content.number(0);
        content.number(pointsPerUnit, RePdfContent::scalePlaces);
        content.number(0);
        content.number(0);
        content.line("cm");
    }
    if (!ok) {
        // The library keeps refusing after an error until it is reset; the
        // other pages still go into the file.
        pageRefused = true;
        HPDF_ResetError(document);
    }
    return ok;
}

void RePDF::finishPage()
{
    if (page) {
        if (!quads.isEmpty()) {
            content.append(quads);
            content.line("f");
        }
        HPDF_PageAttr attributes = static_cast<HPDF_PageAttr>(page->attr);
        if (content.deflate(pageCompressionLevel, packed)) {
            if (HPDF_Stream_Write(attributes->stream, packed.data(), HPDF_UINT(packed.size())) == HPDF_OK) {
                attributes->contents->filter = HPDF_STREAM_FILTER_NONE;
                attributes->contents->write_fn = namesFlateFilter;
            }
        } else {
            HPDF_Stream_Write(attributes->stream, reinterpret_cast<const HPDF_BYTE*>(content.data()),
                              HPDF_UINT(content.size()));
        }
    }
    page = nullptr;
    content.clear();
    quads.clear();
    pageResourceNames.clear();
}

bool RePDF::saveDocument(const BcString& path)
{
    if (!document)
        return false;
    finishPage();
    // The library writes the document into its own stream; one that hands
    // what it is given to the file spares holding a long score's whole PDF
    // in memory. The file is written beside the old one and renamed over it.
    BcOutputFile file;
    if (!file.open(path))
        return false;
    PdfFileSink sink(file);
    HPDF_Stream stream = HPDF_CallbackWriter_New(document->mmgr, PdfFileSink::write, &sink);
    if (!stream)
        return false;
    HPDF_Stream previous = document->stream;
    document->stream = stream;
    const bool saved = HPDF_SaveToStream(document) == HPDF_OK;
    document->stream = previous;
    HPDF_Stream_Free(stream);
    return saved && sink.flush() && file.commit();
}

bool RePDF::exportDocument(const BcString& path, QuorvaneDocument* source)
{
    ReExportSheets sheets(*this, source);
    if (sheets.count() == 0 || !openDocument())
        return false;
    // The piece's title names the file in viewers and libraries; the
    // information strings are written in the document's encoder.
    const MnElement* first = source && source->displayOrder().count() > 0 ? source->displayOrder()[0] : nullptr;
    if (first && first->isKindOf(MnWork::staticClass())) {
        const BcString& title = static_cast<const MnWork*>(first)->title;
        if (!title.isEmpty())
            HPDF_SetInfoAttr(document, HPDF_INFO_TITLE, title.toNarrow(BcString::westernCodePage));
    }
    {
        MnCache cache;
        sheets.forEachPage(*this, [&](MnSheetMusic* sheet, const GePoint2d& origin) {
            const double width = sheet->pageWidth();
            const double height = sheet->pageHeight();
            addPage(width, height);
            render(source, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
        });
    }
    bool ok = !pageRefused && saveDocument(path);
    closeDocument();
    return ok;
}

bool RePDF::exportSheetPage(const BcString& path, MnSheetMusic* sheet, int clefMode, int measuresPerSystem)
{
    if (!sheet || !openDocument())
        return false;
    GePoint2d origin;
    if (ReExportSheets::pageOrigin(sheet, 0, origin)) {
        const double width = sheet->pageWidth();
        const double height = sheet->pageHeight();
        addPage(width, height);
        renderSheetPage(sheet, clefMode, measuresPerSystem, origin.x + width / 2, origin.y - height / 2, width,
                        width, height);
    }
    bool ok = !pageRefused && saveDocument(path);
    closeDocument();
    return ok;
}

bool RePDF::begin(QuorvaneDocument*, double, double, double, double)
{
    return true;
}

void RePDF::end(double, double) {}

void RePDF::setColor(int, int, int, int) {}

void RePDF::drawDashedRect(double, double, double, double) {}

void RePDF::setClip(bool, double) {}

GePoint2d RePDF::toPage(double x, double y) const
{
    GePoint2d p = topTransform().transform(GePoint2d(x, y));
    return GePoint2d(p.x - viewTopLeft.x, p.y - viewBottomRight.y);
}

const char* RePDF::resourceName(_HPDF_Dict_Rec* object, bool font)
{
    auto known = pageResourceNames.find(object);
    if (known != pageResourceNames.end())
        return known->second;
    const char* name = font ? HPDF_Page_GetLocalFontName(page, object) : HPDF_Page_GetXObjectName(page, object);
    if (!name) {
        HPDF_ResetError(document);
        return nullptr;
    }
    pageResourceNames[object] = name;
    return name;
}

void RePDF::fillQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (!page)
        return;
    GePoint2d corners[4] = {toPage(x1, y1), toPage(x2, y2), toPage(x3, y3), toPage(x4, y4)};
    bool leftTurn = false, rightTurn = false;
    for (int i = 0; i < 4; ++i) {
        const GePoint2d& a = corners[i];
        const GePoint2d& b = corners[(i + 1) % 4];
        const GePoint2d& c = corners[(i + 2) % 4];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        leftTurn = leftTurn || turn > 0;
        rightTurn = rightTurn || turn < 0;
    }
    if (leftTurn && rightTurn) {
        // Crossed or hollow: it is filled alone, as given.
        content.point(corners[0].x, corners[0].y, "m");
        for (int i = 1; i < 4; ++i)
            content.point(corners[i].x, corners[i].y, "l");
        content.line("f");
        return;
    }
    // Convex: joins the page's path of quads wound anticlockwise, like a
    // rectangle, so that overlaps add up under the nonzero rule.
    if (rightTurn)
        std::swap(corners[1], corners[3]);
    const bool upright = (corners[0].x == corners[1].x && corners[1].y == corners[2].y &&
                          corners[2].x == corners[3].x && corners[3].y == corners[0].y) ||
                         (corners[0].y == corners[1].y && corners[1].x == corners[2].x &&
                          corners[2].y == corners[3].y && corners[3].x == corners[0].x);
    if (upright) {
        const double left = std::min(corners[0].x, corners[2].x);
        const double bottom = std::min(corners[0].y, corners[2].y);
        quads.number(left);
        quads.number(bottom);
        quads.number(std::max(corners[0].x, corners[2].x) - left);
        quads.number(std::max(corners[0].y, corners[2].y) - bottom);
        quads.line("re");
        return;
    }
    quads.point(corners[0].x, corners[0].y, "m");
    for (int i = 1; i < 4; ++i)
        quads.point(corners[i].x, corners[i].y, "l");
}

GeMatrix2d RePDF::placementAt(double x, double y, double sx, double sy) const
{
    // The composers' transforms are scales and translations: the product
    // stays affine, as a form's matrix must be.
    GeMatrix2d local(sx, 0, x, 0, sy, y, 0, 0, 1);
    return GeMatrix2d::translation(-viewTopLeft.x, -viewBottomRight.y) * topTransform() * local;
}

void RePDF::placeForm(_HPDF_Dict_Rec* form, const GeMatrix2d& m)
{
    const char* name = resourceName(form, false);
    if (!name)
        return;
    content.word("q");
    content.number(m.m00, matrixPlaces(m.m00));
    content.number(m.m10, matrixPlaces(m.m10));
    content.number(m.m01, matrixPlaces(m.m01));
    content.number(m.m11, matrixPlaces(m.m11));
    content.number(m.m02);
    content.number(m.m12);
    content.line("cm");
    content.name(name);
    content.line("Do Q");
}

_HPDF_Dict_Rec* RePDF::newForm(double left, double bottom, double right, double top)
{
    HPDF_Dict form = HPDF_DictStream_New(document->mmgr, document->xref);
    if (!form)
        return nullptr;
    form->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    // A little room, so the edge of an outline is never cut by its box.
    const double margin = 0.01 * std::max(right - left, top - bottom) + 1e-3;
    HPDF_Box box = {HPDF_REAL(left - margin), HPDF_REAL(bottom - margin), HPDF_REAL(right + margin),
                    HPDF_REAL(top + margin)};
    bool ok = HPDF_Dict_AddName(form, "Type", "XObject") == HPDF_OK
           && HPDF_Dict_AddName(form, "Subtype", "Form") == HPDF_OK
           && HPDF_Dict_Add(form, "BBox", HPDF_Box_Array_New(document->mmgr, box)) == HPDF_OK
           && HPDF_Dict_Add(form, "Resources", HPDF_Dict_New(document->mmgr)) == HPDF_OK;
    if (!ok)
        return nullptr;
    if (document->compression_mode & HPDF_COMP_TEXT)
        form->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    ++formsWritten;
    return form;
}

static void writePoint(HPDF_Stream stream, double x, double y, const char* op)
{
    HPDF_Stream_WriteReal(stream, HPDF_REAL(x));
    HPDF_Stream_WriteChar(stream, ' ');
    HPDF_Stream_WriteReal(stream, HPDF_REAL(y));
    HPDF_Stream_WriteStr(stream, op);
}

_HPDF_Dict_Rec* RePDF::meshForm(const double* vertices, int vertexCount, const int* triangles, int triangleCount)
{
    // The last cached outline of this triangle array.
    for (int i = meshKeys.count() - 1; i >= 0; --i) {
        if (meshKeys[i] == triangles)
            return meshForms[i];
    }
    GeRegion* region = new GeRegion(vertices, vertexCount, triangles, triangleCount, false);
    double left = DBL_MAX, bottom = DBL_MAX, right = -DBL_MAX, top = -DBL_MAX;
    for (int v = 0; v < vertexCount; ++v) {
        left = std::min(left, vertices[2 * v]);
        right = std::max(right, vertices[2 * v]);
        bottom = std::min(bottom, vertices[2 * v + 1]);
        top = std::max(top, vertices[2 * v + 1]);
    }
    HPDF_Dict form = vertexCount > 0 ? newForm(left, bottom, right, top) : nullptr;
    if (form) {
        for (int c = 0; c < region->contours.count(); ++c) {
            const BcArray<int>& contour = *region->contours[c];
            for (int k = 0; k < contour.count(); ++k) {
                int v = contour[k];
                writePoint(form->stream, vertices[2 * v], vertices[2 * v + 1], k == 0 ? " m\n" : " l\n");
            }
            HPDF_Stream_WriteStr(form->stream, "h\n");
        }
        // One fill for all contours: the holes, which run the other way
        // round, stay empty under the nonzero rule.
        HPDF_Stream_WriteStr(form->stream, "f\n");
    }
    meshRegions.add(region);
    meshKeys.add(triangles);
    meshForms.add(form);
    return form;
}

void RePDF::fillMesh(const double* vertices, int vertexCount, const int* triangles, int triangleCount, double x,
                     double y, double sx, double sy)
{
    if (!page || !vertices || !triangles || vertexCount <= 0 || triangleCount <= 0)
        return;
    if (HPDF_Dict form = meshForm(vertices, vertexCount, triangles, triangleCount))
        placeForm(form, placementAt(x, y, sx, sy));
}

_HPDF_Dict_Rec* RePDF::ellipseForm(double radiusX, double radiusY, double angle, int segmentCount)
{
    auto key = std::make_tuple(radiusX, radiusY, angle, segmentCount);
    auto found = ellipseForms.find(key);
    if (found != ellipseForms.end())
        return found->second;
    double extent = std::max(std::fabs(radiusX), std::fabs(radiusY));
    HPDF_Dict form = newForm(-extent, -extent, extent, extent);
    if (form) {
        for (int i = 0; i < segmentCount; ++i) {
            GePoint2d p = ReShapes::ellipsePoint(i, segmentCount, radiusX, radiusY, angle);
            writePoint(form->stream, p.x, p.y, i == 0 ? " m\n" : " l\n");
        }
        HPDF_Stream_WriteStr(form->stream, "h\nf\n");
    }
    ellipseForms[key] = form;
    return form;
}

void RePDF::fillEllipse(double centreX, double centreY, double radiusX, double radiusY, double angle,
                        int segmentCount)
{
    if (!page || segmentCount < 3)
        return;
    if (HPDF_Dict form = ellipseForm(radiusX, radiusY, angle, segmentCount))
        placeForm(form, placementAt(centreX, centreY, 1, 1));
}

void RePDF::strokeCurve(const GeSpline2d* curve, double endWidth, double middleWidth)
{
    if (!page || !curve)
        return;
    const int maxSegments = 32;
    GePoint2d left[maxSegments + 1];
    GePoint2d right[maxSegments + 1];
    int n = std::min(ReShapes::curveSegments(viewWidth, *curve, false), maxSegments);
    if (!ReShapes::curveBand(*curve, n, endWidth, middleWidth, left, right))
        return;
    // Along one side and back along the other, filled alone: a band that
    // crosses itself must not cancel the quads it overlaps.
    GePoint2d p = toPage(left[0].x, left[0].y);
    content.point(p.x, p.y, "m");
    for (int k = 1; k <= n; ++k) {
        p = toPage(left[k].x, left[k].y);
        content.point(p.x, p.y, "l");
    }
    for (int k = n; k >= 0; --k) {
        p = toPage(right[k].x, right[k].y);
        content.point(p.x, p.y, "l");
    }
    content.line("f");
}

void RePDF::strokeArc(double x1, double y1, double x2, double y2, double bulge, double endWidth, double middleWidth)
{
    GeArc outer, inner;
    if (!page || !ReShapes::arcBoundaries(x1, y1, x2, y2, bulge, endWidth, middleWidth, &outer, &inner))
        return;
    const int last = ReShapes::arcPoints - 1;
    for (int k = 0; k <= last; ++k) {
        GePoint2d p = ReShapes::arcPoint(outer, double(k) / last);
        p = toPage(p.x, p.y);
        content.point(p.x, p.y, k == 0 ? "m" : "l");
    }
    for (int k = last; k >= 0; --k) {
        GePoint2d p = ReShapes::arcPoint(inner, double(k) / last);
        p = toPage(p.x, p.y);
        content.point(p.x, p.y, "l");
    }
    content.line("f");
}

// The character map that tells readers which character each code of an
// embedded Unicode font shows, so that text can be searched and copied. In
// such a font a code is the character itself (the BMP's, surrogates aside).
// The library writes its encoding's map in that place, which readers refuse
// as a character map; this one replaces it, in ranges that each keep to one
// high byte, as readers require.
static void writeIdentityToUnicode(HPDF_Font font)
{
    HPDF_Dict map = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
    if (!map || !map->stream)
        return;
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<int> highBytes;
    for (int high = 0; high <= 0xFF; ++high) {
        if (high < 0xD8 || high > 0xDF)
            highBytes.push_back(high);
    }
    // At most a hundred ranges to a block.
    char line[40];
    for (size_t first = 0; first < highBytes.size(); first += 100) {
        const size_t count = std::min<size_t>(100, highBytes.size() - first);
        text += std::to_string(count) + " beginbfrange\n";
        for (size_t i = first; i < first + count; ++i) {
            std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
            text += line;
        }
        text += "endbfrange\n";
    }
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    HPDF_MemStream_FreeData(map->stream);
    HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(text.data()), HPDF_UINT(text.size()));
}

_HPDF_Dict_Rec* RePDF::trueTypeFont(const std::string& file, int index)
{
    // Texts come in long stretches of one face: the last one found is
    // asked first, without making a key.
    if (lastTrueTypeFont && index == lastTrueTypeFont->first.second && file == lastTrueTypeFont->first.first)
        return lastTrueTypeFont->second;
    const auto key = std::make_pair(file, index);
    auto found = trueTypeFonts.find(key);
    if (found != trueTypeFonts.end()) {
        lastTrueTypeFont = &*found;
        return found->second;
    }
    // Font collections hold several faces; a plain file holds one.
    const bool collection = file.size() > 4 && (file.compare(file.size() - 4, 4, ".ttc") == 0
                                                 || file.compare(file.size() - 4, 4, ".TTC") == 0);
    const char* name = collection ? HPDF_LoadTTFontFromFile2(document, file.c_str(), HPDF_UINT(index), HPDF_TRUE)
                                  : index == 0 ? HPDF_LoadTTFontFromFile(document, file.c_str(), HPDF_TRUE)
                                               : nullptr;
    HPDF_Font font = name ? HPDF_GetFont(document, name, "UTF-8") : nullptr;
    if (font)
        writeIdentityToUnicode(font);
    else
        HPDF_ResetError(document);
    trueTypeFonts[key] = font;
    return font;
}

double RePDF::drawEmbeddedText(const BcString& text, const GePoint2d& at, double pointSize, int font)
{
    // Runs of characters that one face holds. Characters 0 to 255 are set
    // in the font's own face, as they are measured; a character beyond
    // them that no face holds stays with the font's own face too, so it
    // keeps its place in the text even without a glyph.
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    font = metrics.usableFont(font);
    const std::string& ownFile = metrics.fontFile(font);
    const int ownIndex = metrics.faceIndex(font);
    if (ownFile.empty())
        return 0.0;

    // Each run in its face's font, written as the library writes text in
    // such a font: the codes its encoder makes of the UTF-8, in hex.
    double width = 0.0;
    bool begun = false;
    auto writeRun = [&](const std::string& file, int index, const char* utf8) {
        HPDF_Font runFont = trueTypeFont(file, index);
        if (!runFont && !(index == ownIndex && file == ownFile))
            runFont = trueTypeFont(ownFile, ownIndex);
        const char* name = runFont ? resourceName(runFont, true) : nullptr;
        if (!name)
            return;
        const HPDF_UINT length = HPDF_UINT(std::char_traits<char>::length(utf8));
        // Measuring the run also marks its glyphs as used, so that the
        // embedded subset holds them. A run without width is not written.
        const double runWidth = HPDF_Font_TextWidth(runFont, reinterpret_cast<const HPDF_BYTE*>(utf8), length).width;
        if (runWidth == 0)
            return;
        HPDF_Encoder encoder = static_cast<HPDF_FontAttr>(runFont->attr)->encoder;
        if (!begun)
            content.word("BT");
        content.name(name);
        content.number(pointSize, RePdfContent::scalePlaces);
        content.line("Tf");
        if (!begun)
            content.point(at.x, at.y, "Td");
        begun = true;
        if (encoder && encoder->encode_text_fn) {
            HPDF_UINT codeLength = 0;
            char* codes = encoder->encode_text_fn(encoder, utf8, length, &codeLength);
            content.hexString(reinterpret_cast<const unsigned char*>(codes), codes ? codeLength : 0);
            // The encoder's buffer comes from malloc.
            std::free(codes);
        } else {
            content.hexString(reinterpret_cast<const unsigned char*>(utf8), length);
        }
        content.line("Tj");
        width += runWidth;
    };

    const char16_t* units = text.chars();
    const int length = text.length();
    // Words mostly keep to the first 256 characters: one run in the font's
    // own face, without cutting the text into runs.
    const bool ownFaceOnly = std::all_of(units, units + length, [](char16_t unit) {
        return unit < char16_t(ReFontMetrics::codeCount);
    });
    if (ownFaceOnly && length > 0) {
        writeRun(ownFile, ownIndex, text.toNarrow(BcString::utf8CodePage));
    } else {
        struct Run {
            ReFontMetrics::Face face;
            std::u16string units;
        };
        const ReFontMetrics::Face own{ownFile, ownIndex};
        std::vector<Run> runs;
        for (int i = 0; i < length;) {
            const int start = i;
            const char32_t code = ReFontMetrics::codeAt(units, length, &i);
            ReFontMetrics::Face face = own;
            if (code >= char32_t(ReFontMetrics::codeCount))
                metrics.faceFor(font, code, &face);
            if (runs.empty() || !(runs.back().face == face))
                runs.push_back(Run{face, std::u16string()});
            runs.back().units.append(units + start, size_t(i - start));
        }
        for (const Run& run : runs) {
            BcString piece(run.units.c_str());
            writeRun(run.face.file, run.face.index, piece.toNarrow(BcString::utf8CodePage));
        }
    }
    if (begun)
        content.line("ET");
    return width;
}

void RePDF::drawText(const BcString& text, double x, double y, double size, int font, bool underline)
{
    if (!page || text.isEmpty())
        return;
    if (font < 0 || font >= ReFontMetrics::fontCount)
        font = 0;
    GePoint2d at = toPage(x, y);
    double mappedSize = ReShapes::mappedLength(topTransform(), size);
    // Set at the em it is measured at, as the screen draws it.
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    const double fontSize = mappedSize * metrics.textScale();
    // The sizes the library accepts; text of any other is not shown.
    if (!(fontSize > 0 && fontSize <= HPDF_MAX_FONTSIZE))
        return;

    // Every face is embedded, so the text looks the same in every viewer
    // and printer, and as it measures.
    const double textWidth = drawEmbeddedText(text, at, fontSize, font);

    if (!underline || textWidth == 0)
        return;
    // In local units, like the text, so it is mapped like every quad.
    double length = textWidth * size * metrics.textScale() / 1000.0;
    double r = ReFontMetrics::underlineHalfThickness(size, font);
    double base = metrics.underlineTop(size, font) + y;
    fillQuad(x, base, x, base - 2 * r, x + length, base - 2 * r, x + length, base);
}
