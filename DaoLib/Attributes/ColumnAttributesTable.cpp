/*
 * Turns each call on vq_column_attributes into one SQL text and runs it on the statement given at
 * construction. Reads go through Select, which wraps a caller's clause in the column list, table
 * name and terminator; writes go straight to ExecDirect and return nothing, so a caller is not
 * told whether a row matched. Insert and Update check the JSON's width before they send anything.
 */
#include "DaoLib/Attributes/ColumnAttributesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Leaves out the WHERE so that a type test can follow with AND; keys 12 and 3 give "ca_obj_key =
// 12 AND ca_col_key = 3".
std::wstring KeysCondition(std::int32_t objectKey, std::int32_t columnKey)
{
    return L"ca_obj_key = " + std::to_wstring(objectKey) + L" AND ca_col_key = " + std::to_wstring(columnKey);
}

}  // namespace

// The prefix is later joined directly to the table name, so any separator must already be part of
// it.
ColumnAttributesTable::ColumnAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The condition is a whole clause with its own keyword, WHERE or ORDER BY, because it lands right
// after the table name.
IColumnAttributesTable::RowSet ColumnAttributesTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<ColumnAttributesTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ColumnAttributesTableRow>() + L"\n FROM " + m_prefix +
                         L"vq_column_attributes\n" + condition + L"\n" + m_terminator);
}

IColumnAttributesTable::RowSet ColumnAttributesTable::GetAll()
{
    return Select(L"ORDER BY ca_obj_key");
}

std::optional<ColumnAttributesTableRow> ColumnAttributesTable::GetByKeysAndType(std::int32_t objectKey,
                                                                                std::int32_t columnKey,
                                                                                const std::wstring& attributeType)
{
    // Types stored for one key pair that differ just in letter case all match here, and
    // ZeroOrOneRow then refuses the result.
    return ZeroOrOneRow(Select(L"WHERE " + KeysCondition(objectKey, columnKey) + L" AND " +
                               UpperEquals(L"ca_att_type", attributeType)));
}

void ColumnAttributesTable::Insert(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                                   const std::wstring& valuesJson)
{
    // Checked apart from the quoting, because QuoteLongText is told neither table nor column and
    // so cannot know the width.
    RequireFitsColumn(L"vq_column_attributes", L"ca_att_values_json", valuesJson);
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix +
                            L"vq_column_attributes\n(ca_obj_key, ca_col_key, ca_att_type, ca_att_values_json)\n"
                            L"VALUES (\n" +
                            std::to_wstring(objectKey) + L",\n" + std::to_wstring(columnKey) + L",\n" +
                            QuotedColumnText(L"vq_column_attributes", L"ca_att_type", attributeType) + L",\n" +
                            QuoteLongText(Variant(), valuesJson) + L"\n)" + m_terminator);
}

void ColumnAttributesTable::Update(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                                   const std::wstring& valuesJson)
{
    RequireFitsColumn(L"vq_column_attributes", L"ca_att_values_json", valuesJson);
    // The type is compared here, not stored, so it is quoted without the column check that Insert
    // makes.
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_column_attributes\n SET ca_att_values_json = " +
                            QuoteLongText(Variant(), valuesJson) + L"\n WHERE " + KeysCondition(objectKey, columnKey) +
                            L" AND ca_att_type = " + QuoteSqlString(attributeType) + m_terminator);
}

void ColumnAttributesTable::Delete(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_column_attributes\n WHERE " +
                            KeysCondition(objectKey, columnKey) + L" AND ca_att_type = " +
                            QuoteSqlString(attributeType) + m_terminator);
}

std::shared_ptr<IColumnAttributesTable> MakeColumnAttributesTable(const DaoBuildArgs& args)
{
    // ColumnAttributesTable is abstract, so the object made must be of a derived class that
    // supplies Variant().
    return MakeDaoClass<DaoKind::ColumnAttributesTable, ColumnAttributesTable>(args);
}

}  // namespace Orvalin::Dao
