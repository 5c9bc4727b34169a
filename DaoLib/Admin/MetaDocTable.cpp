#include "DaoLib/Admin/MetaDocTable.h"

#include <functional>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// One kind of item: its column stem and the text of item N's value.
struct ItemKind {
    const wchar_t* stem;
    std::function<std::wstring(std::size_t index)> value;
};

std::vector<ItemKind> ItemKinds(const IMetaDocTable::ItemTexts& labels, const IMetaDocTable::ItemTexts& shortLabels,
                                const IMetaDocTable::ItemTexts& beforeCodes, const IMetaDocTable::ItemTexts& userCodes,
                                const IMetaDocTable::ItemOrders& orders, const IMetaDocTable::ItemTexts& cascadeCodes)
{
    const auto text = [](const wchar_t* stem, const IMetaDocTable::ItemTexts& texts) {
        return ItemKind{stem, [stem, &texts](std::size_t index) {
                            return QuotedColumnText(L"vq_meta_doc", stem + std::to_wstring(index + 1), texts[index]);
                        }};
    };
    return {
        text(L"md_label_", labels),
        text(L"md_short_", shortLabels),
        text(L"md_before_", beforeCodes),
        text(L"md_user_", userCodes),
        {L"md_order_", [&orders](std::size_t index) { return std::to_wstring(orders[index]); }},
        text(L"md_cascade_", cascadeCodes),
    };
}

}  // namespace

MetaDocTable::MetaDocTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// All sixteen items of one kind before the next kind.
void MetaDocTable::Insert(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                          const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                          const ItemOrders& orders, const ItemTexts& cascadeCodes)
{
    std::wstring columns = L"md_obj_type_key, md_active";
    std::wstring values =
        std::to_wstring(objectTypeKey) + L", " + QuotedColumnText(L"vq_meta_doc", L"md_active", active);
    for (const ItemKind& kind : ItemKinds(labels, shortLabels, beforeCodes, userCodes, orders, cascadeCodes)) {
        for (std::size_t i = 0; i < ItemCount; ++i) {
            columns += L", " + (kind.stem + std::to_wstring(i + 1));
            values += L", " + kind.value(i);
        }
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_meta_doc (" + columns + L") VALUES (" + values + L")" +
                            m_terminator);
}

// Item by item, every kind of one item before the next item.
void MetaDocTable::Update(std::int32_t objectTypeKey, const std::wstring& active, const ItemTexts& labels,
                          const ItemTexts& shortLabels, const ItemTexts& beforeCodes, const ItemTexts& userCodes,
                          const ItemOrders& orders, const ItemTexts& cascadeCodes)
{
    const auto kinds = ItemKinds(labels, shortLabels, beforeCodes, userCodes, orders, cascadeCodes);
    std::wstring assignments = L"md_active = " + QuotedColumnText(L"vq_meta_doc", L"md_active", active);
    for (std::size_t i = 0; i < ItemCount; ++i) {
        for (const ItemKind& kind : kinds)
            assignments += L", " + (kind.stem + std::to_wstring(i + 1)) + L" = " + kind.value(i);
    }
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_meta_doc SET " + assignments + L"\nWHERE md_obj_type_key = " +
                            std::to_wstring(objectTypeKey) + m_terminator);
}

void MetaDocTable::UpdateItems(std::int32_t objectTypeKey, const std::wstring& active, const ItemChanges& changes)
{
    std::wstring assignments;
    const auto text = [&](const wchar_t* stem, std::size_t index, const std::optional<std::wstring>& value) {
        if (!value)
            return;
        const std::wstring column = stem + std::to_wstring(index + 1);
        assignments += L", " + column + L" = " + QuotedColumnText(L"vq_meta_doc", column, *value);
    };
    for (std::size_t i = 0; i < ItemCount; ++i) {
        const ItemChange& change = changes[i];
        text(L"md_label_", i, change.label);
        text(L"md_short_", i, change.shortLabel);
        text(L"md_before_", i, change.beforeCode);
        text(L"md_user_", i, change.userCode);
        if (change.order)
            assignments += L", md_order_" + std::to_wstring(i + 1) + L" = " + std::to_wstring(*change.order);
        text(L"md_cascade_", i, change.cascadeCode);
    }
    if (assignments.empty())
        return;
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_meta_doc SET md_active = " +
                            QuotedColumnText(L"vq_meta_doc", L"md_active", active) + assignments +
                            L"\nWHERE md_obj_type_key = " + std::to_wstring(objectTypeKey) + m_terminator);
}

IMetaDocTable::RowSet MetaDocTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<MetaDocTableRow>(m_statement, L"SELECT " + ColumnListOf<MetaDocTableRow>() + L"\nFROM " +
                                                             m_prefix + L"vq_meta_doc" + tail + m_terminator);
}

IMetaDocTable::RowSet MetaDocTable::GetAll()
{
    return Select(L"");
}

IMetaDocTable::RowSet MetaDocTable::GetByObjectTypeKey(std::int32_t objectTypeKey)
{
    return Select(L"\nWHERE md_obj_type_key = " + std::to_wstring(objectTypeKey));
}

void MetaDocTable::DeleteByObjectTypeKey(std::int32_t objectTypeKey)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_meta_doc WHERE md_obj_type_key = " +
                            std::to_wstring(objectTypeKey) + m_terminator);
}

std::shared_ptr<IMetaDocTable> MakeMetaDocTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaDocTable, MetaDocTable>(args);
}

}  // namespace Orvalin::Dao
