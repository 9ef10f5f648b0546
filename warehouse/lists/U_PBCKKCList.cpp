#include "U_PBCKKCList.h"

QPointer<TfrmPBCKKCList> frmPBCKKCList;

namespace {
constexpr stock::ListKind kList{stock::Content::GreyCloth,
                               "坯布库存列表", "坯布仓库", "坯布库存列表", "坯布库存列表"};
}  // namespace

TfrmPBCKKCList::TfrmPBCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
