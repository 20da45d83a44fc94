#include "panels/UiProperties.h"

#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnWork.h"
#include "panels/UiTab.h"
#include "platform/gui/UiScale.h"

#include <wx/aui/framemanager.h>
#include <wx/sizer.h>

wxIMPLEMENT_CLASS(UiProperties, wxPanel);

UiProperties::UiProperties(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    tab = new UiTab(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tab, 1, wxEXPAND);
    SetSizer(sizer);
    int side = UiScale::pixels(minimumSize);
    SetMinSize(wxSize(side, side));
}

void UiProperties::selectionChanged()
{
    EdContext& context = EdContext::current();
    BcArray<MnElement*> shown;
    if (EdView* view = context.activeView()) {
        const BcArray<MnElement*>& selected = view->selection().elementArray();
        for (int i = 0; i < selected.count(); ++i)
            shown.add(selected[i]);
    }
    // Nothing selected: the document's work.
    if (shown.isEmpty()) {
        QuorvaneDocument* document = context.activeDocument();
        if (document && document->works().count() > 0) {
            MnElement* first = document->works()[0];
            if (first && first->isKindOf(MnWork::staticClass()))
                shown.add(first);
        }
    }
    // A new page wider than the pane widens it: nothing is drawn before the
    // pane has grown, or the toolkit would draw the tabs narrower than the
    // page they hold.
    Freeze();
    tab->show(shown);
    holdWidestPage();
    Thaw();
}

// A pane narrower than a page would have the page's anchors squeeze its
// controls below the size their text needs: the pane's smallest width takes
// in the widest page made so far, and a docked pane grows to it.
void UiProperties::holdWidestPage()
{
    wxSize minimum = GetMinSize();
    const int widest = tab->widestPageWidth();
    if (widest <= minimum.x)
        return;
    minimum.x = widest;
    SetMinSize(minimum);
    wxAuiManager* manager = wxAuiManager::GetManager(this);
    if (!manager)
        return;
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (!pane.IsOk())
        return;
    pane.MinSize(minimum);
    manager->Update();
}
