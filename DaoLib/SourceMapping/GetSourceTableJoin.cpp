#include "DaoLib/SourceMapping/GetSourceTableJoin.h"

#include <stdexcept>
#include <string>

#include "DaoLib/Common/SourceResolution.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetSourceTableJoin::GetSourceTableJoin(const Rdbms::IRepositorySettings& settings,
                                       std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetSourceTableRow>> GetSourceTableJoin::GetSourceTables(std::int32_t objectKey,
                                                                                std::int32_t objectType)
{
    if (!HasOwnSourceColumns(objectType)) {
        // The operation has no table name to give: the quotes stay empty.
        throw std::logic_error(std::string("Cannot find Source Table \"\" because given type is ") +
                               ObjectTypeVerdict(objectType) + ". (" + std::to_string(objectType) + ")");
    }
    const ObjectTypeTables tables = ObjectTypeTablesOrNone(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& cp = tables.columnPrefix;
    const std::wstring sql = L"SELECT " + ColumnListOf<GetSourceTableRow>() + L"\nFROM " + p + L"vq_obj_object\nJOIN " +
                             p + tables.columnTable + L" ON UPPER(oo_name) = UPPER(" + cp + L"_src_table)\nWHERE " +
                             cp + L"_obj_key = " + std::to_wstring(objectKey) + m_settings.StatementTerminator();
    return MakeRdbmsRowSet<GetSourceTableRow>(m_statement, sql);
}

std::shared_ptr<IGetSourceTableJoin> MakeGetSourceTableJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetSourceTableJoin, GetSourceTableJoin>(args);
}

}  // namespace Orvalin::Dao
