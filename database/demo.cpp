// Demo data of a new mill database: catalogs, custom lists, production
// orders with their sales contracts and deliveries, purchase and processing
// contracts, the movement lines of the three warehouses with their parcel
// balances, and the register rows and accounts that go with them.
//
// Everything comes from fixed tables and a generator with a fixed seed, so
// two databases filled on the same day hold the same rows. Dates count back
// from today, so the windows, which open on recent days, show rows.
#include "document_numbers.h"
#include "parcels.h"
#include "procedures.h"
#include "register_kinds.h"
#include "warehouse_kinds.h"
#include "schema.h"

#include "text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace database {

namespace {

using data::Connection;
using data::Params;
using data::Value;
using text::DateTime;

// ---- helpers ---------------------------------------------------------------

Value str(const std::string& s) { return s.empty() ? Value() : Value(s); }

// Brings quantities to one decimal, halves away from zero. issue() applies it after each
// subtraction, so a parcel issued in full ends at exactly 0 and not at a tiny remainder;
// correctedReceipts() compares that balance with 0 directly.
double round1(double v) { return std::round(v * 10) / 10; }
double round2(double v) { return std::round(v * 100) / 100; }

// Fills with zeros on the left and does not cut: pad(7, 3) gives "007", while pad(1234, 3) gives
// "1234", so a counter that outgrows its width makes a longer number instead of a repeated one.
// The zeros would go before a minus sign, so n should not be negative.
std::string pad(long n, int width)
{
    std::string s = std::to_string(n);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

// Cuts the year, month and day pairs out of the text at positions 2, 5 and 8, so it depends on
// toDateString() keeping the yyyy-MM-dd layout.
std::string yyMMdd(const DateTime& d)
{
    const std::string s = d.toDateString();  // yyyy-MM-dd
    return s.substr(2, 2) + s.substr(5, 2) + s.substr(8, 2);
}

// Inserts one row; the column names come from the code, the values are
// parameters of the same names.
void insertRow(Connection& c, const char* table, const Params& row)
{
    // Both lists are built in one pass over the row, so column and parameter stay paired whatever
    // the order. The first entry is recognised by the still empty text, which decides between a
    // bare name and one with a comma before it. Table and column names enter the statement as they
    // are, so neither may come from data.
    std::string columns, values;
    for (const auto& p : row) {
        columns += (columns.empty() ? "" : ", ") + p.name;
        values += (values.empty() ? ":" : ", :") + p.name;
    }
    c.executeNative(std::string("insert into ") + table + " (" + columns + ") values (" + values + ")", row);
}

std::int64_t countRows(Connection& c, const char* table)
{
    return selectNative(c, std::string("select count(*) from ") + table).rows.at(0).at(0).asInteger();
}

// xorshift64*: the same sequence on every platform and library.
class Random {
public:
    // Both ends can come up: between(8, 25) takes next() modulo 18, which is 0 to 17, and adds 8.
    // hi must not be less than lo, since hi = lo - 1 would make the divisor 0. Each draw moves the
    // one shared state on, so adding, dropping or reordering a draw anywhere changes all the demo
    // values drawn after it.
    int between(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    // Draws a whole number on the scaled range and divides it back, so the result has at most the
    // asked decimals: number(7.05, 7.25, 2) draws from 705 to 725 and divides by 100. lround is
    // needed because a product such as 7.05 * 100 may lie just below the whole number, and a plain
    // cast would then cut it to 704.
    double number(double lo, double hi, int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        return between(int(std::lround(lo * scale)), int(std::lround(hi * scale))) / scale;
    }
    // chance(70) holds for the draws 1 to 70 out of 1 to 100, so 0 can never hold and 100 always
    // does.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must not be empty: with size 0 the range would be 0 to -1 and between() would
    // divide by 0. The result refers into the list, so it must not outlive it.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(between(0, int(v.size()) - 1))]; }

private:
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // Must start at a value other than 0: the shifts and exclusive-ors in next() turn 0 into 0
    // again, and every draw would then be the same.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Document numbers as Get_SY_MaxBH makes them: prefix, yyMMdd, running
// number per prefix, day and table. The counters go to SY_MaxBH at the end.
class Numbers {
public:
    // A new key starts at 0 in the map and is raised before use, so the first number of a stem is
    // 1. Numbers follow the order of the calls, not of the days, which is why
    // openAccountsAndNumber() sorts its rows before asking for any. Two kinds with the same prefix
    // and table share one counter.
    std::string next(const NumberKind& kind, const DateTime& day)
    {
        const std::string stem = kind.prefix + yyMMdd(day);
        return stem + pad(++last_[{stem, kind.table}], kind.digits);
    }
    // Call it after the last next(): a number given later would be missing from the counter rows,
    // and numbering that continues from them could hand it out a second time. run() therefore
    // calls it as its last step.
    void write(Connection& c) const
    {
        for (const auto& [key, last] : last_)
            insertRow(c, "SY_MaxBH", {{"Prefix", key.first}, {"TableName", key.second}, {"LastNo", last}});
    }

private:
    std::map<std::pair<std::string, std::string>, int> last_;
};

// ---- fixed content ---------------------------------------------------------

const char* const greyClerk = "刘芳";
const char* const outsourcedClerk = "孙伟";
const char* const inspectionClerk = "陈静";
const char* const financeClerk = "周丽";
const char* const contractClerk = "吴婷";
const char* const catalogClerk = "管理员";

// The strings go to the supplier catalog and ZH_KH_Info. kind has a second use: customLists()
// offers as payable parties just the suppliers whose kind is not 自己, so handRow() cannot book a
// payable for the mill's own places.
struct Supplier {
    const char* code;
    const char* name;
    const char* shortName;
    const char* statUnit;
    const char* kind;  // 坯布厂, 加工厂, 自己
    const char* tel;
    const char* contact;
    const char* address;
};

// The position in this table is a key: Cloth::mill and Cloth::dyer, ownStore, inspectionShop, the
// sundries in moneyRegisters() and the literals 4 and 7 in the extra movements all index it, and
// purchaseContracts() derives the ZKId from it. New suppliers belong at the end; inserting one in
// the middle silently shifts all of these. The fourth entry carries the statUnit of the first, so
// two suppliers fall under one statistics name.
const std::vector<Supplier> suppliers = {
    {"G001", "绍兴柯桥恒丰织造有限公司", "恒丰织造", "恒丰织造", "坯布厂", "0575-84120311", "沈国强", "浙江省绍兴市柯桥区齐贤镇"},
    {"G002", "吴江盛泽永兴纺织厂", "永兴纺织", "永兴纺织", "坯布厂", "0512-63551208", "徐建明", "江苏省苏州市吴江区盛泽镇"},
    {"G003", "江阴华宇织造有限公司", "华宇织造", "华宇织造", "坯布厂", "0510-86213377", "顾海峰", "江苏省江阴市周庄镇"},
    {"G004", "长兴天成纺织有限公司", "天成纺织", "恒丰织造", "坯布厂", "0572-6025519", "钱丽萍", "浙江省湖州市长兴县夹浦镇"},
    {"G101", "绍兴越华印染有限公司", "越华印染", "越华印染", "加工厂", "0575-84561122", "金伟", "浙江省绍兴市柯桥区滨海工业区"},
    {"G102", "萧山金鹰染整有限公司", "金鹰染整", "金鹰染整", "加工厂", "0571-82901456", "俞小军", "浙江省杭州市萧山区党湾镇"},
    {"G103", "常州新光印染厂", "新光印染", "新光印染", "加工厂", "0519-88402233", "蒋红", "江苏省常州市武进区湖塘镇"},
    {"G104", "海宁宏达后整理有限公司", "宏达后整理", "宏达后整理", "加工厂", "0573-87051890", "朱明", "浙江省海宁市许村镇"},
    {"G105", "桐乡永盛涂层厂", "永盛涂层", "永盛涂层", "加工厂", "0573-88167720", "陆建华", "浙江省桐乡市濮院镇"},
    {"G201", "本厂仓库", "本厂仓库", "本厂", "自己", "0575-85228801", "刘芳", "浙江省绍兴市越城区镜湖新区"},
    {"G202", "本厂检验车间", "检验车间", "本厂", "自己", "0575-85228806", "陈静", "浙江省绍兴市越城区镜湖新区"},
};
// These two must be moved together with their rows in the table above; nothing checks that the
// position still names the same place.
constexpr size_t ownStore = 9;       // 本厂仓库
constexpr size_t inspectionShop = 10; // 本厂检验车间

struct Customer {
    const char* code;
    const char* name;
    const char* shortName;
    const char* salesman;
    const char* grade;
    const char* region;
    const char* tel;
    const char* contact;
    const char* address;
    double credit;
    bool exporter;  // prices in USD, quantities in yards
};

// The salesman of an order is its Filler. 张三, the operator of the run
// command, has customers of his own, so his receivable query shows rows.
const char* const runOperator = "张三";

// makeOrder() draws from this table by position and moneyRegisters() and greySales() pick fixed
// positions, so reordering changes who buys what. The name is also the key of the account and of
// the list item number, so two customers may not share one.
const std::vector<Customer> customers = {
    {"K001", "上海锦绣服饰有限公司", "锦绣", runOperator, "A", "上海", "021-58321100", "林小姐", "上海市浦东新区川沙路1288号", 500000, false},
    {"K002", "杭州雅琪时装有限公司", "雅琪", "陈晓明", "A", "杭州", "0571-86770321", "方经理", "杭州市余杭区临平街道", 300000, false},
    {"K003", "宁波申洲针织有限公司", "申洲", runOperator, "B", "宁波", "0574-86981234", "黄主管", "宁波市北仑区甬江路18号", 800000, false},
    {"K004", "广州华美制衣厂", "华美", "李建国", "B", "广州", "020-84412876", "梁先生", "广州市海珠区新港东路", 200000, false},
    {"K005", "TEXMART TRADING CO., LTD.", "TEXMART", "陈晓明", "A", "香港", "852-27356610", "Mr. Wong",
     "Kwun Tong, Kowloon, Hong Kong", 150000, true},
    {"K006", "GLOBAL APPAREL INC.", "GLOBAL", "李建国", "A", "美国", "1-213-6240098", "Ms. Rivera",
     "Los Angeles, CA, USA", 120000, true},
    {"K007", "苏州恒润家纺有限公司", "恒润", "赵敏", "C", "苏州", "0512-65123390", "周先生", "苏州市相城区黄埭镇", 100000, false},
    {"K008", "青岛海澜服装有限公司", "海澜", "赵敏", "B", "青岛", "0532-86659012", "孙经理", "青岛市城阳区正阳路", 400000, false},
};

// A grey cloth and the finished cloth made from it.
struct Cloth {
    // Codes and names of both cloths go to the product catalog as two rows. Grey-cloth lines use
    // the grey set, inspection lines the finished set, and outsourced lines mix them: grey name
    // and unit with the finished width and weight.
    const char* greyCode;
    const char* greyName;
    const char* greyEnglish;
    const char* spec;
    const char* composition;
    const char* calling;     // 称呼
    int widthCm;
    int greyGsm;
    const char* greyUnit;    // M or Kg
    const char* code;
    const char* name;
    const char* english;
    const char* process;     // JGGX item
    // Both are positions in suppliers: the mill that sells the grey cloth and the factory that
    // processes it. They must name suppliers that customLists() puts into YFFactory, since
    // payables() looks up the list number by their name.
    size_t mill;             // supplier of the grey cloth
    size_t dyer;             // processing factory
    int finishedGsm;
    // Used in both directions: needed grey cloth is the order quantity raised by this percentage,
    // and what comes back from the dyer is the quantity sent lowered by it.
    double shrink;           // planned shrinkage, percent
    bool printed;
    const char* customsName;
};

// Order i takes cloth i % 8, so the table's order decides which cloth each order and each fixed
// case below deals with. greyAtid_ is filled in the same order and read by the same position.
const std::vector<Cloth> cloths = {
    {"P001", "全棉府绸", "Cotton Poplin", "40*40 133*72", "100%棉", "府绸", 150, 110, "M",
     "F001", "全棉府绸染色布", "Dyed Cotton Poplin", "染色", 0, 4, 115, 4, false, "棉机织物"},
    {"P002", "全棉斜纹", "Cotton Twill", "21*21 108*58", "100%棉", "斜纹", 160, 200, "M",
     "F002", "全棉斜纹印花布", "Printed Cotton Twill", "印花", 1, 6, 205, 3, true, "棉机织物"},
    {"P003", "涤棉平布", "T/C Plain Cloth", "45*45 110*76", "65%涤35%棉", "平布", 150, 105, "M",
     "F003", "涤棉漂白布", "Bleached T/C Cloth", "漂白", 2, 5, 105, 2, false, "涤棉混纺机织物"},
    {"P004", "人棉布", "Rayon Challis", "30*30 68*68", "100%粘胶", "人棉", 145, 120, "M",
     "F004", "人棉印花布", "Printed Rayon Challis", "印花", 3, 6, 125, 5, true, "粘胶短纤机织物"},
    {"P005", "涤纶雪纺", "Polyester Chiffon", "75D*100D", "100%涤纶", "雪纺", 150, 85, "Kg",
     "F005", "涤纶雪纺染色布", "Dyed Polyester Chiffon", "染色", 0, 4, 88, 3, false, "合成纤维长丝机织物"},
    {"P006", "棉麻布", "Linen Cotton", "21*21 52*53", "55%麻45%棉", "棉麻", 140, 165, "M",
     "F006", "棉麻水洗布", "Washed Linen Cotton", "水洗", 1, 7, 170, 6, false, "亚麻混纺机织物"},
    {"P007", "全棉帆布", "Cotton Canvas", "10*10 72*40", "100%棉", "帆布", 150, 340, "M",
     "F007", "帆布涂层布", "Coated Cotton Canvas", "涂层", 2, 8, 360, 2, false, "棉机织物"},
    {"P008", "天丝斜纹", "Tencel Twill", "40*40 150*90", "100%莱赛尔", "天丝", 145, 150, "M",
     "F008", "天丝桃皮绒", "Peached Tencel Twill", "磨毛", 3, 7, 145, 3, false, "莱赛尔纤维机织物"},
};

std::string widthText(int cm) { return std::to_string(cm) + "cm"; }
// The catalog, the orders and the movement lines all take the width from here, so they agree:
// cloth woven at 150 cm is 147 cm after processing.
int finishedWidth(const Cloth& c) { return c.widthCm - 3; }  // cm, after processing
std::string weightText(int gsm) { return std::to_string(gsm) + "g"; }
// The conversion to std::string makes this a comparison of text; two const char* would be compared
// by address.
bool weighed(const Cloth& c) { return std::string(c.greyUnit) == "Kg"; }

struct Colour {
    const char* name;
    const char* number;
    const char* pattern;
};
// An order takes up to three neighbouring colours from one palette, wrapping at its end, so a
// palette needs at least three entries or an order would show a colour twice.
const std::vector<Colour> plainColours = {
    {"藏青", "C1901", "素色"}, {"米白", "C0102", "素色"}, {"黑色", "C0001", "素色"}, {"浅灰", "C1503", "素色"},
    {"大红", "C0807", "素色"}, {"卡其", "C1205", "素色"}, {"天蓝", "C1710", "素色"}, {"军绿", "C1408", "素色"}};
const std::vector<Colour> printColours = {
    {"蓝底白花", "P2301", "H-2301"}, {"粉色碎花", "P2315", "H-2315"}, {"黑白格", "P2402", "H-2402"},
    {"米色条纹", "P2418", "H-2418"}};

struct Heading {
    const char* name;
    const char* english;
    const char* shortName;
    const char* tel;
    const char* fax;
    const char* address;
};
// makeOrder() uses position 0 for domestic customers and 1 for exporters, so both rows must stay
// in this order.
const std::vector<Heading> headings = {
    {"浙江华锦纺织有限公司", "ZHEJIANG HUAJIN TEXTILE CO., LTD.", "华锦纺织", "0575-85228800", "0575-85228809",
     "浙江省绍兴市越城区镜湖新区洋江西路88号"},
    {"绍兴华锦进出口有限公司", "SHAOXING HUAJIN IMP. & EXP. CO., LTD.", "华锦进出口", "0575-85228900",
     "0575-85228909", "浙江省绍兴市越城区镜湖新区洋江西路88号3楼"},
};

const std::vector<std::string> storagePlaces = {"A区-01", "A区-02", "A区-03", "A区-04", "B区-01", "B区-02",
                                                "B区-03", "C区-01", "C区-02", "D区-01"};

// ---- rows in the making ----------------------------------------------------

struct Party {
    std::string code, name;
};

// The values index the warehouses table, so the two must list the warehouses in the same order.
enum Warehouse { Grey, Outsourced, Inspection };

// Refers to the shared warehouse constant instead of copying it, so name and number kinds stay
// those the constant defines.
struct WarehouseInfo {
    const WarehouseKind& kind;
    const char* clerk;
};
const WarehouseInfo warehouses[] = {
    {kGreyClothWarehouse, greyClerk},
    {kOutsourcedWarehouse, outsourcedClerk},
    {kAwaitingInspectionWarehouse, inspectionClerk},
};

// An order while it is being made. Days are ages counted back from today, which is why a larger
// day is an earlier one throughout the generator.
struct Order {
    std::string mainId, orderNo, status, collection, merchandiser, conMainId;
    int day = 0;       // order date, days before today
    int delivery = 0;  // delivery date, days before today (negative: to come)
    size_t customer = 0, cloth = 0, heading = 0;
    bool contract = true;
    double rate = 1;
    // Positions in lines_, not ids. lines_ only grows, so they stay valid.
    std::vector<size_t> lines;
};

struct OrderLine {
    std::string subId, conSubId, kuanNo;
    Colour colour;
    // Position in orders_. orderOf() and clothOf() follow it from a line to its order and on to
    // the cloth.
    size_t order = 0;
    double qty = 0, price = 0;
};

// One row of CK_SXPB_CR, with the balance the generator keeps for a parcel.
struct Movement {
    Warehouse wh = Grey;
    bool receipt = true;
    // spid is the line's own number and fzspid the number of the parcel it belongs to: a receipt
    // carries its own number in both, an issue carries its receipt's. pyid ties the two halves of
    // a transfer and is empty on other lines.
    std::string spid, fzspid, pyid, type, ownership, qcOrderNo;
    int day = 0;
    Party factory, from, to;
    std::string customer, heading;
    // Positions in lines_: the order line the cloth was received for and the one it is issued for,
    // -1 for none. writeMovements() turns -1 into null ids.
    int rkLine = -1, ckLine = -1;
    std::string cpid, spName, spCode, spSpec, spCF, spMF, spKZ, spColor, spHX;
    double pieces = 0, qty = 0;
    std::string unit, kuWei, gx, toGX, rcGangNo, gangNo, factoryDocNo, note;
    // Separates a null factor from a factor of 0: lines whose warehouse keeps the column write 0
    // until it is known, the others write null.
    bool hasXs = false;
    double xs = 0;
    // Kept just for the generator's own choices and never written. recompute() derives the stored
    // balances from the rows, so a change to a line's qty must be made here too or the later picks
    // from stock go wrong.
    double restQty = 0, restPieces = 0;  // parcels only
    // Set on parcels already chosen for a special case, so that stock() does not offer them again
    // and one parcel does not end up in several stories.
    bool used = false;                   // taken for a special movement
};

struct Delivery {
    size_t line;
    int day;
    const char* type;
    const char* grade;
    double qty;
};

// How the demo writes the rows of each register kind.
struct RowKind {
    const RegisterKind& fixed;  // CRType, side, sign and number
    bool listParty;             // a hand row: the account is opened with the list item's number
    bool invoice = false;       // keeps KPMoney, never Money or BBMoney
};
// Code tells the kinds apart by the address of these objects, as in r.kind == &saleKind, so a
// Register must point at one of them and never at a copy.
const RowKind saleKind = {kAutomaticReceivable, false};
const RowKind receivableKind = {kReceivableRegister, true};
const RowKind receiptKind = {kReceiptRegister, true};
const RowKind payableKind = {kPayableRegister, true};
const RowKind paymentKind = {kPaymentRegister, true};
const RowKind inputInvoiceKind = {kInputInvoiceRegister, true, true};
const RowKind outputInvoiceKind = {kOutputInvoiceRegister, true, true};

// A row of YF_Money_CR in the making. The has-flags exist because 0 and null differ in the table:
// without hasKp or hasPieces the column is written as null whatever the number holds.
struct Register {
    const RowKind* kind = nullptr;
    int day = 0;
    bool noAccount = false;  // customer returns
    std::string filler, factoryNo, factoryName, yfType, yfTypeId, yfCode, yfName, unit, currency;
    double rate = 1, money = 0, bbMoney = 0, qty = 0, price = 0, pieces = 0;
    bool hasKp = false, hasPieces = true;
    double kpMoney = 0;
    std::string payment, heading, note, mainId, orderNo, product, spec, colour, status, kpNo;
    bool agency = false;
    std::string yfid;       // given in date order, with the account
    // Stays 0 for rows with noAccount. Account ids start at 1, so such a row matches no account in
    // the balance sums.
    std::int64_t crid = 0;
};

struct ListItem {
    std::string name, note, mainType;
    std::vector<std::string> spare;  // ZdyStr1..
};

struct List {
    std::string key, title, mainType;
    std::vector<ListItem> items;
};

// ---- the builder -----------------------------------------------------------

class DemoBuilder {
public:
    // Today is read once and kept, so a fill that runs past midnight still counts all its dates
    // back from one day.
    explicit DemoBuilder(Connection& c) : c_(c), today_(DateTime::today()) {}
    void run();

private:
    DateTime day(int daysAgo) const { return today_.addDays(-daysAgo); }
    // Day of a step `offset` days after an order of age `age`: a step due up
    // to two days from now is done today; a later one has not happened (-1).
    static int stepDay(int age, int offset) { return age >= offset ? age - offset : (age >= offset - 2 ? 0 : -1); }

    Party supplier(size_t i) const { return {suppliers[i].code, suppliers[i].name}; }
    Party customerParty(size_t i) const { return {customers[i].code, customers[i].name}; }
    // Takes a position in lines_, not in orders_; the two are both size_t, so the compiler will
    // not notice a mix-up.
    const Order& orderOf(size_t line) const { return orders_[lines_[line].order]; }
    const Cloth& clothOf(size_t line) const { return cloths[orderOf(line).cloth]; }
    std::string orderNoOf(int line) const { return line < 0 ? std::string() : orderOf(size_t(line)).orderNo; }
    double greyToOrder(const Cloth& c, bool yards) const;
    // Works after customLists() has filled zdyNo_. A list or name that is not there throws
    // std::out_of_range, so a register row cannot be made with an item the lists lack.
    std::string itemNo(const std::string& key, const std::string& name) const { return zdyNo_.at({key, name}); }

    void refuseFilledDatabase();
    void catalogs();
    void customLists();
    std::vector<List> listDefinitions() const;
    void orders();
    Order makeOrder(int i);
    void writeOrder(const Order& o);
    void writeSalesContract(const Order& o);
    void purchaseContracts();

    static Movement receiptOf(Warehouse w, const char* type, int dayNo, int line, double pieces, double qty);
    static void describeFinished(Movement& m, const Cloth& c);
    size_t addMovement(Movement m);
    size_t greyReceipt(int line, size_t cloth, const char* type, int day, const Party& supplier, double pieces,
                       double qty);
    size_t outsourcedReceipt(size_t line, const char* type, int day, const Party& factory, double pieces,
                             double qty, const char* gx, const char* toGX);
    size_t inspectionReceipt(size_t line, const char* type, int day, const Party* factory, double pieces,
                             double qty);
    size_t issue(size_t parcel, const char* type, int day, double qty, double pieces);
    size_t issueAll(size_t parcel, const char* type, int day);
    size_t issuePart(size_t parcel, const char* type, int day, double share);
    void transfer(size_t parcel, int day, int toLine, const Party& to, double share);
    std::vector<size_t> stock(Warehouse w, double minQty);

    void produce(size_t line);
    void deliver(size_t line, size_t inspected, int firstDay);
    void openingStock();
    void greySales();
    void greyOtherIssues();
    void productionReturn();
    void correctedReceipts();
    void greyTransfers();
    void outsourcedExtras();
    void inspectionExtras();

    static Register automaticRow(const Movement& m, const char* filler, const std::string& party, const char* name,
                                 bool back);
    void saleRow(const Movement& m, bool isReturn);
    void customerReturnRow(const Movement& m);
    Register handRow(const RowKind& kind, int dayNo, const char* listKey, const std::string& party,
                     const char* item) const;
    void payFor(const Register& booked, const RowKind& kind, int dayNo, const char* listKey, const char* item,
                double money, const char* payment);
    void receivables();
    void receivable(size_t order, int first, double price, double qty, int pieces);
    void payables();
    void moneyRegisters();
    void openAccountsAndNumber();

    void writeMovements();
    void writeDeliveries();
    void writeRegisters();
    void recompute();

    Connection& c_;
    const DateTime today_;
    Random rng_;
    Numbers numbers_;
    std::map<std::pair<std::string, std::string>, std::string> zdyNo_;
    // Catalog ids of the grey cloths, one per entry of cloths and in the same order.
    std::vector<std::string> greyAtid_;
    std::vector<Order> orders_;
    std::vector<OrderLine> lines_;
    // Lines refer to each other by position because the vector grows: any call that ends in
    // addMovement() may move the elements, and a Movement& taken before it must not be used after
    // it.
    std::vector<Movement> moves_;
    std::vector<Delivery> deliveries_;
    std::vector<Register> registers_;
    std::vector<std::string> inspected_;  // issue lines with an inspection record
    struct Account {
        std::int64_t id;
        std::string factoryNo, side;
    };
    // The key is the counterparty's name, so one that both buys and sells has a single account.
    std::map<std::string, Account> accounts_;  // by counterparty name
};

// Catalogs, lists and orders are written as they are made; movements, deliveries and register rows
// are first collected in memory, because later steps still change them. produce() supplies the
// parcels and deliveries the special cases pick from, the register rows are derived from the
// finished movements, and numbering and accounts need all register rows together. Changing the
// order of the steps also changes the random sequence.
void DemoBuilder::run()
{
    refuseFilledDatabase();
    catalogs();
    customLists();
    orders();
    purchaseContracts();
    for (size_t i = 0; i < lines_.size(); ++i)
        produce(i);
    openingStock();
    greySales();
    greyOtherIssues();
    productionReturn();
    correctedReceipts();
    greyTransfers();
    outsourcedExtras();
    inspectionExtras();
    // Runs after all movement steps, as sales and returns are both in moves_ by then. saleRow()
    // just appends to registers_, so walking moves_ by reference is fine here.
    for (const Movement& m : moves_)
        if (m.wh == Grey && (m.type == "销售出库" || m.type == "销售退回"))
            saleRow(m, m.receipt);
    receivables();
    payables();
    moneyRegisters();
    // Must follow the last step that adds a register row and precede writeRegisters(): it gives
    // out yfid and crid, which both the account rows and the register rows need.
    openAccountsAndNumber();
    writeMovements();
    writeDeliveries();
    writeRegisters();
    // Needs the rows of writeMovements() and writeRegisters() in the database, because it computes
    // the balances there.
    recompute();
    numbers_.write(c_);
}

// Throws at the first of the five tables that holds a row, before anything is written. The other
// tables the demo fills are not looked at.
void DemoBuilder::refuseFilledDatabase()
{
    for (const char* table : {"KH_ZDY", "KH_Zdy_Attachment", "JYOrder_Main", "CK_SXPB_CR", "YF_Money_CR"})
        if (countRows(c_, table) > 0)
            throw data::Error(std::string("demo data needs an empty database: ") + table + " holds rows");
}

// ---- catalogs --------------------------------------------------------------

void DemoBuilder::catalogs()
{
    const Value filled = day(59).addSecs(10 * 3600);
    // One counter serves both id series. The catalog row raises it and the ZH_KH_Info row of the
    // same supplier reuses it, so AT00001 goes with ZK0001. The eleven suppliers take 1 to 11, the
    // inactive one takes ZK0012, and the customers go on with AT00013.
    int n = 0;
    for (const Supplier& s : suppliers) {
        insertRow(c_, "KH_Zdy_Attachment",
                  {{"ATID", "AT" + pad(++n, 5)}, {"Type", "GYS"}, {"ZdyCode", s.code}, {"ZdyName", s.name},
                   {"zdyNameTj", s.statUnit}, {"DEFstr1", s.tel}, {"DEFstr4", s.contact},
                   {"DEFstr5", s.kind}, {"DEFNote1", s.address}, {"Filler", catalogClerk}, {"FillTime", filled}});
        // The id is the supplier's position plus 1, and purchaseContracts() rebuilds it that way
        // for FactoryNo. Raising n between the two inserts or adding rows before this loop would
        // point contracts at the wrong supplier.
        insertRow(c_, "ZH_KH_Info",
                  {{"ZKId", "ZK" + pad(n, 4)}, {"Type", "GYS"}, {"Valid", "Y"}, {"KHCode", s.code},
                   {"KHName", s.name}, {"KHNameJC", s.shortName}, {"KHType", s.kind}, {"TJKHName", s.statUnit},
                   {"ZKTelNo", s.tel}, {"ZKAddress", s.address}});
    }
    // A supplier the mill no longer works with.
    insertRow(c_, "ZH_KH_Info",
              {{"ZKId", "ZK" + pad(++n, 4)}, {"Type", "GYS"}, {"Valid", "N"}, {"KHCode", "G099"},
               {"KHName", "诸暨东升织布厂"}, {"KHNameJC", "东升织布"}, {"KHType", "坯布厂"},
               {"TJKHName", "东升织布"}, {"ZKAddress", "浙江省诸暨市店口镇"}});
    for (const Customer& k : customers)
        insertRow(c_, "KH_Zdy_Attachment",
                  {{"ATID", "AT" + pad(++n, 5)}, {"Type", "KHName"}, {"ZdyCode", k.code}, {"ZdyName", k.name},
                   {"zdyNameZ", k.shortName}, {"DEFstr1", k.tel}, {"DEFstr4", k.contact}, {"DEFstr5", k.salesman},
                   {"DEFstr6", k.grade}, {"DEFstr7", k.region}, {"DEFNote1", k.address}, {"DEFNote2", k.address},
                   {"DefFlt1", k.credit}, {"Filler", catalogClerk}, {"FillTime", filled}});
    for (const Cloth& c : cloths) {
        // Stored while the cloths are walked in table order, so greyReceipt() can find the id by
        // the cloth's position.
        greyAtid_.push_back("AT" + pad(++n, 5));
        insertRow(c_, "KH_Zdy_Attachment",
                  {{"ATID", greyAtid_.back()}, {"Type", "CP"}, {"ZdyCode", c.greyCode}, {"ZdyName", c.greyName},
                   {"DEFstr1", c.spec}, {"DEFstr2", c.composition}, {"DEFstr5", "坯布"},
                   {"DEFStr7", widthText(c.widthCm)}, {"DEFstr8", weightText(c.greyGsm)},
                   {"Filler", catalogClerk}, {"FillTime", filled}});
        // The finished product is a second CP row beside its grey cloth, told apart by DEFstr5 (坯布
        // or 成品), with the width after processing and the planned shrinkage.
        insertRow(c_, "KH_Zdy_Attachment",
                  {{"ATID", "AT" + pad(++n, 5)}, {"Type", "CP"}, {"ZdyCode", c.code}, {"ZdyName", c.name},
                   {"DEFstr1", c.spec}, {"DEFstr2", c.composition}, {"DEFstr5", "成品"},
                   {"DEFStr7", widthText(finishedWidth(c))}, {"DEFstr8", weightText(c.finishedGsm)},
                   {"DEFNote2", c.process}, {"Mrate", c.shrink}, {"Filler", catalogClerk}, {"FillTime", filled}});
        insertRow(c_, "CP_YDang", {{"CYNo", c.code}, {"CYEName", c.english}});
    }
    // A discontinued product: kept, but the product picker leaves it out.
    insertRow(c_, "KH_Zdy_Attachment",
              {{"ATID", "AT" + pad(++n, 5)}, {"Type", "CP"}, {"ZdyCode", "F099"}, {"ZdyName", "全棉灯芯绒"},
               {"DEFstr1", "16*12 68*148"}, {"DEFstr2", "100%棉"}, {"DEFstr5", "成品"}, {"khType", "停用"},
               {"Filler", catalogClerk}, {"FillTime", filled}});
}

// ---- custom lists ----------------------------------------------------------

std::vector<List> DemoBuilder::listDefinitions() const
{
    // Makes a list whose items have a name and nothing else. A given mainType goes to the list row
    // and to each item alike; the lists below that need one per item are built by hand.
    auto simple = [](const char* key, const char* title, std::vector<std::string> names, std::string mainType = {}) {
        List l{key, title, mainType, {}};
        for (auto& n : names)
            l.items.push_back({n, {}, mainType, {}});
        return l;
    };
    std::vector<List> lists;
    List pbName{"PBName", "坯布名称", {}, {}}, wjgName{"WJGName", "外加工名称", {}, {}};
    List pbCode{"PBCode", "坯布编号", {}, {}}, pbSpec{"PBspec", "坯布规格", {}, {}};
    List pbKf{"PBKF", "坯布称呼", {}, {}}, clothHt{"ClothHT", "产品名称", {}, {}};
    // The lists follow the cloth table, so an item exists for each cloth the movement lines name.
    // clothHt gets two items per cloth: the finished one with its process and the grey one with
    // 织造.
    for (const Cloth& c : cloths) {
        pbName.items.push_back({c.greyName, c.greyEnglish, {}, {}});
        wjgName.items.push_back({c.name, c.english, {}, {}});
        pbCode.items.push_back({c.greyCode, {}, {}, {}});
        pbSpec.items.push_back({c.spec, {}, {}, {}});
        pbKf.items.push_back({c.calling, {}, {}, {}});
        clothHt.items.push_back({c.name, c.code, c.process, {}});
        clothHt.items.push_back({c.greyName, c.greyCode, "织造", {}});
    }
    lists.insert(lists.end(), {pbName, wjgName, pbCode, pbSpec, pbKf});
    lists.push_back(simple("PBMF", "坯布门幅", {"140cm", "145cm", "150cm", "160cm"}));
    lists.push_back(simple("PBKZ", "坯布克重", {"85g", "105g", "110g", "120g", "150g", "165g", "200g", "340g"}));
    lists.push_back(simple("KuWei", "库位", storagePlaces));
    List heading{"OrdDefStr2", "公司抬头", {}, {}}, gstt{"GSTT", "公司抬头", {}, {}};
    for (const Heading& h : headings) {
        heading.items.push_back({h.name, h.english, {}, {}});
        gstt.items.push_back({h.name, {}, {}, {h.shortName, h.tel, h.fax, h.address}});
    }
    lists.push_back(heading);
    lists.push_back(gstt);
    lists.push_back(simple("JGGX", "加工工序", {"织造", "染色", "印花", "漂白", "水洗", "涂层", "磨毛", "回检"}));
    lists.push_back(clothHt);
    lists.push_back(simple("ConTypeOther", "采购加工合同类型", {"采购合同", "加工合同", "委托加工合同"}));
    lists.push_back(simple("JieSuanNote", "结算说明", {"月结30天", "货到付款", "款到发货"}));
    lists.push_back(simple("PRTZhiLiang", "产品质量", {"按国家标准GB/T 411执行", "按客户确认样执行"}));
    lists.push_back(simple("QtyNote", "数量说明", {"数量允许±3%溢短", "按实际交货数量结算"}));
    lists.push_back(simple("PayMentZW", "付款方式", {"月结30天电汇", "货到验收合格后付款"}));
    lists.push_back(simple("JiaoHuoNote", "交期说明", {"合同签订后15天内交货", "分批交货，每批提前3天通知"}));
    lists.push_back(simple("NoKangLiNote", "不可抗力及风险承担", {"因不可抗力造成延误，双方互不承担责任。"}));
    lists.push_back(simple("WeiYueNote", "违约责任",
                           {"逾期交货每天按货款0.1%支付违约金。", "质量不符合要求的，需方有权退货。"}));
    lists.push_back(simple("ConMainNote", "合同备注", {"本合同一式两份，双方各执一份。", "未尽事宜双方协商解决。"}));
    lists.push_back(simple("BZType", "币种", {"RMB", "USD", "EUR"}));
    lists.push_back(simple("OrderUnit", "数量单位", {"M", "Y", "Kg", "匹"}));
    lists.push_back(simple("PayMent", "支付方式", {"银行转账", "现金", "承兑汇票", "电汇(T/T)", "信用证(L/C)"}, "财务"));
    // handRow() looks item names up here, so a name used in payables(), receivable() or
    // moneyRegisters() must be listed. Names must differ across the receipt and the payment half,
    // because zdyNo_ is keyed by list and name without the mainType.
    List items{"YFName", "项目及摘要", {}, {}};
    for (const char* n : {"货款", "预收款", "定金"})
        items.items.push_back({n, {}, "收款", {}});
    for (const char* n : {"加工费", "坯布款", "运费", "检验费"})
        items.items.push_back({n, {}, "付款", {}});
    lists.push_back(items);
    // The parties of hand rows. Suppliers of the kind 自己 are left out, so looking one up as a
    // payable party would throw.
    List buyers{"CustomerNoName", "对方单位", {}, {}}, sellers{"YFFactory", "对方单位", {}, {}};
    for (const Customer& k : customers)
        buyers.items.push_back({k.name, {}, "收款", {}});
    for (const Supplier& s : suppliers)
        if (std::string(s.kind) != "自己")
            sellers.items.push_back({s.name, {}, "付款", {}});
    lists.push_back(buyers);
    lists.push_back(sellers);
    return lists;
}

void DemoBuilder::customLists()
{
    // All items are numbered on one day and with one number kind, so their running number
    // continues from list to list.
    const DateTime setUp = day(59);
    for (const List& l : listDefinitions()) {
        // The list itself is a row of the same table, with Type "Main" and its key as number; its
        // items carry that key in Type.
        insertRow(c_, "KH_ZDY",
                  {{"ZDYNo", l.key}, {"ZDYName", l.title}, {"Type", "Main"}, {"MainType", str(l.mainType)}});
        for (const ListItem& item : l.items) {
            const std::string no = numbers_.next(kCustomItemNumber, setUp);
            // Remembers the number given to the item, so register rows made later carry the same
            // code as the list. A name repeated within a list would overwrite the first number.
            zdyNo_[{l.key, item.name}] = no;
            Params row = {{"ZDYNo", no}, {"ZDYName", item.name}, {"Type", l.key}, {"MainType", str(item.mainType)},
                          {"Note", str(item.note)}, {"valid", "Y"}};
            static const char* const spare[] = {"ZdyStr1", "ZdyStr2", "ZdyStr3", "ZdyStr4"};
            // There are four spare columns; further values of an item are dropped by the second
            // condition.
            for (size_t i = 0; i < item.spare.size() && i < 4; ++i)
                row.push_back({spare[i], item.spare[i]});
            insertRow(c_, "KH_ZDY", row);
        }
    }
}

// ---- production orders and sales contracts ---------------------------------

// Order-unit quantity per grey-unit quantity of a cloth.
double DemoBuilder::greyToOrder(const Cloth& c, bool yards) const
{
    // For cloth sold by weight this is metres per kilogram: with 85 g per square metre and 150 cm
    // width a metre weighs 127.5 g, so 1000 / 127.5 gives about 7.84 m. Yards divide by 0.9144,
    // giving about 8.58 yd per kg. Cloth kept in metres has the factor 1, or about 1.094 for
    // yards. Multiplying goes from grey unit to order unit, dividing goes back.
    double f = weighed(c) ? 1000.0 / (c.greyGsm * c.widthCm / 100.0) : 1.0;
    return yards ? f / 0.9144 : f;
}

void DemoBuilder::orders()
{
    for (int i = 0; i < 20; ++i) {
        // The order must be appended straight after it is made, because makeOrder() has already
        // given its lines the position it will take.
        orders_.push_back(makeOrder(i));
        writeOrder(orders_.back());
        if (orders_.back().contract)
            writeSalesContract(orders_.back());
    }
}

// Order i of the demo, one every three days; the first two are closed.
Order DemoBuilder::makeOrder(int i)
{
    Order o;
    // The first order is 58 days old and the twentieth 1 day old, so the set runs from orders that
    // have gone through the whole mill to one that has just bought its grey cloth.
    o.day = 58 - 3 * i;
    // moneyRegisters() reads the number back out of this id by dropping two characters and
    // subtracting 1, so the two-letter prefix and the i + 1 are fixed by that code as well.
    o.mainId = "ZM" + pad(i + 1, 5);
    // Takes just year and month from the day, so an order number has the form HJyyMM-001. The
    // running part comes from i and does not start again with a new month.
    o.orderNo = "HJ" + yyMMdd(day(o.day)).substr(0, 4) + "-" + pad(i + 1, 3);
    // The second order's empty text is written as null by str(), not as an empty status.
    o.status = i == 0 ? "0" : (i == 1 ? "" : "1");
    o.collection = i == 2 ? "已收款" : (i == 4 ? "已交单" : "");
    o.merchandiser = i % 2 ? "郑凯" : "吴婷";
    o.customer = size_t(rng_.between(0, int(customers.size()) - 1));
    o.cloth = size_t(i % int(cloths.size()));
    // Orders 5 and 11 have no sales contract: their contract ids stay empty, ConNo is null and
    // writeSalesContract() is not called for them.
    o.contract = i != 5 && i != 11;
    o.conMainId = o.contract ? "XM" + pad(i + 1, 5) : std::string();
    const Customer& k = customers[o.customer];
    const Cloth& c = cloths[o.cloth];
    o.heading = k.exporter ? 1 : 0;
    o.rate = k.exporter ? rng_.number(7.05, 7.25, 2) : 1.0;
    // Delivery falls 35 to 50 days after the order. For the oldest order that is 23 to 8 days ago;
    // for the youngest the value is -34 to -49, a day still to come, which day() handles by adding
    // days.
    o.delivery = o.day - rng_.between(35, 50);
    const double price = k.exporter ? rng_.number(1.8, 3.6, 2) : rng_.number(14, 32, 1);
    const auto& palette = c.printed ? printColours : plainColours;
    const int nLines = rng_.between(2, 3);
    // The lines take neighbouring colours from a random start with wrap-around, so they differ:
    // from start 3 in a palette of four they are 3, 0 and 1.
    const int first = rng_.between(0, int(palette.size()) - 1);
    for (int j = 0; j < nLines; ++j) {
        OrderLine l;
        // The order is not in orders_ yet, so the current size is the position it is about to get.
        l.order = orders_.size();
        l.subId = "ZD" + pad(long(lines_.size()) + 1, 5);
        l.conSubId = o.contract ? "XD" + pad(long(lines_.size()) + 1, 5) : std::string();
        l.kuanNo = k.exporter ? "ST-" + pad(rng_.between(1000, 9999), 4) : std::string();
        l.colour = palette[size_t((first + j) % int(palette.size()))];
        l.qty = rng_.between(8, 25) * 100;
        // Now and then a colour costs more than the rest of the order.
        l.price = (j == nLines - 1 && i % 3 == 1) ? price + (k.exporter ? 0.2 : 1.5) : price;
        // The position is noted before the push, when the size still equals the index of the new
        // line. The other way round it would point one past it.
        o.lines.push_back(lines_.size());
        lines_.push_back(l);
    }
    return o;
}

void DemoBuilder::writeOrder(const Order& o)
{
    const Customer& k = customers[o.customer];
    const Cloth& c = cloths[o.cloth];
    // The order head shows a single colour and pattern, those of the first line. makeOrder() gives
    // each order at least two lines, so front() is valid.
    const OrderLine& first = lines_[o.lines.front()];
    insertRow(c_, "JYOrder_Main",
              {{"MainId", o.mainId}, {"OrderNo", o.orderNo}, {"ConNo", o.contract ? Value(o.orderNo) : Value()},
               {"status", str(o.status)}, {"OrdDate", day(o.day)}, {"DlyDate", day(o.delivery)},
               {"CustomerNo", k.code}, {"CustomerNoName", k.name}, {"Filler", k.salesman},
               {"FillTime", day(o.day).addSecs(9 * 3600 + 1800)}, {"OrdPerson1", o.merchandiser},
               {"OrdDefStr1", std::string("HJ-") + c.code}, {"OrdDefStr2", headings[o.heading].name},
               {"JGFactoryName", suppliers[c.dyer].name}, {"MPRTCode", c.code}, {"MPRTCodeName", c.name},
               {"MPRTSpec", c.spec}, {"MPRTCF", c.composition}, {"MPRTMF", widthText(finishedWidth(c))},
               {"MPRTKZ", weightText(c.finishedGsm)}, {"MPRTColor", first.colour.name},
               {"MPRThx", first.colour.pattern}, {"MPRTGY", c.process},
               {"MPRTGYHZ", std::string(c.process) + "+柔软整理"}, {"ClothOneQty", weighed(c) ? 25.0 : 100.0},
               {"MPRTOneQty", weighed(c) ? 190.0 : 95.0}, {"OneQtyUnit", weighed(c) ? "KG" : "M"},
               {"Note", k.exporter ? Value("外销，按码交货") : Value()}, {"OrdDefNote3", str(o.collection)}});
    for (size_t li : o.lines) {
        const OrderLine& l = lines_[li];
        // Weight needs metres, so yards are converted first. Metres times grams per square metre
        // times width in cm, divided by 100000, gives kilograms: 2000 m at 115 g and 147 cm weigh
        // 338.1 kg.
        const double metres = l.qty * (k.exporter ? 0.9144 : 1.0);
        insertRow(c_, "JYOrder_Sub",
                  {{"SubId", l.subId}, {"MainId", o.mainId}, {"OrderNo", o.orderNo}, {"PRTColor", l.colour.name},
                   {"PRTHX", l.colour.pattern}, {"SOrddefstr1", l.colour.number}, {"SOrddefstr10", str(l.conSubId)},
                   {"PRTkuanNo", str(l.kuanNo)}, {"PRTOrderQty", l.qty},
                   {"PRTOrderKgQty", round1(metres * c.finishedGsm * finishedWidth(c) / 100000.0)},
                   {"OrderUnit", k.exporter ? "Y" : "M"}, {"PRTPrice", l.price},
                   {"PriceUnit", k.exporter ? "USD" : "RMB"}, {"Huilv", o.rate}});
    }
}

void DemoBuilder::writeSalesContract(const Order& o)
{
    const Customer& k = customers[o.customer];
    const Cloth& c = cloths[o.cloth];
    const bool x = k.exporter;
    insertRow(c_, "JYOrderCon_Main",
              {{"MainId", o.conMainId}, {"ConNo", o.orderNo}, {"CustomerNoName", k.name},
               {"KhconNo", x ? Value("PO" + pad(rng_.between(100000, 999999), 6)) : Value()},
               {"ConPerson2", k.contact}, {"ConPerson3", k.salesman}, {"conDefstr2", x ? "FOB SHANGHAI" : "出厂价"},
               {"conDefstr6", x ? "海运" : "汽运"}, {"condefstr10", x ? "按客户唛头" : "中性包装"},
               {"priceNote", x ? "FOB价，不含税" : "含13%增值税"},
               {"Payment", x ? "T/T 30%定金，70%见提单副本" : "月结60天"}, {"ShippMent", x ? "上海港" : "送货上门"},
               {"CPZHName", c.customsName}, {"CPCFBi", c.composition}});
    // Writes the same conSubId that writeOrder() put into SOrddefstr10, which links an order line
    // to its contract line.
    for (size_t li : o.lines)
        insertRow(c_, "JYOrderCon_Sub",
                  {{"SubId", lines_[li].conSubId}, {"MainId", o.conMainId}, {"PriceUnit", x ? "USD" : "RMB"},
                   {"Huilv", o.rate}});
}

// Purchase and processing contracts with suppliers, one packing list.
void DemoBuilder::purchaseContracts()
{
    struct Plan {
        size_t order;
        const char* kind;
        bool grey;
    };
    // The first field is a position in orders_, so orders() must have made at least 19. The flag
    // picks the side: grey cloth is bought from the cloth's mill, processing is ordered from its
    // dyer.
    const Plan plans[] = {{11, "采购合同", true}, {12, "加工合同", false}, {14, "加工合同", false},
                          {16, "采购合同", true}, {18, "委托加工合同", false}};
    for (const Plan& p : plans) {
        const Order& o = orders_[p.order];
        const Cloth& c = cloths[o.cloth];
        const size_t s = p.grey ? c.mill : c.dyer;
        // Signed the day after the order, held at today for an order so young that this day has
        // not come.
        const DateTime signed_ = day(std::max(0, o.day - 1));
        const std::string mainId = numbers_.next(kContractNumber, signed_);
        insertRow(c_, "Contract_Main",
                  {{"MainId", mainId}, {"ConNo", o.orderNo}, {"ConType", p.grey ? "织造" : c.process},
                   {"ConTypeOther", p.kind}, {"QDTime", signed_}, {"DLYDate", signed_.addDays(20)},
                   {"FactoryNo", "ZK" + pad(long(s) + 1, 4)}, {"FactoryNoName", suppliers[s].shortName},
                   {"CompanyName", headings[0].name}, {"JieSuanNote", "月结30天"},
                   {"PRTZhiLiang", "按国家标准GB/T 411执行"}, {"QtyNote", "数量允许±3%溢短"},
                   {"PayMent", "月结30天电汇"}, {"JiaoHuoNote", "合同签订后15天内交货"},
                   {"NoKangLiNote", "因不可抗力造成延误，双方互不承担责任。"},
                   {"WeiYueNote", "逾期交货每天按货款0.1%支付违约金。\r质量不符合要求的，需方有权退货。"},
                   {"Note", "本合同一式两份，双方各执一份。"}, {"Filler", contractClerk},
                   {"FillTime", signed_.addSecs(14 * 3600 + 1800)}});
        for (size_t li : o.lines) {
            const OrderLine& l = lines_[li];
            const bool yards = customers[o.customer].exporter;
            // Turns the order quantity into the grey unit, adds the shrinkage and rounds up to the
            // next ten: 1000 yards at 5 percent are 914.4 m, then 960.12 m, so 970 is ordered.
            const double qty = std::ceil(l.qty / greyToOrder(c, yards) * (1 + c.shrink / 100) / 10) * 10;
            const std::string subId = numbers_.next(kContractLineNumber, signed_);
            insertRow(c_, "Contract_Sub",
                      {{"SubId", subId}, {"MainId", mainId}, {"C_Code", p.grey ? c.greyCode : c.code},
                       {"C_CodeName", p.grey ? c.greyName : c.name}, {"C_Spec", c.spec},
                       {"JGGY", p.grey ? Value() : Value(c.process)}, {"MFQty", double(c.widthCm)}, {"MF", "有效门幅"},
                       {"KZQty", double(p.grey ? c.greyGsm : c.finishedGsm)}, {"C_CF", c.composition},
                       {"Price", p.grey ? rng_.number(6, 12, 1) : rng_.number(2.8, 4.5, 1)}, {"C_Qty", qty},
                       {"PS", std::ceil(qty / 100)}, {"C_Unit", c.greyUnit},
                       {"C_Note", p.grey ? Value() : Value(std::string("颜色：") + l.colour.name)}});
            if (p.order == 11)  // the supplier has sent its packing list
                insertRow(c_, "JYOrder_Main_MD", {{"ConMainId", mainId}, {"COnSubId", subId}});
        }
    }
}

// ---- movement lines --------------------------------------------------------

// A receipt line of an order line (-1: none) before its numbers are given.
Movement DemoBuilder::receiptOf(Warehouse w, const char* type, int dayNo, int line, double pieces, double qty)
{
    // Sets what all receipts share. Number, parcel number and balance are left to addMovement(),
    // so a line from here is not usable as a parcel until it has gone through that.
    Movement m;
    m.wh = w;
    m.type = type;
    m.day = dayNo;
    m.rkLine = line;
    m.pieces = pieces;
    m.qty = qty;
    return m;
}

// The processed cloth's spec, composition, width and weight on a line.
void DemoBuilder::describeFinished(Movement& m, const Cloth& c)
{
    // Leaves the name to the caller on purpose of use: outsourced lines keep the grey cloth's name
    // beside these finished values, inspection lines take the finished name.
    m.spSpec = c.spec;
    m.spCF = c.composition;
    m.spMF = widthText(finishedWidth(c));
    m.spKZ = weightText(c.finishedGsm);
}

size_t DemoBuilder::addMovement(Movement m)
{
    const WarehouseInfo& w = warehouses[m.wh];
    // An issue takes the issue number whatever its type; a receipt takes the transfer number if it
    // is the second half of a transfer. That pointer is followed unchecked, so a transfer may be
    // made just in a warehouse whose kind has a transfer number.
    const NumberKind& number = !m.receipt                          ? w.kind.issue
                               : m.type == kTransferReceiptType ? *w.kind.transfer
                                                                 : w.kind.receipt;
    m.spid = numbers_.next(number, day(m.day));
    // A receipt opens a parcel of its own and starts with its full quantity as balance. This also
    // overwrites the parcel number and balance of receipts that were copied from an issue line.
    // Issue lines keep the fzspid that issue() gave them.
    if (m.receipt) {
        m.fzspid = m.spid;
        m.restQty = m.qty;
        m.restPieces = m.pieces;
    }
    // The issue half of a transfer carries its own number as pyid; transfer() copies that to the
    // receipt half, so both can be found by one value.
    if (m.type == kTransferIssueType)
        m.pyid = m.spid;
    // A value already there is kept. A transfer receipt is a copy of its issue and so keeps the
    // order of the parcel it came from, although its rkLine names the new one; if the parcel had
    // no order, it takes the new one here.
    if (m.qcOrderNo.empty())
        m.qcOrderNo = orderNoOf(m.rkLine);
    // May move all elements, which is why the position is returned and not a reference.
    moves_.push_back(std::move(m));
    return moves_.size() - 1;
}

size_t DemoBuilder::greyReceipt(int line, size_t cloth, const char* type, int dayNo, const Party& from, double pieces,
                                double qty)
{
    const Cloth& c = cloths[cloth];
    Movement m = receiptOf(Grey, type, dayNo, line, pieces, qty);
    m.ownership = "自己";
    m.factory = from;
    m.to = supplier(ownStore);
    // Half the clerks pick grey cloth from the product catalog.
    if (cloth % 2 == 0)
        m.cpid = greyAtid_[cloth];
    m.spName = c.greyName;
    m.spCode = c.greyCode;
    m.spSpec = c.spec;
    // On grey-cloth lines this column holds the calling name, whereas describeFinished() puts the
    // composition into the same field.
    m.spCF = c.calling;
    m.spMF = widthText(c.widthCm);
    m.spKZ = weightText(c.greyGsm);
    m.unit = c.greyUnit;
    m.kuWei = rng_.pick(storagePlaces);
    return addMovement(std::move(m));
}

size_t DemoBuilder::outsourcedReceipt(size_t line, const char* type, int dayNo, const Party& factory, double pieces,
                                      double qty, const char* gx, const char* toGX)
{
    const Cloth& c = clothOf(line);
    Movement m = receiptOf(Outsourced, type, dayNo, int(line), pieces, qty);
    // All three parties are the factory, because the cloth stays there between two steps; callers
    // change the target on the issue line when it leaves.
    m.factory = factory;
    m.from = factory;
    m.to = factory;
    m.spName = c.greyName;
    describeFinished(m, c);
    // The quantity is expected in the grey cloth's unit. Conversion to the order's unit happens
    // when the cloth goes on to inspection.
    m.unit = c.greyUnit;
    m.gx = gx;
    m.toGX = toGX;
    m.factoryDocNo = "JG" + yyMMdd(day(dayNo)) + pad(rng_.between(10, 99), 2);
    return addMovement(std::move(m));
}

size_t DemoBuilder::inspectionReceipt(size_t line, const char* type, int dayNo, const Party* factory, double pieces,
                                      double qty)
{
    const Order& o = orderOf(line);
    const Cloth& c = clothOf(line);
    const OrderLine& l = lines_[line];
    Movement m = receiptOf(Inspection, type, dayNo, int(line), pieces, qty);
    // Without a factory both parties stay empty and are written as null, as for a customer's
    // return that names no factory.
    if (factory) {
        m.factory = *factory;
        m.from = *factory;
    }
    m.to = supplier(inspectionShop);
    m.customer = customers[o.customer].name;
    m.spCode = c.code;
    m.spName = c.name;
    describeFinished(m, c);
    m.spColor = l.colour.name;
    m.spHX = l.colour.pattern;
    // Lines of this warehouse count in the order's unit, so callers must pass a quantity already
    // converted with greyToOrder().
    m.unit = customers[o.customer].exporter ? "Y" : "M";
    m.kuWei = rng_.pick(storagePlaces);
    m.rcGangNo = "RC" + pad(rng_.between(10000, 99999), 5);
    return addMovement(std::move(m));
}

// An issue line from a parcel, with the columns the warehouse's issue editor
// takes over from the parcel.
size_t DemoBuilder::issue(size_t parcel, const char* type, int dayNo, double qty, double pieces)
{
    // This reference is used up to the last copied field and not after addMovement(), which may
    // move the vector.
    Movement& p = moves_[parcel];
    // Nothing stops the balance from going below 0; issueAll() and issuePart() are the places that
    // keep to what is left.
    p.restQty = round1(p.restQty - qty);
    p.restPieces -= pieces;
    Movement m;
    m.wh = p.wh;
    m.receipt = false;
    m.type = type;
    m.day = dayNo;
    m.fzspid = p.spid;
    m.rkLine = p.rkLine;
    m.factory = p.factory;
    // The cloth leaves the place where the parcel's receipt put it, so the receipt's target
    // becomes the source.
    m.from = p.to;
    m.spName = p.spName;
    m.spSpec = p.spSpec;
    m.spCF = p.spCF;
    m.spMF = p.spMF;
    m.spKZ = p.spKZ;
    m.unit = p.unit;
    m.qty = qty;
    m.pieces = pieces;
    // The warehouses differ in what an issue takes over. Grey cloth gets no target and no order to
    // issue for, so the caller has to set them. The other two default to the parcel's own order
    // line and place, which callers overwrite where the cloth goes elsewhere.
    switch (p.wh) {
    case Grey:
        m.ownership = p.ownership;
        m.spCode = p.spCode;
        m.cpid = p.cpid;
        m.hasXs = true;
        break;
    case Outsourced:
        m.ckLine = p.rkLine;
        m.to = p.to;
        m.gx = p.gx;
        m.toGX = p.toGX;
        break;
    case Inspection:
        m.ckLine = p.rkLine;
        m.to = p.to;
        m.customer = p.customer;
        m.spCode = p.spCode;
        m.rcGangNo = p.rcGangNo;
        m.spColor = p.spColor;
        m.spHX = p.spHX;
        m.hasXs = true;
        break;
    }
    return addMovement(std::move(m));
}

size_t DemoBuilder::issueAll(size_t parcel, const char* type, int dayNo)
{
    // The balances are passed by value, so it does not matter that issue() lowers them while it
    // works; both end at 0.
    return issue(parcel, type, dayNo, moves_[parcel].restQty, moves_[parcel].restPieces);
}

// Issues about `share` of what is left, in whole pieces.
size_t DemoBuilder::issuePart(size_t parcel, const char* type, int dayNo, double share)
{
    const Movement& p = moves_[parcel];
    // At least one piece goes out: 5 pieces at a share of 0.1 give 0.5, cut to 0, raised to 1. A
    // parcel with one piece left is therefore issued whole for any share below 1.
    const double pieces = std::max(1.0, std::floor(p.restPieces * share));
    // The quantity follows the pieces and not the share: 5 of 10 pieces from 1050.5 are 525.25,
    // rounded to 525.3, leaving 525.2. The minimum keeps rounding from taking more than there is,
    // and the inner maximum keeps the division defined when no pieces are left.
    const double qty = std::min(p.restQty, round1(p.restQty * pieces / std::max(1.0, p.restPieces)));
    return issue(parcel, type, dayNo, qty, pieces);
}

// A transfer pair: the issue "平移出库" and its receipt "平移入库".
void DemoBuilder::transfer(size_t parcel, int dayNo, int toLine, const Party& to, double share)
{
    const size_t out = issuePart(parcel, kTransferIssueType, dayNo, share);
    Movement& i = moves_[out];
    i.ckLine = toLine;
    i.to = to;
    i.note = "平移至" + orderNoOf(toLine);
    // The receipt starts as a copy of the finished issue, so cloth, quantity, parties and day
    // agree. What follows changes it into a receipt: the target line becomes its rkLine, and it no
    // longer has a line it is issued for.
    Movement r = i;
    r.receipt = true;
    r.type = kTransferReceiptType;
    r.rkLine = i.ckLine;
    r.ckLine = -1;
    r.cpid.clear();
    r.hasXs = r.wh == Grey;
    r.xs = 0;
    // Read before addMovement(), which may invalidate i. Afterwards the issue is the last but one
    // element of moves_ and the receipt the last; greyTransfers() and outsourcedExtras() find the
    // pair by these positions.
    r.pyid = i.spid;
    addMovement(std::move(r));
}

std::vector<size_t> DemoBuilder::stock(Warehouse w, double minQty)
{
    // Returns positions in the order the receipts were made, with parcels left over from
    // production before the opening stock. It is a snapshot: parcels used or received later need a
    // new call. With a positive minimum, emptied and negative parcels are left out.
    std::vector<size_t> found;
    for (size_t i = 0; i < moves_.size(); ++i)
        if (moves_[i].wh == w && moves_[i].receipt && !moves_[i].used && moves_[i].restQty >= minQty)
            found.push_back(i);
    return found;
}

// The way of one order line through the mill: grey cloth bought and sent to
// the processing factory, processed cloth back and on to inspection,
// inspected and delivered. Young orders stop part of the way.
void DemoBuilder::produce(size_t line)
{
    const Order& o = orderOf(line);
    const Cloth& c = clothOf(line);
    const bool yards = customers[o.customer].exporter;
    const Party dyer = supplier(c.dyer);
    // Each stage asks stepDay() whether it has come. An order 13 days old buys grey cloth 11 days
    // ago, sends it 8 days ago and has it processed 3 days ago; step 14 is due within two days and
    // counts as today, while step 17 gives -1 and ends the method. The cloth of the stage reached
    // then stays in stock.
    int d = stepDay(o.day, 2);
    if (d < 0)
        return;
    const double factor = greyToOrder(c, yards);
    const double perPiece = weighed(c) ? 25 : 105;
    // From here to the processed receipt quantities are in the grey unit. Dividing by the factor
    // converts the order quantity, and the shrinkage is added because the cloth loses it at the
    // dyer.
    double needed = lines_[line].qty / factor * (1 + c.shrink / 100);
    std::vector<size_t> grey;
    const int parcels = rng_.chance(35) ? 2 : 1;
    const Party mill = supplier(c.mill);
    for (int k = 0; k < parcels; ++k) {
        // Whole pieces, rounded up for each parcel: 1000 m with 4 percent shrinkage need 1040 m,
        // which at 105 m a piece is 9.9 and so 10 pieces. The piece length is then drawn within 5
        // percent, so the received quantity may fall a little short of the need.
        const double pieces = std::ceil(needed / parcels / perPiece);
        const double qty = round1(pieces * rng_.number(perPiece * 0.95, perPiece * 1.05, 1));
        grey.push_back(greyReceipt(int(line), o.cloth, "采购入库", d, mill, pieces, qty));
    }
    if ((d = stepDay(o.day, 5)) < 0)
        return;
    double sentQty = 0, sentPieces = 0;
    for (size_t p : grey) {
        // About three parcels in ten go out just in part. What they leave is the stock that the
        // sales, other issues and transfers live on later.
        const size_t out = rng_.chance(70) ? issueAll(p, "加工出库", d) : issuePart(p, "加工出库", d, 0.8);
        // A fresh reference in each round, because the issue just made may have moved the vector.
        Movement& m = moves_[out];
        m.to = dyer;
        m.ckLine = int(line);
        sentQty += m.qty;
        sentPieces += m.pieces;
    }
    if ((d = stepDay(o.day, 10)) < 0)
        return;
    // One receipt for all parcels sent: the pieces stay the same and the quantity shrinks, so 1034
    // m sent at 4 percent come back as 992.6 m.
    const size_t processed = outsourcedReceipt(line, "加工完成", d, dyer, sentPieces,
                                               round1(sentQty * (1 - c.shrink / 100)), c.process, "检验");
    if ((d = stepDay(o.day, 14)) < 0)
        return;
    const size_t out = rng_.chance(80) ? issueAll(processed, "加工出库", d) : issuePart(processed, "加工出库", d, 0.7);
    moves_[out].to = supplier(inspectionShop);
    moves_[out].toGX = "检验";
    // Here the unit changes from grey cloth to order: 992.6 m become 1085.5 yards for an exporter.
    // The pieces are not converted.
    const size_t awaiting = inspectionReceipt(line, "加工完成", d, &dyer, moves_[out].pieces,
                                              round1(moves_[out].qty * factor));
    if ((d = stepDay(o.day, 17)) < 0)
        return;
    const size_t inspected = rng_.chance(85) ? issueAll(awaiting, "检验出库", d) : issuePart(awaiting, "检验出库", d, 0.6);
    // Stays valid to the end of the method, since deliver() adds to deliveries_ and no further
    // movement is made.
    Movement& m = moves_[inspected];
    m.gangNo = "BC" + yyMMdd(day(d)) + pad(long(line % 100), 2);
    // Kilograms per unit of the order: 115 g at 147 cm is 0.169 per metre, stored as 0.17, and
    // 0.155 per yard, stored as 0.15.
    m.xs = round2(c.finishedGsm * finishedWidth(c) / 100000.0 * (yards ? 0.9144 : 1.0));
    if (rng_.chance(60))
        inspected_.push_back(m.spid);
    deliver(line, inspected, stepDay(o.day, 19));
}

// One delivery row per inspected piece, spread over a few days.
void DemoBuilder::deliver(size_t line, size_t inspected, int firstDay)
{
    // A negative day means the delivery step has not come, so the inspected line exists without
    // deliveries.
    if (firstDay < 0)
        return;
    const Movement& m = moves_[inspected];
    const double perPiece = m.qty / std::max(1.0, m.pieces);
    for (int k = 0; k < int(m.pieces); ++k) {
        Delivery d;
        d.line = line;
        // Six pieces a day: k / 6 is a whole-number division, so pieces 0 to 5 go on the first day
        // and 6 to 11 on the next. A run that would pass today piles up on today.
        d.day = std::max(0, firstDay - k / 6);
        d.type = rng_.chance(95) ? "正常出库" : "样品出库";
        d.grade = rng_.chance(92) ? "正品" : "次品";
        // Each piece is drawn within 3 percent of the average, so the deliveries do not add up
        // exactly to the inspected quantity.
        d.qty = round1(perPiece * rng_.number(0.97, 1.03, 3));
        deliveries_.push_back(d);
    }
}

// Opening stock, one lot of it a customer's cloth.
void DemoBuilder::openingStock()
{
    for (int k = 0; k < 3; ++k) {
        // Three lots of the second, fourth and sixth cloth, 20 pieces each, without an order line
        // (-1) and dated 59 days back, a day before the oldest order.
        const size_t p = greyReceipt(-1, size_t(2 * k + 1), "期初入库", 59, supplier(size_t(k)), 20,
                                     round1(20 * rng_.number(100, 110, 1)));
        if (k == 2) {
            moves_[p].ownership = "客户";
            moves_[p].note = "客户来料";
        }
    }
}

// Sales of grey cloth, two of them returned in part.
void DemoBuilder::greySales()
{
    std::vector<size_t> sales;
    // Taken once before the loop; the issues below shrink these parcels, but the used mark and the
    // fixed list keep each from being sold twice.
    const std::vector<size_t> forSale = stock(Grey, 200);
    for (size_t k = 0; k < 5 && k < forSale.size(); ++k) {
        const size_t p = forSale[k];
        moves_[p].used = true;
        // The first sale is dated today so that the current day has one; the others follow the
        // parcel's receipt by 1 to 6 days, held at today.
        const int d = k == 0 ? 0 : std::max(0, moves_[p].day - rng_.between(1, 6));
        // Every second sale takes the whole parcel, the others about half of it.
        const size_t out = issuePart(p, "销售出库", d, k % 2 ? 1.0 : 0.5);
        Movement& m = moves_[out];
        m.to = customerParty(k * 3 % customers.size());
        m.heading = headings[0].name;
        // Just the whole-parcel sales are charged to the order the cloth was bought for. saleRow()
        // takes the colour from this line, so the other sales have none.
        if (k % 2 && m.rkLine >= 0)
            m.ckLine = m.rkLine;
        sales.push_back(out);
    }
    for (size_t k = 0; k < 2 && k < sales.size(); ++k) {
        const Movement& sale = moves_[sales[k]];
        // A copy of the sale, so name, unit, parcel ownership and order line carry over. The
        // customer moves to factory, and saleRow() reads a return's counterparty from there.
        Movement r = sale;  // the cloth that comes back
        r.receipt = true;
        r.type = "销售退回";
        r.day = std::max(0, sale.day - 2);
        r.factory = sale.to;
        r.from = {};
        r.to = supplier(ownStore);
        r.ckLine = -1;
        r.heading.clear();
        r.hasXs = false;
        // At most two pieces come back, at the sale's average length: 10 pieces of 1034 give 2
        // pieces and 206.8.
        r.pieces = std::min(2.0, sale.pieces);
        r.qty = round1(sale.qty / sale.pieces * r.pieces);
        r.kuWei = rng_.pick(storagePlaces);
        r.note = "客户退回";
        // addMovement() runs before the index is applied, so this marks the new line. The mark
        // keeps returned cloth out of the later picks from stock.
        moves_[addMovement(std::move(r))].used = true;
    }
}

// Grey cloth returned to the mill, written off, planned for processing.
void DemoBuilder::greyOtherIssues()
{
    std::vector<size_t> left = stock(Grey, 300);
    const char* const types[] = {"退货出库", "损耗出库", "预计出库"};
    for (size_t k = 0; k < 3 && k < left.size(); ++k) {
        const size_t p = left[k];
        moves_[p].used = true;
        // The write-off takes about a tenth of the parcel, the other two about half. All are dated
        // the day after the receipt, or today.
        const size_t out = issuePart(p, types[k], std::max(0, moves_[p].day - 1), k == 1 ? 0.1 : 0.5);
        Movement& m = moves_[out];
        if (k == 0) {
            m.to = m.factory;
            m.note = "疵点超标退回";
        } else if (k == 1) {
            m.to = supplier(ownStore);
            m.note = "仓储损耗";
        } else {
            // Cloth from the opening stock has no order line to name a dyer, so the first
            // processing factory in the table is used.
            m.to = supplier(m.rkLine >= 0 ? clothOf(size_t(m.rkLine)).dyer : 4);
            m.ckLine = m.rkLine;
        }
    }
}

// Grey cloth back from the dyer unprocessed.
void DemoBuilder::productionReturn()
{
    for (size_t line = 0; line < lines_.size(); ++line)
        if (stepDay(orderOf(line).day, 10) >= 0 && line % 7 == 3) {
            const Cloth& c = clothOf(line);
            const size_t p = greyReceipt(int(line), orderOf(line).cloth, "生产退回", stepDay(orderOf(line).day, 9),
                                         supplier(clothOf(line).mill), 2, round1(2 * 98.5));
            moves_[p].from = supplier(c.dyer);
            moves_[p].note = "多发退回";
            break;
        }
}

// Receipts corrected down after their cloth had gone out: grey-cloth
// parcels below 0.
void DemoBuilder::correctedReceipts()
{
    int corrected = 0;
    for (size_t i = 0; i < moves_.size() && corrected < 2; ++i) {
        Movement& m = moves_[i];
        // The exact comparison with 0 works because issue() rounds the balance to one decimal.
        // Sold-out parcels qualify as well as those sent to the dyer.
        if (m.wh == Grey && m.receipt && m.type == "采购入库" && m.restQty == 0 && m.rkLine % 5 == 1) {
            const double cut = rng_.between(5, 15);
            // Quantity and balance are lowered together: a receipt of 1034 issued in full and cut
            // by 10 becomes 1024 with a balance of -10. The issue line keeps 1034, so recompute()
            // arrives at a negative balance too. payables() runs later and bills the corrected
            // quantity.
            m.qty -= cut;
            m.restQty -= cut;
            m.note = "复核更正数量";
            ++corrected;
        }
    }
}

// Grey cloth transferred to other orders; one lot goes on to the dyer.
void DemoBuilder::greyTransfers()
{
    std::vector<size_t> movable = stock(Grey, 400);
    for (size_t k = 0; k < 3 && k < movable.size(); ++k) {
        const size_t p = movable[k];
        moves_[p].used = true;
        const int target = int((size_t(std::max(0, moves_[p].rkLine)) + 7) % lines_.size());
        transfer(p, std::max(0, moves_[p].day - 1), target, supplier(ownStore), 0.5);
        if (k == 0) {
            // transfer() appends the receipt last, so this is the parcel that has just arrived
            // under its new order.
            const size_t received = moves_.size() - 1;
            moves_[received].used = true;
            const size_t on = issuePart(received, "加工出库", moves_[received].day, 0.5);
            moves_[on].to = supplier(clothOf(size_t(target)).dyer);
            moves_[on].ckLine = target;
        }
    }
}

void DemoBuilder::outsourcedExtras()
{
    // The processed cloth that was sent on just in part still lies at the factory and is what this
    // list finds.
    std::vector<size_t> left = stock(Outsourced, 100);
    // Moved to another factory for a further step.
    for (size_t k = 0; k < 2 && k < left.size(); ++k) {
        const size_t p = left[k];
        moves_[p].used = true;
        // Picks a factory other than the one holding the cloth: position 7, or 4 if the cloth is
        // already at 7.
        const size_t other = moves_[p].to.code == suppliers[7].code ? 4 : 7;
        transfer(p, std::max(0, moves_[p].day - 1), moves_[p].rkLine, supplier(other), 0.5);
        // The issue and receipt of the transfer are the last two lines, and both need the next
        // step. This must come before anything else is added.
        moves_[moves_.size() - 2].toGX = "后整理";
        moves_.back().toGX = "后整理";
    }
    // Asked again because the transfers have used two parcels and created new ones, which may be
    // picked here.
    left = stock(Outsourced, 100);
    if (!left.empty()) {  // sent back for repair and received again
        const size_t p = left.front();
        moves_[p].used = true;
        const int d = std::max(0, moves_[p].day - 1);
        const size_t out = issuePart(p, "回修出库", d, 0.3);
        moves_[out].toGX = "回修";
        // A copy, because outsourcedReceipt() takes the party by reference and appends to the
        // vector the original line lives in.
        const Movement m = moves_[out];
        // Received two days after it was sent, or today, with 2 percent lost in the repair.
        outsourcedReceipt(size_t(m.rkLine), "成品回修", std::max(0, d - 2), m.to, m.pieces, round1(m.qty * 0.98),
                          "回修", "检验");
    }
    for (size_t line = 0; line < lines_.size(); ++line) {
        const int d = stepDay(orderOf(line).day, 12);
        if (d >= 0 && line % 5 == 2) {
            const Party dyer = supplier(clothOf(line).dyer);
            outsourcedReceipt(line, "上道工序完成", d, dyer, 4, round1(4 * 101.3), clothOf(line).process, "后整理");
            outsourcedReceipt(line, "生产退回", 0, dyer, 1, 96.5, clothOf(line).process, "检验");
            break;
        }
    }
}

void DemoBuilder::inspectionExtras()
{
    // Customer returns of delivered lines.
    int returns = 0;
    // deliveries_ is grouped by line, since produce() finishes one line before the next. Comparing
    // with the entry before is therefore enough to act on the first delivery of a line, and the
    // two returns come from different lines.
    for (size_t k = 0; k < deliveries_.size() && returns < 2; ++k) {
        const size_t line = deliveries_[k].line;
        if (k > 0 && deliveries_[k - 1].line == line)
            continue;
        const Party dyer = supplier(clothOf(line).dyer);
        // The first return names no factory and the second names the dyer, so both forms occur.
        // Two pieces are taken at the length of the delivered one.
        const size_t r = inspectionReceipt(line, "客户退货", std::max(0, deliveries_[k].day - 3),
                                           returns == 0 ? nullptr : &dyer, 2, round1(deliveries_[k].qty * 2));
        moves_[r].note = "色差退货";
        moves_[r].used = true;
        // Booked at once, while the line is at hand; its number exists because inspectionReceipt()
        // has already added it.
        customerReturnRow(moves_[r]);
        ++returns;
    }
    std::vector<size_t> left = stock(Inspection, 50);
    // Two parcels are needed, one for the repair and one for the seconds; with fewer, neither case
    // is made.
    if (left.size() >= 2) {
        // Sent back to the dyer for repair, repaired cloth received again.
        const size_t p = left[0];
        moves_[p].used = true;
        const size_t out = issuePart(p, "回修出库", moves_[p].day, 0.3);
        const Party dyer = supplier(clothOf(size_t(moves_[p].rkLine)).dyer);
        moves_[out].to = dyer;
        inspectionReceipt(size_t(moves_[out].rkLine), "回修完成", std::max(0, moves_[out].day - 3), &dyer,
                          moves_[out].pieces, round1(moves_[out].qty * 0.99));
        // Seconds sold off.
        moves_[left[1]].used = true;
        const size_t seconds = issuePart(left[1], "次布出库", 0, 0.2);
        moves_[seconds].note = "次品处理";
    }
    for (size_t line = 0; line < lines_.size(); ++line)
        if (stepDay(orderOf(line).day, 18) >= 0 && line % 4 == 1) {
            const Party dyer = supplier(clothOf(line).dyer);
            inspectionReceipt(line, "检验退回", 0, &dyer, 1, 95.0);
            inspectionReceipt(line, "采购入库", 1, &dyer, 3, 285.6);
            break;
        }
}

// ---- register rows ---------------------------------------------------------

// The automatic receivable row of a movement line, on the line's number and
// cloth; cloth that comes back books negative quantities.
Register DemoBuilder::automaticRow(const Movement& m, const char* filler, const std::string& party, const char* name,
                                   bool back)
{
    // The row is tied to the movement and not to the order: both yfTypeId and mainId hold the
    // movement's number. Price and money stay 0 here, and a caller that knows the price fills them
    // in.
    Register r;
    r.kind = &saleKind;
    r.day = m.day;
    r.filler = filler;
    r.factoryName = party;
    r.yfType = kAutomaticType;
    r.yfTypeId = m.spid;
    r.yfName = name;
    r.unit = m.unit;
    // The minus sign sits in pieces and quantity, so money computed from the quantity turns
    // negative without further care.
    r.pieces = back ? -m.pieces : m.pieces;
    r.qty = back ? -m.qty : m.qty;
    r.heading = r.factoryName;
    r.mainId = m.spid;
    r.product = m.spName;
    r.spec = m.spSpec;
    r.status = "0";
    return r;
}

// The automatic receivable line of a grey-cloth sale or sale return.
void DemoBuilder::saleRow(const Movement& m, bool isReturn)
{
    // On a sale the customer is the target of the line, on a return its source, kept in factory.
    // The colour follows the same pattern: from the line issued for, or the line received for.
    Register r = automaticRow(m, greyClerk, isReturn ? m.factory.name : m.to.name,
                              isReturn ? "坯布销售退回" : "坯布销售", isReturn);
    r.currency = "RMB";
    const int colourLine = isReturn ? m.rkLine : m.ckLine;
    r.colour = colourLine >= 0 ? lines_[size_t(colourLine)].colour.name : "";
    registers_.push_back(r);
}

// The receivable line of a customer return: priced from the order line, no account.
void DemoBuilder::customerReturnRow(const Movement& m)
{
    // Relies on the movement having an order line; the returns that inspectionExtras() makes all
    // have one.
    const OrderLine& l = lines_[size_t(m.rkLine)];
    const Order& o = orders_[l.order];
    Register r = automaticRow(m, inspectionClerk, customers[o.customer].name, "客户退货", true);
    r.noAccount = true;
    r.currency = customers[o.customer].exporter ? "USD" : "RMB";
    r.rate = o.rate;
    r.price = l.price;
    // r.qty is already negative, so both amounts are: 200 back at a price of 18.5 books -3700. The
    // second amount is the same in home currency, multiplied by the order's rate.
    r.money = data::round4(r.price * r.qty);
    r.bbMoney = data::round4(r.price * r.qty * r.rate);
    r.orderNo = o.orderNo;
    r.colour = m.spColor;
    registers_.push_back(r);
}

// A row the finance clerk entered in a register window.
Register DemoBuilder::handRow(const RowKind& kind, int dayNo, const char* listKey, const std::string& party,
                              const char* item) const
{
    Register r;
    r.kind = &kind;
    r.day = dayNo;
    r.filler = financeClerk;
    // Throws if the party is not an item of the given list, so listKey must suit the side:
    // CustomerNoName for customers and YFFactory for suppliers.
    r.factoryNo = itemNo(listKey, party);
    r.factoryName = party;
    // Without an item both fields stay empty; receivable() then sets its own text as the name and
    // leaves the code null.
    if (item) {
        r.yfCode = itemNo("YFName", item);
        r.yfName = item;
    }
    r.hasPieces = false;
    return r;
}

// A payment or receipt on a booked row's account, order, currency, rate and
// heading; `money` in the row's currency.
void DemoBuilder::payFor(const Register& booked, const RowKind& kind, int dayNo, const char* listKey,
                         const char* item, double money, const char* payment)
{
    // Uses the booked row's party name, so payment and booking fall into the same account in
    // openAccountsAndNumber().
    Register pay = handRow(kind, dayNo, listKey, booked.factoryName, item);
    pay.mainId = booked.mainId;
    pay.currency = booked.currency;
    pay.rate = booked.rate;
    pay.money = money;
    // Converted at the booked row's rate and not at one of the payment day, so paying the full
    // amount matches the booking in both currencies.
    pay.bbMoney = data::round4(money * booked.rate);
    pay.payment = payment;
    pay.heading = booked.heading;
    registers_.push_back(pay);
}

// The synchronised sales receivables of delivered orders, one per order and
// price, quantities and pieces from the deliveries; part of them paid.
void DemoBuilder::receivables()
{
    for (size_t oi = 0; oi < orders_.size(); ++oi) {
        if (oi % 4 == 3)
            continue;  // not registered yet
        // Becomes the largest age among the order's deliveries, which is the day of the first one.
        // It stays -1 if nothing was delivered, and then no row is made.
        int first = -1;
        // An exact double works as key because lines of one price hold copies of the same value
        // and none is computed again.
        std::map<double, std::pair<double, int>> byPrice;  // price -> quantity, pieces
        for (const Delivery& d : deliveries_) {
            if (lines_[d.line].order != oi)
                continue;
            first = std::max(first, d.day);
            auto& sum = byPrice[lines_[d.line].price];
            // Samples and seconds are not charged, but they have already counted for the first day
            // and opened an entry for their price.
            if (std::string(d.type) == "正常出库" && std::string(d.grade) == "正品") {
                sum.first = data::round4(sum.first + d.qty);
                ++sum.second;
            }
        }
        if (first >= 0)
            for (const auto& [price, sum] : byPrice)
                receivable(oi, first, price, sum.first, sum.second);
    }
}

void DemoBuilder::receivable(size_t oi, int first, double price, double qty, int pieces)
{
    const Order& o = orders_[oi];
    const Customer& k = customers[o.customer];
    Register r = handRow(receivableKind, first, "CustomerNoName", k.name, nullptr);
    // The row is marked automatic although it is built by handRow(), so it has the party's list
    // number. moneyRegisters() finds the synchronised rows by this mark together with the kind.
    r.yfType = kAutomaticType;
    r.yfTypeId = o.mainId;
    r.yfName = "销售金额";
    r.mainId = o.mainId;
    r.unit = k.exporter ? "Y" : "M";
    r.currency = k.exporter ? "USD" : "RMB";
    r.rate = o.rate;
    r.price = price;
    r.qty = qty;
    r.pieces = pieces;
    r.hasPieces = true;
    r.money = data::round4(price * qty);
    r.bbMoney = data::round4(price * qty * o.rate);
    r.heading = headings[o.heading].name;
    r.agency = oi == 7;
    // Every third order carries its invoiced amount on the receivable itself; moneyRegisters()
    // then makes no separate output invoice for it.
    if (oi % 3 == 0) {
        r.hasKp = true;
        r.kpMoney = r.bbMoney;
    }
    registers_.push_back(r);
    if (oi % 2 == 0) {
        const int paid = std::max(0, first - rng_.between(1, 6));
        // Between 40 and 100 percent, rounded to the nearest hundred: 3456.78 at 0.73 is 2523.45
        // and is paid as 2500.
        const double money = std::round(r.money * rng_.number(0.4, 1.0, 2) / 100) * 100;
        payFor(r, receiptKind, paid, "CustomerNoName", "货款", money, k.exporter ? "电汇(T/T)" : "银行转账");
    }
}

// Processing fees of the dyers and grey-cloth bills of the mills, some paid
// in part.
void DemoBuilder::payables()
{
    int paid = 0;
    for (const Movement& m : moves_) {
        const bool fee = m.wh == Outsourced && m.type == "加工完成";
        const bool bill = m.wh == Grey && m.type == "采购入库";
        // Takes finished processing and bought grey cloth whose order line number divides by 3.
        // The check for a missing line stands before the remainder and keeps -1 from being used as
        // a position below.
        if (!(fee || bill) || m.rkLine < 0 || m.rkLine % 3 != 0)
            continue;
        const Order& o = orderOf(size_t(m.rkLine));
        const char* item = fee ? "加工费" : "坯布款";
        Register r = handRow(payableKind, m.day, "YFFactory", m.factory.name, item);
        r.mainId = o.mainId;
        r.unit = m.unit;
        r.currency = "RMB";
        r.qty = m.qty;
        // One draw is made for each row, from the range of its kind: processing fees or grey-cloth
        // prices.
        r.price = fee ? rng_.number(2.8, 4.5, 1) : rng_.number(6, 12, 1);
        r.money = data::round4(r.qty * r.price);
        r.bbMoney = r.money;
        r.heading = headings[o.heading].name;
        registers_.push_back(r);
        // Counts all booked rows and pays the first, fourth, seventh and so on, about half of
        // each, five days later or today.
        if (paid++ % 3 == 0)
            payFor(r, paymentKind, std::max(0, m.day - 5), "YFFactory", item, std::round(r.money * 0.5 / 100) * 100,
                   "承兑汇票");
    }
}

// The rest of the receivables module's register: invoices of both kinds,
// hand receivables, cash receipts and payments, a second agency order, and
// rows of the last week on both sides for the statements.
void DemoBuilder::moneyRegisters()
{
    // Output invoices for part of the synchronised receivables that carry no
    // invoiced amount of their own, at their price, quantity and rate.
    const std::vector<Register> booked = registers_;
    int n = 0;
    // Walks a copy because the loop appends to registers_. Appending leaves the old positions as
    // they were, so position i in the copy is still position i in the original.
    for (const Register& r : booked) {
        if (r.kind != &receivableKind || r.yfType != kAutomaticType)
            continue;
        // Turns the order id back into its position: "ZM00005" gives 5 and then 4.
        const size_t oi = size_t(std::stoi(r.mainId.substr(2))) - 1;
        // Written to registers_ and not to r, since the copy is never stored.
        if (oi == 4 || oi == 10)
            registers_[size_t(&r - booked.data())].agency = true;  // agency business, as order 7
        // The counter moves just for rows without an invoiced amount of their own, because the
        // left side is tested first. Of those, every other one gets an invoice.
        if (r.hasKp || n++ % 2)
            continue;
        Register fp = handRow(outputInvoiceKind, std::max(0, r.day - 2), "CustomerNoName", r.factoryName, "货款");
        fp.mainId = r.mainId;
        fp.unit = r.unit;
        fp.currency = r.currency;
        fp.rate = r.rate;
        fp.price = r.price;
        // n has already been raised: the first invoice sees 1 and takes the full quantity, the
        // next sees 3 and takes half, then 5 and full again.
        fp.qty = n % 4 == 1 ? r.qty : round1(r.qty / 2);
        fp.hasKp = true;
        // The amount is in home currency and goes to kpMoney alone; the money columns of invoice
        // kinds are written as null.
        fp.kpMoney = data::round4(fp.rate * fp.price * fp.qty);
        fp.payment = "银行转账";
        fp.heading = r.heading;
        registers_.push_back(fp);
    }
    // Input invoices for the payables of processing fees and grey cloth,
    // every other one, with the supplier's invoice number.
    n = 0;
    // Uses the same copy, so the output invoices added above are not walked.
    for (const Register& r : booked) {
        if (r.kind != &payableKind || n++ % 2)
            continue;
        // Takes over the payable's item name, which must therefore be in the YFName list.
        Register fp = handRow(inputInvoiceKind, std::max(0, r.day - 3), "YFFactory", r.factoryName, r.yfName.c_str());
        fp.mainId = r.mainId;
        fp.unit = r.unit;
        fp.currency = "RMB";
        fp.price = r.price;
        fp.qty = r.qty;
        fp.hasKp = true;
        fp.kpMoney = data::round4(fp.price * fp.qty);
        // n is odd and different for each invoice made here, so the numbers differ: n = 1 gives
        // 24031137 and n = 3 gives 24031211 after the fixed first part.
        fp.kpNo = "3300" + pad(24031100 + n * 37, 8);
        fp.payment = "承兑汇票";
        fp.heading = r.heading;
        registers_.push_back(fp);
    }
    // Hand receivables without order (sample sales), a deposit received on
    // one and cash received on another.
    const struct {
        size_t customer;
        int day;
        double qty, price;
        const char* note;
    } samples[] = {{0, 20, 120, 18.5, "样布销售"}, {3, 6, 80, 21, "样布销售"}, {6, 2, 300, 15.8, "库存布处理"}};
    for (const auto& x : samples) {
        const Customer& k = customers[x.customer];
        Register r = handRow(receivableKind, x.day, "CustomerNoName", k.name, "货款");
        r.unit = "M";
        r.currency = "RMB";
        r.qty = x.qty;
        r.price = x.price;
        r.money = r.bbMoney = data::round4(x.qty * x.price);
        r.hasPieces = false;
        r.note = x.note;
        r.heading = headings[0].name;
        registers_.push_back(r);
        // The samples of 20 and 6 days ago get a deposit of 1000 a day later; the one of 2 days
        // ago is paid in full, 300 * 15.8 = 4740, in cash.
        const bool deposit = x.day > 5;
        payFor(r, receiptKind, std::max(0, x.day - 1), "CustomerNoName", deposit ? "定金" : "货款",
               deposit ? 1000 : data::round4(r.money), deposit ? "银行转账" : "现金");
    }
    // Freight and inspection paid in cash this week, booked as payables too.
    const struct {
        size_t supplier;
        int day;
        const char* item;
        double money;
    } sundries[] = {{0, 3, "运费", 850}, {4, 1, "检验费", 420}, {1, 0, "运费", 600}};
    for (const auto& x : sundries) {
        const std::string name = suppliers[x.supplier].name;
        Register r = handRow(payableKind, x.day, "YFFactory", name, x.item);
        r.currency = "RMB";
        r.money = r.bbMoney = x.money;
        r.heading = headings[0].name;
        registers_.push_back(r);
        // Same day and same amount as the payable just added. The later sort keeps equal days in
        // this order, so the payable is numbered before its payment.
        payFor(r, paymentKind, x.day, "YFFactory", x.item, x.money, "现金");
    }
}

// Numbers and accounts in the order the rows were made: the first row of a
// name opens its account.
void DemoBuilder::openAccountsAndNumber()
{
    // day is an age, so the larger one comes first and the oldest rows get the lowest numbers. The
    // sort must be stable: within a day a booking was added before its payment, and it should also
    // open the account.
    std::stable_sort(registers_.begin(), registers_.end(),
                     [](const Register& a, const Register& b) { return a.day > b.day; });
    std::int64_t last = 0;
    for (Register& r : registers_) {
        r.yfid = numbers_.next(r.kind->fixed.number(), day(r.day));
        // A customer return has been numbered by now but opens and joins no account.
        if (r.noAccount)
            continue;
        auto it = accounts_.find(r.factoryName);
        if (it == accounts_.end()) {
            // The first row of a name fixes the account's side and whether it has a list number.
            // If that row is an automatic sale, the account stays without one, even when hand rows
            // of the same name follow.
            const Account a{++last, r.kind->listParty ? r.factoryNo : "", r.kind->fixed.side};
            it = accounts_.emplace(r.factoryName, a).first;
        }
        r.crid = it->second.id;
    }
}

// ---- writing ---------------------------------------------------------------

void DemoBuilder::writeMovements()
{
    // Gives main and sub id together, so a line either has both or has null in both.
    auto ids = [&](int line) -> std::pair<Value, Value> {
        if (line < 0)
            return {Value(), Value()};
        return {Value(orderOf(size_t(line)).mainId), Value(lines_[size_t(line)].subId)};
    };
    for (const Movement& m : moves_) {
        const auto [rkMain, rkSub] = ids(m.rkLine);
        const auto [ckMain, ckSub] = ids(m.ckLine);
        // The quantity is written positive for receipts and issues alike, with the direction in
        // CRFlag and CRQtyFlag. The parcel balances are not written here; recompute() sets them.
        insertRow(c_, "CK_SXPB_CR",
                  {{"SPID", m.spid}, {"FZSPID", m.fzspid}, {"PYID", str(m.pyid)}, {"CKName", warehouses[m.wh].kind.name},
                   {"CRFlag", m.receipt ? "入库" : "出库"}, {"CRQtyFlag", m.receipt ? 1 : -1}, {"CRType", m.type},
                   {"SSType", str(m.ownership)}, {"CRTime", day(m.day)}, {"Filler", warehouses[m.wh].clerk},
                   {"FactoryNo", str(m.factory.code)}, {"FactoryName", str(m.factory.name)},
                   {"FromFactoryNo", str(m.from.code)}, {"FromFactoryName", str(m.from.name)},
                   {"ToFactoryNo", str(m.to.code)}, {"ToFactoryName", str(m.to.name)},
                   {"CustomerNoName", str(m.customer)}, {"SYRName", str(m.heading)}, {"ORDMainIdRK", rkMain},
                   {"ORDSubIdRK", rkSub}, {"ORDMainIdCK", ckMain}, {"ORDSubIdCK", ckSub},
                   {"QCOrderNo", str(m.qcOrderNo)}, {"CKOrderNo", str(orderNoOf(m.ckLine))}, {"CPID", str(m.cpid)},
                   {"SPName", str(m.spName)}, {"SPCode", str(m.spCode)}, {"SPSpec", str(m.spSpec)},
                   {"SPCF", str(m.spCF)}, {"SPMF", str(m.spMF)}, {"SPKZ", str(m.spKZ)}, {"SPColor", str(m.spColor)},
                   {"SPHX", str(m.spHX)}, {"PiQty", m.pieces}, {"Qty", m.qty}, {"QtyUnit", m.unit},
                   {"KuWei", str(m.kuWei)}, {"GX", str(m.gx)}, {"ToGX", str(m.toGX)}, {"RCGangNo", str(m.rcGangNo)},
                   {"GangNo", str(m.gangNo)}, {"Xs", m.hasXs ? Value(m.xs) : Value()},
                   {"defstr1", str(m.factoryDocNo)}, {"Note", str(m.note)}});
    }
    for (const std::string& spid : inspected_)
        insertRow(c_, "WFB_MJJY", {{"APID", spid}});
}

void DemoBuilder::writeDeliveries()
{
    // Order by order, oldest first, so the first row of an order is its first delivery.
    std::vector<Delivery> rows = deliveries_;
    // Sorts a copy by the order's position and then by age, oldest first. Being stable, it keeps
    // pieces of one day in the order they were made.
    std::stable_sort(rows.begin(), rows.end(), [&](const Delivery& a, const Delivery& b) {
        return lines_[a.line].order != lines_[b.line].order ? lines_[a.line].order < lines_[b.line].order
                                                            : a.day > b.day;
    });
    for (const Delivery& d : rows)
        insertRow(c_, "CK_BanCP_CR",
                  {{"MainId", orderOf(d.line).mainId}, {"SubId", lines_[d.line].subId}, {"CRTime", day(d.day)},
                   {"CRType", d.type}, {"CPType", d.grade}, {"Qty", d.qty}});
}

void DemoBuilder::writeRegisters()
{
    // Accounts are written without balances, which recompute() adds once their rows exist.
    for (const auto& [name, a] : accounts_)
        insertRow(c_, "YF_Money_KC",
                  {{"CRID", a.id}, {"FactoryNo", str(a.factoryNo)}, {"FactoryName", name}, {"ZdyStr1", a.side}});
    for (const Register& r : registers_) {
        // Sales, sale returns and customer returns write 0 and empty text in several columns where
        // rows of the other kinds write null, so the value of such a column depends on the kind
        // and not just on the number.
        const bool automatic = r.kind == &saleKind;
        insertRow(c_, "YF_Money_CR",
                  {{"YFID", r.yfid}, {"YFTypeId", str(r.yfTypeId)}, {"CRID", r.crid},
                   {"Filler", r.filler}, {"CRType", r.kind->fixed.crType}, {"CRFlag", r.kind->fixed.side},
                   {"QtyFlag", r.kind->fixed.qtyFlag}, {"FactoryNo", str(r.factoryNo)}, {"FactoryName", r.factoryName},
                   {"CRTime", day(r.day)}, {"YFType", str(r.yfType)}, {"YFCode", str(r.yfCode)},
                   {"YFName", str(r.yfName)}, {"QtyUnit", str(r.unit)}, {"BZType", str(r.currency)},
                   {"HuiLv", r.rate}, {"Money", r.kind->invoice ? Value() : Value(r.money)},
                   {"BBMoney", r.kind->invoice ? Value() : Value(r.bbMoney)}, {"KPNO", str(r.kpNo)},
                   {"KPMoney", r.hasKp ? Value(r.kpMoney) : Value()},
                   {"Qty", r.qty != 0 || automatic ? Value(r.qty) : Value()},
                   {"Price", r.price != 0 || automatic ? Value(r.price) : Value()},
                   {"PS", r.hasPieces ? Value(r.pieces) : Value()}, {"PayMent", str(r.payment)},
                   {"Note", str(r.note)}, {"ComTaiTou", str(r.heading)}, {"MainId", str(r.mainId)},
                   {"subID", automatic ? Value("") : Value()}, {"OrderNO", str(r.orderNo)},
                   {"P_CodeName", str(r.product)}, {"P_Spec", str(r.spec)},
                   {"P_Color", automatic ? Value(r.colour) : Value()}, {"status", str(r.status)},
                   {"YFDefFlag1", r.kind == &receivableKind ? Value(r.agency ? 1 : 0) : Value()}});
    }
}

// Parcel balances and account balances from their rows, the account counter.
void DemoBuilder::recompute()
{
    // Limited to receipts, because they are the parcels; issue lines keep no balance. The
    // assignments are the shared ones, so the demo does not carry a formula of its own.
    c_.executeNative(
        "update CK_SXPB_CR set " + ParcelBalanceAssignments("CK_SXPB_CR.SPID") + " where CRFlag = '入库'",
        {});
    // Money is summed with the sign of QtyFlag, invoiced amounts without it. ifnull turns the null
    // sum of an account with no such amounts into 0. Rows with CRID 0 match no account.
    c_.executeNative(
        "update YF_Money_KC set "
        "KCMoney = ifnull((select round(sum(R.Money * R.QtyFlag), 4) from YF_Money_CR R"
        " where R.CRID = YF_Money_KC.CRID), 0), "
        "KCBBMoney = ifnull((select round(sum(R.BBMoney * R.QtyFlag), 4) from YF_Money_CR R"
        " where R.CRID = YF_Money_KC.CRID), 0), "
        "KCKPMoney = ifnull((select round(sum(R.KPMoney), 4) from YF_Money_CR R"
        " where R.CRID = YF_Money_KC.CRID), 0)",
        {});
    // The ids were given as 1, 2, 3 without gaps, so the number of accounts is also the last id.
    // As an update, it needs the counter's row to be there already.
    c_.executeNative("update YF_Money_CRID set CRID = :n", {{"n", std::int64_t(accounts_.size())}});
}

}  // namespace

// Starts no transaction, so a caller that wants all or nothing must open one around it. Throws
// data::Error if the database already holds rows, which also happens on a second run after a fill
// that stopped halfway and kept its rows.
void loadDemoData(data::Connection& c) { DemoBuilder(c).run(); }

}  // namespace database
