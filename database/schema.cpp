#include "schema.h"

#include <string_view>

namespace database {

extern const std::string_view schemaSql;

namespace {
struct Count : data::RowSink {
    std::int64_t n = 0;
    void columns(const std::vector<data::FieldDef>&) override {}
    void row(const std::vector<data::Value>& v) override { n = v[0].asInteger(); }
};
}  // namespace

bool isEmpty(data::Connection& c)
{
    Count count;
    c.executeNative("select count(*) from sqlite_master where type='table'", {}, &count);
    return count.n == 0;
}

void createSchema(data::Connection& c)
{
    if (!isEmpty(c))
        throw data::Error("the database is not empty");
    data::Transaction t(c);
    c.executeNative(schemaSql, {});
    t.commit();
}

}  // namespace database
