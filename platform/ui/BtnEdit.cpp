/*
 * Builds a line edit with a small button inside its right edge. A click travels from the inner
 * QToolButton through TSpinButton's OnButtonPress to the edit's OnBtnClick, and the press before
 * it has already moved the focus into the edit. TBtnEditA recomputes the button's place, the text
 * margin and its minimum height whenever its size, font or style changes.
 */
#include "ui/BtnEdit.h"

#include "ui/Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

const int kMinSpinWidth = 15;
const int kBorderHeight = 1;  // a thin window border

// isVisible() is also false when a parent is hidden, so such a control is not given the focus.
bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible();
}

}  // namespace

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent)
    , button_(new QToolButton(this))
{
    // The inner button must never hold the focus itself; eventFilter() decides who gets it. The
    // filter is needed because mouse presses go to the child and not to TSpinButton.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &TSpinButton::OnButtonPress);
    setMinimumWidth(kMinSpinWidth);
    resize(20, 25);
}

void TSpinButton::setUpGlyph(const QPixmap& glyph)
{
    if (glyph.isNull())
        return;
    glyph_ = glyph;
    updateGlyph();
}

void TSpinButton::setUpNumGlyphs(int count)
{
    // At least 1, because updateGlyph() divides by this count.
    numGlyphs_ = std::max(1, count);
    updateGlyph();
}

void TSpinButton::updateGlyph()
{
    // The glyph is cut into equal strips: 20 pixels wide with 2 images gives w = 10, the normal
    // image from x = 0 and the disabled one from x = 10. Further images are ignored.
    const int w = glyph_.width() / numGlyphs_;
    QIcon icon;
    icon.addPixmap(glyph_.copy(0, 0, w, glyph_.height()), QIcon::Normal);
    if (numGlyphs_ > 1)
        icon.addPixmap(glyph_.copy(w, 0, w, glyph_.height()), QIcon::Disabled);
    button_->setIcon(icon);
    button_->setIconSize(QSize(w, glyph_.height()));
}

// A left press on the button moves the focus to the focus control, or else
// to this control, when they take the focus by tab and have not got it.
bool TSpinButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QWidget* target = focusControl_;
        if (target && takesTabFocus(target) && !target->hasFocus())
            target->setFocus(Qt::MouseFocusReason);
        else if (takesTabFocus(this) && !hasFocus())
            setFocus(Qt::MouseFocusReason);
    }
    // The base filter lets the event pass, so the button still sees the press and can turn it into
    // a click.
    return QWidget::eventFilter(watched, event);
}

void TSpinButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    button_->setGeometry(0, 0, width(), height());
}

void TSpinButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    button_->update();
}

void TSpinButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    button_->update();
}

// The arrow keys belong to the control, not to focus moving.
void TSpinButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Accepting the key without acting on it keeps it from travelling on to the parent widget.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

TBtnEditA::TBtnEditA(QWidget* parent)
    : QLineEdit(parent)
    , button_(new TSpinButton(this))
{
    setControlKind(this, ControlKind::BtnEdit);
    button_->setObjectName(QStringLiteral("Button"));
    button_->setUpGlyph(ellipsisGlyph());
    button_->setFocusControl(this);
    // Only the width of 16 lasts, as placeButton() keeps the width and sets the rest anew.
    button_->setGeometry(0, 0, 16, 16);
    // Without its own cursor the button would show the text cursor of the edit around it.
    button_->setCursor(Qt::ArrowCursor);
    connect(button_, &TSpinButton::OnButtonPress, this, &TBtnEditA::OnBtnClick);
    setMinimumHeight(minimumEditHeight());
    placeButton();
}

int TBtnEditA::minimumEditHeight() const
{
    // For example, an own font height of 16 and a system height of 20 give 4 + 16 / 4 + 16 + 1 =
    // 25.
    const int own = QFontMetrics(font()).height();
    const int system = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
    return 4 * kBorderHeight + std::min(system, own) / 4 + own + 1;
}

void TBtnEditA::cut()
{
    // cut() and paste() are not virtual in QLineEdit, so this check applies to calls made through
    // TBtnEditA and not to those through a QLineEdit pointer.
    if (!isReadOnly())
        QLineEdit::cut();
}

void TBtnEditA::paste()
{
    if (!isReadOnly())
        QLineEdit::paste();
}

// The button sits inside the frame at the right edge, as high as the inside;
// the text stops two pixels before it.
void TBtnEditA::placeButton()
{
    int frame = 0;
    if (hasFrame()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    }
    // With an edit of 100 by 25, a frame of 2 and a button 16 wide, the button goes to x = 82, y =
    // 2 with a height of 21, and the right text margin is 18.
    const int w = button_->width();
    button_->setGeometry(width() - frame - w, frame, w, height() - 2 * frame);
    setTextMargins(0, 0, w + 2, 0);
}

void TBtnEditA::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TBtnEditA::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click sets the caret or starts a selection, so nothing is selected while the left button
    // is down. With autoSelect off, the deselect() undoes the selection QLineEdit makes itself
    // when the focus arrives by tab.
    const bool leftDown = QApplication::mouseButtons() & Qt::LeftButton;
    if (autoSelect_ && !leftDown)
        selectAll();
    else if (!autoSelect_ && event->reason() != Qt::MouseFocusReason)
        deselect();
}

void TBtnEditA::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Both changes can alter the font height or the frame width that the height and the button's
    // place were computed from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        setMinimumHeight(minimumEditHeight());
        placeButton();
    }
}

}  // namespace ui
