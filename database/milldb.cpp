// milldb: the administrator's tool of the mill database.
//   milldb init "<connection string>"   create the schema in an empty database
//   milldb demo "<connection string>"   create the schema and fill demo data
//   milldb sql  "<connection string>" "<statement>"
//                                       run a statement or batch, print the rows
// Exit codes: 0 done, 1 the statement failed (nothing written), 2 bad usage
// or a connection that cannot open.
#include "database/procedures.h"
#include "database/schema.h"
#include "data/query.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int usage()
{
    std::cerr << "usage: milldb init \"<connection string>\"\n"
                 "       milldb demo \"<connection string>\"\n"
                 "       milldb sql \"<connection string>\" \"<statement>\"\n";
    return 2;
}

// A new SQLite database is an empty file; the connection never creates one.
void createSqliteFile(const std::string& connectionString)
{
    data::ConnectionInfo info = data::ConnectionInfo::parse(connectionString);
    if (!text::equalsNoCase(info.provider(), "SQLite"))
        return;
    std::filesystem::path file = info.get("Data Source");
    if (!file.empty() && !std::filesystem::exists(file))
        std::ofstream(file).close();
}

std::string cell(const data::Value& v)
{
    std::string s = v.asString();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// Prints the first row set as tab-separated UTF-8 with a header line.
class Printer : public data::RowSink {
public:
    void columns(const std::vector<data::FieldDef>& fields) override
    {
        for (size_t i = 0; i < fields.size(); ++i)
            out_ << (i ? "\t" : "") << fields[i].name;
        out_ << '\n';
    }
    void row(const std::vector<data::Value>& values) override
    {
        for (size_t i = 0; i < values.size(); ++i)
            out_ << (i ? "\t" : "") << cell(values[i]);
        out_ << '\n';
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    const std::string connectionString = argv[2];
    if (!((command == "init" || command == "demo") && argc == 3) && !(command == "sql" && argc == 4))
        return usage();

    database::registerProcedures();
    data::Connection db;
    try {
        if (command != "sql")
            createSqliteFile(connectionString);
        db.open(connectionString);
    } catch (const std::exception& e) {
        std::cerr << "milldb: cannot connect: " << e.what() << '\n';
        return 2;
    }

    try {
        if (command == "init" || command == "demo") {
            if (!database::isEmpty(db)) {
                std::cerr << "milldb: the database is not empty\n";
                return 1;
            }
            database::createSchema(db);
            if (command == "demo") {
                data::Transaction t(db);
                database::loadDemoData(db);
                t.commit();
            }
            return 0;
        }
        Printer printer;
        std::int64_t changed;
        {
            data::Transaction t(db);
            changed = db.executeBatch(argv[3], {}, &printer);
            t.commit();
        }
        std::string out = printer.text();
        if (out.empty())
            std::cout << "(" << changed << " rows affected)\n";
        else
            std::cout << out;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "milldb: " << e.what() << '\n';
        return 1;
    }
}
