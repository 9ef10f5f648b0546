// Unit BtnEdit: TBtnEditA, a single-line edit with a small button at its
// right edge that raises OnBtnClick (the form then opens a picker) and keeps
// the code of the picked item in ItemCode; and TSpinButton, the one-button
// control inside it.
//
// Conventions of the helper routines: the edit's Hint (ui::hint) names the
// field that holds ItemCode (a Hint with "/" names none); its objectName names
// the field of its text; a filter panel may give it Tag 99 for a prefix search
// on its code.
#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace ui {

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    // Setting a null glyph keeps the current one.
    QPixmap upGlyph() const { return glyph_; }
    void setUpGlyph(const QPixmap& glyph);
    // Number of images side by side in the glyph: up, then disabled.
    int upNumGlyphs() const { return numGlyphs_; }
    void setUpNumGlyphs(int count);

    // Takes the focus when the button is pressed; cleared when it is destroyed.
    QWidget* focusControl() const { return focusControl_; }
    void setFocusControl(QWidget* control) { focusControl_ = control; }

    QToolButton* button() const { return button_; }

signals:
    void OnButtonPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateGlyph();

    QToolButton* button_;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    QPointer<QWidget> focusControl_;
};

class TBtnEditA : public QLineEdit {
    Q_OBJECT
public:
    explicit TBtnEditA(QWidget* parent = nullptr);

    // Code of the picked item; empty at creation.
    QString ItemCode;

    TSpinButton* button() const { return button_; }
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // 4 x border + min(system font, own font) / 4 + own font + 1.
    int minimumEditHeight() const;

public slots:
    // Nothing happens while the edit is read-only.
    void cut();
    void paste();

signals:
    void OnBtnClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeButton();

    TSpinButton* button_;
    bool autoSelect_ = true;
};

}  // namespace ui
