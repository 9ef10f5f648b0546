/*
 * Reuses the parent list's definition and replaces the caption after the parent's constructor.
 */
#include "U_WJGCKKCHZList.h"

QPointer<TfrmWJGCKKCHZList> frmWJGCKKCHZList;

TfrmWJGCKKCHZList::TfrmWJGCKKCHZList(ui::Application& app, QWidget* owner)
    : TfrmWJGCKKCList(app, owner)
{
    setCaption(QStringLiteral("外加工库存汇总列表"));
}
