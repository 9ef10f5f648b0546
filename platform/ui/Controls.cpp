/*
 * Wraps Qt's widgets in thin classes that mark themselves with a ControlKind when constructed, so
 * that other code can tell controls apart through controlKind() without casting. Kind, tag and
 * hint are dynamic properties on the QObject, which means a plain Qt widget can carry them too.
 * The rest adapts values and behaviour: dates pass between text::DateTime and Qt, edits accept and
 * return text in fixed formats, and a ToolBar shares one ImageList among its buttons, which fetch
 * their icons from it by index.
 */
#include "ui/Controls.h"

#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVariant>

namespace ui {

namespace {

// Setters and getters must use the same names, since Qt creates a dynamic property under whatever
// name it is given and reports no mismatch.
const char* const kKind = "controlKind";
const char* const kTag = "Tag";
const char* const kHint = "Hint";
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

ControlKind controlKind(const QObject* control)
{
    // A null control and one that was never marked both count as Other.
    const QVariant v = control ? control->property(kKind) : QVariant();
    return v.isValid() ? ControlKind(v.toInt()) : ControlKind::Other;
}

void setControlKind(QObject* control, ControlKind kind)
{
    control->setProperty(kKind, int(kind));
}

int tag(const QObject* control)
{
    // A control without a tag reads as 0. Unlike controlKind(), the tag and hint functions need a
    // control that is not null.
    return control->property(kTag).toInt();
}

void setTag(QObject* control, int tag)
{
    control->setProperty(kTag, tag);
}

QString hint(const QObject* control)
{
    return control->property(kHint).toString();
}

void setHint(QObject* control, const QString& hint)
{
    control->setProperty(kHint, hint);
}

QList<QWidget*> childControls(QWidget* container)
{
    // The controls of a scroll box sit on its content widget; its direct children are Qt's own
    // viewport and scroll bars.
    if (auto* box = qobject_cast<ScrollBox*>(container))
        container = box->content();
    QList<QWidget*> controls;
    if (!container)
        return controls;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Menus and dialogs can be children too but are windows of their own, so they are left
        // out. Only direct children are listed, not those nested deeper.
        if (w && !w->isWindow())
            controls << w;
    }
    return controls;
}

QDateTime toQDateTime(const text::DateTime& d)
{
    // The double remainder brings the milliseconds into 0 to 999, which QTime requires: -250
    // becomes 750 and 1250 becomes 250.
    return QDateTime(QDate(d.year(), d.month(), d.day()),
                     QTime(d.hour(), d.minute(), d.second(), int(((d.msecs() % 1000) + 1000) % 1000)));
}

text::DateTime fromQDateTime(const QDateTime& d)
{
    const QDate date = d.date();
    const QTime time = d.time();
    return text::DateTime::fromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                     time.second(), time.msec());
}

Label::Label(QWidget* parent)
    : QLabel(parent)
{
    setControlKind(this, ControlKind::Label);
}

Label::Label(const QString& caption, QWidget* parent)
    : Label(parent)
{
    setText(caption);
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

Edit::Edit(QWidget* parent)
    : QLineEdit(parent)
{
    setControlKind(this, ControlKind::Edit);
}

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setControlKind(this, ControlKind::Memo);
}

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setControlKind(this, ControlKind::RichEdit);
    // Pasted or dropped text loses its formatting and arrives as plain text.
    setAcceptRichText(false);
}

ComboBox::ComboBox(QWidget* parent, Style style)
    : QComboBox(parent)
{
    setControlKind(this, ControlKind::ComboBox);
    setEditable(style == Style::DropDown);
    setInsertPolicy(QComboBox::NoInsert);  // typed text is not added to the items
}

void ComboBox::addItem(const QString& text, const QString& code)
{
    // The code travels as the item's user data, where itemCode() reads it back.
    QComboBox::addItem(text, code);
}

QString ComboBox::itemCode(int index) const
{
    // A negative index, such as currentIndex() with nothing selected, gives an empty code.
    return index < 0 ? QString() : itemData(index).toString();
}

void ComboBox::setText(const QString& text)
{
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // A fixed list can show only its own items: the text is looked up without regard to case, and
    // an empty or unknown text clears the selection.
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString));
}

DateTimePicker::DateTimePicker(QWidget* parent, Kind kind)
    : QWidget(parent)
    , box_(new QCheckBox(this))
    , editor_(new QDateTimeEdit(this))
{
    setControlKind(this, ControlKind::DateTimePicker);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(box_);
    row->addWidget(editor_, 1);
    // The box is ticked and the start value set before the signals are connected, so construction
    // does not emit changed(). The box stays ticked while hidden, which makes checked() true for a
    // picker without a checkbox.
    box_->setChecked(true);
    box_->hide();
    editor_->setDisplayFormat(kind == Kind::Date ? kDateFormat : QStringLiteral("HH:mm:ss"));
    editor_->setCalendarPopup(kind == Kind::Date);
    // A date picker starts at midnight, so its dateTime() carries no stray time of day.
    editor_->setDateTime(QDateTime(QDate::currentDate(), kind == Kind::Date ? QTime(0, 0) : QTime::currentTime()));
    setFocusProxy(editor_);
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        editor_->setEnabled(on);
        emit changed();
    });
    connect(editor_, &QDateTimeEdit::dateTimeChanged, this, &DateTimePicker::changed);
}

QDateTime DateTimePicker::dateTime() const
{
    return editor_->dateTime();
}

void DateTimePicker::setDateTime(const QDateTime& value)
{
    editor_->setDateTime(value);
    // Giving a value also ticks the box. If it was not ticked before, changed() can come twice,
    // once for the new value and once for the tick.
    setChecked(true);
}

void DateTimePicker::setShowCheckbox(bool show)
{
    showCheckbox_ = show;
    box_->setVisible(show);
    // Without a visible checkbox the user could not enable the editor again, so it is then enabled
    // whatever the hidden box says.
    editor_->setEnabled(!show || box_->isChecked());
}

bool DateTimePicker::checked() const
{
    return box_->isChecked();
}

void DateTimePicker::setChecked(bool checked)
{
    box_->setChecked(checked);
    // The toggled handler enables the editor by the tick alone; this line corrects it for a hidden
    // box, so setChecked(false) does not lock a picker that shows no checkbox.
    editor_->setEnabled(!showCheckbox_ || checked);
}

DateEdit::DateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    setControlKind(this, ControlKind::DateEdit);
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
    // The lowest date doubles as "no date", and Qt shows the special text in its place. That text
    // is a blank because an empty one would turn the feature off.
    setMinimumDate(QDate(1899, 12, 30));   // the empty date
    setSpecialValueText(QStringLiteral(" "));
    clear();
}

void DateEdit::clear()
{
    setDate(minimumDate());
}

QString DateEdit::text() const
{
    return isNull() ? QString() : date().toString(kDateFormat);
}

void DateEdit::setText(const QString& value)
{
    // Text that cannot be parsed, including an empty one, leaves the edit on the empty date
    // instead of keeping the old value.
    const auto parsed = text::parseDate(text::trim(value.toStdString()));
    if (parsed)
        setDate(toQDateTime(*parsed).date());
    else
        clear();
}

TimeEdit::TimeEdit(QWidget* parent)
    : QTimeEdit(parent)
{
    setControlKind(this, ControlKind::TimeEdit);
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
}

void TimeEdit::setText(const QString& value)
{
    const QString t = value.trimmed();
    // The formats are tried from narrow to wide: "8:05:30" matches the first, "8:05" the second
    // and gives 08:05:00, and the rest goes to the date parser. What none of them reads becomes
    // 00:00:00.
    QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid()) {
        // A date and time: the time part.
        if (const auto parsed = text::parseDate(t.toStdString()))
            time = toQDateTime(*parsed).time();
    }
    setTime(time.isValid() ? time : QTime(0, 0));
}

CurrencyEdit::CurrencyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setControlKind(this, ControlKind::CurrencyEdit);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator uses the C locale like value() and setValue(), so the decimal sign is a point
    // on any system. Standard notation keeps out input such as 1e5.
    auto* validator = new QDoubleValidator(this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    setValidator(validator);
}

double CurrencyEdit::value() const
{
    // Empty or unreadable text counts as 0.
    return QLocale::c().toDouble(text().trimmed());
}

void CurrencyEdit::setValue(double value)
{
    // The text is the only store of the value, so reading it back gives the rounded number: 2.346
    // is shown as 2.35 and value() then returns 2.35.
    setText(QLocale::c().toString(value, 'f', 2));
}

CheckBox::CheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    setControlKind(this, ControlKind::CheckBox);
}

Button::Button(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setControlKind(this, ControlKind::Button);
}

Panel::Panel(QWidget* parent)
    : QFrame(parent)
{
    setControlKind(this, ControlKind::Panel);
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
}

ScrollBox::ScrollBox(QWidget* parent)
    : QScrollArea(parent)
{
    setControlKind(this, ControlKind::ScrollBox);
    setWidgetResizable(true);
    // The scroll area owns this page and resizes it with itself; controls belong on the page,
    // where childControls() looks for them.
    setWidget(new QWidget);
}

ImageList::ImageList(QSize size, QObject* parent)
    : QObject(parent)
    , size_(size)
{
}

int ImageList::add(const QPixmap& image)
{
    // Stored images all have the list's size; others are stretched to it without keeping their
    // proportions. Images are appended, and the returned index is what a ToolButton refers to.
    images_ << (image.size() == size_ ? image
                                      : image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return count() - 1;
}

QPixmap ImageList::pixmap(int index) const
{
    // An index out of range, such as -1 for no image, gives a null pixmap, which icon() turns into
    // an empty icon.
    return index >= 0 && index < count() ? images_[index] : QPixmap();
}

QIcon ImageList::icon(int index) const
{
    const QPixmap p = pixmap(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

ToolBar::ToolBar(QWidget* parent)
    : QFrame(parent)
    , row_(new QHBoxLayout(this))
{
    setControlKind(this, ControlKind::ToolBar);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(1);
    // The stretch stays the last entry of the row and pushes the buttons to the left. New entries
    // go in at count() - 1: with the stretch and two buttons the count is 3, so the third button
    // goes to index 2.
    row_->addStretch(1);
}

void ToolBar::setImages(ImageList* images)
{
    images_ = images;
    // The buttons hold only an index, so they must fetch their icons again from the new list.
    for (ToolButton* button : buttons())
        button->updateGlyph();
}

ToolButton* ToolBar::addButton(const QString& name, const QString& caption, int imageIndex)
{
    // The button puts itself into the row in its constructor; inserting it here as well would be
    // wrong.
    auto* button = new ToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setImageIndex(imageIndex);
    return button;
}

void ToolBar::addSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row_->insertWidget(row_->count() - 1, line);
}

QList<ToolButton*> ToolBar::buttons() const
{
    return findChildren<ToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

ToolButton::ToolButton(ToolBar* bar)
    : QToolButton(bar)
{
    setControlKind(this, ControlKind::ToolButton);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    // The bar must not be null and its row must already end with the stretch, before which the
    // button is placed.
    bar->row_->insertWidget(bar->row_->count() - 1, this);
}

void ToolButton::setImageIndex(int index)
{
    imageIndex_ = index;
    updateGlyph();
}

void ToolButton::updateGlyph()
{
    auto* bar = qobject_cast<ToolBar*>(parentWidget());
    ImageList* images = bar ? bar->images() : nullptr;
    // Without an image list the icon is cleared, and the icon size stays at its last value, 24 by
    // 24 at first.
    setIcon(images ? images->icon(imageIndex_) : QIcon());
    if (images)
        setIconSize(images->imageSize());
}

PopupMenu::PopupMenu(QWidget* parent)
    : QMenu(parent)
{
}

QAction* PopupMenu::addItem(const QString& name, const QString& caption)
{
    QAction* action = addAction(caption);
    action->setObjectName(name);
    return action;
}

void PopupMenu::attachTo(QWidget* control)
{
    // This policy makes Qt emit the request signal in place of the control's own menu. The menu is
    // the context of the connection, so the connection ends when either the menu or the control is
    // destroyed.
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& pos) { popup(control->mapToGlobal(pos)); });
}

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setControlKind(this, ControlKind::Splitter);
}

Image::Image(QWidget* parent)
    : QLabel(parent)
{
    setControlKind(this, ControlKind::Image);
}

bool Image::loadFromFile(const QString& fileName)
{
    // Loaded into a local pixmap first, so a file that cannot be read leaves the current picture
    // in place.
    QPixmap picture;
    if (!picture.load(fileName))
        return false;
    setPixmap(picture);
    return true;
}

ButtonEdit::ButtonEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setControlKind(this, ControlKind::ButtonEdit);
    // The trailing action is drawn by QLineEdit inside the field, so this edit needs none of the
    // placing that TBtnEditA does.
    QAction* button = addAction(QIcon(ellipsisGlyph()), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("Button"));
    connect(button, &QAction::triggered, this, &ButtonEdit::buttonClick);
}

QPixmap ellipsisGlyph()
{
    QImage image(10, 9, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Draws three black dots of 2 by 2 pixels on white, spaced 3 apart: columns 1-2, 4-5 and 7-8,
    // rows 5-6 of the 10 by 9 image.
    for (int dot = 0; dot < 3; ++dot) {
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y)
                image.setPixel(1 + dot * 3 + x, 5 + y, qRgb(0, 0, 0));
        }
    }
    return QPixmap::fromImage(image);
}

}  // namespace ui
