#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcString.h"

#include <memory>

class EdCommand;
class MnScore;
class MnSheetMusic;
class MnWork;
class QuorvaneDocument;

// File/Import and File/Export (and File/Print when no score view takes it):
// a file dialog whose filter lists the formats, then the reader or writer
// of the chosen file's extension. Import adds the music to the active
// document as one edit, creating a document first when none is open;
// export writes the document, or what the selection chooses, and changes
// nothing.
class EdFileCommands
{
public:
    static void cmdImport();
    // Imports the file as the import command does once a file is chosen
    // (a dropped file, for instance); other names are ignored.
    static void importPath(const BcString& path);
    // A name the MusicXML importer reads: .musicxml, .xml, .mxl.
    static bool isMusicXmlName(const BcString& path);
    // A name importPath takes: a MusicXML name or .mid.
    static bool isImportName(const BcString& path);
    static void cmdExport();

    // The readers and writers the commands call; tests put recorders in
    // their place. Each answers whether it succeeded; the readers say why
    // not in error, and after a success what they left out (empty when
    // nothing). The MusicXML reader also names, in shown, the parts it holds
    // at concert pitch.
    struct Formats
    {
        bool (*importMusicXml)(const BcString& path, BcString& error, BcString& shown);
        bool (*importMidi)(const BcString& path, BcString& error);
        // sheets: the selected sheet musics, none for every sheet.
        bool (*exportPdf)(const BcString& path, QuorvaneDocument* document, const BcArray<MnSheetMusic*>& sheets);
        // failedFile: the page's file that was refused or not written.
        bool (*exportPng)(const BcString& path, QuorvaneDocument* document, const BcArray<MnSheetMusic*>& sheets,
                          bool transparent, BcString& failedFile);
        bool (*exportMidi)(const BcString& path, MnScore* score);
        bool (*exportMusicXml)(const BcString& path, MnWork* work, MnSheetMusic* sheet);
    };
    static Formats& formats();
    static const Formats& defaultFormats();

    // The dialogs' filters: "Name (*.ext)|*.ext|...||".
    static BcString importFilter();
    static BcString exportFilter();
    // The name export proposes for the document's title: no "*", and no
    // ".qrv" after a name of at least one character.
    static BcString defaultExportName(const BcString& title);
    // The same name in the folder of the document's file, where a user
    // looks for what the document made; a document never saved proposes
    // the name alone.
    static BcString defaultExportPath(const QuorvaneDocument& document);
    // The extension after the file name's last ".", without it; empty when
    // the name has none.
    static BcString extensionOf(const BcString& path);
    // A path whose file name has no extension takes that of the filter's
    // entry (0 the first).
    static BcString withFilterExtension(const BcString& path, const BcString& filter, int filterIndex);
    // A name export writes as it stands: .pdf, .png, .mid or .musicxml, in
    // any case.
    static bool isExportName(const BcString& path);
    // The file export writes for a chosen path: the typed extension
    // decides the format when it is one of the export's, whatever entry
    // the filter shows; any other name takes the filter entry's extension.
    static BcString exportPathFor(const BcString& path, const BcString& filter, int filterIndex);

    // The message for a file that was not written: that it is read-only or
    // not a regular file when the writer refused it for that, otherwise the
    // string failedString of the table; each names the file in place of %ls.
    static BcString writeFailureText(const BcString& path, unsigned failedString);
    // The message for a file that File/Open could not open: one of the
    // files File/Import reads is named as such.
    static BcString openFailureText(const BcString& path);
    // What to tell after pages were exported or printed whose staves run
    // past the paper's bottom edge: each such page of the sheets (of every
    // sheet music of the document when none is chosen) with the staves cut,
    // in the interface language; empty when every staff is on its page.
    static BcString pagesCutText(QuorvaneDocument* document, const BcArray<MnSheetMusic*>& chosen);

    static constexpr unsigned importId = 32849;
    static constexpr unsigned exportId = 32850;
    static constexpr unsigned printId = 57607;

    static void addRows();

private:
    // The extension of the filter entry's first pattern, with its dot
    // (".pdf"); empty when the entry has none.
    static BcString filterExtension(const BcString& filter, int filterIndex);
    static void importPath(const BcString& path, std::unique_ptr<EdCommand> edit);
};
