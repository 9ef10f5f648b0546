/*
 * Holds a table in memory as compactly encoded rows, with a cursor, a one-row edit buffer, a
 * filter and observers on top. rows_ keeps the storage rows, while view_ lists the storage indexes
 * that are shown; the cursor counts positions in view_, so the two kinds of index must not be
 * mixed. Reads decode a field on demand, except in the row being edited, whose values sit in
 * buffer_ until post() encodes them. Rows can be shared with another set instead of copied.
 * numbers() reuses its columns while rowsVersion_ stands still, so a change to stored rows goes
 * with a rowsChanged() call.
 */
#include "dataset.h"

#include "filter.h"
#include "textcolumn.h"

#include "text/text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <numeric>

namespace data {

// ---- Field

const std::string& Field::name() const { return ds_->fieldDef(index_).name; }
FieldType Field::type() const { return ds_->fieldDef(index_).type; }
Value Field::value() const { return ds_->value(index_); }
void Field::setValue(const Value& v) { ds_->setValue(index_, v); }

// ---- row encoding
//
// A row is a run of bytes in the set's arena: a width byte (2 or 4), the
// number of fields it holds (2 bytes), the end offsets of the fields in that
// width, then per field a tag byte and its payload; a null field is empty.
// Texts are stored without terminator, so a row costs little more than its
// text. A row shared from another data set may hold fewer fields than this
// set has: the others come from tail_.

namespace {

// The first byte of a stored field. TNull is not written, since a null field takes no bytes.
enum Tag : std::uint8_t { TNull, TBool, TInt, TNum, TText, TDate };

// One byte for the offset width and two for the field count.
constexpr size_t kHeader = 3;

// Copies bytes because payloads follow a one-byte tag and so lie at odd addresses, where reading
// through a cast pointer would be undefined.
template <typename T> T readRaw(const std::uint8_t* p)
{
    T t;
    std::memcpy(&t, p, sizeof t);
    return t;
}

template <typename T> void writeRaw(std::uint8_t* p, T t) { std::memcpy(p, &t, sizeof t); }

// One field's bytes, tag included. Zero length means null; an empty text still has its tag and so
// a length of 1.
struct Span {
    const std::uint8_t* p;
    size_t n;
};

int heldFields(const std::uint8_t* row) { return readRaw<std::uint16_t>(row + 1); }

// The field must be below heldFields(row); there is no check here. Each offset is where a field
// ends, and the field before it gives the start. For an integer, a null and the text "ab" the ends
// are 9, 9 and 12: field 1 runs from 9 to 9 and is null, field 2 takes the 3 bytes from 9.
Span fieldSpan(const std::uint8_t* row, int field)
{
    const int width = row[0];
    const int nfields = heldFields(row);
    const std::uint8_t* offs = row + kHeader;
    const std::uint8_t* base = offs + size_t(width) * size_t(nfields);
    auto offAt = [&](int i) -> size_t {
        return width == 2 ? readRaw<std::uint16_t>(offs + 2 * i) : readRaw<std::uint32_t>(offs + 4 * i);
    };
    size_t begin = field == 0 ? 0 : offAt(field - 1);
    size_t end = offAt(field);
    return {base + begin, end - begin};
}

Value decodeSpan(Span s)
{
    if (s.n == 0)
        return Value();
    switch (s.p[0]) {
    case TBool: return Value(s.p[1] != 0);
    case TInt: return Value(readRaw<std::int64_t>(s.p + 1));
    case TNum: return Value(readRaw<double>(s.p + 1));
    case TDate: return Value(DateTime::fromMsecs(readRaw<std::int64_t>(s.p + 1)));
    case TText: return Value(std::string(reinterpret_cast<const char*>(s.p + 1), s.n - 1));
    default: return Value();
    }
}

// Keys ignore blanks at the end, so "A1" and "A1  " give the same key; blanks in front still
// count.
std::string_view trimTrailing(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// Works from the bytes, without building a Value. Booleans, integers and numbers all go into
// k.number as doubles and so share one scale.
DataSet::Key keyOfSpan(Span s)
{
    DataSet::Key k;
    if (s.n == 0)
        return k;
    switch (s.p[0]) {
    case TBool: k.type = FieldType::Boolean; k.number = s.p[1] ? 1 : 0; break;
    case TInt: k.type = FieldType::Integer; k.number = double(readRaw<std::int64_t>(s.p + 1)); break;
    case TNum: k.type = FieldType::Number; k.number = readRaw<double>(s.p + 1); break;
    case TDate: k.type = FieldType::DateTime; k.msecs = readRaw<std::int64_t>(s.p + 1); break;
    case TText:
        k.type = FieldType::Text;
        k.text = trimTrailing(std::string_view(reinterpret_cast<const char*>(s.p + 1), s.n - 1));
        break;
    default: break;
    }
    return k;
}

// Must give the same key as keyOfSpan() for the same value: keyAt() takes the edited row's key
// from here and the other rows' keys from their bytes. A change to one belongs in the other.
DataSet::Key keyOfValue(const Value& v)
{
    DataSet::Key k;
    k.type = v.type();
    switch (k.type) {
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::Number: k.number = v.asFloat(); break;
    case FieldType::DateTime: k.msecs = v.asDateTime().msecs(); break;
    case FieldType::Text: k.text = trimTrailing(*v.textIf()); break;
    default: break;
    }
    return k;
}

Tag tagOf(FieldType t)
{
    switch (t) {
    case FieldType::Boolean: return TBool;
    case FieldType::Integer: return TInt;
    case FieldType::Number: return TNum;
    case FieldType::DateTime: return TDate;
    case FieldType::Text: return TText;
    // A type without a tag of its own is stored as null.
    default: return TNull;
    }
}

// The cells of one row, as Values or as a statement's cells.
struct ValueCells {
    // ValueCells and StatementCells offer the same members, so encodeCells() can be one template
    // over both. This reference is not a copy: the vector must outlive the adapter.
    const std::vector<Value>& v;
    Tag tag(int i) const { return tagOf(v[size_t(i)].type()); }
    bool boolean(int i) const { return v[size_t(i)].asBoolean(); }
    std::int64_t integer(int i) const { return v[size_t(i)].asInteger(); }
    double number(int i) const { return v[size_t(i)].asFloat(); }
    std::int64_t msecs(int i) const { return v[size_t(i)].asDateTime().msecs(); }
    // textIf() is dereferenced unchecked, so ask for a text only where tag() says TText.
    std::string_view text(int i) const { return *v[size_t(i)].textIf(); }
};

struct StatementCells {
    const DataSet::Cell* c;
    Tag tag(int i) const { return tagOf(c[i].type); }
    bool boolean(int i) const { return c[i].integer != 0; }
    std::int64_t integer(int i) const { return c[i].integer; }
    double number(int i) const { return c[i].number; }
    std::int64_t msecs(int i) const { return c[i].integer; }
    std::string_view text(int i) const { return c[i].text; }
};

// Sizes include the tag byte. Both passes of encodeCells() rely on this function, which keeps the
// space allocated equal to the space written.
size_t payloadSize(Tag t, size_t textSize)
{
    switch (t) {
    case TBool: return 2;
    case TInt:
    case TNum:
    case TDate: return 9;
    case TText: return 1 + textSize;
    default: return 0;
    }
}

}  // namespace

// The first pass adds up the sizes, to choose the offset width and allocate once; the second
// writes. An integer, a null and the text "ab" need 9 + 0 + 3 = 12 bytes of data, so with three
// 2-byte offsets and the header the row takes 21 bytes.
template <typename Cells> RowRef DataSet::encodeCells(const Cells& cells, int n)
{
    size_t data = 0;
    for (int i = 0; i < n; ++i) {
        const Tag t = cells.tag(i);
        data += payloadSize(t, t == TText ? cells.text(i).size() : 0);
    }
    // The largest offset is the data size itself, so 65535 bytes still fit 2-byte offsets and
    // 65536 do not.
    const int width = data <= 0xFFFF ? 2 : 4;
    RowRef ref = arena_.allocate(kHeader + size_t(width) * size_t(n) + data);
    std::uint8_t* row = ref.data();
    row[0] = std::uint8_t(width);
    writeRaw(row + 1, std::uint16_t(n));
    std::uint8_t* offs = row + kHeader;
    std::uint8_t* p = offs + size_t(width) * size_t(n);
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t* q = p + at;
        const Tag t = cells.tag(i);
        // For a null in the last field q points just past the row, so even a tag must not be
        // written.
        if (t != TNull)
            q[0] = t;
        size_t textSize = 0;
        switch (t) {
        case TBool: q[1] = cells.boolean(i) ? 1 : 0; break;
        case TInt: writeRaw(q + 1, cells.integer(i)); break;
        case TNum: writeRaw(q + 1, cells.number(i)); break;
        case TDate: writeRaw(q + 1, cells.msecs(i)); break;
        case TText: {
            const std::string_view s = cells.text(i);
            textSize = s.size();
            // An empty view may carry a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!s.empty())
                std::memcpy(q + 1, s.data(), s.size());
            break;
        }
        default: break;
        }
        // Now the end of this field; a null adds nothing and repeats the end before it.
        at += payloadSize(t, textSize);
        if (width == 2)
            writeRaw(offs + 2 * i, std::uint16_t(at));
        else
            writeRaw(offs + 4 * i, std::uint32_t(at));
    }
    return ref;
}

// values needs an entry for each field: appendRow() checks this, and the edit buffer is sized from
// fields_.
RowRef DataSet::encodeRow(const std::vector<Value>& values)
{
    return encodeCells(ValueCells{values}, fieldCount());
}

// A field is looked for in the row's own bytes, then as the running number in the slot, then in
// tail_; past all of these it is null. keyOfStored() follows the same order and must keep doing
// so, as numbers() uses both on the same cell.
Value DataSet::decodeField(int storageRow, int field) const
{
    const Slot& slot = rows_[size_t(storageRow)];
    const std::uint8_t* row = slot.row.get();
    if (field < heldFields(row))
        return decodeSpan(fieldSpan(row, field));
    if (field == numbered_)
        return Value(slot.number);
    return size_t(field) < tail_.size() ? tail_[size_t(field)] : Value();
}

std::vector<Value> DataSet::decodeRow(int storageRow) const
{
    std::vector<Value> out;
    out.reserve(fields_.size());
    for (int i = 0; i < fieldCount(); ++i)
        out.push_back(decodeField(storageRow, i));
    return out;
}

// ---- structure

DataSet::DataSet() = default;
DataSet::~DataSet()
{
    // Loops over a copy, since an observer may take itself off the list while it is being told.
    // The notify methods below do the same.
    for (auto* o : std::vector<DataSetObserver*>(observers_))
        o->dataSetDestroyed(*this);
    releaseRows(0);
}

// Lets go of the rows from storage index `from` on, a block at a time.
void DataSet::releaseRows(size_t from)
{
    if (from >= rows_.size())
        return;
    {
        // The inner scope ends the run before resize() destroys the slots it was given.
        RowRuns runs;
        for (size_t r = from; r < rows_.size(); ++r)
            runs.release(rows_[r].row);
    }
    rows_.resize(from);
    rowsChanged();
}

void DataSet::clearFieldDefs()
{
    // Stored rows are read by field position, so they are let go before the definitions they were
    // encoded for.
    close();
    fields_.clear();
}

void DataSet::addFieldDef(FieldDef def)
{
    def.name = text::trim(def.name);
    // A name already taken gets a number: three columns called Qty become Qty, Qty_1 and Qty_2.
    // Without this fieldIndex() would only ever find the first.
    if (fieldIndex(def.name) >= 0) {
        for (int k = 1;; ++k) {
            std::string candidate = def.name + "_" + std::to_string(k);
            if (fieldIndex(candidate) < 0) {
                def.name = std::move(candidate);
                break;
            }
        }
    }
    fields_.push_back(std::move(def));
}

void DataSet::setFields(std::vector<FieldDef> defs)
{
    clearFieldDefs();
    for (auto& d : defs)
        addFieldDef(std::move(d));
    createDataSet();
}

void DataSet::clearRows()
{
    columns_.clear();
    numberColumns_.clear();
    releaseRows(0);
    unseen_ = false;
    // The arena is reset only after the rows lying in it have been released.
    arena_.reset();
    tail_.clear();
    numbered_ = -1;
    // releaseRows() returns early when there are no rows, so the change is reported here in any
    // case.
    rowsChanged();
    view_.clear();
    buffer_.clear();
}

void DataSet::createDataSet()
{
    clearRows();
    state_ = State::Browse;
    filterExpr_.reset();
    // The expression was parsed against field positions, which may differ after new definitions,
    // so it is built again from the text.
    if (filtered_ && !filterText_.empty())
        filterExpr_ = FilterExpression::parse(filterText_, [this](std::string_view n) { return fieldIndex(n); });
    // With an empty view this sets the cursor to -1 and raises both eof_ and bof_.
    setCursor(-1);
    notifyChanged();
}

void DataSet::close()
{
    if (state_ == State::Inactive)
        return;
    clearRows();
    state_ = State::Inactive;
    unseen_ = false;
    cursor_ = -1;
    eof_ = bof_ = true;
    notifyChanged();
}

// Only the argument is trimmed here, because addFieldDef() stored the names trimmed. The search is
// linear and ignores case.
int DataSet::fieldIndex(std::string_view name) const
{
    std::string_view n = name;
    while (!n.empty() && static_cast<unsigned char>(n.front()) <= 32)
        n.remove_prefix(1);
    while (!n.empty() && static_cast<unsigned char>(n.back()) <= 32)
        n.remove_suffix(1);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (text::equalsNoCase(fields_[i].name, n))
            return int(i);
    return -1;
}

Field DataSet::fieldByName(std::string_view name)
{
    int i = fieldIndex(name);
    if (i < 0)
        throw Error("Field '" + std::string(name) + "' not found");
    return Field(*this, i);
}

// ---- cursor

int DataSet::currentStorageRow() const
{
    return cursor_ >= 0 && cursor_ < int(view_.size()) ? view_[size_t(cursor_)] : -1;
}

// Out-of-range positions are clamped, not refused: with 3 rows, 7 becomes 2 and -1 becomes 0.
// Observers are not told; that is left to the caller.
void DataSet::setCursor(int viewRow)
{
    if (view_.empty()) {
        cursor_ = -1;
        eof_ = bof_ = true;
    } else {
        cursor_ = std::clamp(viewRow, 0, int(view_.size()) - 1);
        eof_ = bof_ = false;
    }
}

void DataSet::first()
{
    // An open edit is posted before the cursor moves, here and in the other moves. If beforePost()
    // throws, the move does not happen and the edit stays open. Posting can also rebuild the view,
    // so the target position is worked out afterwards.
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    setCursor(0);
    notifyCursor();
}

void DataSet::last()
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    setCursor(int(view_.size()) - 1);
    notifyCursor();
}

void DataSet::next()
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // On the last row only eof_ is raised: the cursor stays where it is and observers hear
    // nothing. A loop that runs until eof_ therefore sees the last row once and then ends.
    if (cursor_ + 1 >= int(view_.size())) {
        eof_ = true;
        return;
    }
    ++cursor_;
    bof_ = false;
    notifyCursor();
}

void DataSet::prior()
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // The mirror of next(): on the first row, or with no row at all, only bof_ is raised.
    if (cursor_ <= 0) {
        bof_ = true;
        return;
    }
    --cursor_;
    eof_ = false;
    notifyCursor();
}

void DataSet::moveTo(int viewRow)
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    setCursor(viewRow);
    notifyCursor();
}

bool DataSet::locate(std::string_view fieldName, const Value& v, bool caseInsensitive)
{
    int f = fieldIndex(fieldName);
    if (f < 0)
        throw Error("Field '" + std::string(fieldName) + "' not found");
    // Searches the view from its top, not from the cursor, and reads the stored values. Comparing
    // isNull() on both sides keeps a null apart from a value whose text or order comes out equal.
    for (int r = 0; r < int(view_.size()); ++r) {
        Value x = decodeField(view_[size_t(r)], f);
        bool same = caseInsensitive ? (compareValues(x, v) == 0 && x.isNull() == v.isNull())
                                    : (x.asString() == v.asString() && x.isNull() == v.isNull());
        if (same) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

// ---- values

Value DataSet::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw Error("Field index out of range");
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_[size_t(field)];
    // Without a current row the field reads as null instead of throwing.
    int r = currentStorageRow();
    return r < 0 ? Value() : decodeField(r, field);
}

Value DataSet::value(std::string_view name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw Error("Field '" + std::string(name) + "' not found");
    return value(i);
}

std::string DataSet::trimmedText(std::string_view name) const
{
    return text::trim(value(name).asString());
}

void DataSet::setValue(int field, const Value& v)
{
    if (field < 0 || field >= fieldCount())
        throw Error("Field index out of range");
    if (state_ == State::Inactive)
        throw Error("Cannot perform this operation on a closed dataset");
    // Writing in Browse state opens an edit by itself, and on an empty view edit() starts a new
    // row. The value goes to buffer_ only; the stored row stays as it was until post().
    if (state_ == State::Browse)
        edit();
    const FieldDef& def = fields_[size_t(field)];
    Value c = coerce(v, def.type);
    if (c.type() == FieldType::Number)
        c = Value(c.asFloat());
    buffer_[size_t(field)] = std::move(c);
    notifyRecord(cursor_);
}

void DataSet::setValue(std::string_view name, const Value& v)
{
    int i = fieldIndex(name);
    if (i < 0)
        throw Error("Field '" + std::string(name) + "' not found");
    setValue(i, v);
}

// Positions outside the view or the fields give null here, where value() throws for a bad field.
// The row being edited shows its buffered values.
Value DataSet::valueAt(int viewRow, int field) const
{
    if (viewRow < 0 || viewRow >= int(view_.size()) || field < 0 || field >= fieldCount())
        return Value();
    if ((state_ == State::Edit || state_ == State::Insert) && viewRow == cursor_)
        return buffer_[size_t(field)];
    return decodeField(view_[size_t(viewRow)], field);
}

// The view returned points into the row's bytes or into tail_, so it lasts only until that row or
// the tail is replaced. A null and a value that is not a text both give an empty view.
std::string_view DataSet::textAt(int viewRow, int field) const
{
    if (viewRow < 0 || viewRow >= int(view_.size()) || field < 0 || field >= fieldCount())
        return {};
    const std::uint8_t* row = rows_[size_t(view_[size_t(viewRow)])].row.get();
    if (field >= heldFields(row)) {
        const std::string* t = size_t(field) < tail_.size() ? tail_[size_t(field)].textIf() : nullptr;
        return t ? std::string_view(*t) : std::string_view();
    }
    Span s = fieldSpan(row, field);
    if (s.n == 0 || s.p[0] != TText)
        return {};
    return std::string_view(reinterpret_cast<const char*>(s.p + 1), s.n - 1);
}

DataSet::Key DataSet::keyAt(int viewRow, int field) const
{
    if (viewRow < 0 || viewRow >= int(view_.size()) || field < 0 || field >= fieldCount())
        return {};
    if ((state_ == State::Edit || state_ == State::Insert) && viewRow == cursor_)
        return keyOfValue(buffer_[size_t(field)]);
    return keyOfStored(view_[size_t(viewRow)], field);
}

DataSet::Key DataSet::keyOfStored(int storageRow, int field) const
{
    const Slot& slot = rows_[size_t(storageRow)];
    const std::uint8_t* row = slot.row.get();
    if (field < heldFields(row))
        return keyOfSpan(fieldSpan(row, field));
    if (field == numbered_)
        return keyOfValue(Value(slot.number));
    return size_t(field) < tail_.size() ? keyOfValue(tail_[size_t(field)]) : Key();
}

// ---- sums

namespace {

double summandOf(const Value& v)
{
    try {
        return v.asFloat();   // null: 0
    } catch (const Error&) {
        return 0;   // a text that is no number
    }
}

}  // namespace

// A field's numbers are read once for each state of the rows; the columns
// asked for most recently are kept.
const std::vector<double>& DataSet::numbers(int field) const
{
    constexpr size_t kMostColumns = 8;
    auto it = std::find_if(numberColumns_.begin(), numberColumns_.end(),
                           [field](const NumberColumn& c) { return c.field == field; });
    if (it == numberColumns_.end()) {
        if (numberColumns_.size() == kMostColumns)
            numberColumns_.pop_back();
        // The version is set one behind on purpose, so that the check below finds the new column
        // out of date and fills it.
        numberColumns_.insert(numberColumns_.begin(), NumberColumn{field, rowsVersion_ - 1, {}});
    } else if (it != numberColumns_.begin()) {
        // Brings the column to the front and keeps the order of the rest, so the one at the back,
        // dropped when the list is full, is the one asked for longest ago.
        std::rotate(numberColumns_.begin(), it, it + 1);
    }
    NumberColumn& c = numberColumns_.front();
    // Values are kept by storage row, hidden rows included, so choosing other rows for the view
    // does not by itself force another reading.
    if (c.version != rowsVersion_ || c.values.size() != rows_.size()) {
        c.values.resize(rows_.size());
        for (size_t r = 0; r < rows_.size(); ++r) {
            const Key k = keyOfStored(int(r), field);
            switch (k.type) {
            case FieldType::Unknown: c.values[r] = 0; break;
            case FieldType::Boolean:
            case FieldType::Integer:
            case FieldType::Number: c.values[r] = k.number; break;
            default: c.values[r] = summandOf(decodeField(int(r), field));
            }
        }
        c.version = rowsVersion_;
    }
    // The reference leads into numberColumns_, whose elements move or go when another field is
    // asked for: use it before the next call.
    return c.values;
}

// Gives one total per field, in the order of fields. rows holds view positions; when it is null
// the first count rows of the view are added. Fields and rows out of range add nothing.
std::vector<double> DataSet::sums(const std::vector<int>& fields, const int* rows, size_t count) const
{
    std::vector<double> out(fields.size(), 0.0);
    const bool editing = state_ == State::Edit || state_ == State::Insert;
    const size_t n = view_.size();
    const int* view = view_.data();
    for (size_t k = 0; k < fields.size(); ++k) {
        const int field = fields[k];
        if (field < 0 || field >= fieldCount())
            continue;
        double sum = 0;
        if (field == numbered_) {
            // Running numbers change with the view, not with the rows: read in place.
            for (size_t i = 0; i < count; ++i) {
                const int v = rows ? rows[i] : int(i);
                // The cast turns a negative position into a huge one, so a single comparison
                // refuses both ends.
                if (size_t(v) < n)
                    sum += summandOf(valueAt(v, field));
            }
            out[k] = sum;
            continue;
        }
        const double* stored = numbers(field).data();
        // The row being edited counts with its buffered value, so totals follow the typing before
        // post().
        const double buffered = editing ? summandOf(buffer_[size_t(field)]) : 0;
        // When nothing is being edited this is n, which no v below n can equal, so the loop uses
        // the stored numbers throughout.
        const size_t current = editing ? size_t(cursor_) : n;
        for (size_t i = 0; i < count; ++i) {
            const size_t v = rows ? size_t(rows[i]) : i;
            if (v < n)
                sum += v == current ? buffered : stored[view[v]];
        }
        out[k] = sum;
    }
    return out;
}

// ---- editing

void DataSet::append()
{
    if (state_ == State::Inactive)
        throw Error("Cannot perform this operation on a closed dataset");
    if (state_ != State::Browse)
        post();
    buffer_.assign(fields_.size(), Value());
    // An empty row is stored at once so that the view has a place for it; post() replaces it and
    // cancel() takes it out again. insertAt_ remembers its storage index for both. It is shown
    // without asking the filter, which is consulted at post().
    rows_.push_back({encodeRow(buffer_)});
    rowsChanged();
    insertAt_ = int(rows_.size()) - 1;
    view_.push_back(insertAt_);
    setCursor(int(view_.size()) - 1);
    state_ = State::Insert;
    notifyChanged();
    notifyState();
}

void DataSet::insert()
{
    if (state_ == State::Inactive)
        throw Error("Cannot perform this operation on a closed dataset");
    if (state_ != State::Browse)
        post();
    // Storage and view positions differ under a filter and both are needed. With view_ {0, 3, 5}
    // and the cursor on 1 the row is stored at 3, the later entries shift to give {0, 4, 6}, and
    // the new one makes it {0, 3, 4, 6}.
    int storage = currentStorageRow();
    int viewPos = cursor_ < 0 ? 0 : cursor_;
    // With an empty view there is no row to insert before, so the new one goes behind all stored
    // rows, hidden ones included.
    if (storage < 0)
        storage = int(rows_.size());
    buffer_.assign(fields_.size(), Value());
    rows_.insert(rows_.begin() + storage, Slot{encodeRow(buffer_)});
    rowsChanged();
    for (int& r : view_)
        if (r >= storage)
            ++r;
    view_.insert(view_.begin() + viewPos, storage);
    insertAt_ = storage;
    setCursor(viewPos);
    state_ = State::Insert;
    notifyChanged();
    notifyState();
}

void DataSet::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (state_ == State::Inactive)
        throw Error("Cannot perform this operation on a closed dataset");
    int r = currentStorageRow();
    if (r < 0) {
        append();  // editing an empty set starts a new row, as the grids expect
        return;
    }
    // Takes in the tail values and running number of a shared row as well, so post() writes a
    // complete row of this set's own.
    buffer_ = decodeRow(r);
    state_ = State::Edit;
    notifyState();
}

void DataSet::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool inserting = state_ == State::Insert;
    int r = inserting ? insertAt_ : currentStorageRow();
    // beforePost() sees nulls as the old values of a new row, and the stored values of an edited
    // one.
    std::vector<Value> old = inserting ? std::vector<Value>(fields_.size()) : decodeRow(r);
    beforePost(old, buffer_, inserting);  // may throw: the edit stays open
    // A new encoding takes the slot and the old bytes are left alone, so another set sharing the
    // row keeps the values it had. It has to be stored before passes(), which reads the stored
    // row.
    rows_[size_t(r)].row = encodeRow(buffer_);
    rowsChanged();
    buffer_.clear();
    state_ = State::Browse;
    insertAt_ = -1;
    if (filterExpr_ && !passes(r)) {
        // The row no longer passes the filter and leaves the view. Keeping the position puts the
        // cursor on the row that followed, or on the last one.
        int keep = cursor_;
        rebuildView();
        setCursor(keep);
        notifyChanged();
    } else {
        notifyRecord(cursor_);
    }
    notifyState();
}

void DataSet::cancel()
{
    if (state_ == State::Insert) {
        int r = insertAt_;
        rows_.erase(rows_.begin() + r);
        rowsChanged();
        // Found by storage index, then the later indexes close the gap: taking 3 out of {0, 3, 4,
        // 6} gives {0, 3, 5}, as it stood before insert().
        view_.erase(std::find(view_.begin(), view_.end(), r));
        for (int& v : view_)
            if (v > r)
                --v;
        int keep = cursor_;
        state_ = State::Browse;
        insertAt_ = -1;
        buffer_.clear();
        setCursor(std::min(keep, int(view_.size()) - 1));
        notifyChanged();
        notifyState();
    } else if (state_ == State::Edit) {
        // The stored row was not touched by the edit, so dropping the buffer is enough.
        state_ = State::Browse;
        buffer_.clear();
        notifyRecord(cursor_);
        notifyState();
    }
}

void DataSet::remove()
{
    // A row not yet posted is simply withdrawn; beforeDelete() is not asked about it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    int r = currentStorageRow();
    if (r < 0)
        throw Error("Cannot perform this operation on an empty dataset");
    // Called before anything changes, so if it throws the row stays.
    beforeDelete(decodeRow(r));
    rows_.erase(rows_.begin() + r);
    rowsChanged();
    view_.erase(view_.begin() + cursor_);
    for (int& v : view_)
        if (v > r)
            --v;
    // The cursor lands on the row that followed the removed one, or on the new last row, or on -1
    // when none is left.
    setCursor(std::min(cursor_, int(view_.size()) - 1));
    notifyChanged();
}

// Lets the rows go but leaves the set open with its fields and filter. A pending edit is cancelled
// rather than posted, so beforePost() is not run for a row about to vanish.
void DataSet::emptyDataSet()
{
    if (state_ == State::Inactive)
        return;
    if (state_ != State::Browse)
        cancel();
    columns_.clear();
    releaseRows(0);
    unseen_ = false;
    arena_.reset();
    view_.clear();
    setCursor(-1);
    notifyChanged();
}

void DataSet::reserveRows(size_t n) { rows_.reserve(n); view_.reserve(n); }

// Meant for loading: values are stored without coercion to the field types, beforePost() is not
// called and observers are not told.
void DataSet::appendRow(const std::vector<Value>& values)
{
    if (int(values.size()) != fieldCount())
        throw Error("Row does not match the fields");
    rows_.push_back({encodeRow(values)});
    rowsChanged();
    int r = int(rows_.size()) - 1;
    // A row that fails the filter is stored all the same and can appear when the filter changes.
    if (!filterExpr_ || passes(r)) {
        view_.push_back(r);
        // The first visible row becomes current, which also clears eof_ and bof_.
        if (cursor_ < 0)
            setCursor(0);
    }
}

// Encodes straight from the engine's cells without building Values. Texts are copied into the row,
// so the engine may reuse its buffers afterwards.
void DataSet::appendCells(const Cell* cells, int count)
{
    if (count != fieldCount())
        throw Error("Row does not match the fields");
    rows_.push_back({encodeCells(StatementCells{cells}, count)});
    rowsChanged();
    int r = int(rows_.size()) - 1;
    if (!filterExpr_ || passes(r)) {
        view_.push_back(r);
        if (cursor_ < 0)
            setCursor(0);
    }
}

void DataSet::retypeLoadedFields(const std::vector<FieldDef>& fields)
{
    if (int(fields.size()) != fieldCount())
        throw Error("Fields do not match the set");
    rowsChanged();
    for (int f = 0; f < fieldCount(); ++f) {
        const FieldType from = fields_[size_t(f)].type;
        const FieldType to = fields[size_t(f)].type;
        fields_[size_t(f)].type = to;
        // Only a change into Number rewrites cells; for the others the new definition is all that
        // changes.
        if (to != FieldType::Number || from == FieldType::Number)
            continue;
        for (Slot& slot : rows_) {
            std::uint8_t* row = slot.row.data();
            // This row gets the field from tail_ or the running number, so it has no bytes to
            // rewrite.
            if (f >= heldFields(row))
                continue;
            // An integer cell and a number cell take the same bytes.
            const Span s = fieldSpan(row, f);
            if (s.n != 0 && s.p[0] == TInt) {
                std::uint8_t* p = row + (s.p - row);  // the span's bytes, writable
                const double d = double(readRaw<std::int64_t>(p + 1));
                p[0] = TNum;
                writeRaw(p + 1, d);
            }
        }
    }
    notifyChanged();
}

// Shared rows are read by position, so the source's fields must match this set's leading fields in
// type; names do not matter. (Integer, Text) fits into (Integer, Text, Number). A source with a
// tail of its own is refused, since its rows lack values that are kept outside them.
bool DataSet::compatibleWith(const DataSet& source) const
{
    if (source.fieldCount() > fieldCount())
        return false;
    for (int i = 0; i < source.fieldCount(); ++i)
        if (source.fields_[size_t(i)].type != fields_[size_t(i)].type)
            return false;
    return source.tail_.empty();
}

// Appends the rows the source shows, in its view order, sharing their bytes where possible and
// encoding new ones where not. tail gives values by field index, and numbered names the field that
// receives the running number, negative for none.
void DataSet::appendRowsOf(const DataSet& source, const std::vector<Value>& tail, int numbered,
                           std::int64_t firstNumber)
{
    if (state_ == State::Inactive)
        throw Error("Cannot perform this operation on a closed dataset");
    if (&source == this)
        throw Error("A data set cannot take its own rows");
    if (source.fieldCount() > fieldCount())
        throw Error("Field index out of range");
    if (state_ != State::Browse)
        post();
    const int n = fieldCount();
    const int from = source.fieldCount();
    std::vector<Value> typedTail(static_cast<size_t>(n));
    // A tail value that is not null, or the number, among the source's fields
    // replaces the source's value there: those rows are copied, not shared.
    bool overrides = numbered >= 0 && numbered < from;
    for (int i = 0; i < n && size_t(i) < tail.size(); ++i) {
        // Fields beyond the end of tail stay null. Coercing first makes the tail comparable with
        // the one set for rows shared earlier.
        typedTail[size_t(i)] = coerce(tail[size_t(i)], fields_[size_t(i)].type);
        overrides = overrides || (i < from && !tail[size_t(i)].isNull());
    }
    // Rows shared earlier must read their missing fields the same way.
    const bool share = !overrides && compatibleWith(source)
                       && (tail_.empty() || (tail_ == typedTail && numbered_ == numbered));
    // The source row being edited is copied even when the others are shared, because its current
    // values are in the buffer and not in the stored bytes.
    const bool sourceEditing = source.state_ == State::Edit || source.state_ == State::Insert;
    rows_.reserve(rows_.size() + source.view_.size());
    rowsChanged();
    std::int64_t number = firstNumber;
    if (share) {
        // Set before the loop, because passes() reads the missing fields of shared rows through
        // them. Copied rows hold all their fields and do not need them.
        tail_ = typedTail;
        numbered_ = numbered;
    }
    std::vector<Value> values;
    RowRuns shared;
    // The number advances with each source row, including rows this set's filter then hides:
    // starting from 1, three rows get 1, 2 and 3 even if the second is not shown.
    for (int v = 0; v < int(source.view_.size()); ++v, ++number) {
        const int storage = source.view_[size_t(v)];
        if (share && !(sourceEditing && v == source.cursor_)) {
            rows_.push_back({shared.share(source.rows_[size_t(storage)].row), number});
        } else {
            // Starts from the tail, lets the source fill the fields the tail leaves null, and
            // writes the number last, so it wins over both.
            values = typedTail;
            for (int i = 0; i < from && i < n; ++i)
                if (typedTail[size_t(i)].isNull())
                    values[size_t(i)] = coerce(source.valueAt(v, i), fields_[size_t(i)].type);
            if (numbered >= 0 && numbered < n)
                values[size_t(numbered)] = coerce(Value(number), fields_[size_t(numbered)].type);
            rows_.push_back({encodeRow(values), number});
        }
        const int r = int(rows_.size()) - 1;
        if (!filterExpr_ || passes(r))
            view_.push_back(r);
    }
    setCursor(0);
    notifyChanged();
}

// Makes this set mirror the source's rows and view by sharing them. Returning false means nothing
// was changed, so the caller can fall back on another way. Hidden source rows are shared too,
// which lets a later change of the source's filter cost little more than copying the view.
bool DataSet::followViewOf(const DataSet& source, const std::vector<Value>& tail, int numbered,
                           std::int64_t firstNumber)
{
    const int from = source.fieldCount();
    // A filter of this set's own would clash with a view taken over from the source, and an edited
    // source row has values its stored bytes do not show.
    if (state_ == State::Inactive || &source == this || filtered_ || source.state_ == State::Edit
        || source.state_ == State::Insert || !compatibleWith(source) || (numbered >= 0 && numbered < from))
        return false;
    std::vector<Value> typedTail(fields_.size());
    for (size_t i = 0; i < typedTail.size() && i < tail.size(); ++i) {
        if (int(i) < from && !tail[i].isNull())
            return false;
        typedTail[i] = coerce(tail[i], fields_[i].type);
    }
    // An edit still open in this set is dropped without being posted.
    buffer_.clear();
    insertAt_ = -1;
    state_ = State::Browse;
    columns_.clear();
    // The rows' state changes only where this set's rows differ from the
    // source's: following a new filter of the source keeps the numbers read.
    bool changed = tail_ != typedTail || numbered_ != numbered;
    const size_t n = source.rows_.size();
    releaseRows(n);
    rows_.reserve(n);
    {
        RowRuns shared, released;
        // Slots that already refer to the source's row are left alone. If the source lost storage
        // row 2 of 5, slots 0 and 1 stay and those from 2 on are replaced.
        for (size_t r = 0; r < rows_.size(); ++r)
            if (!rows_[r].row.sameAs(source.rows_[r].row)) {
                released.release(rows_[r].row);
                rows_[r].row = shared.share(source.rows_[r].row);
                changed = true;
            }
        for (size_t r = rows_.size(); r < n; ++r) {
            rows_.push_back({shared.share(source.rows_[r].row), 0});
            changed = true;
        }
    }
    if (changed)
        rowsChanged();
    tail_ = std::move(typedTail);
    numbered_ = numbered;
    view_ = source.view_;
    // Numbers follow the view: with view_ {0, 3, 5} and firstNumber 1, slots 0, 3 and 5 get 1, 2
    // and 3. Hidden slots are not numbered.
    for (size_t v = 0; v < view_.size(); ++v)
        rows_[size_t(view_[v])].number = firstNumber + std::int64_t(v);
    // Remembers that some rows are hidden by the source's choice; rebuildView() drops these before
    // it starts from all stored rows, or they would come back.
    unseen_ = view_.size() != rows_.size();
    setCursor(0);
    notifyChanged();
    return true;
}

// Rows held outside the view are let go before a filter of this set
// chooses among its rows.
void DataSet::dropUnseenRows()
{
    if (!unseen_)
        return;
    std::vector<Slot, BulkAllocator<Slot>> seen;
    seen.reserve(view_.size());
    // Rows move over in view order, so afterwards storage and view positions agree and view_
    // counts up from 0.
    for (int r : view_)
        seen.push_back(std::move(rows_[size_t(r)]));
    rows_ = std::move(seen);
    rowsChanged();
    for (size_t v = 0; v < view_.size(); ++v)
        view_[v] = int(v);
    unseen_ = false;
}

// ---- filter

// A text field of a stored row, the tail's for a shared row without it.
bool DataSet::storedText(int storageRow, int field, std::string_view& out) const
{
    const std::uint8_t* row = rows_[size_t(storageRow)].row.get();
    if (field >= heldFields(row)) {
        const std::string* t = size_t(field) < tail_.size() ? tail_[size_t(field)].textIf() : nullptr;
        // The running number is no text, whatever tail_ holds at that index. On false, out is left
        // untouched.
        if (!t || field == numbered_)
            return false;
        out = *t;
        return true;
    }
    Span s = fieldSpan(row, field);
    if (s.n == 0 || s.p[0] != TText)
        return false;
    out = std::string_view(reinterpret_cast<const char*>(s.p + 1), s.n - 1);
    return true;
}

// Shows one storage row to the filter. It reads stored bytes and never the edit buffer, so a row
// has to be encoded before passes() can judge it.
class DataSet::RowReader : public FieldReader {
public:
    RowReader(const DataSet& ds, int storageRow) : ds_(ds), storage_(storageRow) {}
    Value value(int field) const override { return ds_.decodeField(storage_, field); }
    bool text(int field, std::string_view& out) const override { return ds_.storedText(storage_, field, out); }

private:
    const DataSet& ds_;
    int storage_;
};

// Stored rows for a filter's pass over them: texts come from the fields'
// columns (`columns`, by field) where they hold the row as it is now, and
// are stored there where not.
class DataSet::ViewReader : public RowsReader {
public:
    ViewReader(const DataSet& ds, TextColumn* const* columns) : ds_(ds), columns_(columns) {}
    Value value(int row, int field) const override { return ds_.decodeField(row, field); }
    void texts(int field, const int* rows, size_t n, std::string_view* out, bool* isText) const override
    {
        TextColumn* c = columns_ ? columns_[field] : nullptr;
        if (!c) {
            for (size_t i = 0; i < n; ++i)
                isText[i] = ds_.storedText(rows[i], field, out[i]);
            return;
        }
        // Rows lie apart in memory: ask for the ones ahead that the column
        // does not hold while reading this one. A text stored may move the
        // column's texts: then those found are found again.
        constexpr size_t kAhead = 8;
        // Remembered to notice, after the loop, whether storing texts has moved them: views handed
        // out earlier would then point to the old place.
        const char* texts = c->texts();
        bool stored = false;
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) {
                const int ahead = rows[i + kAhead];
                const std::uint8_t* p = ds_.rows_[size_t(ahead)].row.get();
                // Only a hint to load the row early; it does not change the result.
                if (!c->holds(size_t(ahead), p))
                    __builtin_prefetch(p);
            }
            const RowRef& row = ds_.rows_[size_t(rows[i])].row;
            // The row's address is passed along so that the column can tell an entry for the
            // present row from one for a row since replaced.
            switch (c->find(size_t(rows[i]), row.get(), out[i])) {
            case TextColumn::Found::Text: isText[i] = true; continue;
            case TextColumn::Found::NotText: isText[i] = false; continue;
            case TextColumn::Found::Stale: break;
            }
            isText[i] = ds_.storedText(rows[i], field, out[i]);
            // A null pointer records that the field holds no text, so that answer is kept as well.
            c->store(size_t(rows[i]), row, isText[i] ? &out[i] : nullptr);
            stored = true;
        }
        if (stored && c->texts() != texts)
            for (size_t i = 0; i < n; ++i)
                if (isText[i])
                    c->find(size_t(rows[i]), ds_.rows_[size_t(rows[i])].row.get(), out[i]);
    }

private:
    const DataSet& ds_;
    TextColumn* const* columns_;
};

bool DataSet::passes(int storageRow) const
{
    if (!filterExpr_)
        return true;
    return filterExpr_->matches(RowReader(*this, storageRow));
}

void DataSet::rebuildView()
{
    dropUnseenRows();
    view_.resize(rows_.size());
    // Starts from all stored rows in storage order, which select() then narrows down in place.
    std::iota(view_.begin(), view_.end(), 0);
    if (!filterExpr_)
        return;
    // The reader keeps a bare pointer into this vector, so it has to live until select() returns.
    const std::vector<TextColumn*> byField = columnsFor(filterExpr_->textFields());
    filterExpr_->select(ViewReader(*this, byField.empty() ? nullptr : byField.data()), view_);
}

// The text fields a filter reads get a column each, up to a few; the
// column searched longest ago is let go first.
std::vector<TextColumn*> DataSet::columnsFor(const std::vector<int>& fields)
{
    constexpr size_t kMostColumns = 4;
    std::vector<TextColumn*> byField;
    size_t used = 0;
    for (int f : fields) {
        // Text fields beyond the limit get no column and are read from the rows directly, which is
        // slower but gives the same answer.
        if (used == kMostColumns || fields_[size_t(f)].type != FieldType::Text)
            continue;
        auto it = std::find_if(columns_.begin(), columns_.end(), [f](const auto& c) { return c->field() == f; });
        // A column already there is taken out and put back in front, keeping what it has stored,
        // so columns_ runs from the latest used to the oldest.
        std::unique_ptr<TextColumn> c = it == columns_.end() ? std::make_unique<TextColumn>(f) : std::move(*it);
        if (it != columns_.end())
            columns_.erase(it);
        c->prepare(rows_.size());
        if (byField.empty())
            byField.resize(fields_.size());
        byField[size_t(f)] = c.get();
        columns_.insert(columns_.begin(), std::move(c));
        ++used;
    }
    // Drops from the back. The columns handed out in byField were put in front and number at most
    // four, so their pointers stay good.
    if (columns_.size() > kMostColumns)
        columns_.resize(kMostColumns);
    return byField;
}

void DataSet::setFilter(std::string text)
{
    std::unique_ptr<FilterExpression> expr;
    // Parsed before anything is assigned, so a text that does not parse throws and leaves the old
    // filter working. While filtering is off the text is only kept, and setFiltered() parses it
    // later.
    if (filtered_ && isActive() && !text::trim(text).empty())
        expr = FilterExpression::parse(text, [this](std::string_view n) { return fieldIndex(n); });
    filterText_ = std::move(text);
    if (filtered_) {
        if (state_ != State::Browse && state_ != State::Inactive)
            post();
        filterExpr_ = std::move(expr);
        rebuildView();
        setCursor(0);
        notifyChanged();
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // Parsed before filtered_ changes, so a failure leaves the switch as it was. Turning the
    // filter off leaves expr null, and the rebuilt view then shows all rows.
    std::unique_ptr<FilterExpression> expr;
    if (on && isActive() && !text::trim(filterText_).empty())
        expr = FilterExpression::parse(filterText_, [this](std::string_view n) { return fieldIndex(n); });
    filtered_ = on;
    filterExpr_ = std::move(expr);
    rebuildView();
    setCursor(0);
    notifyChanged();
}

// ---- observers

void DataSet::enableControls()
{
    // Calls nest: only the one that brings the count to 0 notifies, with one change standing for
    // all that were held back. A call without a matching disable does nothing.
    if (disabled_ > 0 && --disabled_ == 0)
        notifyChanged();
}

void DataSet::addObserver(DataSetObserver* o)
{
    // Adding an observer twice has no effect, so one removal is enough. The pointers are not
    // owned.
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void DataSet::removeObserver(DataSetObserver* o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void DataSet::notifyChanged()
{
    if (disabled_ > 0)
        return;
    for (auto* o : std::vector<DataSetObserver*>(observers_))
        o->dataSetChanged(*this);
}

void DataSet::notifyRecord(int viewRow)
{
    if (disabled_ > 0)
        return;
    for (auto* o : std::vector<DataSetObserver*>(observers_))
        o->recordChanged(*this, viewRow);
}

void DataSet::notifyCursor()
{
    if (disabled_ > 0)
        return;
    for (auto* o : std::vector<DataSetObserver*>(observers_))
        o->cursorMoved(*this);
}

void DataSet::notifyState()
{
    if (disabled_ > 0)
        return;
    for (auto* o : std::vector<DataSetObserver*>(observers_))
        o->stateChanged(*this);
}

// ---- copying a query result

void copyRows(DataSet& query, DataSet& target, const std::vector<std::pair<std::string_view, Value>>& fixed,
              std::string_view numbered)
{
    // An empty query leaves the target as it is, its filter included.
    if (query.isEmpty())
        return;
    query.first();
    std::vector<Value> tail(static_cast<size_t>(target.fieldCount()));
    // Unknown field names throw here, before the target has been touched.
    for (const auto& [name, value] : fixed)
        tail[size_t(target.fieldByName(name).index())] = value;
    const int number = target.fieldByName(numbered).index();
    target.disableControls();
    try {
        // Turned off and left off, so that the appended rows all show.
        target.setFiltered(false);
        target.appendRowsOf(query, tail, number);
    } catch (...) {
        target.enableControls();
        throw;
    }
    // Leaves the query with eof_ raised, as if its rows had been read one by one in a loop.
    query.last();
    query.next();
    if (!target.isEmpty())
        target.first();
    target.enableControls();
}

}  // namespace data
