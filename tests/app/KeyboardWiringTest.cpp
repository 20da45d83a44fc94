#include "ShellFixture.h"
#include "ToolkitInput.h"

#include "app/UiFrameKeyboard.h"
#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "editing/EdContext.h"
#include "editing/EdTestScores.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnSheetMusic.h"
#include "panels/UiKeymap.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

class KeyboardWiringTest : public ShellTest
{
protected:
    // Starts the editor on a new sheet saved as the file, its first measure
    // filled with notes: the view, and that measure.
    void startOnFilledMeasure(const std::string& name, UiQuorvaneView*& view, MnMeasure*& measure)
    {
        const std::string path = root + "/" + name;
        {
            QuorvaneDocument document;
            document.OnNewDocument();
            MnSheetMusic* sheet = new MnSheetMusic;
            document.addWork(sheet);
            fillVoice(sheet->score()->staff(0)->measure(0), 0, 0);
            ASSERT_TRUE(document.saveScore(BcString(path.c_str())));
        }
        ASSERT_TRUE(start({path}));
        pump(5);
        view = UiQuorvaneView::activeView();
        ASSERT_NE(view, nullptr);
        MnSheetMusic* sheet = nullptr;
        QuorvaneDocument* document = view->core()->document();
        for (int i = 0; i < document->works().count() && !sheet; ++i)
            sheet = dynamic_cast<MnSheetMusic*>(document->works()[i]);
        ASSERT_NE(sheet, nullptr);
        measure = sheet->score()->staff(0)->measure(0);
    }
};

// A key pressed and released as the toolkit delivers it: the X keycode of
// its place and the toolkit's code.
// Answers whether the key-down was taken.
bool strike(wxWindow* window, unsigned keycode, int code, bool ctrl = false)
{
    bool taken = false;
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
        wxKeyEvent key(type);
        key.SetEventObject(window);
        key.m_keyCode = code;
        key.m_rawFlags = keycode;
        key.SetControlDown(ctrl);
        const bool processed = window->GetEventHandler()->ProcessEvent(key);
        if (type == wxEVT_KEY_DOWN)
            taken = processed;
    }
    return taken;
}

std::vector<int> keysOf(const MnChord* chord)
{
    std::vector<int> keys;
    for (int n = 0; chord && n < chord->noteCount(); ++n)
        keys.push_back(chord->note(n)->keyNumber());
    return keys;
}

// What a German layout types at the places of the US Z and slash.
class GermanKeymap : public UiKeymap
{
public:
    char32_t upperCharacterAt(unsigned keycode) override
    {
        return keycode == 52 ? U'Y' : keycode == 61 ? U'-' : U'?';
    }
};

wxKeyEvent keyAt(unsigned keycode, int code)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.m_rawFlags = keycode;
    return key;
}

}  // namespace

TEST_F(KeyboardWiringTest, zAndTheCommaEnterA3AndA4AtTheCursor)
{
    UiQuorvaneView* view = nullptr;
    MnMeasure* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE(startOnFilledMeasure("Rests.qrv", view, measure));
    ASSERT_GE(measure->voiceChords(0).count(), 2);
    ASSERT_TRUE(view->core()->cursor().setAtChord(measure->voiceChords(0)[0], 0, false));
    // Two chords, however quickly the keys come.
    app().settings.chordThreshold = 0;

    strike(view->canvas(), 52, 'Z');
    strike(view->canvas(), 59, ',');
    EXPECT_EQ(keysOf(measure->voiceChords(0)[0]), std::vector<int>{36});
    EXPECT_EQ(keysOf(measure->voiceChords(0)[1]), std::vector<int>{48});
    // Ctrl+Z is Undo's shortcut: it goes on to the menus, past the notes.
    EXPECT_FALSE(strike(view->canvas(), 52, 'Z', true));
    EXPECT_TRUE(measure->voiceChords(0)[2]->isRest());
    // Ctrl+F is no shortcut: F plays its note.
    EXPECT_TRUE(strike(view->canvas(), 41, 'F', true));
    EXPECT_EQ(keysOf(measure->voiceChords(0)[2]), std::vector<int>{40});
    stop();
}

TEST_F(KeyboardWiringTest, keysThatWaitedInTheQueueKeepTheTimesTheyWerePressedAt)
{
    UiQuorvaneView* view = nullptr;
    MnMeasure* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE(startOnFilledMeasure("Waiting.qrv", view, measure));
    ASSERT_GE(measure->voiceChords(0).count(), 4);
    ASSERT_TRUE(view->core()->cursor().setAtChord(measure->voiceChords(0)[0], 0, false));
    ASSERT_EQ(app().settings.chordThreshold, 64);

    // The display server stamped these while the editor was busy; they
    // arrive together. Z, X and C 300 ms apart, then V and B 30 ms apart.
    const struct {
        guint keyval;
        bool pressed;
        guint32 time;
    } burst[] = {
        {GDK_KEY_z, true, 100000},  {GDK_KEY_z, false, 100100}, {GDK_KEY_x, true, 100300},
        {GDK_KEY_x, false, 100400}, {GDK_KEY_c, true, 100600},  {GDK_KEY_c, false, 100700},
        {GDK_KEY_v, true, 101000},  {GDK_KEY_b, true, 101030},  {GDK_KEY_v, false, 101100},
        {GDK_KEY_b, false, 101120},
    };
    for (const auto& key : burst)
        ASSERT_TRUE(ToolkitInput::keyAt(view->canvas(), key.keyval, key.pressed, key.time));
    pump();
    EXPECT_EQ(keysOf(measure->voiceChords(0)[0]), std::vector<int>{36});
    EXPECT_EQ(keysOf(measure->voiceChords(0)[1]), std::vector<int>{38});
    EXPECT_EQ(keysOf(measure->voiceChords(0)[2]), std::vector<int>{39});
    EXPECT_EQ(keysOf(measure->voiceChords(0)[3]), (std::vector<int>{41, 43})) << "V and B one chord";
    stop();
}

TEST_F(KeyboardWiringTest, digitsTypedIntoATextFieldLeaveTheOctaveAlone)
{
    ASSERT_TRUE(start());
    app().mainFrame()->runCommand(57602);  // close the new document's window: keys go to the main frame
    pump();
    EdContext::NoteInput& input = EdContext::current().noteInput();
    input.keyboardOctave = 4;
    wxWindow* browser = app().mainFrame()->paneWindow(UiMainFrame::projectBrowser);
    strike(browser, 11, '2');
    EXPECT_EQ(input.keyboardOctave, 2) << "with no text field, a digit chooses the octave";

    input.keyboardOctave = 4;
    wxTextCtrl* field = new wxTextCtrl(app().mainFrame(), wxID_ANY);
    field->SetFocus();
    pump();
    if (wxWindow::FindFocus() != field)
        GTEST_SKIP() << "the display gives no keyboard focus";
    for (auto [keycode, code] : {std::pair{10u, '1'}, std::pair{11u, '2'}, std::pair{19u, '0'}})
        strike(field, keycode, code);
    EXPECT_EQ(input.keyboardOctave, 4);
    field->Destroy();
    stop();
}

TEST_F(KeyboardWiringTest, aNewLayoutOrMappingRepaintsThePianoPaneAtOnce)
{
    ASSERT_TRUE(start());
    pump();
    EXPECT_EQ(app().keyboardLanguage, UiNoteKeys::english) << "the test server's US layout";
    UiMainFrame& frame = *app().mainFrame();
    wxWindow* piano = frame.paneWindow(UiMainFrame::pianoKeyboard);
    ASSERT_TRUE(piano->IsShownOnScreen());
    int paints = 0;
    piano->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    pump();
    paints = 0;

    frame.keyboard().useKeymap(std::make_unique<GermanKeymap>());
    EXPECT_EQ(app().keyboardLanguage, UiNoteKeys::german);
    EXPECT_EQ(paints, 1) << "painted before the change returned";
    // The Y key now plays where the US Z did.
    EXPECT_EQ(frame.keyboard().codeOf(keyAt(52, 'Y')), unsigned('Y'));

    frame.runCommand(32941);  // Keyboard octave A4-C6
    EXPECT_EQ(EdContext::current().noteInput().keyboardOctave, 5);
    EXPECT_EQ(paints, 2);
    stop();
}

// Keys as the display server sends them to the focused top-level window,
// which hands them to the widget holding its focus: no click before them.
TEST_F(KeyboardWiringTest, keysRightAfterAFileOpensReachTheScore)
{
    UiQuorvaneView* view = nullptr;
    MnMeasure* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE(startOnFilledMeasure("Opened.qrv", view, measure));
    pump();
    EdView* edView = EdContext::current().activeView();
    ASSERT_NE(edView, nullptr);
    if (!edView->cursor().staff()) {
        ASSERT_TRUE(edView->cursor().setAtChord(measure->voiceChords(0)[0], 0, false));
    }
    UiMainFrame* frame = app().mainFrame();
    // The widget the window hands its keys to, whether or not the display
    // gives the window itself the focus.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(frame->GetHandle())), ToolkitInput::keyWidget(view->canvas()))
        << "the score took the focus";

    ASSERT_TRUE(ToolkitInput::press(frame, GDK_KEY_F10));
    pump();
    EXPECT_EQ(EdContext::current().noteInput().inputVoice, 1) << "F10 is Second voice, not the menu bar";
    ASSERT_TRUE(ToolkitInput::press(frame, GDK_KEY_z));
    pump();
    int notes = 0;
    for (int voice = 0; voice < 2; ++voice)
        for (int c = 0; c < measure->voiceChords(voice).count(); ++c)
            notes += measure->voiceChords(voice)[c]->noteCount();
    EXPECT_EQ(notes, 1) << "one note entered";
    stop();
}
