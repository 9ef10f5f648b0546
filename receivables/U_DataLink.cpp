/*
 * Holds the module's operator context: the host's texts, the options read from them and the shared
 * data module. GetDllForm's copy step fills the texts, and the connect step then uses
 * ConnectionString and sets DataLink_Dalvren. The option functions keep no state and compare the
 * texts anew at each call, so a changed word counts from the next call on.
 */
#include "U_DataLink.h"

#include "text/text.h"

std::string ConnectionString;
std::string UserName;
std::string RightsLevel;
std::string CurrencyMode;
std::string ItemListSplit;
std::string PartyListSplit;
std::string InvoiceMode;
std::string PieceCountMode;
std::string PartyListKey;
std::string PaymentHeaderMode;
std::string StatsProcName;
std::string HostText6, HostText8, HostCaption, HostText15;

// A QPointer turns null by itself when the data module is destroyed, for instance along with its
// owner.
QPointer<TDataLink_Dalvren> DataLink_Dalvren;

namespace option {

// Blanks around the host's word are ignored, but the rest must match exactly; an empty or unknown
// word leaves the option off.
bool Is(const std::string& word, const char* literal) { return text::trim(word) == literal; }

// These three read the same word, so at most one of them is true.
bool AllOrders() { return Is(RightsLevel, "高权限"); }
bool NoOrderNo() { return Is(RightsLevel, "无订单号"); }
bool Manager() { return Is(RightsLevel, "管理"); }
bool SingleCurrency() { return Is(CurrencyMode, "人民币"); }
bool ItemListSplitBySide() { return Is(ItemListSplit, "项目分开"); }
// Shares its word with ItemListSplitBySide, so the two exclude each other.
bool PayableNoHeader() { return Is(ItemListSplit, "无抬头"); }
bool PartyListSplitBySide() { return Is(PartyListSplit, "对方单位分开"); }
bool ShowInvoiced() { return Is(InvoiceMode, "开票"); }
bool ShowPieces() { return Is(PieceCountMode, "匹数"); }
bool ShowPaymentHeader() { return Is(PaymentHeaderMode, "支付台头"); }
// Excludes ShowPaymentHeader in the same way, and reads another word than PayableNoHeader although
// the literal is the same.
bool InputInvoiceNoHeader() { return Is(PaymentHeaderMode, "无抬头"); }

std::string PayablePartyListKey()
{
    // A key of blanks alone counts as missing and gives YFFactory.
    std::string key = text::trim(PartyListKey);
    return key.empty() ? std::string("YFFactory") : key;
}

std::string HostStatsProcName() { return text::trim(StatsProcName); }

}  // namespace option

namespace {

using frame::StyleDef;
namespace c = frame::colors;

// Where this module's styles differ from the standard ones.
std::vector<StyleDef> moduleStyles()
{
    return frame::StylesWith(
        {
            {"SkyBlue", c::SkyBlue, std::nullopt, false},
            {"TextSHuangSe", std::nullopt, c::Black, true},
            {"FonePurple", std::nullopt, c::Black, true},
            {"FoneRed", std::nullopt, c::Red, true},
            {"Green", c::Green, std::nullopt, false},
        },
        {"SHuangSeCu"});
}

}  // namespace

TDataLink_Dalvren::TDataLink_Dalvren(QObject* owner)
    : frame::TDataLink(owner, QStringLiteral("DataLink_Dalvren"), moduleStyles())
{
}

TDataLink_Dalvren::~TDataLink_Dalvren() = default;
