/*
 * Runs a modal dialog that previews a page of empty manuscript paper derived from a score, and
 * prints it or exports it as PDF. buildPage copies the score, or the whole sheet around it,
 * removes the credits and fills the copy with empty one-measure systems until one page is full.
 * The dialog owns that copy and an OpenGL viewport that draws it into a UiGLPane placed where the
 * template's preview control was. The slider and radio choices set clefMode and barCount, which
 * redrawing, export and printing all pass on. run builds and shows the dialog; the file chooser
 * and a hook called once the dialog is open are replaced through static setters.
 */
#include "app/UiManuscriptPaper.h"

#include "app/Quorvane.h"
#include "app/UiGLPane.h"
#include "app/UiMainFrame.h"
#include "app/UiManuscriptPaperViewport.h"
#include "app/UiViewPrint.h"
#include "app/UiWxControlHost.h"
#include "commands/EdFileCommands.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcStringResources.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "platform/PlLauncher.h"
#include "platform/gui/UiFileName.h"
#include "platform/gui/UiMessageBoxes.h"
#include "render/RePDF.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>
#include <cctype>

namespace {

// When null, onExportPdf uses chooseWithToolkit. setChooser swaps the chooser and returns the
// previous one.
UiManuscriptPaper::Chooser chooser = nullptr;
std::function<void(UiManuscriptPaper&)> manuscriptOpenedHook;

// Asks for a save path, using string 10004 as the filter with its trailing '|' characters removed.
// On cancel it returns false and leaves path untouched.
bool chooseWithToolkit(std::string& path)
{
    wxString filter = wxString::FromUTF8(BcStringResources::current().loadString(10004).toNarrow(BcString::utf8CodePage));
    while (filter.EndsWith("|"))
        filter.RemoveLast();
    wxFileDialog dialog(nullptr, wxEmptyString, wxEmptyString, wxEmptyString, filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = UiFileName::bytes(dialog.GetPath());
    return true;
}

// A new first measure in every staff, of the meter in effect at the start
// of the staff's present first measure, ending its system; false when a
// staff refused it.
bool insertFirstMeasure(MnScore* score)
{
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        // A staff without measures uses time 0.
        int time = staff->measureCount() > 0 ? staff->measure(0)->startTime() : 0;
        const MnStaffDefinition* definition = staff->definitionAt(time, false);
        // The staff's own time applies when no definition is found at that time.
        int timeType = definition ? definition->time() : staff->time();
        if (!staff->insertMeasure(0, timeType))
            return false;
        staff->measure(0)->setSystemBreak(1);
    }
    return true;
}

// Zero for a score without staves.
int measuresOfFirstStaff(const MnScore* score)
{
    return score->staffCount() > 0 ? score->staff(0)->measureCount() : 0;
}

wxString fromUtf8(const BcString& text)
{
    return wxString::FromUTF8(text.toNarrow(BcString::utf8CodePage));
}

}

// Returns a new sheet that the caller owns, or null when there is no score or any step fails.
MnSheetMusic* UiManuscriptPaper::buildPage(MnScore* score)
{
    if (!score)
        return nullptr;
    MnSheetMusic* copy = new MnSheetMusic;
    MnElement* parent = score->parent();
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    bool copied = false;
    // A score inside a sheet has the whole sheet copied through the memory filer. Any other score
    // is read into the new sheet's own score, which is then moved to the origin with no system
    // spacing.
    if (parent && parent->isKindOf(MnSheetMusic::staticClass())) {
        if (parent->write(filer)) {
            filer.rewind();
            copied = copy->read(filer);
        }
    } else if (score->write(filer) && copy->score()) {
        filer.rewind();
        copied = copy->score()->read(filer);
        if (copied) {
            copy->score()->moveTo(GePoint2d(0, 0));
            copy->setSystemSpacing(0);
        }
    }
    MnScore* paper = copy->score();
    if (!copied || !paper) {
        delete copy;
        return nullptr;
    }

    // Credits are removed from the front one at a time, and a refused removal ends the loop rather
    // than repeating.
    while (copy->creditCount() > 0)
        if (!copy->removeChild(copy->credit(0)))
            break;
    paper->setShowStartingTempo(false);

    if (!insertFirstMeasure(paper)) {
        delete copy;
        return nullptr;
    }
    // Leaves the first staff with one measure, unless removeMeasure refuses first.
    while (measuresOfFirstStaff(paper) > 1 && paper->removeMeasure(1)) {
    }

    // Fill the page: one more empty system while everything still fits on
    // one page. A score without staves adds nothing and stops at once.
    int systems = 1;
    // For example, if the fourth system pushes the sheet onto a second page, the loop stops at
    // four systems and the last measure is removed below, leaving three.
    while (systems < maxSystems && copy->pageCount() == 1) {
        int before = measuresOfFirstStaff(paper);
        // Also stops when an insert fails or does not add exactly one measure to the first staff.
        if (!insertFirstMeasure(paper) || measuresOfFirstStaff(paper) != before + 1)
            break;
        ++systems;
        // The new first measure takes its next-staff and tablature flags from the source score's
        // first measure, for staves that both scores have.
        for (int s = 0; s < paper->staffCount() && s < score->staffCount(); ++s) {
            if (score->staff(s)->measureCount() == 0)
                continue;
            const MnMeasure* source = score->staff(s)->measure(0);
            MnMeasure* target = paper->staff(s)->measure(0);
            target->setToNextStaff(source->isToNextStaff());
            target->setToTablature(source->isToTablature());
        }
    }
    if (copy->pageCount() > 1)
        paper->removeMeasure(measuresOfFirstStaff(paper) - 1);
    return copy;
}

// Empty for an empty choice, a name with no base name or another extension; ".pdf" is added when
// there is no extension. "a" gives "a.pdf", "a.PDF" is kept and "a.txt" gives an empty string.
std::string UiManuscriptPaper::pdfPathFor(const std::string& chosen)
{
    if (chosen.empty())
        return std::string();
    wxFileName name(UiFileName::fromBytes(chosen));
    if (name.GetName().empty())
        return std::string();
    if (!name.HasExt())
        return chosen + ".pdf";
    return name.GetExt().Lower() == "pdf" ? chosen : std::string();
}

UiManuscriptPaper::Chooser UiManuscriptPaper::setChooser(Chooser newChooser)
{
    Chooser old = chooser;
    chooser = newChooser;
    return old;
}

void UiManuscriptPaper::setOpenedHook(std::function<void(UiManuscriptPaper&)> hook)
{
    manuscriptOpenedHook = std::move(hook);
}

UiManuscriptPaper::UiManuscriptPaper(wxWindow* parent, MnScore* score)
    : UiDialog(parent, templateId,
               Quorvane::exists() ? Quorvane::instance().shellText("dialog 124", "Manuscript Paper")
                                  : wxString("Manuscript Paper")),
      sheetCopy(buildPage(score)), renderer(new UiManuscriptPaperViewport)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);
    // Without a sheet or a template the dialog is left bare, and run does not show it when sheet()
    // is null.
    if (!sheetCopy || !layout)
        return;
    host = std::make_unique<UiWxControlHost>(this, *layout, [](const char* context, const char* english) {
        return Quorvane::exists() ? Quorvane::instance().shellText(context, english) : wxString::FromUTF8(english);
    });
    SetClientSize(ConvertDialogToPixels(wxSize(layout->width, layout->height)));

    // The slider runs from 0 to 5 in steps of one, with ticks at 1 to 4.
    host->setRange(barSlider, 0, 5);
    host->setPosition(barSlider, 0);
    host->setRadioIndex(clefGroup, 0);
    host->setSteps(barSlider, 1, 1);
    host->setTicks(barSlider, {1, 2, 3, 4});

    // The preview takes the place of its template control.
    wxWindow* placeholder = host->window(preview);
    // Without the placeholder, the preview takes a 100 by 100 rectangle at the origin.
    previewRect = placeholder ? placeholder->GetRect() : wxRect(0, 0, 100, 100);
    if (placeholder)
        placeholder->Hide();
    int samples[4] = {};
    int sampleChoices = UiGLPane::viewSampleCounts(samples);
    pane = new UiGLPane(this, wxID_ANY, true, samples, sampleChoices);
    pane->SetSize(previewRect);
    // Recorded after the client size is set; layoutPreview grows the preview from this base.
    initialClient = GetClientSize();
    pane->paint = [this] { redraw(); };

    // Slider scrolls and clicks on the listed ids redraw with the new options, and the two buttons
    // export or print.
    host->setHandler([this](int id, UiControlHost::Notification what) {
        if (id == barSlider && what == UiControlHost::scrolled)
            onOptionsChanged();
        else if (id == savePdfButton && what == UiControlHost::clicked)
            onExportPdf();
        else if (id == printButton && what == UiControlHost::clicked)
            onPrintPaper();
        else if (what == UiControlHost::clicked && (id == 1070 || id == 1000 || id == 1002 || id == 1001))
            onOptionsChanged();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipped so default size handling still runs.
        event.Skip();
        layoutPreview();
    });

    // 95 % of the work area high; as wide as the page's proportions want.
    wxRect area = wxDisplay(wxDisplay::GetFromWindow(parent ? parent : this) == wxNOT_FOUND
                                ? 0u
                                : unsigned(wxDisplay::GetFromWindow(parent ? parent : this)))
                      .GetClientArea();
    wxSize size = GetSize();
    int height = int(area.height * 0.95);
    double pageWidth = sheetCopy->pageWidth();
    double pageHeight = sheetCopy->pageHeight();
    int width = size.x;
    if (pageWidth > 0 && pageHeight > 0)
        width = int(size.x - previewRect.width + pageWidth / pageHeight * (previewRect.height + height - size.y));
    width = std::min(width, area.width);
    // Limited to the work area's width and centred in it.
    SetSize(area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height);
    layoutPreview();
}

UiManuscriptPaper::~UiManuscriptPaper()
{
    // The renderer's lists belong to the canvas's context: let the renderer
    // go before the canvas does.
    delete renderer;
    renderer = nullptr;
    delete sheetCopy;
}

void UiManuscriptPaper::layoutPreview()
{
    // Does nothing until the constructor has recorded initialClient.
    if (!pane || initialClient.x <= 0 || initialClient.y <= 0)
        return;
    wxSize client = GetClientSize();
    // The preview changes size by as much as the client area has since construction, never below
    // zero.
    pane->SetSize(previewRect.x, previewRect.y, std::max(0, previewRect.width + client.x - initialClient.x),
                  std::max(0, previewRect.height + client.y - initialClient.y));
    refit();
    pane->Refresh(false);
}

// Creates the renderer's context on first use. Returns false without a pane or when creation
// fails.
bool UiManuscriptPaper::ensureContext()
{
    // The canvas's context can be made current only once it shows.
    return pane && (renderer->host() || renderer->createContext(pane->host()));
}

void UiManuscriptPaper::refit()
{
    if (!ensureContext())
        return;
    wxSize client = pane->GetClientSize();
    renderer->fitPage(sheetCopy, client.x, client.y);
}

bool UiManuscriptPaper::redraw()
{
    if (!pane || !sheetCopy)
        return false;
    wxSize client = pane->GetClientSize();
    if (client.x <= 0 || client.y <= 0 || !ensureContext())
        return false;
    // Fits lazily when no width exists yet, for example when an earlier fit ran before the context
    // existed.
    if (!(renderer->width > 0))
        refit();
    if (!pane->host()->makeCurrent())
        return false;
    return renderer->redraw(sheetCopy, clefMode, barCount, client.x, client.y);
}

void UiManuscriptPaper::onOptionsChanged()
{
    if (!host)
        return;
    // The options are read from the controls, so drawing and export use the values last chosen.
    clefMode = host->radioIndex(clefGroup);
    barCount = host->position(barSlider);
    redraw();
}

bool UiManuscriptPaper::exportTo(const std::string& path)
{
    if (!sheetCopy || path.empty())
        return false;
    RePDF pdf;
    const BcString target = BcString::fromFileName(path.c_str());
    if (pdf.exportSheetPage(target, sheetCopy, clefMode, barCount))
        return true;
    // On failure a message built with string 10116 is shown and false is returned.
    const BcString text = EdFileCommands::writeFailureText(target, 10116);
    UiMessageBoxes::current().information(fromUtf8(text), "Quorvane");
    return false;
}

void UiManuscriptPaper::onExportPdf()
{
    std::string chosen;
    // On cancel nothing is exported, and a path with another extension is dropped without a
    // message.
    if (!(chooser ? chooser : &chooseWithToolkit)(chosen))
        return;
    std::string path = pdfPathFor(chosen);
    if (!path.empty())
        exportTo(path);
}

bool UiManuscriptPaper::onPrintPaper()
{
    // The score view's print file, in a folder only this user can enter.
    std::string path = UiViewPrint::filePath();
    if (!sheetCopy || path.empty())
        return false;
    RePDF pdf;
    // The file is opened through the launcher only when the export succeeded.
    if (!pdf.exportSheetPage(BcString(path.c_str()), sheetCopy, clefMode, barCount))
        return false;
    return PlLauncher::current().open(path);
}

void UiManuscriptPaper::run(MnScore* score)
{
    // The dialog's parent is the main frame when the application exists, otherwise none.
    wxWindow* parent = Quorvane::exists() ? static_cast<wxWindow*>(Quorvane::instance().mainFrame()) : nullptr;
    UiManuscriptPaper dialog(parent, score);
    if (!dialog.sheet())
        return;
    if (manuscriptOpenedHook)
        dialog.CallAfter([&dialog] {
            if (manuscriptOpenedHook)
                manuscriptOpenedHook(dialog);
        });
    dialog.ShowModal();
}
