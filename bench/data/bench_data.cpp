// Loading, filtering and holding 100,000 movement lines, on SQLite and, when
// a server is named (bench/postgres.h), on PostgreSQL. Each side runs in
// turns with its limit (bench::interleave):
//   load   = data set load / bare SQLite stepping, columns read in their own types   goal <= 2.0
//   PostgreSQL load = data set load / bare libpq                                     goal <= 2.0
//   filter = three-condition filter / a row-index list of the same condition over
//            the same texts                                                          goal <= 5
//   memory = resident memory the loaded rows take / their text size                  goal <= 3.0
#include "database/procedures.h"
#include "data/query.h"

#include "../common.h"
#include "../postgres.h"
#include "../ratio.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string_view>

namespace {

constexpr int kRows = 100000;
const char* kSelect = "select * from CK_SXPB_CR where CRTime>='2026-01-01' and CRTime<'2027-01-01'";
const char* kFilter = "SPName like '%坯布%' and CKName = '坯布' and KuWei like '%A%'";

void fill(data::Connection& c)
{
    data::Transaction t(c);
    const char* names[] = {"坯布白", "涤纶坯布", "棉布", "坯布红"};
    const char* wh[] = {"坯布", "外加工", "待检布"};
    for (int i = 0; i < kRows; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "PR261217%06d", i);
        char day[32];
        std::snprintf(day, sizeof day, "2026-%02d-%02d 00:00:00", 1 + i % 12, 1 + i % 28);
        c.executeNative(
            "insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,CRTime,Filler,FactoryNo,FactoryName,"
            "SPName,SPCode,SPSpec,PiQty,Qty,QtyUnit,MXKCQty,MXKCPiQty,KuWei,Note) values "
            "(:id,:id,:wh,'入库',1,'采购入库',:day,'张三','GYS001','苏州纺织有限公司',:name,'C-001','160cm 200g',"
            ":pi,:qty,'M',:qty,:pi,:kw,'')",
            {{"id", data::Value(id)}, {"wh", data::Value(wh[i % 3])}, {"day", data::Value(day)},
             {"name", data::Value(names[i % 4])}, {"pi", data::Value(1 + i % 7)},
             {"qty", data::Value(10.5 + i % 100)}, {"kw", data::Value(i % 2 ? "A-01" : "B-02")}});
    }
    t.commit();
}

std::string dbFile()
{
    static const std::string file = bench::sqliteDatabase("data", fill);
    return file;
}

// The data set's load against the bare statement, in turns.
bool loadRatio(const std::string& measure, const std::string& connectionString,
               const std::function<int()>& bare)
{
    data::Connection c;
    c.open(connectionString);
    int loaded = 0, stepped = 0;
    const bench::Paired p = bench::interleave(
        9,
        [&] {
            return bench::timed([&] {
                data::Query q(&c);
                q.setSql(kSelect);
                q.open();
                loaded = q.recordCount();
            });
        },
        [&] { return bench::timed([&] { stepped = bare(); }); });
    if (loaded != kRows || stepped != kRows) {
        std::printf("%s: %d and %d rows, not %d, misses\n", measure.c_str(), loaded, stepped, kRows);
        return false;
    }
    return bench::report(measure, p, 2.0);
}

// The filter on the loaded rows against the fastest honest search of the same
// condition: the three fields' texts held in arrays and one pass collecting
// the indexes of the rows that match, letter case ignored as in the filter.
// Both sides checked to find the same rows.
bool filterRatio()
{
    data::Connection c;
    c.open(bench::sqliteConnection(dbFile()));
    data::Query q(&c);
    q.setSql(kSelect);
    q.open();
    std::vector<std::string> names, stores, places;
    for (int r = 0; r < q.recordCount(); ++r) {
        names.push_back(q.valueAt(r, q.fieldIndex("SPName")).asString());
        stores.push_back(q.valueAt(r, q.fieldIndex("CKName")).asString());
        places.push_back(q.valueAt(r, q.fieldIndex("KuWei")).asString());
    }
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; };
    const auto contains = [&](std::string_view hay, std::string_view needle) {
        return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                           [&](char a, char b) { return lower(a) == lower(b); })
               != hay.end();
    };
    const auto equals = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
                   return lower(x) == lower(y);
               });
    };
    int filtered = -1;
    std::vector<int> rows;
    const bench::Paired p = bench::interleave(
        31,
        [&] {
            q.setFiltered(false);
            return bench::timed([&] {
                q.setFilter(kFilter);
                q.setFiltered(true);
                filtered = q.recordCount();
            });
        },
        [&] {
            return bench::timed([&] {
                rows.clear();
                rows.reserve(names.size());
                for (size_t r = 0; r < names.size(); ++r)
                    if (contains(names[r], "坯布") && equals(stores[r], "坯布") && contains(places[r], "A"))
                        rows.push_back(int(r));
                benchmark::DoNotOptimize(rows.data());
            });
        });
    if (filtered != int(rows.size()) || rows.empty()) {
        std::printf("three-condition filter / row-index list: %d rows against %zu, misses\n", filtered, rows.size());
        return false;
    }
    return bench::report("three-condition filter, 100,000 lines / row-index list of the same texts", p, 5);
}

// The same rows on the server, made there in one statement.
std::string postgresCs()
{
    static std::string cs = bench::postgresDatabase("millbench_data", [](data::Connection& c) {
        c.executeNative(
            "insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,CRTime,Filler,FactoryNo,FactoryName,"
            "SPName,SPCode,SPSpec,PiQty,Qty,QtyUnit,MXKCQty,MXKCPiQty,KuWei,Note) "
            "select 'PR261217' || lpad(cast(i as text), 6, '0'), 'PR261217' || lpad(cast(i as text), 6, '0'), "
            "case i % 3 when 0 then '坯布' when 1 then '外加工' else '待检布' end, '入库', 1, '采购入库', "
            "make_timestamp(2026, 1 + i % 12, 1 + i % 28, 0, 0, 0), '张三', 'GYS001', '苏州纺织有限公司', "
            "case i % 4 when 0 then '坯布白' when 1 then '涤纶坯布' when 2 then '棉布' else '坯布红' end, 'C-001', "
            "'160cm 200g', 1 + i % 7, 10.5 + i % 100, 'M', 10.5 + i % 100, 1 + i % 7, "
            "case when i % 2 = 1 then 'A-01' else 'B-02' end, '' from generate_series(0, cast(:n as integer) - 1) as i",
            {{"n", data::Value(kRows)}});
    });
    return cs;
}

size_t residentBytes()
{
    std::ifstream in("/proc/self/statm");
    size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// Resident memory that loading the rows adds, in a process of its own made
// for the measure (so nothing freed before is at hand to be reused), against
// the size of the rows' text; the connection's page cache is loaded before.
// Row blocks the allocator maps directly count as much as those on its heap.
bool memoryRatio()
{
    data::Connection c;
    c.open(bench::sqliteConnection(dbFile()));
    size_t textBytes = 0;
    {
        data::Query q(&c);
        q.setSql(kSelect);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            for (int f = 0; f < q.fieldCount(); ++f)
                textBytes += q.valueAt(r, f).asString().size();
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        data::Connection own;
        own.open(bench::sqliteConnection(dbFile()));
        // The connection's page cache is read in first: it is the
        // connection's, bounded, whatever rows it then loads.
        struct Discard : data::RowSink {
            void columns(const std::vector<data::FieldDef>&) override {}
            void row(const std::vector<data::Value>&) override {}
        } discard;
        own.executeBatch(kSelect, {}, &discard);
        malloc_trim(0);
        const size_t before = residentBytes();
        auto q = std::make_unique<data::Query>(&own);
        q->setSql(kSelect);
        q->open();
        const size_t held = q->recordCount() == kRows ? residentBytes() - before : 0;
        const ssize_t written = write(pipeFds[1], &held, sizeof held);
        _exit(written == sizeof held ? 0 : 1);
    }
    close(pipeFds[1]);
    size_t held = 0;
    const bool answered = read(pipeFds[0], &held, sizeof held) == sizeof held;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!answered || held == 0) {
        std::printf("data set resident memory, 100,000 lines / text size: not measured, misses\n");
        return false;
    }
    return bench::reportSize("data set resident memory, 100,000 lines / text size", double(held), double(textBytes),
                             3.0);
}

}  // namespace

int main()
{
    database::registerProcedures();
    bool ok = true;
    {
        bench::BareSqlite bare(dbFile());
        ok &= loadRatio("data set load, 100,000 lines / bare statement", bench::sqliteConnection(dbFile()),
                        [&] { return bare.run(kSelect); });
    }
    ok &= filterRatio();
    const std::string server = "PostgreSQL data set load, 100,000 lines / bare libpq";
    if (bench::postgresServer().empty()) {
        ok &= bench::serverMissing(server);
    } else {
        {
            bench::BarePostgres bare(postgresCs());
            ok &= loadRatio(server, postgresCs(), [&] { return bare.run(kSelect); });
        }
        bench::dropPostgresDatabase(postgresCs());
    }
    ok &= memoryRatio();
    bench::removeScratch("data");
    return ok ? 0 : 1;
}
