#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>

#include "reader/history.h"

class QAction;
class QComboBox;
class QListView;
class QStackedWidget;

namespace tl::app {

class ContentsModel;
class SectionPane;

// Moves between the headings of the open document from anywhere in the main window: the
// next, previous, first or last entry of the contents list as it is shown (narrowed by a find
// or not), and back and forward through the sections visited. Whatever shows a section picks
// its entry in the contents list of the mode shown, so that the list follows; a section whose
// entry the list does not show is shown all the same, with nothing picked.
class HeadingNavigator final : public QObject {
    Q_OBJECT
public:
    // The two interface modes' contents lists and text panes, by notebook page.
    struct Views {
        QStackedWidget *pages = nullptr;
        QListView *list = nullptr;
        ContentsModel *listContents = nullptr;
        SectionPane *listPane = nullptr;
        QComboBox *drop = nullptr;
        ContentsModel *dropContents = nullptr;
        SectionPane *dropPane = nullptr;
    };
    // The commands kept enabled only where they can do something.
    struct Commands {
        QAction *next = nullptr;
        QAction *previous = nullptr;
        QAction *first = nullptr;
        QAction *last = nullptr;
        QAction *back = nullptr;
        QAction *forward = nullptr;
        QAction *goToHeading = nullptr;
        QAction *find = nullptr;
        QAction *findNext = nullptr;
        QAction *findPrevious = nullptr;
    };
    // Shows entry k's section in a pane, as picking it in a contents list does.
    using ShowSection = std::function<void(SectionPane *pane, std::size_t entry)>;

    HeadingNavigator(Views views, Commands commands, ShowSection showSection,
                     QObject *parent = nullptr);

    void nextHeading();
    void previousHeading();
    void firstHeading();
    void lastHeading();
    void goBack();
    void goForward();

    // Shows entry `entry`'s section as a pick in the contents list does, and again when the
    // pane shows it already but the user has typed into it.
    void showEntry(std::size_t entry);
    // The entry whose section the current mode's pane shows.
    std::optional<std::size_t> shownEntry() const { return shown_; }
    ContentsModel *contents() const;
    std::array<ContentsModel *, 2> allContents() const
    {
        return {views_.listContents, views_.dropContents};
    }
    SectionPane *pane() const;
    bool hasContents() const;
    // Shows only `entries` in a contents list (every entry when null), with the shown entry
    // still picked where the list has it.
    void showOnly(ContentsModel *contents, const std::vector<std::uint32_t> *entries);
    // Picks the shown entry in the list again, quietly, after the list's rows have changed.
    void pickShownAgain();

private:
    bool listMode() const;
    void picked(std::optional<std::size_t> entry);
    void contentsChanged();
    int currentRow() const;
    void pickRow(int row);
    // Picks a row (none for -1) without telling anyone: its section is shown already.
    void pickQuietly(int row);
    void showWithoutRecording(std::size_t entry);
    void updateCommands();

    Views views_;
    Commands commands_;
    ShowSection showSection_;
    reader::SectionHistory history_;
    std::optional<std::size_t> shown_;
    bool goingThroughHistory_ = false;
};

} // namespace tl::app
