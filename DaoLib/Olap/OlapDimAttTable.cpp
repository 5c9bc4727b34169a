/*
 * Reads the attributes of OLAP dimensions and sets the keys that link an attribute to its source
 * columns and to the attribute it is ordered by. The reads return row sets, while the updates run
 * at once through ExecDirect on the same statement. The three column key updates share
 * UpdateColumnKey, which looks the key up in vq_olap_dim_att_src, so an attribute's source rows
 * must be there before its column keys are set.
 */
#include "DaoLib/Olap/OlapDimAttTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapDimAttTable::OlapDimAttTable(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<OlapDimAttObjObjectJoinRow>> OlapDimAttTable::ListByObject(std::int32_t objectKey)
{
    return MakeRdbmsRowSet<OlapDimAttObjObjectJoinRow>(
        m_statement, ObjectItemsQuery(m_settings, ColumnListOf<OlapDimAttObjObjectJoinRow>(), L"vq_olap_dim_att",
                                      L"oda_obj_key", objectKey));
}

std::shared_ptr<IRowSet<OlapDimAttTableRow>> OlapDimAttTable::GetByObjectAndName(const std::wstring& objectName,
                                                                                 const std::wstring& attributeName)
{
    return SelectRows<OlapDimAttTableRow>(
        m_statement, m_settings, L"vq_olap_dim_att",
        ObjectAndNameCondition(m_settings.TablePrefix(), L"oda_obj_key", objectName,
                               L"CAST(oda_att_name AS VARCHAR(4000))", attributeName));
}

std::shared_ptr<IRowSet<OlapDimAttTableRow>> OlapDimAttTable::GetByDimensionAndName(const std::wstring& dimensionName,
                                                                                    const std::wstring& sourceTable,
                                                                                    const std::wstring& attributeName)
{
    // The bracket opened here is not closed in this text; OlapDimensionKeyLines has to supply the
    // closing one, unlike ObjectKeyByNameLines, whose callers close it themselves.
    return SelectRows<OlapDimAttTableRow>(
        m_statement, m_settings, L"vq_olap_dim_att",
        WhereUpperEquals(L"oda_att_name", attributeName) + L"\nAND oda_obj_key = (\n" +
            OlapDimensionKeyLines(m_settings.TablePrefix(), dimensionName, sourceTable));
}

// The column to set goes into the SQL as it is, so it must be a fixed column name such as the
// three passed below, not text from outside.
void OlapDimAttTable::UpdateColumnKey(const wchar_t* keyColumn, const std::wstring& columnName,
                                      std::int32_t attributeKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring key = std::to_wstring(attributeKey);
    // The attribute key is used twice: inside, it limits the search to the attribute's own source
    // rows, and outside, it picks the attribute to change. For key 7 and column City, the
    // odas_src_key of the source row with odas_att_key 7 and that column is stored in attribute 7.
    // Without the inner test, a City column of another attribute could match too. At most one
    // source row may match, since the sub-select stands for a single value.
    m_statement->ExecDirect(L"UPDATE " + prefix + L"vq_olap_dim_att\nSET " + keyColumn +
                            L" =\n(\n    SELECT odas_src_key\n    FROM " + prefix +
                            L"vq_olap_dim_att_src\n    WHERE odas_att_key = " + key + L"\n    AND " +
                            UpperEquals(L"odas_column", columnName) + L"\n)\nWHERE oda_att_key = " + key +
                            m_settings.StatementTerminator());
}

void OlapDimAttTable::UpdateNameColumnKey(const std::wstring& columnName, std::int32_t attributeKey)
{
    UpdateColumnKey(L"oda_name_column_key", columnName, attributeKey);
}

void OlapDimAttTable::UpdateKeyColumnKey(const std::wstring& columnName, std::int32_t attributeKey)
{
    UpdateColumnKey(L"oda_key_column_key", columnName, attributeKey);
}

void OlapDimAttTable::UpdateValueColumnKey(const std::wstring& columnName, std::int32_t attributeKey)
{
    UpdateColumnKey(L"oda_value_column_key", columnName, attributeKey);
}

void OlapDimAttTable::UpdateOrderByAttributeKey(std::int32_t orderByAttributeKey, std::int32_t attributeKey)
{
    // Unlike the column keys, this key is written as given, with no lookup by name, so the caller
    // must already have it.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_olap_dim_att\nSET oda_order_by_att_key = " +
                            std::to_wstring(orderByAttributeKey) + L"\nWHERE oda_att_key = " +
                            std::to_wstring(attributeKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IOlapDimAttTable> MakeOlapDimAttTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapDimAttTable, OlapDimAttTable>(args);
}

}  // namespace Orvalin::Dao
