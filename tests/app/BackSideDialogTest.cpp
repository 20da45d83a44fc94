/*
 * Opens the shell, gives the main frame a fixed size and shows the back-side card over it once per
 * forced UI scale. Each time it checks that the card covers the frame, that its line spacing grows
 * with the scale, that the fonts and text fit, and that a click hides it. Last, it checks that
 * passing true makes a borderless card.
 */
#include "ShellFixture.h"

#include "app/UiBackSideDialog.h"
#include "app/UiMainFrame.h"
#include "platform/gui/UiScale.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>

using BackSideDialogTest = ShellTest;

TEST_F(BackSideDialogTest, theCardCoversTheWindowAndPlacesItsLinesByTheScale)
{
    ASSERT_TRUE(start());
    UiMainFrame* frame = app().mainFrame();
    // A fixed frame size gives a known rect for the card to match, and pumping lets the resize
    // settle before the rect is read.
    frame->SetSize(60, 40, 900, 700);
    pump(5);
    struct Case
    {
        double s;
        int creditGap;
        int nameGap;
    } cases[] = {{1.0, 10, 20}, {1.5, 15, 30}};
    for (const Case& c : cases) {
        UiScale::setForTests(c.s);
        UiBackSideDialog* card = new UiBackSideDialog(frame, frame->GetScreenRect(), false);
        card->Show();
        pump(3);
        EXPECT_EQ(card->GetRect(), frame->GetScreenRect()) << c.s;
        wxRect credit = card->creditControl()->GetRect();
        wxRect name = card->nameControl()->GetRect();
        // Measured from the client area's bottom up to the credit label's bottom edge.
        EXPECT_EQ(card->GetClientSize().y - (credit.y + credit.height), c.creditGap) << c.s;
        EXPECT_EQ(credit.y - (name.y + name.height), c.nameGap) << c.s;
        EXPECT_GT(card->nameFont().GetPixelSize().y, card->textFont().GetPixelSize().y);
        // Each line holds its whole text in its own font.
        for (wxStaticText* label : {card->nameControl(), card->creditControl()}) {
            wxClientDC dc(label);
            dc.SetFont(label->GetFont());
            wxCoord width = 0;
            wxCoord height = 0;
            dc.GetMultiLineTextExtent(label->GetLabel(), &width, &height);
            EXPECT_GE(label->GetSize().x, width) << label->GetLabel() << " at " << c.s;
            EXPECT_GE(label->GetSize().y, height) << label->GetLabel() << " at " << c.s;
        }
        // The name label must actually carry nameFont, not merely be larger than textFont.
        EXPECT_EQ(card->nameControl()->GetFont().GetPixelSize().y, card->nameFont().GetPixelSize().y);
        wxString text = card->creditControl()->GetLabel();
        EXPECT_NE(text.Find("1.5.1.803"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("March 2023"), wxNOT_FOUND) << text;

        // A click on any part closes it.
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(card->nameControl());
        // Sent straight to the label's handler, so hiding must follow from a click on the label
        // itself, not on the dialog.
        card->nameControl()->GetEventHandler()->ProcessEvent(click);
        EXPECT_FALSE(card->IsShown());
        card->Destroy();
        pump(2);
    }
    UiScale::setForTests(0);

    // A maximised window: no border.
    UiBackSideDialog* borderless = new UiBackSideDialog(frame, frame->GetScreenRect(), true);
    // Only the style flag is checked; this card is never shown.
    EXPECT_TRUE(borderless->HasFlag(wxBORDER_NONE));
    borderless->Destroy();
    pump(2);
    stop();
}
