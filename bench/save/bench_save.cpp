// What a save costs on the embedded database: one transaction writing an
// issue line, recomputing its parcel and committing, in WAL mode with the
// connection's synchronous=FULL against NORMAL (which can lose the last saves
// at a power cut). The database file lies in the build folder, on disk.
//   commit cost = save with FULL / save with NORMAL   (no target: a figure for the record)
#include "MovementLines.h"

#include "database/procedures.h"
#include "database/schema.h"

#include "../ratio.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kParcels = 1000;

std::string folder()
{
    static const std::string dir = [] {
        auto d = std::filesystem::current_path() / ("bench-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// A new database with kParcels grey-cloth parcels of 1000 each.
std::string newDatabase(const std::string& name)
{
    const std::string file = folder() + "/" + name + ".db";
    std::filesystem::remove(file);
    std::ofstream(file).close();
    data::Connection c;
    c.open("Provider=SQLite;Data Source=" + file);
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

void Save(benchmark::State& state, const char* synchronous)
{
    data::Connection c;
    c.open("Provider=SQLite;Data Source=" + newDatabase(synchronous));
    c.executeNative(std::string("PRAGMA synchronous=") + synchronous);
    data::Query cmd(&c);
    long n = 0;
    for (auto _ : state) {
        const std::string parcel = "P" + std::to_string(n % kParcels);
        data::Transaction t(c);
        c.executeNative("insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,Qty,PiQty)"
                        " values (:id,:parcel,'坯布','出库',-1,'正常出库',0.5,0)",
                        {{"id", data::Value("I" + std::to_string(n++))}, {"parcel", data::Value(parcel)}});
        movement::RecomputeParcel(cmd, parcel);
        t.commit();
    }
}

void SaveNormal(benchmark::State& state) { Save(state, "NORMAL"); }
void SaveFull(benchmark::State& state) { Save(state, "FULL"); }

BENCHMARK(SaveNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFull)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    database::registerProcedures();
    std::map<std::string, double> times = bench::runAndCollect(argc, argv);
    const double normal = times["SaveNormal"], full = times["SaveFull"];
    if (normal > 0 && full > 0)
        std::printf("commit cost: %.2f ms per save with FULL, %.2f ms with NORMAL (x %.1f)\n", full, normal,
                    full / normal);
    std::filesystem::remove_all(folder());
    return 0;
}
