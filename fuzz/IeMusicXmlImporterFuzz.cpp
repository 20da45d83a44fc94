// A MusicXML file, imported into a fresh document: a refused file leaves
// the works as they were; an accepted one adds one sheet music that the
// score file writes and reads back.
#include "FuzzCheck.h"
#include "FuzzEntry.h"
#include "FuzzModelWalk.h"
#include "FuzzScratch.h"

#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "interchange/IeMusicXmlImporter.h"

#include <climits>
#include <cstring>
#include <string>

namespace
{
// The importer finds its document through the editing context.
class ActiveDocument : public EdContext
{
public:
    explicit ActiveDocument(QuorvaneDocument* document) : document(document) { previous = EdContext::install(this); }
    ~ActiveDocument() override { EdContext::install(previous); }
    QuorvaneDocument* activeDocument() override { return document; }

private:
    QuorvaneDocument* document;
    EdContext* previous = nullptr;
};

// The importer reads files only, so each input goes through a file.
const std::string inputPath = fuzzScratchPath("-import.musicxml");

BcArray<unsigned char> worksOf(const QuorvaneDocument& document)
{
    BcMemoryFiler filer;
    FUZZ_CHECK(document.writeWorks(filer));
    return filer.bytes();
}

bool sameBytes(const BcArray<unsigned char>& a, const BcArray<unsigned char>& b)
{
    return a.count() == b.count() &&
           (a.count() == 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.count())) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX || !writeFuzzInput(inputPath, data, size))
        return 0;
    QuorvaneDocument document;
    FUZZ_CHECK(document.OnNewDocument());
    ActiveDocument context(&document);
    const BcArray<unsigned char> before = worksOf(document);

    IeMusicXmlImporter importer;
    if (!importer.importFile(BcString(inputPath.c_str()))) {
        FUZZ_CHECK(!importer.errorText.isEmpty());
        FUZZ_CHECK(sameBytes(worksOf(document), before));
        return 0;
    }
    FUZZ_CHECK(importer.errorText.isEmpty());
    FUZZ_CHECK(document.works().count() == 2);
    fuzzWalkDocument(document);

    // What the import built is a document the score file holds.
    BcArray<unsigned char> saved;
    FUZZ_CHECK(document.saveScoreBytes(saved));
    QuorvaneDocument reopened;
    FUZZ_CHECK(reopened.loadScoreBytes(saved.data(), saved.count(), true));
    return 0;
}
