#include "model/MnLyric.h"

#include "model/MnMeasurer.h"

#include <algorithm>

#include "foundation/BcFiler.h"
#include "model/MnLimits.h"
#include "model/MnLineEdits.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <cmath>
#include <utility>

BC_IMPLEMENT_CLASS(MnLyric)

static constexpr char16_t blank = u' ';
static constexpr char16_t hyphen = u'-';
static constexpr char16_t middleDot = u'\u00B7';

static bool isSeparator(char16_t c)
{
    return c == blank || c == u'\r' || c == u'\n' || c == middleDot || c == hyphen;
}

MnLyric::MnLyric(MnStaff* staff) : lyricStaff(staff)
{
    syllables.useSmallBlocks();
    storePosition(GePoint2d(0.0, newLineOffset));
    setSize(10.0);
}

BcString MnLyric::syllable(int index) const
{
    const Syllable& at = syllables[index];
    return text().midRange(at.start, at.start + at.length - 1);
}

MnElement* MnLyric::parent() const
{
    return lyricStaff;
}

bool MnLyric::read(BcFiler& filer)
{
    if (!MnText::read(filer))
        return false;
    if (!takeOfferedSplit())
        splitSyllables();
    int start = 0;
    unsigned char voiceAndPass = 0;
    if (!filer.readInt(start) || !filer.readByte(voiceAndPass))
        return false;
    int voice = voiceAndPass & 0x0F;
    // The voice picks the measure voice whose chords carry the syllables.
    if (!mnIsStaffTime(start) || voice >= MnMeasure::voiceCount)
        return false;
    lyricStart = start;
    lyricVoice = voice;
    lyricPassThrough = voiceAndPass >> 4;
    MnLineEdits::count();
    if (lyricStaff)
        lyricStaff->lyricStartSet();
    return filer.isOk();
}

bool MnLyric::write(BcFiler& filer) const
{
    MnText::write(filer);
    filer.writeInt(lyricStart);
    filer.writeByte((unsigned char)(((lyricPassThrough & 0x0F) << 4) | (lyricVoice & 0x0F)));
    return filer.isOk();
}

double MnLyric::width() const
{
    return 0.0;
}

void MnLyric::textChanged()
{
    MnLineEdits::count();
}

bool MnLyric::setText(const BcString& text)
{
    if (text.isEmpty())
        return false;
    MnText::setText(text);
    splitSyllables();
    return true;
}

bool MnLyric::setStart(int time)
{
    if (!mnIsStaffTime(time))
        return false;
    lyricStart = time;
    MnLineEdits::count();
    if (lyricStaff)
        lyricStaff->lyricStartSet();
    return true;
}

bool MnLyric::setVoice(int voice)
{
    if (voice < 0 || voice >= MnMeasure::voiceCount)
        return false;
    lyricVoice = voice;
    MnLineEdits::count();
    return true;
}

bool MnLyric::setPassThrough(int passThrough)
{
    if (passThrough < 0 || passThrough > maxPassThrough)
        return false;
    lyricPassThrough = passThrough;
    MnLineEdits::count();
    return true;
}

// Every run of characters between separators is a syllable; the separator
// that ends it follows it, line breaks counting as blanks. A hyphen or dot
// standing among blanks joins the syllable before it to the next, as if it
// were written between them.
void MnLyric::splitSyllables()
{
    const BcString& lyricText = text();
    const int length = lyricText.length();
    // The array is made once, at the number of syllables.
    int count = 0;
    for (int i = 0; i < length; ++i) {
        if (!isSeparator(lyricText[i]) && (i == 0 || isSeparator(lyricText[i - 1])))
            ++count;
    }
    syllables.removeAll();
    syllables.setCapacity(count);
    splitSyllablesFrom(0);
}

void MnLyric::appendText(const BcString& more)
{
    if (more.isEmpty())
        return;
    MnText::appendToText(more);
    splitSyllablesFrom(syllables.count() - 1);
}

// A syllable's start follows a separator (or opens the text), where the
// split holds no open run: from there on it reads as the whole split does.
void MnLyric::splitSyllablesFrom(int from)
{
    const BcString& lyricText = text();
    const int length = lyricText.length();
    int i = 0;
    if (from > 0 && from < syllables.count()) {
        i = syllables[from].start;
        syllables.setSizeWithin(from);
    } else {
        syllables.removeAll();
    }
    int runStart = -1;
    for (; i <= length; ++i) {
        char16_t c = i < length ? lyricText[i] : blank;
        if (!isSeparator(c)) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        char16_t stored = c == u'\r' || c == u'\n' ? blank : c;
        if (runStart >= 0) {
            Syllable syllable;
            syllable.start = runStart;
            syllable.length = i - runStart;
            syllable.separator = stored;
            syllables.add(syllable);
            runStart = -1;
        } else if (!syllables.isEmpty() && syllables[syllables.count() - 1].separator == blank &&
                   (stored == hyphen || stored == middleDot)) {
            syllables[syllables.count() - 1].separator = stored;
        }
    }
}

void MnLyric::releaseSplit(KeptSplit& kept)
{
    kept.font = widthsFont;
    kept.underline = widthsUnderline;
    kept.measurer = widthsMeasurer;
    kept.size = widthsSize;
    // The line is going: its text and its syllables move, uncopied.
    kept.text = releaseText();
    kept.syllables = std::move(syllables);
    syllables.removeAll();
}

void MnLyric::takeWidths(const KeptSplit& kept) const
{
    // The same text splits into the same syllables; the style and the
    // measurer they were measured with are checked as ever by syllableWidth.
    if (kept.font < 0 || kept.syllables.count() != syllables.count() || kept.text != text())
        return;
    widthsFont = kept.font;
    widthsUnderline = kept.underline;
    widthsMeasurer = kept.measurer;
    widthsSize = kept.size;
    for (int i = 0; i < syllables.count(); ++i)
        syllables[i].width = kept.syllables[i].width;
}

bool MnLyric::takeOfferedSplit()
{
    OfferedSplits* splits = OfferedSplits::current;
    if (!splits || splits->next >= splits->offered.size())
        return false;
    KeptSplit& kept = *splits->offered[splits->next++];
    // The text splits into the syllables kept, which its own split would
    // make again; their widths are checked as ever by syllableWidth.
    if (kept.text != text())
        return false;
    syllables = std::move(kept.syllables);
    kept.syllables.removeAll();
    widthsFont = kept.font;
    widthsUnderline = kept.underline;
    widthsMeasurer = kept.measurer;
    widthsSize = kept.size;
    return true;
}

MnLyric::OfferedSplits::OfferedSplits(std::vector<KeptSplit*> splits) : offered(std::move(splits)), outer(current)
{
    current = this;
}

MnLyric::OfferedSplits::~OfferedSplits()
{
    current = outer;
}

double MnLyric::syllableWidth(int index) const
{
    if (index < 0 || index >= syllables.count())
        return 0.0;
    keepWidthsCurrent();
    return keptSyllableWidth(index);
}

void MnLyric::keepWidthsCurrent() const
{
    // Measured once per syllable while the text, its style and the measurer
    // stay; the column layout of every pass asks for them all. A new split
    // comes with its syllables unmeasured.
    if (widthsFont != font() || widthsSize != size() || widthsUnderline != isUnderlined() ||
        widthsMeasurer != MnMeasurer::generation()) {
        for (int i = 0; i < syllables.count(); ++i)
            syllables[i].width = -1.0;
        widthsFont = static_cast<signed char>(font());
        widthsSize = size();
        widthsUnderline = isUnderlined();
        widthsMeasurer = MnMeasurer::generation();
    }
}

double MnLyric::keptSyllableWidth(int index) const
{
    if (index < 0 || index >= syllables.count())
        return 0.0;
    const Syllable& at = syllables[index];
    if (at.width < 0.0)
        at.width = std::max(0.0, MnMeasurer::current().textWidth(syllable(index), font(), size(), isUnderlined()));
    return at.width;
}
