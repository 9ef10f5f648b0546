// The receivables module's operator context and data module.
#pragma once

#include "frame/DataModule.h"

#include <string>

// Operator context: copied from the host's strings by every GetDllForm call
// and kept until the next one.
extern std::string ConnectionString;   // argument 20; the custom list window opens its own connection with it
extern std::string UserName;           // argument 7: Filler of new register rows, Editer of edits
extern std::string RightsLevel;        // argument 10, kept as the host passed it
extern std::string CurrencyMode;       // argument 11
extern std::string ItemListSplit;      // argument 12
extern std::string PartyListSplit;     // argument 13
extern std::string InvoiceMode;        // argument 14
extern std::string PieceCountMode;     // argument 16
extern std::string PartyListKey;       // argument 17
extern std::string PaymentHeaderMode;  // argument 18
extern std::string StatsProcName;      // argument 19
// Copied and read by nothing in this module.
extern std::string HostText6, HostText8, HostCaption, HostText15;

// The option words as the windows read them: the word with codes <= 32
// trimmed off both ends, compared exactly with the literal; anything else,
// the empty text included, leaves the option off.
namespace option {
bool Is(const std::string& word, const char* literal);

bool AllOrders();             // RightsLevel "高权限": the order picker lists every operator's orders
bool NoOrderNo();             // RightsLevel "无订单号": registration windows hide the order number
bool Manager();               // RightsLevel "管理": the receivable query lists every operator's rows
bool SingleCurrency();        // CurrencyMode "人民币"
bool ItemListSplitBySide();   // ItemListSplit "项目分开"
bool PayableNoHeader();       // ItemListSplit "无抬头": the payable window hides its header
bool PartyListSplitBySide();  // PartyListSplit "对方单位分开"
bool ShowInvoiced();          // InvoiceMode "开票"
bool ShowPieces();            // PieceCountMode "匹数"
bool ShowPaymentHeader();     // PaymentHeaderMode "支付台头": both statements
bool InputInvoiceNoHeader();  // PaymentHeaderMode "无抬头": the input-invoice window hides its header
// The custom-list key of the payable-side counterparties: the trimmed
// PartyListKey, "YFFactory" when blank.
std::string PayablePartyListKey();
// The statements' procedure named by the host, trimmed ("" when none).
std::string HostStatsProcName();
}  // namespace option

class TDataLink_Dalvren : public frame::TDataLink {
    Q_OBJECT
public:
    explicit TDataLink_Dalvren(QObject* owner);
    ~TDataLink_Dalvren() override;
};

// The data module instance; null until the first connect and after unload.
extern QPointer<TDataLink_Dalvren> DataLink_Dalvren;
