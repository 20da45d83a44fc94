#include "model/MnGrandStaff.h"

#include "model/MnCodes.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"

bool mnIsKeyboardInstrument(int instrument)
{
    if (instrument == MnInstrumentPiano || instrument == MnInstrumentOrgan || instrument == MnInstrumentPipeOrgan)
        return true;
    // Programs 1-8 are the pianos, 17-24 the organs.
    const int program = instrument - MnInstrumentProgram;
    return (program >= 0 && program < 8) || (program >= 16 && program < 24);
}

MnPartGroup* mnGrandStaffOf(const MnScore* score, int staffIndex)
{
    if (!score || staffIndex < 0 || staffIndex >= score->staffCount())
        return nullptr;
    // The closest brace: one around two pianos' own braces is no
    // instrument of four staves.
    MnPartGroup* closest = nullptr;
    for (int i = 0; i < score->partGroupCount(); ++i) {
        MnPartGroup* group = score->partGroup(i);
        if (group->staffCount() < 2 || group->bracketType() != 0 || !group->containsStaff(staffIndex) ||
            group->lastStaff() >= score->staffCount() || (closest && group->staffCount() >= closest->staffCount()))
            continue;
        // Every staff unnamed and of one sound: staves with names of their
        // own, or of two sounds, are players of their own.
        const MnPart* upper = score->part(group->firstStaff());
        bool oneInstrument = true;
        for (int s = group->firstStaff(); s <= group->lastStaff() && oneInstrument; ++s) {
            const MnPart* part = score->part(s);
            oneInstrument = part->name().isEmpty() && part->instrument() == upper->instrument();
        }
        // A brace named for the staves, or a keyboard's: with no name of
        // its own, a brace over other staves groups several players.
        if (oneInstrument && (!group->name().isEmpty() || mnIsKeyboardInstrument(upper->instrument())))
            closest = group;
    }
    return closest;
}

MnStaff* mnAddLowerHand(MnScore* score, int staffIndex)
{
    if (!score || staffIndex < 0 || staffIndex >= score->staffCount() || mnGrandStaffOf(score, staffIndex))
        return nullptr;
    MnPart* upper = score->part(staffIndex);
    if (!mnIsKeyboardInstrument(upper->instrument()) || score->staff(staffIndex)->tablature())
        return nullptr;
    MnStaff* lower = score->insertStaff(staffIndex + 1, true);
    if (!lower)
        return nullptr;
    MnPartGroup* brace = score->addPartGroup(staffIndex, 2);
    if (!brace) {
        score->removeStaff(staffIndex + 1);
        return nullptr;
    }
    lower->setClef(MnClefBass);
    MnPart* lowerPart = score->part(staffIndex + 1);
    lowerPart->setInstrument(upper->instrument());
    lowerPart->setVolume(upper->volume());
    lowerPart->setScale(upper->partScale());
    brace->setBracketType(0);
    // One instrument, one name: the brace's, before the pair.
    brace->setName(upper->name());
    brace->setAbbreviation(upper->abbreviation());
    upper->setName(BcString());
    upper->setAbbreviation(BcString());
    brace->relayout();
    return lower;
}
