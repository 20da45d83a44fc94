#include "model/MnCredit.h"
#include "model/MnLyric.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnText.h"
#include "panels/UiPartDlg.h"
#include "panels/UiScoreDlg.h"
#include "panels/UiTempoDlg.h"
#include "panels/UiTextDlg.h"
#include "tests/panels/PageFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A number typed into a page's box ends at what was typed or, out of range,
// at the nearest value the element can take, and the box shows that value
// once the user is done with it. A number past the greatest takes it at
// once; one below the least waits for the user to leave the box, as the
// next digit may bring it into the range. A minus sign in a box whose value
// cannot be negative makes the value too small, never its absolute value.

namespace {

enum
{
    partVolumeEdit = 1087,
    partScaleEdit = 1086,
    scoreScaleEdit = 1086,
    bpmEdit = 1167,
    textHeightEdit = 1088,
};

struct Typing {
    const char* what;
    const char* keys;
    std::vector<int> applied;  // the element's value after each key
    const char* shown;         // the box once the user leaves it
};

}

class NumberBoxes : public PageFixture
{
protected:
    // Types the keys one by one into the box of a page loaded with the
    // element, reading the value after each key, then leaves the box.
    template <typename Page>
    void expectTyping(MnElement* element, int box, const Typing& typing, const std::function<int()>& value)
    {
        SCOPED_TRACE(typing.what);
        UiMemoryControlHost* controls = nullptr;
        auto page = makePage<Page>(controls);
        ASSERT_TRUE(load(*page, {element}));
        controls->focus(box);
        controls->selectText(box, 0, int(controls->text(box).size()));
        std::vector<int> applied;
        for (const char* key = typing.keys; *key; ++key) {
            controls->press(box, std::string(1, *key));
            applied.push_back(value());
        }
        EXPECT_EQ(applied, typing.applied);
        EXPECT_EQ(controls->text(box), typing.keys) << "the box keeps what is typed while the user types";
        controls->leave(box);
        EXPECT_EQ(controls->text(box), typing.shown);
    }
};

TEST_F(NumberBoxes, aPartsVolumeAndScaleEndAtTheNearestBound)
{
    MnScore* score = addScore(makeScore(2, 1));
    MnPart* part = score->part(0);
    part->setVolume(80);
    auto volume = [&] { return UiPartDlg::volumeOf(part->volume()); };
    auto scale = [&] { return int(std::lround(part->partScale() * 100)); };
    const Typing volumes[] = {
        {"in range", "65", {6, 65}, "65"},
        {"above 100", "150", {1, 15, 100}, "100"},
        {"negative", "-80", {100, 100, 100}, "0"},
    };
    for (const Typing& typing : volumes)
        expectTyping<UiPartDlg>(part, partVolumeEdit, typing, volume);
    const Typing scales[] = {
        {"above 150", "200", {100, 100, 150}, "150"},
        {"below 50", "20", {100, 100}, "50"},
        {"negative", "-80", {100, 100, 100}, "50"},
    };
    for (const Typing& typing : scales) {
        part->setScale(1.0);
        expectTyping<UiPartDlg>(part, partScaleEdit, typing, scale);
    }
}

TEST_F(NumberBoxes, aScoresScaleATemposBeatsAndATextsHeightToo)
{
    MnScore* score = addScore(makeScore(1, 1));
    auto scoreScale = [&] { return int(std::lround(score->scale() * 100)); };
    expectTyping<UiScoreDlg>(score, scoreScaleEdit, {"negative scale", "-80", {100, 100, 100}, "50"}, scoreScale);

    MnTempo* mark = score->tempo(0);
    auto beats = [&] { return mark->beatsPerMinute(); };
    const Typing tempos[] = {
        {"negative beats", "-5", {96, 96}, "1"},
        {"no beats", "0", {96}, "1"},
    };
    for (const Typing& typing : tempos) {
        mark->setBeatsPerMinute(96);
        expectTyping<UiTempoDlg>(mark, bpmEdit, typing, beats);
    }

    MnText* text = mark;
    text->setSize(12.0);
    auto height = [&] { return int(text->size()); };
    expectTyping<UiTextDlg>(text, textHeightEdit, {"no height", "0", {12}, "1"}, height);
}
