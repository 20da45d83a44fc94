/*
 * Tests of SfInstrumentBank::make, which turns a source bank read by SfBankFile into the bytes of
 * a smaller bank. generalMidiBank writes a General MIDI shaped source whose program k plays a sine
 * of known frequency, with extra presets in other banks and a duplicate program, and sourceOf
 * reads it back as shorts. The tests load the made bytes into SfSynthesizer and check preset
 * order, pitch, which samples and instruments come along, that two runs match, that a bad loop is
 * repaired and reported, that a missing program is refused, and that the double bass sounds up to
 * its highest key.
 */
#include "playback/SfTestBanks.h"

#include "foundation/BcString.h"
#include "playback/SfBankFile.h"
#include "playback/SfFileStream.h"
#include "playback/SfInstrumentBank.h"
#include "playback/SfMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SfTestBanks;

namespace {

// The bank-0 programs of the generated General MIDI bank, in file order;
// program k plays a sine of k + 2 periods, 100 Hz apart.
const int sourcePrograms[] = {80, 43, 0, 1, 57, 24, 25, 26, 42, 33, 40, 41, 73, 56, 64};
// Fifteen entries, so frequencies run from 200 Hz to 1600 Hz.
constexpr int sourceProgramCount = sizeof sourcePrograms / sizeof sourcePrograms[0];

// The frequency follows file position: program 43 at k = 1 gives 300 Hz, program 0 at k = 2 gives
// 400 Hz, and a program not in the list gives 0.
double frequencyOfProgram(int program)
{
    for (int k = 0; k < sourceProgramCount; ++k) {
        if (sourcePrograms[k] == program)
            return 100.0 * (k + 2);
    }
    return 0.0;
}

// A General MIDI shaped bank: the programs above in bank 0, a variation of
// program 24 in bank 8, a drum kit in bank 128, a second program 24 in bank
// 0 after the first, and a piano of two samples that are a stereo pair.
SfBankWriter generalMidiBank()
{
    SfBankWriter bank;
    bank.bankName = "General MIDI";
    // Sample, instrument and preset k are built together, so index k means the same program in all
    // three until the inserts below.
    for (int k = 0; k < sourceProgramCount; ++k) {
        std::string name = "Program " + std::to_string(sourcePrograms[k]);
        bank.samples.push_back(loopedSine(name, k + 2));
        bank.instruments.push_back({name, {sampleZone(k, {{54, 1}})}});
        bank.presets.push_back({name, sourcePrograms[k], 0, {instrumentZone(k)}});
    }
    // The piano's right side goes after the fifteen program samples; sample 2, program 0, becomes
    // its left side, and the two point at each other by index.
    int pianoRight = static_cast<int>(bank.samples.size());
    bank.samples.push_back(loopedSine("Piano right", 2));
    bank.samples[2].sampleType = 4; // left, linked to the right one
    bank.samples[2].sampleLink = pianoRight;
    bank.samples[pianoRight].sampleType = 2;
    bank.samples[pianoRight].sampleLink = 2;
    // The piano's instrument gets a second zone for the right sample, and the first zone gets
    // generator 17 with the opposite amount at its front.
    bank.instruments[2].zones.push_back(sampleZone(pianoRight, {{54, 1}, {17, 500}}));
    bank.instruments[2].zones[0].generators.insert(bank.instruments[2].zones[0].generators.begin(), {17, -500});

    bank.samples.push_back(loopedSine("Drum", 30));
    bank.instruments.push_back({"Kit", {sampleZone(static_cast<int>(bank.samples.size()) - 1)}});
    // The inserts shift file positions, putting the bank-128 kit and the bank-8 program 24 among
    // the bank-0 presets and a second bank-0 program 24 last, so the tests below expect make to
    // find presets by bank and program rather than by place.
    bank.presets.insert(bank.presets.begin() + 4,
                        {"Standard kit", 0, 128, {instrumentZone(static_cast<int>(bank.instruments.size()) - 1)}});
    bank.presets.insert(bank.presets.begin() + 1, {"Ukulele", 24, 8, {instrumentZone(0)}});
    bank.presets.push_back({"Second guitar", 24, 0, {instrumentZone(1)}});
    return bank;
}

SfBankFile sourceOf(const SfBankWriter& writer)
{
    std::vector<unsigned char> bytes = bytesOf(writer);
    SfMemoryStream memory(bytes.data(), bytes.size());
    SfBankFile bank;
    BcString reason;
    // EXPECT rather than ASSERT because the function returns a value; a failed read is recorded
    // and the bank is returned either way.
    EXPECT_TRUE(bank.read(memory.stream(), SfBankFile::SampleFormat::shorts, reason));
    return bank;
}

} // namespace

TEST(SfInstrumentBank, TakesTheTenProgramsInThePlayersOrderWithTheirSamples)
{
    SfBankFile source = sourceOf(generalMidiBank());
    std::vector<unsigned char> bytes;
    std::vector<std::string> repairs;
    BcString reason;
    // make writes the new bank into bytes, appends any repairs, and fills reason when it fails.
    ASSERT_TRUE(SfInstrumentBank::make(source, bytes, repairs, reason)) << reason.toNarrow(BcString::utf8CodePage);
    EXPECT_TRUE(repairs.empty());

    std::unique_ptr<SfSynthesizer> synthesizer = load(bytes);
    ASSERT_TRUE(synthesizer);
    ASSERT_EQ(synthesizer->presetCount, SfInstrumentBank::presetCount);
    // Preset i of the made bank must be bank 0, preset number i, named after programs[i], and key
    // 60 must sound at that program's frequency within 0.5 Hz; each note is released and rendered
    // out before the next preset.
    for (int i = 0; i < SfInstrumentBank::presetCount; ++i) {
        int program = SfInstrumentBank::programs[i];
        const SfPreset& preset = synthesizer->presets[i];
        EXPECT_EQ(preset.bankNumber, 0);
        EXPECT_EQ(preset.presetNumber, i);
        EXPECT_EQ(std::string(preset.name), "Program " + std::to_string(program));
        synthesizer->noteOn(i, 60, 1.0f);
        std::vector<float> left = channel(render(*synthesizer, 8192), 0);
        EXPECT_NEAR(frequencyOf(left), frequencyOfProgram(program), 0.5) << program;
        synthesizer->noteOffAll();
        render(*synthesizer, 1024);
    }

    // The piano's stereo pair came along, each linked to the other.
    SfMemoryStream memory(bytes.data(), bytes.size());
    SfBankFile made;
    ASSERT_TRUE(made.read(memory.stream(), SfBankFile::SampleFormat::shorts, reason));
    // The first preset is expected to carry two regions, one per side of the pair.
    EXPECT_EQ(synthesizer->presets[0].regions.size(), 2u);
    int left = -1;
    // The last header of sample type 4 is taken as the left side; its link must lead to a type 2
    // header named Piano right that links back.
    for (int s = 0; s < made.sampleHeaderCount(); ++s) {
        if (made.sampleHeaders[s].sampleType == 4)
            left = s;
    }
    ASSERT_GE(left, 0);
    int right = made.sampleHeaders[left].sampleLink;
    ASSERT_LT(right, made.sampleHeaderCount());
    EXPECT_EQ(made.sampleHeaders[right].sampleType, 2);
    EXPECT_EQ(made.sampleHeaders[right].sampleLink, left);
    EXPECT_EQ(std::string(made.sampleHeaders[right].name), "Piano right");
    // Only what the ten presets play: eleven samples, no drum, no others.
    EXPECT_EQ(made.sampleHeaderCount(), 11);
    EXPECT_EQ(made.instrumentCount(), 10);
}

TEST(SfInstrumentBank, TwoRunsGiveTheSameBytes)
{
    SfBankFile source = sourceOf(generalMidiBank());
    std::vector<unsigned char> first;
    std::vector<unsigned char> second;
    std::vector<std::string> repairs;
    BcString reason;
    ASSERT_TRUE(SfInstrumentBank::make(source, first, repairs, reason));
    // The second run reads a fresh source, so equal bytes show the output depends only on the
    // source's contents.
    ASSERT_TRUE(SfInstrumentBank::make(sourceOf(generalMidiBank()), second, repairs, reason));
    EXPECT_EQ(first, second);
}

TEST(SfInstrumentBank, ALoopOutsideItsSampleIsRepairedInTheCopyAndSaidSo)
{
    SfBankWriter writer = generalMidiBank();
    // Sample 12 is program 73's, the thirteenth entry of sourcePrograms; its loop end past the
    // sample makes the loader refuse the source as written.
    writer.samples[12].loopStart = 100; // program 73, the flute
    writer.samples[12].loopEnd = loopPoints + 30;
    std::string refused;
    EXPECT_FALSE(load(writer, &refused));
    EXPECT_NE(refused.find("outside"), std::string::npos);

    std::vector<unsigned char> bytes;
    std::vector<std::string> repairs;
    BcString reason;
    ASSERT_TRUE(SfInstrumentBank::make(sourceOf(writer), bytes, repairs, reason))
        << reason.toNarrow(BcString::utf8CodePage);
    // make copies the bank anyway, reports exactly one repair naming the preset, and the made
    // preset 4, read here as the flute, must then have its loop start before its loop end.
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_NE(repairs[0].find("Program 73"), std::string::npos) << repairs[0];
    std::unique_ptr<SfSynthesizer> synthesizer = load(bytes);
    ASSERT_TRUE(synthesizer);
    const SfRegion& flute = synthesizer->presets[4].regions[0];
    EXPECT_LT(flute.loopStart, flute.loopEnd);
}

TEST(SfInstrumentBank, ASourceWithoutOneOfThePrograms)
{
    SfBankWriter writer = generalMidiBank();
    // Removes the bank-0 preset for program 43 from the writer before any bytes are made.
    for (size_t k = 0; k < writer.presets.size(); ++k) {
        if (writer.presets[k].preset == 43)
            writer.presets.erase(writer.presets.begin() + static_cast<long>(k));
    }
    std::vector<unsigned char> bytes;
    std::vector<std::string> repairs;
    BcString reason;
    // Without it make fails, leaves bytes empty and names the missing preset.
    EXPECT_FALSE(SfInstrumentBank::make(sourceOf(writer), bytes, repairs, reason));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(std::string(reason.toNarrow(BcString::utf8CodePage)).find("no preset 43"), std::string::npos);
}

namespace {

// Every key of the double bass from its lowest, E1, to its highest, G4,
// sounds; the first silent key, if any, is returned (0 when all sound).
int firstSilentDoubleBassKey(SfSynthesizer& synthesizer)
{
    // Key 28 is E1; each key sounds for 4096 frames, then is released and rendered 44100 frames so
    // no voice carries into the next key. Because the test is negated, a NaN peak also counts as
    // silence.
    for (int key = 28; key <= SfInstrumentBank::doubleBassHighestKey; ++key) {
        synthesizer.noteOn(SfInstrumentBank::doubleBassPreset, key, 0.8f);
        const double peak = peakOf(render(synthesizer, 4096));
        synthesizer.noteOffAll();
        render(synthesizer, 44100);
        if (!(peak > 1e-3))
            return key;
    }
    return 0;
}

} // namespace

TEST(SfInstrumentBank, TheDoubleBassReachesItsHighestKeyByPitchingItsTopSampleUp)
{
    // The source's contrabass stops at A3 (57), as General MIDI banks do:
    // a low zone to 45 and a stereo pair of zones for 46..57.
    SfBankWriter writer = generalMidiBank();
    // Index 1 holds program 43 in sourcePrograms, so it names both the contrabass instrument and
    // its sample.
    const int contrabass = 1; // program 43's instrument and sample
    const int partner = static_cast<int>(writer.samples.size());
    writer.samples.push_back(loopedSine("Contrabass right", 3));
    writer.samples[contrabass].sampleType = 4;
    writer.samples[contrabass].sampleLink = partner;
    writer.samples[partner].sampleType = 2;
    writer.samples[partner].sampleLink = contrabass;
    // A low zone for keys 28 to 45 on the left sample alone, and keys 46 to 57 on both sides of
    // the new pair.
    writer.instruments[contrabass].zones = {
        sampleZone(contrabass, {SfBankWriter::range(43, 28, 45), {54, 1}}),
        sampleZone(contrabass, {SfBankWriter::range(43, 46, 57), {54, 1}, {17, -500}}),
        sampleZone(partner, {SfBankWriter::range(43, 46, 57), {54, 1}, {17, 500}}),
    };
    {
        // Checks the source itself: key 57 starts the two voices of the pair and key 58 starts
        // none.
        std::unique_ptr<SfSynthesizer> before = load(writer);
        ASSERT_TRUE(before);
        int preset = 0;
        while (before->presets[preset].presetNumber != 43)
            ++preset;
        before->noteOn(preset, 57, 0.8f);
        EXPECT_EQ(before->activeVoiceCount(), 2);
        before->noteOffAll();
        render(*before, 44100);
        before->noteOn(preset, 58, 0.8f);
        EXPECT_EQ(before->activeVoiceCount(), 0);
    }

    std::vector<unsigned char> bytes;
    std::vector<std::string> repairs;
    BcString reason;
    ASSERT_TRUE(SfInstrumentBank::make(sourceOf(writer), bytes, repairs, reason))
        << reason.toNarrow(BcString::utf8CodePage);
    std::unique_ptr<SfSynthesizer> synthesizer = load(bytes);
    ASSERT_TRUE(synthesizer);
    EXPECT_EQ(firstSilentDoubleBassKey(*synthesizer), 0);

    // The top key plays both sides of the pair, the top sample pitched up;
    // the low zone keeps its range.
    synthesizer->noteOn(SfInstrumentBank::doubleBassPreset, 67, 0.8f);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 2);
    // Key 67, G4, is seven semitones above 60, so the expected pitch is 300 * 2^(7/12), about
    // 449.5 Hz, within 0.1 percent.
    const double expected = frequencyOfProgram(43) * std::exp2((67 - 60) / 12.0);
    EXPECT_NEAR(frequencyOf(channel(render(*synthesizer, 8192), 0)), expected, expected * 1e-3);
    synthesizer->noteOffAll();
    render(*synthesizer, 44100);
    // Key 45 lies only in the low zone, so one voice; one key above the highest starts none.
    synthesizer->noteOn(SfInstrumentBank::doubleBassPreset, 45, 0.8f);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 1);
    synthesizer->noteOffAll();
    render(*synthesizer, 44100);
    synthesizer->noteOn(SfInstrumentBank::doubleBassPreset, SfInstrumentBank::doubleBassHighestKey + 1, 0.8f);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 0);
}

#ifdef QRV_INSTRUMENT_BANK
// Compiled only when QRV_INSTRUMENT_BANK names a built bank file, and skipped when that file
// cannot be opened.
TEST(SfInstrumentBank, EveryKeyOfTheShippedDoubleBassSounds)
{
    SfFileStream file;
    if (!file.open(QRV_INSTRUMENT_BANK))
        GTEST_SKIP() << QRV_INSTRUMENT_BANK << " is not made on this machine (no General MIDI bank to make it from)";
    BcString reason;
    std::unique_ptr<SfSynthesizer> synthesizer = SfSynthesizer::load(file.stream(), reason);
    ASSERT_TRUE(synthesizer) << reason.toNarrow(BcString::utf8CodePage);
    EXPECT_EQ(firstSilentDoubleBassKey(*synthesizer), 0);
}
#endif
