// A new mill database in a temporary folder, per test.
#pragma once

#include "database/procedures.h"
#include "database/schema.h"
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
        database::registerProcedures();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path()
            / ("milldb-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = (dir / "mill.db").string();
        std::ofstream(file).close();
        connectionString = "Provider=SQLite;Data Source=" + file;
        db.open(connectionString);
        if (withSchema)
            database::createSchema(db);
    }
    void TearDown() override
    {
        db.close();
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

    bool withSchema = true;
    std::filesystem::path dir;
    std::string file, connectionString;
    data::Connection db;
};
