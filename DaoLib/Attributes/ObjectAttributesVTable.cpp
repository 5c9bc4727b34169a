/*
 * Reads, changes and deletes versioned attribute rows, with one shared WHERE clause that picks
 * them by object key and type. The version number is not part of that clause, so each method works
 * on all versions of the pair together. Update and Delete return what ExecChanging reports.
 */
#include "DaoLib/Attributes/ObjectAttributesVTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Includes the WHERE, so callers add just a space before it and their terminator after it.
std::wstring ObjectAndTypeCondition(std::int32_t objectKey, const std::wstring& attributeType)
{
    return L"WHERE oat_obj_key = " + std::to_wstring(objectKey) + L" AND oat_att_type = " +
           QuoteSqlString(attributeType);
}

}  // namespace

// The settings are held by reference and read again for each statement, so they must outlive this
// object; the statement is shared.
ObjectAttributesVTable::ObjectAttributesVTable(const Rdbms::IRepositorySettings& settings,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IObjectAttributesVTable::RowSet ObjectAttributesVTable::GetByKeyAndType(std::int32_t objectKey,
                                                                        const std::wstring& attributeType)
{
    return SelectRows<ObjectAttributesVTableRow>(m_statement, m_settings, L"vq_object_attributes_v",
                                                 ObjectAndTypeCondition(objectKey, attributeType));
}

bool ObjectAttributesVTable::Update(std::int32_t objectKey, std::int32_t versionNumber,
                                    const std::wstring& attributeType, const std::wstring& valuesJson)
{
    // The version number is a new value, not a filter: with rows at versions 1 and 2, a call with
    // 3 leaves both at 3. The JSON goes through QuotedColumnText with this table's column name, so
    // no separate width check precedes it.
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_object_attributes_v SET     oat_version_no = " +
                            std::to_wstring(versionNumber) + L",     oat_att_values_json = " +
                            QuotedColumnText(L"vq_object_attributes_v", L"oat_att_values_json", valuesJson) + L" " +
                            ObjectAndTypeCondition(objectKey, attributeType) + L" " + m_settings.StatementTerminator());
}

bool ObjectAttributesVTable::Delete(std::int32_t objectKey, const std::wstring& attributeType)
{
    // There is no way here to delete a single version.
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_object_attributes_v " +
                                          ObjectAndTypeCondition(objectKey, attributeType) + L" " +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<IObjectAttributesVTable> MakeObjectAttributesVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjectAttributesVTable, ObjectAttributesVTable>(args);
}

}  // namespace Orvalin::Dao
