/*
 * Runs stored procedures and scalar functions as C++ code on the caller's connection.
 * registerProcedures hands them to the registry; a call then arrives as a list of values, and its
 * statements go through selectNative, which gathers the streamed rows into a ResultSet. The
 * contract query first passes its WSql text through parseWSql, which returns condition text with
 * bound parameters. A wrong argument count in a procedure ends in data::Error. What lives on
 * between calls is the pinyin transliterator with its cache, behind one mutex, while the running
 * numbers are kept in the table SY_MaxBH.
 */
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
#include <unordered_map>

namespace database {

using data::Connection;
using data::Error;
using data::FieldType;
using data::ResultSet;
using data::Value;

// Collects the rows through a local sink that the connection calls back while the statement runs.
// The result is moved out only after executeNative has returned.
ResultSet selectNative(Connection& c, std::string_view sql, const data::Params& params)
{
    struct Table : data::RowSink {
        ResultSet result;
        void columns(const std::vector<data::FieldDef>& f) override { result.fields = f; }
        void row(const std::vector<Value>& v) override { result.rows.push_back(v); }
        void retyped(const std::vector<data::FieldDef>& f) override
        {
            // A column may turn out to be numeric after rows have already arrived under another
            // type. Those earlier rows are converted here, so that a column's values agree with
            // its field type. The old types are needed for the comparison, so the fields are
            // replaced last.
            for (size_t i = 0; i < f.size(); ++i)
                if (f[i].type == FieldType::Number && result.fields[i].type != FieldType::Number)
                    for (auto& r : result.rows)
                        r[i] = data::coerce(r[i], FieldType::Number);
            result.fields = f;
        }
    } table;
    c.executeNative(sql, params, &table);
    return std::move(table.result);
}

namespace {

// Pads with zeros on the left and never cuts: pad(7, 4) gives "0007", while pad(12345, 4) stays
// "12345".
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
    // The name becomes part of the probe's SQL text below, where a parameter cannot stand, so a
    // name that is not an existing table stops here.
    if (table.empty() || !c.tableExists(table))
        throw Error("Get_SY_MaxBH: unknown table '" + table + "'");

    const text::DateTime today = text::DateTime::now();
    std::string stem = prefix;
    // Cuts year, month and day out of the date text: 2024-03-05 becomes "240305". The dated stem
    // is itself the counter's key, so the first number of a new day inserts a new row starting at
    // 1, and no reset is needed.
    if (dated) {
        std::string d = today.toDateString();  // yyyy-MM-dd
        stem += d.substr(2, 2) + d.substr(5, 2) + d.substr(8, 2);
    }
    std::vector<std::string> key = c.primaryKey(table);

    // Each round draws a fresh number, so a taken one is skipped by moving the counter on. The
    // limit ends the search with an error when 1000 numbers in a row are taken.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Insert and increment are one statement that also returns the new value, so there is no
        // gap between reading the counter and writing it.
        const ResultSet next = selectNative(
            c,
            "insert into SY_MaxBH (Prefix, TableName, LastNo) values (:p, :t, 1) "
            "on conflict (Prefix, TableName) do update set LastNo = SY_MaxBH.LastNo + 1 returning LastNo",
            {{"p", Value(stem)}, {"t", Value(table)}});
        if (next.rows.empty())
            throw Error("Get_SY_MaxBH: counter not updated");
        std::string number = stem + pad(next.rows[0][0].asInteger(), digits);
        // Only a single-column key can be compared with the number; for a table with a composite
        // key, or none, the counter's number is returned without this check.
        if (key.size() == 1) {
            std::string probe = "select 1 from \"";
            probe.append(table).append("\" where \"").append(key[0]).append("\" = :n");
            if (!selectNative(c, probe, {{"n", Value(number)}}).rows.empty())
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
    // The arguments are MainId and SubId, in that order. A null SubId gives null without a query;
    // a null MainId drops the check on the order, and an unknown line also gives null.
    if (args.size() != 2 || args[1].isNull())
        return Value();
    const ResultSet r =
        selectNative(c, "select PRTPrice from JYOrder_Sub where SubId = :s and (:m is null or MainId = :m)",
                     {{"s", args[1]}, {"m", args[0]}});
    return r.rows.empty() ? Value() : r.rows[0][0];
}

// A line's width and weight as the contract prints them, "147cm/118g": a
// blank one (null, or the 0 that a save writes for a blank) is left out with
// its unit.
std::string widthAndWeight(const Value& width, const Value& weight)
{
    const auto part = [](const Value& v, const char* unit) {
        return v.isNull() || v.asFloat() == 0 ? std::string() : v.asString() + unit;
    };
    // With one part missing, w + g is just the other part, without a slash: 147 and 0 give
    // "147cm", and two blanks give an empty text.
    const std::string w = part(width, "cm"), g = part(weight, "g");
    return w.empty() || g.empty() ? w + g : w + "/" + g;
}

// ClothContractSX_QryList MainId, WSql
// The lines of one purchase or processing contract for its print, in line
// order: the header (its number as ConNoM), the line with Money = quantity x
// price and MFKZ = its width and weight as printed, the supplier's full name,
// telephone, fax and address, and the company heading's short name,
// telephone, fax and address (list GSTT). WSql narrows the lines (alias A).
ResultSet clothContractQryList(Connection& c, const std::vector<Value>& args)
{
    if (args.size() != 2)
        throw Error("ClothContractSX_QryList expects 2 arguments");
    // The columns that WSql may name, all of them from Contract_Sub, because parseWSql puts the
    // alias A before each one.
    static const std::vector<std::string> lineColumns = {"SubId", "C_Code", "C_CodeName", "C_Spec", "JGGY",
                                                         "MFQty", "MF", "KZQty", "KZ", "C_CF", "Price",
                                                         "C_Qty", "PS", "C_Unit", "C_Note"};
    // parseWSql names its parameters w0, w1 and so on, so MainId can join the same list without a
    // clash.
    WhereClause where = parseWSql(args[1].asString(), lineColumns);
    where.params.push_back({"MainId", Value(text::trim(args[0].asString()))});
    // The left joins keep a contract's lines when the supplier or the company heading is not
    // found. The heading is picked by its lowest ZDYNo, because two headings of the same name
    // would otherwise print every line twice.
    const std::string sql =
        "select M.MainId, M.ConNo as ConNoM, M.ConType, M.ConTypeOther, M.QDTime, M.DLYDate, M.FactoryNo,"
        " M.FactoryNoName, M.CompanyName, M.JieSuanNote, M.PRTZhiLiang, M.QtyNote, M.PayMent, M.JiaoHuoNote,"
        " M.NoKangLiNote, M.WeiYueNote, M.Note, M.Filler, M.FillTime, M.Editer, M.EditTime,"
        " A.SubId, A.C_Code, A.C_CodeName, A.C_Spec, A.JGGY, A.MFQty, A.MF, A.KZQty, A.KZ, A.C_CF, A.Price,"
        " A.C_Qty, A.PS, A.C_Unit, A.C_Note,"
        " round(coalesce(A.C_Qty, 0) * coalesce(A.Price, 0), 4) as Money,"
        " K.KHName as FactoryFullName, K.ZKTelNo as FactoryTel, K.ZKFax as FactoryFax,"
        " K.ZKAddress as FactoryAddress,"
        " Z.ZdyStr1 as CompanyShort, Z.ZdyStr2 as CompanyTel, Z.ZdyStr3 as CompanyFax,"
        " Z.ZdyStr4 as CompanyAddress"
        " from Contract_Sub A"
        " inner join Contract_Main M on M.MainId = A.MainId"
        " left join ZH_KH_Info K on K.ZKId = M.FactoryNo"
        " left join KH_ZDY Z on Z.ZDYNo = (select min(X.ZDYNo) from KH_ZDY X"
        "   where X.Type = 'GSTT' and X.ZDYName = M.CompanyName)"
        " where A.MainId = :MainId" + where.sql + " order by A.SubId";
    ResultSet rs = selectNative(c, sql, where.params);
    const auto column = [&](std::string_view name) {
        for (size_t i = 0; i < rs.fields.size(); ++i)
            if (text::equalsNoCase(rs.fields[i].name, name))
                return i;
        throw Error("ClothContractSX_QryList: no column " + std::string(name));
    };
    // The positions are looked up by name, so the select list can be reordered without touching
    // this code. MFKZ is appended last both to the fields and to each row, which keeps the two
    // aligned.
    const size_t width = column("MFQty"), weight = column("KZQty");
    rs.fields.push_back({"MFKZ", FieldType::Text, 40});
    for (auto& row : rs.rows)
        row.emplace_back(widthAndWeight(row[width], row[weight]));
    return rs;
}

// Han-Latin writes syllables with tone marks, and Latin-ASCII removes them. Without the second
// step "ān" would fail the A to Z test on its first letter and yield N instead of A.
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

// Walks the name by code point, so a character outside the basic plane, stored as two UTF-16
// units, is looked up whole. A Han character for which no Latin letter is found adds nothing to
// the result.
std::string pinYinInitials(std::string_view name)
{
    static std::mutex lock;
    static std::unique_ptr<icu::Transliterator> hanLatin;
    static std::unordered_map<UChar32, UChar> initials;  // each character transliterated once (0: none)
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
    icu::UnicodeString out;
    // Guards both the map and the shared transliterator, and is held for the whole loop because
    // either may be used or changed at any character.
    std::lock_guard<std::mutex> guard(lock);
    for (int32_t i = 0; i < in.length();) {
        UChar32 ch = in.char32At(i);
        i += U16_LENGTH(ch);
        if (u_isUWhiteSpace(ch))
            continue;  // no initial: initials are typed as one run
        if (u_getIntPropertyValue(ch, UCHAR_SCRIPT) == USCRIPT_HAN) {
            auto known = initials.find(ch);
            if (known == initials.end()) {
                // Created at the first Han character that is not cached. If creation throws, the
                // pointer stays empty and the next such character tries again.
                if (!hanLatin)
                    hanLatin = makeHanLatin();
                icu::UnicodeString syllable(ch);
                hanLatin->transliterate(syllable);
                UChar initial = 0;
                for (int32_t k = 0; k < syllable.length() && !initial; ++k) {
                    UChar c = syllable.charAt(k);
                    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                        initial = UChar(u_toupper(c));
                }
                known = initials.emplace(ch, initial).first;
            }
            if (known->second)
                out.append(known->second);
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

// A cursor over the condition text. word() returns an empty string and stays in place when the
// next character cannot belong to a word, so its callers must test for empty. The dot counts as
// part of a word, which keeps "A.Price" and "12.5" in one piece.
struct Lexer {
    std::string_view s;
    size_t i = 0;
    void skip()
    {
        // The cast matters where char is signed: bytes of UTF-8 text above 127 would be negative
        // and pass for white space.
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

// Reads one "and column operator literal" group per round and refuses the whole text at the first
// thing that does not fit; "or", brackets and functions have no place in this grammar. " and
// A.Price>=12.5 and c_code like 'K%'" becomes " and A."Price" >= :w0 and A."C_Code" like :w1" with
// the values 12.5 and K%. An empty text gives an empty condition.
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
        // Takes the spelling from the allowed list, not from the caller, so the column name
        // written into the SQL is one of the procedure's own.
        std::string known;
        for (const auto& a : allowed)
            if (text::equalsNoCase(a, column))
                known = a;
        if (known.empty())
            refuse(wsql);
        lx.skip();
        std::string op;
        // "like" counts only with white space after it, as an operator and not as the start of a
        // longer word.
        if (text::equalsNoCase(lx.s.substr(lx.i, 4), "like") && lx.i + 4 < lx.s.size()
            && static_cast<unsigned char>(lx.s[lx.i + 4]) <= 32) {
            op = "like";
            lx.i += 4;
        } else {
            // The two-character operators come first; otherwise "<=" would match "<" and leave "="
            // in front of the literal.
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
                // The text ended before the closing quote.
                if (lx.i >= lx.s.size())
                    refuse(wsql);
                char ch = lx.s[lx.i++];
                if (ch == '\'') {
                    // A doubled quote stands for one quote inside the literal: 'a''b' is read as
                    // a'b.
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
            // The whole word must be a number: "12.5.1" stops at the second dot and is refused. A
            // sign is not part of a word, so an unquoted -5 is refused too.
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
    // A null name stays null instead of becoming an empty text, as in the getpinyin function that
    // schema.cpp creates on the server.
    r.addFunction("getPinYin", 1, [](Connection&, const std::vector<Value>& a) {
        return a[0].isNull() ? Value() : Value(pinYinInitials(a[0].asString()));
    });
    r.addFunction("F_Get_Order_Price", 2, orderPrice);
    r.addProcedure("ClothContractSX_QryList", clothContractQryList);
    registerMoneyProcedures(r);
}

}  // namespace database
