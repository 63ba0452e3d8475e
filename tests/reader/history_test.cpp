/*
 * Drives SectionHistory, which keeps visited section indexes with a current position like a
 * browser. A table of steps calls visit, back or forward, and after each step checks current,
 * canGoBack and canGoForward. Further tests check what back and forward return, what clear resets,
 * and that a capacity limit drops the oldest visits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reader/history.h"

namespace tl::test {
using reader::SectionHistory;
namespace {

// A step: visit an entry (>= 0), go back (-1) or forward (-2); then where the history stands.
struct Step {
    // A section index when zero or more, otherwise the back or forward constant.
    int action;
    std::optional<std::size_t> current;
    bool canBack;
    bool canForward;
};
constexpr int back = -1;
constexpr int forward = -2;

TEST(SectionHistory, GoesBackAndForwardLikeABrowser)
{
    SectionHistory history;
    // Revisiting the current entry adds nothing; visiting after going back discards everything
    // ahead.
    const std::vector<Step> steps = {
        {3, 3, false, false},      {3, 3, false, false}, // the section already shown
        {5, 5, true, false},       {8, 8, true, false},    {back, 5, true, true},
        {back, 3, false, true},    {back, 3, false, true}, // nothing before the first
        {forward, 5, true, true},  {2, 2, true, false},    // a visit drops what lay ahead
        {forward, 2, true, false}, {back, 5, true, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.action == back)
            history.back();
        else if (step.action == forward)
            history.forward();
        else
            history.visit(static_cast<std::size_t>(step.action));
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(history.current(), step.current);
        EXPECT_EQ(history.canGoBack(), step.canBack);
        EXPECT_EQ(history.canGoForward(), step.canForward);
    }
}

TEST(SectionHistory, BackAndForwardGiveTheEntryOrNothing)
{
    SectionHistory history;
    EXPECT_EQ(history.back(), std::nullopt);
    EXPECT_EQ(history.current(), std::nullopt);
    history.visit(1);
    history.visit(2);
    // back returns the entry it moves to, and forward at the newest entry returns nullopt.
    EXPECT_EQ(history.back(), 1u);
    EXPECT_EQ(history.forward(), 2u);
    EXPECT_EQ(history.forward(), std::nullopt);
    history.clear();
    EXPECT_EQ(history.current(), std::nullopt);
    EXPECT_FALSE(history.canGoBack());
}

TEST(SectionHistory, KeepsTheLastVisitsOnly)
{
    // With capacity 3, the fourth visit drops entry 1, the oldest.
    SectionHistory history(3);
    for (std::size_t entry : {1, 2, 3, 4})
        history.visit(entry);
    EXPECT_EQ(history.back(), 3u);
    EXPECT_EQ(history.back(), 2u);
    EXPECT_EQ(history.back(), std::nullopt); // 1 was dropped
}

} // namespace
} // namespace tl::test
