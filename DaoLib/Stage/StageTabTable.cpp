/*
 * Reads and writes the rows of vq_stage_tab, one per stage table, by building SQL text and running
 * it on one shared statement. StageTabTexts turns a set of values into column and value texts;
 * Insert adapts two of them to the RDBMS, and the updates drop the ones that must not change. Each
 * public read, update or delete only chooses a WHERE clause and passes it to Select, Update or
 * Delete, which add the table name and the terminator.
 */
#include "DaoLib/Stage/StageTabTable.h"

#include <vector>

#include "DaoLib/Common/ColumnValueTexts.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The 49 columns in the table's order.
std::vector<ColumnValueText> StageTabTexts(DaoClassVariant variant, const StageTabColumnValues& v)
{
    // The variant is needed just for the four timestamps, whose text depends on the RDBMS. Names
    // and values are later joined from this same vector, so they stay paired; a column without an
    // entry here is neither inserted nor updated.
    return {
        IntegerValueText(L"st_obj_key", v.st_obj_key),
        QuotedValueText(L"vq_stage_tab", L"st_table_name", v.st_table_name),
        QuotedValueText(L"vq_stage_tab", L"st_short_name", v.st_short_name),
        QuotedValueText(L"vq_stage_tab", L"st_schema", v.st_schema),
        QuotedValueText(L"vq_stage_tab", L"st_description", v.st_description),
        QuotedValueText(L"vq_stage_tab", L"st_active", v.st_active),
        QuotedValueText(L"vq_stage_tab", L"st_type_ind", v.st_type_ind),
        QuotedTimestampText(L"st_created", variant, v.st_created, 7),
        QuotedTimestampText(L"st_updated", variant, v.st_updated, 7),
        QuotedValueText(L"vq_stage_tab", L"st_tablespace", v.st_tablespace),
        IntegerValueText(L"st_initial_kb", v.st_initial_kb),
        IntegerValueText(L"st_next_kb", v.st_next_kb),
        IntegerValueText(L"st_min_extents", v.st_min_extents),
        IntegerValueText(L"st_max_extents", v.st_max_extents),
        IntegerValueText(L"st_pct_increase", v.st_pct_increase),
        IntegerValueText(L"st_build_key", v.st_build_key),
        IntegerValueText(L"st_update_key", v.st_update_key),
        QuotedValueText(L"vq_stage_tab", L"st_author", v.st_author),
        QuotedTimestampText(L"st_dbcreated_dt", variant, v.st_dbcreated_dt, 7),
        QuotedTimestampText(L"st_dbmodified_dt", variant, v.st_dbmodified_dt, 7),
        QuotedValueText(L"vq_stage_tab", L"st_post_fix", v.st_post_fix),
        QuotedValueText(L"vq_stage_tab", L"st_gen_spec", v.st_gen_spec),
        QuotedValueText(L"vq_stage_tab", L"st_where", v.st_where),
        QuotedValueText(L"vq_stage_tab", L"st_doc_1", v.st_doc_1),
        QuotedValueText(L"vq_stage_tab", L"st_doc_2", v.st_doc_2),
        QuotedValueText(L"vq_stage_tab", L"st_doc_3", v.st_doc_3),
        QuotedValueText(L"vq_stage_tab", L"st_doc_4", v.st_doc_4),
        QuotedValueText(L"vq_stage_tab", L"st_doc_5", v.st_doc_5),
        QuotedValueText(L"vq_stage_tab", L"st_doc_6", v.st_doc_6),
        QuotedValueText(L"vq_stage_tab", L"st_doc_7", v.st_doc_7),
        QuotedValueText(L"vq_stage_tab", L"st_doc_8", v.st_doc_8),
        QuotedValueText(L"vq_stage_tab", L"st_attributes", v.st_attributes),
        IntegerValueText(L"st_pct_free", v.st_pct_free),
        QuotedValueText(L"vq_stage_tab", L"st_buffer_pool_ind", v.st_buffer_pool_ind),
        QuotedValueText(L"vq_stage_tab", L"st_doc_9", v.st_doc_9),
        QuotedValueText(L"vq_stage_tab", L"st_doc_10", v.st_doc_10),
        QuotedValueText(L"vq_stage_tab", L"st_doc_11", v.st_doc_11),
        QuotedValueText(L"vq_stage_tab", L"st_doc_12", v.st_doc_12),
        QuotedValueText(L"vq_stage_tab", L"st_doc_13", v.st_doc_13),
        QuotedValueText(L"vq_stage_tab", L"st_doc_14", v.st_doc_14),
        QuotedValueText(L"vq_stage_tab", L"st_doc_15", v.st_doc_15),
        QuotedValueText(L"vq_stage_tab", L"st_doc_16", v.st_doc_16),
        QuotedValueText(L"vq_stage_tab", L"st_primary_index_unique", v.st_primary_index_unique),
        QuotedValueText(L"vq_stage_tab", L"st_comments", v.st_comments),
        QuotedValueText(L"vq_stage_tab", L"st_multiset_ind", v.st_multiset_ind),
        QuotedValueText(L"vq_stage_tab", L"st_fallback_ind", v.st_fallback_ind),
        QuotedValueText(L"vq_stage_tab", L"st_data_block_size", v.st_data_block_size),
        QuotedValueText(L"vq_stage_tab", L"st_tablespace2", v.st_tablespace2),
        QuotedValueText(L"vq_stage_tab", L"st_indexspace", v.st_indexspace),
    };
}

}  // namespace

StageTabTable::StageTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The caller supplies st_obj_key, so unlike the insert of a stage column there is no key to read
// back, and the result comes from the INSERT itself. The st_build_key and st_update_key in values
// are ignored on every RDBMS. Oracle and Teradata get all 49 columns, SQL Server and Db2 get 47.
bool StageTabTable::Insert(const StageTabColumnValues& values)
{
    std::vector<ColumnValueText> columns;
    // The vector returned here lives until the loop ends, so its entries can be changed in place
    // and then moved into columns.
    for (auto& c : StageTabTexts(Variant(), values)) {
        if (c.column == L"st_build_key" || c.column == L"st_update_key") {
            // A break leaves only the switch, so the entry goes on to push_back with its new
            // value; the continue acts on the loop and drops the column from both the name list
            // and the value list.
            switch (Variant()) {
                case DaoClassVariant::Oracle:
                    // Both keys from the one sequence: Oracle draws one value
                    // per row, so they come out equal.
                    c.value = L"vq_stage_tab_seq.nextval";
                    break;
                case DaoClassVariant::Teradata:
                    // The column stays in the INSERT and is set to NULL outright, so a default on
                    // the table would not apply.
                    c.value = L"NULL";
                    break;
                default:
                    // SQL Server and Db2 leave both to the table.
                    continue;
            }
        }
        columns.push_back(std::move(c));
    }
    return ExecChanging(*m_statement, L"INSERT INTO " + m_settings.TablePrefix() + L"vq_stage_tab (" +
                                          JoinedColumnNames(columns) + L") VALUES (" + JoinedValues(columns) + L")" +
                                          m_settings.StatementTerminator());
}

// Expects a condition that begins with WHERE, or none when all rows are wanted.
IStageTabTable::Rows StageTabTable::Select(const std::wstring& condition)
{
    return SelectRows<StageTabTableRow>(m_statement, m_settings, L"vq_stage_tab", condition);
}

IStageTabTable::Rows StageTabTable::GetByKey(std::int32_t objectKey)
{
    return Select(WhereKeyEquals(L"st_obj_key", objectKey));
}

// Nothing limits the result to one row: if several stage tables bear the name in different letter
// case, all of them are in the row set.
IStageTabTable::Rows StageTabTable::GetByName(const std::wstring& tableName)
{
    return Select(WhereUpperEquals(L"st_table_name", tableName));
}

IStageTabTable::Rows StageTabTable::GetByShortName(const std::wstring& shortName)
{
    return Select(WhereUpperEquals(L"st_short_name", shortName));
}

// A row that Insert wrote on Teradata holds NULL here, which no equality test matches, so it
// cannot be found by build key until an update gives it one. The same holds for the update key.
IStageTabTable::Rows StageTabTable::GetByBuildKey(std::int32_t buildKey)
{
    return Select(WhereKeyEquals(L"st_build_key", buildKey));
}

IStageTabTable::Rows StageTabTable::GetByUpdateKey(std::int32_t updateKey)
{
    return Select(WhereKeyEquals(L"st_update_key", updateKey));
}

IStageTabTable::Rows StageTabTable::ListByTypeInd(const std::wstring& typeIndicator)
{
    return Select(WhereUpperEquals(L"st_type_ind", typeIndicator));
}

// Expects assignments without the word SET and a condition with its own WHERE. The condition alone
// decides how many rows change, and all of them receive the same values.
bool StageTabTable::Update(const std::wstring& assignments, const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_stage_tab SET " + assignments +
                                          L" " + condition + m_settings.StatementTerminator());
}

// Assigns 48 of the 49 columns, leaving out only st_obj_key. Unlike Insert, it does write
// st_build_key and st_update_key from values, so a caller who means to keep them must pass the
// stored ones, along with every other field that is to stay as it is.
bool StageTabTable::UpdateByKey(std::int32_t objectKey, const StageTabColumnValues& values)
{
    return Update(JoinedAssignments(StageTabTexts(Variant(), values), {L"st_obj_key"}),
                  WhereKeyEquals(L"st_obj_key", objectKey));
}

// The name is left out as well, so 47 columns are assigned and the stored name keeps its spelling
// even if values holds another. A rename has to go through a method that matches on something
// else, such as UpdateByKey.
bool StageTabTable::UpdateByName(const std::wstring& tableName, const StageTabColumnValues& values)
{
    return Update(JoinedAssignments(StageTabTexts(Variant(), values), {L"st_obj_key", L"st_table_name"}),
                  WhereUpperEquals(L"st_table_name", tableName));
}

// The short name stays as stored, while st_table_name is written from values.
bool StageTabTable::UpdateByShortName(const std::wstring& shortName, const StageTabColumnValues& values)
{
    return Update(JoinedAssignments(StageTabTexts(Variant(), values), {L"st_obj_key", L"st_short_name"}),
                  WhereUpperEquals(L"st_short_name", shortName));
}

// Only the build key is kept back with the object key; st_update_key is still overwritten from
// values.
bool StageTabTable::UpdateByBuildKey(std::int32_t buildKey, const StageTabColumnValues& values)
{
    return Update(JoinedAssignments(StageTabTexts(Variant(), values), {L"st_obj_key", L"st_build_key"}),
                  WhereKeyEquals(L"st_build_key", buildKey));
}

// The mirror of UpdateByBuildKey: the update key that picks the row stays, and st_build_key is
// overwritten.
bool StageTabTable::UpdateByUpdateKey(std::int32_t updateKey, const StageTabColumnValues& values)
{
    return Update(JoinedAssignments(StageTabTexts(Variant(), values), {L"st_obj_key", L"st_update_key"}),
                  WhereKeyEquals(L"st_update_key", updateKey));
}

// Adds no WHERE of its own, so each caller must pass a full clause; without one the DELETE would
// take every stage table's row.
bool StageTabTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_stage_tab " + condition +
                                          m_settings.StatementTerminator());
}

// Removes the vq_stage_tab row only. This class issues no statement against vq_stage_col, so the
// table's columns are deleted separately, through StageColTable::DeleteByObjectKey.
bool StageTabTable::DeleteByKey(std::int32_t objectKey)
{
    return Delete(WhereKeyEquals(L"st_obj_key", objectKey));
}

bool StageTabTable::DeleteByName(const std::wstring& tableName)
{
    return Delete(WhereUpperEquals(L"st_table_name", tableName));
}

bool StageTabTable::DeleteByShortName(const std::wstring& shortName)
{
    return Delete(WhereUpperEquals(L"st_short_name", shortName));
}

// Like GetByBuildKey, this passes over rows whose build key is NULL.
bool StageTabTable::DeleteByBuildKey(std::int32_t buildKey)
{
    return Delete(WhereKeyEquals(L"st_build_key", buildKey));
}

bool StageTabTable::DeleteByUpdateKey(std::int32_t updateKey)
{
    return Delete(WhereKeyEquals(L"st_update_key", updateKey));
}

std::shared_ptr<IStageTabTable> MakeStageTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageTabTable, StageTabTable>(args);
}

}  // namespace Orvalin::Dao
