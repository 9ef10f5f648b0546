/*
 * Exercises the ui widgets one by one: kind, tag and hint, the order of child controls, combo box
 * items with their codes, the date, time and currency editors as text, tool bars with image lists,
 * and popup menus. The widgets mostly live on the stack or under a stack parent that deletes them.
 * Tests that create a form first construct a scripted ui::Application, because a form takes it in
 * its constructor. The last test puts the pieces together into a whole list window, saves its
 * picture and counts the pixels drawn where each control stands.
 */
#include "ui/BtnEdit.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include "tests/support/pixels.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

using ui::ControlKind;

// Runs one table of controls through the free functions for kind, tag and hint. The plain
// QLineEdit and QAction rows show that objects from outside the ui classes are accepted too and
// report Other.
TEST(Controls, KindTagAndHint)
{
    QWidget panel;
    ui::ImageList images;
    // Built before the table because two rows need it: the bar itself and the tool button it
    // creates.
    auto* bar = new ui::ToolBar(&panel);
    bar->setImages(&images);
    // The pairs hold QObject pointers so that a QAction, which is no widget, fits in. The kind
    // therefore has to be found from the object at run time.
    const std::pair<QObject*, ControlKind> cases[] = {
        {new ui::Label("单号", &panel), ControlKind::Label},
        {new ui::Edit(&panel), ControlKind::Edit},
        {new ui::TBtnEditA(&panel), ControlKind::BtnEdit},
        {new ui::ButtonEdit(&panel), ControlKind::ButtonEdit},
        {new ui::Memo(&panel), ControlKind::Memo},
        {new ui::RichEdit(&panel), ControlKind::RichEdit},
        {new ui::ComboBox(&panel), ControlKind::ComboBox},
        {new ui::DateTimePicker(&panel), ControlKind::DateTimePicker},
        {new ui::DateEdit(&panel), ControlKind::DateEdit},
        {new ui::TimeEdit(&panel), ControlKind::TimeEdit},
        {new ui::CurrencyEdit(&panel), ControlKind::CurrencyEdit},
        {new ui::CheckBox("全选", &panel), ControlKind::CheckBox},
        {new ui::Button("确定", &panel), ControlKind::Button},
        {new ui::Panel(&panel), ControlKind::Panel},
        {new ui::ScrollBox(&panel), ControlKind::ScrollBox},
        {bar, ControlKind::ToolBar},
        {bar->addButton("TBAdd", "增加"), ControlKind::ToolButton},
        {new ui::Splitter(Qt::Vertical, &panel), ControlKind::Splitter},
        {new ui::Image(&panel), ControlKind::Image},
        {new QLineEdit(&panel), ControlKind::Other},
        {new QAction(&panel), ControlKind::Other},
    };
    for (const auto& [control, kind] : cases) {
        EXPECT_EQ(ui::controlKind(control), kind) << control->metaObject()->className();
        // Checked before anything is set. Were the tag kept in one place for all controls, the
        // second row would read the 99 left by the first instead of 0.
        EXPECT_EQ(ui::tag(control), 0);
        EXPECT_EQ(ui::hint(control), QString());
        ui::setTag(control, 99);
        ui::setHint(control, "FactoryNo");
        EXPECT_EQ(ui::tag(control), 99);
        EXPECT_EQ(ui::hint(control), "FactoryNo");
        // The QAction row yields null here and skips the tooltip check.
        if (auto* w = qobject_cast<QWidget*>(control)) {
            EXPECT_EQ(w->toolTip(), QString()) << "Hint is not a tooltip";
        }
    }
    // A null pointer is a legal argument and counts as Other.
    EXPECT_EQ(ui::controlKind(nullptr), ControlKind::Other);
}

// The result follows the order of construction. Children that are no controls, or that are windows
// of their own, are left out although the panel is their parent.
TEST(Controls, ChildControlsInPlacingOrder)
{
    ui::Application app(ui::Application::Mode::Scripted);
    ui::Panel panel;
    auto* a = new ui::Edit(&panel);
    auto* b = new ui::Label("x", &panel);
    auto* c = new ui::TBtnEditA(&panel);
    new QVBoxLayout(&panel);                        // not a control
    new ui::Form(app, &panel);                      // a window, not on the panel
    EXPECT_EQ(ui::childControls(&panel), (QList<QWidget*>{a, b, c}));

    ui::ScrollBox box;
    // The parent is the scroll box's inner content widget, yet the question below is put to the
    // box itself, so the function has to look inside it.
    auto* d = new ui::ComboBox(box.content());
    auto* e = new ui::Edit(box.content());
    EXPECT_EQ(ui::childControls(&box), (QList<QWidget*>{d, e}));
}

TEST(Controls, ComboBoxItemsCarryCodes)
{
    ui::ComboBox list(nullptr, ui::ComboBox::Style::DropDownList);
    EXPECT_EQ(list.comboStyle(), ui::ComboBox::Style::DropDownList);
    list.addItem("采购入库", "CG");
    list.addItem("客户退货", "TH");
    list.addItem("KG");
    // The code belongs to the item's index: 1 is the second item. An item added without a code
    // gives an empty string.
    EXPECT_EQ(list.itemCode(1), "TH");
    EXPECT_EQ(list.itemCode(2), QString());

    struct Case {
        QString text;
        int index;
    };
    // Covers an exact match, a match that ignores case ("kg" finds "KG" at 2), an empty text and
    // an unknown one. The row that selects index 0 has to stay last, because the checks after the
    // loop read the selection it leaves behind.
    const Case cases[] = {{"客户退货", 1}, {"kg", 2}, {"", -1}, {"调拨", -1}, {"采购入库", 0}};
    for (const Case& c : cases) {
        // Every row starts from a selected item, so a result of -1 shows that an unmatched text
        // clears the selection and does not just leave it unset.
        list.setCurrentIndex(1);
        list.setText(c.text);
        EXPECT_EQ(list.currentIndex(), c.index) << c.text.toStdString();
    }
    EXPECT_EQ(list.currentCode(), "CG");
    EXPECT_EQ(list.text(), "采购入库");

    // The default style is editable, so a text outside the items is kept, where the list style
    // above dropped it.
    ui::ComboBox edit;
    EXPECT_EQ(edit.comboStyle(), ui::ComboBox::Style::DropDown);
    edit.addItem("KG");
    edit.setText("米");
    EXPECT_EQ(edit.text(), "米");
    edit.setFocus();
    edit.lineEdit()->setText("匹");
    // Return is the key on which an editable QComboBox by default inserts the typed text as a new
    // item. sendEvent delivers it before returning, so the count can be read at once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.lineEdit(), &enter);
    EXPECT_EQ(edit.count(), 1) << "typed text is not added to the items";
}

TEST(Controls, DateTimePickerCheckBox)
{
    ui::DateTimePicker picker;
    EXPECT_FALSE(picker.showCheckbox());
    // Without a check box the picker counts as checked.
    EXPECT_TRUE(picker.checked());
    picker.setShowCheckbox(true);
    picker.setChecked(false);
    EXPECT_FALSE(picker.checked());
    // Clearing the box also disables the editor, and setting a date has to undo both.
    EXPECT_FALSE(picker.editor()->isEnabled());

    picker.setDate(QDate(2024, 2, 29));  // a date ticks the box
    EXPECT_TRUE(picker.checked());
    EXPECT_TRUE(picker.editor()->isEnabled());
    EXPECT_EQ(picker.date(), QDate(2024, 2, 29));
    EXPECT_EQ(picker.editor()->text(), "2024-02-29");

    const text::DateTime d = text::DateTime::fromParts(2024, 3, 1, 13, 5, 7);
    // The round trip through QDateTime must keep every part down to the second.
    picker.setDateTime(ui::toQDateTime(d));
    EXPECT_EQ(ui::fromQDateTime(picker.dateTime()), d);
}

TEST(Controls, DateTimeAndCurrencyEditsAsText)
{
    ui::DateEdit date;
    EXPECT_TRUE(date.isNull());
    EXPECT_EQ(date.text(), QString());
    // A text with both halves is accepted; the date editor keeps the date and drops the time.
    date.setText("2024-05-06 00:00:00");
    EXPECT_EQ(date.text(), "2024-05-06");
    date.setText("");
    EXPECT_TRUE(date.isNull());

    ui::TimeEdit time;
    // A one-digit hour is read and comes back padded to two digits.
    time.setText("8:30:15");
    EXPECT_EQ(time.text(), "08:30:15");
    // The mirror case of the date editor: the date half is dropped.
    time.setText("1899-12-30 17:45:00");
    EXPECT_EQ(time.text(), "17:45:00");

    ui::CurrencyEdit money;
    money.setValue(1234.5);
    EXPECT_EQ(money.text(), "1234.50");
    EXPECT_DOUBLE_EQ(money.value(), 1234.5);
    // Empty text is read as an amount of zero, unlike the date editor, which becomes null.
    money.setText("");
    EXPECT_DOUBLE_EQ(money.value(), 0);
}

TEST(Controls, ToolBarButtonsAndMenus)
{
    ui::ImageList images;
    QPixmap red(32, 32);
    red.fill(Qt::red);
    EXPECT_EQ(images.add(red), 0);
    // The 32 pixel picture comes back at 24, so the list brings its images to its own size.
    EXPECT_EQ(images.pixmap(0).size(), QSize(24, 24));
    EXPECT_TRUE(images.pixmap(5).isNull());

    QWidget form;
    auto* bar = new ui::ToolBar(&form);
    auto* refresh = bar->addButton("TBRafresh", "刷新", 0);
    auto* add = bar->addButton("TBAdd", "增加", 3);   // beyond the list: no glyph
    // The images arrive after the buttons, so the bar has to give icons to buttons it already has.
    // The list holds one picture: glyph 0 finds it, glyph 3 does not.
    bar->setImages(&images);
    EXPECT_FALSE(refresh->icon().isNull());
    EXPECT_TRUE(add->icon().isNull());
    EXPECT_EQ(form.findChild<ui::ToolButton*>("TBAdd"), add);
    EXPECT_EQ(bar->buttons(), (QList<ui::ToolButton*>{refresh, add}));
    add->setVisible(false);
    // isVisible would prove nothing here, being false for every child of a form that was never
    // shown. isHidden reports the button's own setting.
    EXPECT_TRUE(add->isHidden());

    ui::PopupMenu menu(&form);
    menu.addItem("N1", "全选");
    menu.addItem("N2", "全弃");
    menu.attachTo(&form);
    // The items are found by name from the form, as the menu is its child. The assertion guards
    // the pointer used on the next line.
    ASSERT_NE(form.findChild<QAction*>("N2"), nullptr);
    EXPECT_EQ(form.findChild<QAction*>("N2")->text(), "全弃");
    EXPECT_EQ(form.contextMenuPolicy(), Qt::CustomContextMenu);
}

// A list window as the plug-ins build them, kept as a picture to look at.
TEST(Controls, ScreenshotOfAFormWithChineseCaptions)
{
    ui::Application app(ui::Application::Mode::Scripted);
    ui::MainForm main(app);
    main.setWindowTitle("织造厂");
    main.resize(900, 420);

    auto* form = new ui::Form(app, &main);
    form->setCaption("坯布入库列表");
    auto* layout = new QVBoxLayout(form);

    ui::ImageList images;
    const QColor colours[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed, Qt::darkYellow};
    for (const QColor& c : colours) {
        QPixmap glyph(24, 24);
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        p.setBrush(c);
        p.drawEllipse(3, 3, 18, 18);
        images.add(glyph);
    }
    auto* bar = new ui::ToolBar(form);
    bar->setImages(&images);
    bar->addButton("TBRafresh", "刷新", 0);
    bar->addButton("TBFind", "过滤", 1);
    bar->addButton("TBAdd", "增加", 2);
    bar->addButton("TBClose", "关闭", 3);
    layout->addWidget(bar);

    auto* panel = new ui::Panel(form);
    auto* grid = new QGridLayout(panel);
    auto* dateLabel = new ui::Label("入库日期", panel);
    grid->addWidget(dateLabel, 0, 0);
    auto* begin = new ui::DateTimePicker(panel);
    begin->setDate(QDate(2024, 5, 1));
    grid->addWidget(begin, 0, 1);
    grid->addWidget(new ui::Label("供应商", panel), 0, 2);
    auto* factory = new ui::TBtnEditA(panel);
    factory->setText("绍兴柯桥纺织有限公司");
    grid->addWidget(factory, 0, 3);
    grid->addWidget(new ui::Label("入库类型", panel), 1, 0);
    auto* type = new ui::ComboBox(panel, ui::ComboBox::Style::DropDownList);
    type->addItem("采购入库");
    type->addItem("客户退货");
    grid->addWidget(type, 1, 1);
    grid->addWidget(new ui::CheckBox("只看未检验", panel), 1, 2);
    layout->addWidget(panel);
    auto* note = new ui::Memo(form);
    note->setText("备注：坯布按匹入库，白坯与成品分开存放。");
    layout->addWidget(note);

    // The contents are complete before the form moves into the main form's MDI area and fills it.
    form->setFormStyle(ui::FormStyle::MdiChild);
    form->setFormState(ui::WindowState::Maximized);
    main.show();

    const QString dir = QStringLiteral(MILL_ARTEFACTS);
    // mkpath also succeeds when the folder is already there, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(dir));
    // grab paints the widgets into a pixmap and does not read the screen, so other windows cannot
    // cover the picture.
    const QImage shot = main.grab().toImage();
    ASSERT_TRUE(shot.save(dir + "/ui-form.png"));
    // Every tool button, the label, the supplier's text and the memo are
    // drawn where they stand.
    const auto drawn = [&](const QWidget* w) {
        return pixels::countInk(shot, QRect(w->mapTo(&main, QPoint(0, 0)), w->size()));
    };
    for (ui::ToolButton* b : bar->buttons())
        EXPECT_GT(drawn(b), 20) << b->text().toStdString();
    // The class name tells which of the four controls stayed blank.
    for (const QWidget* w : std::initializer_list<const QWidget*>{dateLabel, factory, type, note})
        EXPECT_GT(drawn(w), 20) << w->metaObject()->className();
}

}  // namespace
