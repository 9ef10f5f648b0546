#include "U_DJBCKKCList.h"

QPointer<TfrmDJBCKKCList> frmDJBCKKCList;

namespace {
constexpr stock::ListKind kList{stock::Content::Inspection,
                               "待检布库存列表", "待检布仓库", "待检布库存列表", "待检布库存"};
}  // namespace

TfrmDJBCKKCList::TfrmDJBCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
