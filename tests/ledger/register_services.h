// The register windows' services on a fixture database: stored register
// rows on their accounts, production orders with lines and deliveries, and
// shortcuts for reading rows and accounts back.
#pragma once

#include "ledger.h"

#include "RegisterEdits.h"
#include "SyncReceivable.h"

#include <cmath>
#include <limits>
#include <map>

class RegisterServices : public Ledger {
protected:
    using Columns = std::map<std::string, data::Value>;

    // A stored row of the kind on the party's account (opened when new),
    // with the columns given; the account is recomputed from its rows.
    void book(const std::string& yfid, const RegisterKind& kind, const std::string& party, Columns columns = {})
    {
        data::Transaction tx(db);
        const std::int64_t crid = OpenAccount(cmd, std::nullopt, party, kind.side);
        columns["YFID"] = yfid;
        columns["CRID"] = crid;
        columns["CRType"] = kind.crType;
        columns["CRFlag"] = kind.side;
        columns["QtyFlag"] = kind.qtyFlag;
        columns["FactoryName"] = party;
        columns.emplace("CRTime", text::DateTime::today());
        std::string names, values;
        data::Params params;
        for (const auto& [k, v] : columns) {
            names += (names.empty() ? "" : ",") + k;
            values += (values.empty() ? ":" : ",:") + k;
            params.push_back({k, v});
        }
        db.execute("insert into YF_Money_CR (" + names + ") values (" + values + ")", params);
        RecomputeAccount(cmd, crid);
        tx.commit();
    }
    // A production order, a line of it at the price, a delivery of the line
    // that a sales receivable counts ("正常出库", "正品").
    void order(const std::string& mainId, const std::string& orderNo, const std::string& customer)
    {
        exec("insert into JYOrder_Main (MainId,OrderNo,CustomerNoName) values (:m,:o,:c)",
             {{"m", mainId}, {"o", orderNo}, {"c", customer}});
    }
    void line(const std::string& subId, const std::string& mainId, double price)
    {
        exec("insert into JYOrder_Sub (SubId,MainId,PRTPrice,PriceUnit,OrderUnit) values (:s,:m,:p,'RMB','米')",
             {{"s", subId}, {"m", mainId}, {"p", price}});
    }
    void deliver(const std::string& mainId, const std::string& subId, double qty, const char* day = "2024-05-06")
    {
        exec("insert into CK_BanCP_CR (MainId,SubId,CRTime,CRType,CPType,Qty) values (:m,:s,:d,'正常出库','正品',:q)",
             {{"m", mainId}, {"s", subId}, {"d", day}, {"q", qty}});
    }

    data::Value stored(const std::string& yfid, const std::string& column)
    {
        return scalar("select " + column + " from YF_Money_CR where YFID='" + yfid + "'");
    }
    double storedNumber(const std::string& yfid, const std::string& column)
    {
        const data::Value v = stored(yfid, column);
        return v.isNull() ? 0 : v.asFloat();
    }
    double account(const std::string& party, const std::string& column = "KCBBMoney")
    {
        return number("select " + column + " from YF_Money_KC where FactoryName='" + party + "'");
    }
    bool accountExists(const std::string& party)
    {
        return count("select count(*) from YF_Money_KC where FactoryName='" + party + "'") > 0;
    }
    // A column of the row an outcome answers.
    static data::Value answered(const regedit::EditOutcome& out, const std::string& column)
    {
        for (const data::Param& p : out.rows.empty() ? regedit::StoredRow{} : out.rows.front())
            if (text::equalsNoCase(p.name, column))
                return p.value;
        return {};
    }
};
