-- Schema of the mill office database (SQLite).
-- Text columns use CI_AS: letter case and trailing blanks are ignored when comparing.
-- Dates are ISO text 'yyyy-MM-dd HH:MM:SS'; money, quantities and rates are DECIMAL(18,4).

------------------------------------------------------------------------------
-- Document numbers
------------------------------------------------------------------------------

-- Last number handed out per prefix and table (Get_SY_MaxBH).
CREATE TABLE SY_MaxBH (
    Prefix    TEXT COLLATE CI_AS NOT NULL,
    TableName TEXT COLLATE CI_AS NOT NULL,
    LastNo    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Prefix, TableName)
);

------------------------------------------------------------------------------
-- Custom item lists: one header row per list (ZDYNo = list key, Type 'Main'),
-- one row per item (Type = list key).
------------------------------------------------------------------------------

CREATE TABLE KH_ZDY (
    ZDYNo    TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    ZDYName  TEXT COLLATE CI_AS,
    Type     TEXT COLLATE CI_AS,
    MainType TEXT COLLATE CI_AS,
    Note     TEXT COLLATE CI_AS,
    valid    TEXT COLLATE CI_AS,
    OrderNo  DECIMAL(18,4),
    ZdyFlag  INTEGER,
    HelpType TEXT COLLATE CI_AS,
    ZdyStr1  TEXT COLLATE CI_AS,
    ZdyStr2  TEXT COLLATE CI_AS,
    ZdyStr3  TEXT COLLATE CI_AS,
    ZdyStr4  TEXT COLLATE CI_AS,
    ZdyStr5  TEXT COLLATE CI_AS
);
CREATE INDEX IX_KH_ZDY_Type ON KH_ZDY (Type, MainType);
CREATE INDEX IX_KH_ZDY_TypeName ON KH_ZDY (Type, ZDYName);

------------------------------------------------------------------------------
-- Catalog of suppliers ('GYS'), customers ('KHName') and products ('CP').
-- Kept by other parts of the mill's system.
------------------------------------------------------------------------------

CREATE TABLE KH_Zdy_Attachment (
    ATID      TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    Type      TEXT COLLATE CI_AS,
    ZdyCode   TEXT COLLATE CI_AS,
    ZdyName   TEXT COLLATE CI_AS,
    zdyNameTj TEXT COLLATE CI_AS,
    zdyNameZ  TEXT COLLATE CI_AS,
    DEFstr1   TEXT COLLATE CI_AS,
    DEFstr2   TEXT COLLATE CI_AS,
    DEFstr3   TEXT COLLATE CI_AS,
    DEFstr4   TEXT COLLATE CI_AS,
    DEFstr5   TEXT COLLATE CI_AS,
    DEFstr6   TEXT COLLATE CI_AS,
    DEFstr7   TEXT COLLATE CI_AS,
    DEFstr8   TEXT COLLATE CI_AS,
    DEFNote1  TEXT COLLATE CI_AS,
    DEFNote2  TEXT COLLATE CI_AS,
    Mrate     DECIMAL(18,4),        -- planned shrinkage, percent
    DefFlt1   DECIMAL(18,4),        -- customer credit limit
    Note      TEXT COLLATE CI_AS,
    Filler    TEXT COLLATE CI_AS,
    FillTime  DATETIME,
    khType    TEXT COLLATE CI_AS
);
CREATE INDEX IX_KH_Zdy_Attachment_Code ON KH_Zdy_Attachment (Type, ZdyCode);
CREATE INDEX IX_KH_Zdy_Attachment_Name ON KH_Zdy_Attachment (Type, ZdyName);

-- Supplier master of the contracts.
CREATE TABLE ZH_KH_Info (
    ZKId      TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    Type      TEXT COLLATE CI_AS,
    Valid     TEXT COLLATE CI_AS,
    KHCode    TEXT COLLATE CI_AS,
    KHName    TEXT COLLATE CI_AS,
    KHNameJC  TEXT COLLATE CI_AS,
    KHType    TEXT COLLATE CI_AS,
    TJKHName  TEXT COLLATE CI_AS,
    ZKTelNo   TEXT COLLATE CI_AS,
    ZKFax     TEXT COLLATE CI_AS,
    ZKAddress TEXT COLLATE CI_AS
);
CREATE INDEX IX_ZH_KH_Info_Type ON ZH_KH_Info (Type, Valid);

-- Product files (English names by product number).
CREATE TABLE CP_YDang (
    CYNo    TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    CYEName TEXT COLLATE CI_AS
);

-- Pictures of the mill's system; no window of these modules reads a column of it.
CREATE TABLE TP_File (
    TFID INTEGER PRIMARY KEY AUTOINCREMENT
);

------------------------------------------------------------------------------
-- Production orders and sales contracts, written by other parts of the
-- mill's system. The modules update only the collection columns
-- (OrdDefNote3, OrdDefNote4, YSYBMoneyFZ, YSYBFlag, SOrdDefNote4) and a
-- missing line rate (Huilv).
-- Order header and line must not share column names other than MainId and
-- OrderNo: the pickers join them with A.*,B.* and read the first occurrence.
------------------------------------------------------------------------------

CREATE TABLE JYOrder_Main (
    MainId         TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    OrderNo        TEXT COLLATE CI_AS,
    ConNo          TEXT COLLATE CI_AS,
    status         TEXT COLLATE CI_AS,      -- '1' open; null or '0' not listed
    OrdDate        DATETIME,
    DlyDate        DATETIME,
    CustomerNo     TEXT COLLATE CI_AS,
    CustomerNoName TEXT COLLATE CI_AS,
    Filler         TEXT COLLATE CI_AS,      -- salesperson
    FillTime       DATETIME,
    OrdPerson1     TEXT COLLATE CI_AS,
    OrdDefStr1     TEXT COLLATE CI_AS,      -- company product number
    OrdDefStr2     TEXT COLLATE CI_AS,      -- company header
    JGFactoryName  TEXT COLLATE CI_AS,
    MPRTCode       TEXT COLLATE CI_AS,
    MPRTCodeName   TEXT COLLATE CI_AS,
    MPRTSpec       TEXT COLLATE CI_AS,
    MPRTCF         TEXT COLLATE CI_AS,
    MPRTMF         TEXT COLLATE CI_AS,
    MPRTKZ         TEXT COLLATE CI_AS,
    MPRTColor      TEXT COLLATE CI_AS,
    MPRThx         TEXT COLLATE CI_AS,
    MPRTGY         TEXT COLLATE CI_AS,
    MPRTGYHZ       TEXT COLLATE CI_AS,
    ClothOneQty    DECIMAL(18,4),           -- grey cloth per piece
    MPRTOneQty     DECIMAL(18,4),           -- finished cloth per piece
    OneQtyUnit     TEXT COLLATE CI_AS,
    Note           TEXT COLLATE CI_AS,
    OrdDefNote3    TEXT COLLATE CI_AS,      -- collection status
    OrdDefNote4    TEXT COLLATE CI_AS,      -- collection note
    YSYBMoneyFZ    DECIMAL(18,4),           -- manual open foreign-currency balance
    YSYBFlag       INTEGER                  -- 1: the manual balance applies
);
CREATE INDEX IX_JYOrder_Main_OrderNo ON JYOrder_Main (OrderNo);
CREATE INDEX IX_JYOrder_Main_ConNo ON JYOrder_Main (ConNo);
CREATE INDEX IX_JYOrder_Main_OrdDate ON JYOrder_Main (OrdDate);

CREATE TABLE JYOrder_Sub (
    SubId         TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    MainId        TEXT COLLATE CI_AS,
    OrderNo       TEXT COLLATE CI_AS,
    PRTColor      TEXT COLLATE CI_AS,
    PRTHX         TEXT COLLATE CI_AS,
    SOrddefstr1   TEXT COLLATE CI_AS,       -- colour number
    SOrddefstr10  TEXT COLLATE CI_AS,       -- sales-contract line (JYOrderCon_Sub.SubId)
    PRTkuanNo     TEXT COLLATE CI_AS,
    PRTOrderQty   DECIMAL(18,4),
    PRTOrderKgQty DECIMAL(18,4),
    OrderUnit     TEXT COLLATE CI_AS,
    PRTPrice      DECIMAL(18,4),
    PriceUnit     TEXT COLLATE CI_AS,       -- currency of the price
    Huilv         DECIMAL(18,4),
    SOrdDefNote4  TEXT COLLATE CI_AS        -- line note
);
CREATE INDEX IX_JYOrder_Sub_MainId ON JYOrder_Sub (MainId);

CREATE TABLE JYOrderCon_Main (
    MainId         TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    ConNo          TEXT COLLATE CI_AS,
    CustomerNoName TEXT COLLATE CI_AS,
    KhconNo        TEXT COLLATE CI_AS,      -- customer's PO number
    ConPerson2     TEXT COLLATE CI_AS,
    ConPerson3     TEXT COLLATE CI_AS,
    conDefstr2     TEXT COLLATE CI_AS,
    conDefstr6     TEXT COLLATE CI_AS,
    condefstr10    TEXT COLLATE CI_AS,
    priceNote      TEXT COLLATE CI_AS,
    Payment        TEXT COLLATE CI_AS,
    ShippMent      TEXT COLLATE CI_AS,
    CPZHName       TEXT COLLATE CI_AS,      -- customs name
    CPCFBi         TEXT COLLATE CI_AS       -- composition in percent
);
CREATE INDEX IX_JYOrderCon_Main_ConNo ON JYOrderCon_Main (ConNo);

CREATE TABLE JYOrderCon_Sub (
    SubId     TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    MainId    TEXT COLLATE CI_AS,
    PriceUnit TEXT COLLATE CI_AS,
    Huilv     DECIMAL(18,4)
);
CREATE INDEX IX_JYOrderCon_Sub_MainId ON JYOrderCon_Sub (MainId);

-- Packing lists of the contracts.
CREATE TABLE JYOrder_Main_MD (
    MDID      INTEGER PRIMARY KEY AUTOINCREMENT,
    ConMainId TEXT COLLATE CI_AS,
    COnSubId  TEXT COLLATE CI_AS
);
CREATE INDEX IX_JYOrder_Main_MD_ConMainId ON JYOrder_Main_MD (ConMainId);
CREATE INDEX IX_JYOrder_Main_MD_ConSubId ON JYOrder_Main_MD (COnSubId);

-- Finished-goods deliveries: one row per piece.
CREATE TABLE CK_BanCP_CR (
    BCPID  INTEGER PRIMARY KEY AUTOINCREMENT,
    MainId TEXT COLLATE CI_AS,
    SubId  TEXT COLLATE CI_AS,
    CRTime DATETIME,
    CRType TEXT COLLATE CI_AS,              -- '正常出库' counts as a sale
    CPType TEXT COLLATE CI_AS,              -- grade: '正品' counts
    Qty    DECIMAL(18,4)
);
CREATE INDEX IX_CK_BanCP_CR_MainId ON CK_BanCP_CR (MainId);
CREATE INDEX IX_CK_BanCP_CR_SubId ON CK_BanCP_CR (SubId);

-- Inspection records; APID is the inspected issue line (CK_SXPB_CR.SPID).
CREATE TABLE WFB_MJJY (
    MJID INTEGER PRIMARY KEY AUTOINCREMENT,
    APID TEXT COLLATE CI_AS
);
CREATE INDEX IX_WFB_MJJY_APID ON WFB_MJJY (APID);

------------------------------------------------------------------------------
-- Warehouse movement lines. A receipt line is a parcel (FZSPID = SPID) that
-- caches its remaining quantity and pieces; an issue line names its parcel.
-- No column here may be named OrderNo, OrderNoCK, SOrddefstr1, PRTColor,
-- PRTHX or SPEName: the lists add those from the orders next to A.*.
------------------------------------------------------------------------------

CREATE TABLE CK_SXPB_CR (
    SPID            TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    FZSPID          TEXT COLLATE CI_AS,     -- parcel
    PYID            TEXT COLLATE CI_AS,     -- transfer issue of a transfer pair
    CKName          TEXT COLLATE CI_AS,     -- '坯布', '外加工', '待检布'
    CRFlag          TEXT COLLATE CI_AS,     -- '入库', '出库'
    CRQtyFlag       INTEGER,                -- 1 receipt, -1 issue
    CRType          TEXT COLLATE CI_AS,
    SSType          TEXT COLLATE CI_AS,     -- '自己', '客户'
    CRTime          DATETIME,
    Filler          TEXT COLLATE CI_AS,
    Editer          TEXT COLLATE CI_AS,
    EditTime        DATETIME,
    FactoryNo       TEXT COLLATE CI_AS,
    FactoryName     TEXT COLLATE CI_AS,
    FromFactoryNo   TEXT COLLATE CI_AS,
    FromFactoryName TEXT COLLATE CI_AS,
    ToFactoryNo     TEXT COLLATE CI_AS,
    ToFactoryName   TEXT COLLATE CI_AS,
    CustomerNoName  TEXT COLLATE CI_AS,
    SYRName         TEXT COLLATE CI_AS,     -- heading company of an issue
    ORDMainIdRK     TEXT COLLATE CI_AS,     -- order the stock belongs to
    ORDSubIdRK      TEXT COLLATE CI_AS,
    ORDMainIdCK     TEXT COLLATE CI_AS,     -- order an issue goes to
    ORDSubIdCK      TEXT COLLATE CI_AS,
    QCOrderNo       TEXT COLLATE CI_AS,
    CKOrderNo       TEXT COLLATE CI_AS,
    CPID            TEXT COLLATE CI_AS,     -- KH_Zdy_Attachment.ATID
    SPName          TEXT COLLATE CI_AS,
    SPCode          TEXT COLLATE CI_AS,
    SPSpec          TEXT COLLATE CI_AS,
    SPCF            TEXT COLLATE CI_AS,
    SPMF            TEXT COLLATE CI_AS,
    SPKZ            TEXT COLLATE CI_AS,
    SPColor         TEXT COLLATE CI_AS,
    SPHX            TEXT COLLATE CI_AS,
    PiQty           DECIMAL(18,4),
    Qty             DECIMAL(18,4),
    QtyUnit         TEXT COLLATE CI_AS,     -- 'Kg', 'M', 'Y'
    MXKCQty         DECIMAL(18,4),          -- parcel balance, receipt lines only
    MXKCPiQty       DECIMAL(18,4),
    KuWei           TEXT COLLATE CI_AS,
    GX              TEXT COLLATE CI_AS,
    ToGX            TEXT COLLATE CI_AS,
    RCGangNo        TEXT COLLATE CI_AS,
    GangNo          TEXT COLLATE CI_AS,
    Xs              DECIMAL(18,4),          -- conversion factor
    defstr1         TEXT COLLATE CI_AS,     -- processing factory's document number
    Note            TEXT COLLATE CI_AS
);
CREATE INDEX IX_CK_SXPB_CR_FZSPID ON CK_SXPB_CR (FZSPID, CRQtyFlag);
CREATE INDEX IX_CK_SXPB_CR_PYID ON CK_SXPB_CR (PYID);
CREATE INDEX IX_CK_SXPB_CR_List ON CK_SXPB_CR (CKName, CRFlag, CRTime);
CREATE INDEX IX_CK_SXPB_CR_FlagTime ON CK_SXPB_CR (CRFlag, CRTime);
CREATE INDEX IX_CK_SXPB_CR_OrderRK ON CK_SXPB_CR (ORDMainIdRK, ORDSubIdRK);
-- Parcels in stock: the stock lists and pickers read these, not the whole history.
-- MXKCQty>0 implies the condition on PostgreSQL; SQLite takes it for MXKCQty<>0.
CREATE INDEX IX_CK_SXPB_CR_Stock ON CK_SXPB_CR (CKName, CRFlag) WHERE MXKCQty<>0;

------------------------------------------------------------------------------
-- Receivables and payables register, accounts and the account counter.
------------------------------------------------------------------------------

CREATE TABLE YF_Money_CR (
    YFID        TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    YFTypeId    TEXT COLLATE CI_AS,         -- source of an automatic row
    CRID        INTEGER,                    -- account; 0 on customer returns
    Filler      TEXT COLLATE CI_AS,
    CRType      TEXT COLLATE CI_AS,         -- register kind
    CRFlag      TEXT COLLATE CI_AS,         -- '应收收', '应付付'
    QtyFlag     INTEGER,                    -- 1 or -1
    FactoryNo   TEXT COLLATE CI_AS,
    FactoryName TEXT COLLATE CI_AS,
    CRTime      DATETIME,
    YFType      TEXT COLLATE CI_AS,         -- '自动生成' on automatic rows
    YFCode      TEXT COLLATE CI_AS,
    YFName      TEXT COLLATE CI_AS,
    QtyUnit     TEXT COLLATE CI_AS,
    BZType      TEXT COLLATE CI_AS,         -- currency
    HuiLv       DECIMAL(18,4),
    Money       DECIMAL(18,4),
    BBMoney     DECIMAL(18,4),              -- local currency
    KPMoney     DECIMAL(18,4),              -- invoiced
    KPNO        TEXT COLLATE CI_AS,
    Qty         DECIMAL(18,4),
    Price       DECIMAL(18,4),
    PS          DECIMAL(18,4),              -- pieces
    PayMent     TEXT COLLATE CI_AS,
    ComTaiTou   TEXT COLLATE CI_AS,
    Note        TEXT COLLATE CI_AS,
    MainId      TEXT COLLATE CI_AS,         -- production order
    subID       TEXT COLLATE CI_AS,
    OrderNO     TEXT COLLATE CI_AS,
    P_CodeName  TEXT COLLATE CI_AS,
    P_Spec      TEXT COLLATE CI_AS,
    P_Color     TEXT COLLATE CI_AS,
    status      TEXT COLLATE CI_AS,
    YFDefFlag1  INTEGER,                    -- agency
    Editer      TEXT COLLATE CI_AS,
    Edittime    DATETIME
);
CREATE INDEX IX_YF_Money_CR_TypeTime ON YF_Money_CR (CRType, CRTime);
-- An account's rows by side and date: the statements read an account's latest
-- row backwards along it; the account's recompute finds its rows.
CREATE INDEX IX_YF_Money_CR_CRID ON YF_Money_CR (CRID, CRFlag, CRTime, YFID);
-- An order's rows by kind and date: the receivables per order take their sums
-- and their first receivable row from it.
CREATE INDEX IX_YF_Money_CR_MainId ON YF_Money_CR (MainId, CRType, CRTime);
CREATE INDEX IX_YF_Money_CR_YFTypeId ON YF_Money_CR (YFTypeId, Price);

-- One account per counterparty name.
CREATE TABLE YF_Money_KC (
    CRID        INTEGER NOT NULL PRIMARY KEY,
    FactoryNo   TEXT COLLATE CI_AS,
    FactoryName TEXT COLLATE CI_AS,
    ZdyStr1     TEXT COLLATE CI_AS,         -- side that opened it
    KCMoney     DECIMAL(18,4) NOT NULL DEFAULT 0,
    KCBBMoney   DECIMAL(18,4) NOT NULL DEFAULT 0,
    KCKPMoney   DECIMAL(18,4) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_YF_Money_KC_FactoryName ON YF_Money_KC (FactoryName COLLATE CI_AS);

-- Last account number handed out; exactly one row.
CREATE TABLE YF_Money_CRID (
    RowNo INTEGER NOT NULL DEFAULT 1 PRIMARY KEY CHECK (RowNo = 1),
    CRID  INTEGER NOT NULL DEFAULT 0
);
INSERT INTO YF_Money_CRID (RowNo, CRID) VALUES (1, 0);

------------------------------------------------------------------------------
-- Purchase and processing contracts.
------------------------------------------------------------------------------

CREATE TABLE Contract_Main (
    MainId        TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    ConNo         TEXT COLLATE CI_AS,
    ConType       TEXT COLLATE CI_AS,
    ConTypeOther  TEXT COLLATE CI_AS,
    QDTime        DATETIME,                 -- signed
    DLYDate       DATETIME,                 -- delivery
    FactoryNo     TEXT COLLATE CI_AS,       -- ZH_KH_Info.ZKId
    FactoryNoName TEXT COLLATE CI_AS,
    CompanyName   TEXT COLLATE CI_AS,
    JieSuanNote   TEXT COLLATE CI_AS,
    PRTZhiLiang   TEXT COLLATE CI_AS,
    QtyNote       TEXT COLLATE CI_AS,
    PayMent       TEXT COLLATE CI_AS,
    JiaoHuoNote   TEXT COLLATE CI_AS,
    NoKangLiNote  TEXT COLLATE CI_AS,
    WeiYueNote    TEXT COLLATE CI_AS,
    Note          TEXT COLLATE CI_AS,
    Filler        TEXT COLLATE CI_AS,
    FillTime      DATETIME DEFAULT (datetime('now', 'localtime')),
    Editer        TEXT COLLATE CI_AS,
    EditTime      DATETIME
);
CREATE INDEX IX_Contract_Main_FillTime ON Contract_Main (FillTime);
CREATE INDEX IX_Contract_Main_ConNo ON Contract_Main (ConNo);

-- Contract lines; no column may repeat a header column other than MainId.
CREATE TABLE Contract_Sub (
    SubId      TEXT COLLATE CI_AS NOT NULL PRIMARY KEY,
    MainId     TEXT COLLATE CI_AS NOT NULL,
    C_Code     TEXT COLLATE CI_AS,
    C_CodeName TEXT COLLATE CI_AS,
    C_Spec     TEXT COLLATE CI_AS,
    JGGY       TEXT COLLATE CI_AS,
    MFQty      DECIMAL(18,4),               -- width, cm
    MF         TEXT COLLATE CI_AS,
    KZQty      DECIMAL(18,4),               -- weight, g/m2
    KZ         TEXT COLLATE CI_AS,
    C_CF       TEXT COLLATE CI_AS,
    Price      DECIMAL(18,4),
    C_Qty      DECIMAL(18,4),
    PS         DECIMAL(18,4),               -- pieces or bales
    C_Unit     TEXT COLLATE CI_AS,
    C_Note     TEXT COLLATE CI_AS
);
CREATE INDEX IX_Contract_Sub_MainId ON Contract_Sub (MainId);
