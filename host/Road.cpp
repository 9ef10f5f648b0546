/*
 * Drives the forms as a clerk would, clicking buttons found by object name and writing to the data
 * set behind the grid. walkRoad refreshes the list, registers enterReceipt as the answer to the
 * entry form, presses TBAdd and refreshes again. The walk stops at the first button that press
 * does not find.
 */
#include "Road.h"

#include "grid/gridview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

#include <iostream>

namespace host {

namespace {

bool press(QWidget& form, const char* name)
{
    auto* b = form.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b || !b->isVisible()) {
        std::cerr << "mill-host: no button " << name << " on " << form.objectName().toStdString() << std::endl;
        return false;
    }
    // click() runs the directly connected slots before it returns; processEvents then handles what
    // they left in the queue.
    b->click();
    QCoreApplication::processEvents();
    return true;
}

data::DataSet* rows(QWidget& form)
{
    auto* grid = form.findChild<grid::GridView*>(QStringLiteral("Tv1"));
    return grid ? grid->dataSet() : nullptr;
}

void picture(QWidget& w, const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(name);
    if (w.grab().save(file, "PNG"))
        std::cout << "road: picture " << file.toStdString() << std::endl;
}

// -1 means no grid or no data set, which keeps it apart from an empty list's 0.
int count(QWidget& form)
{
    data::DataSet* ds = rows(form);
    return ds ? ds->recordCount() : -1;
}

// The clerk's line: a sale return, which also books its receivable row.
bool enterReceipt(ui::Form& editor, const QString& folder)
{
    if (!press(editor, "TBAdd"))
        return false;
    data::DataSet* lines = rows(editor);
    if (!lines || lines->isEmpty()) {
        std::cerr << "mill-host: the entry form added no line" << std::endl;
        return false;
    }
    const std::pair<const char*, data::Value> values[] = {
        {"CRType", "销售退回"}, {"SSType", "客户"},         {"SPName", "涤棉府绸"}, {"SPSpec", "40x40 133x72"},
        {"FactoryName", "上海锦绣服饰有限公司"}, {"ToFactoryName", "本厂仓库"}, {"KuWei", "A区-01"},
        {"PiQty", 2.0}, {"Qty", 80.0}, {"QtyUnit", "M"},
    };
    lines->edit();
    // A field the data set lacks is skipped without stopping the entry.
    for (const auto& [field, value] : values)
        if (lines->fieldIndex(field) >= 0)
            lines->setValue(field, value);
    lines->post();
    // Taken after the post and before TBClose, while the form is still there to show the entered
    // line.
    picture(editor, folder, "road-2-entry.png");
    return press(editor, "TBSave") && press(editor, "TBClose");
}

}  // namespace

bool walkRoad(ui::Application& app, ui::Form& list, QWidget& mainWindow, const QString& folder)
{
    QDir().mkpath(folder);
    std::cout << "road: opened " << list.caption().toStdString() << std::endl;
    if (!press(list, "TBRafresh"))
        return false;
    std::cout << "road: 刷新 shows " << count(list) << " lines" << std::endl;
    picture(mainWindow, folder, "road-1-list.png");

    bool entered = false;
    // Registered before TBAdd is pressed, since the form is answered during that press. entered
    // starts false, so a press that brings up no form also ends the walk.
    app.scriptDialog([&](ui::Form& editor) {
        std::cout << "road: entry form " << editor.metaObject()->className() << std::endl;
        entered = enterReceipt(editor, folder);
    });
    if (!press(list, "TBAdd") || !entered)
        return false;
    if (!press(list, "TBRafresh"))
        return false;
    data::DataSet* ds = rows(list);
    std::cout << "road: 刷新 shows " << count(list) << " lines";
    if (ds && !ds->isEmpty()) {
        // Moves to the last row, which is reported as the new line; an empty list prints only its
        // count.
        ds->last();
        std::cout << "; the new line " << ds->value("SPID").asString();
    }
    std::cout << std::endl;
    picture(mainWindow, folder, "road-3-list.png");
    return true;
}

}  // namespace host
