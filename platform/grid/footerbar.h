// The footer below a grid view's rows: the footer summaries, aligned with
// the header's sections. Internal to the grid library.
#pragma once

#include <QWidget>

namespace grid {

class GridViewPrivate;

class FooterBar : public QWidget {
public:
    explicit FooterBar(GridViewPrivate* d);

    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridViewPrivate* d_;
};

}  // namespace grid
