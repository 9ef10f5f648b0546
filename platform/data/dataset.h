// Rows in memory with a cursor: the client data set of the forms, and the
// base of the query that reads from the database.
#pragma once

#include "rowstore.h"
#include "value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class FilterExpression;
class DataSet;
class TextColumn;

struct FieldDef {
    FieldDef() = default;
    FieldDef(std::string n, FieldType t = FieldType::Text, int sz = 0) : name(std::move(n)), type(t), size(sz) {}

    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;            // text size, 0 for other types
    bool readOnly = false;
    std::string origin;      // column of the base table, empty for expressions
};

// Receives changes of a data set; grid views and data-aware controls use it.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetChanged(DataSet&) {}        // rows or fields replaced wholesale
    virtual void recordChanged(DataSet&, int) {}    // one row's values (view position)
    virtual void cursorMoved(DataSet&) {}
    virtual void stateChanged(DataSet&) {}
    virtual void dataSetDestroyed(DataSet&) {}     // the set is going: forget it
};

// A field of the current row, as `FieldByName` gives it.
class Field {
public:
    Field(DataSet& ds, int index) : ds_(&ds), index_(index) {}
    const std::string& name() const;
    FieldType type() const;
    int index() const { return index_; }
    Value value() const;
    bool isNull() const { return value().isNull(); }
    std::string asString() const { return value().asString(); }
    std::int64_t asInteger() const { return value().asInteger(); }
    double asFloat() const { return value().asFloat(); }
    bool asBoolean() const { return value().asBoolean(); }
    DateTime asDateTime() const { return value().asDateTime(); }
    void setValue(const Value& v);
    void clear() { setValue(Value()); }
    Field& operator=(const Value& v) { setValue(v); return *this; }

private:
    DataSet* ds_;
    int index_;
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // ---- structure
    // Defines the fields and opens the set empty. Repeated names follow the
    // rule of joined queries: the first keeps the name, later ones get "_1", "_2"...
    void setFields(std::vector<FieldDef> defs);
    void addFieldDef(FieldDef def);     // before createDataSet()
    void clearFieldDefs();
    void createDataSet();               // opens with the defined fields and no rows
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& fieldDef(int i) const { return fields_.at(size_t(i)); }
    const std::vector<FieldDef>& fieldDefs() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // case-insensitive, -1 when missing
    Field fieldByName(std::string_view name);     // throws Error "Field 'x' not found"
    Field field(int i) { return Field(*this, i); }
    Field operator[](std::string_view name) { return fieldByName(name); }

    // ---- state
    State state() const { return state_; }
    bool isActive() const { return state_ != State::Inactive; }
    virtual void close();
    bool isEmpty() const { return view_.empty(); }
    int recordCount() const { return int(view_.size()); }  // rows passing the filter
    int totalCount() const { return int(rows_.size()); }

    // ---- cursor (over the rows that pass the filter)
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return cursor_; }           // 0-based position in the view, -1 when empty
    void moveTo(int viewRow);
    bool locate(std::string_view fieldName, const Value& v, bool caseInsensitive = true);

    // ---- values of the current row (the edit buffer while editing)
    Value value(int field) const;
    Value value(std::string_view name) const;
    // The field's value as text without leading and trailing blanks.
    std::string trimmedText(std::string_view name) const;
    void setValue(int field, const Value& v);      // starts Edit in Browse state
    void setValue(std::string_view name, const Value& v);
    // Values of any row of the view without moving the cursor.
    Value valueAt(int viewRow, int field) const;
    std::string_view textAt(int viewRow, int field) const;  // text fields only, else empty
    // The value's kind and, without copying, its text or number; valid until
    // the row changes. Texts come with trailing blanks and controls removed.
    struct Key {
        FieldType type = FieldType::Unknown;   // Unknown: null
        double number = 0;                      // Boolean, Integer, Number
        std::int64_t msecs = 0;                 // DateTime
        std::string_view text;                  // Text
    };
    Key keyAt(int viewRow, int field) const;
    // The sums of the fields over view rows, each added up in the rows'
    // order: numbers as they are, dates as days, texts that read as
    // numbers; nulls and other texts add nothing, as does field -1. `rows`
    // lists view rows; null: the first `count`. The edit buffer counts for
    // the current row. A field's numbers are read from the rows once and
    // kept until the rows change.
    std::vector<double> sums(const std::vector<int>& fields, const int* rows, size_t count) const;

    // ---- editing
    void append();          // new row at the end, state Insert
    void insert();          // new row before the current one, state Insert
    void edit();
    void post();
    void cancel();
    void remove();          // deletes the current row
    void emptyDataSet();    // removes every row

    // ---- filter (never queries the database)
    void setFilter(std::string text);   // throws Error when the text does not parse
    const std::string& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // ---- observers and control updates
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }
    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);

    // Rows by storage index, for bulk loading.
    void reserveRows(size_t n);
    void appendRow(const std::vector<Value>& values);  // no state change, no notification
    // A row of the statement being read, encoded straight from its cells.
    struct Cell {
        FieldType type = FieldType::Unknown;   // Unknown: null
        std::int64_t integer = 0;               // Boolean, Integer; DateTime: msecs
        double number = 0;                      // Number
        std::string_view text;                  // Text
    };
    void appendCells(const Cell* cells, int count);     // count == fieldCount()
    // Right after loading a statement's rows: the fields take the types of
    // all the values; the integers of a field that became a number field
    // become numbers. The rows must be this set's own (none shared yet).
    void retypeLoadedFields(const std::vector<FieldDef>& fields);

    // Appends the rows of the source's view, in its order, sharing their
    // storage: a row is copied only when it is edited or removed here. This
    // set's first fields must be the source's (same count and order; types
    // that differ are converted row by row instead). The fields after them
    // take `tail` (by field index; missing ones are null), and the field
    // `numbered` (-1: none) the running number from `firstNumber`. Filtering
    // stays as it is; the cursor goes to the first row; controls are told.
    void appendRowsOf(const DataSet& source, const std::vector<Value>& tail, int numbered = -1,
                      std::int64_t firstNumber = 1);

    // Makes this set's rows the source's rows, shared in place, and shows
    // those the source's view shows, in its order: the state appendRowsOf
    // leaves in an emptied set, except that rows the source's view leaves
    // out stay held here, unseen. Only rows that differ from the source's
    // are touched (those edited or removed here), so following a source's
    // new filter reads no row. An open edit is dropped, the cursor goes to
    // the first row, controls are told. False, with nothing done, unless
    // this set's first fields are the source's, `tail` leaves them null,
    // `numbered` lies after them, this set is unfiltered and the source
    // is not editing.
    bool followViewOf(const DataSet& source, const std::vector<Value>& tail, int numbered,
                      std::int64_t firstNumber = 1);

protected:
    // A query writes the row to the database here; throwing keeps the edit.
    virtual void beforePost(const std::vector<Value>& /*oldValues*/, std::vector<Value>& /*newValues*/,
                            bool /*inserting*/) {}
    virtual void beforeDelete(const std::vector<Value>& /*values*/) {}
    void notifyChanged();

private:
    struct Slot {
        RowRef row;
        std::int64_t number = 0;   // running number of a shared row
    };
    class RowReader;
    class ViewReader;
    // A field's numbers as sums() adds them, by storage row, as of a state of the rows.
    struct NumberColumn {
        int field = -1;
        std::uint64_t version = 0;
        std::vector<double> values;
    };

    std::vector<Value> decodeRow(int storageRow) const;
    Value decodeField(int storageRow, int field) const;
    Key keyOfStored(int storageRow, int field) const;
    bool storedText(int storageRow, int field, std::string_view& out) const;
    const std::vector<double>& numbers(int field) const;
    // Any change of the rows' values, number or storage order.
    void rowsChanged() { ++rowsVersion_; }
    RowRef encodeRow(const std::vector<Value>& values);
    template <typename Cells> RowRef encodeCells(const Cells& cells, int n);
    bool compatibleWith(const DataSet& source) const;
    void dropUnseenRows();
    void releaseRows(size_t from);
    void clearRows();   // rows, the shared rows' tail fields, the view and the edit buffer
    void rebuildView();
    std::vector<TextColumn*> columnsFor(const std::vector<int>& fields);
    bool passes(int storageRow) const;
    void setCursor(int viewRow);
    void notifyRecord(int viewRow);
    void notifyCursor();
    void notifyState();
    int currentStorageRow() const;

    std::vector<FieldDef> fields_;
    RowArena arena_;              // where this set encodes its rows
    std::vector<Slot, BulkAllocator<Slot>> rows_;   // by storage index; a row may be shared with other sets
    std::vector<Value> tail_;     // fields a shared row does not hold
    int numbered_ = -1;           // the field of a shared row's running number
    std::uint64_t rowsVersion_ = 0;
    mutable std::vector<NumberColumn> numberColumns_;   // latest first
    std::vector<int> view_;
    bool unseen_ = false;         // rows held outside the view that no filter of this set hides
    int cursor_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    std::vector<Value> buffer_;   // edit buffer in Edit and Insert state
    int insertAt_ = -1;           // storage index of the row being inserted
    std::string filterText_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;
    std::vector<std::unique_ptr<TextColumn>> columns_;  // texts the filter searched, latest first
    int disabled_ = 0;
    std::vector<DataSetObserver*> observers_;
};

// Appends the rows of a query's view to a client data set, as the forms copy
// a query result: nothing when the query is empty; otherwise the target's
// filtering is switched off, the fields named in `fixed` take their value and
// the field `numbered` the running number from 1, the rows are shared (see
// appendRowsOf), the query is left at its end and the target on its first
// row, and the target's controls are told once. Throws Error "Field 'x' not
// found" when the target lacks a named field.
void copyRows(DataSet& query, DataSet& target, const std::vector<std::pair<std::string_view, Value>>& fixed,
              std::string_view numbered);

}  // namespace data
