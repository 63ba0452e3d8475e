#include <QApplication>
#include <gtest/gtest.h>

#include "gui_driver.h"

namespace {

// An action queued for a modal window belongs to the test that queued it: one that never ran
// fails that test, and must not answer the next test's windows. Called before the result is
// printed, as the listener added last hears of a test's end first.
class DropLeftoverModalActions : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        if (const int left = tl::test::dropModalActions())
            ADD_FAILURE() << left << " action(s) queued for a modal window never ran";
    }
};

} // namespace

// One QApplication per window-test binary, on the offscreen platform unless told otherwise.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new DropLeftoverModalActions);
    return RUN_ALL_TESTS();
}
