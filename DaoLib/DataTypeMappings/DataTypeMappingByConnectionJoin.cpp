#include "DaoLib/DataTypeMappings/DataTypeMappingByConnectionJoin.h"

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

DataTypeMappingByConnectionJoin::DataTypeMappingByConnectionJoin(const Rdbms::IRepositorySettings& settings,
                                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t DataTypeMappingByConnectionJoin::GetDataTypeMappingSetKey(std::int32_t connectionKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    if (m_statement->ExecDirect(L"SELECT " + ColumnListOf<DataTypeMappingByConnectionJoinRow>() + L"\nFROM " + prefix +
                                L"vq_dbc_connect\nLEFT OUTER JOIN " + prefix +
                                L"vq_meta_wizard_set ON dc_wizard_set_key = mws_wizard_set_key\nWHERE dc_obj_key = " +
                                std::to_wstring(connectionKey) + m_settings.StatementTerminator()) ==
        Rdbms::SqlResult::NoData)
        return -1;
    // Lives only within this call: the statement is closed and unbound again
    // when it goes.
    RdbmsRowSet<DataTypeMappingByConnectionJoinRow> rows(m_statement);
    rows.FetchFirst();
    // No row leaves the key NULL, as does a connection without a set or one
    // whose set is gone (the outer join).
    const auto& key = rows.Current().mws_wizard_set_key;
    return key.IsNull() ? -1 : key.Value();
}

std::shared_ptr<IDataTypeMappingByConnectionJoin> MakeDataTypeMappingByConnectionJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DataTypeMappingByConnectionJoin, DataTypeMappingByConnectionJoin>(args);
}

}  // namespace Orvalin::Dao
