// The receivables module's list windows in-process: its data module on a
// fixture database, a scripted application, and a small hand-worked set of
// orders, accounts and register rows.
#pragma once

#include "datalink_fixture.h"

#include "grid/gridview.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QDate>

#include <map>
#include <memory>

class MoneyWindows : public ModuleDatabase {
protected:
    void SetUp() override
    {
        ModuleDatabase::SetUp();
        mainForm = std::make_unique<ui::MainForm>(app);
        UserName = "张三";
        for (std::string* word : {&RightsLevel, &InvoiceMode, &PaymentHeaderMode, &StatsProcName})
            word->clear();
    }
    void TearDown() override
    {
        mainForm.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleDatabase::TearDown();
    }

    // Orders M1 JY0001 (2024-03-05, 张三), M2 JY0002 (2024-03-10, 李四),
    // M3 JY0003 (2023-06-01, 张三), M4 JY0004 (2024-03-02, 张三, agency).
    // Accounts 1 甲公司 (应收收), 2 乙供应 (应付付), 3 丙公司 (应收收).
    // Register rows (BB = local, Money = foreign):
    //   1: YS0 应收款 02-10 Money 100 BB 700 (no order)
    //      SK0 收款 02-28 Money 50 BB 350
    //      YS1 应收款 03-08 Money 400 BB 2800, 40 at 10 USD rate 7, M1
    //      SK1 收款 03-20 Money 300 BB 2100, M1
    //      FP2 销项发票 03-11 KP 2000
    //      YS2 应收款 03-12 Money 150 BB 150, 15 at 10 RMB rate 1, M2
    //   2: YF0 应付款 02-20 BB 300; FK0 付款 02-25 BB 100
    //      YF1 应付款 03-06 BB 900, M1; FK1 付款 03-15 BB 500 现金, M1; FK2 付款 03-16 BB 200 转账, M1
    //      FP1 进项发票 03-19 KP 800
    //   3: YS3 应收款 03-14 Money 200 BB 1400 rate 7, agency, M4
    //   no account (CRID 99): a receipt of 1000 and a payment of 77 on M1, never counted.
    // Delivery: M1 line S1 (10 a metre, rate 7) 40 正常出库 正品 03-08.
    void handWorked()
    {
        db.execute(
            "insert into JYOrder_Main(MainId,OrderNo,OrdDate,CustomerNoName,Filler,MPRTCodeName,OrdDefStr1,"
            "OrdDefNote3,OrdDefNote4) values "
            "('M1','JY0001','2024-03-05','甲公司','张三','全棉布','GS1','已交单','催款'),"
            "('M2','JY0002','2024-03-10','甲公司','李四','涤纶布','GS2',null,null),"
            "('M3','JY0003','2023-06-01','甲公司','张三','旧布','GS3',null,null),"
            "('M4','JY0004','2024-03-02','丙公司','张三','代理布','GS4',null,null);"
            "insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit,Huilv) "
            "values ('S1','M1','JY0001','红',100,'M',10,'USD',7),('S2','M2','JY0002','黑',15,'M',10,'RMB',1);"
            "insert into CK_BanCP_CR(MainId,SubId,CRTime,CRType,CPType,Qty) values "
            "('M1','S1','2024-03-08','正常出库','正品',40);"
            "insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values "
            "(1,'甲公司','应收收'),(2,'乙供应','应付付'),(3,'丙公司','应收收');");
        const char* rows[] = {
            "'YS0',1,'应收款登记','应收收',1,'甲公司','2024-02-10',100,700,null,null,null,null,null,null,null,null,null",
            "'SK0',1,'收款登记','应收收',-1,'甲公司','2024-02-28',50,350,null,null,null,null,null,null,null,null,null",
            "'YS1',1,'应收款登记','应收收',1,'甲公司','2024-03-08',400,2800,null,'M1',40,10,'USD',7,'M','货款',null",
            "'SK1',1,'收款登记','应收收',-1,'甲公司','2024-03-20',300,2100,null,'M1',null,null,null,null,null,'收货款',null",
            "'FP2',1,'应收款发票登记','应收收',1,'甲公司','2024-03-11',null,null,2000,null,null,null,null,null,null,null,null",
            "'YS2',1,'应收款登记','应收收',1,'甲公司','2024-03-12',150,150,null,'M2',15,10,'RMB',1,'M','货款',null",
            "'YF0',2,'应付款登记','应付付',1,'乙供应','2024-02-20',300,300,null,null,null,null,null,null,null,null,null",
            "'FK0',2,'付款登记','应付付',-1,'乙供应','2024-02-25',100,100,null,null,null,null,null,null,null,null,null",
            "'YF1',2,'应付款登记','应付付',1,'乙供应','2024-03-06',900,900,null,'M1',100,9,'RMB',1,'M','织造费',null",
            "'FK1',2,'付款登记','应付付',-1,'乙供应','2024-03-15',500,500,null,'M1',null,null,null,null,null,'付织造费',null",
            "'FK2',2,'付款登记','应付付',-1,'乙供应','2024-03-16',200,200,null,'M1',null,null,null,null,null,'付织造费',null",
            "'FP1',2,'应付款发票登记','应付付',1,'乙供应','2024-03-19',null,null,800,null,null,null,null,null,null,null,null",
            "'YS3',3,'应收款登记','应收收',1,'丙公司','2024-03-14',200,1400,null,'M4',20,10,'USD',7,'M','代理',1",
            "'SKX',99,'收款登记','应收收',-1,'无账户','2024-03-21',1000,1000,null,'M1',null,null,null,null,null,'孤行',null",
            "'FKX',99,'付款登记','应付付',-1,'无账户','2024-03-21',77,77,null,'M1',null,null,null,null,null,'孤行',null",
        };
        for (const char* r : rows)
            db.execute(std::string("insert into YF_Money_CR(YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,"
                                   "BBMoney,KPMoney,MainId,Qty,Price,BZType,HuiLv,QtyUnit,YFName,YFDefFlag1) values (")
                       + r + ")");
        db.execute("update YF_Money_CR set PayMent='现金' where YFID='FK1';"
                   "update YF_Money_CR set PayMent='转账' where YFID='FK2'");
    }

    // The client data set's row whose field holds the value (-1: none).
    static int rowOf(data::DataSet& ds, const char* field, const char* value)
    {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, ds.fieldIndex(field)).asString() == value)
                return r;
        return -1;
    }
    // The money values of a row, rounded to cents, by field.
    static void expectMoney(data::DataSet& ds, int row, const std::map<std::string, double>& expected)
    {
        ASSERT_GE(row, 0);
        for (const auto& [field, value] : expected) {
            const int f = ds.fieldIndex(field);
            ASSERT_GE(f, 0) << field;
            EXPECT_NEAR(ds.valueAt(row, f).asFloat(), value, 0.005) << field;
        }
    }
    static void setRange(ui::DateTimePicker* from, ui::DateTimePicker* to, const char* begin, const char* end)
    {
        from->setDate(QDate::fromString(QString::fromUtf8(begin), Qt::ISODate));
        to->setDate(QDate::fromString(QString::fromUtf8(end), Qt::ISODate));
    }
    std::vector<QString> messages() const
    {
        std::vector<QString> out;
        for (const ui::Prompt& p : app.prompts())
            out.push_back(p.text);
        return out;
    }

    std::unique_ptr<ui::MainForm> mainForm;
};
