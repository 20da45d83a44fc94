#include "commands/EdFileCommands.h"

#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcOutputFile.h"
#include "foundation/BcStringResources.h"
#include "foundation/GePoint2d.h"
#include "interchange/IeMIDIImporter.h"
#include "interchange/IeMusicXmlExporter.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "playback/MpMIDI.h"
#include "render/ReBitmap.h"
#include "render/ReExportSheets.h"
#include "render/RePDF.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned musicXmlFilterString = 10003;
constexpr unsigned pdfFilterString = 10004;
constexpr unsigned importFailedString = 10062;
constexpr unsigned importIncompleteString = 10124;
constexpr unsigned midiIncompleteString = 10127;
constexpr unsigned importedShownString = 10128;
constexpr unsigned cannotHoldAllString = 10129;
constexpr unsigned transparentQuestion = 10070;
constexpr unsigned exportFailedString = 10116;
constexpr unsigned readOnlyString = 10205;
constexpr unsigned notRegularFileString = 10206;
constexpr unsigned openFailedString = 10201;
constexpr unsigned importNotOpenedString = 10207;
constexpr unsigned nothingToExportString = 10210;
constexpr unsigned pagesCutString = 10241;
constexpr unsigned pageCutString = 10242;
constexpr unsigned sheetMusicString = 10018;

bool importMusicXml(const BcString& path, BcString& error, BcString& shown)
{
    IeMusicXmlImporter importer;
    const bool imported = importer.importFile(path);
    error = imported ? importer.leftOutText : importer.errorText;
    shown = imported ? importer.concertPitchText : BcString();
    return imported;
}

bool importMidi(const BcString& path, BcString& error)
{
    IeMIDIImporter importer;
    const bool imported = importer.importFile(path);
    error = imported ? importer.leftOutText() : importer.errorText();
    return imported;
}

bool exportPdf(const BcString& path, QuorvaneDocument* document, const BcArray<MnSheetMusic*>& sheets)
{
    RePDF pdf;
    for (int i = 0; i < sheets.count(); ++i)
        pdf.add(sheets[i]);
    return pdf.exportDocument(path, document);
}

bool exportPng(const BcString& path, QuorvaneDocument* document, const BcArray<MnSheetMusic*>& sheets,
               bool transparent, BcString& failedFile)
{
    ReBitmap bitmap;
    for (int i = 0; i < sheets.count(); ++i)
        bitmap.add(sheets[i]);
    if (bitmap.exportImages(path, document, transparent, 10.0))
        return true;
    failedFile = bitmap.failedFile;
    return false;
}

bool exportMidi(const BcString& path, MnScore* score)
{
    // The writer is a whole performer: too large for the stack.
    auto midi = std::make_unique<MpMIDI>();
    return midi->exportScore(path, score);
}

// The exporter takes a wide path; BcString holds UTF-16.
std::wstring widePath(const BcString& path)
{
    std::wstring wide;
    const char16_t* units = path.chars();
    for (int i = 0; i < path.length(); ++i) {
        char32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < path.length() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        wide.push_back(wchar_t(unit));
    }
    return wide;
}

bool exportMusicXml(const BcString& path, MnWork* work, MnSheetMusic* sheet)
{
    IeMusicXmlExporter exporter;
    return exporter.exportFile(widePath(path).c_str(), work, sheet);
}

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameIgnoringCase(const BcString& a, const char16_t* b)
{
    int i = 0;
    for (; b[i]; ++i) {
        if (i >= a.length() || lower(a[i]) != lower(b[i]))
            return false;
    }
    return i == a.length();
}

// Where the file name starts: after the last separator.
int fileNameStart(const BcString& path)
{
    int start = 0;
    for (int i = 0; i < path.length(); ++i) {
        if (path[i] == u'/')
            start = i + 1;
    }
    return start;
}

// A filter string of the table with its words replaced.
BcString filterText(unsigned id, const char16_t* name = nullptr, const char16_t* newName = nullptr,
                    const char16_t* extension = nullptr, const char16_t* newExtension = nullptr)
{
    BcString text = BcStringResources::current().loadString(id);
    if (name)
        text.replaceAll(BcString(name), BcString(newName));
    if (extension)
        text.replaceAll(BcString(extension), BcString(newExtension));
    return text;
}

// Joins filters: each loses the closing "|" before the next one.
BcString joined(const std::vector<BcString>& parts)
{
    BcString all;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && all.endsWith(BcString(u"|")))
            all = all.midRange(0, all.length() - 2);
        all.append(parts[i]);
    }
    return all;
}

// The sheet musics among the view's selection, in its order.
BcArray<MnSheetMusic*> selectedSheets(EdContext& context)
{
    BcArray<MnSheetMusic*> sheets;
    if (EdView* view = context.activeView()) {
        const EdSelection& selection = view->selection();
        for (int i = 0; i < selection.count(); ++i) {
            if (selection.element(i)->isKindOf(MnSheetMusic::staticClass()))
                sheets.add(static_cast<MnSheetMusic*>(selection.element(i)));
        }
    }
    return sheets;
}

MnElement* mainWork(QuorvaneDocument* document)
{
    const int main = document->mainScoreIndex();
    return main > 0 && main < document->works().count() ? document->works()[main] : nullptr;
}

// The work on the desk that an element belongs to: a free score, a sheet
// music (also for its score and everything in it) or the work's own
// information; the element itself when it is a work.
MnElement* workHolding(MnElement* element)
{
    while (element && element->parent())
        element = element->parent();
    return element;
}

// The score that a free score or a sheet music shows, else null.
MnScore* scoreShownBy(MnElement* work)
{
    if (work && work->isKindOf(MnScore::staticClass()))
        return static_cast<MnScore*>(work);
    if (work && work->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(work)->score();
    return nullptr;
}

// The score that MIDI export writes: each selected element replaces the
// choice with the score of the work that holds it (a note chooses the
// score it is written in, a sheet music or anything on it the sheet's
// score, the work's information none); a final none falls back to the
// main score.
MnScore* scoreToWrite(EdContext& context, QuorvaneDocument* document)
{
    MnScore* score = nullptr;
    if (EdView* view = context.activeView()) {
        const EdSelection& selection = view->selection();
        for (int i = 0; i < selection.count(); ++i)
            score = scoreShownBy(workHolding(selection.element(i)));
    }
    if (score)
        return score;
    return scoreShownBy(mainWork(document));
}

// The sheet music or free score that holds the first selected element
// belonging to either (a selected note counts for its sheet or score),
// else null.
MnElement* firstSelectedScoreWork(EdContext& context)
{
    EdView* view = context.activeView();
    if (!view)
        return nullptr;
    const EdSelection& selection = view->selection();
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* work = workHolding(selection.element(i));
        if (work && (work->isKindOf(MnSheetMusic::staticClass()) || work->isKindOf(MnScore::staticClass())))
            return work;
    }
    return nullptr;
}

// The sheet music that MusicXML export writes: the selected one
// (firstSelectedScoreWork), else the main score's sheet, else the first
// sheet of the desk.
MnSheetMusic* sheetToWrite(EdContext& context, QuorvaneDocument* document)
{
    MnElement* selected = firstSelectedScoreWork(context);
    if (selected && selected->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(selected);
    MnElement* main = mainWork(document);
    if (main && main->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(main);
    const BcArray<MnElement*>& order = document->displayOrder();
    for (int i = 1; i < order.count(); ++i) {
        if (order[i]->isKindOf(MnSheetMusic::staticClass()))
            return static_cast<MnSheetMusic*>(order[i]);
    }
    return nullptr;
}

bool hasSheetMusic(const QuorvaneDocument* document)
{
    const BcArray<MnElement*>& works = document->works();
    for (int i = 0; i < works.count(); ++i) {
        if (works[i]->isKindOf(MnSheetMusic::staticClass()))
            return true;
    }
    return false;
}

// Pages come from sheet music, which a document of free scores (a MIDI
// import, say) does not have. The score goes onto a new sheet music of
// default page, as Sheet music/New wraps a score, in a document of its own
// with a copy of the work's texts: the user's document stays as it is. Null
// when there is no score to write.
std::unique_ptr<QuorvaneDocument> onSheetMusicOfItsOwn(QuorvaneDocument* document, MnScore* score)
{
    if (!score)
        return nullptr;
    auto laidOut = std::make_unique<QuorvaneDocument>();
    std::unique_ptr<MnScore> copy(new MnScore());
    if (!laidOut->OnNewDocument() || !copy->copyFrom(score))
        return nullptr;
    const BcArray<MnElement*>& order = document->displayOrder();
    if (!order.isEmpty() && order[0]->isKindOf(MnWork::staticClass()) &&
        !laidOut->works()[0]->copyFrom(order[0]))
        return nullptr;
    std::unique_ptr<MnSheetMusic> sheet(new MnSheetMusic());
    const GePoint2d inSheet = sheet->score()->position();
    sheet->setScore(copy.release());
    sheet->score()->moveTo(inSheet);
    if (!laidOut->addWork(sheet.get()))
        return nullptr;
    sheet.release();
    return laidOut;
}

void showImportFailure(EdContext& context, const BcString& error, bool midi)
{
    BcString text = BcStringResources::current().loadString(importFailedString);
    text.replaceAll(BcString(u"%ls"), error);
    if (midi)
        text.replaceAll(BcString(u"MusicXML"), BcString(u"MIDI"));
    context.showInformationText(text);
}

}

EdFileCommands::Formats& EdFileCommands::formats()
{
    static Formats installed = defaultFormats();
    return installed;
}

const EdFileCommands::Formats& EdFileCommands::defaultFormats()
{
    static const Formats defaults{&importMusicXml, &importMidi, &exportPdf, &exportPng, &exportMidi, &exportMusicXml};
    return defaults;
}

BcString EdFileCommands::importFilter()
{
    // Every name a MusicXML file goes by; a compressed one is refused with
    // a message that says so.
    return joined({filterText(musicXmlFilterString, u"*.musicxml", u"*.musicxml;*.xml;*.mxl"),
                   filterText(musicXmlFilterString, u"MusicXML", u"MIDI", u"musicxml", u"mid")});
}

bool EdFileCommands::isMusicXmlName(const BcString& path)
{
    const BcString extension = extensionOf(path);
    return sameIgnoringCase(extension, u"musicxml") || sameIgnoringCase(extension, u"xml") ||
           sameIgnoringCase(extension, u"mxl");
}

bool EdFileCommands::isImportName(const BcString& path)
{
    return isMusicXmlName(path) || sameIgnoringCase(extensionOf(path), u"mid");
}

BcString EdFileCommands::exportFilter()
{
    return joined({filterText(pdfFilterString), filterText(pdfFilterString, u"PDF", u"PNG", u"pdf", u"png"),
                   filterText(pdfFilterString, u"PDF", u"MIDI", u"pdf", u"mid"), filterText(musicXmlFilterString)});
}

BcString EdFileCommands::defaultExportName(const BcString& title)
{
    BcString name = title;
    name.replaceAll(BcString(u"*"), BcString());
    if (name.length() >= 5 && sameIgnoringCase(name.mid(name.length() - 4), u".qrv"))
        name = name.midRange(0, name.length() - 5);
    return name;
}

BcString EdFileCommands::defaultExportPath(const QuorvaneDocument& document)
{
    const BcString& file = document.pathName();
    return file.midRange(0, fileNameStart(file) - 1) + defaultExportName(document.title());
}

BcString EdFileCommands::extensionOf(const BcString& path)
{
    const int start = fileNameStart(path);
    for (int i = path.length() - 1; i >= start; --i) {
        if (path[i] == u'.')
            return path.mid(i + 1);
    }
    return BcString();
}

BcString EdFileCommands::filterExtension(const BcString& filter, int filterIndex)
{
    if (filterIndex < 0)
        return BcString();
    // Entries are "name|pattern|"; the pattern of entry n is field 2n + 1.
    int field = 0;
    int fieldStart = 0;
    for (int i = 0; i <= filter.length(); ++i) {
        if (i < filter.length() && filter[i] != u'|')
            continue;
        if (field == 2 * filterIndex + 1) {
            BcString pattern = filter.midRange(fieldStart, i - 1);
            // Of several patterns, the first.
            for (int k = 0; k < pattern.length(); ++k) {
                if (pattern[k] == u';') {
                    pattern = pattern.midRange(0, k - 1);
                    break;
                }
            }
            if (pattern.length() > 2 && pattern[0] == u'*' && pattern[1] == u'.')
                return pattern.mid(1);
            return BcString();
        }
        ++field;
        fieldStart = i + 1;
    }
    return BcString();
}

BcString EdFileCommands::withFilterExtension(const BcString& path, const BcString& filter, int filterIndex)
{
    const int start = fileNameStart(path);
    for (int i = start; i < path.length(); ++i) {
        if (path[i] == u'.')
            return path;
    }
    if (start == path.length())
        return path;
    return path + filterExtension(filter, filterIndex);
}

bool EdFileCommands::isExportName(const BcString& path)
{
    const BcString extension = extensionOf(path);
    for (const char16_t* format : {u"pdf", u"png", u"mid", u"musicxml"}) {
        if (sameIgnoringCase(extension, format))
            return true;
    }
    return false;
}

BcString EdFileCommands::exportPathFor(const BcString& path, const BcString& filter, int filterIndex)
{
    // "song.musicxml" typed with the filter on PDF is a MusicXML file; a
    // name that names no format, "song" or "song.v2", takes the filter's.
    if (isExportName(path) || fileNameStart(path) == path.length())
        return path;
    // "song." ends in the dot the extension brings: it is not doubled.
    const BcString extension = filterExtension(filter, filterIndex);
    if (path[path.length() - 1] == u'.' && extension.length() > 0)
        return path + extension.mid(1);
    return path + extension;
}

void EdFileCommands::cmdImport()
{
    EdContext& context = EdContext::current();
    auto edit = std::make_unique<EdCommand>();
    const BcString filter = importFilter();
    BcString path;
    int filterIndex = 0;
    if (!context.chooseFile(false, filter, BcString(), path, filterIndex))
        return;
    path = withFilterExtension(path, filter, filterIndex);
    importPath(path, std::move(edit));
}

void EdFileCommands::importPath(const BcString& path)
{
    importPath(path, std::make_unique<EdCommand>());
}

void EdFileCommands::importPath(const BcString& path, std::unique_ptr<EdCommand> edit)
{
    EdContext& context = EdContext::current();
    const bool musicXml = isMusicXmlName(path);
    const bool midi = sameIgnoringCase(extensionOf(path), u"mid");
    if (!musicXml && !midi)
        return;
    if (!context.activeDocument()) {
        // The edit belongs to the new document.
        edit.reset();
        if (!context.newDocument() || !context.activeDocument())
            return;
        edit = std::make_unique<EdCommand>();
    }
    BcString error;
    BcString shown;
    const Formats& use = formats();
    QuorvaneDocument* document = context.activeDocument();
    const int worksBefore = document->works().count();
    if (musicXml ? use.importMusicXml(path, error, shown) : use.importMidi(path, error)) {
        // What the file brought goes beside the work already on the desk,
        // not over it.
        for (int i = worksBefore; i < document->works().count(); ++i)
            document->moveClearOfOtherWorks(document->works()[i]);
        edit->markModified();
        edit->close();
        // What the score could not hold, and the parts it writes otherwise
        // though they sound as the file means, are said once the import is
        // done: the latter lost nothing, so they do not stand under the
        // words of a loss.
        const BcStringResources& strings = BcStringResources::current();
        auto filled = [&strings](unsigned id, const BcString& lines) {
            BcString text = strings.loadString(id);
            text.replaceAll(BcString(u"%ls"), lines);
            return text;
        };
        BcString text;
        if (!shown.isEmpty())
            text = filled(importedShownString, shown);
        if (!error.isEmpty() && !text.isEmpty())
            text.append(BcString(u"\n\n") + filled(cannotHoldAllString, error));
        else if (!error.isEmpty())
            text = filled(musicXml ? importIncompleteString : midiIncompleteString, error);
        if (!text.isEmpty())
            context.showInformationText(text);
        return;
    }
    // Whatever a failed reader had added goes with the reloaded snapshot.
    if (musicXml) {
        edit->markModified();
        edit->cancel = true;
    }
    edit->close();
    showImportFailure(context, error, midi);
}

void EdFileCommands::cmdExport()
{
    EdContext& context = EdContext::current();
    EdCommand edit;
    QuorvaneDocument* document = context.activeDocument();
    if (!document)
        return;
    const BcString filter = exportFilter();
    BcString path;
    int filterIndex = 0;
    if (!context.chooseFile(true, filter, defaultExportPath(*document), path, filterIndex))
        return;
    path = exportPathFor(path, filter, filterIndex);
    const BcString extension = extensionOf(path);
    const Formats& use = formats();
    std::unique_ptr<QuorvaneDocument> laidOut;
    if (!sameIgnoringCase(extension, u"mid") && !hasSheetMusic(document)) {
        laidOut = onSheetMusicOfItsOwn(document, scoreToWrite(context, document));
        if (!laidOut) {
            context.showInformationText(BcStringResources::current().loadString(nothingToExportString));
            return;
        }
        document = laidOut.get();
    }
    bool written = false;
    if (sameIgnoringCase(extension, u"pdf")) {
        written = use.exportPdf(path, document, selectedSheets(context));
    } else if (sameIgnoringCase(extension, u"png")) {
        const bool transparent = context.askYesNo(transparentQuestion);
        // Of several pages, the message names the page's file that failed.
        BcString failedPage;
        written = use.exportPng(path, document, selectedSheets(context), transparent, failedPage);
        if (!written && !failedPage.isEmpty())
            path = failedPage;
    } else if (sameIgnoringCase(extension, u"mid")) {
        MnScore* score = scoreToWrite(context, document);
        if (!score) {
            context.showInformationText(BcStringResources::current().loadString(nothingToExportString));
            return;
        }
        written = use.exportMidi(path, score);
    } else if (sameIgnoringCase(extension, u"musicxml")) {
        // MusicXML writes sheet musics: a selected free score goes on one
        // of its own, as the score of a document without any does.
        MnElement* selected = laidOut ? nullptr : firstSelectedScoreWork(context);
        if (selected && selected->isKindOf(MnScore::staticClass())) {
            laidOut = onSheetMusicOfItsOwn(document, static_cast<MnScore*>(selected));
            if (!laidOut) {
                context.showInformationText(BcStringResources::current().loadString(nothingToExportString));
                return;
            }
            document = laidOut.get();
        }
        const BcArray<MnElement*>& order = document->displayOrder();
        if (order.isEmpty() || !order[0]->isKindOf(MnWork::staticClass()))
            return;
        MnSheetMusic* sheet = sheetToWrite(context, document);
        if (!sheet)
            return;
        written = use.exportMusicXml(path, static_cast<MnWork*>(order[0]), sheet);
    } else {
        return;
    }
    if (!written) {
        context.showInformationText(writeFailureText(path, exportFailedString));
        return;
    }
    // Never part of a score without a word: the staves that ran off a page.
    if (sameIgnoringCase(extension, u"pdf") || sameIgnoringCase(extension, u"png")) {
        const BcString cut = pagesCutText(document, selectedSheets(context));
        if (!cut.isEmpty())
            context.showInformationText(cut);
    }
}

BcString EdFileCommands::pagesCutText(QuorvaneDocument* document, const BcArray<MnSheetMusic*>& chosen)
{
    BcArray<MnSheetMusic*> sheets = chosen;
    if (sheets.isEmpty() && document) {
        const BcArray<MnElement*>& works = document->works();
        for (int i = 0; i < works.count(); ++i) {
            if (works[i] && works[i]->isKindOf(MnSheetMusic::staticClass()))
                sheets.add(static_cast<MnSheetMusic*>(works[i]));
        }
    }
    const BcStringResources& strings = BcStringResources::current();
    BcString lines;
    MnCache scope;
    for (int i = 0; i < sheets.count(); ++i) {
        MnSheetMusic* sheet = sheets[i];
        const MnScore* score = sheet->score();
        const BcString name = score && !score->name().isEmpty() ? score->name() : strings.loadString(sheetMusicString);
        for (int page = 0; page < sheet->pageCount(); ++page) {
            int staves = 0;
            const int cut = ReExportSheets::stavesPastBottom(sheet, page, &staves);
            if (cut == 0)
                continue;
            BcString line = strings.loadString(pageCutString);
            line.replaceAll(BcString(u"%1"), name);
            line.replaceAll(BcString(u"%2"), BcString(std::to_string(page + 1).c_str()));
            line.replaceAll(BcString(u"%3"), BcString(std::to_string(cut).c_str()));
            line.replaceAll(BcString(u"%4"), BcString(std::to_string(staves).c_str()));
            if (!lines.isEmpty())
                lines.append(BcString("\n"));
            lines.append(line);
        }
    }
    if (lines.isEmpty())
        return lines;
    BcString text = strings.loadString(pagesCutString);
    text.replaceAll(BcString(u"%ls"), lines);
    return text;
}

BcString EdFileCommands::writeFailureText(const BcString& path, unsigned failedString)
{
    unsigned id = failedString;
    switch (BcOutputFile::refusal(path)) {
    case BcOutputFile::readOnly:
        id = readOnlyString;
        break;
    case BcOutputFile::notRegularFile:
        id = notRegularFileString;
        break;
    case BcOutputFile::accepted:
        break;
    }
    BcString text = BcStringResources::current().loadString(id);
    text.replaceAll(BcString(u"%ls"), path);
    return text;
}

BcString EdFileCommands::openFailureText(const BcString& path)
{
    BcString text = BcStringResources::current().loadString(isImportName(path) ? importNotOpenedString : openFailedString);
    text.replaceAll(BcString(u"%ls"), path);
    return text;
}

void EdFileCommands::addRows()
{
    EdCommandTable::add({importId, [](unsigned) { cmdImport(); }, &EdCommandTable::always});
    EdCommandTable::add({exportId, [](unsigned) { cmdExport(); }, &EdCommandTable::always});
    EdCommandTable::add({printId, [](unsigned) { cmdExport(); }, &EdCommandTable::whenDocument});
}
