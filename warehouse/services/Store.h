// The warehouses of the movement lines (grey cloth, outsourced processing,
// cloth awaiting inspection) and what each one's windows and saves take from
// it: its CKName, its movement types and the pick lists its windows offer of
// them, its stock rule, its line numbers (these four from the database's
// warehouse kinds, database/warehouse_kinds.h), the layout folder of its
// windows, the captions of its fields, and the columns its parcels show in
// the stock lists and the stock pickers. Plain data, no widget.
#pragma once

#include "database/document_numbers.h"
#include "frame/Specs.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

enum class Store { GreyCloth, Outsourced, AwaitingInspection };

inline constexpr std::size_t kStoreCount = 3;
inline constexpr Store kStores[kStoreCount] = {Store::GreyCloth, Store::Outsourced, Store::AwaitingInspection};

// One caption in every warehouse, for the column and filter tables.
constexpr std::array<const char*, kStoreCount> InEveryStore(const char* caption)
{
    return {caption, caption, caption};
}

// Some of the warehouses, for the rows of a table that hold in some only.
class StoreSet {
public:
    constexpr StoreSet(std::initializer_list<Store> stores)
    {
        for (Store s : stores)
            bits_ |= bit(s);
    }
    constexpr bool has(Store s) const { return (bits_ & bit(s)) != 0; }

private:
    static constexpr unsigned bit(Store s) { return 1u << unsigned(s); }
    unsigned bits_ = 0;
};

// The numbers of a kind of line (database/warehouse_kinds.h) and the
// message shown when no number comes back.
struct Numbering {
    database::NumberKind kind;
    const char* failure;
};

// The windows that offer a pick list of movement types (CRType).
enum class TypeList {
    Entry,      // the entry editor's 入库类型 / 出库类型 column
    Movements,  // the receipt or issue list's filter
    Stock,      // the stock list's filter (receipt types)
    Picker,     // the stock picker's filter (receipt types)
};

// The movement types of one direction: the values the warehouse's lines
// carry, and each window's pick list where it is not those values.
struct MovementTypes {
    std::vector<const char*> values;
    std::vector<const char*> entry = {};
    std::vector<const char*> movements = {};
    std::vector<const char*> stock = {};
    std::vector<const char*> picker = {};

    const std::vector<const char*>& offered(TypeList window) const;
};

// The captions of the fields whose caption depends on the warehouse, as
// every window of it shows them (nullptr: its windows have no such column).
struct FieldCaptions {
    const char* supplier;      // FactoryName, where the parcel came from
    const char* receiptFrom;   // FactoryName of the receipt editor and list: a sale return's customer too
    const char* composition;   // SPCF
    const char* issueTo;       // ToFactoryName of issue lines
    const char* factor;        // xs of issue lines, the conversion factor
};

struct StoreInfo {
    Store store;
    const char* name;              // CKName
    const char* layoutFolder;      // Layout/<folder>/ of its windows' layout files
    MovementTypes receiptTypes;
    MovementTypes issueTypes;
    // The stock rule (movement::IsStock, StockBalanceCondition): a receipt
    // line whose parcel is not 0 is stock, or above 0 only.
    bool belowZeroIsStock;
    // The parcels' order line (色号, 颜色, 花型花号 of OrdSubIdRK) is shown
    // beside them.
    bool parcelOrderLine;
    bool englishName;              // the lists show the English name SPEName
    FieldCaptions captions;
    Numbering receipt;
    Numbering issue;
    std::optional<Numbering> transfer;  // transfer receipts written by its issues
    // The parcel columns of its stock list and of its stock picker (after
    // the tick), in order.
    std::vector<frame::ColumnSpec> stockColumns;
    std::vector<frame::ColumnSpec> pickerColumns;
};

const StoreInfo& Info(Store store);
// The warehouse of a CKName (trimmed); nullopt for another name.
std::optional<Store> FindStore(std::string_view name);

// A window's pick list in each warehouse, in the order of Store: the items
// of a frame::KindFilter row.
std::array<std::vector<const char*>, kStoreCount> OfferedTypes(MovementTypes StoreInfo::*types, TypeList window);

// A field's caption in each warehouse, in the order of Store: the captions
// of a frame::KindColumn or KindFilter row.
std::array<const char*, kStoreCount> Captions(const char* FieldCaptions::*field);

// The filter controls over a warehouse's parcels: the stock lists'
// (TypeList::Stock) and the stock pickers' (TypeList::Picker, without the
// customer box).
std::vector<frame::FilterSpec> ParcelFilters(Store store, TypeList window);
