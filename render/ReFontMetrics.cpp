/*
 * Builds, once per process, a table of em-unit metrics for characters 0 to 255 of twelve fonts.
 * Each font is found through fontconfig by family, weight and slant, and its outlines are read
 * with FreeType, unscaled and unhinted. Characters from 256 up go through a Faces cache that is
 * made on first use under facesLock. faceFor picks the face and stores the metrics it reads, which
 * wideGlyph and glyphOf then answer. measure walks UTF-16 text with codeAt, joins its glyph boxes,
 * and scales them by textScale_, derived from the height of "a" in font 0.
 */
#include "render/ReFontMetrics.h"

#include "foundation/BcString.h"
#include "render/ReGlyphOutline.h"

#include <algorithm>
#include <utility>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

// The metric-compatible stand-ins of the three families the documents name.
static const char* const familyNames[3] = {"Liberation Serif", "Liberation Sans", "Liberation Mono"};

// All six metrics zero. measure reads a zero advance together with a zero width as a character to
// skip.
static const ReFontMetrics::Glyph noGlyph = {0, 0, 0, 0, 0, 0};

const char* ReFontMetrics::familyName(int font)
{
    // Within range, font / 4 picks the family: font 6 gives index 1. Any other number takes index
    // 0.
    return familyNames[font >= 0 && font < fontCount ? font / 4 : 0];
}

static bool findFontFile(FcConfig* config, int font, std::string* file, int* index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    // Bit 0 asks bold and bit 1 italic, so font 7 (style 3) asks bold italic.
    int style = font % 4;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(ReFontMetrics::familyName(font)));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        // A match without an index takes the file's first face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        *file = reinterpret_cast<const char*>(path);
        *index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

// Opens a scalable face with a Unicode character map; null when the file
// has none.
static FT_Face openFace(FT_Library library, const std::string& file, int index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    // A face needs a positive em, outlines and a Unicode map. Otherwise it is closed here, so a
    // caller gets either a usable face or null.
    if (face->units_per_EM > 0 && FT_IS_SCALABLE(face) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        return face;
    FT_Done_Face(face);
    return nullptr;
}

// The metrics of a character in em units, as an outline converter reports
// them: the black box of the outline, its upper-left corner relative to the
// pen, and the advance.
static ReFontMetrics::Glyph readGlyph(FT_Face face, FT_ULong code)
{
    ReFontMetrics::Glyph glyph = noGlyph;
    // The glyph loads unscaled, in font units. Dividing by the em gives em units: an advance of
    // 1024 in a 2048-unit em is 0.5.
    const double em = double(face->units_per_EM);
    FT_UInt glyphIndex = FT_Get_Char_Index(face, code);
    // Index 0 is the missing glyph; such a character keeps all-zero metrics.
    if (glyphIndex == 0 || FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph.cellIncrementX = float(slot->advance.x / em);
    glyph.cellIncrementY = float(slot->advance.y / em);
    FT_BBox box;
    // Only an outline with points has a black box. A space keeps its advance but has a zero box.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0
        && FT_Outline_Get_BBox(&slot->outline, &box) == 0) {
        glyph.blackBoxWidth = float((box.xMax - box.xMin) / em);
        glyph.blackBoxHeight = float((box.yMax - box.yMin) / em);
        // Y grows upward in font units, so xMin with yMax is the upper-left corner.
        glyph.originX = float(box.xMin / em);
        glyph.originY = float(box.yMax / em);
    }
    return glyph;
}

// Reads the metrics of characters 0 to 255.
static bool readGlyphs(FT_Library library, const std::string& file, int index,
                       ReFontMetrics::Glyph (&glyphs)[ReFontMetrics::codeCount])
{
    FT_Face face = openFace(library, file, index);
    if (!face)
        return false;
    // Codes go through the Unicode map, so the table is indexed by code points 0 to 255.
    for (int code = 0; code < ReFontMetrics::codeCount; ++code)
        glyphs[code] = readGlyph(face, FT_ULong(code));
    FT_Done_Face(face);
    return true;
}

// The faces beyond the table of 256 characters, opened when a text first
// needs them.
struct ReFontMetrics::Faces {
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> opened;  // null: the file could not be read
    // Faces found for characters a font's own face lacks, in the order found.
    std::vector<Face> fallbacks[fontCount];
    // The face of each character met so far, per font; an empty file when
    // no face holds it.
    std::map<std::pair<int, char32_t>, Face> chosen;
    std::map<std::pair<int, char32_t>, Glyph> glyphs;

    ~Faces()
    {
        // Faces are closed before the FreeType library that opened them, and the library before
        // the configuration.
        for (auto& entry : opened) {
            if (entry.second)
                FT_Done_Face(entry.second);
        }
        if (library)
            FT_Done_FreeType(library);
        if (config)
            FcConfigDestroy(config);
    }

    FT_Face face(const Face& which)
    {
        auto key = std::make_pair(which.file, which.index);
        auto found = opened.find(key);
        if (found != opened.end())
            return found->second;
        // A failed opening is stored as null too, so an unreadable file is tried only once.
        FT_Face face = library ? openFace(library, which.file, which.index) : nullptr;
        opened[key] = face;
        return face;
    }

    bool holds(const Face& which, char32_t code)
    {
        FT_Face f = face(which);
        // True only when the face opened and maps the character to a real glyph.
        return f && FT_Get_Char_Index(f, FT_ULong(code)) != 0;
    }

    // The first TrueType face fontconfig sorts first for the family and
    // style of the font among those that hold the character.
    bool search(int font, char32_t code, Face* result)
    {
        if (!config)
            return false;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        // When only one allocation succeeded, it is freed before returning.
        if (!pattern || !wanted) {
            if (pattern)
                FcPatternDestroy(pattern);
            if (wanted)
                FcCharSetDestroy(wanted);
            return false;
        }
        const int style = font % 4;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(ReFontMetrics::familyName(font)));
        FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcCharSetAddChar(wanted, FcChar32(code));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult outcome = FcResultNoMatch;
        // An untrimmed sort, since each candidate is checked below anyway.
        FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &outcome);
        bool found = false;
        // Stops at the first candidate passing every test, so the result is the earliest fit in
        // the sort.
        for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
            FcPattern* candidate = sorted->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* format = nullptr;
            FcChar8* path = nullptr;
            int index = 0;
            // PDF files embed TrueType outlines only.
            if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch
                || !FcCharSetHasChar(charset, FcChar32(code))
                || FcPatternGetString(candidate, FC_FONTFORMAT, 0, &format) != FcResultMatch
                || std::string(reinterpret_cast<const char*>(format)) != "TrueType"
                || FcPatternGetString(candidate, FC_FILE, 0, &path) != FcResultMatch || !path)
                continue;
            if (FcPatternGetInteger(candidate, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            Face face{reinterpret_cast<const char*>(path), index};
            // fontconfig's charset is not enough on its own: the face must also open as a scalable
            // Unicode face and map the character.
            if (!holds(face, code))
                continue;
            *result = face;
            found = true;
        }
        if (sorted)
            FcFontSetDestroy(sorted);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        return found;
    }
};

ReFontMetrics::ReFontMetrics()
{
    // A private configuration: the shell's toolkit keeps its own.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FT_Library library = nullptr;
    // If fontconfig or FreeType fails to start, no font is built and textScale_ stays 1.
    if (config && FT_Init_FreeType(&library) == 0) {
        for (int font = 0; font < fontCount; ++font) {
            std::string file;
            int index = 0;
            // A font whose file is missing or unreadable stays unbuilt, and usableFont then sends
            // it to font 0.
            if (!findFontFile(config, font, &file, &index))
                continue;
            if (!readGlyphs(library, file, index, glyphs_[font]))
                continue;
            files_[font] = file;
            faceIndices_[font] = index;
            built_[font] = true;
        }
        // This library serves the table only. Faces later starts its own, so none is kept past
        // construction.
        FT_Done_FreeType(library);
    }
    if (config)
        FcConfigDestroy(config);

    // For example, an "a" box 0.45 em high gives (2/11)/0.45 ≈ 0.404, so at size 11 the "a" is 11
    // × 0.404 × 0.45 = 2 units high.
    double aHeight = built_[0] ? glyphs_[0]['a'].blackBoxHeight : 0.0;
    if (aHeight > 0.0)
        textScale_ = (2.0 / 11.0) / aHeight;
}

ReFontMetrics::~ReFontMetrics() = default;

ReFontMetrics::Faces& ReFontMetrics::openFaces() const
{
    // Made on the first call under the lock. If FreeType fails the library stays null, and every
    // face lookup then answers null.
    if (!faces) {
        faces.reset(new Faces);
        faces->config = FcInitLoadConfigAndFonts();
        if (FT_Init_FreeType(&faces->library) != 0)
            faces->library = nullptr;
    }
    return *faces;
}

bool ReFontMetrics::faceFor(int font, char32_t code, Face* face) const
{
    // An unbuilt font falls back to font 0 first, so it shares font 0's faces and cache keys.
    font = usableFont(font);
    if (!isBuilt(font) || !face)
        return false;
    std::lock_guard<std::mutex> lock(facesLock);
    Faces& opened = openFaces();
    const auto key = std::make_pair(font, code);
    auto known = opened.chosen.find(key);
    // The first time a font and character meet, the choice is worked out and stored, even "no
    // face" (an empty file), so a missing character is never searched for twice.
    if (known == opened.chosen.end()) {
        Face chosen;
        const Face own{files_[font], faceIndices_[font]};
        if (opened.holds(own, code)) {
            chosen = own;
        } else {
            bool found = false;
            // The font's earlier fallbacks are tried, in the order found, before a new search, so
            // a text keeps drawing from the same faces.
            for (const Face& fallback : opened.fallbacks[font]) {
                if (opened.holds(fallback, code)) {
                    chosen = fallback;
                    found = true;
                    break;
                }
            }
            if (!found && opened.search(font, code, &chosen))
                opened.fallbacks[font].push_back(chosen);
        }
        known = opened.chosen.emplace(key, chosen).first;
        // The metrics are read while the lock is held and stored under the same key for wideGlyph.
        FT_Face drawing = chosen.file.empty() ? nullptr : opened.face(chosen);
        opened.glyphs[key] = drawing ? readGlyph(drawing, FT_ULong(code)) : noGlyph;
    }
    if (known->second.file.empty())
        return false;
    *face = known->second;
    return true;
}

ReFontMetrics::Glyph ReFontMetrics::wideGlyph(int font, char32_t code) const
{
    Face face;
    // faceFor takes and releases facesLock itself, and std::mutex is not recursive, so the lock is
    // taken only after it returns; its success means faces exists.
    if (!faceFor(font, code, &face))
        return noGlyph;
    std::lock_guard<std::mutex> lock(facesLock);
    auto found = faces->glyphs.find(std::make_pair(usableFont(font), code));
    return found == faces->glyphs.end() ? noGlyph : found->second;
}

ReFontMetrics::Glyph ReFontMetrics::glyphOf(int font, char32_t code) const
{
    // Codes below 256 come from the table, without the lock.
    if (code < char32_t(codeCount))
        return glyph(usableFont(font), int(code));
    return wideGlyph(font, code);
}

bool ReFontMetrics::outline(int font, char32_t code, ReGlyphOutline* result) const
{
    font = usableFont(font);
    if (!isBuilt(font) || !result)
        return false;
    // Characters of the table are drawn by the font's own face, as they
    // are measured.
    Face face{files_[font], faceIndices_[font]};
    // Below 256 the font's own face stays, matching the table; wider codes take faceFor's choice.
    if (code >= char32_t(codeCount) && !faceFor(font, code, &face))
        return false;
    std::lock_guard<std::mutex> lock(facesLock);
    FT_Face opened = openFaces().face(face);
    if (!opened)
        return false;
    const FT_UInt glyphIndex = FT_Get_Char_Index(opened, FT_ULong(code));
    // Loaded as readGlyph loads it, so the outline agrees with the measured metrics.
    if (glyphIndex == 0 || FT_Load_Glyph(opened, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return false;
    ReGlyphOutline read;
    FT_GlyphSlot slot = opened->glyph;
    // A slot in another format leaves read empty and still answers true.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && !read.read(&slot->outline, double(opened->units_per_EM)))
        return false;
    *result = std::move(read);
    return true;
}

char32_t ReFontMetrics::codeAt(const char16_t* text, int length, int* index)
{
    const int i = *index;
    const char32_t unit = text[i];
    // A high surrogate followed by a low one makes one code: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        *index = i + 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    *index = i + 1;
    return unit;
}

const ReFontMetrics& ReFontMetrics::shared()
{
    // A function-local static, so it is built once, on the first call, and its initialisation is
    // safe across threads.
    static const ReFontMetrics table;
    return table;
}

bool ReFontMetrics::isBuilt(int font) const
{
    return font >= 0 && font < fontCount && built_[font];
}

int ReFontMetrics::usableFont(int font) const
{
    return isBuilt(font) ? font : 0;
}

const ReFontMetrics::Glyph& ReFontMetrics::glyph(int font, int code) const
{
    if (!isBuilt(font) || code < 0 || code >= codeCount)
        return noGlyph;
    return glyphs_[font][code];
}

const std::string& ReFontMetrics::fontFile(int font) const
{
    // A static empty string, so the returned reference stays valid for an unbuilt font.
    static const std::string none;
    return isBuilt(font) ? files_[font] : none;
}

int ReFontMetrics::faceIndex(int font) const
{
    return isBuilt(font) ? faceIndices_[font] : 0;
}

double ReFontMetrics::underlineHalfThickness(double size, int font)
{
    // One hundredth of the size, one and a half times that for bold: size 10 gives 0.1, or 0.15
    // when bold.
    double r = size * 0.01;
    int style = (font >= 0 && font < fontCount) ? font % 4 : 0;
    return (style & 1) ? r * 1.5 : r;  // bold text gets a heavier line
}

double ReFontMetrics::underlineTop(double size, int font) const
{
    const Glyph& a = glyph(usableFont(font), 'a');
    // The bottom of font's "a", scaled, then lowered by a twentieth of the size.
    return (a.originY - a.blackBoxHeight) * size * textScale_ - size / 20.0;
}

bool ReFontMetrics::measure(const char16_t* text, int length, double size, int font, bool underline, double* x,
                            double* y, double* width, double* height) const
{
    font = usableFont(font);
    if (!isBuilt(font) || !text)
        return false;

    // Stays false until a glyph with room is met; the first such glyph sets the left edge and the
    // box.
    bool counted = false;
    double left = 0, top = 0, boxWidth = 0, bottom = 0;
    double previousIncrement = 0, previousWidth = 0;
    for (int i = 0; i < length;) {
        const char32_t code = codeAt(text, length, &i);
        Glyph wide;
        if (code >= char32_t(codeCount)) {
            wide = wideGlyph(font, code);
            // A character no face holds takes no room.
            if (wide.cellIncrementX == 0 && wide.blackBoxWidth == 0)
                continue;
        }
        const Glyph& g = code < char32_t(codeCount) ? glyphs_[font][code] : wide;
        if (!counted) {
            left = g.originX;
            top = g.originY;
            boxWidth = g.blackBoxWidth;
            bottom = g.originY - g.blackBoxHeight;
            counted = true;
        } else {
            top = std::max(top, double(g.originY));
            // The width grows by the previous glyph's advance minus its box width, plus the new
            // box width: advance 0.5, width 0.4, then width 0.3 add 0.4.
            boxWidth += previousIncrement - previousWidth + g.blackBoxWidth;
            bottom = std::min(bottom, double(g.originY - g.blackBoxHeight));
        }
        previousIncrement = g.cellIncrementX;
        previousWidth = g.blackBoxWidth;
    }
    // When no character had room, the answer is false and the outputs stay untouched.
    if (!counted)
        return false;

    double scale = size * textScale_;
    double outX = left * scale;
    double outY = top * scale;
    double outWidth = boxWidth * scale;
    // Bottom lies below top, so the height is usually negative.
    double outHeight = (bottom - top) * scale;
    if (underline) {
        // The limit is the underline's lower edge. A box that ends above it is stretched down to
        // reach it.
        double limit = underlineTop(size, font) - 2 * underlineHalfThickness(size, font);
        if (outY + outHeight > limit)
            outHeight = limit - outY;
    }
    *x = outX;
    *y = outY;
    *width = outWidth;
    *height = outHeight;
    return true;
}

bool measureTextExtent(const BcString& text, double size, int font, bool underline, double* x, double* y,
                       double* width, double* height)
{
    // The shared table is built on the first measurement.
    return ReFontMetrics::shared().measure(text.chars(), text.length(), size, font, underline, x, y, width, height);
}
