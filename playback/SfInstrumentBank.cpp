/*
 * Builds the program's own bank from a source bank. It copies the bank-0 preset of each General
 * MIDI program in programs through SfBankSubset, widens the double bass's top zones, and writes
 * the bytes. It then loads those bytes back through SfSynthesizer::load and checks that presets 0
 * to 9 come out in order. The key-range helpers read and write the high byte of a zone's key-range
 * generator amount, which holds the range's highest key.
 */
#include "playback/SfInstrumentBank.h"

#include "foundation/BcString.h"
#include "playback/SfBankFile.h"
#include "playback/SfMemoryStream.h"
#include "playback/SfSynthesizer.h"

#include <algorithm>
#include <cstring>

const int SfInstrumentBank::programs[presetCount] = {0, 24, 26, 33, 73, 64, 40, 42, 43, 56};

namespace {

constexpr int keyRangeGenerator = 43;

int highestKeyOf(const SfBankWriter::Zone& zone)
{
    for (const SfBankWriter::Generator& generator : zone.generators) {
        if (generator.number == keyRangeGenerator)
            return (generator.amount >> 8) & 0xFF;
    }
    return 127; // a zone without a key range plays every key
}

void setHighestKey(SfBankWriter::Zone& zone, int key)
{
    for (SfBankWriter::Generator& generator : zone.generators) {
        if (generator.number == keyRangeGenerator) {
            // Keeps the low byte and replaces the high byte, so an amount with low byte 28 and
            // high byte 55, set to 67, keeps 28 and ends at 67. A zone without the generator is
            // left alone, since it already plays every key.
            generator.amount = (generator.amount & 0xFF) | key << 8;
            return;
        }
    }
}

// Widens the zones that play the highest keys of a preset up to key: in
// each of its instruments the sample zones whose range ends highest (both
// sides of a stereo pair) and the preset zone that holds them, so the top
// sample is pitched up over the keys the source left silent.
void extendUpwards(SfBankWriter& bank, int presetIndex, int key)
{
    for (SfBankWriter::Zone& presetZone : bank.presets[presetIndex].zones) {
        int instrument = -1;
        for (const SfBankWriter::Generator& generator : presetZone.generators) {
            if (generator.number == SfBankFile::instrumentGenerator)
                instrument = generator.amount;
        }
        if (instrument < 0 || instrument >= static_cast<int>(bank.instruments.size()))
            continue;
        std::vector<SfBankWriter::Zone>& zones = bank.instruments[instrument].zones;
        // top is the highest key reached by any zone that names a sample. It stays -1 when no zone
        // does, and that instrument is skipped.
        int top = -1;
        for (const SfBankWriter::Zone& zone : zones) {
            for (const SfBankWriter::Generator& generator : zone.generators) {
                if (generator.number == SfBankFile::sampleGenerator)
                    top = std::max(top, highestKeyOf(zone));
            }
        }
        if (top < 0 || top >= key)
            continue;
        // Every zone ending at top is widened, so both sides of a stereo pair move together. With
        // top 55 and key 67, each zone ending at 55 now ends at 67.
        for (SfBankWriter::Zone& zone : zones) {
            if (highestKeyOf(zone) == top)
                setHighestKey(zone, key);
        }
        // A preset zone ending below top does not hold the widened zones and is left alone, as is
        // one already reaching key.
        if (highestKeyOf(presetZone) >= top && highestKeyOf(presetZone) < key)
            setHighestKey(presetZone, key);
    }
}

} // namespace

bool SfInstrumentBank::make(const SfBankFile& source, std::vector<unsigned char>& bytes,
                            std::vector<std::string>& repairs, BcString& reason)
{
    std::vector<SfBankSubset::Choice> chosen;
    for (int program : programs)
        chosen.push_back({0, program});
    SfBankWriter bank;
    bank.bankName = "Quorvane Instruments";
    bank.info.push_back({"ICMT", "Ten presets of the FluidR3_GM SoundFont (MIT license), renumbered."});
    // Repairs are gathered apart and appended only on success, so a failure leaves repairs, like
    // bytes, unchanged.
    std::vector<std::string> madeRepairs;
    if (!SfBankSubset::make(source, chosen, bank, madeRepairs, reason))
        return false;
    extendUpwards(bank, doubleBassPreset, doubleBassHighestKey);
    std::vector<unsigned char> made;
    bank.write(made);

    SfMemoryStream stream(made.data(), made.size());
    std::unique_ptr<SfSynthesizer> loaded = SfSynthesizer::load(stream.stream(), reason);
    if (!loaded)
        return false;
    // Each preset must be in bank 0, numbered by its index, and named as written, compared up to
    // nameLength characters.
    bool inOrder = loaded->presetCount == presetCount;
    for (int i = 0; inOrder && i < presetCount; ++i) {
        const SfPreset& preset = loaded->presets[i];
        inOrder = preset.bankNumber == 0 && preset.presetNumber == i &&
                  std::strncmp(preset.name, bank.presets[i].name.c_str(), SfBankFile::nameLength) == 0;
    }
    if (!inOrder) {
        reason = BcString("The bank made does not load as the ten presets in order.");
        return false;
    }
    bytes = std::move(made);
    repairs.insert(repairs.end(), madeRepairs.begin(), madeRepairs.end());
    return true;
}
