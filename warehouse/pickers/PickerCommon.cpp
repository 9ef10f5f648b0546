/*
 * Gives the modal windows shared helpers for mouse clicks, the tick column, centring and typed
 * query conditions. The two click helpers work through one event filter class that calls a
 * function and lets the event go on.
 */
#include "PickerCommon.h"

#include "text/text.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace picker {

namespace {

// Sends one kind of left-button event on a widget to a function.
class MouseFilter : public QObject {
public:
    // The parent owns the filter, so it is deleted with the widget and needs no other clean-up.
    MouseFilter(QObject* parent, QEvent::Type type, std::function<void()> fn)
        : QObject(parent), type_(type), fn_(std::move(fn))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is compared first because the cast is valid for mouse events alone; type_ must
        // therefore be a mouse event type.
        if (event->type() == type_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            fn_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> fn_;
};

}  // namespace

void onClick(QWidget* widget, const std::function<void()>& fn)
{
    widget->installEventFilter(new MouseFilter(widget, QEvent::MouseButtonRelease, fn));
}

void onViewDoubleClick(grid::GridView* view, const std::function<void()>& fn)
{
    // Grouping on or off shows the rows in another widget: watch both.
    auto* filter = new MouseFilter(view, QEvent::MouseButtonDblClick, fn);
    // Mouse events of an item view arrive at its viewport, not at the view itself. Only row
    // widgets that exist now are watched, so the grid must have made them before this call.
    for (QAbstractItemView* rows : view->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        rows->viewport()->installEventFilter(filter);
}

grid::Column* addTickColumn(grid::GridView& view)
{
    grid::Column* tick = view.addColumn(QStringLiteral("Ssel"), QStringLiteral("选择"));
    tick->setEditor(grid::Editor::Check);
    tick->setWidth(40);
    return tick;
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar. A frame of 1000 by 600 in an available area of 1920 by
    // 1040 starting at 0,0 lands at 460,220.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// The clause begins with "and", so the statement must already have a where. Typing " ab " binds
// %ab%; blank text adds neither clause nor parameter.
void addLikeCondition(data::Query& query, const std::string& column, const std::string& param,
                      const QLineEdit* edit)
{
    const std::string value = text::trim(edit->text().toStdString());
    if (value.empty())
        return;
    query.sql().add("and " + column + " like :" + param);
    query.setParam(param, data::Value("%" + value + "%"));
}

}  // namespace picker
