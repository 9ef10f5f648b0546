// A PostgreSQL cluster of the test process's own, which its tests stop,
// start and restart, and whose roles log in with a password (scram-sha-256;
// the superuser postgres keeps trust). It lives in a temporary folder,
// reached through a socket there, and goes when the process ends. Started on
// first use; the process's runs of testdb (MILL_TEST_PG) go to it.
#pragma once

#include "text/text.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

class PrivateCluster {
public:
    // The process's cluster; null when no PostgreSQL server is installed.
    static PrivateCluster* get()
    {
        static std::unique_ptr<PrivateCluster> cluster = [] {
            const std::string bin = serverBin();
            return bin.empty() ? nullptr : std::unique_ptr<PrivateCluster>(new PrivateCluster(bin));
        }();
        return cluster.get();
    }

    ~PrivateCluster()
    {
        try {
            ctl("stop -m immediate");
        } catch (...) {
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // A connection string for the database as the user (the password left
    // out when empty).
    std::string connectionString(const std::string& database, const std::string& user = "postgres",
                                 const std::string& password = "") const
    {
        return "Provider=PostgreSQL;Host=" + dir_.string() + ";Port=5432;Database=" + database + ";User ID=" + user
            + (password.empty() ? "" : ";Password=" + password);
    }

    // A fast shutdown ends every session; the start waits until the server takes logins.
    void restart() { ctl("restart -m fast"); }
    void stop() { ctl("stop -m fast"); }
    void start() { ctl("start"); }

private:
    explicit PrivateCluster(std::string bin) : bin_(std::move(bin))
    {
        char tmpl[] = "/tmp/mill-pgown.XXXXXX";
        if (!::mkdtemp(tmpl))
            throw std::runtime_error("no temporary folder for the cluster");
        dir_ = tmpl;
        if (::geteuid() == 0) {
            run_ = "runuser -u postgres -- ";
            run("chown postgres: " + dir_.string());
        }
        run(run_ + bin_ + "/initdb -D " + (dir_ / "data").string()
            + " -A trust -U postgres -E UTF8 --locale=C.UTF-8 >" + (dir_ / "initdb.log").string() + " 2>&1");
        std::ofstream(dir_ / "data" / "pg_hba.conf", std::ios::trunc)
            << "local all postgres trust\nlocal all all scram-sha-256\n";
        ctl("start");
        ::setenv("MILL_TEST_BACKEND", "postgres", 1);
        ::setenv("MILL_TEST_PG", connectionString("postgres").c_str(), 1);
    }

    // The newest installed server's programs.
    static std::string serverBin()
    {
        std::string best;
        int newest = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const int version = std::atoi(e.path().filename().c_str());
            if (version > newest && std::filesystem::exists(e.path() / "bin" / "initdb")) {
                newest = version;
                best = (e.path() / "bin").string();
            }
        }
        return best;
    }

    static void run(const std::string& command)
    {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }

    void ctl(const std::string& action)
    {
        run(run_ + bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -l " + (dir_ / "server.log").string()
            + " -w -o \"-p 5432 -k " + dir_.string()
            + " -c listen_addresses='' -c max_connections=40 -c shared_buffers=16MB -c fsync=off\" " + action
            + " >/dev/null");
    }

    std::string bin_;
    std::filesystem::path dir_;
    std::string run_;  // runs a command as the cluster's owner
};
