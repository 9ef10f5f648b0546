// A clerk in a process of its own, for the concurrency and crash tests:
//   mill-clerk "<connection string>" <rounds> <seed> <parcels> <rows> [<start>]
// Each round saves one awaiting-inspection issue of a random quantity from
// one of the parcels CP-1..CP-<parcels>, then sets the local amount of one
// of the register rows CY-1..CY-<rows>, from <start> (milliseconds since
// 1970) on, so that several clerks begin together. One line per outcome, written at once:
//   saved <SPID> <parcel> <qty> | refused issue | edited <YFID> | refused edit
#include "MovementLines.h"
#include "database/procedures.h"
#include "frame/RTFunData.h"
#include "frame/RegisterRows.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        return 2;
    const int rounds = std::atoi(argv[2]);
    std::mt19937 random(unsigned(std::atoi(argv[3])));
    const int parcels = std::atoi(argv[4]), rows = std::atoi(argv[5]);

    database::registerProcedures();
    data::Connection c;
    try {
        c.open(argv[1]);
    } catch (const std::exception& e) {
        std::printf("cannot connect: %s\n", e.what());
        return 1;
    }
    data::Query cmd(&c), temp(&c), fields(&c);
    fields.setSql("select * from CK_SXPB_CR where SPID=''");
    fields.open();
    if (argc == 7)
        std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::milliseconds(std::atoll(argv[6]))));
    for (int i = 0; i < rounds; ++i) {
        const std::string parcel = "CP-" + std::to_string(1 + int(random() % unsigned(parcels)));
        const double qty = double(1 + random() % 40) / 4;  // 0.25 .. 10
        data::DataSet cds;
        PrepareCdsFields(fields, cds);
        cds.append();
        cds.setValue("FZSPID", parcel);
        cds.setValue("Qty", qty);
        cds.setValue("PiQty", 1);
        cds.post();
        const frame::Outcome saved = movement::SaveMovementLines({movement::kAwaitingIssue, cmd, temp, cds, {}, "clerk"});
        if (saved) {
            cds.first();
            std::printf("saved %s %s %.2f\n", text::trim(cds.value("SPID").asString()).c_str(), parcel.c_str(), qty);
        } else {
            std::printf("refused issue %s\n", saved.messages.empty() ? "" : saved.messages.back().text.c_str());
        }
        std::fflush(stdout);

        const std::string yfid = "CY-" + std::to_string(1 + int(random() % unsigned(rows)));
        try {
            UpdateRegisterRow(cmd, yfid, {{"BBMoney", double(random() % 100000) / 100}}, "clerk");
            std::printf("edited %s\n", yfid.c_str());
        } catch (const std::exception&) {
            std::printf("refused edit\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
