/*
 * Keeps JSON attribute values per object by building SQL text from the table prefix, the values
 * and the terminator, then running it on one shared statement. Both reads pass their clause to
 * Select and differ in what they do with the row set: GetAll hands it on, GetByKeyAndType reduces
 * it to at most one row. The writes send one statement each and report no row count.
 */
#include "DaoLib/Attributes/ObjectAttributesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The pair's order matters: prefix first, terminator second. Both are wide strings, so a swap
// would still compile.
ObjectAttributesTable::ObjectAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The column list comes from the row type, which keeps the selected columns in step with the row
// that is read.
IObjectAttributesTable::RowSet ObjectAttributesTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<ObjectAttributesTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ObjectAttributesTableRow>() + L"\n FROM " + m_prefix +
                         L"vq_object_attributes\n" + condition + L"\n" + m_terminator);
}

IObjectAttributesTable::RowSet ObjectAttributesTable::GetAll()
{
    return Select(L"ORDER BY oat_obj_key");
}

std::optional<ObjectAttributesTableRow> ObjectAttributesTable::GetByKeyAndType(std::int32_t objectKey,
                                                                               const std::wstring& attributeType)
{
    // UpperEquals ignores letter case, while Update and Delete put the type into the SQL as given;
    // pass them the stored spelling.
    return ZeroOrOneRow(Select(L"WHERE oat_obj_key = " + std::to_wstring(objectKey) + L" AND " +
                               UpperEquals(L"oat_att_type", attributeType)));
}

void ObjectAttributesTable::Insert(std::int32_t objectKey, const std::wstring& attributeType,
                                   const std::wstring& valuesJson)
{
    // Must stay ahead of ExecDirect, so that a JSON text too long for its column is refused before
    // the database sees it.
    RequireFitsColumn(L"vq_object_attributes", L"oat_att_values_json", valuesJson);
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix +
                            L"vq_object_attributes\n(oat_obj_key, oat_att_type, oat_att_values_json)\nVALUES (\n" +
                            std::to_wstring(objectKey) + L",\n" +
                            QuotedColumnText(L"vq_object_attributes", L"oat_att_type", attributeType) + L",\n" +
                            QuoteLongText(Variant(), valuesJson) + L"\n)" + m_terminator);
}

void ObjectAttributesTable::Update(std::int32_t objectKey, const std::wstring& attributeType,
                                   const std::wstring& valuesJson)
{
    RequireFitsColumn(L"vq_object_attributes", L"oat_att_values_json", valuesJson);
    // Variant() tells QuoteLongText which RDBMS the long literal is for; the rest of the statement
    // is the same on each.
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_object_attributes\n SET oat_att_values_json = " +
                            QuoteLongText(Variant(), valuesJson) + L"\n WHERE oat_obj_key = " +
                            std::to_wstring(objectKey) + L" AND oat_att_type = " + QuoteSqlString(attributeType) +
                            m_terminator);
}

void ObjectAttributesTable::Delete(std::int32_t objectKey, const std::wstring& attributeType)
{
    // Removes the row of one type; the object's rows of other types stay.
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_object_attributes\n WHERE oat_obj_key = " +
                            std::to_wstring(objectKey) + L" AND oat_att_type = " + QuoteSqlString(attributeType) +
                            m_terminator);
}

std::shared_ptr<IObjectAttributesTable> MakeObjectAttributesTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjectAttributesTable, ObjectAttributesTable>(args);
}

}  // namespace Orvalin::Dao
