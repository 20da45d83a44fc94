/*
 * Checks the order in which a performance enters the measures of scores built only from rests and
 * measure marks. Each PlayOrderCase row gives a score size, the marks to put on its measures and
 * the expected sequence of measure numbers. The single parameterised test builds the score with
 * restScore, applies the marks with applyMarks and compares measuresEntered with that sequence.
 * The suite is instantiated once per row of playOrderCases, and each row's name becomes its test's
 * name, so a new case is just a new row.
 */
#include "common/MpTestPerformance.h"
#include "playback/MpTestScores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The order in which a performance enters the measures of small scores that
// hold only rests and the marks of their measures.

namespace {

// One table row: the measure numbers in marks and in entered count from 1, as the rows write them.
struct PlayOrderCase
{
    // Becomes the test name through the generator below, so it must be unique in the table and
    // hold only letters, digits and underscores, as GoogleTest requires.
    std::string name;
    int measures;
    std::initializer_list<MeasureMarks> marks;
    // Every entry into a measure, in order, so a measure played twice appears twice; a score
    // without marks gives 1 up to measures.
    std::vector<int> entered;
};

// Short aliases that keep the rows of the table on one line.
const int endRepeat = MnBarlineEndRepeat;
const int startRepeat = MnBarlineStartRepeat;
const int endStartRepeat = MnBarlineEndStartRepeat;

// Empty fixture; it exists only so TEST_P can read its row with GetParam.
class MpPlayOrderTest : public ::testing::TestWithParam<PlayOrderCase>
{
};

TEST_P(MpPlayOrderTest, EntersTheMeasuresInPlayOrder)
{
    const PlayOrderCase& row = GetParam();
    std::unique_ptr<MnScore> score = restScore(row.measures);
    applyMarks(*score, row.marks);
    EXPECT_EQ(measuresEntered(*score), row.entered);
}

// voltas is a bitmask of endings: 0x1 the first, 0x2 the second, 0x3 both. In
// MaskHoldingTwoEndings, measure 4 carries 0x3 and three repeats, so it is played on passes one
// and two, and measure 5 with 0x4 on the third: 1 2 3 4, 1 2 3 4, 1 2 3 5. repeats counts passes,
// so RepeatCountThree plays measures 2 and 3 three times before going on to measure 4.
const PlayOrderCase playOrderCases[] = {
    {"Written", 3, {}, {1, 2, 3}},
    {"RepeatCountThree", 4,
     {{.measure = 1, .barline = startRepeat}, {.measure = 3, .barline = endRepeat, .repeats = 3}},
     {1, 2, 3, 2, 3, 2, 3, 4}},
    {"RepeatWithoutStartGoesBackToMeasureOne", 3, {{.measure = 2, .barline = endRepeat}}, {1, 2, 1, 2, 3}},
    {"EndStartRepeatClosesOneSectionAndOpensTheNext", 4,
     {{.measure = 2, .barline = endStartRepeat}, {.measure = 3, .barline = endRepeat}},
     {1, 2, 1, 2, 3, 3, 4}},
    {"FirstAndSecondEnding", 5,
     {{.measure = 4, .barline = endRepeat, .voltas = 0x1}, {.measure = 5, .voltas = 0x2}},
     {1, 2, 3, 4, 1, 2, 3, 5}},
    {"FirstEndingWithoutSecondIsIgnored", 5, {{.measure = 4, .barline = endRepeat, .voltas = 0x1}},
     {1, 2, 3, 4, 1, 2, 3, 4, 5}},
    {"MaskHoldingTwoEndings", 5,
     {{.measure = 4, .barline = endRepeat, .repeats = 3, .voltas = 0x3}, {.measure = 5, .voltas = 0x4}},
     {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 5}},
    {"DaCapoAlFineReplaysRepeatsAndEndsAtFine", 4,
     {{.measure = 2, .barline = endRepeat},
      {.measure = 3, .jump = MnRepeatJumpFine},
      {.measure = 4, .jump = MnRepeatJumpDaCapoAlFine}},
     {1, 2, 1, 2, 3, 4, 1, 2, 1, 2, 3}},
    {"DalSegnoAlCodaWithToCoda", 6,
     {{.measure = 2, .marker = MnRepeatMarkerSegno},
      {.measure = 3, .jump = MnRepeatJumpToCoda},
      {.measure = 4, .jump = MnRepeatJumpDalSegnoAlCoda},
      {.measure = 5, .marker = MnRepeatMarkerCoda}},
     {1, 2, 3, 4, 2, 3, 5, 6}},
    {"DalSegnoWithoutSegnoAddsNoJump", 3, {{.measure = 2, .jump = MnRepeatJumpDalSegnoAlCoda}}, {1, 2, 3}},
    {"ToCodaWithoutCodaAddsNoJump", 3,
     {{.measure = 1, .jump = MnRepeatJumpToCoda}, {.measure = 2, .jump = MnRepeatJumpDaCapoAlCoda}},
     {1, 2, 1, 2, 3}},
    {"DaCapoIsTakenOnce", 3, {{.measure = 2, .jump = MnRepeatJumpDaCapoAlFine}}, {1, 2, 1, 2, 3}},
    {"EndRepeatBeforeDaCapoOfTheSameMeasure", 3,
     {{.measure = 1, .jump = MnRepeatJumpFine}, {.measure = 2, .barline = endRepeat, .jump = MnRepeatJumpDaCapoAlFine}},
     {1, 2, 1, 2, 1}},
    {"EndingAfterDaCapoTakesTheLastEnding", 4,
     {{.measure = 2, .barline = endRepeat, .voltas = 0x1},
      {.measure = 3, .voltas = 0x2},
      {.measure = 4, .jump = MnRepeatJumpDaCapoAlFine}},
     {1, 2, 1, 3, 4, 1, 3, 4}},
    // An end repeat without a start repeat goes back to the end repeat
    // before it, as musicians read it; inside endings the targets stay.
    {"SecondEndRepeatGoesBackToTheFirst", 4,
     {{.measure = 1, .barline = endRepeat}, {.measure = 3, .barline = endRepeat}},
     {1, 1, 2, 3, 2, 3, 4}},
    {"EachEndRepeatGoesBackToTheOneBefore", 4,
     {{.measure = 1, .barline = endRepeat}, {.measure = 2, .barline = endRepeat}, {.measure = 3, .barline = endRepeat}},
     {1, 1, 2, 2, 3, 3, 4}},
    {"AStartRepeatAfterAnEndRepeatStillWins", 4,
     {{.measure = 1, .barline = endRepeat}, {.measure = 2, .barline = startRepeat}, {.measure = 3, .barline = endRepeat}},
     {1, 1, 2, 3, 3, 4}},
    {"OneEndingAfterAnEndRepeat", 4,
     {{.measure = 1, .barline = endRepeat}, {.measure = 3, .barline = endRepeat, .voltas = 0x1}},
     {1, 1, 2, 3, 2, 3, 4}},
    {"OneEndingOfTwoMeasuresAfterAnEndRepeat", 5,
     {{.measure = 1, .barline = endRepeat}, {.measure = 3, .voltas = 0x1}, {.measure = 4, .barline = endRepeat}},
     {1, 1, 2, 3, 4, 2, 3, 4, 5}},
    {"TwoEndingsAfterAnEndRepeat", 5,
     {{.measure = 1, .barline = endRepeat},
      {.measure = 3, .barline = endRepeat, .voltas = 0x1},
      {.measure = 4, .voltas = 0x2}},
     {1, 1, 2, 3, 2, 4, 5}},
    // As imported: the bracket marks the first measure of each ending.
    {"TwoEndingsOfTwoMeasuresMarkedAtTheirStarts", 7,
     {{.measure = 1, .barline = endRepeat},
      {.measure = 3, .voltas = 0x1},
      {.measure = 4, .barline = endRepeat},
      {.measure = 5, .voltas = 0x2}},
     {1, 1, 2, 3, 4, 2, 5, 6, 7}},
    // As the measure properties make them: every measure of an ending marked.
    {"TwoEndingsOfTwoMeasuresMarkedThroughout", 7,
     {{.measure = 1, .barline = endRepeat},
      {.measure = 3, .voltas = 0x1},
      {.measure = 4, .barline = endRepeat, .voltas = 0x1},
      {.measure = 5, .voltas = 0x2},
      {.measure = 6, .voltas = 0x2}},
     {1, 1, 2, 3, 4, 2, 5, 6, 7}},
};

// The generator returns each row's name, giving test names such as
// Scores/MpPlayOrderTest.EntersTheMeasuresInPlayOrder/Written.
INSTANTIATE_TEST_SUITE_P(Scores, MpPlayOrderTest, ::testing::ValuesIn(playOrderCases),
                         [](const ::testing::TestParamInfo<PlayOrderCase>& info) { return info.param.name; });

} // namespace
