/*
 * Shows a filled document in Qt's print preview and prints it from there. The constructor sets up
 * one QPrinter with the document's page size and hands it to the preview widget, which asks
 * paint() for the pages when it needs them. The print button opens the dialog on that same printer
 * and then sends the pages through drawAll().
 */
#include "preview.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace report {

TfrmPreview::TfrmPreview(ui::Application& app, Document doc)
    : ui::Dialog(app)
    , doc_(std::move(doc))
{
    setObjectName(QStringLiteral("TfrmPreview"));
    setCaption(doc_.title);
    resize(900, 700);
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    TBPrint = ToolBar1->addButton(QStringLiteral("TBPrint"), QStringLiteral("打印"));
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"));
    // Exceptions must not leave a Qt slot, so a failed print is shown to the user here.
    connect(TBPrint, &QToolButton::clicked, this, [this] {
        try {
            TBPrintClick();
        } catch (const std::exception& e) {
            application().showException(e);
        }
    });
    connect(TBClose, &QToolButton::clicked, this, [this] { close(); });

    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer_.reset(printer);
    // The pages carry their own margins, so the printer must add none.
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(doc_.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    Preview = new QPrintPreviewWidget(printer, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { paint(p); });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(ToolBar1);
    box->addWidget(Preview, 1);
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::paint(QPrinter* printer)
{
    QPainter painter(printer);
    for (int i = 0; i < int(doc_.pages.size()); ++i) {
        // The painter opens on the first page, so a new one is started only from the second on.
        if (i > 0)
            printer->newPage();
        drawPage(doc_, i, painter);
    }
}

void TfrmPreview::TBPrintClick()
{
    // The dialog writes the user's choices into printer_, which drawAll() then prints on.
    // Cancelling prints nothing.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    drawAll(doc_, *printer_);
}

void showPreview(ui::Application& app, Document doc)
{
    TfrmPreview form(app, std::move(doc));
    form.showModal();
}

}  // namespace report
