#include "Module_Dalvren.h"

#include "U_DataLink.h"

namespace dalvren {

namespace {

// The form-code table. Codes 3 to 10 (4 has no form), 15, 21, 43, 52 and
// 101 to 103 name the module's windows; a code whose window is not in the
// table yet opens nothing and answers 0, as every other code does.
std::vector<frame::FormClass> formClasses()
{
    return {};
}

// Arguments 7, 6, 8, 9, 10 ... 19, then the connection string. The rights
// word stays as the host passed it.
void copyContext(const frame::HostTexts& t)
{
    UserName = t[7];
    HostText6 = t[6];
    HostText8 = t[8];
    HostCaption = t[9];
    RightsLevel = t[10];
    CurrencyMode = t[11];
    ItemListSplit = t[12];
    PartyListSplit = t[13];
    InvoiceMode = t[14];
    HostText15 = t[15];
    PieceCountMode = t[16];
    PartyListKey = t[17];
    PaymentHeaderMode = t[18];
    StatsProcName = t[19];
    ConnectionString = t[20];
}

bool connect()
{
    return frame::ConnectDataModule(ConnectionString, [](QObject* owner) -> frame::TDataLink* {
        DataLink_Dalvren = new TDataLink_Dalvren(owner);
        return DataLink_Dalvren.data();
    });
}

}  // namespace

const frame::ModuleSpec& Module()
{
    static const frame::ModuleSpec spec{formClasses(), copyContext, connect};
    return spec;
}

std::intptr_t GetDllForm(void* app, std::intptr_t code, std::intptr_t style, const char* const texts[15])
{
    frame::HostTexts t;
    for (int i = 6; i <= 20; ++i)
        t[size_t(i)] = frame::hostText(texts[i - 6]);
    return frame::getDllForm(Module(), app, code, style, t);
}

const ui::DllFormCode* FormCodes()
{
    static const ui::DllFormCode codes[] = {
        {3, "应付款管理"},      {5, "收款管理"},     {6, "应收款管理"},     {7, "成本核算"},
        {8, "进项发票管理"},    {9, "销项发票管理"}, {10, "应收账款明细"},  {15, "应付款管理"},
        {21, "付款登记"},       {43, "应收款管理"},  {52, "收款管理"},      {101, "应收账款明细"},
        {102, "应收账款明细(代理)"}, {103, "应收账款查询"}, {0, nullptr},
    };
    return codes;
}

}  // namespace dalvren
