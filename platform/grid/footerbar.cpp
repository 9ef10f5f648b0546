/*
 * Paints one summary cell under each visible column that has a footer kind, asking the view for
 * the text at paint time. The bar keeps no values of its own and follows the header's current
 * section order, widths and scroll position, so it must be repainted when those or the summaries
 * change.
 */
#include "footerbar.h"

#include "gridrows.h"
#include "gridview_p.h"

#include <QHeaderView>
#include <QPainter>

namespace grid {

FooterBar::FooterBar(GridViewPrivate* d) : QWidget(d->q), d_(d)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QAbstractItemView* tree = d_->rows_->view();
    QHeaderView* h = d_->rows_->header();
    // Section positions count from the tree's viewport, so x0 shifts them into the bar; the clip
    // cuts off cells that are scrolled partly out of sight.
    const int x0 = tree->viewport()->geometry().left() + tree->geometry().left();
    p.setClipRect(QRect(x0, 0, tree->viewport()->width(), height()));
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const Column* col = d_->logicalColumn(logical);
        if (h->isSectionHidden(logical) || !col || col->footerKind() == SummaryKind::None)
            continue;
        const QRect cell(x0 + h->sectionViewportPosition(logical) + 1, 2, h->sectionSize(logical) - 2, height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        p.fillRect(cell, palette().color(QPalette::Base));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, d_->q->footerText(col));
    }
}

}  // namespace grid
