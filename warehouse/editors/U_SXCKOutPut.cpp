/*
 * Sets up the grey-cloth issue editor, whose destination is a customer or a factory depending on
 * the line's type. The receivable row of a sale is written from the current line of CDS_Sub.
 */
#include "U_SXCKOutPut.h"

#include "ReceivableLines.h"
#include "U_DataLink.h"

QPointer<TfrmSXCKOutPut> frmSXCKOutPut;

namespace {

// The two flags at the end switch transfer receipts on and leave the type of a stored line open to
// change.
const IssueKind& greyClothKind()
{
    static const IssueKind kind{
        Store::GreyCloth,
        {"frmSXCKOutPut", "坯布出库", movement::kGreyClothIssue, issue::Tools(Store::GreyCloth),
         issue::Columns(Store::GreyCloth), issue::LoadSql(), issue::Checks(Store::GreyCloth),
         issue::ReplaceBoxes(Store::GreyCloth), "坯布出库登记Vantro"},
        true,
        false,
    };
    return kind;
}

}  // namespace

TfrmSXCKOutPut::TfrmSXCKOutPut(ui::Application& app)
    : TIssueEditor(app, greyClothKind())
{
    onButton("v1Column21", [this] { v1Column21PropertiesButtonClick(); });
}

void TfrmSXCKOutPut::v1Column11PropertiesButtonClick()
{
    const bool sale = CDS_Sub.trimmedText("CRType") == receivable::kSaleType;
    pickCatalog(sale ? Catalog::Customers : Catalog::Suppliers,
                {{"ToFactoryNo", "ZdyCode"}, {"ToFactoryName", "ZdyName"}});
}

// The chosen heading is stored in SYRName, although the list is called OrdDefStr2.
void TfrmSXCKOutPut::v1Column21PropertiesButtonClick()
{
    pickCustomList({"OrdDefStr2", "公司抬头", true, "中文名称", "英文名称"}, "SYRName");
}

frame::Outcome TfrmSXCKOutPut::MakeSaleReceivable()
{
    return receivable::WriteSaleReceivable(ADOQueryCmd, CDS_Sub, UserName);
}
