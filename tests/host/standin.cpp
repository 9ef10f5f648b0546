// A stand-in plug-in for the host's tests: the export of the real plug-ins in
// small. Code 1 opens a list window (once; a second call brings it to the
// front), code 2 shows every argument it got as a message box, code 3 fails
// with an exception; a blank connection string opens nothing.
#include "text/text.h"
#include "ui/BtnEdit.h"
#include "ui/Controls.h"
#include "ui/DllForm.h"
#include "ui/Form.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Set anew by each GetDllForm call, before anything else uses it.
ui::Application* Application = nullptr;

// A nil text is the empty text.
QString fromGbk(const char* p)
{
    // Nil and empty text look alike after this, so a caller that must tell them apart has to test
    // the pointer first.
    return p ? QString::fromStdString(text::gbkToUtf8(p)) : QString();
}

class TfrmStandIn : public ui::Form {
public:
    TfrmStandIn(ui::Application& app, QWidget* owner, const QString& user)
        : ui::Form(app, owner)
        , images_(QSize(24, 24), this)
    {
        setObjectName("frmStandIn");
        // The order matters: the buttons below refer to these glyphs by position, 0 for the green
        // one and 1 for the red one.
        for (const QColor& c : {QColor(Qt::darkGreen), QColor(Qt::darkRed)}) {
            QPixmap glyph(24, 24);
            // A new pixmap has undefined content, so it is cleared before the square is drawn.
            glyph.fill(Qt::transparent);
            QPainter p(&glyph);
            p.setBrush(c);
            p.drawRect(4, 4, 16, 16);
            images_.add(glyph);
        }
        auto* layout = new QVBoxLayout(this);
        auto* bar = new ui::ToolBar(this);
        bar->setImages(&images_);
        bar->addButton("TBRafresh", "刷新", 0);
        connect(bar->addButton("TBClose", "关闭", 1), &QToolButton::clicked, this, &QWidget::close);
        layout->addWidget(bar);

        auto* panel = new ui::Panel(this);
        auto* grid = new QGridLayout(panel);
        grid->addWidget(new ui::Label("操作员", panel), 0, 0);
        auto* name = new ui::Edit(panel);
        name->setObjectName("UserName");
        name->setText(user);
        grid->addWidget(name, 0, 1);
        grid->addWidget(new ui::Label("供应商", panel), 0, 2);
        auto* factory = new ui::TBtnEditA(panel);
        factory->setObjectName("FactoryName");
        factory->setText("绍兴柯桥纺织有限公司");
        grid->addWidget(factory, 0, 3);
        layout->addWidget(panel);
        layout->addStretch(1);
    }

protected:
    // Asks for the form to be freed on closing rather than kept; frmStandIn becomes null when the
    // object is deleted, and the next call with code 1 then builds a new one.
    void FormClose(ui::CloseAction& action) override { action = ui::CloseAction::Free; }

private:
    // A member rather than a local of the constructor, because the tool bar is given its address.
    ui::ImageList images_;
};

// A QPointer does not own the form but resets itself to null when the form is deleted, so testing
// it tells whether the window still exists.
QPointer<TfrmStandIn> frmStandIn;

// The entry with code 0 and no title ends the table; GetDllFormCodes returns a bare pointer, so a
// reader has no other way to find the end.
const ui::DllFormCode Codes[] = {{1, "测试列表"}, {2, "参数回显"}, {3, "出错"}, {0, nullptr}};

}  // namespace

MILL_DLL_EXPORT const ui::DllFormCode* GetDllFormCodes()
{
    return Codes;
}

// Arguments go by position: the third is the code, the fifth the window style, and 6 to 20 are GBK
// texts, of which this function reads 7 as the user, 9 as the caption and 20 as the connection
// string. The result is the window handle, or 0 when no form was opened.
MILL_DLL_EXPORT std::intptr_t GetDllForm(void* app, std::intptr_t, std::intptr_t code, std::intptr_t,
                                         std::intptr_t style, const char* a6, const char* a7,
                                         const char* a8, const char* a9, const char* a10,
                                         const char* a11, const char* a12, const char* a13,
                                         const char* a14, const char* a15, const char* a16,
                                         const char* a17, const char* a18, const char* a19,
                                         const char* a20)
{
    Application = static_cast<ui::Application*>(app);
    const char* texts[] = {a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
    // Handled before the connection check, so the arguments can be shown even when argument 20 is
    // blank.
    if (code == 2) {
        Application->messageBox(QString("5=%1").arg(style), "参数");
        for (int i = 0; i < 15; ++i) {
            // Tests the raw pointer because fromGbk would turn nil into an empty text.
            const QString value = texts[i] ? fromGbk(texts[i]) : QString("<nil>");
            // Index 0 is argument 6, so i = 14 prints argument 20. The value is put in last, so a
            // percent sign inside it is not taken for a placeholder.
            Application->messageBox(QString("%1=%2").arg(i + 6).arg(value), "参数");
        }
        Application->messageBox("appdir=" + Application->appDir(), "参数");
        return 0;
    }
    // Nil, empty and spaces-only strings all count as blank, and this comes before the code is
    // looked at, so code 3 with a blank string shows the box instead of throwing.
    if (text::trim(fromGbk(a20).toStdString()).empty()) {
        Application->messageBox("数据库连接失败！", "错误", ui::MsgIcon::Error);
        return 0;
    }
    if (code == 3)
        throw std::runtime_error("打开失败");
    if (code != 1)
        return 0;
    // An open window is reused as it is; the user, caption and style of the later call are
    // ignored.
    if (frmStandIn) {
        frmStandIn->bringToFront();
        return frmStandIn->handle();
    }
    frmStandIn = new TfrmStandIn(*Application, Application->mainForm(), fromGbk(a7));
    frmStandIn->setCaption(QString::fromStdString(text::trim(fromGbk(a9).toStdString())));
    // Style 0 gives a maximized child window inside the main form, and any other value a normal
    // window of its own.
    frmStandIn->setFormStyle(style == 0 ? ui::FormStyle::MdiChild : ui::FormStyle::Normal);
    frmStandIn->setFormState(style == 0 ? ui::WindowState::Maximized : ui::WindowState::Normal);
    frmStandIn->show();
    return frmStandIn->handle();
}
