/*
 * Creates and fills cell editors, passes their text to the model and paints cells, with tick boxes
 * drawn and toggled in place without an editor. An edit runs from createEditor through
 * setEditorData to setModelData, which notes whether the text could be read and then leaves the
 * posting to the model. The last created editor and the last refused one are kept in guarded
 * pointers, so they read as null once the view has deleted the widget. What may be opened or typed
 * into is decided by the view, not here.
 */
#include "griddelegate.h"

#include "gridmodel.h"
#include "gridview_p.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeView>

namespace grid {

namespace {

// Text with an ellipsis button at its right; the text may be read-only.
class ButtonCellEditor : public QWidget {
public:
    explicit ButtonCellEditor(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cellEditor"));
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("cellText"));
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cellButton"));
        button->setText(QStringLiteral("…"));
        // Without a focus policy the button leaves the keyboard focus in the text when it is
        // clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        box->addWidget(edit, 1);
        box->addWidget(button);
        // Focus given to the editor as a whole goes on to the text, so typing works at once.
        setFocusProxy(edit);
        setAutoFillBackground(true);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        // The button is as wide as the cell is high, up to 20 pixels.
        button->setFixedWidth(std::min(height(), 20));
        QWidget::resizeEvent(e);
    }

    QLineEdit* edit;
    QToolButton* button;
};

// ButtonCellEditor declares no Q_OBJECT, so qobject_cast could not tell it from a plain QWidget;
// hence the dynamic_cast first. A combo box gives null.
QLineEdit* lineEditOf(QWidget* editor)
{
    if (auto* b = dynamic_cast<ButtonCellEditor*>(editor))
        return b->edit;
    return qobject_cast<QLineEdit*>(editor);
}

}  // namespace

GridDelegate::GridDelegate(GridViewPrivate* d) : QStyledItemDelegate(d->q), d_(d) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    editor_ = makeEditor(parent, option, index);
    return editor_;
}

QWidget* GridDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const GridModel* m = d_->model_;
    const int row = m->dataRow(index);
    Column* col = d_->logicalColumn(index.column());
    // Group rows and footers have no data row and so get no editor; a null result tells the view
    // not to open one.
    if (row < 0 || !col || !d_->canOpenEditor(row, col))
        return nullptr;
    // A cell may open an editor without being open to typing. The editor is then read-only or
    // disabled, while the ellipsis button still works.
    const bool typed = d_->q->canEdit(row, col);
    switch (col->editor()) {
    case Editor::Check:
        return nullptr;
    case Editor::PickList: {
        // Typed text completes to an item; a fixed list refuses any other
        // text when it is posted (parseCellText).
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cellEditor"));
        combo->setEditable(typed);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEnabled(typed);
        for (const PickItem& item : col->pickItems())
            combo->addItem(item.text, item.code);
        // activated comes from a choice by the user, not from setCurrentIndex, so filling the list
        // in setEditorData posts nothing. The const_cast is needed because creating an editor is
        // const and emitting a signal is not.
        if (col->immediatePost()) {
            auto* self = const_cast<GridDelegate*>(this);
            connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
        }
        return combo;
    }
    case Editor::Button: {
        auto* editor = new ButtonCellEditor(parent);
        editor->edit->setReadOnly(!typed);
        auto* self = const_cast<GridDelegate*>(this);
        // The row and column are captured instead of the index, since a commit can reset the model
        // and make an index stale.
        connect(editor->button, &QToolButton::clicked, self, [self, editor, row, col] {
            // A typed text is posted before the button acts; the editor closes
            // so that what the button's handler writes shows in the cell.
            if (!editor->edit->isReadOnly() && editor->edit->isModified())
                emit self->commitData(editor);
            emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
            self->d_->q->pressButton(row, col);
        });
        return editor;
    }
    case Editor::Text:
    case Editor::Date: {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("cellEditor"));
        edit->setFrame(false);
        edit->setReadOnly(!typed);
        // A column without a field counts as text and gets no validator.
        const int f = m->fieldIndex(index.column());
        const auto type = f >= 0 ? d_->ds_->fieldDef(f).type : data::FieldType::Text;
        if (col->editor() == Editor::Date || type == data::FieldType::DateTime) {
            edit->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
            // Each further part is optional so that half-typed dates such as "2024-0" pass. The
            // pattern checks the form alone, and "2024-99" passes too; whether it is a date is
            // settled when the text is parsed.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,4}([-/][0-9]{0,2}([-/][0-9]{0,2}( [0-9:.]*)?)?)?")), edit));
        } else if (type == data::FieldType::Integer) {
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]*")), edit));
        } else if (type == data::FieldType::Number) {
            // Takes grouped input such as "-1,234.5" as well as beginnings such as "-".
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9,]*\\.?[0-9]*")), edit));
        }
        return edit;
    }
    }
    return nullptr;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text);
        // Selecting index -1 empties an editable combo's text, so a text that is not in the list
        // is put back after the index is set. In a combo without typing, index -1 shows no choice,
        // and setModelData then leaves the cell alone.
        if (combo->isEditable())
            combo->setCurrentText(text);
        combo->setCurrentIndex(i);
        if (combo->isEditable() && i < 0)
            combo->setEditText(text);
        return;
    }
    if (QLineEdit* edit = lineEditOf(editor)) {
        edit->setText(text);
        // The button's click handler tests isModified, so the text filled in here must not count
        // as typed.
        edit->setModified(false);
    }
}

// The typed text goes to the model, which parses and posts it.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Cleared on every commit, so that an editor refused once can close after its text has been
    // corrected.
    refused_ = nullptr;
    const int row = d_->model_->dataRow(index);
    Column* col = d_->logicalColumn(index.column());
    if (row < 0 || !col)
        return;
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (!combo->isEditable() && combo->currentIndex() < 0)
            return;
        text = combo->currentText();
        if (text == index.data(Qt::EditRole).toString())
            return;   // passed through, nothing chosen or typed
    } else if (QLineEdit* edit = lineEditOf(editor)) {
        if (edit->isReadOnly())
            return;
        text = edit->text();
    } else {
        return;
    }
    data::Value value;
    QString error;
    // This parse only finds out whether the text is readable; its value is dropped, because the
    // model's setData parses again and posts. A cell that cannot be edited is not counted as
    // refused.
    if (d_->q->canEdit(row, col) && !d_->parseCellText(col, text, value, error))
        refused_ = editor;
    model->setData(index, text, Qt::EditRole);   // a refusal goes out as editFailed
}

// Both paint and editorEvent use this rectangle, which keeps the clickable area on the drawn box.
// The style gives the size, and the box is centred in the cell.
QRect GridDelegate::checkRect(const QStyleOptionViewItem& option) const
{
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    QStyleOptionButton box;
    box.rect = option.rect;
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, r.size(), option.rect);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowKind kind = RowKind(index.data(RowKindRole).toInt());
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    if (kind == RowKind::GroupFooter) {
        // Footers are not selectable, yet their text reads as normal text.
        opt.state |= QStyle::State_Enabled;
        opt.state &= ~QStyle::State_Selected;
        opt.palette.setCurrentColorGroup(QPalette::Active);
        opt.palette.setColor(QPalette::Text, option.palette.color(QPalette::Active, QPalette::WindowText));
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
        painter->restore();
        return;
    }
    // With the selected state removed the style no longer paints a highlight, so the cell is
    // filled here: with the row style's own background if it has one, else with the palette's base
    // colour.
    if (kind == RowKind::Data && d_->cellSelect_ && index == d_->q->rowsView()->currentIndex()) {
        // The focused cell of the selected row, over any row highlight the view drew.
        const QVariant own = index.data(Qt::BackgroundRole);
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = own.isValid() ? own.value<QBrush>() : opt.palette.brush(QPalette::Base);
        painter->fillRect(option.rect, opt.backgroundBrush);
    }
    const Column* col = d_->logicalColumn(index.column());
    if (kind == RowKind::Data && col && col->editor() == Editor::Check) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The style's own indicator and the text are suppressed, so this first call draws just the
        // cell's ground; the centred box follows on top.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QStyleOptionViewItem box(opt);
        box.rect = checkRect(option);
        box.state = (opt.state & QStyle::State_Enabled) | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

// A tick box changes through the model, to the state it does not show.
void GridDelegate::toggle(QAbstractItemModel* model, const QModelIndex& index)
{
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Returning true keeps the event from the view's own handling. Rows without a data row and columns
// with another editor return false and behave as ordinary cells.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    Column* col = d_->logicalColumn(index.column());
    const int row = d_->model_->dataRow(index);
    if (!col || col->editor() != Editor::Check || row < 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Swallow presses on the box so that the release alone toggles it.
        return me->button() == Qt::LeftButton && checkRect(option).contains(me->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint()))
            return false;
        toggle(model, index);
        return true;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Space or Select toggles the current tick box from the keyboard, wherever the mouse is.
        if (ke->key() != Qt::Key_Space && ke->key() != Qt::Key_Select)
            return false;
        toggle(model, index);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace grid
