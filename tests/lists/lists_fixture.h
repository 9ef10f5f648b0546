// The receipt and issue lists in-process: the module's data module on a
// fixture database, a scripted application, and helpers that write
// movement lines and drive a list by its controls.
#pragma once

#include "stock/module_fixture.h"
#include "tests/support/prompts.h"

#include "U_DJBCKOutList.h"
#include "U_DJBRKList.h"
#include "U_SXCKNewList.h"
#include "U_SXCKOutList.h"
#include "U_WJGCKOutList.h"
#include "U_WJGMDList.h"

#include <QComboBox>
#include <QLineEdit>

inline const int kListCodes[] = {1, 2, 5, 6, 8, 9};

class MovementLists : public ModuleDatabase {
protected:
    // A new list window of the code, shown as a window of its own.
    TMovementList* open(int code)
    {
        TMovementList* form = nullptr;
        QWidget* owner = mainForm.get();
        switch (code) {
        case 1: form = new TfrmSXCKNewList(app, owner); break;
        case 2: form = new TfrmSXCKOutList(app, owner); break;
        case 5: form = new TfrmWJGMDList(app, owner); break;
        case 6: form = new TfrmWJGCKOutList(app, owner); break;
        case 8: form = new TfrmDJBRKList(app, owner); break;
        case 9: form = new TfrmDJBCKOutList(app, owner); break;
        default: ADD_FAILURE() << "no list of code " << code; return nullptr;
        }
        form->show();
        return form;
    }
    // A list over the range, refreshed.
    TMovementList* refreshed(int code, const char* from = "2026-03-01", const char* to = "2026-03-31")
    {
        TMovementList* form = open(code);
        setRange(form, from, to);
        form->TBRafresh->click();
        return form;
    }
    static void setRange(TMovementList* form, const char* from, const char* to)
    {
        form->BegDate->setDate(QDate::fromString(QString::fromUtf8(from), Qt::ISODate));
        form->EndDate->setDate(QDate::fromString(QString::fromUtf8(to), Qt::ISODate));
    }

    static const char* warehouseOf(int code)
    {
        switch (code) {
        case 1: case 2: return "坯布";
        case 5: case 6: return "外加工";
        default: return "待检布";
        }
    }
    static bool isReceiptList(int code) { return code == 1 || code == 5 || code == 8; }

    // A movement line on 2026-03-10 of the list's warehouse and direction;
    // extra columns replace or add to the defaults. A receipt is its own
    // parcel with its quantity as balance.
    void line(int code, const std::string& spid, const Columns& extra = {})
    {
        const bool receipt = isReceiptList(code);
        Columns cols = {{"SPID", spid},          {"CKName", warehouseOf(code)},
                        {"CRFlag", receipt ? "入库" : "出库"}, {"CRQtyFlag", receipt ? 1 : -1},
                        {"CRType", receipt ? "期初入库" : "加工出库"}, {"CRTime", "2026-03-10"},
                        {"Qty", 10.0},           {"PiQty", 1.0},  {"QtyUnit", "M"}};
        if (receipt) {
            cols.emplace_back("FZSPID", spid);
            cols.emplace_back("MXKCQty", 10.0);
            cols.emplace_back("MXKCPiQty", 1.0);
        }
        insert("CK_SXPB_CR", withColumns(std::move(cols), extra));
    }

    // The parcel balance recomputed from its rows, as the savers leave it.
    void recompute(const std::string& parcel)
    {
        db.execute("update CK_SXPB_CR set"
                   " MXKCQty=(select sum(isnull(X.Qty,0)*X.CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:p),"
                   " MXKCPiQty=(select sum(isnull(X.PiQty,0)*X.CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:p)"
                   " where SPID=:p",
                   {{"p", parcel}});
    }

    bool stored(const std::string& spid)
    {
        return scalar("select count(*) from CK_SXPB_CR where SPID='" + spid + "'").asInteger() == 1;
    }
    double balance(const std::string& parcel)
    {
        return scalar("select MXKCQty from CK_SXPB_CR where SPID='" + parcel + "'").asFloat();
    }
    // An automatic register row of the movement line.
    void receivable(const std::string& yfid, const std::string& spid, const char* yfName)
    {
        insert("YF_Money_CR", {{"YFID", yfid}, {"MainId", spid}, {"YFTypeId", spid}, {"YFName", yfName},
                               {"CRType", "应收款登记"}, {"YFType", "自动生成"}, {"CRID", 0}});
    }
    std::int64_t receivables(const std::string& spid)
    {
        return scalar("select count(*) from YF_Money_CR where MainId='" + spid + "'").asInteger();
    }

    static std::multiset<std::string> rows(TMovementList* form) { return column(form->CDS_Main, "SPID"); }
    static void select(TMovementList* form, const std::string& spid)
    {
        ASSERT_TRUE(form->CDS_Main.locate("SPID", data::Value(spid))) << spid;
    }
    static QWidget* filter(TMovementList* form, const char* name)
    {
        return form->Panel1->findChild<QWidget*>(QString::fromUtf8(name));
    }
    static void setFilter(TMovementList* form, const char* name, const QString& value)
    {
        QWidget* w = filter(form, name);
        ASSERT_TRUE(w) << name;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentText(value);
        else
            qobject_cast<QLineEdit*>(w)->setText(value);
    }
    // The texts of the message boxes shown so far.
    QStringList messages() const { return prompts::messages(app); }
};
