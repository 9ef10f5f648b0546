// A database on the process's own cluster (support/private_cluster.h), the
// superuser's connection to it, and a clerk: a login role of the test's own
// with a password and the rights on the database's tables that a clerk has.
#pragma once

#include "support/private_cluster.h"
#include "testdb.h"

#include "data/session_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// The first column of the first row of a statement, as text.
inline std::string scalar(data::Connection& c, const std::string& sql, const data::Params& params = {})
{
    struct First : data::RowSink {
        std::string value;
        void columns(const std::vector<data::FieldDef>&) override {}
        void row(const std::vector<data::Value>& v) override
        {
            if (value.empty())
                value = v.at(0).asString();
        }
    } first;
    c.executeNative(sql, params, &first);
    return first.value;
}

inline std::string backendPid(data::Connection& c) { return scalar(c, "select pg_backend_pid()"); }

class ClusterDatabase : public ::testing::Test {
protected:
    explicit ClusterDatabase(bool withSchema = false) : withSchema_(withSchema) {}

    void SetUp() override
    {
        cluster = PrivateCluster::get();
        if (!cluster)
            GTEST_SKIP() << "no PostgreSQL server installed";
        dir = std::filesystem::temp_directory_path() / ("mill-sessions-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        connectionString = testdb::create(dir, withSchema_);
        database = data::ConnectionInfo::parse(connectionString).get("Database");
        admin.open(connectionString);
        clerkString = addClerk("pw1");
    }
    void TearDown() override
    {
        if (!cluster)
            return;
        admin.close();
        data::SessionPool::instance()->setLifetime(data::SessionPool::kLifetime);
        data::closeParkedSessions();
        testdb::drop(connectionString);
        std::filesystem::remove_all(dir);
    }

    // A new login role with the password and a clerk's rights on the
    // database; its connection string.
    std::string addClerk(const std::string& password)
    {
        static int count = 0;
        clerk = "clerk" + std::to_string(++count);
        admin.executeNative("create role " + clerk + " login password '" + password + "'");
        admin.executeNative("grant all on all tables in schema public to " + clerk);
        admin.executeNative("grant all on all sequences in schema public to " + clerk);
        return cluster->connectionString(database, clerk, password);
    }

    // Runs `cut` (a restart, say) on another thread once a session of the
    // database sleeps in pg_sleep, while this thread runs `action`.
    template <class Action, class Cut>
    void cutWhileSleeping(Action&& action, Cut&& cut)
    {
        std::thread cutter([&] {
            data::Connection watch;
            watch.open(cluster->connectionString("postgres"));
            for (int i = 0; i < 400; ++i) {
                if (scalar(watch, "select count(*) from pg_stat_activity where wait_event = 'PgSleep'") != "0")
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            watch.close();
            data::closeParkedSessions();
            cut();
        });
        action();
        cutter.join();
    }

    // Makes every change of the table wait in the server until a cut ends it.
    void stallWrites(const std::string& table)
    {
        admin.executeNative("create or replace function mill_stall() returns trigger language plpgsql as "
                            "'begin perform pg_sleep(60); return new; end'");
        admin.executeNative("create trigger mill_stall before insert or update or delete on " + table
                            + " for each row execute function mill_stall()");
    }
    void unstallWrites(const std::string& table)
    {
        admin.executeNative("drop trigger if exists mill_stall on " + table);
    }

    PrivateCluster* cluster = nullptr;
    std::filesystem::path dir;
    std::string connectionString;  // the superuser's
    std::string database;
    data::Connection admin;
    std::string clerk;
    std::string clerkString;

private:
    bool withSchema_;
};
