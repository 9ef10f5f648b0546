#include "procedures.h"

#include "money_procedures.h"

#include "text/text.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace database {

using data::Connection;
using data::Error;
using data::FieldType;
using data::ResultSet;
using data::Value;

namespace {

// Reads the rows of a native statement.
struct Rows : data::RowSink {
    std::vector<std::vector<Value>> rows;
    void columns(const std::vector<data::FieldDef>&) override {}
    void row(const std::vector<Value>& v) override { rows.push_back(v); }
};

bool tableExists(Connection& c, const std::string& table)
{
    Rows r;
    c.executeNative("select name from sqlite_master where type='table' and name=:t collate nocase",
                    {{"t", Value(table)}}, &r);
    return !r.rows.empty();
}

std::string pad(std::int64_t n, int width)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < width)
        s.insert(0, size_t(width - int(s.size())), '0');
    return s;
}

// Get_SY_MaxBH prefix, table, digits, dated
// A number is the prefix, the server date as yyMMdd when the last argument is
// not 0, and a running number of at least `digits` digits that restarts with
// every prefix and day. The counter row is updated inside the caller's
// transaction, so a rolled-back save may hand its number out again; the
// engine's write lock keeps two connections from drawing the same number.
ResultSet getSyMaxBh(Connection& c, const std::vector<Value>& args)
{
    if (args.size() != 4)
        throw Error("Get_SY_MaxBH expects 4 arguments");
    const std::string prefix = text::trim(args[0].asString());
    const std::string table = text::trim(args[1].asString());
    const int digits = int(std::clamp<std::int64_t>(args[2].asInteger(), 1, 12));
    const bool dated = args[3].asInteger() != 0;
    if (table.empty() || !tableExists(c, table))
        throw Error("Get_SY_MaxBH: unknown table '" + table + "'");

    const text::DateTime today = text::DateTime::now();
    std::string stem = prefix;
    if (dated) {
        std::string d = today.toDateString();  // yyyy-MM-dd
        stem += d.substr(2, 2) + d.substr(5, 2) + d.substr(8, 2);
    }
    std::vector<std::string> key = c.primaryKey(table);

    for (int attempt = 0; attempt < 1000; ++attempt) {
        Rows next;
        c.executeNative("insert into SY_MaxBH (Prefix, TableName, LastNo) values (:p, :t, 1) "
                        "on conflict (Prefix, TableName) do update set LastNo = LastNo + 1 returning LastNo",
                        {{"p", Value(stem)}, {"t", Value(table)}}, &next);
        if (next.rows.empty())
            throw Error("Get_SY_MaxBH: counter not updated");
        std::string number = stem + pad(next.rows[0][0].asInteger(), digits);
        if (key.size() == 1) {
            Rows used;
            std::string probe = "select 1 from \"";
            probe.append(table).append("\" where \"").append(key[0]).append("\" = :n");
            c.executeNative(probe, {{"n", Value(number)}}, &used);
            if (!used.rows.empty())
                continue;  // taken by a row written outside the counter
        }
        ResultSet rs;
        rs.fields = {{"MaxBH", FieldType::Text, 40}};
        rs.rows.push_back({Value(number)});
        return rs;
    }
    throw Error("Get_SY_MaxBH: no free number for '" + stem + "'");
}

// Price of a production-order line.
Value orderPrice(Connection& c, const std::vector<Value>& args)
{
    if (args.size() != 2 || args[1].isNull())
        return Value();
    Rows r;
    c.executeNative("select PRTPrice from JYOrder_Sub where SubId = :s and (:m is null or MainId = :m)",
                    {{"s", args[1]}, {"m", args[0]}}, &r);
    return r.rows.empty() ? Value() : r.rows[0][0];
}

std::unique_ptr<icu::Transliterator> makeHanLatin()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        throw Error("pinyin transliterator unavailable");
    return t;
}

}  // namespace

std::string pinYinInitials(std::string_view name)
{
    static std::mutex lock;
    static std::unique_ptr<icu::Transliterator> hanLatin;
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
    icu::UnicodeString out;
    std::lock_guard<std::mutex> guard(lock);
    for (int32_t i = 0; i < in.length();) {
        UChar32 ch = in.char32At(i);
        i += U16_LENGTH(ch);
        if (u_getIntPropertyValue(ch, UCHAR_SCRIPT) == USCRIPT_HAN) {
            if (!hanLatin)
                hanLatin = makeHanLatin();
            icu::UnicodeString syllable(ch);
            hanLatin->transliterate(syllable);
            for (int32_t k = 0; k < syllable.length(); ++k) {
                UChar c = syllable.charAt(k);
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    out.append(UChar(u_toupper(c)));
                    break;
                }
            }
        } else {
            out.append(u_toupper(ch));
        }
    }
    std::string s;
    out.toUTF8String(s);
    return s;
}

// ---- WSql

namespace {

struct Lexer {
    std::string_view s;
    size_t i = 0;
    void skip()
    {
        while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32)
            ++i;
    }
    bool atEnd()
    {
        skip();
        return i >= s.size();
    }
    std::string word()
    {
        skip();
        size_t b = i;
        while (i < s.size()
               && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= '0' && s[i] <= '9')
                   || s[i] == '_' || s[i] == '.'))
            ++i;
        return std::string(s.substr(b, i - b));
    }
};

[[noreturn]] void refuse(std::string_view wsql)
{
    throw Error("WSql condition refused: " + std::string(wsql));
}

}  // namespace

WhereClause parseWSql(std::string_view wsql, const std::vector<std::string>& allowed)
{
    WhereClause out;
    Lexer lx{wsql};
    while (!lx.atEnd()) {
        if (!text::equalsNoCase(lx.word(), "and"))
            refuse(wsql);
        std::string column = lx.word();
        if (column.size() > 2 && text::equalsNoCase(column.substr(0, 2), "A."))
            column = column.substr(2);
        std::string known;
        for (const auto& a : allowed)
            if (text::equalsNoCase(a, column))
                known = a;
        if (known.empty())
            refuse(wsql);
        lx.skip();
        std::string op;
        if (text::equalsNoCase(lx.s.substr(lx.i, 4), "like") && lx.i + 4 < lx.s.size()
            && static_cast<unsigned char>(lx.s[lx.i + 4]) <= 32) {
            op = "like";
            lx.i += 4;
        } else {
            for (const char* o : {"<=", ">=", "<>", "=", "<", ">"}) {
                if (lx.s.substr(lx.i, std::string_view(o).size()) == o) {
                    op = o;
                    lx.i += op.size();
                    break;
                }
            }
        }
        if (op.empty())
            refuse(wsql);
        lx.skip();
        Value literal;
        if (lx.i < lx.s.size() && lx.s[lx.i] == '\'') {
            std::string v;
            ++lx.i;
            for (;;) {
                if (lx.i >= lx.s.size())
                    refuse(wsql);
                char ch = lx.s[lx.i++];
                if (ch == '\'') {
                    if (lx.i < lx.s.size() && lx.s[lx.i] == '\'') {
                        v += '\'';
                        ++lx.i;
                        continue;
                    }
                    break;
                }
                v += ch;
            }
            literal = Value(v);
        } else {
            std::string num = lx.word();
            char* end = nullptr;
            double d = std::strtod(num.c_str(), &end);
            if (num.empty() || end != num.c_str() + num.size())
                refuse(wsql);
            literal = Value(d);
        }
        std::string p = "w" + std::to_string(out.params.size());
        out.sql.append(" and A.\"").append(known).append("\" ").append(op).append(" :").append(p);
        out.params.push_back({p, literal});
    }
    return out;
}

void registerProcedures()
{
    auto& r = data::Registry::instance();
    r.addProcedure("Get_SY_MaxBH", getSyMaxBh);
    r.addFunction("getPinYin", 1, [](Connection&, const std::vector<Value>& a) {
        return a[0].isNull() ? Value() : Value(pinYinInitials(a[0].asString()));
    });
    r.addFunction("F_Get_Order_Price", 2, orderPrice);
    registerMoneyProcedures(r);
}

}  // namespace database
