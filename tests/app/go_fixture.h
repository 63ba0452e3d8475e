#pragma once

// The main window with one document open, driven by the keys of the "Go" menu.

#include <string>
#include <string_view>

#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>

#include "app/contentsdrop.h"
#include "app/contentsmodel.h"
#include "app/sectionpane.h"
#include "app_driver.h"

namespace tl::test {

enum class Mode { List, Drop };

inline std::string modeName(Mode mode)
{
    return mode == Mode::List ? "list mode" : "drop-down mode";
}

class GoFixture : public AppFixture {
protected:
    // Writes `text` as the document of a one-entry catalogue and opens it in `mode`.
    void open(std::string_view text, Mode mode, const std::string &key = "##")
    {
        mode_ = mode;
        dir.write("doc.txt", text);
        writeCatalogue(dir.dir(), {{"Books", "Doc", key, "doc.txt"}});
        if (mode == Mode::Drop && main->nb->currentIndex() != 1) {
            ScriptedMessages quiet;
            chooseMenu(main, QStringLiteral("Interface"), QStringLiteral("Drop down contents"));
        }
        openThroughMenu("Books", "Doc");
    }

    QAbstractItemModel *contents() const
    {
        return mode_ == Mode::List ? main->area_list->model() : main->area_drop->model();
    }

    QStringList titles() const
    {
        QStringList result;
        for (int row = 0; row < contents()->rowCount(); ++row)
            result << contents()->index(row, 0).data().toString();
        return result;
    }

    SectionPane *pane() const { return mode_ == Mode::List ? main->p_text : main->pd_text; }
    // The first line the pane shows: the title of the section in it.
    QString shownTitle() const
    {
        return pane()->document()->firstBlock().text().section(QChar::LineSeparator, 0, 0);
    }

    // The title of the row the contents list has picked, or nothing.
    QString pickedTitle() const
    {
        if (mode_ == Mode::Drop)
            return main->area_drop->currentIndex() < 0 ? QString() : main->area_drop->currentText();
        const QModelIndexList rows = main->area_list->selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }

    // Picks a row of the contents list with the mouse.
    void pickRow(int row)
    {
        if (mode_ == Mode::List) {
            clickIndex(main->area_list, main->area_list->model()->index(row, 0));
            return;
        }
        pickInDropDown(main->area_drop, row);
    }

    // The contents list and the text pane of the mode shown.
    QWidget *list() const
    {
        return mode_ == Mode::List ? static_cast<QWidget *>(main->area_list) : main->area_drop;
    }

    // Puts the keyboard focus on `widget` and waits until it is there.
    void focusOn(QWidget *widget)
    {
        ASSERT_TRUE(focusInto(main));
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }, patientMs));
    }

    // Presses a key where the focus is in the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        pressKeyIn(main, key, modifiers);
    }

    Mode mode_ = Mode::List;
};

} // namespace tl::test
