// The print preview: Qt's preview of the filled pages in a modal window,
// from which the clerk prints through the print dialog.
#pragma once

#include "report.h"

#include "ui/Controls.h"
#include "ui/Form.h"

#include <memory>

class QPrintPreviewWidget;
class QPrinter;

namespace report {

class TfrmPreview : public ui::Dialog {
    Q_OBJECT
public:
    TfrmPreview(ui::Application& app, Document doc);
    ~TfrmPreview() override;

    const Document& document() const { return doc_; }

    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBPrint;   // "打印": the print dialog, then the printer
    ui::ToolButton* TBClose;   // "关闭"
    QPrintPreviewWidget* Preview;

    void TBPrintClick();

private:
    void paint(QPrinter* printer);

    Document doc_;
    std::unique_ptr<QPrinter> printer_;
};

// Shows the pages in the preview, modally; the window's caption is the
// document's title.
void showPreview(ui::Application& app, Document doc);

}  // namespace report
