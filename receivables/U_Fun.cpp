/*
 * Fills a grid column's pick list from a query, spreads one cell's value down a data set and opens
 * the export chooser on a copy of a grid's columns. The pick list ties two routines together: a
 * fill in mode 1 stores the codes that ItemCode reads back by item index.
 */
#include "U_Fun.h"

#include "U_SelExportField.h"

#include "frame/Module.h"
#include "text/text.h"

#include <memory>

using data::Value;

TA ItemCode(const grid::Column& column, int item)
{
    const auto items = column.pickItems();
    // An index outside the list, such as -1, gives an empty Code instead of reading past the
    // items.
    return item >= 0 && item < items.size() ? TA{items[item].code} : TA{};
}

void FillColumnComboItems(data::Query& query, grid::Column& column, const std::string& sql, bool noEmptyItem,
                          int mode)
{
    // The old items go before the query runs, so an empty result or a failing statement does not
    // leave them behind.
    column.clearPickItems();
    query.close();
    query.setSql(sql);
    query.open();
    if (query.isEmpty())
        return;
    for (query.first(); !query.eof(); query.next()) {
        const QString name = QString::fromStdString(text::trim(query["name"].asString()));
        if (mode == 1)
            column.addPickItem(name, QString::fromStdString(text::trim(query["Code"].asString())));
        else if (mode == 0)
            column.addPickItem(name);
    }
    if (!noEmptyItem)
        column.addPickItem(QString());
}

void FillColumnDown(grid::GridView& view, data::DataSet& cds)
{
    grid::Column* column = view.focusedColumn();
    if (!column)
        throw data::Error("Field '' not found");
    const std::string target = column->fieldName().toStdString();
    // Both values are read before the loop, because first() moves the cursor off the focused row.
    const std::string value = text::trim(cds.fieldByName(target).asString());
    const std::string companion = text::trim(column->groupFormat().toStdString());
    std::string companionValue;
    if (!companion.empty())
        companionValue = text::trim(cds.fieldByName(companion).asString());

    auto valueOf = [](const std::string& s) { return s.empty() ? Value() : Value(s); };
    cds.disableControls();
    try {
        for (cds.first(); !cds.eof(); cds.next()) {
            cds.edit();
            cds.setValue(target, valueOf(value));
            if (!companion.empty())
                cds.setValue(companion, valueOf(companionValue));
            cds.post();
        }
    } catch (...) {
        // Rows posted before the failure keep the new value; the controls come back on before the
        // error goes up.
        cds.enableControls();
        throw;
    }
    cds.enableControls();
    cds.last();
}

void ExportWithFieldChoice(grid::GridView& view, data::DataSet& query, const QString& title)
{
    if (!query.isActive() || query.isEmpty())
        return;
    ui::Application& app = frame::application();
    try {
        auto chooser = std::make_unique<TfrmSelExportField>(app);
        frmSelExportField = chooser.get();
        grid::GridView& exp = *chooser->ExpGrid;
        exp.clearColumns();
        chooser->ExportTitle = title;
        exp.setFooterVisible(view.isFooterVisible());
        // The chooser gets columns of its own, so hiding a field there leaves the calling view as
        // it was.
        for (grid::Column* source : view.columns()) {
            grid::Column* c = exp.addColumn(source->fieldName(), source->caption());
            c->setVisible(source->isVisible());
            c->setWidth(source->width());
            c->setFooterKind(source->footerKind());
            c->setNumberLook(source->numberLook());
        }
        exp.setDataSet(&query);  // open already: its filter stays
        chooser->showModal();
    } catch (const std::exception& e) {
        app.showException(e);
    }
}
