// milldb: the administrator's tool of the mill database.
//   milldb init ["<connection string>"]   create the schema in an empty database
//   milldb demo ["<connection string>"]   create the schema and fill demo data
//   milldb sql  ["<connection string>"] "<statement>"
//                                         run a statement or batch, print the rows
// The connection string comes from the command line, else from the file that
// --connect-file names, else from the environment variable MILL_CONNECT.
// init and demo say in one line what they made and where.
// Exit codes: 0 done, 1 the statement failed (nothing written), 2 bad usage
// or a connection that cannot open.
#include "database/procedures.h"
#include "database/schema.h"
#include "data/connectsource.h"
#include "data/query.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

const char* const kUsage =
    "usage: milldb [--connect-file PATH] init [\"<connection string>\"]\n"
    "       milldb [--connect-file PATH] demo [\"<connection string>\"]\n"
    "       milldb [--connect-file PATH] sql [\"<connection string>\"] \"<statement>\"\n"
    "  init   create the schema in an empty database\n"
    "  demo   create the schema and fill demo data\n"
    "  sql    run a statement or batch in one transaction, print the rows\n"
    "The connection string comes from the command line, else from the file that --connect-file\n"
    "names (readable by you only), else from the environment variable MILL_CONNECT. Other users\n"
    "of the machine can read the command line in the process list: give a password by the file\n"
    "or the variable.\n";

int usage(const std::string& reason = {})
{
    if (!reason.empty())
        std::cerr << "milldb: " << reason << '\n';
    std::cerr << kUsage;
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

// The database of the connection string for a person to find it: the
// SQLite file, or the database on its server; never the password.
std::string where(const std::string& connectionString)
{
    const data::ConnectionInfo info = data::ConnectionInfo::parse(connectionString);
    if (text::equalsNoCase(info.provider(), "SQLite"))
        return "the SQLite file " + std::filesystem::absolute(info.get("Data Source")).string();
    const std::string server = info.server(), port = info.get("Port"), user = info.user();
    return "the database " + info.database() + " on the server "
        + (server.empty() ? "localhost" : server) + (port.empty() ? "" : ":" + port)
        + (user.empty() ? "" : " (user " + user + ")");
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
    std::optional<std::string> connectFile;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--connect-file") {
            if (++i >= argc)
                return usage("--connect-file needs a value");
            connectFile = argv[i];
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty())
        return usage();
    const std::string command = words[0];
    // The statement is the last word of sql; a connection string may stand before it.
    const size_t needed = command == "sql" ? 2 : 1;
    if ((command != "init" && command != "demo" && command != "sql") || words.size() < needed
        || words.size() > needed + 1)
        return usage();
    const std::string statement = command == "sql" ? words.back() : std::string();
    std::optional<std::string> given;
    if (words.size() == needed + 1)
        given = words[1];
    std::string connectionString;
    try {
        const auto found = data::programConnection(given, connectFile);
        if (!found)
            return usage("no connection string");
        connectionString = *found;
    } catch (const data::Error& e) {
        return usage(e.what());
    }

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
            std::cout << "milldb: made the mill's " << db.tableNames().size() << " tables"
                      << (command == "demo" ? " with the demo data" : "") << " in " << where(connectionString)
                      << '\n';
            return 0;
        }
        Printer printer;
        std::int64_t changed;
        {
            data::Transaction t(db);
            changed = db.executeBatch(statement, {}, &printer);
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
