/*
 * Implements the editing context's platform side on top of the player context, passing each
 * request on to the application object, the document manager, the message boxes, the toolkit's key
 * and mouse state, the file dialog or the MIDI service set with setMidi. Requests that need the
 * main frame, its status panes or a loaded string do nothing, or answer false or null, when that
 * piece is absent. The information boxes count themselves in messageCount, which messagesShown
 * reports. Every recorder and MIDI input call first checks midi, so a context without a MIDI
 * service reports no recording, a closed input and no score.
 */
#include "app/UiContext.h"
#include "app/UiMidi.h"

#include "app/Quorvane.h"
#include "app/UiDocument.h"
#include "app/UiGoToDialog.h"
#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiStatusBar.h"
#include "app/UiViewInput.h"
#include "foundation/BcString.h"
#include "platform/gui/UiFileName.h"
#include "platform/gui/UiMessageBoxes.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

// Converts through a narrow UTF-8 string, so any character BcString holds reaches the toolkit
// unchanged.
static wxString toWx(const BcString& text)
{
    return wxString::FromUTF8(text.toNarrow(BcString::utf8CodePage));
}

QuorvaneDocument* UiContext::activeDocument()
{
    UiMainFrame* frame = app.mainFrame();
    UiDocManager* manager = app.documentManager();
    if (!frame || !manager)
        return nullptr;
    // wxDynamicCast gives null when the current document is not a UiDocument; a closed document
    // counts as no active document.
    UiDocument* document = wxDynamicCast(manager->GetCurrentDocument(), UiDocument);
    return document && !document->isClosed() ? &document->document() : nullptr;
}

EdView* UiContext::activeView()
{
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    return view ? view->core() : nullptr;
}

void UiContext::updateAllViews(QuorvaneDocument* document, EdView*)
{
    // A document without an adapter updates nothing; the sender is not used, so every view is
    // updated, the sender's included.
    if (UiDocument* adapter = UiDocument::of(document))
        adapter->UpdateAllViews();
}

void UiContext::showHint(unsigned int commandId)
{
    app.showMessage(commandId);
}

void UiContext::showNotice(unsigned int stringId)
{
    UiMainFrame* frame = app.mainFrame();
    const wchar_t* text = app.loadString(stringId);
    // The notice is dropped when there is no frame, the frame has no status panes, or the string
    // id does not load.
    if (frame && frame->statusPanes() && text)
        frame->statusPanes()->showNotice(wxString(text));
}

void UiContext::showInformation(unsigned int stringId)
{
    const wchar_t* text = app.loadString(stringId);
    if (!text)
        return;
    // The count rises only when a box is really shown, because a string that fails to load returns
    // above first.
    ++messageCount;
    UiMessageBoxes::current().information(wxString(text), wxString(app.loadString(57344)));
}

void UiContext::playerPlay(MnScore* score, int startTime, int displayFloor)
{
    // Play with no sound, or none but the play position's: the user learns
    // why, once.
    if (!noSoundTold && (!playerIsOpen() || app.playsSilent())) {
        // The flag is set before the application tells the user, so the notice comes at most once
        // for the life of this context.
        noSoundTold = true;
        app.tellNoSound();
    }
    MpPlayerContext::playerPlay(score, startTime, displayFloor);
}

void UiContext::showInformationText(const BcString& text)
{
    ++messageCount;
    UiMessageBoxes::current().information(toWx(text), wxString(app.loadString(57344)));
}

void UiContext::showNotice(const BcString& text)
{
    UiMainFrame* frame = app.mainFrame();
    if (frame && frame->statusPanes())
        frame->statusPanes()->showNotice(toWx(text));
}

bool UiContext::askYesNo(unsigned int stringId)
{
    const wchar_t* text = app.loadString(stringId);
    // A string that does not load answers no without asking.
    return text && UiMessageBoxes::current().askYesNo(wxString(text), wxString(app.loadString(57344)));
}

bool UiContext::isShiftDown()
{
    return wxGetKeyState(WXK_SHIFT);
}

bool UiContext::isCtrlDown()
{
    return wxGetKeyState(WXK_CONTROL);
}

bool UiContext::isHeld(HeldKey key)
{
    switch (key) {
    // The view's key events tell the sides apart.
    case LeftShift:
        return UiViewKeys::shared().isDown(UiViewKeys::leftShift);
    case RightShift:
        return UiViewKeys::shared().isDown(UiViewKeys::rightShift);
    case LeftCtrl:
        return UiViewKeys::shared().isDown(UiViewKeys::leftControl);
    case RightCtrl:
        return UiViewKeys::shared().isDown(UiViewKeys::rightControl);
    case LeftButton:
        return wxGetMouseState().LeftIsDown();
    case RightButton:
        return wxGetMouseState().RightIsDown();
    default:
        return false;
    }
}

bool UiContext::pointerPosition(int& x, int& y)
{
    const wxPoint at = wxGetMousePosition();
    x = at.x;
    y = at.y;
    // The toolkit always gives a position, so this never fails.
    return true;
}

bool UiContext::chooseFile(bool save, const BcString& filter, const BcString& defaultName, BcString& path,
                           int& filterIndex)
{
    // The filter is written "Name (*.ext)|*.ext|...||", as the file dialog
    // wants it but for the closing bars.
    wxString wildcard = toWx(filter);
    // For example "Scores (*.sco)|*.sco||" becomes "Scores (*.sco)|*.sco".
    while (wildcard.EndsWith("|"))
        wildcard.RemoveLast();
    // Saving asks before it replaces a file; opening accepts only a file that already exists.
    long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    // A proposed name with a folder opens the dialog there, not in the
    // program's working folder.
    const wxFileName proposed(UiFileName::toWx(defaultName));
    wxFileDialog dialog(app.GetTopWindow(), wxEmptyString, proposed.GetPath(), proposed.GetFullName(), wildcard,
                        style);
    // On cancel, path and filterIndex keep the values they came in with.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = UiFileName::toBc(dialog.GetPath());
    filterIndex = dialog.GetFilterIndex();
    return true;
}

bool UiContext::hasMainWindow()
{
    return app.mainFrame() != nullptr;
}

bool UiContext::runGoToDialog(int highestMeasure, int& measureNumber)
{
    return UiGoToDialog::run(app.mainFrame(), highestMeasure, measureNumber);
}

bool UiContext::newDocument()
{
    UiDocManager* manager = app.documentManager();
    // Succeeds only when the manager made the document and it became the active one, so a document
    // that ended up closed counts as a failure.
    return manager && manager->CreateDocument(wxEmptyString, wxDOC_NEW) && activeDocument();
}

void UiContext::setToolbarTempo(int beatsPerMinute)
{
    app.setToolbarTempo(beatsPerMinute);
}

void UiContext::runSelectionObserver()
{
    app.selectionChanged();
}

bool UiContext::recorderIsRecording()
{
    return midi && midi->recorder()->isRecording();
}

void UiContext::recorderStart(unsigned long long tick)
{
    if (midi)
        midi->recorder()->start(tick);
}

void UiContext::recorderStop()
{
    if (midi)
        midi->recorder()->stop();
}

MnScore* UiContext::recorderTakeScore()
{
    return midi ? midi->recorder()->toScore() : nullptr;
}

int UiContext::midiInputState()
{
    // Three states: no service or an input that is not open is closed; an open input is on once
    // started, off before that.
    if (!midi || !midi->input().isOpen())
        return midiInputClosed;
    return midi->input().isStarted() ? midiInputOn : midiInputOff;
}

bool UiContext::midiInputOpen(BcString& failure)
{
    if (!midi)
        return false;
    if (midi->input().open())
        return true;
    // The failure text is written only when an input exists and fails to open; with no MIDI
    // service the call fails and leaves failure as it was.
    failure = midi->input().openFailureReason();
    return false;
}

bool UiContext::midiInputStart()
{
    return midi && midi->input().start();
}

bool UiContext::midiInputReset()
{
    return midi && midi->input().reset();
}

void UiContext::releaseMidiInputKeys()
{
    if (midi)
        midi->releaseMidiInputKeys();
}
