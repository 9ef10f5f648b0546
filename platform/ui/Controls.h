// The controls of the forms: thin Qt widgets under the names the forms use.
//
// A control is found by its objectName (the control's name in the forms) and
// carries two plain properties that the helper routines read: Tag (integer)
// and Hint (text; not a tooltip). Both work on any QObject, also on plain Qt
// widgets and on menu items. controlKind() tells the routines what a control
// is, so they can switch on it (a button edit is a line edit too, but not a
// plain edit).
#pragma once

#include "text/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

class QDateTimeEdit;
class QHBoxLayout;

namespace ui {

enum class ControlKind {
    Other,
    Label,
    Edit,            // plain single-line edit
    BtnEdit,         // TBtnEditA
    ButtonEdit,      // edit with an ellipsis button that keeps its code in Hint
    Memo,
    RichEdit,
    ComboBox,
    DateTimePicker,
    DateEdit,
    TimeEdit,
    CurrencyEdit,
    CheckBox,
    Button,
    Panel,
    ScrollBox,
    ToolBar,
    ToolButton,
    Splitter,
    Image,
};

ControlKind controlKind(const QObject* control);
void setControlKind(QObject* control, ControlKind kind);  // for control classes

int tag(const QObject* control);                    // 0 when never set
void setTag(QObject* control, int tag);
QString hint(const QObject* control);
void setHint(QObject* control, const QString& hint);

// The controls placed directly on a container, in the order they were put
// there; those of a scroll box lie on its content widget.
QList<QWidget*> childControls(QWidget* container);

QDateTime toQDateTime(const text::DateTime& d);
text::DateTime fromQDateTime(const QDateTime& d);

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& caption, QWidget* parent);
signals:
    void doubleClicked();
protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
};

// Multi-line plain text.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
};

// Multi-line text; text() is the plain text.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
};

// Drop-down (editable) or drop-down list (choice only). Items may carry a
// code beside their text.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };
    explicit ComboBox(QWidget* parent = nullptr, Style style = Style::DropDown);
    Style comboStyle() const { return isEditable() ? Style::DropDown : Style::DropDownList; }

    void addItem(const QString& text, const QString& code = {});
    QString itemCode(int index) const;
    QString currentCode() const { return itemCode(currentIndex()); }

    QString text() const { return currentText(); }
    // Drop-down: the typed text. Drop-down list: selects the item of that
    // text (letter case ignored), or none.
    void setText(const QString& text);
};

// Date (or time) with an optional check box; unticked means "no date".
// Setting a date ticks the box.
class DateTimePicker : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Date, Time };
    explicit DateTimePicker(QWidget* parent = nullptr, Kind kind = Kind::Date);

    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);
    QDate date() const { return dateTime().date(); }
    void setDate(const QDate& date) { setDateTime(QDateTime(date, QTime(0, 0))); }

    bool showCheckbox() const { return showCheckbox_; }
    void setShowCheckbox(bool show);
    bool checked() const;
    void setChecked(bool checked);

    QDateTimeEdit* editor() const { return editor_; }

signals:
    void changed();

private:
    QCheckBox* box_;
    QDateTimeEdit* editor_;
    bool showCheckbox_ = false;
};

// Date edit that may be empty; text() is "yyyy-MM-dd" or empty.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    bool isNull() const { return date() == minimumDate(); }
    void clear() override;
    QString text() const;
    void setText(const QString& text);  // a date, a date and time, or empty
};

// Time edit; text() is "HH:mm:ss".
class TimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeEdit(QWidget* parent = nullptr);
    QString text() const { return time().toString(QStringLiteral("HH:mm:ss")); }
    void setText(const QString& text);
};

// Amount edit: accepts a number; text() is what the clerk typed.
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);
    double value() const;  // 0 when blank
    void setValue(double value);
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption = {}, QWidget* parent = nullptr);
};

class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& caption = {}, QWidget* parent = nullptr);
};

class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};

// Scrolling container; controls go on content().
class ScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollBox(QWidget* parent = nullptr);
    QWidget* content() const { return widget(); }
};

// Glyphs of one size (24 x 24 for the toolbars), used by index.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize size = QSize(24, 24), QObject* parent = nullptr);
    QSize imageSize() const { return size_; }
    int add(const QPixmap& image);  // scaled to the list's size; returns its index
    int count() const { return int(images_.size()); }
    QPixmap pixmap(int index) const;  // null outside the list
    QIcon icon(int index) const;

private:
    QSize size_;
    QList<QPixmap> images_;
};

class ToolButton;

// A row of tool buttons with captions under their glyphs.
class ToolBar : public QFrame {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ImageList* images() const { return images_; }
    void setImages(ImageList* images);
    ToolButton* addButton(const QString& name, const QString& caption, int imageIndex = -1);
    void addSeparator();
    QList<ToolButton*> buttons() const;

private:
    friend class ToolButton;
    QHBoxLayout* row_;
    QPointer<ImageList> images_;
};

class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(ToolBar* bar);
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);

private:
    friend class ToolBar;
    void updateGlyph();
    int imageIndex_ = -1;
};

// Context menu of a control; its items are found by objectName.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
    QAction* addItem(const QString& name, const QString& caption);
    void attachTo(QWidget* control);  // right click on the control opens the menu
};

class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);
};

class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);
    bool loadFromFile(const QString& fileName);
    void setStretch(bool stretch) { setScaledContents(stretch); }
};

// Edit with an ellipsis button at its right; its code, when it has one, is
// kept in its Hint unless parentShowHint is on.
class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    bool parentShowHint() const { return parentShowHint_; }
    void setParentShowHint(bool on) { parentShowHint_ = on; }
signals:
    void buttonClick();

private:
    bool parentShowHint_ = true;
};

QPixmap ellipsisGlyph();  // 10 x 9: three black dots on white

}  // namespace ui
