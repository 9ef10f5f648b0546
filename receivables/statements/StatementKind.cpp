#include "StatementKind.h"

#include "text/text.h"

namespace statement {

const StatementKind kPayables{
    "应付款管理",
    "P_YFFK_List",
    "应付付款统计",
    "应付款付款统计列表",
    {
        {"FactoryName", "对方单位", false},
        {"ComTaiTou", "支付台头", false},
        {"SQMoney", "上期欠款", true},
        {"YFMoney", "本期应付款", true},
        {"FKMoney", "本期付款", true},
        {"FKMoneyXJ", "本期现金付款", true},
        {"BQMoney", "本期欠款", true},
        {"BQKP", "本期开票", true},
        {"WKP", "未开票", true},
    },
};

const StatementKind kReceivables{
    "应收款管理",
    "P_YSSK_List",
    "应收收款统计",
    "应收收款统计列表",
    {
        {"ComTaiTou", "支付台头", false},
        {"FactoryName", "对方单位", false},
        {"SQMoneyYB", "上期欠款(原币)", false},
        {"SQMoney", "上期欠款", true},
        {"YFMoneyYB", "本期应收款(原币)", false},
        {"YFMoney", "本期应收款", true},
        {"FKMoneyYB", "本期收款(原币)", false},
        {"FKMoney", "本期收款", true},
        {"BQMoneyYB", "本期欠款(原币)", false},
        {"BQMoney", "本期欠款", true},
        {"BQKP", "本期开票", true},
        {"WKP", "未开票", true},
    },
};

std::string StatementSql(const StatementKind& def, const std::string& hostProcedure)
{
    const std::string named = text::trim(hostProcedure);
    return " exec " + (named.empty() ? std::string(def.procedure) : named) + " :begdate,:Enddate";
}

}  // namespace statement
