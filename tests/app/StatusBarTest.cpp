#include "ShellFixture.h"

#include "app/UiCommandStates.h"
#include "app/UiDocument.h"
#include "app/UiLook.h"
#include "app/UiMainFrame.h"
#include "app/UiStatusBar.h"
#include "common/TestOutput.h"
#include "editing/EdContext.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

int backSideCards = 0;

class StatusBarTest : public ShellTest
{
protected:
    ~StatusBarTest() override { Quorvane::setBackSideCard(nullptr); }
    UiMainFrame& frame() { return *app().mainFrame(); }
    UiStatusBar& bar() { return *frame().statusPanes(); }
    UiStatusPanes::Rect rect(int pane)
    {
        UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
        bar().paneRects(rects);
        return rects[pane];
    }
    bool mouse(wxEventType type, int pane, int rotation = 0)
    {
        UiStatusPanes::Rect r = rect(pane);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        event.SetEventObject(&bar());
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        bool processed = bar().GetEventHandler()->ProcessEvent(event);
        pump();
        return processed;
    }
    void refresh()
    {
        UiCommandStates::invalidate();
        bar().refresh();
    }
    void closeAll()
    {
        while (app().documentManager()->GetCurrentDocument()) {
            frame().runCommand(57602);
            pump();
        }
    }
};

}

TEST_F(StatusBarTest, clicksAndTheWheel)
{
    Quorvane::setBackSideCard([](Quorvane&) { ++backSideCards; });
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    frame().SetSize(1400, 700);
    pump();
    EdContext::Toggles& toggles = EdContext::current().toggles();

    bool tracking = toggles.playbackTracking;
    mouse(wxEVT_LEFT_DOWN, UiStatusPanes::tracking);
    EXPECT_NE(toggles.playbackTracking, tracking);
    mouse(wxEVT_RIGHT_DOWN, UiStatusPanes::tracking);
    EXPECT_EQ(toggles.playbackTracking, tracking);

    backSideCards = 0;
    mouse(wxEVT_LEFT_DOWN, UiStatusPanes::turn);
    EXPECT_EQ(backSideCards, 1);

    bool ortho = toggles.orthoMode;
    mouse(wxEVT_LEFT_DOWN, UiStatusPanes::ortho);
    EXPECT_NE(toggles.orthoMode, ortho);
    toggles.orthoMode = ortho;

    // SNAP toggles with no document too, and shows nothing then.
    closeAll();
    bool snap = toggles.snapGuideLines;
    mouse(wxEVT_LEFT_DOWN, UiStatusPanes::snap);
    EXPECT_NE(toggles.snapGuideLines, snap);
    refresh();
    EXPECT_EQ(bar().paneState(UiStatusPanes::snap).text, L"");
    toggles.snapGuideLines = snap;

    // The player is closed here: the wheel over the volume is not taken,
    // and the pane is greyed.
    EXPECT_FALSE(mouse(wxEVT_MOUSEWHEEL, UiStatusPanes::volume, 120));
    EXPECT_FALSE(bar().paneState(UiStatusPanes::volume).enabled);
    EXPECT_FALSE(mouse(wxEVT_MOUSEWHEEL, UiStatusPanes::undo, 120));
}

TEST_F(StatusBarTest, aPictureOfTheBarShowsSnapHighlighted)
{
    ASSERT_TRUE(start());
    EdContext::current().toggles().snapGuideLines = true;
    EdContext::current().toggles().orthoMode = false;
    pump(10);
    refresh();
    bar().Refresh();
    bar().Update();
    pump(10);
    ASSERT_TRUE(bar().paneState(UiStatusPanes::snap).highlighted);
    EXPECT_FALSE(bar().paneState(UiStatusPanes::ortho).highlighted);

    // Drawn into a bitmap: a grab of the shared test display can catch the
    // bar before it is shown or under another test's window.
    wxSize area = bar().GetClientSize();
    wxBitmap picture(area.x, area.y);
    {
        wxMemoryDC memory(picture);
        bar().draw(memory);
    }
    wxImage image = picture.ConvertToImage();
    UiStatusPanes::Rect snap = rect(UiStatusPanes::snap);
    UiStatusPanes::Rect ortho = rect(UiStatusPanes::ortho);
    auto rgb = [](const wxColour& c) { return (unsigned(c.Red()) << 16) | (unsigned(c.Green()) << 8) | c.Blue(); };
    auto colourAt = [&](int x, int y) {
        return rgb(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
    };
    EXPECT_EQ(colourAt(snap.x + 2, snap.y + snap.height / 2), rgb(UiLook::highlightFill()));
    EXPECT_EQ(colourAt(snap.x, snap.y + snap.height / 2), rgb(UiLook::highlightFrame()));
    EXPECT_NE(colourAt(ortho.x + 2, ortho.y + ortho.height / 2), rgb(UiLook::highlightFill()));

    std::filesystem::create_directories(testOutputDir());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(picture.SaveFile(testOutputDir() + "/status-bar.png", wxBITMAP_TYPE_PNG));
}

TEST_F(StatusBarTest, theMenusStyleLoadsAndSeparatorsAreShorter)
{
    ASSERT_TRUE(start());
    // The frame installed it; asking again finds it there.
    EXPECT_TRUE(UiLook::installMenuStyle());
    EXPECT_NE(std::string(UiLook::menuStyleSheet()).find("rgb(255, 228, 149)"), std::string::npos);
    EXPECT_NE(std::string(UiLook::menuStyleSheet()).find("rgb(242, 149, 54)"), std::string::npos);

    struct Row
    {
        wxRect rect;
        bool horizontalBar;
        wxRect shortened;
    };
    const Row rows[] = {
        {wxRect(100, 0, 8, 30), true, wxRect(100, 2, 8, 26)},
        {wxRect(100, 4, 8, 14), true, wxRect(100, 4, 8, 14)},
        {wxRect(0, 50, 45, 6), false, wxRect(3, 50, 39, 6)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UiLook::shortenedSeparator(row.rect, row.horizontalBar), row.shortened);
}

// Each pane is at least as wide as the widest text it shows, measured in
// the bar's font, in each language: the octave with the longest transpose,
// each word of the MIDI input and the volume, the modes, undo levels of
// three digits. The notice that backups are off names a folder and a
// reason, longer than the pane the cursor position leaves in a window of
// the size the editor opens at: the other panes give way while it shows,
// and come back once it is gone.
TEST_F(StatusBarTest, everyPaneHoldsItsTextsInEachLanguage)
{
    std::filesystem::create_directories(std::filesystem::path(autoSaveFolder()).parent_path());
    std::ofstream(autoSaveFolder()) << "in the way";
    for (const char* language : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(std::string("language ") + language);
        storeUser("Settings", "Language", language);
        ASSERT_TRUE(start({writeScore("Score.qrv")}));
        pump();
        refresh();
        const wxString notice = bar().notice();
        ASSERT_NE(notice.Find(wxString::FromUTF8(autoSaveFolder())), wxNOT_FOUND) << notice.utf8_string();
        // Inside its border; the whole bar where the notice is wider still.
        const UiStatusPanes::Rect shown = rect(UiStatusPanes::cursor);
        const int needed = std::min(bar().GetTextExtent(notice).x + 4, bar().GetClientSize().x);
        EXPECT_GE(shown.width, needed) << notice.utf8_string();
        EXPECT_TRUE(rect(UiStatusPanes::turn).isEmpty());
        bar().clearNotice();
        for (int pane = 0; pane < UiStatusPanes::paneCount; ++pane)
            EXPECT_FALSE(rect(pane).isEmpty()) << pane;
        EXPECT_LT(rect(UiStatusPanes::cursor).width, shown.width);

        frame().SetSize(1600, 700);
        pump();
        EdContext::current().noteInput().keyboardOctave = 7;
        EdContext::current().noteInput().keyboardTranspose = -5;
        refresh();

        // What the panes may show besides what they show now.
        std::vector<std::pair<int, std::wstring>> texts;
        for (int pane = 0; pane < UiStatusPanes::paneCount; ++pane)
            texts.emplace_back(pane, bar().paneState(pane).text);
        UiStatusPanes::Inputs inputs;
        inputs.commands.document = true;
        inputs.commands.score = true;
        inputs.commands.playerOpen = true;
        inputs.commands.undoIndex = 999;
        inputs.commands.snapshotCount = 1999;
        for (int transpose : {-5, 6})
            for (int midi : {0, 2})
                for (bool muted : {false, true}) {
                    inputs.keyboardOctave = 7;
                    inputs.keyboardTranspose = transpose;
                    inputs.commands.midiInput = midi;
                    inputs.commands.muted = muted;
                    inputs.savedVolume = 0xFFFF;
                    UiStatusPanes::State states[UiStatusPanes::paneCount];
                    UiStatusPanes::states(inputs, states);
                    for (int pane = 0; pane < UiStatusPanes::paneCount; ++pane)
                        texts.emplace_back(pane, states[pane].text);
                }

        UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
        bar().paneRects(rects);
        for (const auto& [pane, text] : texts) {
            if (pane == UiStatusPanes::cursor || text.empty())
                continue;
            const bool bordered = !(UiStatusPanes::definition(pane).style & UiStatusPanes::noBorders);
            const int inside = rects[pane].width - (bordered ? 4 : 0);
            EXPECT_GE(inside, bar().GetTextExtent(wxString(UiStatusPanes::shownText(text).c_str())).x)
                << "pane " << pane << ": " << wxString(text.c_str()).utf8_string();
        }

        stop();
    }
    std::filesystem::remove(autoSaveFolder());
}
