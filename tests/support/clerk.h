// The clerk's hands on a window: pressing buttons and menu items by name,
// typing, choosing, ticking, double clicks, and the answer to the next modal
// window.
#pragma once

#include "grid/gridview.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace clerk {

// Clicks the form's button of that name with the mouse.
inline void click(QWidget& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Presses a tool button or triggers a menu item of the form by its name.
inline void press(QWidget& form, const char* name)
{
    if (auto* button = form.findChild<QToolButton*>(name)) {
        button->click();
        return;
    }
    auto* action = form.findChild<QAction*>(name);
    ASSERT_TRUE(action) << name;
    action->trigger();
}

// Replaces the text of an edit as typing does (one change per key).
inline void type(QWidget& form, const char* name, const QString& text)
{
    auto* edit = form.findChild<QLineEdit*>(name);
    ASSERT_TRUE(edit) << name;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

inline void enter(QWidget& form, const char* name)
{
    auto* edit = form.findChild<QLineEdit*>(name);
    ASSERT_TRUE(edit) << name;
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void choose(QWidget& form, const char* name, const QString& item)
{
    auto* combo = form.findChild<QComboBox*>(name);
    ASSERT_TRUE(combo) << name;
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    combo->setCurrentIndex(index);
}

inline QPoint cellCentre(grid::GridView& view, int row, const char* field)
{
    QAbstractItemView* tree = view.rowsView();
    const QModelIndex index = view.model()->index(row, view.modelColumn(view.columnByField(field)));
    tree->scrollTo(index);
    return tree->visualRect(index).center();
}

inline void doubleClickCell(grid::GridView& view, int row, const char* field)
{
    QTest::mouseDClick(view.rowsView()->viewport(), Qt::LeftButton, {}, cellCentre(view, row, field));
}

// A double click on the empty area below the rows.
inline void doubleClickBelowRows(grid::GridView& view)
{
    QWidget* rows = view.rowsView()->viewport();
    QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(10, rows->height() - 5));
}

inline void tick(grid::GridView& view, int row)
{
    ASSERT_TRUE(view.toggleCheck(row, view.columnByField("Ssel"))) << row;
}

// The text of the grid's open cell editor; null when none is open.
inline QLineEdit* openCellEditor(grid::GridView& view)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // editors closed before
    for (QLineEdit* edit : view.rowsView()->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible() && (edit->objectName() == "cellEditor" || edit->objectName() == "cellText"))
            return edit;
    return nullptr;
}

// Opens the cell's editor and types the text over its value key by key,
// without Enter: the editor stays open.
inline QLineEdit* typeIntoCell(grid::GridView& view, int row, const char* field, const QString& text)
{
    view.setFocusedRow(row);
    view.setFocusedColumn(view.columnByField(field));
    EXPECT_TRUE(view.showEditor()) << field;
    QLineEdit* edit = openCellEditor(view);
    if (!edit) {
        ADD_FAILURE() << "no editor on " << field;
        return nullptr;
    }
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit;
}

// The warnings Qt's item views give while it lives (an editor committed or
// closed that its view no longer holds).
class ItemViewWarnings {
public:
    ItemViewWarnings()
    {
        seen().clear();
        previous_ = qInstallMessageHandler(&collect);
    }
    ~ItemViewWarnings() { qInstallMessageHandler(previous_); }
    ItemViewWarnings(const ItemViewWarnings&) = delete;
    ItemViewWarnings& operator=(const ItemViewWarnings&) = delete;

    static QStringList& seen()
    {
        static QStringList all;
        return all;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("QAbstractItemView")))
            seen() << message;
    }
    QtMessageHandler previous_;
};

// The next modal window is handled by fn.
template <class W>
void answerWith(ui::Application& app, const std::function<void(W&)>& fn)
{
    app.scriptDialog([fn](ui::Form& form) {
        auto* w = dynamic_cast<W*>(&form);
        ASSERT_TRUE(w) << form.objectName().toStdString();
        fn(*w);
    });
}

}  // namespace clerk
