#include "PickerCommon.h"

#include "U_DataLink.h"

#include "frame/U_RTFun.h"
#include "text/text.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeView>

namespace picker {

namespace {

// Sends one kind of left-button event on a widget to a function.
class MouseFilter : public QObject {
public:
    MouseFilter(QObject* parent, QEvent::Type type, std::function<void()> fn)
        : QObject(parent), type_(type), fn_(std::move(fn))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            fn_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> fn_;
};

}  // namespace

ui::ToolBar* newToolBar(QWidget* parent)
{
    auto* bar = new ui::ToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    if (DataLink_Corvessa)
        bar->setImages(DataLink_Corvessa->QuorinImgList);
    return bar;
}

FilterPanel::FilterPanel(ui::Panel* panel, int perRow)
    : panel_(panel), layout_(new QGridLayout(panel)), perRow_(perRow)
{
    layout_->setContentsMargins(6, 4, 6, 4);
    layout_->setHorizontalSpacing(6);
}

QWidget* FilterPanel::add(const FilterField& field)
{
    auto* label = new ui::Label(QString::fromUtf8(field.label), panel_);
    QWidget* control;
    if (field.items.isEmpty()) {
        control = new ui::Edit(panel_);
    } else {
        auto* combo = new ui::ComboBox(panel_, ui::ComboBox::Style::DropDownList);
        for (const QString& item : field.items)
            combo->addItem(item);
        combo->setCurrentIndex(combo->findText(QString()));
        control = combo;
    }
    control->setObjectName(QString::fromUtf8(field.name));
    ui::setTag(control, field.tag);
    control->setMinimumWidth(110);
    const int row = count_ / perRow_;
    const int col = (count_ % perRow_) * 2;
    layout_->addWidget(label, row, col, Qt::AlignRight);
    layout_->addWidget(control, row, col + 1);
    ++count_;
    return control;
}

void FilterPanel::onChange(QWidget* control, QObject* context, const std::function<void()>& fn)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, context, [fn] { fn(); });
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::currentTextChanged, context, [fn] { fn(); });
}

void onEnter(std::initializer_list<QLineEdit*> edits, QObject* context, const std::function<void()>& fn)
{
    for (QLineEdit* edit : edits)
        QObject::connect(edit, &QLineEdit::returnPressed, context, [fn] { fn(); });
}

void onClick(QWidget* widget, const std::function<void()>& fn)
{
    widget->installEventFilter(new MouseFilter(widget, QEvent::MouseButtonRelease, fn));
}

void onViewDoubleClick(grid::GridView* view, const std::function<void()>& fn)
{
    QWidget* rows = view->treeView()->viewport();
    rows->installEventFilter(new MouseFilter(view, QEvent::MouseButtonDblClick, fn));
}

void styleGrid(grid::GridView& view, const char* headerStyle)
{
    if (!DataLink_Corvessa)
        return;
    view.setHeaderStyle(DataLink_Corvessa->style(QString::fromUtf8(headerStyle)));
    view.setSelectionStyle(DataLink_Corvessa->style(QStringLiteral("SHuangSe")));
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
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void rebuildCds(data::DataSet& query, data::DataSet& cds)
{
    PrepareCdsFields(query, cds);
    CopyQueryToCds(query, cds);
}

void filterFromPanel(QWidget* panel, data::Query& query, data::DataSet& cds)
{
    if (!query.isActive())
        return;
    ApplyQueryFilter(query, BuildPanelFilter(panel, 1, 2));
    rebuildCds(query, cds);
}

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
