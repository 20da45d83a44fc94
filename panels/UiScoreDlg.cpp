/*
 * The score property page shows and sets two display switches and the scale of the selected
 * scores, and fills read-only labels with counts taken from the last score loaded. loadElement
 * copies the first score's values and merges the later ones into them, and exchange moves those
 * values between the members and the controls. notified turns each control's notification into new
 * member values followed by updateData and apply. applyToElement then writes every value that is
 * not mixed into each score. The slider and the edit share scalePercent, so exchange keeps the
 * slider in step with what the edit shows or reads.
 */
#include "panels/UiScoreDlg.h"

#include "app/UiDataExchange.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "panels/UiPageAnchors.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Control identifiers of the page's template, matched against the ids that notified receives.
enum Control
{
    startingTempoCheck = 1178,
    showStaffCheck = 1194,
    durationValue = 1180,
    stavesValue = 1182,
    measuresValue = 1184,
    notesValue = 1186,
    systemsValue = 1191,
    chordsValue = 1193,
    untiedValue = 1189,
    scaleSlider = 1329,
    scaleEdit = 1086,
    scaleUpDown = 1333,
    resetButton = 1330,
};

// The picture of the reset button.
constexpr int resetIcon = 149;

// The scale range the page offers, in percent, for the slider, the up-down and the edit.
constexpr int lowestPercent = 50;
constexpr int highestPercent = 150;

// A note tied from a note of the same pitch in the chord before it.
bool continuesTie(const MnNote& note)
{
    // A note that is not tied never counts as continuing a tie, whatever the chord before it
    // holds.
    if (!note.isTied())
        return false;
    // A note without a chord, or in a chord with no chord before it, counts as the start of its
    // sound.
    const MnChord* previous = note.chord() ? note.chord()->previousChord() : nullptr;
    if (!previous)
        return false;
    // A match needs the same step, octave and key number, so two notes of the same key spelled
    // differently do not continue each other.
    for (int i = 0; i < previous->noteCount(); ++i) {
        const MnNote* other = previous->note(i);
        if (other->step() == note.step() && other->octave() == note.octave() &&
            other->keyNumber() == note.keyNumber())
            return true;
    }
    return false;
}

}

BcString UiScoreDlg::title() const
{
    return BcStringResources::current().loadString(10019);
}

const BcClass* UiScoreDlg::elementClass() const
{
    return MnScore::staticClass();
}

std::string UiScoreDlg::duration(long long ticks, int beatUnit, int beatsPerMinute)
{
    // A zero or negative beat unit or tempo, or negative ticks, gives "-" rather than a division
    // by zero.
    if (beatUnit <= 0 || beatsPerMinute <= 0 || ticks < 0)
        return "-";
    // Whole beats come first, so part of a beat is dropped: 9600 ticks at 480 per beat and 120
    // beats per minute give 20 beats, 1200000 / 120 = 10000 ms, shown as "10:000"; 90500 ms would
    // show as "1:30:500".
    long long ms = ticks / beatUnit * 60000 / beatsPerMinute;
    long long s = ms / 1000;
    char text[64];
    if (s > 59)
        std::snprintf(text, sizeof text, "%lld:%02lld:%03lld", ms / 60000, s - 60 * (ms / 60000), ms % 1000);
    else
        std::snprintf(text, sizeof text, "%lld:%03lld", s, ms % 1000);
    return text;
}

UiScoreDlg::Statistics UiScoreDlg::statistics(const MnScore& score)
{
    Statistics out;
    // Without a first staff only the staff count is filled in; the other counts keep their
    // defaults.
    out.staves = score.staffCount();
    const MnStaff* first = score.staffCount() > 0 ? score.staff(0) : nullptr;
    if (!first)
        return out;
    // The duration uses the first tempo of the score and the first staff's length only.
    const MnTempo* start = score.tempoCount() > 0 ? score.tempo(0) : nullptr;
    if (start)
        out.duration = duration(first->totalTicks(), start->beatUnit(), start->beatsPerMinute());
    if (MnSheetMusic* sheet = score.sheetMusic())
        out.systems = first->measureCount() > 0 ? sheet->systemCount() : 0;
    out.measures = first->measureCount();
    std::vector<int> onsets;
    // Measures are counted from the first staff; a staff with fewer measures is skipped for the
    // measures it lacks.
    for (int m = 0; m < out.measures; ++m) {
        onsets.clear();
        for (int s = 0; s < score.staffCount(); ++s) {
            const MnStaff* staff = score.staff(s);
            if (m >= staff->measureCount())
                continue;
            const MnMeasure* measure = staff->measure(m);
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = measure->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c) {
                    const MnChord* chord = chords[c];
                    for (int n = 0; n < chord->noteCount(); ++n) {
                        // untied counts every note, while notes leaves out those that continue a
                        // tie.
                        ++out.untied;
                        if (continuesTie(*chord->note(n)))
                            continue;
                        ++out.notes;
                        onsets.push_back(chord->time());
                    }
                }
            }
        }
        // Sorting and then unique counts each onset time once per measure, so notes struck
        // together on several staves or voices make one chord.
        std::sort(onsets.begin(), onsets.end());
        out.chords += int(std::unique(onsets.begin(), onsets.end()) - onsets.begin());
    }
    return out;
}

void UiScoreDlg::setupAnchors()
{
    addAnchors(UiPageAnchors::score, UiPageAnchors::scoreCount);
}

void UiScoreDlg::initDialog()
{
    host().setRange(scaleSlider, lowestPercent, highestPercent);
    host().setPosition(scaleSlider, scalePercent);
    host().setSteps(scaleSlider, 1, 10);
    // A single tick marks 100 percent, the scale the reset button restores.
    host().setTicks(scaleSlider, {100});
    host().setRange(scaleUpDown, lowestPercent, highestPercent);
    setButtonIcon(resetButton, resetIcon);
}

bool UiScoreDlg::loadElement(MnElement* element, bool merge)
{
    MnScore* score = static_cast<MnScore*>(element);
    MnCache scope;
    int tempo = score->showsStartingTempo() ? 1 : 0;
    int staff = score->hidesStaves() ? 0 : 1;
    // The cast truncates, so a scale of 0.999 shows as 99 percent.
    int percent = int(score->scale() * 100);
    if (!merge) {
        showStartingTempo = tempo;
        showStaff = staff;
        scalePercent = percent;
        scaleMixed = false;
    } else {
        mergeCheck(showStartingTempo, tempo);
        mergeCheck(showStaff, staff);
        // The scale has no mixed value of its own: scalePercent keeps the first score's value, and
        // only scaleMixed records the difference.
        if (percent != scalePercent)
            scaleMixed = true;
    }
    // With several scores the labels show the last one's.
    Statistics numbers = statistics(*score);
    UiControlHost& h = host();
    h.setText(durationValue, numbers.duration);
    h.setText(stavesValue, std::to_string(numbers.staves));
    h.setText(systemsValue, std::to_string(numbers.systems));
    h.setText(measuresValue, std::to_string(numbers.measures));
    h.setText(notesValue, std::to_string(numbers.notes));
    h.setText(chordsValue, std::to_string(numbers.chords));
    h.setText(untiedValue, std::to_string(numbers.untied));
    return true;
}

bool UiScoreDlg::applyToElement(MnElement* element)
{
    MnScore* score = static_cast<MnScore*>(element);
    // Check state 2 is mixed and leaves each score's own setting untouched.
    if (showStartingTempo != 2)
        score->setShowStartingTempo(showStartingTempo == 1);
    if (showStaff != 2)
        score->setHideStaves(showStaff == 0);
    // A scale the page shows as loaded stays as it is, also outside the
    // range the page offers (an imported score taller than its page is
    // drawn smaller to fit it): changing a check box must not resize it.
    // A scale typed, slid or reset is held in that range.
    if (!scaleMixed && scalePercent != int(score->scale() * 100))
        score->setScale(std::clamp(scalePercent, lowestPercent, highestPercent) / 100.0);
    return true;
}

void UiScoreDlg::exchange(UiDataExchange& dx)
{
    dx.check(startingTempoCheck, showStartingTempo);
    dx.check(showStaffCheck, showStaff);
    exchangeNumber(dx, scaleEdit, scalePercent, scaleMixed, lowestPercent, highestPercent);
    // The slider is moved only when it differs from the value, and never while the scale is mixed.
    if (!scaleMixed && host().position(scaleSlider) != scalePercent)
        host().setPosition(scaleSlider, scalePercent);
}

void UiScoreDlg::notified(int controlId, UiControlHost::Notification what)
{
    switch (controlId) {
    case startingTempoCheck:
    case showStaffCheck:
        if (what == UiControlHost::clicked) {
            int& member = controlId == startingTempoCheck ? showStartingTempo : showStaff;
            // A mixed box turns on.
            member = member == 1 ? 0 : 1;
            updateData(false);
            apply(true);
        }
        break;
    case scaleEdit:
        if (what == UiControlHost::textChanged)
            numberTyped(scaleEdit, scaleMixed);
        break;
    case resetButton:
        if (what == UiControlHost::clicked) {
            // The reset also clears the mixed flag, so every score takes 100 percent.
            scalePercent = 100;
            scaleMixed = false;
            updateData(false);
            apply(true);
        }
        break;
    case scaleSlider:
        if (what == UiControlHost::scrolled) {
            int position = host().position(scaleSlider);
            // A slider notification that leaves the position at the shown, unmixed value makes no
            // apply.
            if (position == scalePercent && !scaleMixed)
                break;
            scalePercent = position;
            scaleMixed = false;
            updateData(false);
            apply(true);
        }
        break;
    default:
        break;
    }
}
