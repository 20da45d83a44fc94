#include "model/MnElement.h"

#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

static std::vector<const MnElement*> deaths;

static void recordDeath(MnElement* element)
{
    deaths.push_back(element);
}

// Installs a hook while it lives and puts back the one it replaced.
class InstalledDeathHook
{
public:
    explicit InstalledDeathHook(MnElement::DeathHook hook) : previous(MnElement::installDeathHook(hook)) {}
    ~InstalledDeathHook() { MnElement::installDeathHook(previous); }

private:
    MnElement::DeathHook previous;
};

TEST(MnElement, EveryDyingElementTellsTheHookChildrenFirst)
{
    InstalledDeathHook hook(&recordDeath);
    MnScore* score = new MnScore;
    score->insertStaff(-1);
    score->insertMeasure(0);
    const MnElement* staff = score->staff(0);
    const MnElement* measure = score->staff(0)->measure(0);
    const MnElement* part = score->part(0);
    const MnElement* scoreElement = score;
    deaths.clear();
    delete score;

    ASSERT_FALSE(deaths.empty());
    EXPECT_EQ(deaths.back(), scoreElement);
    auto at = [](const MnElement* element) {
        for (size_t i = 0; i < deaths.size(); ++i)
            if (deaths[i] == element)
                return int(i);
        return -1;
    };
    EXPECT_GE(at(part), 0);
    ASSERT_GE(at(measure), 0);
    EXPECT_LT(at(measure), at(staff));
    for (const MnElement* element : deaths)
        EXPECT_EQ(std::count(deaths.begin(), deaths.end(), element), 1);
}

// Inside the scope, deaths on its thread go unheard, nested scopes
// included; after it, and on other threads meanwhile, each is heard again.
TEST(MnElement, DeathsGoUnheardOnlyWhileAScopeLivesOnTheirThread)
{
    InstalledDeathHook hook(&recordDeath);
    deaths.clear();
    {
        MnElement::UnheardDeaths unheard;
        {
            MnElement::UnheardDeaths nested;
            delete new MnText;
        }
        MnScore* score = new MnScore;
        score->insertStaff(-1);
        delete score;
        EXPECT_TRUE(deaths.empty());
        std::thread([] { delete new MnText; }).join();
        EXPECT_EQ(deaths.size(), 1u);
    }
    MnText* heard = new MnText;
    delete heard;
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_EQ(deaths.back(), heard);
}

static bool heldAnswer = false;

static bool answerHeld()
{
    return heldAnswer;
}

// A run of deaths asks the installed question once, as it begins: its
// deaths go unheard only where the answer is that nothing is held, and
// with no question installed every death is heard.
TEST(MnElement, ARunOfDeathsGoesUnheardOnlyWhereNothingIsHeld)
{
    InstalledDeathHook hook(&recordDeath);
    struct Row
    {
        const char* name;
        bool questionInstalled;
        bool held;
        bool heard;
    };
    const Row rows[] = {
        {"no question", false, false, true},
        {"something held", true, true, true},
        {"nothing held", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MnElement::HeldQuery previous = MnElement::installHeldQuery(row.questionInstalled ? &answerHeld : nullptr);
        heldAnswer = row.held;
        deaths.clear();
        {
            MnElement::DeathsUnheardUnlessHeld run;
            // The answer is read once: a later change does not reach the run.
            heldAnswer = !row.held;
            delete new MnText;
        }
        EXPECT_EQ(deaths.size(), row.heard ? 1u : 0u);
        delete new MnText;
        EXPECT_EQ(deaths.size(), row.heard ? 2u : 1u);
        MnElement::installHeldQuery(previous);
    }
}

TEST(MnElement, WithoutAHookElementsDieQuietly)
{
    InstalledDeathHook none(nullptr);
    deaths.clear();
    MnScore* score = new MnScore;
    score->insertStaff(-1);
    delete score;
    delete new MnText;
    EXPECT_TRUE(deaths.empty());
}
