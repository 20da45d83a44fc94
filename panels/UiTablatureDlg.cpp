/*
 * Edits the selected tablatures: loadElement fills the page's fields from the first element and,
 * with merge set, folds each later one into mixed states. exchange moves the fields to and from
 * the controls, and notified turns control changes into field changes followed by apply(true).
 * applyToElement writes each field that is not mixed into each tablature and notes in refigured
 * those whose Neck changed; applied then hands the ones still in the element list to EdFretNotice.
 * The tuning, string and fret controls belong to a UiTuningControls made in initDialog, and the
 * load and apply steps do nothing before it exists.
 */
#include "panels/UiTablatureDlg.h"

#include "app/UiDataExchange.h"
#include "app/UiTuningControls.h"
#include "commands/EdFretNotice.h"
#include "foundation/BcStringResources.h"
#include "model/MnTablature.h"

#include <algorithm>
#include <vector>

namespace {

// notified treats these ids as the page's own controls, after the tuning group has had its chance
// at a notification.
enum Control
{
    nameEdit = 1094,
    abbreviationEdit = 1111,
    stringsGroup = 1354,
    fretsLabel = 1374,
    capoGroup = 1376,
    capoCheck = 1084,
    capoSlider = 1379,
    capoEdit = 1380,
    capoUpDown = 1381,
    nutPicture = 1384,
    capoPicture = 1385,
    nutRadio = 1382,
    capoRadio = 1383,
};

// The pictures of numbers counted from the nut and from the capo.
constexpr int nutBitmap = 346;
constexpr int capoBitmap = 345;

constexpr unsigned titleId = 10107;

using T = UiTuningControls;

// What decides which notes the tablature can play: the strings in use with
// their tuning, the frets and the capo.
struct Neck
{
    int strings = 0;
    MnTablature::Tuning tuning[MnTablature::maxStrings] = {};
    int frets = 0;
    bool capoOn = false;
    int capoFret = 0;

    // Only the strings in use are copied and the rest stay zeroed; operator== compares just those
    // strings, so a tuning left on an unused string never counts as a change.
    explicit Neck(const MnTablature& tablature)
        : strings(tablature.stringCount()), frets(tablature.frets()), capoOn(tablature.isCapoOn()),
          capoFret(tablature.capoFret())
    {
        for (int s = 0; s < strings; ++s)
            tuning[s] = tablature.tuning(s);
    }
    bool operator==(const Neck& other) const
    {
        // A capo that is off makes its fret irrelevant. Two necks with the capo off at frets 3 and
        // 5 compare equal, but with the capo on they differ.
        if (strings != other.strings || frets != other.frets || capoOn != other.capoOn ||
            (capoOn && capoFret != other.capoFret))
            return false;
        for (int s = 0; s < strings; ++s) {
            const MnTablature::Tuning& a = tuning[s];
            const MnTablature::Tuning& b = other.tuning[s];
            if (a.step != b.step || a.octave != b.octave || a.accidental != b.accidental)
                return false;
        }
        return true;
    }
};

}

const UiAnchorSpec UiTablatureDlg::anchors[] = {
    {nameEdit, UiAnchorSpec::sizeX, 65},
    {abbreviationEdit, UiAnchorSpec::moveX, 65},
    {abbreviationEdit, UiAnchorSpec::sizeX, 35},
    {stringsGroup, UiAnchorSpec::sizeX, 100},
    {T::presetList, UiAnchorSpec::sizeX, 100},
    {1355, UiAnchorSpec::sizeX, 10},
    {1356, UiAnchorSpec::sizeX, 10},
    {1357, UiAnchorSpec::sizeX, 10},
    {1358, UiAnchorSpec::sizeX, 10},
    {1370, UiAnchorSpec::sizeX, 10},
    {1371, UiAnchorSpec::sizeX, 10},
    {1372, UiAnchorSpec::sizeX, 10},
    {1373, UiAnchorSpec::sizeX, 10},
    {1347, UiAnchorSpec::moveX, 10},
    {1347, UiAnchorSpec::sizeX, 25},
    {1348, UiAnchorSpec::moveX, 10},
    {1348, UiAnchorSpec::sizeX, 25},
    {1349, UiAnchorSpec::moveX, 10},
    {1349, UiAnchorSpec::sizeX, 25},
    {1350, UiAnchorSpec::moveX, 10},
    {1350, UiAnchorSpec::sizeX, 25},
    {1351, UiAnchorSpec::moveX, 10},
    {1351, UiAnchorSpec::sizeX, 25},
    {1352, UiAnchorSpec::moveX, 10},
    {1352, UiAnchorSpec::sizeX, 25},
    {1366, UiAnchorSpec::moveX, 10},
    {1366, UiAnchorSpec::sizeX, 25},
    {1368, UiAnchorSpec::moveX, 10},
    {1368, UiAnchorSpec::sizeX, 25},
    {1359, UiAnchorSpec::moveX, 35},
    {1359, UiAnchorSpec::sizeX, 15},
    {1360, UiAnchorSpec::moveX, 35},
    {1360, UiAnchorSpec::sizeX, 15},
    {1361, UiAnchorSpec::moveX, 35},
    {1361, UiAnchorSpec::sizeX, 15},
    {1362, UiAnchorSpec::moveX, 35},
    {1362, UiAnchorSpec::sizeX, 15},
    {1363, UiAnchorSpec::moveX, 35},
    {1363, UiAnchorSpec::sizeX, 15},
    {1364, UiAnchorSpec::moveX, 35},
    {1364, UiAnchorSpec::sizeX, 15},
    {1367, UiAnchorSpec::moveX, 35},
    {1367, UiAnchorSpec::sizeX, 15},
    {1369, UiAnchorSpec::moveX, 35},
    {1369, UiAnchorSpec::sizeX, 15},
    {T::minusButton, UiAnchorSpec::moveX, 50},
    {T::minusButton, UiAnchorSpec::sizeX, 5},
    {T::plusButton, UiAnchorSpec::moveX, 50},
    {T::plusButton, UiAnchorSpec::sizeX, 5},
    {fretsLabel, UiAnchorSpec::moveX, 50},
    {fretsLabel, UiAnchorSpec::sizeX, 10},
    {T::fretsEdit, UiAnchorSpec::moveX, 60},
    {T::fretsEdit, UiAnchorSpec::sizeX, 40},
    {T::fretsUpDown, UiAnchorSpec::moveX, 100},
    {capoGroup, UiAnchorSpec::sizeX, 100},
    {capoSlider, UiAnchorSpec::moveX, 10},
    {capoSlider, UiAnchorSpec::sizeX, 50},
    {capoEdit, UiAnchorSpec::moveX, 60},
    {capoEdit, UiAnchorSpec::sizeX, 40},
    {capoUpDown, UiAnchorSpec::moveX, 100},
    {nutPicture, UiAnchorSpec::moveX, 10},
    {capoPicture, UiAnchorSpec::moveX, 60},
    {nutRadio, UiAnchorSpec::moveX, 10},
    {capoRadio, UiAnchorSpec::moveX, 60},
};
const int UiTablatureDlg::anchorCount = int(sizeof anchors / sizeof anchors[0]);

UiTablatureDlg::UiTablatureDlg() : UiPropertiesDlg(pageTemplateId) {}

UiTablatureDlg::~UiTablatureDlg() = default;

BcString UiTablatureDlg::title() const
{
    return BcStringResources::current().loadString(titleId);
}

const BcClass* UiTablatureDlg::elementClass() const
{
    return MnTablature::staticClass();
}

void UiTablatureDlg::scaleBitmaps()
{
    setScaledBitmap(nutPicture, nutBitmap);
    setScaledBitmap(capoPicture, capoBitmap);
}

void UiTablatureDlg::setupAnchors()
{
    addAnchors(anchors, anchorCount);
}

void UiTablatureDlg::initDialog()
{
    // loadElement and applyToElement return false until this runs.
    tuningControls = std::make_unique<UiTuningControls>(host());
    // Every keystroke applies what it can: a count the model cannot keep is
    // left unread rather than refused.
    tuningControls->checksFields = false;
    tuningControls->fretLimit = MnTablature::maxFrets;
    tuningControls->changed = [this] { changedByUser(); };
    // Preset 0 only fills the controls until the first loadElement overwrites the tuning with the
    // tablature's own.
    tuningControls->init(FretboardTuning::preset(0));
    UiControlHost& h = host();
    // The slider runs from 1 to maxCapoFret (10) and starts at 5, with one tick per fret, which
    // gives 10 ticks.
    h.setRange(capoSlider, 1, maxCapoFret);
    h.setPosition(capoSlider, 5);
    h.setSteps(capoSlider, 1, 1);
    std::vector<int> ticks;
    for (int fret = 1; fret <= maxCapoFret; ++fret)
        ticks.push_back(fret);
    h.setTicks(capoSlider, ticks);
    // Two characters are enough for the highest capo fret, 10.
    h.setTextLimit(capoEdit, 2);
    h.setRange(capoUpDown, 1, maxCapoFret);
}

// Without merge, the element sets every field and clears the mixed flags. With merge, each
// difference from the fields marks that field mixed. The string and fret counts keep the first
// element's value and only raise their flag.
bool UiTablatureDlg::loadElement(MnElement* element, bool merge)
{
    if (!tuningControls)
        return false;
    const MnTablature* tablature = static_cast<MnTablature*>(element);
    UiTuningControls& group = *tuningControls;
    FretboardTuning& shown = group.tuning;
    const std::string ownName = tablature->name().toNarrow(BcString::utf8CodePage);
    const std::string ownAbbreviation = tablature->abbreviation().toNarrow(BcString::utf8CodePage);
    // The 1 or 0 follows fretNumbering's convention: 1 counts from the capo, 0 from the nut.
    const int fromCapo = tablature->fretsFromCapo() ? 1 : 0;
    if (!merge) {
        name = ownName;
        abbreviation = ownAbbreviation;
        shown.strings = tablature->stringCount();
        group.stringsMixed = false;
        // All FretboardTuning::maxStrings strings are read, not just stringCount, so strings
        // beyond the count also have a letter and an octave to show.
        for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
            const MnTablature::Tuning& open = tablature->tuning(s);
            shown.pitch[s] = FretboardTuning::letterOf(open.step, open.accidental);
            shown.octave[s] = open.octave;
        }
        shown.frets = tablature->frets();
        group.fretsMixed = false;
        capoOn = tablature->isCapoOn() ? 1 : 0;
        capoFret = tablature->capoFret();
        capoFretMixed = false;
        fretNumbering = fromCapo;
        return true;
    }
    mergeText(name, ownName);
    mergeText(abbreviation, ownAbbreviation);
    if (shown.strings != tablature->stringCount())
        group.stringsMixed = true;
    // Strings past the counts too: "+" may bring them in.
    for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
        const MnTablature::Tuning& open = tablature->tuning(s);
        mergeChoice(shown.pitch[s], FretboardTuning::letterOf(open.step, open.accidental));
        mergeChoice(shown.octave[s], open.octave);
    }
    if (shown.frets != tablature->frets())
        group.fretsMixed = true;
    mergeCheck(capoOn, tablature->isCapoOn() ? 1 : 0);
    // The capo fret is compared even when the capo is off, so tablatures that differ only in an
    // unused capo fret still load as mixed.
    if (capoFret != tablature->capoFret())
        capoFretMixed = true;
    mergeChoice(fretNumbering, fromCapo);
    return true;
}

// The Neck taken before any write is compared with the result at the end, and only that comparison
// decides whether the tablature goes into refigured.
bool UiTablatureDlg::applyToElement(MnElement* element)
{
    if (!tuningControls)
        return false;
    MnTablature* tablature = static_cast<MnTablature*>(element);
    const Neck before(*tablature);
    const UiTuningControls& group = *tuningControls;
    const FretboardTuning& shown = group.tuning;
    // Only a name that actually changed triggers relayout. The abbreviation below is written
    // without one.
    if (name != various) {
        BcString typed(name.c_str());
        if (typed != tablature->name()) {
            tablature->setName(typed);
            tablature->relayout();
        }
    }
    if (abbreviation != various)
        tablature->setAbbreviation(BcString(abbreviation.c_str()));
    // A string count outside minStrings..maxStrings is not written, but the tunings below are
    // still applied to the tablature's current strings.
    if (!group.stringsMixed) {
        if (shown.strings != tablature->stringCount() && shown.strings >= T::minStrings &&
            shown.strings <= MnTablature::maxStrings)
            tablature->setStringCount(shown.strings);
        // The bound is read after setStringCount, so strings added by the new count also receive
        // the shown tuning.
        for (int s = 0; s < tablature->stringCount() && s < FretboardTuning::maxStrings; ++s) {
            const MnTablature::Tuning open = tablature->tuning(s);
            int step = open.step, accidental = open.accidental, octave = open.octave;
            // The list names no double accidental: a string keeps its own
            // spelling until another letter is chosen for it.
            if (shown.pitch[s] != -1 && shown.pitch[s] != FretboardTuning::letterOf(open.step, open.accidental))
                FretboardTuning::stepOf(shown.pitch[s], step, accidental);
            // An octave outside 0..maxOctave leaves the string's own octave in place.
            if (shown.octave[s] >= 0 && shown.octave[s] <= FretboardTuning::maxOctave)
                octave = shown.octave[s];
            // setTuning is called only for a string whose step, accidental or octave differs.
            if (step != open.step || accidental != open.accidental || octave != open.octave)
                tablature->setTuning(s, step, octave, accidental);
        }
    }
    // The record keeps at most 63 frets: a larger count is not stored.
    if (!group.fretsMixed && shown.frets >= 1 && shown.frets <= MnTablature::maxFrets) {
        tablature->setFrets(shown.frets);
        // Fewer frets pull the capo down with them. For example, frets set to 4 with the capo at 7
        // leaves the capo at 4.
        if (tablature->capoFret() > tablature->frets())
            tablature->setCapoFret(tablature->frets());
    }
    // A value of 2 (mixed) leaves each tablature's capo switch as it was.
    if (capoOn != 2)
        tablature->setCapoOn(capoOn == 1);
    // The check is against this tablature's fret count. With 8 frets, a capo fret of 10 is skipped
    // and the capo keeps its current fret.
    if (!capoFretMixed && capoFret >= 1 && capoFret <= tablature->frets())
        tablature->setCapoFret(capoFret);
    if (fretNumbering != -1)
        tablature->setFretsFromCapo(fretNumbering == 1);
    // Name, abbreviation and numbering changes never make a tablature refigured. Only strings,
    // tuning, frets or a capo that is on do.
    if (!(Neck(*tablature) == before))
        refigured.push_back(tablature);
    return true;
}

// Refigured pointers are only compared against the current element list, never dereferenced. The
// list is cleared each time, so every apply starts with an empty record.
void UiTablatureDlg::applied()
{
    std::vector<MnTablature*> changed;
    for (int i = 0; i < elementList().count(); ++i) {
        MnElement* element = elementList().element(i);
        if (std::find(refigured.begin(), refigured.end(), element) != refigured.end())
            changed.push_back(static_cast<MnTablature*>(element));
    }
    refigured.clear();
    EdFretNotice::tell(changed);
}

void UiTablatureDlg::exchange(UiDataExchange& dx)
{
    UiControlHost& h = host();
    dx.text(nameEdit, name);
    dx.text(abbreviationEdit, abbreviation);
    if (tuningControls)
        tuningControls->exchange(dx);
    dx.check(capoCheck, capoOn);
    // A typed capo fret is kept only within 1..maxCapoFret.
    exchangeNumber(dx, capoEdit, capoFret, capoFretMixed, 1, maxCapoFret);
    // The slider follows a typed fret. A mixed fret leaves the slider where it is.
    if (!capoFretMixed && h.position(capoSlider) != capoFret)
        h.setPosition(capoSlider, capoFret);
    dx.radio(nutRadio, fretNumbering);
    // A mixed capo leaves its fret and numbering open to change.
    for (int id : {int(capoSlider), int(capoEdit), int(capoUpDown), int(nutPicture), int(capoPicture), int(nutRadio),
                   int(capoRadio)})
        h.enable(id, capoOn != 0);
}

// Runs through the tuning group's changed callback, so each tuning edit is applied straight away.
void UiTablatureDlg::changedByUser()
{
    apply(true);
}

// Text edits go through onControlChange or numberTyped. The slider, the check box, and the
// pictures and radios change a field, push every field back to the controls, and then apply.
void UiTablatureDlg::notified(int controlId, UiControlHost::Notification what)
{
    if (tuningControls && tuningControls->notified(controlId, what))
        return;
    switch (controlId) {
    case nameEdit:
    case abbreviationEdit:
        if (what == UiControlHost::textChanged)
            onControlChange();
        return;
    case capoEdit:
        if (what == UiControlHost::textChanged)
            numberTyped(capoEdit, capoFretMixed);
        return;
    case capoSlider: {
        if (what != UiControlHost::scrolled)
            return;
        const int position = host().position(capoSlider);
        // A scroll notification that leaves the position unchanged, with a fret that is not mixed,
        // causes no apply.
        if (position == capoFret && !capoFretMixed)
            return;
        capoFret = position;
        capoFretMixed = false;
        break;
    }
    case capoCheck:
        if (what != UiControlHost::clicked)
            return;
        capoOn = toggled(capoOn);
        break;
    case nutPicture:
    case nutRadio:
    case capoPicture:
    case capoRadio:
        if (what != UiControlHost::clicked)
            return;
        // A picture picks the same numbering as the radio beside it: the nut gives 0 and the capo
        // gives 1.
        fretNumbering = controlId == nutPicture || controlId == nutRadio ? 0 : 1;
        break;
    default:
        return;
    }
    updateData(false);
    apply(true);
}
