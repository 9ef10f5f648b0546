#include "SpecControls.h"

#include "ui/Controls.h"

namespace frame {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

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
        if (filter.emptyFirst)
            combo->addItem(QString());
        for (const char* item : filter.items)
            combo->addItem(u8(item));
        if (!filter.emptyFirst)
            combo->setCurrentIndex(-1);
        control = combo;
    }
    control->setObjectName(u8(filter.name));
    ui::setTag(control, filter.tag);
    return control;
}

}  // namespace frame
