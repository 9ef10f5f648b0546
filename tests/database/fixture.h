// A new mill database per test, on the backend the run names (testdb.h).
#pragma once

#include "testdb.h"
#include "data/query.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <fstream>

class MillDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path()
            / ("milldb-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        connectionString = testdb::create(dir, withSchema);
        file = onPostgres() ? std::string() : data::ConnectionInfo::parse(connectionString).get("Data Source");
        db.open(connectionString);
    }
    void TearDown() override
    {
        db.close();
        testdb::drop(connectionString);
        std::filesystem::remove_all(dir);
    }
    // First column of the first row of a statement.
    data::Value scalar(const std::string& sql, data::Connection* c = nullptr)
    {
        data::Query q(c ? c : &db);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? data::Value() : q.field(0).value();
    }
    bool onPostgres() const { return testdb::onPostgres(); }

    // Makes the database refuse a write (testdb::refuseWrites).
    void refuseWrites(const std::string& name, const std::string& event, const std::string& table,
                      const std::string& message, const std::string& condition = {})
    {
        testdb::refuseWrites(db, name, event, table, message, condition);
    }
    void allowWrites(const std::string& name, const std::string& table) { testdb::allowWrites(db, name, table); }

    bool withSchema = true;
    std::filesystem::path dir;
    std::string connectionString;
    std::string file;  // the SQLite database's file
    data::Connection db;
};
