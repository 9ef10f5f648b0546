/*
 * Lets a window run its own action on Enter over a grid's rows. An event filter on the rows
 * widgets calls the function and swallows the key; the view is the filter's parent and deletes it.
 */
#include "rowkeys.h"

#include "gridview.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace grid {

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(GridView* view, std::function<void()> fn) : QObject(view), view_(view), fn_(std::move(fn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that one is masked out; with Shift, Ctrl or Alt
        // the key passes on.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) || view_->focusedRow() < 0)
            return QObject::eventFilter(watched, event);
        fn_();
        return true;
    }

private:
    GridView* view_;
    std::function<void()> fn_;
};

}  // namespace

void onRowsEnter(GridView* view, const std::function<void()>& fn)
{
    // Grouping on or off shows the rows in another widget: watch both.
    auto* filter = new EnterFilter(view, fn);
    // Headers are item views too, but sit inside the rows widgets, so searching direct children
    // skips them.
    for (QAbstractItemView* rows : view->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        rows->installEventFilter(filter);
}

}  // namespace grid
