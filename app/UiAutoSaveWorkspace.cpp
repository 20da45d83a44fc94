/*
 * Connects the backups to the document manager. It lists the open scores and opens, creates,
 * closes and renames documents through the manager. It reads the active document and the view's
 * camera from the current editing context. Each manager call first checks that the manager exists,
 * so without one the list is empty and the openings return null. Documents are matched through
 * their UiDocument adapter, and a manager document that is not one is skipped.
 */
#include "app/UiAutoSaveWorkspace.h"

#include "app/Quorvane.h"
#include "app/UiDocument.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdView.h"
#include "foundation/GePoint2d.h"

namespace {

// Null both for a null document and for one that is not a UiDocument, since wxDynamicCast yields
// null in either case.
QuorvaneDocument* scoreOf(wxDocument* document)
{
    UiDocument* adapter = wxDynamicCast(document, UiDocument);
    return adapter ? &adapter->document() : nullptr;
}

}

void UiAutoSaveWorkspace::documents(std::vector<QuorvaneDocument*>& out)
{
    // The list is cleared first, so a missing manager leaves it empty rather than holding an
    // earlier call's documents.
    out.clear();
    if (!app.documentManager())
        return;
    for (wxDocument* document : app.documentManager()->GetDocumentsVector())
        if (QuorvaneDocument* score = scoreOf(document))
            out.push_back(score);
}

void UiAutoSaveWorkspace::keepCamera(QuorvaneDocument* document)
{
    EdView* view = EdContext::current().activeView();
    // Only the active view has a camera to keep; a document that the active view does not show
    // keeps the camera it already has.
    if (!view || view->document() != document)
        return;
    GePoint2d scroll;
    double zoom = 1.0;
    view->camera(scroll, zoom);
    document->setCamera(scroll, zoom);
}

QuorvaneDocument* UiAutoSaveWorkspace::activeDocument()
{
    return EdContext::current().activeDocument();
}

QuorvaneDocument* UiAutoSaveWorkspace::openFile(const BcString& path)
{
    if (!app.documentManager())
        return nullptr;
    // The path reaches the manager as UTF-8, so names outside ASCII survive the conversion to
    // wxString.
    wxString name = wxString::FromUTF8(path.toNarrow(BcString::utf8CodePage));
    // wxDOC_SILENT opens without prompts; a failed open gives no document, which scoreOf turns
    // into null.
    return scoreOf(app.documentManager()->CreateDocument(name, wxDOC_SILENT));
}

QuorvaneDocument* UiAutoSaveWorkspace::newDocument()
{
    if (!app.documentManager())
        return nullptr;
    return scoreOf(app.documentManager()->CreateDocument(wxEmptyString, wxDOC_NEW));
}

void UiAutoSaveWorkspace::closeDocument(QuorvaneDocument* document)
{
    UiDocument* adapter = UiDocument::of(document);
    if (adapter && app.documentManager())
        app.documentManager()->CloseDocument(adapter, true);
}

void UiAutoSaveWorkspace::setTitle(QuorvaneDocument* document, const BcString& title, const std::string& folder)
{
    if (UiDocument* adapter = UiDocument::of(document))
        adapter->rename(title, folder);
}

void UiAutoSaveWorkspace::restored(QuorvaneDocument* document)
{
    // The restored content is an edit of the document: it is marked
    // modified, and undo leads back to what the file held.
    if (EdContext::current().activeDocument() == document) {
        // For the active document the change goes through a command, so it joins the undo history
        // like any other edit.
        EdCommand edit;
        edit.markModified();
        edit.close();
    } else {
        // Another document has no running command, so the snapshot taken before marking it
        // modified is what undo returns to.
        document->pushUndoSnapshot();
        document->SetModifiedFlag(true);
    }
    if (UiDocument* adapter = UiDocument::of(document)) {
        // The adapter's flag is set as well, so closing asks to save, and its views redraw with
        // the restored content.
        adapter->Modify(true);
        adapter->UpdateAllViews();
    }
}
