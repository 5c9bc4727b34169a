#include "DaoLib/Objects/ArtificialKeyJoin.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {
namespace {

bool HasArtificialKey(std::int32_t objectTypeKey)
{
    switch (objectTypeKey) {
        case 2:   // KPI fact table
        case 5:   // fact table
        case 6:   // dimension
        case 12:  // dimension view
        case 18:  // view
        case 26:  // data store
            return true;
        default:
            return objectTypeKey >= 27 && objectTypeKey <= 32;  // the normal-table kinds
    }
}

}  // namespace

ArtificialKeyJoin::ArtificialKeyJoin(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ArtificialKeyJoinRow>> ArtificialKeyJoin::GetArtificialKeyColumnsByObjKey(
    std::int32_t objectTypeKey, std::int32_t objKey)
{
    if (!HasArtificialKey(objectTypeKey)) {
        auto none = std::make_shared<EmptyRowSet<ArtificialKeyJoinRow>>();
        none->FetchFirst();
        return none;
    }
    const auto header = GetMetaTabTableNameAndColumnPrefix(objectTypeKey);
    const auto columns = GetMetaColTableNameAndColumnPrefix(objectTypeKey);
    const std::wstring& headerTable = header.first;
    const std::wstring& headerPrefix = header.second;
    const std::wstring& columnTable = columns.first;
    const std::wstring& columnPrefix = columns.second;
    const auto bindings = [headerPrefix, columnPrefix](ArtificialKeyJoinRow& row) {
        return ArtificialKeyJoinRow::GetColumnBindings(row, headerPrefix, columnPrefix);
    };
    ArtificialKeyJoinRow scratch;
    const std::wstring& prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<ArtificialKeyJoinRow>(
        m_statement,
        L"SELECT " + ColumnListOf(bindings(scratch)) + L"\n  FROM " + prefix + headerTable + L",\n       " + prefix +
            columnTable + L"\n WHERE " + headerPrefix + L"_obj_key = " + std::to_wstring(objKey) + L"\n   AND " +
            headerPrefix + L"_obj_key = " + columnPrefix + L"_obj_key\n   AND " + columnPrefix +
            L"_artificial_key_ind = 'Y'\n" + m_settings.StatementTerminator(),
        bindings);
}

std::shared_ptr<IArtificialKeyJoin> MakeArtificialKeyJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ArtificialKeyJoin, ArtificialKeyJoin>(args);
}

}  // namespace Orvalin::Dao
