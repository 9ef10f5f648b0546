/*
 * Describes the two statements as plain data and builds the SQL that runs either of them. The
 * column order here is the order in which the window adds its columns. Summed columns and plain
 * ones are told apart here too: in the receivables the (原币) amounts are plain, while the amounts
 * beside them are summed.
 */
#include "StatementKind.h"

#include "MoneyColumns.h"

#include "data/dialect.h"
#include "text/text.h"

namespace statement {

using moneylist::Column;
using moneylist::Summed;

const StatementKind kPayables{
    "应付款管理",
    "P_YFFK_List",
    "应付付款统计",
    "应付款付款统计列表",
    {
        Column("FactoryName", "对方单位", 160),
        Column("ComTaiTou", "支付台头"),
        Summed("SQMoney", "上期欠款"),
        Summed("YFMoney", "本期应付款"),
        Summed("FKMoney", "本期付款"),
        Summed("FKMoneyXJ", "本期现金付款"),
        Summed("BQMoney", "本期欠款"),
        Summed("BQKP", "本期开票"),
        Summed("WKP", "未开票"),
    },
};

const StatementKind kReceivables{
    "应收款管理",
    "P_YSSK_List",
    "应收收款统计",
    "应收收款统计列表",
    {
        Column("ComTaiTou", "支付台头"),
        Column("FactoryName", "对方单位", 160),
        Column("SQMoneyYB", "上期欠款(原币)"),
        Summed("SQMoney", "上期欠款"),
        Column("YFMoneyYB", "本期应收款(原币)"),
        Summed("YFMoney", "本期应收款"),
        Column("FKMoneyYB", "本期收款(原币)"),
        Summed("FKMoney", "本期收款"),
        Column("BQMoneyYB", "本期欠款(原币)"),
        Summed("BQMoney", "本期欠款"),
        Summed("BQKP", "本期开票"),
        Summed("WKP", "未开票"),
    },
};

std::string StatementSql(const StatementKind& def, const std::string& hostProcedure)
{
    // The host's name is one quoted name: a procedure that the registry
    // knows by it, or the database's "not found", never further SQL.
    const std::string named = text::trim(hostProcedure);
    // A host name of blanks only is empty after the trim, so the payables then run " exec
    // P_YFFK_List :begdate,:Enddate". The built-in name goes in unquoted.
    return " exec " + (named.empty() ? std::string(def.procedure) : data::dialect::quoteName(named))
        + " :begdate,:Enddate";
}

}  // namespace statement
