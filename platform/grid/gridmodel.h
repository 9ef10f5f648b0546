// The item model behind a grid view: the data set's rows, sorted and grouped
// into group rows and group footers. Internal to the grid library.
#pragma once

#include "gridview.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace grid {

class GridViewPrivate;

// Data rows (positions in the data set's view) in their order: a list, or
// the view's first so many rows.
class Rows {
public:
    Rows(const std::vector<int>& list) : list_(list.data()), size_(list.size()) {}
    static Rows first(size_t n) { return Rows(nullptr, n); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](size_t i) const { return list_ ? list_[i] : int(i); }
    const int* list() const { return list_; }   // null: the first size() rows

private:
    Rows(const int* list, size_t n) : list_(list), size_(n) {}
    const int* list_;
    size_t size_;
};

class GridModel : public QAbstractItemModel, public data::DataSetObserver {
public:
    // A grouping level's node; the root holds the top level.
    struct Node {
        Node* parent = nullptr;
        int level = -1;              // -1 for the root
        int rowInParent = 0;
        data::Value key;
        std::vector<std::unique_ptr<Node>> groups;
        std::vector<int> all;        // every data row below, in order; without groups the rows directly below
        int firstRows = -1;          // an unsorted flat root keeps no list: its rows are the view's first so many
        bool sorted = false;         // root: rows sorted by keys (else in the data set's order)
        mutable int cacheGen = -1;   // group row text cache
        mutable QString text;

        size_t size() const { return firstRows >= 0 ? size_t(firstRows) : all.size(); }   // of all
        int row(size_t i) const { return firstRows >= 0 ? int(i) : all[i]; }               // all[i]
        Rows rows() const { return firstRows >= 0 ? Rows::first(size_t(firstRows)) : Rows(all); }
    };

    explicit GridModel(GridViewPrivate* d);
    ~GridModel() override;

    void setDataSet(data::DataSet* ds);
    void rebuild();                          // rows regrouped and resorted, a model reset
    void reshape();                          // the same, when a changed row moves or changes group
    void invalidateSummaries() { ++generation_; }
    int generation() const { return generation_; }   // changes whenever rows or summaries may have

    RowKind kind(const QModelIndex& index) const;
    int dataRow(const QModelIndex& index) const;      // -1 for group rows and footers
    const Node* groupNode(const QModelIndex& index) const;   // group row: its group; footer: the group it closes
    QModelIndex indexOfRow(int row, int column) const;
    const Node& root() const { return *root_; }
    int indentColumn() const;
    int fieldIndex(int logicalColumn) const;
    int fieldIndex(const Column* column) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // data::DataSetObserver
    void dataSetChanged(data::DataSet&) override;
    void recordChanged(data::DataSet&, int row) override;
    void cursorMoved(data::DataSet&) override;
    void stateChanged(data::DataSet&) override;
    void dataSetDestroyed(data::DataSet&) override;

private:
    std::unique_ptr<Node> buildTree() const;
    void install(std::unique_ptr<Node> root);
    bool keepsRows() const;
    static bool sameShape(const Node& a, const Node& b);
    Node* nodeOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
    }
    Node* childNode(const QModelIndex& parent) const;
    int childCount(const Node* node) const;
    bool hasFooter(const Node* node) const;
    QVariant dataRowData(int row, int column, int role) const;
    QVariant footerData(const Node* node, int column, int role) const;

    GridViewPrivate* d_;
    data::DataSet* ds_ = nullptr;
    std::unique_ptr<Node> root_;
    std::vector<std::pair<Node*, int>> where_;   // grouped: data row -> node and row within it
    std::vector<int> position_;                  // ungrouped and sorted: data row -> row of the root
    std::vector<int> fields_;                    // field index per logical column
    int topRows_ = 0;                            // rows of the root
    int generation_ = 0;
};

}  // namespace grid

namespace grid {

bool isChecked(const data::Value& v);                       // null and unreadable values: unticked
std::string editText(const Column& c, const data::Value& v);  // the text an editor starts with
QString displayValue(const Column& c, const data::Value& v);  // the text a cell shows

}  // namespace grid
