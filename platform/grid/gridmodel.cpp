/*
 * Presents a data set to the tree view as rows, nested under group rows where columns are grouped.
 * buildTree sorts the row numbers and splits them into nodes, install makes the result current
 * with its look-up tables, and each index carries a pointer to the node that contains it. Data set
 * notifications come in at the end of the chain: a changed record repaints its row and may ask for
 * a reshape, while larger changes lead to rebuild. Cell values are read from the data set when
 * asked for, and edits go out through the view. A generation counter tells cached group texts when
 * they are out of date.
 */
#include "gridmodel.h"

#include "gridrows.h"
#include "gridview_p.h"

#include "format.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <type_traits>

namespace grid {

namespace {

const QColor kGroupBackground(234, 234, 234);
const QColor kFooterBackground(244, 244, 240);

bool isNumeric(data::FieldType t) { return t == data::FieldType::Number || t == data::FieldType::Integer; }

// Lies outside -1, 0 and 1, so it cannot be taken for the outcome of a comparison.
constexpr int kMixed = 2;

}  // namespace

// root_ holds an empty node from the start, so the model can be queried before the first rebuild.
GridModel::GridModel(GridViewPrivate* d) : QAbstractItemModel(d->q), d_(d), root_(std::make_unique<Node>()) {}

GridModel::~GridModel()
{
    // The data set holds this model as an observer and may outlive it.
    if (ds_)
        ds_->removeObserver(this);
}

void GridModel::setDataSet(data::DataSet* ds)
{
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
    rebuild();
}

// Gives -1 for the indent column, for a column whose field the data set lacks, and while no active
// data set is there. The answer comes from fields_, which is as old as the last rebuild.
int GridModel::fieldIndex(int logicalColumn) const
{
    return logicalColumn >= 0 && logicalColumn < int(fields_.size()) ? fields_[size_t(logicalColumn)] : -1;
}

int GridModel::fieldIndex(const Column* column) const
{
    return fieldIndex(d_->q->modelColumn(column));
}

// ---- structure

namespace {

// A sort key read once per rebuild, in sixteen bytes: its kind, and a
// number whose order is the key's order within the kind (a number's bits, a
// date's milliseconds, a text's first eight bytes with letters lowered).
// Texts are copied side by side, lowered, so that two texts whose first
// eight bytes agree compare as bytes.
enum class KeyKind : std::uint32_t { Null, Number, Text, Date };

struct SortKey {
    std::uint64_t order = 0;
    std::uint32_t at = 0;      // a text's place among the lowered texts
    std::uint32_t size = 0;    // and its length
    KeyKind kind = KeyKind::Null;
};

// Maps doubles to unsigned integers in the same order. Positives get the top bit set and so lie
// above the negatives; negatives are inverted so that a greater magnitude comes lower. -2 becomes
// 0x3FFF..., -1 becomes 0x400F... and 1 becomes 0xBFF0....
std::uint64_t numberOrder(double d)
{
    if (d == 0)
        d = 0;   // -0 sorts as 0
    const auto bits = std::bit_cast<std::uint64_t>(d);
    return bits & (1ull << 63) ? ~bits : bits | (1ull << 63);
}

// The first byte goes into the highest place and short texts are filled with zeros, so comparing
// the numbers compares the bytes: "ab" gives 0x6162000000000000, below "abc".
std::uint64_t prefixOf(std::string_view s)
{
    std::uint64_t p = 0;
    for (size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return p;
}

// The order of two keys; kMixed when their kinds differ and the values must decide.
inline int compareSortKeys(const SortKey& x, const SortKey& y, const char* texts)
{
    if (x.kind == y.kind) {
        if (x.order != y.order)
            return x.order < y.order ? -1 : 1;
        // For the other kinds equal order numbers mean equal keys; for texts they only mean that
        // the first eight bytes agree.
        if (x.kind != KeyKind::Text)
            return 0;
        const int c = std::string_view(texts + x.at, x.size).compare(std::string_view(texts + y.at, y.size));
        return (c > 0) - (c < 0);
    }
    // Empty values come before all others in ascending order.
    if (x.kind == KeyKind::Null || y.kind == KeyKind::Null)
        return x.kind == KeyKind::Null ? -1 : 1;
    return kMixed;
}

}  // namespace

// Works in three steps: read the keys of every row, sort the row numbers, then cut the sorted list
// into groups level by level. It changes no member, so reshape can build a tree and throw it away.
// The column fields come from fields_, which must be current before the call.
std::unique_ptr<GridModel::Node> GridModel::buildTree() const
{
    auto root = std::make_unique<Node>();
    const int n = ds_ && ds_->isActive() ? ds_->recordCount() : 0;

    const QList<Column*> grouped = d_->q->groupedColumns();
    struct Key {
        int field;
        int dir;
    };
    std::vector<Key> keys;
    // Grouped columns come first so that rows of one group end up side by side and keys[level] is
    // the grouped column of that level. A column both grouped and sorted is taken once.
    for (Column* c : grouped)
        keys.push_back({fieldIndex(c), c->sortOrder() == SortOrder::Descending ? -1 : 1});
    for (Column* c : d_->q->sortedColumns())
        if (!grouped.contains(c))
            keys.push_back({fieldIndex(c), c->sortOrder() == SortOrder::Descending ? -1 : 1});

    // Without keys (and so without groups) the rows stay in the view's order.
    const size_t nk = keys.size();
    // A flat view stores just the count; no list of row numbers is made.
    if (nk == 0) {
        root->firstRows = n;
        return root;
    }
    std::vector<int> order(static_cast<size_t>(n));
    // Sorting moves these row numbers, not the keys: the key k of row r stays at r * nk + k.
    std::iota(order.begin(), order.end(), 0);

    // Keys read once per rebuild, compared without copies.
    std::vector<SortKey> vals(nk * size_t(n));
    std::string texts;
    for (int r = 0; r < n; ++r)
        for (size_t k = 0; k < nk; ++k) {
            // The key stays Null for each row, so such a column ties everywhere and leaves the
            // order as it was.
            if (keys[k].field < 0)
                continue;
            SortKey& v = vals[size_t(r) * nk + k];
            const data::DataSet::Key key = ds_->keyAt(r, keys[k].field);
            switch (key.type) {
            case data::FieldType::Unknown:
                break;
            case data::FieldType::Boolean:
            case data::FieldType::Integer:
            case data::FieldType::Number:
                v.kind = KeyKind::Number;
                v.order = numberOrder(key.number);
                break;
            case data::FieldType::DateTime:
                v.kind = KeyKind::Date;
                // Flipping the sign bit puts times before the epoch below later ones when compared
                // as unsigned: -1 becomes 0x7FFF... and 0 becomes 0x8000....
                v.order = std::uint64_t(key.msecs) ^ (1ull << 63);
                break;
            case data::FieldType::Text:
                v.kind = KeyKind::Text;
                // An offset is kept, not a pointer, because texts may move in memory as it grows.
                v.at = std::uint32_t(texts.size());
                v.size = std::uint32_t(key.text.size());
                texts.append(key.text);
                // Just the letters A to Z are lowered; the bytes of other characters stay and
                // compare by their value.
                for (auto it = texts.begin() + v.at; it != texts.end(); ++it)
                    if (*it >= 'A' && *it <= 'Z')
                        *it = char(*it + 32);
                v.order = prefixOf(std::string_view(texts).substr(v.at, v.size));
                break;
            }
        }
    // Taken after the last append, since growth would leave the pointer dangling.
    const char* lowered = texts.data();
    const SortKey* keyAt = vals.data();
    auto mixed = [&](int a, int b, size_t k) {
        return data::compareValues(ds_->valueAt(a, keys[k].field), ds_->valueAt(b, keys[k].field));
    };
    auto compare = [&](int a, int b, size_t k) {
        const int c = compareSortKeys(keyAt[size_t(a) * nk + k], keyAt[size_t(b) * nk + k], lowered);
        return c != kMixed ? c : mixed(a, b, k);
    };
    // One key, the usual case, in a comparison of its own: most pairs differ
    // in their order numbers.
    auto byOne = [&](auto ascending) {
        // The type of ascending fixes the direction at compile time. Descending swaps the
        // comparison instead of reversing the result, so rows with equal keys keep the data set's
        // order either way.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const SortKey& x = keyAt[size_t(a)];
            const SortKey& y = keyAt[size_t(b)];
            if (x.kind == y.kind && x.order != y.order)
                return ascending ? x.order < y.order : y.order < x.order;
            const int c = compare(a, b, 0);
            return ascending ? c < 0 : c > 0;
        });
    };
    if (nk == 1 && keys[0].dir > 0)
        byOne(std::true_type());
    else if (nk == 1)
        byOne(std::false_type());
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < nk; ++k) {
                const int c = compare(a, b, k);
                if (c != 0)
                    return keys[k].dir > 0 ? c < 0 : c > 0;
            }
            return false;
        });
    // Marks that all holds the order of the rows, as against a flat view that has only firstRows.
    root->sorted = true;

    const int levels = int(grouped.size());
    // Cuts a node's sorted rows wherever the key of this level changes: keys A, A, B give children
    // with two rows and one. Each child gets its own copy of its slice and is split again by the
    // next level until the grouped columns are used up.
    auto split = [&](auto& self, Node* node, int level) -> void {
        if (level == levels)
            return;
        const std::vector<int>& rows = node->all;
        for (size_t i = 0; i < rows.size();) {
            size_t j = i + 1;
            // Uses the comparison of the sort, so texts that differ only in the case of A to Z
            // fall into one group.
            while (j < rows.size() && compare(rows[j], rows[i], size_t(level)) == 0)
                ++j;
            auto child = std::make_unique<Node>();
            child->parent = node;
            child->level = level;
            child->rowInParent = int(node->groups.size());
            const int field = keys[size_t(level)].field;
            // The group's key is the value of its first row; other rows may spell it in different
            // case.
            child->key = field >= 0 ? ds_->valueAt(rows[i], field) : data::Value();
            child->all.assign(rows.begin() + std::ptrdiff_t(i), rows.begin() + std::ptrdiff_t(j));
            self(self, child.get(), level + 1);
            node->groups.push_back(std::move(child));
            i = j;
        }
    };
    root->all = std::move(order);
    split(split, root.get(), 0);
    return root;
}

// Nodes with groups are compared by their keys and children, nodes without by their row lists in
// order. The lists of the upper nodes need no look, being made up of those below.
bool GridModel::sameShape(const Node& a, const Node& b)
{
    if (a.groups.size() != b.groups.size() || (a.groups.empty() && (a.firstRows != b.firstRows || a.all != b.all)))
        return false;
    for (size_t i = 0; i < a.groups.size(); ++i) {
        const Node& x = *a.groups[i];
        const Node& y = *b.groups[i];
        if (!(x.key == y.key) || !sameShape(x, y))
            return false;
    }
    return true;
}

// Where each data row sits: in a grouped view its node and row there, in a
// sorted one its row; an unsorted flat view needs no table.
void GridModel::install(std::unique_ptr<Node> root)
{
    root_ = std::move(root);
    where_.clear();
    position_.clear();
    if (!root_->groups.empty()) {
        // Indexed by data row; a row that no node claims keeps the null node, and indexOfRow then
        // gives an invalid index.
        where_.assign(root_->all.size(), {nullptr, 0});
        auto walk = [&](auto& self, Node* node) -> void {
            if (node->groups.empty())
                for (size_t i = 0; i < node->all.size(); ++i)
                    where_[size_t(node->all[i])] = {node, int(i)};
            for (auto& g : node->groups)
                self(self, g.get());
        };
        walk(walk, root_.get());
    } else if (root_->sorted) {
        // position_ is the inverse of all: for the order 2, 0, 1 it holds 1, 2, 0, so data row 2
        // is found at the top.
        position_.resize(root_->all.size());
        for (size_t i = 0; i < root_->all.size(); ++i)
            position_[size_t(root_->all[i])] = int(i);
    }
    // Kept as a number because index and hasChildren need it for every top-level row during
    // layout.
    topRows_ = int(root_->groups.empty() ? root_->size() : root_->groups.size());
    // Makes the cached group row texts out of date.
    ++generation_;
}

void GridModel::rebuild()
{
    std::vector<int> fields;
    for (Column* c : d_->columns_)
        fields.push_back(ds_ && ds_->isActive() ? ds_->fieldIndex(c->fieldName().toStdString()) : -1);
    // The fields are compared too: if a column now reads another field, or columns were added or
    // removed, the view needs a full reset.
    if (fields == fields_ && keepsRows()) {
        // The rows stay where they are: the tree keeps its layout (a reset
        // would have it lay out every row again) and repaints their values.
        ++generation_;
        d_->showRows(false);
        d_->rows_->view()->viewport()->update();
        d_->syncCurrentFromDataSet(false);
        d_->fitWidths();
        d_->updateFooter();
        return;
    }
    // The view's two hooks bracket the reset. fields_ must be replaced before buildTree, which
    // finds its keys through it.
    d_->beforeRebuild();
    beginResetModel();
    fields_ = std::move(fields);
    install(buildTree());
    endResetModel();
    d_->afterRebuild();
}

// A flat, unsorted view of as many rows as before shows each row where it
// was: row i is the data set's row i.
bool GridModel::keepsRows() const
{
    const size_t n = ds_ && ds_->isActive() ? size_t(ds_->recordCount()) : 0;
    return root_->groups.empty() && !root_->sorted && root_->size() == n && !d_->q->isGrouped()
           && d_->q->sortedColumns().isEmpty();
}

namespace {

// What the row of a node is: its groups, then its data rows, then its footer.
RowKind rowKind(const GridModel::Node& node, int row)
{
    // The footer is the one row past the content: in a node of three data rows, rows 0 to 2 are
    // data and row 3 is the footer.
    if (!node.groups.empty())
        return size_t(row) < node.groups.size() ? RowKind::Group : RowKind::GroupFooter;
    return size_t(row) < node.size() ? RowKind::Data : RowKind::GroupFooter;
}

}  // namespace

RowKind GridModel::kind(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    // An index without a node answers Data, which is why dataRow tests the node as well.
    return node ? rowKind(*node, index.row()) : RowKind::Data;
}

int GridModel::dataRow(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node || kind(index) != RowKind::Data)
        return -1;
    return node->row(size_t(index.row()));
}

// For a group row this is the child it stands for, for a footer the node it closes; both name the
// group whose rows are summed up.
const GridModel::Node* GridModel::groupNode(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return nullptr;
    switch (kind(index)) {
    case RowKind::Group: return node->groups[size_t(index.row())].get();
    case RowKind::GroupFooter: return node;
    default: return nullptr;
    }
}

QModelIndex GridModel::indexOfRow(int row, int column) const
{
    if (row < 0 || size_t(row) >= root_->size())
        return QModelIndex();
    // A flat view has two cases: unsorted, where the data row is also the position, and sorted,
    // where position_ translates it.
    if (root_->groups.empty())
        return createIndex(position_.empty() ? row : position_[size_t(row)], column, root_.get());
    if (!where_[size_t(row)].first)
        return QModelIndex();
    return createIndex(where_[size_t(row)].second, column, where_[size_t(row)].first);
}

GridModel::Node* GridModel::childNode(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return root_.get();
    // Children hang on column 0 of a group row, as Qt's tree views expect. Other cells give null,
    // which the callers take as no rows.
    if (parent.column() != 0 || kind(parent) != RowKind::Group)
        return nullptr;
    return nodeOf(parent)->groups[size_t(parent.row())].get();
}

// The root is not a group, so it has no footer even when group footers are on.
bool GridModel::hasFooter(const Node* node) const { return node != root_.get() && d_->groupFooters_; }

int GridModel::childCount(const Node* node) const
{
    const size_t n = node->groups.empty() ? node->size() : node->groups.size();
    return int(n) + (hasFooter(node) ? 1 : 0);
}

// ---- QAbstractItemModel

// The tree asks for every top-level row when it lays them out: the root's
// rows take the short way (it has no footer).
QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        // The casts turn negative numbers into very large ones, so one comparison covers both
        // ends. A column equal to the number of columns is the indent column and is allowed.
        if (unsigned(row) >= unsigned(topRows_) || unsigned(column) > unsigned(d_->columns_.size()))
            return QModelIndex();
        return createIndex(row, column, root_.get());
    }
    Node* node = childNode(parent);
    if (!node || row < 0 || row >= childCount(node) || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, node);
}

// The index points to the node that contains it, so its parent is that node's own group row: row
// rowInParent within the node above. Rows directly under the root have none.
QModelIndex GridModel::parent(const QModelIndex& child) const
{
    Node* node = nodeOf(child);
    if (!node || node == root_.get())
        return QModelIndex();
    return createIndex(node->rowInParent, 0, node->parent);
}

// Asked of the root and of group rows as the tree lays them out; data rows
// and footers answer without a look-up.
bool GridModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return topRows_ > 0;
    const Node* node = nodeOf(parent);
    if (parent.column() != 0 || !node || size_t(parent.row()) >= node->groups.size())
        return false;
    return childCount(node->groups[size_t(parent.row())].get()) > 0;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    const Node* node = childNode(parent);
    return node ? childCount(node) : 0;
}

// The grid's columns, then the indent column that holds the tree's indentation
// and the group rows' text in a grouped view (shown first, hidden otherwise).
int GridModel::columnCount(const QModelIndex&) const { return int(d_->columns_.size()) + 1; }

int GridModel::indentColumn() const { return int(d_->columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const RowKind k = kind(index);
    if (role == RowKindRole)
        return int(k);
    switch (k) {
    case RowKind::Data:
        return dataRowData(dataRow(index), index.column(), role);
    case RowKind::GroupFooter:
        return footerData(groupNode(index), index.column(), role);
    case RowKind::Group: {
        const Node* g = groupNode(index);
        if (role == Qt::DisplayRole) {
            // The view asks for this text at every paint, and making it may run over all rows of
            // the group; it is made again only after generation_ has moved on.
            if (g->cacheGen != generation_) {
                g->text = d_->groupRowText(g->level, g->key, g->all);
                g->cacheGen = generation_;
            }
            return g->text;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(kGroupBackground);
        return QVariant();
    }
    }
    return QVariant();
}

QVariant GridModel::dataRowData(int row, int column, int role) const
{
    // Must come first: the indent column lies one past the end of columns_.
    if (column == indentColumn())
        return role == DataRowRole ? QVariant(row) : QVariant();
    const Column* col = d_->columns_[size_t(column)];
    const int f = fieldIndex(column);
    // Read on demand, so roles that need no value do not touch the data set.
    auto value = [&] { return f >= 0 ? ds_->valueAt(row, f) : data::Value(); };
    switch (role) {
    case DataRowRole:
        return row;
    case Qt::DisplayRole:
        return displayValue(*col, value());
    case Qt::EditRole:
        return QString::fromStdString(editText(*col, value()));
    case Qt::CheckStateRole:
        if (col->editor() != Editor::Check)
            return QVariant();
        return isChecked(value()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (col->editor() == Editor::Check)
            return int(Qt::AlignCenter);
        if (f >= 0 && isNumeric(ds_->fieldDef(f).type))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!d_->rowStyle_)
            return QVariant();
        // The row style is asked for per role. A part it leaves unset gives an empty answer, and
        // the view falls back to its defaults.
        const Style* s = d_->rowStyle_(row);
        if (!s)
            return QVariant();
        if (role == Qt::BackgroundRole && s->background)
            return QBrush(*s->background);
        if (role == Qt::ForegroundRole && s->textColor)
            return QBrush(*s->textColor);
        if (role == Qt::FontRole && s->bold) {
            QFont font = d_->q->font();
            font.setBold(*s->bold);
            return font;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::footerData(const Node* node, int column, int role) const
{
    if (role == Qt::BackgroundRole)
        return QBrush(kFooterBackground);
    if (column == indentColumn())
        return QVariant();
    const Column* col = d_->columns_[size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
    case SummaryValueRole:
    case SummaryFormatRole: {
        QString format;
        // The call yields value and format together. The format is returned even when there is no
        // value to show.
        const data::Value v = d_->groupFooterValue(node->level, node->all, col, &format);
        if (role == SummaryFormatRole)
            return format;
        if (v.isNull())
            return QVariant();
        // A whole-number summary stays an integer; other values go out as doubles, unformatted.
        if (role == SummaryValueRole)
            return v.type() == data::FieldType::Integer ? QVariant(qlonglong(v.asInteger())) : QVariant(v.asFloat());
        return formatFloat(format, v.asFloat());
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= indentColumn())
        return QVariant();
    const Column* col = d_->columns_[size_t(section)];
    // A column's header style replaces the grid's as a whole: one that sets only bold does not
    // take over the grid's colours.
    const std::optional<Style>& s = col->headerStyle() ? col->headerStyle() : d_->headerStyle_;
    switch (role) {
    case Qt::DisplayRole:
        return col->caption();
    case Qt::FontRole:
        if (s && s->bold) {
            QFont font = d_->q->font();
            font.setBold(*s->bold);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        return s && s->textColor ? QVariant(QBrush(*s->textColor)) : QVariant();
    case Qt::BackgroundRole:
        return s && s->background ? QVariant(QBrush(*s->background)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    switch (rowKind(*node, index.row())) {
    case RowKind::Group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::GroupFooter:
        // Footers are neither enabled nor selectable, so the cursor passes over them; the delegate
        // restores the normal text colour when painting.
        return Qt::ItemNeverHasChildren;
    case RowKind::Data: {
        // The tree asks every row when it lays them out: keep this cheap.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (!d_->editable_ || !d_->cellSelect_)
            return f;
        const Column* col = d_->logicalColumn(index.column());
        // Check columns are left out because the delegate toggles them without an editor.
        if (col && col->editor() != Editor::Check
            && d_->canOpenEditor(node->row(size_t(index.row())), col, fieldIndex(index.column())))
            f |= Qt::ItemIsEditable;
        return f;
    }
    }
    return Qt::NoItemFlags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (kind(index) != RowKind::Data)
        return false;
    const int row = dataRow(index);
    Column* col = d_->logicalColumn(index.column());
    if (!col)
        return false;
    if (role == Qt::CheckStateRole) {
        const bool want = value.toInt() == Qt::Checked;
        const int f = fieldIndex(index.column());
        // A box already in the wanted state counts as done; toggleCheck would turn it the other
        // way.
        if (f >= 0 && isChecked(ds_->valueAt(row, f)) == want)
            return true;
        return d_->q->toggleCheck(row, col);
    }
    if (role == Qt::EditRole)
        return d_->q->setCellText(row, col, value.toString());
    return false;
}

// ---- data set notifications

void GridModel::dataSetChanged(data::DataSet&) { d_->requestRebuild(); }

void GridModel::dataSetDestroyed(data::DataSet&) { d_->q->setDataSet(nullptr); }

void GridModel::recordChanged(data::DataSet& ds, int row)
{
    // Inside a bracketed update the change is only noted, so many changed records cost one
    // rebuild.
    if (d_->updateDepth_ > 0) {
        d_->rebuildPending_ = true;
        return;
    }
    // When the number of records no longer matches, the look-up tables do not fit the data set
    // either, so single-row repainting is not possible.
    if (row < 0 || size_t(row) >= root_->size() || size_t(ds.recordCount()) != root_->size()) {
        rebuild();
        return;
    }
    // The changed value may be part of a group's summary text, so the cached texts expire.
    ++generation_;
    // Both ends come from the same data row and so share a parent, as dataChanged requires.
    const QModelIndex first = indexOfRow(row, 0);
    const QModelIndex last = indexOfRow(row, columnCount() - 1);
    if (first.isValid())
        emit dataChanged(first, last);
    d_->updateFooter();
    if (ds.state() == data::DataSet::State::Browse && !d_->fittedToRows())
        d_->fitWidths();   // a posted line may be the first with text
    // Only a posted record can change its place: while it is being edited the row stays put under
    // the user. The reshape is requested instead of done inside this notification.
    if (ds.state() == data::DataSet::State::Browse && (d_->q->isGrouped() || !d_->q->sortedColumns().isEmpty()))
        d_->requestReshape();
}

// Sorts anew but resets the view only if a row or group has really moved; otherwise the new tree
// is dropped and the view keeps its state.
void GridModel::reshape()
{
    std::unique_ptr<Node> next = buildTree();
    if (sameShape(*root_, *next))
        return;
    d_->beforeRebuild();
    beginResetModel();
    install(std::move(next));
    endResetModel();
    d_->afterRebuild();
}

void GridModel::cursorMoved(data::DataSet&) { d_->syncCurrentFromDataSet(true); }

void GridModel::stateChanged(data::DataSet&) {}

// ---- cell texts

bool isChecked(const data::Value& v)
{
    // A value that cannot be read as a boolean counts as not ticked.
    try {
        return v.asBoolean();
    } catch (const data::Error&) {
        return false;
    }
}

std::string editText(const Column& c, const data::Value& v)
{
    if (v.isNull())
        return {};
    // The time is left out when there is none or when the column edits plain dates.
    if (v.type() == data::FieldType::DateTime && (c.editor() == Editor::Date || !v.asDateTime().hasTime()))
        return v.asDateTime().toDateString();
    // A date stored as text is brought into the common date form if it can be parsed; otherwise it
    // shows as stored.
    if (c.editor() == Editor::Date) {
        if (const std::string* s = v.textIf())
            if (auto d = text::parseDate(*s))
                return d->toDateString();
    }
    // The empty pattern keeps every decimal, so opening an editor does not round the value to what
    // the cell shows.
    if (v.type() == data::FieldType::Number)
        return formatFloat(QString(), v.asFloat()).toStdString();
    return v.asString();
}

// The column's pattern applies to the shown text alone: 12.345 under "0.00" reads 12.35 in the
// cell and 12.345 in the editor. Check columns give no text, since the delegate draws the box.
QString displayValue(const Column& c, const data::Value& v)
{
    if (v.isNull() || c.editor() == Editor::Check)
        return QString();
    const auto t = v.type();
    if (t == data::FieldType::Number || t == data::FieldType::Integer) {
        const QString pattern = c.cellPattern();
        if (!pattern.trimmed().isEmpty())
            return formatFloat(pattern, v.asFloat());
    }
    return QString::fromStdString(editText(c, v));
}

}  // namespace grid
