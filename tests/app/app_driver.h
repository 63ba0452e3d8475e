#pragma once

// Drives the program's windows the way a person does: menus, clicks and keys.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/appwindows.h"
#include "app/mainf.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "catalogue_ui/openf.h"
#include "common/messages.h"
#include "gui_driver.h"
#include "tempdir.h"
#include "widgets/flatbutton.h"

namespace tl::test {
using namespace tl::app;

inline void clickIndex(QAbstractItemView *view, const QModelIndex &index,
                       Qt::KeyboardModifiers modifiers = {})
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

inline void clickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    clickIndex(view, view->indexFromItem(item));
}

// Picks entry `row` of a drop-down box with the mouse: the list opened from the keyboard (a
// box opened by a click ignores a second click for a double-click interval), then clicked.
inline void pickInDropDown(QComboBox *box, int row)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, patientMs));
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, patientMs));
}

// Selects all of a pane with the keyboard and copies it.
inline QString copyAll(QPlainTextEdit *pane)
{
    QGuiApplication::clipboard()->clear();
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// One catalogue entry and the section path that holds it ("Books/Novels").
struct CatalogueRow {
    std::string section;
    std::string name;
    std::string key;
    std::string path;
};

// Writes the catalogue files into `dir` with the program's own save.
inline void writeCatalogue(const std::string &dir, const std::vector<CatalogueRow> &entries)
{
    catalogue::TCatalogueTree tree;
    for (const CatalogueRow &entry : entries) {
        catalogue::TSectionNode *parent = nullptr;
        std::string rest = entry.section;
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const std::string label = rest.substr(0, slash);
            rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
            catalogue::TSectionNode *found = nullptr;
            const auto &siblings = parent ? parent->children() : tree.topLevel();
            for (const auto &node : siblings)
                if (node->label == label)
                    found = node.get();
            parent = found ? found : tree.AddSubsection(parent, label);
        }
        if (!entry.name.empty())
            catalogue::AddEntry(*parent->record(), {entry.name, entry.key, entry.path});
    }
    catalogue::SaveDB(tree, dir);
}

// Picks an entry in the open window and presses one of its buttons.
inline void pickInOpenWindow(QWidget *modal, const QString &section, const QString &entry,
                             const QString &button = QStringLiteral("Open"))
{
    auto *open = qobject_cast<catalogue_ui::TOpenForm *>(modal);
    ASSERT_NE(open, nullptr) << "the open window was not the modal window";
    if (!section.isEmpty()) {
        QTreeWidgetItem *item = findItem(open->folder, section);
        ASSERT_NE(item, nullptr) << section.toStdString();
        clickItem(open->folder, item);
    }
    if (!entry.isEmpty()) {
        QTreeWidgetItem *item = findItem(open->file_list, entry);
        ASSERT_NE(item, nullptr) << entry.toStdString();
        clickItem(open->file_list, item);
    }
    auto *pressed = button == QStringLiteral("Open") ? open->RxSpeedButton1 : open->RxSpeedButton2;
    QTest::mouseClick(pressed, Qt::LeftButton);
}

// The six windows as the program creates them, started in a fresh data directory.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        windows = std::make_unique<AppWindows>(std::string(msg::helpFile));
        main = windows->mainForm();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, patientMs));
    }

    void TearDown() override
    {
        windows.reset();
        std::filesystem::current_path(previous_);
    }

    // "Show DB Explorer", then the entry picked in the open window and "Open".
    void openThroughMenu(const QString &section, const QString &entry)
    {
        whenModalShown([&](QWidget *modal) { pickInOpenWindow(modal, section, entry); });
        chooseMenu(main, QStringLiteral("DB Explorer"), QStringLiteral("Show DB Explorer"));
        EXPECT_TRUE(allModalActionsRan());
    }

    TempDir dir;
    std::unique_ptr<AppWindows> windows;
    TMainForm *main = nullptr;

private:
    std::filesystem::path previous_;
};

} // namespace tl::test
