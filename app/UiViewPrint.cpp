/*
 * Prints the active view's document by exporting it to a PDF file in a folder private to the user
 * and opening that file with the platform launcher. It also offers the toolkit's print preview,
 * which renders the pages of the document's first sheet music through the GDI renderer. addRows
 * registers print and quick print to the same handler and preview to another, and the preview's
 * own Print button leads back to printPdf. For each page, the printout takes its page count from
 * firstSheet and aims the view's camera at the page through pageCamera before rendering.
 */
#include "app/UiViewPrint.h"

#include "app/Quorvane.h"
#include "app/UiDCPageDevice.h"
#include "app/UiMainFrame.h"
#include "app/UiQuorvaneViewCore.h"
#include "commands/EdCommandTable.h"
#include "commands/EdFileCommands.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnSheetMusic.h"
#include "platform/PlLauncher.h"
#include "render/ReGDI.h"
#include "render/RePDF.h"

#include <wx/dc.h>
#include <wx/printdlg.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned exportFailedString = 10116;
// Every print writes to this one name inside the private folder, replacing the previous file.
const char* const printFileName = "QuorvaneFilePrint.pdf";

// A real folder (no link) of this user that nobody else may enter.
bool isPrivateFolder(const std::string& path)
{
    struct stat status;
    // lstat does not follow a symbolic link, so a link to a folder is not a directory here and is
    // rejected.
    if (path.empty() || ::lstat(path.c_str(), &status) != 0)
        return false;
    // Mask 077 covers every group and other permission bit; all of them must be off.
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

UiViewCore* activeCore()
{
    return dynamic_cast<UiViewCore*>(EdContext::current().activeView());
}

void printCommand(unsigned)
{
    UiViewCore* core = activeCore();
    if (!core) {
        // Without an active view, printing falls back to the export command.
        EdFileCommands::cmdExport();
        return;
    }
    UiViewPrint::printPdf(core->document(), core->selection());
}

void previewCommand(unsigned)
{
    UiViewCore* core = activeCore();
    // The preview needs both a view and the application instance, whose main frame becomes its
    // parent.
    if (!core || !Quorvane::exists())
        return;
    UiViewPrint::showPreview(*core, Quorvane::instance().mainFrame());
}

// The toolkit's preview whose Print button prints as File/Print does: into
// the PDF file, not through the toolkit's printer dialog.
class UiViewPreview : public wxPrintPreview
{
public:
    // No second printout is given for printing, since Print is overridden to export a PDF.
    UiViewPreview(wxPrintout* preview, UiViewCore& core) : wxPrintPreview(preview, nullptr), core(core) {}
    bool Print(bool) override { return UiViewPrint::printPdf(core.document(), core.selection()); }

private:
    UiViewCore& core;
};

}  // namespace

std::string UiViewPrint::privateFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && isPrivateFolder(runtime))
        return runtime;
    // Kept across calls and reused while it still passes the check; otherwise a new folder is
    // made.
    static std::string made;
    if (isPrivateFolder(made))
        return made;
    const char* temporary = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's and creates the
    // folder for this user alone.
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/quorvane-XXXXXX";
    // mkdtemp writes into its argument, so the pattern is copied into a writable, zero-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return std::string();
    made = buffer.data();
    // The new folder is checked again before it is used.
    return isPrivateFolder(made) ? made : std::string();
}

std::string UiViewPrint::filePath()
{
    std::string folder = privateFolder();
    // An empty path means no private folder could be found or made; printPdf treats it as failure.
    return folder.empty() ? folder : folder + "/" + printFileName;
}

bool UiViewPrint::printPdf(QuorvaneDocument* document, const EdSelection& selection)
{
    if (!document)
        return false;
    const std::string path = filePath();
    if (path.empty())
        return false;
    RePDF pdf;
    pdf.outputKind = 1;
    BcArray<MnSheetMusic*> sheets;
    // Only the selected sheet music elements are exported and collected, the latter for the text
    // about cut pages.
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (element && element->isKindOf(MnSheetMusic::staticClass())) {
            pdf.add(element);
            sheets.add(static_cast<MnSheetMusic*>(element));
        }
    }
    const BcString file(path.c_str());
    if (!pdf.exportDocument(file, document)) {
        // A document without sheet music has nothing to print: no message.
        if (!firstSheet(document))
            return false;
        BcString text = BcStringResources::current().loadString(exportFailedString);
        text.replaceAll(BcString(u"%ls"), file);
        EdContext::current().showInformationText(text);
        return false;
    }
    // Never part of a score without a word: the staves that ran off a page.
    const BcString cut = EdFileCommands::pagesCutText(document, sheets);
    if (!cut.isEmpty())
        EdContext::current().showInformationText(cut);
    // Success means the launcher opened the written file.
    return PlLauncher::current().open(path);
}

MnSheetMusic* UiViewPrint::firstSheet(QuorvaneDocument* document)
{
    if (!document)
        return nullptr;
    // The first sheet music in display order, skipping null entries; null if there is none.
    const BcArray<MnElement*>& order = document->displayOrder();
    for (int i = 0; i < order.count(); ++i)
        if (order[i] && order[i]->isKindOf(MnSheetMusic::staticClass()))
            return static_cast<MnSheetMusic*>(order[i]);
    return nullptr;
}

bool UiViewPrint::pageCamera(MnSheetMusic* sheet, int page, double& x, double& y, double& zoom)
{
    if (!sheet)
        return false;
    MnCache cache;
    // Pages are numbered from 1; an out-of-range page returns false and the caller leaves the
    // camera where it was.
    if (page < 1 || page > sheet->pageCount())
        return false;
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    GePoint2d origin;
    // pageOrigin takes a 0-based index. When it fails, pages are taken to lie side by side from
    // the sheet's position: page 3 of a 210 wide sheet starts at position.x + 420.
    if (!sheet->pageOrigin(page - 1, origin, false)) {
        const GePoint2d position = sheet->position();
        origin = GePoint2d(position.x + (page - 1) * width, position.y);
    }
    x = origin.x + width / 2;
    // The page runs toward smaller y from its origin, so its centre lies half a height below it.
    y = origin.y - height / 2;
    // The zoom is the shown width: one page width fills the view.
    zoom = width;
    return true;
}

void UiViewPrint::addRows()
{
    // Print and quick print share one handler; all three rows carry the same whenDocument
    // condition.
    EdCommandTable::add({printId, &printCommand, &EdCommandTable::whenDocument});
    EdCommandTable::add({quickPrintId, &printCommand, &EdCommandTable::whenDocument});
    EdCommandTable::add({previewId, &previewCommand, &EdCommandTable::whenDocument});
}

bool UiViewPrint::showPreview(UiViewCore& core, wxWindow* parent)
{
    // The preview takes ownership of its printout, so deleting a preview that failed frees both.
    UiViewPreview* preview = new UiViewPreview(new UiViewPrintout(core), core);
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    // The frame takes ownership of the preview.
    wxPreviewFrame* frame = new wxPreviewFrame(preview, parent, _("Print Preview"));
    // Modal to the application: the view and its document outlive it.
    frame->InitializeWithModality(wxPreviewFrame_AppModal);
    frame->Centre(wxBOTH);
    frame->Show();
    return true;
}

UiViewPrintout::UiViewPrintout(UiViewCore& core) : wxPrintout("Quorvane"), core(core) {}

void UiViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    // The base class's defaults stand when the document has no sheet music.
    wxPrintout::GetPageInfo(minPage, maxPage, pageFrom, pageTo);
    MnSheetMusic* sheet = UiViewPrint::firstSheet(core.document());
    if (!sheet)
        return;
    MnCache cache;
    const int count = sheet->pageCount();
    *minPage = 1;
    *maxPage = count;
    *pageFrom = 1;
    *pageTo = count;
}

bool UiViewPrintout::HasPage(int page)
{
    MnSheetMusic* sheet = UiViewPrint::firstSheet(core.document());
    if (!sheet)
        return wxPrintout::HasPage(page);
    MnCache cache;
    return page >= 1 && page <= sheet->pageCount();
}

bool UiViewPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    QuorvaneDocument* document = core.document();
    if (!dc || !document)
        return false;
    MnSheetMusic* sheet = UiViewPrint::firstSheet(document);
    double x = 0.0;
    double y = 0.0;
    double zoom = 0.0;
    // With no sheet or an invalid page, the view renders with its current camera.
    if (UiViewPrint::pageCamera(sheet, page, x, y, zoom))
        core.view.setCamera(x, y, zoom);
    // The back end maps the shown width onto 210 mm, the page's height in
    // proportion.
    const double aspect = sheet && sheet->pageWidth() > 0 ? sheet->pageHeight() / sheet->pageWidth() : 297.0 / 210.0;
    // 21000 units wide by width times aspect: for A4, 21000 by 29700.
    FitThisSizeToPaper(wxSize(21000, int(std::lround(21000 * aspect))));
    UiDCPageDevice device(*dc);
    ReGDI gdi;
    gdi.outputKind = 1;
    gdi.setDevice(&device);
    // The printed page shows its own sheet's page, whatever else lies on the
    // desk where it stands.
    gdi.onlySheet = sheet;
    // The renderer counts pages from 0.
    gdi.onlyPage = page - 1;
    // The frame takes the page's proportions, so that the whole page counts
    // as visible whatever the window's shape.
    const double pixelWidth = 1000.0;
    // Rendered with the scroll and zoom that setCamera just set, into a frame 1000 wide and 1000
    // times the aspect high.
    return gdi.render(document, core.view.scrollX, core.view.scrollY, core.view.zoom, pixelWidth,
                      pixelWidth * aspect, 0, 0);
}
