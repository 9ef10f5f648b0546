// Rows in memory with a cursor: the client data set of the forms, and the
// base of the query that reads from the database.
#pragma once

#include "value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class FilterExpression;
class DataSet;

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
    void setValue(int field, const Value& v);      // starts Edit in Browse state
    void setValue(std::string_view name, const Value& v);
    // Values of any row of the view without moving the cursor.
    Value valueAt(int viewRow, int field) const;
    std::string_view textAt(int viewRow, int field) const;  // text fields only, else empty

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

protected:
    // A query writes the row to the database here; throwing keeps the edit.
    virtual void beforePost(const std::vector<Value>& /*oldValues*/, std::vector<Value>& /*newValues*/,
                            bool /*inserting*/) {}
    virtual void beforeDelete(const std::vector<Value>& /*values*/) {}
    void notifyChanged();

private:
    struct Row;
    using RowPtr = std::unique_ptr<std::uint8_t[]>;

    std::vector<Value> decodeRow(int storageRow) const;
    Value decodeField(int storageRow, int field) const;
    RowPtr encodeRow(const std::vector<Value>& values) const;
    void rebuildView();
    bool passes(int storageRow) const;
    void setCursor(int viewRow);
    void notifyRecord(int viewRow);
    void notifyCursor();
    void notifyState();
    int currentStorageRow() const;

    std::vector<FieldDef> fields_;
    std::vector<RowPtr> rows_;
    std::vector<int> view_;
    int cursor_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    std::vector<Value> buffer_;   // edit buffer in Edit and Insert state
    int insertAt_ = -1;           // storage index of the row being inserted
    std::string filterText_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;
    int disabled_ = 0;
    std::vector<DataSetObserver*> observers_;
};

}  // namespace data
