// What a write costs on the embedded database, both sides in turns:
//   guarded write = register rows written through the layer's row writer
//                   (open by key, append, post), column guards in place
//                   / the same rows the same way without the guards          goal <= 1.3
//   commit cost   = a save of an issue line (its insert, its parcel's
//                   recompute, the commit with synchronous=FULL) through the
//                   layer / the same statements on bare SQLite, prepared once,
//                   same guards, same sync                                    goal <= 1.3
// The database files lie in the build folder, on disk, as the program leaves
// them (no ANALYZE).
#include "MovementLines.h"

#include "data/sqlite_collation.h"
#include "data/dialect.h"
#include "database/parcels.h"
#include "database/procedures.h"
#include "database/schema.h"

#include <sqlite3.h>

#include "data/sqlite_decimal.h"

#include "../common.h"
#include "../ratio.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kParcels = 1000;
constexpr int kRowsPerRound = 200;

// A new database with kParcels grey-cloth parcels of 1000 each.
std::string newDatabase(const std::string& name)
{
    const std::string file = (bench::scratchDir("save") / (name + ".db")).string();
    std::filesystem::remove(file);
    std::ofstream(file).close();
    data::Connection c;
    c.open(bench::sqliteConnection(file));
    database::createSchema(c);
    data::Transaction t(c);
    for (int i = 0; i < kParcels; ++i) {
        const data::Value id("P" + std::to_string(i));
        c.executeNative("insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,Qty,PiQty,MXKCQty,MXKCPiQty)"
                        " values (:id,:id,'坯布','入库',1,'正常入库',1000,10,1000,10)",
                        {{"id", id}});
    }
    t.commit();
    return file;
}

// ---- guarded write

// kRowsPerRound register rows as an entry form writes them; the commit is
// not timed, so that the disk's sync does not hide what the rows cost.
double writeRows(data::Connection& c, long& n)
{
    data::Transaction t(c);
    const double s = bench::timed([&] {
        for (int i = 0; i < kRowsPerRound; ++i, ++n) {
            data::Query row(&c);
            row.setSql("select * from YF_Money_CR where YFID=:YFID");
            row.setParam("YFID", data::Value("YS" + std::to_string(n)));
            row.open();
            row.append();
            row.setValue("YFID", data::Value("YS" + std::to_string(n)));
            row.setValue("CRID", data::Value(1 + n % 50));
            row.setValue("CRType", data::Value("应收款登记"));
            row.setValue("CRFlag", data::Value("应收收"));
            row.setValue("QtyFlag", data::Value(1));
            row.setValue("FactoryName", data::Value("苏州纺织有限公司"));
            row.setValue("CRTime", data::Value("2026-12-18 00:00:00"));
            row.setValue("Qty", data::Value(100.5 + double(n % 7)));
            row.setValue("Price", data::Value(12.25));
            row.setValue("Money", data::Value(1231.125 + double(n % 7)));
            row.setValue("HuiLv", data::Value(1));
            row.setValue("BBMoney", data::Value(1231.125 + double(n % 7)));
            row.post();
        }
    });
    t.commit();
    return s;
}

bench::Paired guardedWrite(bool& rowsRight)
{
    data::Connection guarded, bare;
    guarded.open(bench::sqliteConnection(newDatabase("guarded")));
    bare.open(bench::sqliteConnection(newDatabase("unguarded")));
    // The connection adds the guards when it opens a file; dropped after,
    // they stay away for this connection's writes.
    data::Query triggers(&bare);
    triggers.setSql("select name from sqlite_master where type = 'trigger'");
    triggers.open();
    for (; !triggers.eof(); triggers.next())
        bare.executeNative("drop trigger \"" + triggers.value("name").asString() + "\"");
    long g = 0, u = 0;
    const bench::Paired p = bench::interleave(15, [&] { return writeRows(guarded, g); },
                                              [&] { return writeRows(bare, u); });
    for (data::Connection* c : {&guarded, &bare}) {
        data::Query q(c);
        q.setSql("select count(*) as n from YF_Money_CR");
        q.open();
        rowsRight &= q.value("n").asInteger() == 16L * kRowsPerRound;
    }
    return p;
}

// ---- commit cost

// The save's statements on a bare connection with the column guards'
// function and the text collation, each prepared once.
class BareSave {
public:
    explicit BareSave(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        data::registerServerCollation(db_);
        data::sqlite_decimal::registerFunction(db_);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        insert_ = prepare("insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,Qty,PiQty)"
                          " values (:id,:parcel,'坯布','出库',-1,'正常出库',0.5,0)");
        recompute_ = prepare(data::dialect::toSqlite("update CK_SXPB_CR set " + database::ParcelBalanceAssignments(":SPID")
                                                     + " where SPID=:SPID"));
    }
    ~BareSave()
    {
        sqlite3_finalize(insert_);
        sqlite3_finalize(recompute_);
        sqlite3_close(db_);
    }
    BareSave(const BareSave&) = delete;
    BareSave& operator=(const BareSave&) = delete;

    bool save(const std::string& id, const std::string& parcel)
    {
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        bind(insert_, ":id", id);
        bind(insert_, ":parcel", parcel);
        ok &= sqlite3_step(insert_) == SQLITE_DONE;
        sqlite3_reset(insert_);
        bind(recompute_, ":SPID", parcel);
        ok &= sqlite3_step(recompute_) == SQLITE_DONE;
        sqlite3_reset(recompute_);
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

private:
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        return st;
    }
    static void bind(sqlite3_stmt* st, const char* name, const std::string& v)
    {
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name), v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* recompute_ = nullptr;
};

bench::Paired commitCost(bool& rowsRight)
{
    data::Connection c;
    c.open(bench::sqliteConnection(newDatabase("layer")));
    data::Query cmd(&c);
    BareSave bare(newDatabase("bare"));
    constexpr int kSaves = 20;
    long n = 0, b = 0;
    return bench::interleave(
        11,
        [&] {
            return bench::timed([&] {
                for (int i = 0; i < kSaves; ++i, ++n) {
                    const std::string parcel = "P" + std::to_string(n % kParcels);
                    data::Transaction t(c);
                    c.executeNative("insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,Qty,PiQty)"
                                    " values (:id,:parcel,'坯布','出库',-1,'正常出库',0.5,0)",
                                    {{"id", data::Value("I" + std::to_string(n))}, {"parcel", data::Value(parcel)}});
                    movement::RecomputeParcel(cmd, parcel);
                    t.commit();
                }
            });
        },
        [&] {
            return bench::timed([&] {
                for (int i = 0; i < kSaves; ++i, ++b)
                    rowsRight &= bare.save("I" + std::to_string(b), "P" + std::to_string(b % kParcels));
            });
        });
}

}  // namespace

int main()
{
    database::registerProcedures();
    bool ok = true;
    bool rowsRight = true;
    ok &= bench::report("guarded write, register rows through the row writer / the same without the column guards",
                        guardedWrite(rowsRight), 1.3);
    ok &= bench::report("commit cost, a durable save through the layer / its statements on bare SQLite",
                        commitCost(rowsRight), 1.3);
    if (!rowsRight)
        std::printf("save: a side did not write its rows, misses\n");
    ok &= rowsRight;
    bench::removeScratch("save");
    return ok ? 0 : 1;
}
