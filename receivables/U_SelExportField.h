// The export field chooser: one check box per visible column of the calling
// window's grid, the choice remembered per export title in
// FieldExportSet/<title>.INI, and an export of the ticked columns only.
// ExportWithFieldChoice (U_Fun) creates it, fills ExpGrid, shows it modally
// and frees it.
#pragma once

#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QList>
#include <QPointer>

#include <string>

class TfrmSelExportField : public ui::Dialog {
    Q_OBJECT

public:
    explicit TfrmSelExportField(ui::Application& app);
    ~TfrmSelExportField() override;

    QString ExportTitle;  // set by the caller: the file and INI name

    ui::ScrollBox* Panel2;
    ui::Label* Label1;
    QWidget* cxGrid1;      // not visible
    grid::GridView* ExpGrid;
    ui::Button* Button1;   // 确定
    ui::Button* Button2;   // 关闭
    ui::CheckBox* CheckBox1;  // 全选
    ui::CheckBox* CheckBox2;  // 全弃

    // The field check boxes, in the order they were made.
    QList<ui::CheckBox*> FieldBoxes() const { return boxes_; }
    // FieldExportSet/<trimmed title>.INI in the folder of saved settings,
    // where the choice is written (it is read from there, else from the
    // application folder).
    QString FieldListFile() const;

protected:
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void CreateFieldCheckBoxes();
    void LoadFieldList();
    void ApplySavedFieldList();
    void ExportCheckedFields();
    void BuildFieldList();
    QString FieldListName() const;
    bool FieldListExists() const;
    void SaveFieldList();

    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void CheckBox2Click();

    QList<ui::CheckBox*> boxes_;
    std::string fieldList_;  // "Begin/<caption>/<caption>..."
};

extern QPointer<TfrmSelExportField> frmSelExportField;
