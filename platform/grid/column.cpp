/*
 * Holds the settings of one grid column and tells the view when they change. A typical setter
 * stores the value first and then calls changed(), which passes the kind of change to
 * GridViewPrivate, so the view already finds the new value. Position, sorting and grouping concern
 * the other columns too, so those setters store nothing and leave the work to GridViewPrivate.
 */
#include "column.h"

#include "gridview_p.h"

#include "gridview.h"

namespace grid {

Column::Column(GridView* view, const QString& fieldName, const QString& caption)
    : QObject(view), view_(view), fieldName_(fieldName), caption_(caption)
{
}

void Column::changed(int what)
{
    if (view_)
        GridViewPrivate::get(view_)->columnChanged(this, GridViewPrivate::Change(what));
}

void Column::setFieldName(const QString& name)
{
    fieldName_ = name;
    changed(GridViewPrivate::BindingChange);
}

void Column::setCaption(const QString& caption)
{
    caption_ = caption;
    changed(GridViewPrivate::CaptionChange);
}

void Column::setVisible(bool on)
{
    // An unchanged value reports nothing, whereas setCaption and setWidth report on each call.
    if (visible_ == on)
        return;
    visible_ = on;
    changed(GridViewPrivate::VisibleChange);
}

void Column::setWidth(int px)
{
    width_ = std::max(px, 1);
    changed(GridViewPrivate::WidthChange);
}

int Column::index() const
{
    // Gives -1 when the view does not list this column.
    const QList<Column*> cols = view_->columns();
    return int(cols.indexOf(const_cast<Column*>(this)));
}

void Column::setIndex(int position)
{
    QList<Column*> cols = view_->columns();
    const qsizetype from = cols.indexOf(this);
    // With 5 columns, position 9 becomes 4 and -2 becomes 0.
    position = std::clamp(position, 0, int(cols.size()) - 1);
    if (from < 0 || from == position)
        return;
    // Later columns close the gap: moving B to 2 in A, B, C, D gives A, C, B, D. This changes a
    // local list, which takes effect through applyColumnSections.
    cols.move(from, position);
    GridViewPrivate::get(view_)->applyColumnSections(cols);
}

void Column::setHeaderStyle(const Style& s)
{
    headerStyle_ = s;
    changed(GridViewPrivate::CaptionChange);
}

void Column::setDisplayFormat(const QString& pattern)
{
    displayFormat_ = pattern;
    changed(GridViewPrivate::LookChange);
}

void Column::setNumberLook(NumberLook look)
{
    look_ = look;
    // Reported as a summary change because footerPattern() also depends on the look.
    changed(GridViewPrivate::SummaryChange);
}

namespace {

QString lookPattern(NumberLook look)
{
    switch (look) {
    case NumberLook::Money:
        return QStringLiteral("#,0.00##");
    case NumberLook::Price:
        return QStringLiteral("0.00##");
    case NumberLook::Plain:
        break;
    }
    return QString();
}

}  // namespace

QString Column::cellPattern() const
{
    // A format of blanks counts as none: "  " with the Money look gives "#,0.00##", and with Plain
    // an empty pattern.
    return displayFormat_.trimmed().isEmpty() ? lookPattern(look_) : displayFormat_;
}

QString Column::footerPattern() const
{
    return footerFormat_.trimmed().isEmpty() ? lookPattern(look_) : footerFormat_;
}

void Column::setEditor(Editor e)
{
    editor_ = e;
    changed(GridViewPrivate::LookChange);
}

void Column::setFooterKind(SummaryKind k)
{
    footerKind_ = k;
    changed(GridViewPrivate::SummaryChange);
}

void Column::setFooterFormat(const QString& f)
{
    footerFormat_ = f;
    changed(GridViewPrivate::SummaryChange);
}

void Column::setGroupFooterKind(SummaryKind k)
{
    groupFooterKind_ = k;
    changed(GridViewPrivate::SummaryChange);
}

void Column::setGroupFooterFormat(const QString& f)
{
    groupFooterFormat_ = f;
    changed(GridViewPrivate::SummaryChange);
}

void Column::setSortOrder(SortOrder order)
{
    GridViewPrivate::get(view_)->setColumnSort(this, order);
}

void Column::setGroupIndex(int level)
{
    GridViewPrivate::get(view_)->setColumnGroup(this, level);
}

}  // namespace grid
