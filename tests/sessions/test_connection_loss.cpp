// A connection that lasts the day: the server restarts under it, a
// transaction is cut, and a clerk's login changes while their sessions are
// parked.
#include "cluster_fixture.h"

using namespace data;

namespace {

class ServerSessions : public ClusterDatabase {
protected:
    void SetUp() override
    {
        ClusterDatabase::SetUp();
        if (IsSkipped())
            return;
        admin.executeNative("create table T (ID text)");
        admin.executeNative("grant all on T to " + clerk);
    }
    std::string rows() { return scalar(admin, "select count(*) from T"); }
};

// Ends the session in the way the case names.
struct Cut {
    const char* what;
    void (*run)(PrivateCluster&);
};
const Cut kCuts[] = {
    {"restart", [](PrivateCluster& c) { c.restart(); }},
    {"stop, then start", [](PrivateCluster& c) { c.stop(); c.start(); }},
};

}  // namespace

// After the server came back, the next statement opens a new session and
// runs; while the server is down the statement is refused as a lost
// connection, with libpq's reason, and the one after it, once the server is
// back, runs.
TEST_F(ServerSessions, TheNextStatementOpensTheConnectionAgain)
{
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.what);
        Connection c;
        c.open(clerkString);
        const std::string pid = backendPid(c);
        cut.run(*cluster);
        c.executeNative("insert into T values ('after')");
        EXPECT_NE(backendPid(c), pid);
    }
    EXPECT_EQ(rows(), "2");

    Connection c;
    c.open(clerkString);
    cluster->stop();
    try {
        c.executeNative("insert into T values ('while down')");
        ADD_FAILURE() << "ran on a stopped server";
    } catch (const ConnectionLost& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open database"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("pw1"), std::string::npos);
    }
    cluster->start();
    c.executeNative("insert into T values ('back')");
    EXPECT_EQ(rows(), "3");
}

// A transaction the server cut reports the loss at its next statement and
// at its commit, rolls back without a word, writes nothing, and repeats
// nothing; the connection opens again at the next statement outside it.
TEST_F(ServerSessions, CutTransactionIsReportedAndNeverRepeated)
{
    struct Case {
        const char* what;
        bool statementAfterCut;  // else the commit meets the cut
    };
    for (const Case k : {Case{"statement", true}, Case{"commit", false}}) {
        SCOPED_TRACE(k.what);
        Connection c;
        c.open(clerkString);
        c.beginTrans();
        c.executeNative("insert into T values ('cut')");
        cluster->restart();
        if (k.statementAfterCut) {
            EXPECT_THROW(c.executeNative("insert into T values ('cut too')"), ConnectionLost);
            EXPECT_NO_THROW(c.rollbackTrans());
        } else {
            EXPECT_THROW(c.commitTrans(), ConnectionLost);
        }
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(scalar(c, "select count(*) from T"), "0");
    }

    // Cut in the middle of a statement: the transaction, its statement
    // before too, is gone.
    admin.executeNative("create table U (ID text)");
    admin.executeNative("grant all on U to " + clerk);
    stallWrites("U");
    Connection c;
    c.open(clerkString);
    bool lost = false;
    cutWhileSleeping(
        [&] {
            try {
                Transaction tx(c);
                c.executeNative("insert into T values ('first')");
                c.executeNative("insert into U values ('stalled')");
                tx.commit();
            } catch (const ConnectionLost& e) {
                lost = true;
                EXPECT_NE(std::string(e.what()).find("terminat"), std::string::npos) << e.what();
            }
        },
        [&] { cluster->restart(); });
    EXPECT_TRUE(lost);
    unstallWrites("U");
    EXPECT_EQ(scalar(c, "select count(*) from T"), "0");
    EXPECT_EQ(scalar(c, "select count(*) from U"), "0");
}

// A parked session is taken back only while the server would still let its
// login in: a role that may no longer log in, may no longer connect to the
// database or whose validity ran out is refused as a fresh login is, with
// the server's reason.
TEST_F(ServerSessions, RevokedLoginIsNotTakenBack)
{
    struct Case {
        const char* what;
        const char* change;  // $R the role, $D the database
        const char* undo;
        const char* refusal;
    };
    const Case cases[] = {
        {"nologin", "alter role $R nologin", "", "not permitted to log in"},
        {"revoke connect", "revoke connect on database $D from public", "grant connect on database $D to public",
         "permission denied for database"},
        {"valid until", "alter role $R valid until '2000-01-01'", "", "password authentication failed"},
    };
    const auto fill = [&](std::string s) {
        for (auto [key, value] : {std::pair{"$R", clerk}, std::pair{"$D", database}})
            for (size_t at = s.find(key); at != std::string::npos; at = s.find(key))
                s.replace(at, 2, value);
        return s;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string cs = addClerk("pw1");
        Connection c;
        c.open(cs);
        const std::string pid = backendPid(c);
        c.close();
        c.open(cs);
        ASSERT_EQ(backendPid(c), pid) << "the session was not parked";
        c.close();

        admin.executeNative(fill(k.change));
        try {
            c.open(cs);
            ADD_FAILURE() << "opened; session " << backendPid(c) << ", parked " << pid;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(k.refusal), std::string::npos) << e.what();
        }
        if (*k.undo)
            admin.executeNative(fill(k.undo));
    }
}

// A session is handed out again only within its lifetime from its login,
// however often it was parked: after that a changed password is asked for.
TEST_F(ServerSessions, ChangedPasswordHoldsWithinTheLifetime)
{
    SessionPool::instance()->setLifetime(std::chrono::seconds(1));
    Connection c;
    c.open(clerkString);
    const std::string pid = backendPid(c);
    c.close();
    c.open(clerkString);
    ASSERT_EQ(backendPid(c), pid) << "the session was not parked";
    admin.executeNative("alter role " + clerk + " password 'pw2'");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    c.close();  // past its lifetime: not parked
    try {
        c.open(clerkString);
        ADD_FAILURE() << "opened with the old password";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
    }

    // Parked within its lifetime, then past it while parked.
    const std::string cs = cluster->connectionString(database, clerk, "pw2");
    c.open(cs);
    const std::string second = backendPid(c);
    c.close();
    admin.executeNative("alter role " + clerk + " password 'pw3'");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_THROW(c.open(cs), Error);
    c.open(cluster->connectionString(database, clerk, "pw3"));
    EXPECT_NE(backendPid(c), second);
}
