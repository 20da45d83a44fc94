#include "tests/panels/PagesShellFixture.h"

#include "app/ToolkitInput.h"
#include "app/UiWxControlHost.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

#include <wx/textctrl.h>

#include <fstream>
#include <string>

namespace {

constexpr unsigned lyricsId = 33092;
constexpr int lyricsBox = 1094;
constexpr int quarterTicks = 60480;

using HeldSyllableShellTest = PagesShellTest;

// Two measures of quarter notes, C5 up to C6, without words.
std::string writeMelody(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
           "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">";
    const char* steps = "CDEFGABC";
    for (int m = 0; m < 2; ++m) {
        out << "<measure number=\"" << m + 1 << "\">";
        if (m == 0)
            out << "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                   "<clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int q = 4 * m; q < 4 * m + 4; ++q)
            out << "<note><pitch><step>" << steps[q] << "</step><octave>" << (q < 7 ? 5 : 6)
                << "</octave></pitch><duration>1</duration><type>quarter</type></note>";
        out << "</measure>";
    }
    out << "</part></score-partwise>\n";
    return path;
}

// The staff's words as "Glo-0 ri-3 a4": each syllable, a hyphen when one
// follows it, and the quarter of the note that sings it.
std::string sung(const MnStaff* staff)
{
    std::string out;
    const BcArray<MnLyric*>& lines = staff->lyricArray();
    for (int l = 0; l < lines.count(); ++l) {
        MnLyricIterator walk(lines[l]);
        for (walk.begin(); !walk.atEnd(); walk.next()) {
            out += out.empty() ? "" : " ";
            out += lines[l]->syllable(walk.syllable).toNarrow(BcString::utf8CodePage);
            out += lines[l]->separator(walk.syllable) == u'-' ? "-" : "";
            out += std::to_string(walk.start->staffTime() / quarterTicks);
        }
    }
    return out;
}

// Each character typed into a box of several lines, whose keys its text
// view inside the box's scrolled window takes.
bool typeInto(wxTextCtrl* box, const std::string& text)
{
    GtkWidget* view = box->GetConnectWidget();
    GdkWindow* window = view ? gtk_widget_get_window(view) : nullptr;
    if (!window)
        return false;
    for (wxUniChar c : wxString::FromUTF8(text)) {
        for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
            GdkEvent* event = gdk_event_new(type);
            ToolkitInput::fillKey(event, window, gdk_unicode_to_keyval(c.GetValue()), ToolkitInput::nextTime());
            gtk_widget_event(view, event);
            gdk_event_free(event);
        }
    }
    return true;
}

}

// A syllable held over the notes after it: Staff/Lyrics on its note, its
// word typed into the lyrics box up to it, then Staff/Lyrics again on the
// note that sings on, and the rest of the words typed there.
TEST_F(HeldSyllableShellTest, aHeldSyllableIsTypedAsTwoLinesOfOneVerse)
{
    ASSERT_TRUE(start({writeMelody(root + "/melody.musicxml")}));
    pump();
    MnSheetMusic* sheet = sheetMusic();
    ASSERT_TRUE(sheet && sheet->score());
    MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 2);

    struct Entry
    {
        int quarter;
        const char* typed;
    };
    for (const Entry& entry : {Entry{0, "Glo-"}, Entry{3, "ri-a"}}) {
        SCOPED_TRACE(entry.typed);
        MnNote* note = staff->measure(entry.quarter / 4)->voiceChords(0)[entry.quarter % 4]->note(0);
        ASSERT_NE(note, nullptr);
        ASSERT_NE(select(note, "Note"), nullptr);
        ASSERT_TRUE(app().mainFrame()->runCommand(lyricsId));
        pump();
        EdSelection& selection = UiQuorvaneView::activeView()->core()->selection();
        ASSERT_EQ(selection.count(), 1);
        ASSERT_TRUE(selection.element(0)->isKindOf(MnLyric::staticClass()));
        MnLyric* lyric = static_cast<MnLyric*>(selection.element(0));

        UiPropertiesPage* page = select(lyric, "Lyrics");
        ASSERT_NE(page, nullptr);
        auto* box = wxDynamicCast(page->controls()->window(lyricsBox), wxTextCtrl);
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        pump();
        box->SelectAll();
        ASSERT_TRUE(typeInto(box, entry.typed));
        pump();
        EXPECT_EQ(lyric->text(), BcString(entry.typed));
        EXPECT_EQ(lyric->passThrough(), 1) << "the notes held over leave the verse as it was";
        EXPECT_EQ(lyric->position().y, MnLyric::newLineOffset) << "on the verse's row";
    }
    EXPECT_EQ(sung(staff), "Glo-0 ri-3 a4");
    stop();
}
