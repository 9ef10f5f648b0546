// Closed server sessions parked and taken back by the next open with the
// same connection string.
#include "data/session_pool.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace data;

namespace {

std::string scalar(Connection& c, const std::string& sql, const Params& params = {})
{
    struct First : RowSink {
        std::string value;
        void columns(const std::vector<FieldDef>&) override {}
        void row(const std::vector<Value>& v) override { value = v.at(0).asString(); }
    } first;
    c.executeNative(sql, params, &first);
    return first.value;
}

std::string backendPid(Connection& c) { return scalar(c, "select pg_backend_pid()"); }

class SessionPoolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        if (!testdb::onPostgres())
            GTEST_SKIP() << "the embedded engine has no server sessions";
        cs_ = testdb::create(std::filesystem::temp_directory_path(), false);
        Connection c;
        c.open(cs_);
        c.executeNative("create table T (ID text)");
    }
    void TearDown() override
    {
        closeParkedSessions();
        testdb::drop(cs_);
    }

    std::string cs_;
};

}  // namespace

// Whatever a session did before its connection closed, the connection that
// takes it back finds it as new.
TEST_F(SessionPoolFixture, RetakenSessionCarriesNoState)
{
    struct Case {
        const char* what;
        std::vector<std::string> before;
        const char* probe;  // counts what must be gone
    };
    const Case cases[] = {
        {"temporary table", {"create temp table mill_scratch (x integer)"},
         "select count(*) from pg_class where relname = 'mill_scratch'"},
        {"setting", {"set work_mem = '7MB'"}, "select count(*) from pg_settings where name = 'work_mem' and source = 'session'"},
        {"prepared statement", {"prepare mill_prepared as select 1"}, "select count(*) from pg_prepared_statements"},
        {"open transaction's writes", {"begin", "insert into T values ('written')"}, "select count(*) from T"},
        {"advisory lock", {"select pg_advisory_lock(7731000099)"},
         "select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()"},
        {"listener", {"listen mill_channel"}, "select count(*) from pg_listening_channels()"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        closeParkedSessions();  // each case on a session of its own
        Connection c;
        c.open(cs_);
        for (const std::string& s : k.before)
            c.executeNative(s);
        ASSERT_NE(scalar(c, k.probe), "0") << "nothing to reset";
        const std::string pid = backendPid(c);
        c.close();
        c.open(cs_);
        ASSERT_EQ(backendPid(c), pid) << "the session was not taken back";
        EXPECT_EQ(scalar(c, k.probe), "0");
    }
}

// The settings every session gets on open hold on a retaken one too.
TEST_F(SessionPoolFixture, RetakenSessionKeepsTheSessionSettings)
{
    Connection c;
    c.open(cs_);
    const std::string pid = backendPid(c);
    c.close();
    c.open(cs_);
    ASSERT_EQ(backendPid(c), pid);
    const std::pair<const char*, const char*> settings[] = {
        {"jit", "off"}, {"DateStyle", "ISO, YMD"}, {"lock_timeout", "10s"},
        {"default_transaction_isolation", "read committed"}, {"standard_conforming_strings", "on"}};
    for (const auto& [name, value] : settings)
        EXPECT_EQ(scalar(c, std::string("select current_setting('") + name + "')"), value) << name;
}

// Another text, even one naming the same database (another password, one
// more ';'), gets a session of its own; the parked one waits for its own text.
TEST_F(SessionPoolFixture, TakenOnlyWithTheSameString)
{
    Connection c;
    c.open(cs_);
    const std::string pid = backendPid(c);
    c.close();
    for (const std::string& other : {cs_ + ";Password=other", cs_ + ";"}) {
        Connection o;
        o.open(other);
        EXPECT_NE(backendPid(o), pid) << other;
    }
    c.open(cs_);
    EXPECT_EQ(backendPid(c), pid);
}

// A parked session ended on the server is replaced when the next connection opens.
TEST_F(SessionPoolFixture, SessionEndedWhileParkedIsReplaced)
{
    Connection c;
    c.open(cs_);
    const std::string pid = backendPid(c);
    c.close();
    Connection admin;
    admin.open(testdb::server());
    EXPECT_EQ(scalar(admin, "select cast(pg_terminate_backend(cast(:pid as integer)) as integer)", {{"pid", Value(pid)}}), "1");
    for (int i = 0; i < 100 && scalar(admin, "select count(*) from pg_stat_activity where pid = cast(:pid as integer)",
                                       {{"pid", Value(pid)}}) != "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    c.open(cs_);
    EXPECT_NE(backendPid(c), pid);
    c.executeNative("insert into T values ('after')");
    EXPECT_EQ(scalar(c, "select count(*) from T"), "1");
}
