#pragma once

#include "app/ShellFixture.h"
#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"

#include <wx/notebook.h>

#include <cstdlib>
#include <string>
#include <vector>

// The property pages as the toolkit draws them in the running editor, on the
// sample score.
class PagesShellTest : public ShellTest
{
protected:
    UiProperties* pane()
    {
        return wxDynamicCast(app().mainFrame()->paneWindow(UiMainFrame::properties), UiProperties);
    }

    // Opens the sample; its sheet music's score.
    MnScore* openSample()
    {
        std::string sample = root + "/sample.qrv";
        EXPECT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
        EXPECT_TRUE(start({sample}));
        pump();
        MnSheetMusic* sheet = sheetMusic();
        return sheet ? sheet->score() : nullptr;
    }

    MnSheetMusic* sheetMusic()
    {
        UiQuorvaneView* view = UiQuorvaneView::activeView();
        if (!view || !view->core()->document())
            return nullptr;
        const BcArray<MnElement*>& works = view->core()->document()->works();
        for (int i = 0; i < works.count(); ++i)
            if (works[i]->isKindOf(MnSheetMusic::staticClass()))
                return static_cast<MnSheetMusic*>(works[i]);
        return nullptr;
    }

    // Selects the elements; the page of the tab with that title, brought to
    // the front as a click on its tab does, laid out in the pane.
    UiPropertiesPage* select(const std::vector<MnElement*>& elements, const char* title)
    {
        EdSelection& selection = UiQuorvaneView::activeView()->core()->selection();
        selection.clear();
        for (MnElement* element : elements)
            selection.add(element);
        pane()->selectionChanged();
        pump();
        UiTab& tabs = pane()->tabs();
        for (int tab = 0; tab < tabs.tabCount(); ++tab) {
            if (tabs.tabTitle(tab).utf8_string() == title) {
                tabs.notebook()->SetSelection(size_t(tab));
                pump();
                return tabs.tabPage(tab);
            }
        }
        return nullptr;
    }
    UiPropertiesPage* select(MnElement* element, const char* title)
    {
        return select(std::vector<MnElement*>{element}, title);
    }
};
