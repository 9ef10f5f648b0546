#include "U_WJGCKKCList.h"

QPointer<TfrmWJGCKKCList> frmWJGCKKCList;

namespace {
constexpr stock::ListKind kList{stock::Content::Outsourced,
                               "外加工库存列表", "外加工仓库", "外加工库存列表", "外加工库存列表"};
}  // namespace

TfrmWJGCKKCList::TfrmWJGCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
