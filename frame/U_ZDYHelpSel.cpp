#include "U_ZDYHelpSel.h"

#include "DataModule.h"

QPointer<TfrmZDYHelpSel> frmZDYHelpSel;

namespace {
// Editable from the start with its tick column; read without pinyin initials,
// filtered by the words of the filter edit; the layout is stored by 关闭 only.
const TZDYListWindow::Variant kMultiPick{.objectName = "frmZDYHelpSel",
                                         .pickCaption = "确定",
                                         .pickGlyph = frame::GlyphOk,
                                         .multiPick = true,
                                         .pinyinColumn = false,
                                         .detailColumns = false,
                                         .storeLayoutOnEveryClose = false};
}

TfrmZDYHelpSel::TfrmZDYHelpSel(ui::Application& app)
    : TZDYListWindow(app, kMultiPick)
{
}
