#include "schema.h"

#include "procedures.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <string_view>

namespace database {

extern const std::string_view schemaSql;

namespace {

// The scalar functions that statements call, as server functions: the
// server cannot call the registry's C++ functions. Pinyin initials come
// from a table of every Han character and every white space of the basic
// planes, made by pinYinInitials itself.
void createServerFunctions(data::Connection& c)
{
    std::string chars, initials;  // one initial or '-' (none) per character
    const auto addRange = [&](UChar32 from, UChar32 to) {
        for (UChar32 ch = from; ch <= to; ++ch) {
            UErrorCode status = U_ZERO_ERROR;
            if (uscript_getScript(ch, &status) != USCRIPT_HAN && !u_isUWhiteSpace(ch))
                continue;
            std::string s;
            icu::UnicodeString(ch).toUTF8String(s);
            const std::string initial = pinYinInitials(s);
            chars += s;
            initials += initial.size() == 1 ? initial : "-";
        }
    };
    addRange(0x0001, 0x33FF);
    addRange(0x3400, 0x9FFF);
    addRange(0xF900, 0xFAFF);
    c.executeNative("create table mill_pinyin (ch text not null primary key, initial text not null)");
    c.executeNative("insert into mill_pinyin (ch, initial) select c, replace(i, '-', '') "
                    "from unnest(regexp_split_to_array(:c, ''), regexp_split_to_array(:i, '')) as t(c, i)",
                    {{"c", data::Value(chars)}, {"i", data::Value(initials)}});
    c.executeNative("create function getpinyin(s text) returns text language sql stable as '"
                    "select case when s is null then null else coalesce((select string_agg(coalesce(p.initial, upper(t.c)), '''' "
                    "order by t.i) from regexp_split_to_table(s collate \"C\", '''') with ordinality as t(c, i) "
                    "left join mill_pinyin p on p.ch = t.c), '''') end'");
    c.executeNative("create function f_get_order_price(m bpchar, s bpchar) returns numeric language sql stable as '"
                    "select PRTPrice from JYOrder_Sub where SubId = s and (m is null or MainId = m) limit 1'");
}

}  // namespace

std::string_view schemaText() { return schemaSql; }

bool isEmpty(data::Connection& c)
{
    return c.tableNames().empty();
}

void createSchema(data::Connection& c)
{
    if (!isEmpty(c))
        throw data::Error("the database is not empty");
    data::Transaction t(c);
    c.executeNative(schemaSql, {});
    if (c.onServer())
        createServerFunctions(c);
    t.commit();
}

}  // namespace database
