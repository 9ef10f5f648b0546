// The SQL Server statements of both modules, rewritten for SQLite: each
// rewrite is compared with its expected text and prepared against a schema
// of the tables the statements touch.
#include "data/connection.h"
#include "data/dialect.h"
#include "data/sqlite_collation.h"
#include "data/value.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using data::dialect::ExecArg;
using data::dialect::parseExec;
using data::dialect::splitBatch;
using data::dialect::toSqlite;

// One row of the rewrite tables: a SQL Server statement and the SQLite text expected for it. Both
// members point at string literals, so a row can be copied freely as a test parameter without
// owning anything.
struct Rewrite {
    // Input as a caller would pass it, with its stray blanks, line breaks and closing semicolon.
    // Several rows differ from their expected text in nothing but those edges, so tidying the
    // literals would remove what they check.
    const char* tsql;
    // Expected text, exact to the character. Blanks and line breaks inside the statement stay,
    // while those at its ends are dropped along with a final semicolon, so "select * from
    // YF_Money_CRID " must lose its last blank. Where isnull with a text default is compared, the
    // expected form adds `collate CI_AS`, because the result of ifnull has no column collation of
    // its own and SQLite would compare it byte by byte.
    const char* sqlite;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Rewrite. Without it a failing case would be described by the raw bytes of two
// pointers instead of its statement.
void PrintTo(const Rewrite& r, std::ostream* os) { *os << r.tsql; }

// The statements the data layer must accept as written.
const Rewrite kFoundation[] = {
    {"select getDate()as dt", "select getDate()as dt"},
    {"select A.*,ZJM=dbo.getPinYin(A.ZdyName) from KH_ZDY A where A.Type=:Type",
     "select A.*,getPinYin(A.ZdyName) as ZJM from KH_ZDY A where A.Type=:Type"},
    {"select Name=ZdyName,code='' from KH_Zdy where Type='OrdDefStr2' ",
     "select ZdyName as Name,'' as code from KH_Zdy where Type='OrdDefStr2'"},
    {"insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) select :ZDYNo,:ZDYName,:Type,:MainType ",
     "insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) select :ZDYNo,:ZDYName,:Type,:MainType"},
    {"update JYOrder_Sub SET Huilv=isnull((select Huilv from JYOrderCon_Sub X where X.SubId=JYOrder_Sub.SOrddefstr10),1) where Huilv=0",
     "update JYOrder_Sub SET Huilv=ifnull((select Huilv from JYOrderCon_Sub X where X.SubId=JYOrder_Sub.SOrddefstr10),1) where Huilv=0"},
    {"Update YF_Money_CRID set CRID=CRID+1", "Update YF_Money_CRID set CRID=CRID+1"},
    {"select * from YF_Money_CRID ", "select * from YF_Money_CRID"},
    // correlated top 1 sub-selects in a select list, alias=(select ...) items
    {"select B.*,A.*,A.OrderNo orderNoM,c.CustomerNoName,c.KhconNo,C.ConPerson2,C.ConPerson3,C.conDefstr2,C.conDefstr6,C.condefstr10,C.priceNote,C.Payment,C.ShippMent,  \n"
     "PriceUnit1=(select top 1 PriceUnit from JYordercon_sub X where X.mainID=C.mainid)\n"
     ",RKPiQty=(select sum(PiQty) from CK_SXPB_CR x where CKName='待检布' and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)\n"
     ",RKQty=(select sum(Qty) from CK_SXPB_CR x where CKName='待检布' and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)\n"
     "from JYOrder_sub A\n"
     "inner join  JYOrder_Main B on B.mainID=A.mainID \n"
     "left  join JYOrderCon_Main C on C.conNO=B.conNO \n"
     "where isnull(B.status,'0')>'0' \n"
     " and B.OrderNo like :OrderNoM\n"
     " and A.PRTColor like :PRTColor\n",
     "select B.*,A.*,A.OrderNo orderNoM,c.CustomerNoName,c.KhconNo,C.ConPerson2,C.ConPerson3,C.conDefstr2,C.conDefstr6,C.condefstr10,C.priceNote,C.Payment,C.ShippMent,  \n"
     "(select PriceUnit from JYordercon_sub X where X.mainID=C.mainid limit 1) as PriceUnit1\n"
     ",(select sum(PiQty) from CK_SXPB_CR x where CKName='待检布' and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX) as RKPiQty\n"
     ",(select sum(Qty) from CK_SXPB_CR x where CKName='待检布' and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX) as RKQty\n"
     "from JYOrder_sub A\n"
     "inner join  JYOrder_Main B on B.mainID=A.mainID \n"
     "left  join JYOrderCon_Main C on C.conNO=B.conNO \n"
     "where ifnull(B.status,'0') collate CI_AS>'0' \n"
     " and B.OrderNo like :OrderNoM\n"
     " and A.PRTColor like :PRTColor"},
    // isnull(x,'')='' conditions
    {"select * from KH_Zdy_Attachment where Type='CP'\n and isnull(khType,'')=''\n order by zdyCode\n",
     "select * from KH_Zdy_Attachment where Type='CP'\n and ifnull(khType,'') collate CI_AS=''\n order by zdyCode"},
};

// Warehouse module: custom lists, movement lines, lists, labels, stock,
// pickers, contracts.
const Rewrite kWarehouse[] = {
    {"select A.*,ZJM=dbo.getPinYin(A.ZdyName) from KH_ZDY A where A.Type=:Type and A.MainType=:MainType",
     "select A.*,getPinYin(A.ZdyName) as ZJM from KH_ZDY A where A.Type=:Type and A.MainType=:MainType"},
    {"select ZdyNo from KH_ZDY where Type=:Type and MainType=:MainType and ZdyName=:ZdyName",
     "select ZdyNo from KH_ZDY where Type=:Type and MainType=:MainType and ZdyName=:ZdyName"},
    {"update KH_ZDY set ZdyFlag=:ZdyFlag where ZdyNo=:ZdyNo", "update KH_ZDY set ZdyFlag=:ZdyFlag where ZdyNo=:ZdyNo"},
    {"delete KH_ZDY where ZDYNo=:ZDYNo and Type=:Type", "delete from KH_ZDY where ZDYNo=:ZDYNo and Type=:Type"},
    // parcel recompute
    {"update CK_SXPB_CR set MXKCQty=(select sum(isnull(Qty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:SPID),"
     "MXKCPiQty=(select sum(isnull(PiQty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:SPID) where SPID=:SPID",
     "update CK_SXPB_CR set MXKCQty=(select sum(ifnull(Qty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:SPID),"
     "MXKCPiQty=(select sum(ifnull(PiQty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:SPID) where SPID=:SPID"},
    {"select top 1 SPID from CK_SXPB_CR where FZSPID=:SPID and CRQtyFlag=-1",
     "select SPID from CK_SXPB_CR where FZSPID=:SPID and CRQtyFlag=-1 limit 1"},
    // receipt and issue lists
    {"select A.*,SPEName=(select top 1 Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName),"
     "OrderNO=(select top 1 OrderNO from JYOrder_Main where MainId=A.ORDMainIdRK) from CK_SXPB_CR A "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and isnull(A.CKName,'')='坯布' and A.CRFlag='入库'",
     "select A.*,(select Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName limit 1) as SPEName,"
     "(select OrderNO from JYOrder_Main where MainId=A.ORDMainIdRK limit 1) as OrderNO from CK_SXPB_CR A "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and ifnull(A.CKName,'') collate CI_AS='坯布' and A.CRFlag='入库'"},
    {"select A.*,B.SOrddefstr1,B.PRTColor,B.PRTHX,SPEName=(select top 1 Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName) "
     "from CK_SXPB_CR A left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and A.CRFlag='出库' and isnull(A.CKName,'')='坯布'",
     "select A.*,B.SOrddefstr1,B.PRTColor,B.PRTHX,(select Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName limit 1) as SPEName "
     "from CK_SXPB_CR A left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and A.CRFlag='出库' and ifnull(A.CKName,'') collate CI_AS='坯布'"},
    {"delete from CK_SXPB_CR where PYID=:PYID and CRType='平移入库'", "delete from CK_SXPB_CR where PYID=:PYID and CRType='平移入库'"},
    // inspection labels
    {"select top 1 APID from WFB_MJJY where isnull(APID,'')=:SPID", "select APID from WFB_MJJY where ifnull(APID,'') collate CI_AS=:SPID limit 1"},
    {"select A.*,B.SOrddefstr1,B.PRTColor,B.PRTHX,C.OrderNo,C.MPRTCodeName,C.CustomerNoName,C.ConNo,"
     "khCode=(select top 1 zdyNameZ from KH_Zdy_Attachment where Type='KHName' and zdyname=C.CustomerNoName),"
     "khConNo=(select top 1 khConNo from JYOrderCon_Main where ConNO=C.conNO) "
     "from CK_SXPB_CR A left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId left join JYOrder_Main C on A.ORDMainIdCK=C.MainId where A.SPId=:SPId",
     "select A.*,B.SOrddefstr1,B.PRTColor,B.PRTHX,C.OrderNo,C.MPRTCodeName,C.CustomerNoName,C.ConNo,"
     "(select zdyNameZ from KH_Zdy_Attachment where Type='KHName' and zdyname=C.CustomerNoName limit 1) as khCode,"
     "(select khConNo from JYOrderCon_Main where ConNO=C.conNO limit 1) as khConNo "
     "from CK_SXPB_CR A left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId left join JYOrder_Main C on A.ORDMainIdCK=C.MainId where A.SPId=:SPId"},
    // stock list and stock summary
    {"select A.*,OrderNo=(select top 1 OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK) from CK_SXPB_CR A "
     "where isnull(A.CKName,'')='坯布' and A.CRFlag='入库' and A.MXKCQty<>0",
     "select A.*,(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK limit 1) as OrderNo from CK_SXPB_CR A "
     "where ifnull(A.CKName,'') collate CI_AS='坯布' and A.CRFlag='入库' and A.MXKCQty<>0"},
    {"select OrderNo=(select top 1 OrderNo from JYOrder_Main M where M.MainId=A.OrdMainIdRK),"
     "CYEName=(select top 1 CYEName from CP_YDang P where P.CYNo=A.SPCode),A.CustomerNoName,A.SPCode,A.SPName,A.FactoryName,"
     "MXKCPiQty=sum(A.MXKCPiQty),MXKCQty=sum(A.MXKCQty),A.QtyUnit from CK_SXPB_CR A "
     "where isnull(A.CKName,'')='待检布' and A.CRFlag='入库' and A.MXKCQty>0 "
     "group by A.OrdMainIdRK,A.CustomerNoName,A.SPCode,A.SPName,A.FactoryName,A.QtyUnit",
     "select (select OrderNo from JYOrder_Main M where M.MainId=A.OrdMainIdRK limit 1) as OrderNo,"
     "(select CYEName from CP_YDang P where P.CYNo=A.SPCode limit 1) as CYEName,A.CustomerNoName,A.SPCode,A.SPName,A.FactoryName,"
     "sum(A.MXKCPiQty) as MXKCPiQty,sum(A.MXKCQty) as MXKCQty,A.QtyUnit from CK_SXPB_CR A "
     "where ifnull(A.CKName,'') collate CI_AS='待检布' and A.CRFlag='入库' and A.MXKCQty>0 "
     "group by A.OrdMainIdRK,A.CustomerNoName,A.SPCode,A.SPName,A.FactoryName,A.QtyUnit"},
    // pickers
    {" select A.*,B.* from JYOrder_Main A left join JYOrder_Sub B on A.MainId=B.MainId  where A.Status='1'\n and A.orderno like :orderno\n",
     "select A.*,B.* from JYOrder_Main A left join JYOrder_Sub B on A.MainId=B.MainId  where A.Status='1'\n and A.orderno like :orderno"},
    {"select * from KH_Zdy_Attachment where Type='GYS'", "select * from KH_Zdy_Attachment where Type='GYS'"},
    // automatic receivable lines
    {"select top 1 CRID from YF_Money_KC where FactoryName=:FactoryName",
     "select CRID from YF_Money_KC where FactoryName=:FactoryName limit 1"},
    {"select A.PriceUnit,A.Huilv,fPrice=dbo.F_Get_Order_Price(A.MainId,A.SubId),B.CustomerNoName "
     "from JYOrder_Sub A inner join JYOrder_Main B on A.MainId=B.MainId where A.SubId=:SubId",
     "select A.PriceUnit,A.Huilv,F_Get_Order_Price(A.MainId,A.SubId) as fPrice,B.CustomerNoName "
     "from JYOrder_Sub A inner join JYOrder_Main B on A.MainId=B.MainId where A.SubId=:SubId"},
    {"update YF_Money_CR set Money=Price*Qty,BBMoney=Price*Qty*HuiLv where YFID=:YFID",
     "update YF_Money_CR set Money=Price*Qty,BBMoney=Price*Qty*HuiLv where YFID=:YFID"},
    // contracts
    {"select ZdyName Name,ZdyName Code from KH_Zdy where TYpe='JGGX' and ZdyName not like '%回检%'",
     "select ZdyName Name,ZdyName Code from KH_Zdy where TYpe='JGGX' and ZdyName not like '%回检%'"},
    {"select A.*,B.* from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId where A.MainId=:MainId",
     "select A.*,B.* from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId where A.MainId=:MainId"},
    {"select A.* \n from ZH_KH_Info A  \n where Type='GYS' \n and Valid='Y' \n",
     "select A.* \n from ZH_KH_Info A  \n where Type='GYS' \n and Valid='Y'"},
    {"select A.*,B.*,Money=B.C_Qty*B.Price from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId\n"
     " where A.FillTime>=:BegDate and A.FillTime<:EndDate\n",
     "select A.*,B.*,B.C_Qty*B.Price as Money from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId\n"
     " where A.FillTime>=:BegDate and A.FillTime<:EndDate"},
    {"select A.*,B.*,Money=B.C_Qty*B.Price from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId where A.ConNo like :ConNo",
     "select A.*,B.*,B.C_Qty*B.Price as Money from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId where A.ConNo like :ConNo"},
    {"delete from Contract_Sub where SubId=:SubId", "delete from Contract_Sub where SubId=:SubId"},
};

// Receivables module: register rows, accounts, register windows, synchronisation.
const Rewrite kReceivables[] = {
    {" select A.*,C.OrderNo \n  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where A.CRTime>=:begdate and A.CRTime<:Enddate and A.CRType='收款登记' \n",
     "select A.*,C.OrderNo \n  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where A.CRTime>=:begdate and A.CRTime<:Enddate and A.CRType='收款登记'"},
    {" select A.*,C.OrderNo \n  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where C.OrderNO like :OrderNo and A.CRType='付款登记' \n",
     "select A.*,C.OrderNo \n  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where C.OrderNO like :OrderNo and A.CRType='付款登记'"},
    {" select A.*,C.OrderNo,YSK=isnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.YFName='销售金额' and X.CRType='应收款登记'),0),"
     "YSKYE=isnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.YFName='销售金额' and X.CRType='应收款登记'),0)"
     "-isnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.CRType='收款登记'),0)\n"
     "  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where A.CRTime>=:begdate and A.CRTime<:Enddate and A.CRType='收款登记' \n",
     "select A.*,C.OrderNo,ifnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.YFName='销售金额' and X.CRType='应收款登记'),0) as YSK,"
     "ifnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.YFName='销售金额' and X.CRType='应收款登记'),0)"
     "-ifnull((select sum(Money) from YF_Money_CR X where X.MainId=A.MainId and X.CRType='收款登记'),0) as YSKYE\n"
     "  from YF_Money_CR A\n inner join YF_Money_KC B on A.CRID=B.CRID\n left join JYOrder_Main C on A.MainId=C.MainId\n"
     "where A.CRTime>=:begdate and A.CRTime<:Enddate and A.CRType='收款登记'"},
    {"update YF_Money_CR set CRTime=:Value,Editer=:Editer,Edittime=getdate() where YFID=:YFID",
     "update YF_Money_CR set CRTime=:Value,Editer=:Editer,Edittime=getdate() where YFID=:YFID"},
    {"update YF_Money_KC set KCBBMoney=KCBBMoney-:OldMoney+:NewMoney where CRID=:CRID",
     "update YF_Money_KC set KCBBMoney=KCBBMoney-:OldMoney+:NewMoney where CRID=:CRID"},
    // account recompute, by account or by the account of a row
    {"update YF_Money_KC set KCMoney=isnull((select sum(Money*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0),"
     "KCBBMoney=isnull((select sum(BBMoney*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0) where CRID=:CRID",
     "update YF_Money_KC set KCMoney=ifnull((select sum(Money*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0),"
     "KCBBMoney=ifnull((select sum(BBMoney*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0) where CRID=:CRID"},
    {"update YF_Money_KC set KCMoney=isnull((select sum(Money*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0) "
     "where CRID=(select top 1 CRID from YF_Money_CR where YFID=:YFID)",
     "update YF_Money_KC set KCMoney=ifnull((select sum(Money*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID),0) "
     "where CRID=(select CRID from YF_Money_CR where YFID=:YFID limit 1)"},
    {"select top 1 YFID from YF_Money_CR where CRID=:CRID", "select YFID from YF_Money_CR where CRID=:CRID limit 1"},
    // rate propagation
    {"update YF_Money_CR set HuiLv=:HuiLv,BBMoney=Money*:HuiLv where MainId=:MainId and CRType='应收款登记'",
     "update YF_Money_CR set HuiLv=:HuiLv,BBMoney=Money*:HuiLv where MainId=:MainId and CRType='应收款登记'"},
    {"update YF_Money_KC set KCBBMoney=(select sum(BBMoney*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID) "
     "where CRID in (select CRID from YF_Money_CR where MainId=:MainId and CRFlag='应收收')",
     "update YF_Money_KC set KCBBMoney=(select sum(BBMoney*QtyFlag) from YF_Money_CR X where X.CRID=YF_Money_KC.CRID) "
     "where CRID in (select CRID from YF_Money_CR where MainId=:MainId and CRFlag='应收收')"},
    // receivable list and synchronisation
    {"select C.Filler,A.*,C.OrderNo,C.MPRTCodeName,PIPayMent=(select top 1 PayMent from JYOrderCon_Main X where X.ConNo=C.OrderNo),"
     "CPZHName=(select top 1 CPZHName from JYOrderCon_Main X where X.ConNo=C.ConNo),CPCFBi=(select top 1 CPCFBi from JYOrderCon_Main X where X.ConNo=C.ConNo) "
     "from YF_Money_CR A inner join YF_Money_KC B on A.CRID=B.CRID left join JYOrder_Main C on A.MainId=C.MainId "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and A.CRType='应收款登记'",
     "select C.Filler,A.*,C.OrderNo,C.MPRTCodeName,(select PayMent from JYOrderCon_Main X where X.ConNo=C.OrderNo limit 1) as PIPayMent,"
     "(select CPZHName from JYOrderCon_Main X where X.ConNo=C.ConNo limit 1) as CPZHName,(select CPCFBi from JYOrderCon_Main X where X.ConNo=C.ConNo limit 1) as CPCFBi "
     "from YF_Money_CR A inner join YF_Money_KC B on A.CRID=B.CRID left join JYOrder_Main C on A.MainId=C.MainId "
     "where A.CRTime>=:begdate and A.CRTime<:enddate and A.CRType='应收款登记'"},
    {"select top 1 YFID from YF_Money_CR where MainId=:MainId and YFTypeId=:MainId and CRType='应收款登记' and YFType='自动生成' and Price=:Price",
     "select YFID from YF_Money_CR where MainId=:MainId and YFTypeId=:MainId and CRType='应收款登记' and YFType='自动生成' and Price=:Price limit 1"},
    {"select top 1 CRTime from CK_BanCP_CR where MainId=:MainId", "select CRTime from CK_BanCP_CR where MainId=:MainId limit 1"},
    {"select KHName=case when isnull(CustomerNoName,'')='' then OrderNo else CustomerNoName end from JYOrder_Main where Mainid=:MainId",
     "select case when ifnull(CustomerNoName,'') collate CI_AS='' then OrderNo else CustomerNoName end as KHName from JYOrder_Main where Mainid=:MainId"},
    {"select top 1 PriceUnit,OrderUnit from JYOrder_Sub where Mainid=:MainId",
     "select PriceUnit,OrderUnit from JYOrder_Sub where Mainid=:MainId limit 1"},
    {"update YF_Money_CR set Qty=isnull((select sum(A.Qty) from CK_BanCP_CR A inner join JYOrder_Sub B on A.SubId=B.SubId "
     "where A.MainId=YF_Money_CR.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=YF_Money_CR.Price),0),"
     "PS=(select count(*) from CK_BanCP_CR A inner join JYOrder_Sub B on A.SubId=B.SubId "
     "where A.MainId=YF_Money_CR.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=YF_Money_CR.Price) "
     "where YFTypeId=:MainId and Price=:Price",
     "update YF_Money_CR set Qty=ifnull((select sum(A.Qty) from CK_BanCP_CR A inner join JYOrder_Sub B on A.SubId=B.SubId "
     "where A.MainId=YF_Money_CR.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=YF_Money_CR.Price),0),"
     "PS=(select count(*) from CK_BanCP_CR A inner join JYOrder_Sub B on A.SubId=B.SubId "
     "where A.MainId=YF_Money_CR.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=YF_Money_CR.Price) "
     "where YFTypeId=:MainId and Price=:Price"},
    // detail rows of the order cost, order write-back of the receivable detail
    {"select A.* from YF_Money_CR A inner join YF_Money_KC B on A.CRID=B.CRID where A.MainId=:MainId and A.CRType='付款登记'",
     "select A.* from YF_Money_CR A inner join YF_Money_KC B on A.CRID=B.CRID where A.MainId=:MainId and A.CRType='付款登记'"},
    {"update JYOrder_Main set YSYBMoneyFZ=:Value,YSYBFlag=1 where MainId=:MainId",
     "update JYOrder_Main set YSYBMoneyFZ=:Value,YSYBFlag=1 where MainId=:MainId"},
    {"update YF_Money_KC set KCKPMoney=KCKPMoney-:OldMoney+:NewMoney where CRID=:CRID",
     "update YF_Money_KC set KCKPMoney=KCKPMoney-:OldMoney+:NewMoney where CRID=:CRID"},
};

// SQL Server functions and syntax that SQLite spells differently.
const Rewrite kSyntax[] = {
    {"select [SPID], [My Name]=SPName from [dbo].[CK_SXPB_CR] with(nolock) where SPName=N'坯布''s'",
     "select \"SPID\", SPName as \"My Name\" from \"CK_SXPB_CR\" where SPName='坯布''s'"},
    {"select SPID from CK_SXPB_CR A (nolock) -- note: isnull(\n where A.Qty>0 /* top 1 */",
     "select SPID from CK_SXPB_CR A \n where A.Qty>0"},
    {"select SPID from CK_SXPB_CR where SPName='isnull(a,b) top 1 [x] dbo.y'",
     "select SPID from CK_SXPB_CR where SPName='isnull(a,b) top 1 [x] dbo.y'"},
    {"select SPID from CK_SXPB_CR A where exists(select top 1 1 from CK_SXPB_CR X where X.FZSPID=A.SPID order by X.CRTime desc)",
     "select SPID from CK_SXPB_CR A where exists(select 1 from CK_SXPB_CR X where X.FZSPID=A.SPID order by X.CRTime desc limit 1)"},
    {"select distinct top (10) SPName from CK_SXPB_CR order by SPName", "select distinct SPName from CK_SXPB_CR order by SPName limit 10"},
    {"select top (:n) SPID from CK_SXPB_CR", "select SPID from CK_SXPB_CR limit :n"},
    {"insert CK_SXPB_CR(SPID) values(:SPID)", "insert into CK_SXPB_CR(SPID) values(:SPID)"},
    {"truncate table WFB_MJJY", "delete from WFB_MJJY"},
    {"select Label=rtrim(SPName)+'/'+isnull(SPSpec,'')+' x'+cast(Qty*2 as varchar(20)) from CK_SXPB_CR",
     "select rtrim(SPName)||'/'||ifnull(SPSpec,'') collate CI_AS||' x'||cast(Qty*2 as text) as Label from CK_SXPB_CR"},
    {"select SPID from CK_SXPB_CR where SPName like '%'+:Name+'%' and Qty+PiQty>1",
     "select SPID from CK_SXPB_CR where SPName like '%'||:Name||'%' and Qty+PiQty>1"},
    {"select 'n: '+ Qty*2 + 1, 'p'+-Qty from CK_SXPB_CR", "select 'n: '|| (Qty*2) || 1, 'p'||(-Qty) from CK_SXPB_CR"},
    {"update CK_SXPB_CR set Note=case when Qty>0 then 'in ' else 'out ' end+SPName where SPID=:SPID",
     "update CK_SXPB_CR set Note=case when Qty>0 then 'in ' else 'out ' end||SPName where SPID=:SPID"},
    {"select len(SPName),substring(SPName,2,3),charindex('布',SPName),left(SPName,2),right(SPName,2),upper(SPName) from CK_SXPB_CR",
     "select length(rtrim(SPName)),substr(SPName,2,3),instr(SPName,'布'),substr(SPName,1,2),substr(SPName,-2),upper(SPName) from CK_SXPB_CR"},
    {"select convert(varchar(10),CRTime,120),convert(varchar(7),CRTime,23),convert(varchar(8),CRTime,112),convert(varchar,CRTime,108) from CK_SXPB_CR",
     "select substr(strftime('%Y-%m-%d %H:%M:%S',CRTime),1,10),substr(strftime('%Y-%m-%d',CRTime),1,7),strftime('%Y%m%d',CRTime),strftime('%H:%M:%S',CRTime) from CK_SXPB_CR"},
    {"select convert(datetime,:d),convert(date,CRTime),convert(int,Qty),convert(decimal(18,2),Qty),cast(Qty as nvarchar(50)),cast(:d as datetime) from CK_SXPB_CR",
     "select datetime(:d),date(CRTime),cast(Qty as integer),round(cast(Qty as real),2),cast(Qty as text),datetime(:d) from CK_SXPB_CR"},
    {"select SPID from CK_SXPB_CR where datediff(day,CRTime,getdate())<=30 and year(CRTime)=2024 and month(CRTime)=5 and day(CRTime)=6",
     "select SPID from CK_SXPB_CR where cast(julianday(date(getdate()))-julianday(date(CRTime)) as integer)<=30 "
     "and cast(strftime('%Y',CRTime) as integer)=2024 and cast(strftime('%m',CRTime) as integer)=5 and cast(strftime('%d',CRTime) as integer)=6"},
    {"select dateadd(dd,-7,CRTime),dateadd(day,:n,CRTime),dateadd(month,1,CRTime) from CK_SXPB_CR",
     "select datetime(CRTime,'-7 days'),datetime(CRTime,(cast(:n as integer))||' days'),"
     "datetime(CRTime,'start of month','1 months',(min(cast(strftime('%d',CRTime) as integer),"
     "cast(strftime('%d',CRTime,'start of month','1 months','+1 month','-1 day') as integer))-1)||' days',time(CRTime)) from CK_SXPB_CR"},
    {"select SPID from CK_SXPB_CR where CRTime>=dateadd(year,-1,getdate())",
     "select SPID from CK_SXPB_CR where CRTime>=datetime(getdate(),'start of month','-12 months',(min(cast(strftime('%d',getdate()) as integer),"
     "cast(strftime('%d',getdate(),'start of month','-12 months','+1 month','-1 day') as integer))-1)||' days',time(getdate()))"},
    {"select SPID from CK_SXPB_CR union all select SPID from CK_SXPB_CR where SPName=:n",
     "select SPID from CK_SXPB_CR union all select SPID from CK_SXPB_CR where SPName=:n"},
    {"select SPID from CK_SXPB_CR where Qty>0;", "select SPID from CK_SXPB_CR where Qty>0"},
};

// Tokens whose edges decide the rewrite: block comments nest, a number
// keeps its exponent, hex digits and leading point, a quoted name its
// doubled quote, and an N prefix of either case drops from a literal.
const Rewrite kTokens[] = {
    {"select SPID from CK_SXPB_CR /* a /* nested */ still a comment */ where Qty>0",
     "select SPID from CK_SXPB_CR   where Qty>0"},
    {"select 'n'+1e+2, 'h'+0x1F, 'd'+.5, 'e'+2.5E-1 from CK_SXPB_CR",
     "select 'n'||1e+2, 'h'||0x1F, 'd'||.5, 'e'||2.5E-1 from CK_SXPB_CR"},
    {"select [a]]b]=SPName, \"c\"\"d\"=SPCode from CK_SXPB_CR", "select SPName as \"a]b\", SPCode as \"c\"\"d\" from CK_SXPB_CR"},
    {"select SPID from CK_SXPB_CR where SPName=n'x' and Note=N'布''s'",
     "select SPID from CK_SXPB_CR where SPName='x' and Note='布''s'"},
};

// Stateless fixture shared by two test bodies, so a row added to one of the five rewrite tables is
// checked twice: once for its text and once for whether SQLite compiles it. A new row may
// therefore also need its tables and columns added to kSchema.
class RewriteTest : public testing::TestWithParam<Rewrite> {};

// Pins the wording of the rewrite. This alone can't tell whether the expected text is valid SQL,
// which is why PreparesOnSqlite runs over the same rows.
TEST_P(RewriteTest, GivesTheExpectedSqliteText)
{
    // The comparison is strict about case and spacing: an equivalent statement with one blank more
    // fails. Changing how the rewriter spaces its output means changing the expected rows too.
    EXPECT_EQ(toSqlite(GetParam().tsql), GetParam().sqlite);
}

// The tables and columns the statements touch; text columns compare as the
// layer's CI_AS collation does.
constexpr const char* kSchema = R"(
create table KH_ZDY (ZDYNo text collate CI_AS, ZDYName text collate CI_AS, Type text collate CI_AS,
  MainType text collate CI_AS, Note text collate CI_AS, valid text, OrderNo real, ZdyFlag integer, HelpType text);
create table KH_Zdy_Attachment (ZdyCode text, ZdyName text collate CI_AS, zdyNameZ text, Type text collate CI_AS,
  khType text);
create table JYOrder_Main (MainId text, OrderNo text collate CI_AS, ConNo text, Status text, Filler text,
  MPRTCode text, MPRTCodeName text, CustomerNoName text, CustomerNo text, OrdDefStr2 text, YSYBMoneyFZ real,
  YSYBFlag integer);
create table JYOrder_Sub (MainId text, SubId text, OrderNo text, PRTColor text, PRTHX text, SOrddefstr1 text,
  SOrddefstr10 text, Huilv real, PRTPrice real, PriceUnit text, OrderUnit text);
create table JYOrderCon_Main (MainId text, ConNo text, CustomerNoName text, KhconNo text, ConPerson2 text, ConPerson3 text,
  conDefstr2 text, conDefstr6 text, condefstr10 text, priceNote text, Payment text, ShippMent text,
  CPZHName text, CPCFBi text);
create table JYOrderCon_Sub (MainId text, SubId text, Huilv real, PriceUnit text);
create table CK_SXPB_CR (SPID text collate CI_AS, FZSPID text, PYID text, CKName text collate CI_AS, CRFlag text,
  CRType text, CRTime text, CRQtyFlag integer, Qty real, PiQty real, MXKCQty real, MXKCPiQty real,
  ORDMainIdRK text, ORDSubIdRK text, ORDMainIdCK text, ORDSubIdCK text, SPName text collate CI_AS, SPSpec text,
  SPCode text, SPColor text, SPHX text, CustomerNoName text, FactoryName text, QtyUnit text, Note text);
create table CK_BanCP_CR (MainId text, SubId text, CRTime text, CRType text, CPType text, Qty real);
create table WFB_MJJY (APID text);
create table CP_YDang (CYNo text, CYEName text);
create table ZH_KH_Info (Type text, Valid text);
create table Contract_Main (MainId text, ConNo text, FillTime text);
create table Contract_Sub (MainId text, SubId text, C_Qty real, Price real);
create table YF_Money_CR (YFID text collate CI_AS, YFTypeId text, CRID integer, Filler text, CRType text,
  CRFlag text, QtyFlag integer, FactoryName text, CRTime text, YFType text, YFName text, HuiLv real, Money real,
  BBMoney real, KPMoney real, Qty real, Price real, PS real, MainId text, Editer text, Edittime text);
create table YF_Money_KC (CRID integer, FactoryName text collate CI_AS, KCMoney real, KCBBMoney real,
  KCKPMoney real);
create table YF_Money_CRID (CRID integer);
)";

// Deleter for the unique_ptr below; it isn't called for a null handle. sqlite3_close refuses to
// close a connection that still has unfinalized statements, so a statement has to be finalized
// before its Db goes out of scope.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

// Ignores its arguments and returns the same text for whichever function it stands in for. That is
// enough for the rewrite tests, which compile statements without running them, and no expression
// in kEvaluations calls getdate, getPinYin or F_Get_Order_Price. A test that needs a real value
// from one of these would have to register its own function.
void textResult(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The length -1 makes SQLite read up to the terminating zero. SQLITE_STATIC tells it not to
    // copy or free the text, which is right only because a literal lives for the whole program.
    sqlite3_result_text(ctx, "x", -1, SQLITE_STATIC);
}

// An in-memory database with the schema, the data layer's collation and
// stand-ins of the functions it registers.
Db schemaDb()
{
    // The raw handle is kept beside the owning pointer because the C calls below need it. It stays
    // valid after `db` is returned, since moving a unique_ptr changes the owner and not the
    // connection.
    sqlite3* raw = nullptr;
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and can't be used in
    // a function that returns a Db. A failure here is recorded and the function carries on.
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    // Ownership is taken straight after opening, whatever the result, because SQLite usually hands
    // back a handle even when opening fails and that handle must be closed as well.
    Db db(raw);
    // Must come before the schema is created: SQLite looks up a collation while it compiles a
    // statement, so `collate CI_AS` in a column definition or in a rewritten condition is an error
    // until the name is registered on this connection.
    data::registerServerCollation(raw);
    // SQLite resolves a function by name and argument count when it prepares a statement, so the
    // counts 0, 1 and 2 in these three calls must match the way the statements use them. Names
    // match without regard to case, which lets `getDate()` in the tables find `getdate`.
    sqlite3_create_function(raw, "getdate", 0, SQLITE_UTF8, nullptr, textResult, nullptr, nullptr);
    sqlite3_create_function(raw, "getPinYin", 1, SQLITE_UTF8, nullptr, textResult, nullptr, nullptr);
    sqlite3_create_function(raw, "F_Get_Order_Price", 2, SQLITE_UTF8, nullptr, textResult, nullptr, nullptr);
    // Stays null when the schema runs without error. Otherwise sqlite3_exec allocates the message,
    // and it belongs to this function until it is freed.
    char* error = nullptr;
    // sqlite3_exec runs the statements of the script one after another and stops at the first that
    // fails, so a mistake in one table also leaves out the tables after it. Look at this failure
    // first when many rows report missing tables.
    EXPECT_EQ(sqlite3_exec(raw, kSchema, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // Frees the message with the allocator that made it. A null pointer is accepted, so the
    // successful path needs no test, and the text was already copied into the failure message
    // above.
    sqlite3_free(error);
    return db;
}

// Compiles the rewritten statement without running it. That is enough to expose bad syntax, an
// unknown table, column, collation or function and a wrong argument count, even where the expected
// text in the row has the same mistake. Parameters such as :SPID can stay unbound because no step
// follows.
TEST_P(RewriteTest, PreparesOnSqlite)
{
    // A new database for each row, so rows don't depend on their order or on one another.
    Db db = schemaDb();
    const std::string sql = toSqlite(GetParam().tsql);
    // Starts as null and stays null if preparing fails, which lets the cleanup below run on both
    // paths.
    sqlite3_stmt* stmt = nullptr;
    // With a null tail pointer SQLite compiles the first statement and says nothing about text
    // after it. A second statement wouldn't be noticed here; MalformedStatementsAreErrors is where
    // toSqlite is required to reject one.
    const int rc = sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr);
    // The result code was saved first, and the message is read before the statement is finalized,
    // because sqlite3_errmsg describes the most recent call on the connection. Printing the
    // rewritten SQL shows what SQLite actually saw.
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db.get()) << "\n" << sql;
    // Finalizing a null statement does nothing, so this also holds after a failed prepare. It has
    // to precede the end of the scope, where `db` closes the connection.
    sqlite3_finalize(stmt);
}

// The prefix keeps the five instantiations of RewriteTest apart and must be unique among them.
// Cases are numbered by position in their table, as in Foundation/RewriteTest.PreparesOnSqlite/0,
// so a row inserted in the middle renumbers those after it, and filters that name a number then
// select another row.
INSTANTIATE_TEST_SUITE_P(Foundation, RewriteTest, testing::ValuesIn(kFoundation));
INSTANTIATE_TEST_SUITE_P(Warehouse, RewriteTest, testing::ValuesIn(kWarehouse));
INSTANTIATE_TEST_SUITE_P(Receivables, RewriteTest, testing::ValuesIn(kReceivables));
INSTANTIATE_TEST_SUITE_P(Syntax, RewriteTest, testing::ValuesIn(kSyntax));
// A table declared above runs only if a line like these names it; adding an array of rows without
// an instantiation adds no tests.
INSTANTIATE_TEST_SUITE_P(Tokens, RewriteTest, testing::ValuesIn(kTokens));

// Results the rewritten expressions give on SQLite, as SQL Server gives them.
struct Evaluation {
    // A bare expression, not a statement: both test bodies put "select " in front of it. A
    // sub-select therefore needs its own parentheses, as the rows that read table N have.
    const char* expression;
    // Both backends are held to this one text, so a date must be written in full as in "2024-02-29
    // 00:00:00", and a number the way both print it.
    const char* result;  // as text; "NULL" for null
};

// Dates cover the cases where counting and calendar differ. datediff counts boundaries crossed,
// not time elapsed: 28 February 23:59 to 1 March 00:01 in 2024 is little more than a day, yet
// passes two midnights and gives 2. dateadd by months keeps the day but limits it to the target
// month: for 31 January plus 1 the rewrite goes to 1 February, then adds min(31, 29) - 1 = 28 days
// and lands on 29 February. Elsewhere `+` must join text but still add numbers, so 1+2*3 stays 7.
const Evaluation kEvaluations[] = {
    {"datediff(day,'2024-02-28 23:59:00','2024-03-01 00:01:00')", "2"},
    {"datediff(dd,'2024-03-01','2024-02-28')", "-2"},
    {"datediff(month,'2024-01-31','2024-02-01')", "1"},
    {"datediff(mm,'2023-11-15','2024-02-14')", "3"},
    {"datediff(year,'2023-12-31','2024-01-01')", "1"},
    {"datediff(hour,'2024-01-01 10:59:59','2024-01-01 11:00:00')", "1"},
    {"dateadd(day,1,'2024-02-28')", "2024-02-29 00:00:00"},
    {"dateadd(dd,-7,'2024-03-03 08:30:00')", "2024-02-25 08:30:00"},
    {"dateadd(month,1,'2024-01-31')", "2024-02-29 00:00:00"},
    {"dateadd(mm,-1,'2024-03-31 10:11:12')", "2024-02-29 10:11:12"},
    {"dateadd(month,13,'2023-01-15')", "2024-02-15 00:00:00"},
    {"dateadd(year,1,'2024-02-29')", "2025-02-28 00:00:00"},
    {"dateadd(yy,-2,'2024-05-06 07:08:09')", "2022-05-06 07:08:09"},
    {"dateadd(day,'3','2024-01-01')", "2024-01-04 00:00:00"},
    {"convert(varchar(10),'2024-05-06 07:08:09',120)", "2024-05-06"},
    {"convert(varchar(19),'2024-05-06 07:08:09',120)", "2024-05-06 07:08:09"},
    {"convert(varchar(7),'2024-05-06',23)", "2024-05"},
    {"convert(varchar(8),'2024-05-06 07:08:09',112)", "20240506"},
    {"convert(varchar(8),'2024-05-06 07:08:09',108)", "07:08:09"},
    {"convert(varchar(10),'2024-05-06',111)", "2024/05/06"},
    {"convert(datetime,'2024-05-06')", "2024-05-06 00:00:00"},
    {"convert(int,'42')", "42"},
    {"convert(decimal(10,2),'3.14159')", "3.14"},
    {"year('2024-05-06')+month('2024-05-06')+day('2024-05-06')", "2035"},
    {"datepart(weekday,'2024-05-05')", "1"},  // a Sunday
    {"len('ab  ')", "2"},
    {"len(12345)", "5"},
    {"charindex('c','abcabc')", "3"},
    {"charindex('z','abc')", "0"},
    {"substring('abcdef',2,3)", "bcd"},
    {"left('abcdef',2)+right('abcdef',2)", "abef"},
    {"right('abc',5)", "abc"},
    {"isnull(null,'x')+isnull('y','z')", "xy"},
    {"'A'+rtrim('x  ')+'B'", "AxB"},
    {"'n'+cast(3*2 as varchar(10))+'-'+convert(varchar(10),7)", "n6-7"},
    {"'a'+case when 1=1 then 'b' else 'c' end", "ab"},
    {"'x'+null", "NULL"},
    {"1+2*3", "7"},
    {"(select top 1 v from N order by k desc)", "c"},
    {"(select top 1 v from N where k<3 order by k desc)+'/'+(select top 1 v from N order by k)", "b/a"},
};

// Shows the expression in GoogleTest's output in place of the bytes of the struct; found through
// the namespace of Evaluation like the overload for Rewrite.
void PrintTo(const Evaluation& e, std::ostream* os) { *os << e.expression; }

// Two bodies use this fixture, one on in-memory SQLite and one on PostgreSQL, so each expression
// has to give the same text on both. The second is skipped where no server is named.
class EvaluationTest : public testing::TestWithParam<Evaluation> {};

// Runs the rewritten expression and compares its value, which the rewrite tables don't do: they
// fix the wording and check that it compiles. Here a rewrite that compiles but counts days wrongly
// would fail.
TEST_P(EvaluationTest, GivesTheServersResult)
{
    // The schema itself isn't read by the expressions; the connection is wanted for its registered
    // collation, which a rewritten comparison may name.
    Db db = schemaDb();
    // Three rows with keys 1 to 3 give the `top 1` expressions an order to prove: descending by k
    // must yield c, and with k<3 must yield b. Without its order by, the rewritten limit could
    // return another row. One sqlite3_exec call runs both statements.
    ASSERT_EQ(sqlite3_exec(db.get(), "create table N (k integer, v text); insert into N values (1,'a'),(2,'b'),(3,'c')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The rewriter takes whole statements, so the expression is made the only column of a select.
    // The result is then always read from column 0.
    const std::string sql = toSqlite(std::string("select ") + GetParam().expression);
    sqlite3_stmt* stmt = nullptr;
    // An ASSERT, because stepping and reading below make no sense without a compiled statement.
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get()) << "\n" << sql;
    // A select without a from clause gives exactly one row, and a sub-select that finds nothing
    // would still give a row holding null. Anything but SQLITE_ROW therefore means that evaluation
    // itself failed.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite converts the value to text whatever its type, so an integer 2 arrives as "2". The
    // pointer is null for SQL NULL and belongs to the statement, which makes it unusable after the
    // finalize below.
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    // Copies the text into a string while the statement still owns it. Null is mapped to the word
    // NULL first, since building a std::string from a null pointer is undefined; the row
    // `'x'+null` takes this path.
    EXPECT_EQ(text ? std::string(reinterpret_cast<const char*>(text)) : std::string("NULL"), GetParam().result) << sql;
    sqlite3_finalize(stmt);
}

// The same expressions through the data layer on PostgreSQL, when a server is named.
TEST_P(EvaluationTest, GivesTheServersResultOnPostgres)
{
    // Looks only at MILL_TEST_PG and not at MILL_TEST_BACKEND, so these cases also run during a
    // SQLite run as long as a server is named.
    const char* server = std::getenv("MILL_TEST_PG");
    // A variable that is set but empty counts as no server. GTEST_SKIP returns from the test body,
    // so nothing below tries to connect.
    if (!server || !*server)
        GTEST_SKIP() << "no PostgreSQL server: set MILL_TEST_PG";
    // Declared before the transaction so that it is destroyed after it: the rollback needs a
    // connection that is still open.
    data::Connection c;
    c.open(server);
    data::Transaction t(c);  // the table goes with the rollback
    // A temporary table is visible to its own session alone, so cases running at the same time on
    // one server can each have a table N. The setup goes through executeNative in the server's own
    // SQL, leaving the translation to be exercised by the expression alone.
    c.executeNative("create temporary table N (k integer, v text)");
    c.executeNative("insert into N values (1,'a'),(2,'b'),(3,'c')");
    // Receives the rows of the batch and keeps the first column of the first row, as the SQLite
    // body does with its single step.
    struct First : data::RowSink {
        data::Value v;
        // Kept apart from the value because a null result and no row at all would otherwise look
        // alike: the first is a valid outcome, the second fails the test.
        bool seen = false;
        void columns(const std::vector<data::FieldDef>&) override {}
        void row(const std::vector<data::Value>& r) override
        {
            // Only the first row counts; later ones leave the value alone. `at` throws on a row
            // without columns instead of reading past its end.
            if (!seen)
                v = r.at(0);
            seen = true;
        }
    } first;
    // The expression goes in as SQL Server text with no parameters, so the data layer has to
    // translate it before PostgreSQL sees it. This is the step under test.
    c.executeBatch(std::string("select ") + GetParam().expression, {}, &first);
    // Must hold before the value is read: without a row `v` would still be the default Value and
    // could pass for a result.
    ASSERT_TRUE(first.seen);
    std::string got = first.v.isNull() ? "NULL" : first.v.asString();
    // PostgreSQL returns a typed timestamp where SQLite returns text, so it is formatted
    // explicitly to match the form written in kEvaluations. For dateadd(day,1,'2024-02-28') that
    // is "2024-02-29 00:00:00". This overrides the asString text taken just above.
    if (first.v.type() == data::FieldType::DateTime)
        got = first.v.asDateTime().toIsoString();
    // The streamed part is evaluated only when the comparison fails, so the extra translation
    // costs nothing on success. It shows the PostgreSQL text that produced the wrong value.
    EXPECT_EQ(got, GetParam().result) << data::dialect::toPostgres(std::string("select ") + GetParam().expression).sql;
}

// One instantiation feeds both bodies of EvaluationTest, so a new row must hold on SQLite and on
// PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Functions, EvaluationTest, testing::ValuesIn(kEvaluations));

// Constructs without a faithful SQLite form are refused by name.
struct Refusal {
    // A statement that toSqlite has to reject by throwing; producing any text for it fails the
    // test.
    const char* tsql;
    // Searched for as a plain, case-sensitive substring, so the rest of the message may change
    // freely but this piece may not.
    const char* named;  // part of the message
};

// Refusing is preferred to a rewrite that would change the result. In SQLite a limit belongs to a
// whole union, so the `top 1` of the first branch can't simply become one. `getdate()-7` is turned
// down with a message that names dateadd, the form that can be rewritten. The exec rows belong
// here because procedure calls are read by parseExec and not by toSqlite.
const Refusal kRefusals[] = {
    {"select top 10 percent * from CK_SXPB_CR", "top ... percent"},
    {"select top 1 with ties SPID from CK_SXPB_CR order by Qty", "with ties"},
    {"select top 1 SPID from CK_SXPB_CR union select SPID from WFB_MJJY", "top in a union"},
    {"select SPID into #t from CK_SXPB_CR", "#t"},
    {"select SPID into Copy from CK_SXPB_CR", "select ... into"},
    {"select @n=count(*) from CK_SXPB_CR", "@n"},
    {"declare @n int", "declare"},
    {"set nocount on", "set"},
    {"if exists(select 1 from WFB_MJJY) delete from WFB_MJJY", "if"},
    {"create table X (ID int identity(1,1))", "create"},
    {"exec Get_SY_MaxBH 'PR','CK_SXPB_CR',3,1", "exec"},
    {"update A set Qty=B.Qty from CK_SXPB_CR A inner join CK_BanCP_CR B on A.SPID=B.SubId", "from clause"},
    {"delete A from CK_SXPB_CR A inner join WFB_MJJY B on A.SPID=B.APID", "second from"},
    {"update top (5) CK_SXPB_CR set Qty=0", "update top"},
    {"select SPID from CK_SXPB_CR with(index(IX_SPID))", "table hint"},
    {"select getdate()-7", "dateadd"},
    {"select SPID from CK_SXPB_CR where CRTime>getdate()+1", "dateadd"},
    {"select 'a'+SPName-1 from CK_SXPB_CR", "'-' in a string concatenation"},
    {"select charindex('a',SPName,2) from CK_SXPB_CR", "charindex with a start position"},
    {"select right(SPName,Qty) from CK_SXPB_CR", "right() with a computed length"},
    {"select stuff(SPName,1,1,'') from CK_SXPB_CR", "stuff()"},
    {"select datename(month,CRTime) from CK_SXPB_CR", "datename()"},
    {"select convert(varchar(20),CRTime,100) from CK_SXPB_CR", "style 100"},
    {"select convert(xml,SPName) from CK_SXPB_CR", "conversion to xml"},
    {"select datediff(quarter,CRTime,getdate()) from CK_SXPB_CR", "quarter"},
    {"select SPID from CK_SXPB_CR for xml auto", "for"},
    {"select SPID from CK_SXPB_CR option (maxdop 1)", "option"},
    {"select SPID from CK_SXPB_CR A cross apply (select 1 x) B", "apply"},
    {"update CK_SXPB_CR set Qty+=1", "+="},
    {"select SPID from CK_SXPB_CR where Qty!<1", "!<"},
    {"insert into WFB_MJJY exec P_View_Order '','',''", "insert ... exec"},
};

// Prints the refused statement in GoogleTest's output instead of the struct's bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.tsql; }

// Stateless, and needs no database: a refusal must come from the rewriter itself, before SQLite
// sees any text.
class RefusalTest : public testing::TestWithParam<Refusal> {};

// Checks both that the statement is refused and that the message tells which construct was the
// reason, so a refusal for some unrelated cause doesn't count.
TEST_P(RefusalTest, ThrowsNamingTheConstruct)
{
    // Written as try and catch because EXPECT_THROW checks the type of an exception but gives no
    // access to its message.
    try {
        const std::string sql = toSqlite(GetParam().tsql);
        // Reached only when nothing was thrown. Showing the text makes clear what the rewriter
        // produced for a construct it should have turned down.
        FAIL() << "rewritten to: " << sql;
    } catch (const data::Error& e) {
        // Only data::Error arrives here; another exception type leaves the body and is reported by
        // GoogleTest as a failure. The full message is printed so that a changed wording can be
        // told from a wrong reason.
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

// Adding a construct to the refused set takes only a row in kRefusals. If the rewriter later
// learns a form for it, the row has to move to a rewrite table.
INSTANTIATE_TEST_SUITE_P(Unsupported, RefusalTest, testing::ValuesIn(kRefusals));

// Input that isn't exactly one well-formed statement must throw: an open quote, bracket,
// parenthesis, comment or case, a stray closing parenthesis, a backtick, a wrong argument count,
// two statements, or none. Blank and comment-only text are errors here although splitBatch accepts
// them, so a batch has to be split before its pieces are rewritten.
TEST(Dialect, MalformedStatementsAreErrors)
{
    // EXPECT_THROW lets the loop go on after a failure, so one run reports each input that was
    // accepted; the streamed text tells them apart.
    for (const char* bad : {"select 'abc from T", "select [abc from T", "select (1 from T", "select 1) from T",
                            "select a /* b from T", "select case when a=1 then 2 from T", "select `a` from T",
                            "select 1; select 2", "", "  -- nothing\n", "select isnull(a) from T"})
        EXPECT_THROW(toSqlite(bad), data::Error) << bad;
}

// One batch and the statements it must be cut into. The pieces are still SQL Server text:
// splitting comes first and rewriting is a separate step for each piece.
struct Split {
    const char* batch;
    // In the order of the batch, without outer blanks and separating semicolons. Text inside a
    // piece is untouched, including a comment such as `-- delete` at its end. An empty list is the
    // right answer for a batch of semicolons and comments.
    std::vector<std::string> statements;
};

// Names a case by its batch text in GoogleTest's output, where the struct would otherwise appear
// as bytes.
void PrintTo(const Split& s, std::ostream* os) { *os << s.batch; }

// Batches rarely have semicolons, so a boundary is a word that can begin a statement, outside
// quotes, comments and parentheses, unless the current statement still needs it. In "insert into
// KH_ZDY(ZDYNo) select 'a' union all select 'b' select * from KH_ZDY" the first select feeds the
// insert, the second belongs to the union, and only the third starts a new statement. Names such
// as A.[select] and A.set don't cut either, and an `if` condition is a piece separate from the
// statement after it.
const Split kSplits[] = {
    {"Update YF_Money_CRID set CRID=CRID+1 select * from YF_Money_CRID ",
     {"Update YF_Money_CRID set CRID=CRID+1", "select * from YF_Money_CRID"}},
    {"Update YF_Money_CRID set CRID=CRID+1\nselect * from YF_Money_CRID \n",
     {"Update YF_Money_CRID set CRID=CRID+1", "select * from YF_Money_CRID"}},
    {"insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) select :ZDYNo,:ZDYName,:Type,:MainType ",
     {"insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) select :ZDYNo,:ZDYName,:Type,:MainType"}},
    {"update JYOrder_Sub SET Huilv=isnull((select Huilv from JYOrderCon_Sub X where X.SubId=JYOrder_Sub.SOrddefstr10),1) where Huilv=0",
     {"update JYOrder_Sub SET Huilv=isnull((select Huilv from JYOrderCon_Sub X where X.SubId=JYOrder_Sub.SOrddefstr10),1) where Huilv=0"}},
    // the delete batch of an issue list: line, parcel recompute, transfer receipt, receivable line
    {"delete from CK_SXPB_CR where SPID=:SPID\n"
     "update CK_SXPB_CR set MXKCQty=(select sum(isnull(Qty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:FZSPID) where SPID=:FZSPID\n"
     "delete from CK_SXPB_CR where PYID=:PYID\n"
     "delete from YF_Money_CR where mainID=:SPID\n",
     {"delete from CK_SXPB_CR where SPID=:SPID",
      "update CK_SXPB_CR set MXKCQty=(select sum(isnull(Qty,0)*CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:FZSPID) where SPID=:FZSPID",
      "delete from CK_SXPB_CR where PYID=:PYID", "delete from YF_Money_CR where mainID=:SPID"}},
    // a register row's update and its account adjustment
    {"update YF_Money_CR set Money=:Money,BBMoney=:BBMoney,Editer=:Editer,Edittime=getdate() where YFID=:YFID "
     "update YF_Money_KC set KCBBMoney=KCBBMoney-:OldMoney+:NewMoney where CRID=:CRID",
     {"update YF_Money_CR set Money=:Money,BBMoney=:BBMoney,Editer=:Editer,Edittime=getdate() where YFID=:YFID",
      "update YF_Money_KC set KCBBMoney=KCBBMoney-:OldMoney+:NewMoney where CRID=:CRID"}},
    {"exec Get_SY_MaxBH \n 'PR'\n,'CK_SXPB_CR'\n,3\n,1\n", {"exec Get_SY_MaxBH \n 'PR'\n,'CK_SXPB_CR'\n,3\n,1"}},
    {"exec Get_SY_MaxBH 'PR','CK_SXPB_CR',3,1 select * from KH_ZDY",
     {"exec Get_SY_MaxBH 'PR','CK_SXPB_CR',3,1", "select * from KH_ZDY"}},
    {"insert into KH_ZDY(ZDYNo) select 'a' union all select 'b' select * from KH_ZDY",
     {"insert into KH_ZDY(ZDYNo) select 'a' union all select 'b'", "select * from KH_ZDY"}},
    {"insert into KH_ZDY(ZDYNo) values('a') select * from KH_ZDY;delete from KH_ZDY;",
     {"insert into KH_ZDY(ZDYNo) values('a')", "select * from KH_ZDY", "delete from KH_ZDY"}},
    {"select case when a=1 then 'update' else 'x' end from T where b in (select c from D) -- delete\nupdate T set a=1",
     {"select case when a=1 then 'update' else 'x' end from T where b in (select c from D) -- delete", "update T set a=1"}},
    {"select A.[select], A.set from T A set nocount on", {"select A.[select], A.set from T A", "set nocount on"}},
    {"declare @n int set @n=1 if @n=1 print 'x'", {"declare @n int", "set @n=1", "if @n=1", "print 'x'"}},
    {" ;; -- only a comment\n ; ", {}},
};

// Stateless fixture that works on text alone. Whether the pieces can then be rewritten isn't asked
// here: several, such as the declare and set ones, are among those toSqlite refuses.
class SplitTest : public testing::TestWithParam<Split> {};

// A wrong cut changes meaning without necessarily causing an error, since both halves of an insert
// ... select cut apart can look like statements. For that reason the batches that must stay whole
// matter as much as those that must be cut.
TEST_P(SplitTest, GivesTheStatements)
{
    // Comparing the vectors covers the number of pieces, their order and their exact text at once.
    EXPECT_EQ(splitBatch(GetParam().batch), GetParam().statements);
}

// Runs the table above as Batches/SplitTest; the number in a case name is the row's position.
INSTANTIATE_TEST_SUITE_P(Batches, SplitTest, testing::ValuesIn(kSplits));

// Boundaries depend on knowing what is quoted, commented or nested, so a batch with an open quote,
// comment or parenthesis has no dependable cut. It must throw as a whole rather than return the
// pieces found so far.
TEST(Dialect, SplitBatchRejectsUnbalancedText)
{
    // The third input closes a parenthesis that was never opened: the nesting depth may not fall
    // below zero, even though a complete second statement follows.
    for (const char* bad : {"select 'a", "select (1", "select 1) select 2", "select /* x"})
        EXPECT_THROW(splitBatch(bad), data::Error) << bad;
}

// The counter batch of the account opening returns the advanced row.
TEST(Dialect, CounterBatchReturnsTheAdvancedRow)
{
    // Splitting, rewriting and running are joined here on one connection, because the second
    // statement has to see the row the first one changed.
    Db db = schemaDb();
    // The schema creates the counter table empty, and an update of no rows would leave the select
    // with nothing to return. The starting value 41 gives the test a row to advance.
    ASSERT_EQ(sqlite3_exec(db.get(), "insert into YF_Money_CRID values (41)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Zero is neither the starting value nor the expected one, so a run in which no row came back
    // is recognisable in the failure.
    int crid = 0;
    // The batch has no semicolon and yields two pieces. They must run in this order: reading first
    // would return 41.
    for (const std::string& statement : splitBatch("Update YF_Money_CRID set CRID=CRID+1 select * from YF_Money_CRID ")) {
        // Each piece is rewritten by itself, because toSqlite accepts a single statement.
        const std::string sql = toSqlite(statement);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        // The update is carried out by its first step, which returns SQLITE_DONE, so the body is
        // skipped and `crid` stays 0. For the select the loop runs once for the single row and
        // stores the value.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            crid = sqlite3_column_int(stmt, 0);
        // Ends the statement before the next one is prepared and before the connection is closed
        // at the end of the test.
        sqlite3_finalize(stmt);
    }
    // 41 + 1 = 42. A result of 41 would mean that the update had no effect on the row read, and 0
    // that no row was returned.
    EXPECT_EQ(crid, 42);
}

// One procedure call with the name and arguments parseExec must read from it.
struct Call {
    const char* statement;
    // Expected without brackets and without the `dbo.` prefix, so [dbo].[P_YSSK_List] is found as
    // P_YSSK_List. Its case stays as written.
    const char* name;
    // Kind and text belong together: `null` and `''` both have empty text and differ only in kind.
    // Quotes are removed and doubled ones halved, a parameter loses its colon, and a number keeps
    // a minus but drops a plus, so +2 becomes "2".
    std::vector<std::pair<ExecArg::Kind, std::string>> args;
};

// Shows the call as written in GoogleTest's output; declared beside Call so that lookup through
// its namespace finds it.
void PrintTo(const Call& c, std::ostream* os) { *os << c.statement; }

// The same call appears on one line and spread over several, because line breaks and blanks around
// commas must not matter. Further rows cover the long word EXECUTE, an N prefix, a closing
// semicolon, a trailing remark and a call without arguments, which gives an empty list and not an
// error.
const Call kCalls[] = {
    {"exec Get_SY_MaxBH 'PR','CK_SXPB_CR',3,1",
     "Get_SY_MaxBH",
     {{ExecArg::Text, "PR"}, {ExecArg::Text, "CK_SXPB_CR"}, {ExecArg::Number, "3"}, {ExecArg::Number, "1"}}},
    {"exec Get_SY_MaxBH \n 'PR'\n,'CK_SXPB_CR'\n,3\n,1\n",
     "Get_SY_MaxBH",
     {{ExecArg::Text, "PR"}, {ExecArg::Text, "CK_SXPB_CR"}, {ExecArg::Number, "3"}, {ExecArg::Number, "1"}}},
    {"exec Get_SY_MaxBH :Prefix,:Table,:Len,:Step",
     "Get_SY_MaxBH",
     {{ExecArg::Param, "Prefix"}, {ExecArg::Param, "Table"}, {ExecArg::Param, "Len"}, {ExecArg::Param, "Step"}}},
    {"exec P_View_Order :begdate,:enddate,:WSql",
     "P_View_Order",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}, {ExecArg::Param, "WSql"}}},
    {" exec  P_OrderNo_YSK :begdate,:enddate,1,'' ",
     "P_OrderNo_YSK",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}, {ExecArg::Number, "1"}, {ExecArg::Text, ""}}},
    {" exec P_View_YFK :begdate,:Enddate,2,:orderno ",
     "P_View_YFK",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "Enddate"}, {ExecArg::Number, "2"}, {ExecArg::Param, "orderno"}}},
    {"EXECUTE dbo.ClothContractSX_QryList :MainId,:WSql;",
     "ClothContractSX_QryList",
     {{ExecArg::Param, "MainId"}, {ExecArg::Param, "WSql"}}},
    {"exec [dbo].[P_YSSK_List] N'2024-01-01', '2024-02-01'",
     "P_YSSK_List",
     {{ExecArg::Text, "2024-01-01"}, {ExecArg::Text, "2024-02-01"}}},
    {"exec P_X ' and A.Filler=''张三''', -1.5, null, +2 -- trailing remark",
     "P_X",
     {{ExecArg::Text, " and A.Filler='张三'"}, {ExecArg::Number, "-1.5"}, {ExecArg::Null, ""}, {ExecArg::Number, "2"}}},
    {" exec P_View_Cost :begdate,:enddate,:WSql",
     "P_View_Cost",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}, {ExecArg::Param, "WSql"}}},
    {" exec P_YFFK_List :begdate,:Enddate", "P_YFFK_List", {{ExecArg::Param, "begdate"}, {ExecArg::Param, "Enddate"}}},
    {" exec  P_OrderNo_YSK :begdate,:enddate", "P_OrderNo_YSK", {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}}},
    {" exec  P_OrderNo_YSKDL :begdate,:enddate", "P_OrderNo_YSKDL", {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}}},
    {" exec  P_OrderNo_YSK_View :begdate,:enddate,:WSql",
     "P_OrderNo_YSK_View",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}, {ExecArg::Param, "WSql"}}},
    {" exec  P_OrderNo_YSK :begdate,:enddate,2,:orderno ",
     "P_OrderNo_YSK",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "enddate"}, {ExecArg::Number, "2"}, {ExecArg::Param, "orderno"}}},
    {" exec P_View_YFK :begdate,:Enddate,1,'' ",
     "P_View_YFK",
     {{ExecArg::Param, "begdate"}, {ExecArg::Param, "Enddate"}, {ExecArg::Number, "1"}, {ExecArg::Text, ""}}},
    {"exec P_YFFK_List", "P_YFFK_List", {}},
};

// Needs no database: the procedures are never called, only their call text is read.
class ExecTest : public testing::TestWithParam<Call> {};

// Arguments are positional, so their order is part of the result along with their kind and text.
TEST_P(ExecTest, ReadsNameAndArguments)
{
    // The result can be empty, which is how parseExec says that a statement isn't a call;
    // malformed calls throw instead.
    const auto call = parseExec(GetParam().statement);
    // Stops the test before the result is dereferenced below, which an empty one doesn't allow.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, GetParam().name);
    // Rebuilt as plain pairs so that the whole list can be compared and printed with the operators
    // the standard types already have, with no need for equality on ExecArg.
    std::vector<std::pair<ExecArg::Kind, std::string>> args;
    for (const ExecArg& a : call->args)
        args.emplace_back(a.kind, a.text);
    EXPECT_EQ(args, GetParam().args);
}

// Runs the calls above as Procedures/ExecTest, numbered by their position in kCalls.
INSTANTIATE_TEST_SUITE_P(Procedures, ExecTest, testing::ValuesIn(kCalls));

// An empty result is the answer for anything that doesn't begin with the word exec, so a caller
// can ask parseExec first and treat the statement as ordinary SQL otherwise. Throwing here would
// break that use.
TEST(Dialect, ParseExecIgnoresOtherStatements)
{
    // Each input has the letters exec in a misleading place or not at all: as a column name,
    // inside a leading comment that must be skipped to reach the select, and as the start of the
    // longer word `executed`.
    for (const char* other : {"select * from KH_ZDY", "update T set exec=1", "  -- exec P\nselect 1", "executed"})
        EXPECT_FALSE(parseExec(other)) << other;
}

// Once the first word is exec the statement is a call, and anything unreadable after it must
// throw. An empty result would pass it on as ordinary SQL and hide the real mistake.
TEST(Dialect, ParseExecRejectsMalformedCalls)
{
    // Besides broken lists such as a missing or trailing comma, this holds forms that SQL Server
    // allows but parseExec doesn't accept: named arguments, a captured return value, a string to
    // execute, output and default arguments, and an owner other than dbo.
    for (const char* bad : {"exec", "exec P 'a' 'b'", "exec P 'a',", "exec P ,1", "exec P a", "exec P (1)",
                            "exec P @x=1", "exec @r=P", "exec ('select 1')", "exec P :a output",
                            "exec owner.P 1", "exec P 'abc", "exec P default"})
        EXPECT_THROW(parseExec(bad), data::Error) << bad;
}

}  // namespace
