/*
 * Turns calls on stage columns into SQL text for vq_stage_col and runs it through one shared
 * statement. Reads meet in Select and deletes in Delete, and both take a complete WHERE clause
 * from the calling method. Insert and Update draw column names and value texts from StageColTexts,
 * so one list serves both. Insert then runs a second query to learn the key of the new row.
 */
#include "DaoLib/Stage/StageColTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnValueTexts.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The 48 columns but sc_col_key, in the table's order.
std::vector<ColumnValueText> StageColTexts(const StageColColumnValues& v)
{
    // The INSERT joins its column names and its values from this one vector, so each value stays
    // under its own column. A new table column needs an entry here as well as a field in
    // StageColColumnValues; without the entry it is neither inserted nor updated.
    return {
        IntegerValueText(L"sc_obj_key", v.sc_obj_key),
        QuotedValueText(L"vq_stage_col", L"sc_col_name", v.sc_col_name),
        QuotedValueText(L"vq_stage_col", L"sc_display_name", v.sc_display_name),
        QuotedValueText(L"vq_stage_col", L"sc_data_type", v.sc_data_type),
        QuotedValueText(L"vq_stage_col", L"sc_nulls_flag", v.sc_nulls_flag),
        QuotedValueText(L"vq_stage_col", L"sc_numeric_flag", v.sc_numeric_flag),
        QuotedValueText(L"vq_stage_col", L"sc_additive_flag", v.sc_additive_flag),
        QuotedValueText(L"vq_stage_col", L"sc_attribute_flag", v.sc_attribute_flag),
        QuotedValueText(L"vq_stage_col", L"sc_format", v.sc_format),
        QuotedValueText(L"vq_stage_col", L"sc_src_table", v.sc_src_table),
        QuotedValueText(L"vq_stage_col", L"sc_src_column", v.sc_src_column),
        QuotedValueText(L"vq_stage_col", L"sc_src_strategy", v.sc_src_strategy),
        IntegerValueText(L"sc_order", v.sc_order),
        QuotedValueText(L"vq_stage_col", L"sc_key_type", v.sc_key_type),
        QuotedValueText(L"vq_stage_col", L"sc_join_flag", v.sc_join_flag),
        QuotedValueText(L"vq_stage_col", L"sc_business_key_ind", v.sc_business_key_ind),
        QuotedValueText(L"vq_stage_col", L"sc_attributes", v.sc_attributes),
        QuotedValueText(L"vq_stage_col", L"sc_transform_type", v.sc_transform_type),
        QuotedValueText(L"vq_stage_col", L"sc_transform_model", v.sc_transform_model),
        QuotedValueText(L"vq_stage_col", L"sc_transform_code", v.sc_transform_code),
        QuotedValueText(L"vq_stage_col", L"sc_doc_1", v.sc_doc_1),
        QuotedValueText(L"vq_stage_col", L"sc_doc_2", v.sc_doc_2),
        QuotedValueText(L"vq_stage_col", L"sc_doc_3", v.sc_doc_3),
        QuotedValueText(L"vq_stage_col", L"sc_doc_4", v.sc_doc_4),
        QuotedValueText(L"vq_stage_col", L"sc_doc_5", v.sc_doc_5),
        QuotedValueText(L"vq_stage_col", L"sc_doc_6", v.sc_doc_6),
        QuotedValueText(L"vq_stage_col", L"sc_doc_7", v.sc_doc_7),
        QuotedValueText(L"vq_stage_col", L"sc_doc_8", v.sc_doc_8),
        QuotedValueText(L"vq_stage_col", L"sc_doc_9", v.sc_doc_9),
        QuotedValueText(L"vq_stage_col", L"sc_doc_10", v.sc_doc_10),
        QuotedValueText(L"vq_stage_col", L"sc_doc_11", v.sc_doc_11),
        QuotedValueText(L"vq_stage_col", L"sc_doc_12", v.sc_doc_12),
        QuotedValueText(L"vq_stage_col", L"sc_doc_13", v.sc_doc_13),
        QuotedValueText(L"vq_stage_col", L"sc_doc_14", v.sc_doc_14),
        QuotedValueText(L"vq_stage_col", L"sc_doc_15", v.sc_doc_15),
        QuotedValueText(L"vq_stage_col", L"sc_doc_16", v.sc_doc_16),
        QuotedValueText(L"vq_stage_col", L"sc_primary_index_ind", v.sc_primary_index_ind),
        QuotedValueText(L"vq_stage_col", L"sc_default_value", v.sc_default_value),
        QuotedValueText(L"vq_stage_col", L"sc_case_flag", v.sc_case_flag),
        QuotedValueText(L"vq_stage_col", L"sc_title", v.sc_title),
        QuotedValueText(L"vq_stage_col", L"sc_compress_flag", v.sc_compress_flag),
        QuotedValueText(L"vq_stage_col", L"sc_compress_value", v.sc_compress_value),
        QuotedValueText(L"vq_stage_col", L"sc_comments", v.sc_comments),
        QuotedValueText(L"vq_stage_col", L"sc_col_type", v.sc_col_type),
        QuotedValueText(L"vq_stage_col", L"sc_update_flag", v.sc_update_flag),
        QuotedValueText(L"vq_stage_col", L"sc_display_type", v.sc_display_type),
        QuotedValueText(L"vq_stage_col", L"sc_pre_join_source", v.sc_pre_join_source),
        QuotedValueText(L"vq_stage_col", L"sc_ind_1", v.sc_ind_1),
    };
}

}  // namespace

// The settings are held by reference, so they must outlive this object; the statement is shared.
StageColTable::StageColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t StageColTable::Insert(const StageColColumnValues& values)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    const auto columns = StageColTexts(values);
    // The key's column and value go in front of the joined lists with no comma written between, so
    // a part that is not empty must bring its own separator. Both parts must be present or both
    // absent, or the two lists would differ in length.
    const MadeKey key = MadeKeyOf(variant, L"sc_col_key", L"vq_stage_col_seq");
    // What the INSERT itself answers says nothing here: the read-back does.
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_stage_col (" + key.column + JoinedColumnNames(columns) +
                            L") VALUES (" + key.value + JoinedValues(columns) + L")" + terminator);
    // @@IDENTITY answers with the last identity made on the connection, whatever the table, so it
    // is asked on the same statement straight after the INSERT. Another identity insert run
    // between the two would change the answer.
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    // The lookup uses the same table key and name that were just inserted: for table 42 and column
    // Cust_Id it asks for the row of table 42 whose name equals Cust_Id in any letter case.
    return ReadBackKey(*m_statement, L"SELECT sc_col_key FROM " + prefix + L"vq_stage_col WHERE sc_obj_key = " +
                                         std::to_wstring(values.sc_obj_key) + L" AND " +
                                         UpperEquals(L"sc_col_name", values.sc_col_name) + terminator);
}

// The condition is handed on as it is, so it must begin with its own WHERE.
IStageColTable::Rows StageColTable::Select(const std::wstring& condition)
{
    return SelectRows<StageColTableRow>(m_statement, m_settings, L"vq_stage_col", condition);
}

IStageColTable::Rows StageColTable::ListByObjectKey(std::int32_t objectKey)
{
    return Select(WhereKeyEquals(L"sc_obj_key", objectKey));
}

IStageColTable::Rows StageColTable::GetByColumnKey(std::int32_t columnKey)
{
    return Select(WhereKeyEquals(L"sc_col_key", columnKey));
}

// No table key takes part, so columns of this name come back from every stage table that has one;
// ListByObjectKeyAndColumnName narrows it to one table.
IStageColTable::Rows StageColTable::ListByColumnName(const std::wstring& columnName)
{
    return Select(WhereUpperEquals(L"sc_col_name", columnName));
}

IStageColTable::Rows StageColTable::ListByDisplayName(const std::wstring& displayName)
{
    return Select(WhereUpperEquals(L"sc_display_name", displayName));
}

IStageColTable::Rows StageColTable::ListByKeyType(const std::wstring& keyType)
{
    return Select(WhereUpperEquals(L"sc_key_type", keyType));
}

IStageColTable::Rows StageColTable::ListByBusinessKeyIndicator(const std::wstring& indicator)
{
    return Select(WhereUpperEquals(L"sc_business_key_ind", indicator));
}

IStageColTable::Rows StageColTable::ListByObjectKeyAndColumnName(std::int32_t objectKey, const std::wstring& columnName)
{
    // WhereKeyEquals brings the word WHERE, while UpperEquals gives the bare test. Using
    // WhereUpperEquals after the AND would put a second WHERE into the statement.
    return Select(WhereKeyEquals(L"sc_obj_key", objectKey) + L" AND " + UpperEquals(L"sc_col_name", columnName));
}

IStageColTable::Rows StageColTable::ListByObjectKeyAndKeyTypes(std::int32_t objectKey,
                                                               const std::vector<wchar_t>& keyTypes)
{
    // An empty IN list is no statement any RDBMS takes.
    if (keyTypes.empty())
        return std::make_shared<EmptyRowSet<StageColTableRow>>();
    // Each code becomes a quoted literal of one character.
    std::vector<std::wstring> codes;
    for (const wchar_t code : keyTypes)
        codes.push_back(QuoteSqlString(std::wstring(1, code)));
    // The first code starts the joined text and the range begins at the second, so no comma leads
    // the list. Both front() and begin() + 1 need at least one code, which the early return above
    // ensures.
    return Select(WhereKeyEquals(L"sc_obj_key", objectKey) + L" AND sc_key_type IN (" +
                  JoinStrings(codes.begin() + 1, codes.end(), codes.front(), L",") + L")");
}

// The skip list drops sc_obj_key, so 47 of the 48 columns are assigned; sc_col_key is not in the
// list at all and only picks the row. To change one field, the caller must fill the others with
// their present contents, since a field left at its default overwrites what is stored.
bool StageColTable::Update(std::int32_t columnKey, const StageColColumnValues& values)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_stage_col SET " +
                                          JoinedAssignments(StageColTexts(values), {L"sc_obj_key"}) + L" " +
                                          WhereKeyEquals(L"sc_col_key", columnKey) + m_settings.StatementTerminator());
}

// The condition must carry its own WHERE, because nothing here adds one and a DELETE without it
// empties the table.
bool StageColTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_stage_col " + condition +
                                          m_settings.StatementTerminator());
}

// A stage table that has no columns answers false, so false here need not mean that anything is
// left to delete.
bool StageColTable::DeleteByObjectKey(std::int32_t objectKey)
{
    return Delete(WhereKeyEquals(L"sc_obj_key", objectKey));
}

bool StageColTable::DeleteByColumnKey(std::int32_t columnKey)
{
    return Delete(WhereKeyEquals(L"sc_col_key", columnKey));
}

bool StageColTable::DeleteByColumnKeys(const std::vector<std::int32_t>& columnKeys)
{
    if (columnKeys.empty())
        return true;
    const auto keys = ToWStrings(columnKeys);
    // Keys 4, 7 and 9 give WHERE sc_col_key IN (4,7,9), one statement for all of them. The result
    // does not tell which keys had a row: one match is enough for true.
    return Delete(L"WHERE sc_col_key IN (" + JoinStrings(keys.begin() + 1, keys.end(), keys.front(), L",") + L")");
}

// Reaches across all stage tables, as do the deletes by display name, key type and business key
// indicator below; only the deletes by object key and column key are bound to given keys.
bool StageColTable::DeleteByColumnName(const std::wstring& columnName)
{
    return Delete(WhereUpperEquals(L"sc_col_name", columnName));
}

bool StageColTable::DeleteByDisplayName(const std::wstring& displayName)
{
    return Delete(WhereUpperEquals(L"sc_display_name", displayName));
}

bool StageColTable::DeleteByKeyType(const std::wstring& keyType)
{
    return Delete(WhereUpperEquals(L"sc_key_type", keyType));
}

bool StageColTable::DeleteByBusinessKeyIndicator(const std::wstring& indicator)
{
    return Delete(WhereUpperEquals(L"sc_business_key_ind", indicator));
}

// StageColTable is abstract, as Variant() is pure virtual, so the object handed out is of a
// derived class that fixes the RDBMS.
std::shared_ptr<IStageColTable> MakeStageColTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageColTable, StageColTable>(args);
}

}  // namespace Orvalin::Dao
