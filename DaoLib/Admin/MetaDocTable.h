#pragma once
// The documentation settings of the object types, vq_meta_doc: per object
// type an active code and sixteen numbered documentation items, each with a
// label, a short label, a before code, a user code, an order and a cascade
// code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IMetaDocTable {
public:
    static constexpr std::size_t ItemCount = 16;
    // Item N at index N - 1.
    using ItemTexts = std::array<std::wstring, ItemCount>;
    using ItemOrders = std::array<std::int32_t, ItemCount>;
    using RowSet = std::shared_ptr<IRowSet<MetaDocTableRow>>;
    // What to write of one item; a kind without a value keeps its column.
    struct ItemChange {
        std::optional<std::wstring> label;
        std::optional<std::wstring> shortLabel;
        std::optional<std::wstring> beforeCode;
        std::optional<std::wstring> userCode;
        std::optional<std::int32_t> order;
        std::optional<std::wstring> cascadeCode;
    };
    using ItemChanges = std::array<ItemChange, ItemCount>;

    virtual ~IMetaDocTable() = default;
    // Every column is written; an empty text as ''.
    virtual void Insert(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                        const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                        const ItemOrders& orders, const ItemTexts& cascadeCodes) = 0;
    virtual RowSet GetAll() = 0;
    virtual RowSet GetByObjectTypeKey(std::int32_t objectTypeKey) = 0;
    virtual void Update(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                        const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                        const ItemOrders& orders, const ItemTexts& cascadeCodes) = 0;
    // Writes the active code and the given values alone, item by item;
    // sends nothing when no item has a value.
    virtual void UpdateItems(std::int32_t objectTypeKey, const std::wstring& active, const ItemChanges& changes) = 0;
    virtual void DeleteByObjectTypeKey(std::int32_t objectTypeKey) = 0;
};

class MetaDocTable : public IMetaDocTable {
public:
    MetaDocTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                 std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                const ItemOrders& orders, const ItemTexts& cascadeCodes) override;
    RowSet GetAll() override;
    RowSet GetByObjectTypeKey(std::int32_t objectTypeKey) override;
    void Update(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                const ItemOrders& orders, const ItemTexts& cascadeCodes) override;
    void UpdateItems(std::int32_t objectTypeKey, const std::wstring& active, const ItemChanges& changes) override;
    void DeleteByObjectTypeKey(std::int32_t objectTypeKey) override;

private:
    RowSet Select(const std::wstring& tail);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
