/*
 * Builds and runs the SQL for attribute rows found by object key and type. General writes take a
 * set of optional columns and name just those that have a value, while the two save methods first
 * look for the general row (key 0, type M) and then choose UPDATE or INSERT. The methods returning
 * bool after a change pass on ExecChanging's answer; the others give no sign of whether a row
 * matched. One statement serves all calls, so a row set used inside a method is released before
 * the next statement runs.
 */
#include "DaoLib/Attributes/TableAttributesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Each optional item stands on a line of its own.
constexpr const wchar_t* ItemLead = L"\n    ";

// Must name the same row as the lookup in HasGeneralRow and the literals 0 and 'M' in both
// INSERTs; changing one alone would make the save methods test one row and write another.
constexpr const wchar_t* GeneralRow = L"WHERE ta_obj_key = 0 AND ta_type = 'M'";

// Starts with WHERE but has no leading blank or line break, so each caller must supply one before
// it.
std::wstring KeyAndType(std::int32_t objKey, const std::wstring& attributeType)
{
    return L"WHERE ta_obj_key = " + std::to_wstring(objKey) + L" AND ta_type = " + QuoteSqlString(attributeType);
}

// The column of an "N" row that refers to a UI configuration of the kind.
const wchar_t* UiConfigurationColumn(const std::wstring& configurationType)
{
    // The comparisons are exact, so "columnproperties" falls through to nullptr. A caller must
    // test for that before joining the result into SQL.
    if (configurationType == L"ConnectionProperties")
        return L"ta_val_1";
    if (configurationType == L"LoadTableProperties")
        return L"ta_val_2";
    if (configurationType == L"ColumnProperties")
        return L"ta_val_3";
    return nullptr;
}

}  // namespace

// The first string goes directly before table names and the second directly after the last token
// of a statement; nothing is added between them.
TableAttributesTable::TableAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

void TableAttributesTable::Insert(std::int32_t objKey, const std::wstring& attributeType, const OptionalColumns& values)
{
    // Columns and texts come from one call and must keep the same order, since SQL matches them by
    // position. Both are empty when no value is set; the tests below then drop the joining comma,
    // leaving a row with just its key and type.
    const auto [columns, texts] = BuildOptionalColumnList(ItemLead, TableAttributesOptionalColumns(), values);
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_table_attributes (ta_obj_key, ta_type" +
                            (columns.empty() ? L"" : L", " + columns) + L") VALUES (" + std::to_wstring(objKey) +
                            L", " + QuotedColumnText(L"vq_table_attributes", L"ta_type", attributeType) +
                            (texts.empty() ? L"" : L", " + texts) + L")" + m_terminator);
}

// Decides between UPDATE and INSERT for both save methods. With two general rows ZeroOrOneRow
// throws, so the save ends before it writes anything.
bool TableAttributesTable::HasGeneralRow()
{
    // Asked through the interface; the row set goes before the next statement.
    ITableAttributesTable& self = *this;
    return ZeroOrOneRow(self.GetByObjKeyAndType(0, L"M")).has_value();
}

void TableAttributesTable::SaveGeneralAttributes(const std::wstring& text1, const std::wstring& text2,
                                                 const std::wstring& text3, const std::wstring& text4,
                                                 std::int32_t value1, std::int32_t value2, std::int32_t value3,
                                                 const std::wstring& indicator1, const std::wstring& indicator2,
                                                 const std::wstring& indicator3, const std::wstring& indicator4,
                                                 const std::optional<std::wstring>& indicator6,
                                                 const std::wstring& indicator7)
{
    if (HasGeneralRow()) {
        // Indicator 6 stands last in the SET list because it may be missing: it brings its own
        // leading comma, so leaving it out needs no other change. Columns not named here, such as
        // ta_text_10, keep their values.
        m_statement->ExecDirect(
            L"UPDATE " + m_prefix + L"vq_table_attributes SET\n    ta_text_1 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_text_1", text1) + L",\n    ta_text_2 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_text_2", text2) + L",\n    ta_text_3 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_text_3", text3) + L",\n    ta_text_4 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_text_4", text4) + L",\n    ta_val_1 = " +
            std::to_wstring(value1) + L",\n    ta_val_2 = " + std::to_wstring(value2) + L",\n    ta_val_3 = " +
            std::to_wstring(value3) + L",\n    ta_ind_1 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_ind_1", indicator1) + L",\n    ta_ind_2 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_ind_2", indicator2) + L",\n    ta_ind_3 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_ind_3", indicator3) + L",\n    ta_ind_4 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_ind_4", indicator4) + L",\n    ta_ind_7 = " +
            QuotedColumnText(L"vq_table_attributes", L"ta_ind_7", indicator7) +
            (indicator6 ? L",\n    ta_ind_6 = " + QuotedColumnText(L"vq_table_attributes", L"ta_ind_6", *indicator6)
                        : L"") +
            L"\n" + GeneralRow + m_terminator);
        return;
    }
    // Unlike the UPDATE, this always names ta_ind_6 and writes NULL when there is no value, so
    // that the 15 columns and 15 values still line up.
    m_statement->ExecDirect(
        L"INSERT INTO " + m_prefix +
        L"vq_table_attributes(ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, "
        L"ta_val_1, ta_val_2, ta_val_3, ta_ind_1, ta_ind_2, ta_ind_3, ta_ind_4, ta_ind_6, "
        L"ta_ind_7) VALUES (0, 'M', " +
        QuotedColumnText(L"vq_table_attributes", L"ta_text_1", text1) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_text_2", text2) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_text_3", text3) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_text_4", text4) + L", " + std::to_wstring(value1) + L", " +
        std::to_wstring(value2) + L", " + std::to_wstring(value3) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_ind_1", indicator1) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_ind_2", indicator2) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_ind_3", indicator3) + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_ind_4", indicator4) + L", " +
        (indicator6 ? QuotedColumnText(L"vq_table_attributes", L"ta_ind_6", *indicator6) : L"NULL") + L", " +
        QuotedColumnText(L"vq_table_attributes", L"ta_ind_7", indicator7) + L")" + m_terminator);
}

// The same column list serves as INSERT target and SELECT source, so the copied values match by
// position, with the version number first in both. Each column of the row type must therefore
// exist in both tables. Rows already in the versioned table are not removed first.
void TableAttributesTable::CopyToVersion(std::int32_t versionNo, std::int32_t objKey)
{
    const std::wstring& columns = ColumnListOf<TableAttributesTableRow>();
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_table_attributes_v (ta_version_no, " + columns +
                            L") SELECT " + std::to_wstring(versionNo) + L", " + columns + L" FROM " + m_prefix +
                            L"vq_table_attributes WHERE ta_obj_key = " + std::to_wstring(objKey) + m_terminator);
}

// No order is asked for, and more than one row may come back; HasGeneralRow relies on seeing them
// all to notice a duplicate.
ITableAttributesTable::Rows TableAttributesTable::GetByObjKeyAndType(std::int32_t objKey,
                                                                     const std::wstring& attributeType)
{
    return MakeRdbmsRowSet<TableAttributesTableRow>(m_statement, L"SELECT " + ColumnListOf<TableAttributesTableRow>() +
                                                                     L"\nFROM " + m_prefix + L"vq_table_attributes\n" +
                                                                     KeyAndType(objKey, attributeType) + m_terminator);
}

bool TableAttributesTable::UpdateByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                                                 const OptionalColumns& values)
{
    const std::wstring assignments = BuildOptionalColumnAssignments(ItemLead, TableAttributesOptionalColumns(), values);
    // Without this return the text would run from SET straight into WHERE, which is not valid SQL.
    // True here does not show that the row exists.
    if (assignments.empty())
        return true;
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + L"vq_table_attributes SET" + assignments + L"\n" +
                                          KeyAndType(objKey, attributeType) + m_terminator);
}

// Takes a plain string rather than an optional, so a statement is sent even for an empty text.
bool TableAttributesTable::UpdateText1ByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                                                      const std::wstring& text)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + L"vq_table_attributes SET     ta_text_1 = " +
                                          QuotedColumnText(L"vq_table_attributes", L"ta_text_1", text) + L" " +
                                          KeyAndType(objKey, attributeType) + m_terminator);
}

void TableAttributesTable::SaveGeneralText10(const std::wstring& text)
{
    // This and SaveGeneralAttributes write different columns of the same row, so they can be
    // called in either order: whichever comes first makes the row, and the other updates it.
    if (HasGeneralRow()) {
        m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_table_attributes SET\n    ta_text_10 = " +
                                QuotedColumnText(L"vq_table_attributes", L"ta_text_10", text) + L"\n" + GeneralRow +
                                m_terminator);
        return;
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_table_attributes(ta_obj_key, ta_type, ta_text_10) " +
                            L"VALUES (0, 'M', " + QuotedColumnText(L"vq_table_attributes", L"ta_text_10", text) + L")" +
                            m_terminator);
}

// Covers all types of the object. Key 0 would take the general row with it.
void TableAttributesTable::DeleteByObjKey(std::int32_t objKey)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_table_attributes WHERE ta_obj_key = " +
                            std::to_wstring(objKey) + m_terminator);
}

bool TableAttributesTable::DeleteByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType)
{
    // The space after the table name is needed, as KeyAndType begins directly with WHERE.
    return ExecChanging(*m_statement, L"DELETE FROM " + m_prefix + L"vq_table_attributes " +
                                          KeyAndType(objKey, attributeType) + m_terminator);
}

// Only the presence of a row counts; its buffers meet the table's columns by
// position.
bool TableAttributesTable::IsUiConfigurationInUse(std::int32_t configurationKey, const std::wstring& configurationType)
{
    const wchar_t* column = UiConfigurationColumn(configurationType);
    // An unknown kind is answered without a query; joining the null pointer into the text below
    // would be undefined behaviour.
    if (!column)
        return false;
    // For key 7 and "LoadTableProperties" the condition reads ta_type = 'N' AND ta_val_2 = 7. The
    // row set is a temporary, released when this statement ends, so it does not hold the shared
    // statement afterwards.
    return !MakeRdbmsRowSet<TableAttributesTableRow>(
                m_statement, L"Select * FROM " + m_prefix + L"vq_table_attributes WHERE ta_type = 'N' AND " + column +
                                 L" = " + std::to_wstring(configurationKey) + m_terminator)
                ->WasEmpty();
}

std::shared_ptr<ITableAttributesTable> MakeTableAttributesTable(const DaoBuildArgs& args)
{
    // This class has no Variant(): its SQL takes the same form on each RDBMS, apart from the
    // prefix and terminator it is given.
    return MakeDaoClass<DaoKind::TableAttributesTable, TableAttributesTable>(args);
}

}  // namespace Orvalin::Dao
