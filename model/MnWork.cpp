/*
 * Reads and writes the six texts as a bare run of strings in field order. text(index) maps 0..5
 * onto the fields and gives null past them, which is what ends both loops.
 */
#include "model/MnWork.h"

#include "foundation/BcFiler.h"

BC_IMPLEMENT_CREATABLE_CLASS(MnWork)

MnElement* MnWork::parent() const
{
    return nullptr;
}

bool MnWork::read(BcFiler& filer)
{
    // Each field is replaced as soon as its string is read, so a read that fails part way leaves
    // the earlier fields already changed.
    for (int i = 0; text(i); ++i) {
        BcString value;
        if (!filer.readString(value))
            return false;
        *text(i) = value;
    }
    return filer.isOk();
}

bool MnWork::write(BcFiler& filer) const
{
    for (int i = 0; text(i); ++i)
        filer.writeString(*text(i));
    return filer.isOk();
}

BcString* MnWork::text(int index)
{
    BcString* fields[] = {&title, &subtitle, &composer, &arranger, &lyricist, &copyright};
    return index >= 0 && index < int(sizeof fields / sizeof fields[0]) ? fields[index] : nullptr;
}

GePoint2d MnWork::position() const
{
    return GePoint2d();
}

double MnWork::width() const
{
    return 0.0;
}

double MnWork::height() const
{
    return 0.0;
}

bool MnWork::moveTo(const GePoint2d&)
{
    return false;
}
