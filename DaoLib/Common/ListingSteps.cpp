#include "DaoLib/Common/ListingSteps.h"

#include <algorithm>

#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

const wchar_t* const TableObjectTypeKeys = L"5, 6, 7, 26, 27, 28, 29, 30, 31, 32, 8, 9, 2, 13, 18, 21, 22, 20, 12";

std::vector<ObjectKeyTypeName> ReadObjectListing(const std::shared_ptr<Rdbms::IStatement>& statement,
                                                 const std::wstring& sql)
{
    std::vector<ObjectKeyTypeName> listing;
    ForEachRow<ObjectKeyTypeNameRow>(statement, sql, [&](const ObjectKeyTypeNameRow& row) {
        listing.push_back({row.oo_obj_key.Value(), row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name)});
    });
    return listing;
}

std::wstring OrderByKeyOrDescription(const std::optional<SortOrder>& order, const std::wstring& keyColumn,
                                     const std::wstring& descriptionColumn)
{
    if (!order)
        return L"ORDER BY " + descriptionColumn;
    return L"ORDER BY " + keyColumn + (*order == SortOrder::Ascending ? L" ASC" : L" DESC");
}

std::vector<std::wstring> KeepLastOccurrences(const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> kept;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (std::find(it + 1, texts.end(), *it) == texts.end())
            kept.push_back(*it);
    }
    return kept;
}

}  // namespace Orvalin::Dao
