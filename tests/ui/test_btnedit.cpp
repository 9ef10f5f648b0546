/*
 * Checks TSpinButton, a button that limits its own width and hands the focus on when pressed, and
 * TBtnEditA, a line edit that carries one at its right edge. Expected heights and edges are
 * computed from the running font and style, not fixed, as these differ between desktops. The focus
 * tests show their window and wait until it is active, because no widget has the focus in an
 * inactive one.
 */
#include "ui/BtnEdit.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

namespace {

// The rule the edit must follow, worked out apart from it: 4, a quarter of the smaller font
// height, the edit's own font height and 1. With both heights at 16 that is 4 + 4 + 16 + 1 = 25;
// the division drops the remainder.
int expectedMinimumHeight(const QFont& font)
{
    const int h = QFontMetrics(font).height();
    const int s = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
    return 4 * 1 + std::min(s, h) / 4 + h + 1;
}

TEST(TSpinButton, SizeAndButton)
{
    ui::TSpinButton spin;
    EXPECT_EQ(spin.size(), QSize(20, 25));
    spin.show();
    const QSize cases[] = {{10, 20}, {0, 8}, {15, 30}, {40, 12}};
    for (const QSize& size : cases) {
        spin.resize(size);
        // The width never falls below 15, while the height is kept: 10 x 20 becomes 15 x 20, and
        // 40 x 12 stays.
        const QSize expected(std::max(15, size.width()), size.height());
        EXPECT_EQ(spin.size(), expected) << size.width();
        EXPECT_EQ(spin.button()->geometry(), QRect(QPoint(0, 0), expected));
    }
    spin.setGeometry(5, 5, 10, 10);
    EXPECT_EQ(spin.width(), 15);

    QSignalSpy press(&spin, &ui::TSpinButton::OnButtonPress);
    spin.button()->click();
    EXPECT_EQ(press.count(), 1);
}

TEST(TSpinButton, GlyphAndFocusControl)
{
    ui::TSpinButton spin;
    QPixmap two(20, 9);
    two.fill(Qt::white);
    spin.setUpGlyph(two);
    // The picture now counts as two glyphs side by side, so one is 20 / 2 = 10 wide.
    spin.setUpNumGlyphs(2);
    EXPECT_EQ(spin.button()->iconSize(), QSize(10, 9));
    spin.setUpGlyph(QPixmap());  // nil keeps the glyph
    EXPECT_EQ(spin.upGlyph().size(), QSize(20, 9));

    auto edit = std::make_unique<QLineEdit>();
    spin.setFocusControl(edit.get());
    EXPECT_EQ(spin.focusControl(), edit.get());
    // The spin button does not own its focus control and must forget it once deleted, or a later
    // press would reach a dead widget.
    edit.reset();
    EXPECT_EQ(spin.focusControl(), nullptr);
}

TEST(TSpinButton, PressMovesTheFocusToTheFocusControl)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* target = new QLineEdit(&window);
    auto* spin = new ui::TSpinButton(&window);
    row->addWidget(other);
    row->addWidget(target);
    row->addWidget(spin);
    spin->setFocusControl(target);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());

    QTest::mouseClick(spin->button(), Qt::LeftButton);
    EXPECT_TRUE(target->hasFocus());

    // A focus control that takes no focus by tab: the spin button, when it does.
    other->setFocus();
    target->setFocusPolicy(Qt::ClickFocus);
    spin->setFocusPolicy(Qt::StrongFocus);
    QTest::mouseClick(spin->button(), Qt::LeftButton);
    EXPECT_TRUE(spin->hasFocus());

    // Neither takes it: the focus stays.
    other->setFocus();
    spin->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(spin->button(), Qt::LeftButton);
    EXPECT_TRUE(other->hasFocus());
}

TEST(TBtnEditA, Creation)
{
    ui::TBtnEditA edit;
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.ItemCode, QString());
    EXPECT_EQ(ui::controlKind(&edit), ui::ControlKind::BtnEdit);
    ui::TSpinButton* spin = edit.button();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->parentWidget(), &edit);
    EXPECT_EQ(spin->width(), 16);
    EXPECT_EQ(spin->focusControl(), &edit);
    EXPECT_EQ(spin->upGlyph().size(), QSize(10, 9));
    EXPECT_TRUE(edit.autoSelect());

    // The glyph: three black 2 x 2 dots in a row on white.
    const QImage glyph = spin->upGlyph().toImage();
    int black = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x)
            black += glyph.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    }
    // Three dots of 2 * 2 pixels.
    EXPECT_EQ(black, 12);
}

TEST(TBtnEditA, HeightNeverBelowTheMinimum)
{
    ui::TBtnEditA edit;
    edit.show();
    const int minimum = expectedMinimumHeight(edit.font());
    EXPECT_EQ(edit.minimumEditHeight(), minimum);
    edit.resize(120, 3);
    EXPECT_EQ(edit.height(), minimum);
    edit.resize(120, minimum + 10);
    EXPECT_EQ(edit.height(), minimum + 10);

    QFont big = edit.font();
    big.setPixelSize(40);
    // Changing the font alone must raise the height: it was minimum + 10, which is below the new
    // minimum, and no resize follows.
    edit.setFont(big);
    EXPECT_EQ(edit.minimumEditHeight(), expectedMinimumHeight(big));
    EXPECT_GT(edit.minimumEditHeight(), minimum + 10);
    EXPECT_EQ(edit.height(), edit.minimumEditHeight());
}

TEST(TBtnEditA, ButtonAtTheRightEdgeAndTextNeverUnderIt)
{
    ui::TBtnEditA edit;
    // Long text, so that it has to scroll and its end could slip under the button.
    edit.setText(QString("绍兴柯桥纺织有限公司").repeated(4) + "ABCDEFGHIJ");
    edit.show();
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const int frame = option.lineWidth;
    for (int width : {40, 80, 150, 400}) {
        edit.resize(width, 30);
        const QRect button = edit.button()->geometry();
        // QRect::right() is left + width - 1, so the button ends just inside the frame: at width
        // 80 with a frame of 2, at 77.
        EXPECT_EQ(button.right(), width - 1 - frame) << width;
        EXPECT_EQ(button.top(), frame);
        EXPECT_EQ(button.height(), 30 - 2 * frame);
        EXPECT_EQ(button.width(), 16);
        // The button's 16 pixels and a gap of 2 are kept free of text.
        EXPECT_EQ(edit.textMargins().right(), 16 + 2);

        // The cursor shows where the text is drawn: at its end it must stop before the button, and
        // back at the start it must lie left of it too.
        edit.end(false);
        edit.grab();  // the edit scrolls its text when it paints
        const QRect cursor = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LE(cursor.right(), button.left()) << width;
        edit.home(false);
        edit.grab();
        const QRect start = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LT(start.left(), button.left()) << width;
    }
}

TEST(TBtnEditA, ReadOnlyIgnoresPasteAndCutButNotTheButton)
{
    QWidget window;
    auto* edit = new ui::TBtnEditA(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QApplication::clipboard()->setText("粘贴");
    edit->setText("坯布");
    edit->setReadOnly(true);
    QSignalSpy click(edit, &ui::TBtnEditA::OnBtnClick);

    edit->selectAll();
    edit->paste();
    // A read-only cut must leave the clipboard alone as well as the text, or 粘贴 would be replaced
    // by 坯布.
    edit->cut();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "坯布");
    EXPECT_EQ(QApplication::clipboard()->text(), "粘贴");

    QTest::mouseClick(edit->button()->button(), Qt::LeftButton);
    EXPECT_EQ(click.count(), 1);

    edit->setReadOnly(false);
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), "粘贴");
    edit->selectAll();
    edit->cut();
    EXPECT_EQ(edit->text(), QString());
}

TEST(TBtnEditA, EnteringSelectsAllWhenAutoSelect)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* edit = new ui::TBtnEditA(&window);
    row->addWidget(before);
    row->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setText("供应商");

    before->setFocus();
    // QLineEdit selects its text by itself when entered by Tab, so another reason is used to show
    // the edit's own selecting.
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edit->selectedText(), "供应商");

    edit->setAutoSelect(false);
    before->setFocus();
    // Now by Tab, where QLineEdit would select all: with autoSelect off that has to be held back
    // too.
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), QString());
}

}  // namespace
