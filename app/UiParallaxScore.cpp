/*
 * A modal window that draws an unfolded copy of a score in a GL pane and moves its camera along
 * with playback. The constructor unfolds the score, builds the pane, and binds mouse-wheel
 * scrolling and idle polling. run starts the player on the unfolded score and shows the window.
 * While the music plays, idle reads the player's last onset, follow turns it into a camera x, and
 * draw renders. The window owns the unfolded score, the cache and the parallax renderer, and stops
 * playback before freeing them.
 */
#include "app/UiParallaxScore.h"

#include "app/Quorvane.h"
#include "app/UiDialogTemplates.h"
#include "app/UiGLPane.h"
#include "app/UiMainFrame.h"
#include "editing/EdContext.h"
#include "foundation/BcArray.h"
#include "model/MnCache.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "playback/MpPlayer.h"
#include "playback/MpUnfolder.h"
#include "render/ReParallax.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>

namespace {

// Runs once the modal loop has started, so outside code can reach an opened window.
std::function<void(UiParallaxScore&)> parallaxOpenedHook;

// Milliseconds of a gap of `ticks` at the tempo; 64 bits, as a quarter's
// ticks times 60000 overflow 32. Negative for a tempo that cannot count.
long long gapMilliseconds(int ticks, int beatsPerMinute, int beatTicks)
{
    if (beatsPerMinute <= 0 || beatTicks <= 0)
        return -1;
    return (long long)ticks * 60000 / beatsPerMinute / beatTicks;
}

}

UiParallaxScore::UiParallaxScore(wxWindow* parent, MnScore* score, int playTick, int cursorTick, MpPlayer* player)
    : UiDialog(parent, templateId,
               Quorvane::exists() ? Quorvane::instance().shellText("dialog 120", "Parallax Score")
                                  : wxString("Parallax Score")),
      parallax(new ReParallax), player(player), playTick(playTick), cursorTick(cursorTick)
{
    // Adds a resize border to the dialog's style.
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    if (score) {
        MpUnfolder unfolder;
        unfolded = unfolder.unfold(score);
    }
    // Scale 1 for the score and for each part; part indices follow the staff count.
    if (unfolded) {
        unfolded->setScale(1.0);
        for (int i = 0; i < unfolded->staffCount(); ++i)
            unfolded->part(i)->setScale(1.0);
    }
    cache = new MnCache;

    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);
    // Uses the template's dialog units when the template is found, else a fixed 800 × 500 pixels.
    SetClientSize(layout ? ConvertDialogToPixels(wxSize(layout->width, layout->height)) : wxSize(800, 500));
    int samples[4] = {};
    // Passes the available multisample counts to the pane.
    int sampleChoices = UiGLPane::viewSampleCounts(samples);
    pane = new UiGLPane(this, wxID_ANY, true, samples, sampleChoices);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
    pane->paint = [this] { draw(); };
    pane->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        wxSize client = pane->GetClientSize();
        wheel(event.GetWheelRotation(), event.ShiftDown(), client.x, client.y);
        draw();
    });
    Bind(wxEVT_IDLE, &UiParallaxScore::idle, this);
    wxSize client = pane->GetClientSize();
    // With a zero-sized pane, initCamera does nothing and leaves viewWidth unset, and draw sets up
    // the camera later.
    initCamera(client.x, client.y);
}

UiParallaxScore::~UiParallaxScore()
{
    // Playback stops first, so the player is not playing the unfolded score while it is deleted.
    stopPlayback();
    // Scopes close in the order they opened; this one has been open since
    // the window was made.
    delete cache;
    delete unfolded;
    delete parallax;
}

// Puts the camera at the score's left x and half its height, and makes the view 20 units taller
// than the score: height 100 in an 800 × 400 pane gives a width of 240. It also resets the follow
// state.
void UiParallaxScore::initCamera(int clientWidth, int clientHeight)
{
    if (!unfolded || clientWidth <= 0 || clientHeight <= 0)
        return;
    GePoint2d p = unfolded->position();
    double h = unfolded->height();
    double aspect = double(clientWidth) / double(clientHeight);
    centreX = p.x;
    centreY = p.y - h / 2;
    viewWidth = (h + 20) * aspect;
    furthestX = p.x;
    lastOffset = -1;
}

void UiParallaxScore::startPlayback()
{
    // Nothing plays without a player or when unfolding failed; a running player is stopped and
    // restarted on the unfolded copy.
    if (!player || !unfolded)
        return;
    if (player->isPlaying())
        player->stop();
    player->play(unfolded, playTick, cursorTick);
}

void UiParallaxScore::stopPlayback()
{
    if (player && player->isPlaying())
        player->stop();
}

// Stops the music when the window closes by any path that ends the modal loop.
void UiParallaxScore::EndModal(int returnCode)
{
    stopPlayback();
    UiDialog::EndModal(returnCode);
}

// The wheel direction sets the sign. Shift scrolls by an eleventh of the visible height, because
// height/width × viewWidth is that height; otherwise it scrolls by a twentieth of viewWidth, so 12
// units when viewWidth is 240.
void UiParallaxScore::wheel(int delta, bool shift, int clientWidth, int clientHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    int d = delta <= 0 ? -1 : 1;
    if (shift)
        centreY += double(clientHeight) / double(clientWidth) * viewWidth / 11 * d;
    else
        centreX += viewWidth / 20 * d;
}

// Works out the camera x at time now from the last onset tick and the time stepTime at which it
// sounded, using only the first tempo mark and the first staff. When more time has passed than the
// gap to the next onset, it moves on one onset and repeats. Returns false when the tick lands on
// no onset, so the camera stays where it was.
bool UiParallaxScore::follow(int tick, unsigned long long stepTime, unsigned long long now)
{
    if (!unfolded || unfolded->staffCount() == 0 || stepTime == 0 || unfolded->tempoCount() == 0)
        return false;
    const MnTempo* tempo = unfolded->tempo(0);
    const int bpm = tempo->beatsPerMinute();
    const int beatTicks = tempo->beatUnit();
    if (bpm <= 0 || beatTicks <= 0)
        return false;
    const MnStaff* staff = unfolded->staff(0);
    if (staff->measureCount() == 0)
        return false;
    long long position = tick;
    unsigned long long performed = stepTime;
    BcArray<int> onsets;
    BcArray<double> offsets;
    // Each pass either settles or moves on by a whole onset; a lagging
    // player is caught up with, but never beyond the score's end.
    for (int pass = 0; pass < 1 << 20; ++pass) {
        // x adds up the laid-out widths of the measures that come before the position.
        double x = staff->position().x + staff->measure(0)->position().x;
        int current = -1;
        long long offset = 0;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const MnMeasure* measure = staff->measure(m);
            long long start = measure->startTime();
            long long length = (long long)measure->beats() * measure->beatTicks();
            if (position >= start + length) {
                // Width is the header plus twice the natural width, the same 2.0 factor passed to
                // layoutMeasureColumn.
                x += measure->headerWidth() + 2 * unfolded->measureNaturalWidth(m);
                continue;
            }
            if (start <= position) {
                current = m;
                offset = position - start;
            }
            break;
        }
        // A position past the last measure, or in a gap before a measure starts, gives no measure.
        if (current < 0)
            return false;
        unfolded->layoutMeasureColumn(current, onsets, offsets, 2.0);
        int k = -1;
        // The final entry marks the measure's end and is not an onset.
        for (int i = 0; i + 1 < onsets.count(); ++i)
            if (onsets[i] == offset)
                k = i;
        if (k < 0)
            return false;
        double cx = x + offsets[k];
        double elapsed = now > performed ? double(now - performed) : 0.0;
        const int end = onsets.count() - 1;
        if (k + 1 < end) {
            int gap = onsets[k + 1] - onsets[k];
            long long duration = gapMilliseconds(gap, bpm, beatTicks);
            // A gap of zero duration gives f = 2, which moves on to the next onset at once.
            double f = duration > 0 ? elapsed / double(duration) : 2.0;
            if (f > 1) {
                performed += (unsigned long long)std::max(duration, 0LL);
                position += gap;
                continue;
            }
            cx += f * (offsets[k + 1] - offsets[k]);
        } else if (current + 1 < staff->measureCount()) {
            int gap = onsets[end] - onsets[k];
            long long duration = gapMilliseconds(gap, bpm, beatTicks);
            double distance = offsets[end] - offsets[k];
            BcArray<int> nextOnsets;
            BcArray<double> nextOffsets;
            unfolded->layoutMeasureColumn(current + 1, nextOnsets, nextOffsets, 2.0);
            if (nextOffsets.count() > 0)
                distance += nextOffsets[0];
            double f = duration > 0 ? std::min(elapsed / double(duration), 1.0) : 1.0;
            cx += f * distance;
        }
        // The camera never moves back inside one run of growing offsets; a smaller offset, as in a
        // new measure, lets it jump back.
        if (furthestX > cx && offset >= lastOffset)
            cx = furthestX;
        else
            furthestX = cx;
        lastOffset = int(offset);
        centreX = cx;
        return true;
    }
    return false;
}

bool UiParallaxScore::draw()
{
    if (!unfolded || !pane || !pane->hasContext())
        return false;
    wxSize client = pane->GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return false;
    // The negated test also catches a NaN width.
    if (!(viewWidth > 0))
        initCamera(client.x, client.y);
    // The context is made once, on the first paint after the pane has a context, and reused
    // afterward.
    if (!contextMade)
        contextMade = parallax->createContext(pane->host());
    if (!contextMade || !pane->host()->makeCurrent())
        return false;
    return parallax->render(unfolded, centreX, centreY, viewWidth, client.x, client.y);
}

void UiParallaxScore::idle(wxIdleEvent& event)
{
    // Skip lets other idle handlers run as well.
    event.Skip();
    if (!player || !player->isPlaying())
        return;
    int time = 0;
    unsigned long long tick = 0;
    // A time of 0 means no onset has sounded yet, so nothing is drawn.
    if (player->lastOnset(time, tick) && tick != 0 && follow(time, tick, EdContext::current().tickCount()))
        draw();
    // More idle calls only while the music plays.
    event.RequestMore();
}

void UiParallaxScore::setOpenedHook(std::function<void(UiParallaxScore&)> hook)
{
    parallaxOpenedHook = std::move(hook);
}

void UiParallaxScore::run(MnScore* score, int playTick, int cursorTick, MpPlayer* player)
{
    // Without a running application the window has no parent.
    wxWindow* parent = Quorvane::exists() ? static_cast<wxWindow*>(Quorvane::instance().mainFrame()) : nullptr;
    UiParallaxScore window(parent, score, playTick, cursorTick, player);
    // Unfolding failed or there was no score, so nothing is shown.
    if (!window.score())
        return;
    window.startPlayback();
    if (parallaxOpenedHook)
        window.CallAfter([&window] {
            if (parallaxOpenedHook)
                parallaxOpenedHook(window);
        });
    window.CentreOnParent();
    window.ShowModal();
}
