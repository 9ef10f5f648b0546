/*
 * Sets up the grey-cloth receipt editor and its two ways of entering a product. Normally the
 * product fields are filled from custom lists or typed; with CatalogMode set, one choice from the
 * product catalog fills them together. The locks of that mode are applied when the form is shown,
 * after a line is added and on a mouse press in the grid, so CatalogMode has to be set before the
 * form is shown.
 */
#include "U_SXCKInPut.h"

#include "ReceivableLines.h"
#include "U_DataLink.h"

#include "text/text.h"

QPointer<TfrmSXCKInPut> frmSXCKInPut;

namespace {

const ReceiptKind& greyClothKind()
{
    static const ReceiptKind kind{
        Store::GreyCloth,
        {"frmSXCKInPut", "坯布入库", movement::kGreyClothReceipt, receipt::BasicTools(),
         receipt::Columns(Store::GreyCloth), receipt::LoadSql(Store::GreyCloth), receipt::Checks(Store::GreyCloth),
         {}, "坯布入库登记"},
        {{"ORDMainIdRK", "MainId"}, {"ORDSubIdRK", "SubId"}, {"OrderNo", "OrderNo"}},
        {{"FactoryNo", "ZdyCode"}, {"FactoryName", "ZdyName"}},
        {"PBName", "坯布名称", true, "中文品名", "英文品名"},
        "v1Column5",
        {{"v1Column17", {"PBCode", "坯布编号"}},
         {"v1Column8", {"PBspec", "坯布规格"}},
         {"v1Column7", {"PBKF", "坯布称呼"}},
         {"v1Column1", {"PBMF", "坯布门幅"}},
         {"v1Column10", {"PBKZ", "坯布克重"}}},
    };
    return kind;
}

}  // namespace

TfrmSXCKInPut::TfrmSXCKInPut(ui::Application& app)
    : TReceiptEditor(app, greyClothKind())
{
}

// A CatalogMode of blanks only counts as off.
bool TfrmSXCKInPut::catalogMode() const { return !text::trim(CatalogMode.toStdString()).empty(); }

void TfrmSXCKInPut::FormShow()
{
    TReceiptEditor::FormShow();
    applyCatalogLocks();
}

// In catalog mode the catalog fills 编号, 规格 and 称呼, and 品名 only
// through its button; 门幅 and 克重 stay typable.
void TfrmSXCKInPut::applyCatalogLocks()
{
    // Only ever locks: outside catalog mode it returns without releasing anything.
    if (!catalogMode())
        return;
    for (const char* field : {"SPCode", "SPSpec", "SPCF"})
        stopEditing(field);
    if (grid::Column* name = Tv1->columnByField(QStringLiteral("SPName")))
        name->setReadOnly(true);
}

void TfrmSXCKInPut::Tv1MouseDown()
{
    if (!CDS_Sub.isEmpty())
        applyCatalogLocks();
}

// The type is read at the moment of the click, so it should be chosen before the partner. Both
// catalogs go through the same fills, ZdyCode and ZdyName.
void TfrmSXCKInPut::v1Column14PropertiesButtonClick()
{
    const bool saleReturn = CDS_Sub.trimmedText("CRType") == receivable::kSaleReturnType;
    pickCatalog(saleReturn ? Catalog::Customers : Catalog::Suppliers, receiptKind().factoryFills);
}

void TfrmSXCKInPut::v2Column1PropertiesButtonClick()
{
    if (!catalogMode()) {
        TReceiptEditor::v2Column1PropertiesButtonClick();
        return;
    }
    // All values come from one catalog row, so name, code and CPID, the row's ATID, belong
    // together.
    pickCatalog(Catalog::Products, {{"SPName", "ZdyName"},
                                    {"SPSpec", "DEFstr1"},
                                    {"SPCF", "DEFstr2"},
                                    {"SPMF", "DEFstr7"},
                                    {"SPKZ", "DEFstr8"},
                                    {"SPCode", "ZdyCode"},
                                    {"CPID", "ATID"}});
}

frame::Outcome TfrmSXCKInPut::MakeReturnReceivable()
{
    return receivable::WriteSaleReturnReceivable(ADOQueryCmd, CDS_Sub, UserName);
}
