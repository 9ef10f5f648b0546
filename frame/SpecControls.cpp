/*
 * Turns the plain column and filter descriptions into live widgets. The footer choice is
 * translated into the grid's own summary kind, and the field name decides the number look. A
 * filter becomes a list when it has items and a plain edit otherwise. Nothing is kept here, so
 * callers may go on changing what they get back.
 */
#include "SpecControls.h"

#include "ui/Controls.h"
#include "ui/Utf8.h"

#include <algorithm>

namespace frame {

namespace {

using ui::u8;

grid::SummaryKind summaryOf(Footer footer)
{
    switch (footer) {
    case Footer::Sum:
        return grid::SummaryKind::Sum;
    case Footer::Count:
        return grid::SummaryKind::Count;
    case Footer::None:
        break;
    }
    return grid::SummaryKind::None;
}

}  // namespace

grid::Column* AddColumn(grid::GridView& view, const ColumnSpec& column, const QString& namePrefix)
{
    const QString field = u8(column.field);
    grid::Column* col = view.addColumn(field, u8(column.caption), column.name ? u8(column.name) : namePrefix + field);
    col->setWidth(column.width);
    col->setVisible(column.visible);
    // The money test comes first, so a name that passes both tests, such as MoneyPrice, gets the
    // money look.
    col->setNumberLook(IsMoneyField(column.field)   ? grid::NumberLook::Money
                       : IsPriceField(column.field) ? grid::NumberLook::Price
                                                    : grid::NumberLook::Plain);
    if (column.footer != Footer::None)
        col->setFooterKind(summaryOf(column.footer));
    if (column.blankIsZero)
        col->setGroupFooterFormat(QStringLiteral("0"));
    return col;
}

QWidget* NewFilterControl(const FilterSpec& filter, QWidget* parent)
{
    QWidget* control;
    if (filter.items.empty()) {
        control = new ui::Edit(parent);
    } else {
        auto* combo = new ui::ComboBox(parent, ui::ComboBox::Style::DropDownList);
        const bool placed = std::any_of(filter.items.begin(), filter.items.end(), [](const char* i) { return !*i; });
        if (filter.emptyFirst && !placed)
            combo->addItem(QString());
        for (const char* item : filter.items)
            combo->addItem(u8(item));
        // Qt selects the first item added to an empty combo box, so the index is set explicitly
        // once the list is filled.
        combo->setCurrentIndex(filter.emptyFirst ? combo->findText(QString()) : -1);
        control = combo;
    }
    control->setObjectName(u8(filter.name));
    ui::setTag(control, filter.tag);
    return control;
}

}  // namespace frame
