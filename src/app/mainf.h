#pragma once

#include <string>

#include <QMainWindow>
#include <QPointer>

#include "app/sectionpane.h"
#include "catalogue/catalogue_folder.h"
#include "reader/state.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;

namespace tl::catalogue_ui {
class TDBForm;
class TOpenForm;
} // namespace tl::catalogue_ui

namespace tl::app {

class ContentsDrop;
class ContentsModel;
class FindBar;
class HeadingNavigator;
class PlaceKeeper;
class ReadingView;
class EncodingMenu;
class TAboutForm;
class TGoToHeading;
class TGradProgress;
class THelpForm;

// The main window: the contents of the open document in one of two interface modes (a list
// beside the text, or a drop-down list above it) and the menu into the rest of the program.
// It owns the reader state of the open document and renders it.
class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // dataDir: the catalogue's folder, made once at start-up; standing alone (a test, a
    // benchmark) the window takes the working directory.
    explicit TMainForm(
        catalogue::CatalogueFolder dataDir = catalogue::CatalogueFolder::workingDirectory(),
        QWidget *parent = nullptr);
    ~TMainForm() override;

    // The windows the menu opens; created after this one.
    void setWindows(catalogue_ui::TDBForm *dbForm, catalogue_ui::TOpenForm *openForm,
                    TAboutForm *aboutForm);
    void setHelpFile(std::string helpFile) { helpFile_ = std::move(helpFile); }

    // The start-up working directory with one trailing "/"; never changes.
    const std::string &dataDir() const { return data_dir.path(); }

    // The window side of the contents scan: reads the document at `path` into the current
    // mode's contents list. Throws "Cannot open file %s" when the document cannot be read.
    // While it reads, the window repaints and Escape stops it (see openShowingProgress).
    void openEntry(const std::string &key, const std::string &path);

    const reader::ReaderState &readerState() const { return reader_; }
    ReadingView *readingView() const { return readingView_; }
    HeadingNavigator *navigator() const { return navigator_; }
    // What keeps the user's place between runs; none when nothing is kept (a test, say).
    PlaceKeeper *placeKeeper() const;
    void setPlaceKeeper(PlaceKeeper *keeper);
    EncodingMenu *encodingMenu() const { return encodingMenu_; }

    QMenuBar *MainMenu1 = nullptr;
    QMenu *DBExplorer1 = nullptr;
    QAction *EditDB1 = nullptr;
    QAction *OpenDBExplorer1 = nullptr;
    QMenu *Interface1 = nullptr;
    QActionGroup *interfaceGroup = nullptr;
    QAction *Listcontents1 = nullptr;
    QAction *Dropdown1 = nullptr;
    QMenu *Go1 = nullptr;
    QAction *NextHeading1 = nullptr;
    QAction *PreviousHeading1 = nullptr;
    QAction *FirstHeading1 = nullptr;
    QAction *LastHeading1 = nullptr;
    QAction *Back1 = nullptr;
    QAction *Forward1 = nullptr;
    QAction *GoToHeading1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *FindNext1 = nullptr;
    QAction *FindPrevious1 = nullptr;
    QMenu *View1 = nullptr;
    QAction *Largertext1 = nullptr;
    QAction *Smallertext1 = nullptr;
    QAction *Normalsize1 = nullptr;
    QAction *Joinwrappedlines1 = nullptr;
    QMenu *Encoding1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Help2 = nullptr;
    QAction *About1 = nullptr;
    QAction *Exit1 = nullptr;

    QStatusBar *StatusBar1 = nullptr;
    TGradProgress *g1 = nullptr;
    QStackedWidget *nb = nullptr;
    QWidget *page0 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;
    QListView *area_list = nullptr;
    QSplitter *vgSplitter1 = nullptr;
    SectionPane *p_text = nullptr;
    QWidget *page1 = nullptr;
    ContentsDrop *area_drop = nullptr;
    SectionPane *pd_text = nullptr;
    FindBar *findBar = nullptr;

signals:
    // openEntry() has read a document and filled the contents list.
    void documentOpened();

private:
    void FormDestroy();
    void createMenu();
    void createViewMenu();
    void createComponents();
    void connectHandlers();
    void createGoMenu();
    void connectGoMenu();

    void EditDB1Click();
    void OpenDBExplorer1Click();
    void Listcontents1Click();
    void Dropdown1Click();
    void Help2Click();
    void About1Click();
    void Exit1Click();
    void GoToHeading1Click();
    void nbPageChanged(int page);
    void area_listChange();
    void area_dropChange(int index);

    void switchPage(int page);
    void emptyMode(int page);
    // The panes' hint where to start while their mode shows nothing, and the drop-down
    // box's count of headings.
    void showHints();
    void showSectionIn(SectionPane *pane, int entry);
    // The document's file changed since it was read: asks whether to read it again and, if
    // so, shows the same heading again (by its title, else by its place in the contents).
    void offerToReopen(const std::string &message, std::size_t entry);

    catalogue::CatalogueFolder data_dir;
    std::string helpFile_;

    // The contents lists show views into its text: a mode is emptied before the state opens
    // another document or resets, never after.
    reader::ReaderState reader_;
    bool reopenOffered_ = false; // one question for a burst of sections asked for

    ContentsModel *listContents_ = nullptr;
    ContentsModel *dropContents_ = nullptr;
    ReadingView *readingView_ = nullptr;
    QPointer<PlaceKeeper> placeKeeper_;
    EncodingMenu *encodingMenu_ = nullptr;

    catalogue_ui::TDBForm *dbForm_ = nullptr;
    catalogue_ui::TOpenForm *openForm_ = nullptr;
    TAboutForm *aboutForm_ = nullptr;
    THelpForm *helpForm_ = nullptr;
    HeadingNavigator *navigator_ = nullptr;
    TGoToHeading *goToHeading_ = nullptr;
};

} // namespace tl::app
