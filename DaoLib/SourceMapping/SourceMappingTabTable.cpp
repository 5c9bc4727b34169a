/*
 * Assembles the SQL that creates, copies, finds, changes and deletes source mappings, and passes
 * it to one shared statement. Whatever makes a mapping starts from the same INSERT head, continues
 * with either VALUES or a SELECT, and then reads the new key back. Lookups that return full
 * mapping rows hand a table and condition to Select, which adds column list, prefix and
 * terminator. A mapping can also have a row in an attribute and in an extended attribute table;
 * CopyObjectSettings fills these after the main row, and Delete removes them after it.
 */
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"

#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {
namespace {

// The order here fixes the order of the values in both InsertWithKeyTexts and CopyRow. The list
// starts without a comma because the key column text, when there is one, has to bring its own, and
// it ends with the closing bracket.
const wchar_t* const TabColumnsTail =
    L"smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, smt_update_key, "
    L"smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, smt_doc_5, smt_doc_6, "
    L"smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, smt_doc_14, smt_doc_15, "
    L"smt_doc_16) ";

// These line up with TabColumnsTail from smt_description onwards; parent, name and short name are
// supplied by CopyRow. The two zeros stand at the places of smt_build_key and smt_update_key, so a
// copy starts without the routine keys of its source.
const wchar_t* const CopiedColumns =
    L"smt_description, 0, 0, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, "
    L"smt_doc_5, smt_doc_6, smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, "
    L"smt_doc_14, smt_doc_15, smt_doc_16 ";

const std::wstring KeyColumn = L"smt_source_mapping_key";
const std::wstring KeySequence = L"vq_source_mapping_tab_seq";

// An empty optional means that the column is left as it is. A plain 0 could not say that, since 0
// is itself a value the inserts write to these columns.
struct RoutineKeys {
    std::optional<std::int32_t> smt_build_key;
    std::optional<std::int32_t> smt_update_key;
};

// Ties each member to the column it is written to; UpdateRoutineKeys builds its SET list from this
// table.
const OptionalColumnList<RoutineKeys> RoutineKeyColumns = {
    {L"smt_build_key", OptionalColumn(&RoutineKeys::smt_build_key)},
    {L"smt_update_key", OptionalColumn(&RoutineKeys::smt_update_key)},
};

// " WHEN L.ta_ind_1 = '<kind>' THEN L.ta_val_1" ... for the twelve pairs: the
// template key of the lowest pair of that kind.
std::wstring TemplateKeyCase(wchar_t kind)
{
    // CASE takes the first branch that holds, so the ascending loop gives the lowest pair
    // priority. With ta_ind_1 = '2', ta_ind_3 = '1' and ta_ind_5 = '1', kind '1' yields ta_val_3.
    // The text is left open: the caller adds ELSE NULL END and the column alias.
    std::wstring text = L" CASE";
    for (int n = 1; n <= 12; ++n) {
        const std::wstring number = std::to_wstring(n);
        text += L" WHEN L.ta_ind_" + number + L" = '" + kind + L"' THEN L.ta_val_" + number;
    }
    return text;
}

// The texts that both the insert and the update of a mapping write.
void RequireFitsMappingTexts(const std::wstring& tableName, const std::wstring& shortName,
                             const std::wstring& description, const std::wstring& attributes,
                             const SourceMappingDocs& docs)
{
    // The raw texts are measured, before their quotes are doubled, because the doubling exists
    // only in the SQL and not in the stored value. The specification and where clause are absent
    // here since Update does not write them; InsertWithKeyTexts checks those itself.
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_table_name", tableName);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_short_name", shortName);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_description", description);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_attributes", attributes);
    // The array counts from 0 and the columns from 1, so docs[0] is checked against smt_doc_1 and
    // docs[15] against smt_doc_16.
    for (std::size_t i = 0; i < docs.size(); ++i)
        RequireFitsColumn(L"vq_source_mapping_tab", L"smt_doc_" + std::to_wstring(i + 1), docs[i]);
}

}  // namespace

SourceMappingTabTable::SourceMappingTabTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Gives the INSERT up to the closing bracket of the column list. The caller continues with VALUES
// or SELECT and must put key.value first, made from the same MadeKeyOf arguments, or the values
// shift against the columns.
std::wstring SourceMappingTabTable::InsertHead() const
{
    const MadeKey key = MadeKeyOf(Variant(), KeyColumn, KeySequence);
    return L"INSERT INTO " + m_settings.TablePrefix() + L"vq_source_mapping_tab (" + key.column + TabColumnsTail;
}

// SQL Server answers the connection's last identity; the others find the new
// row again by its parent and name.
std::int32_t SourceMappingTabTable::ReadBackNewKey(std::int32_t parentKey, const std::wstring& tableName)
{
    const std::wstring& t = m_settings.StatementTerminator();
    std::wstring query;
    // @@IDENTITY is not bound to a table: it gives the last identity made on the connection. This
    // call therefore has to follow the insert directly, with no other insert on that connection in
    // between.
    if (Variant() == DaoClassVariant::SqlServer) {
        query = L"SELECT @@IDENTITY" + t;
    } else {
        // The parent key is part of the search because other parents may have a mapping of the
        // same name. The name is compared without regard to letter case, so within one parent it
        // should be unique in that sense for the right key to come back.
        query = L"SELECT smt_source_mapping_key FROM " + m_settings.TablePrefix() +
                L"vq_source_mapping_tab WHERE smt_parent_obj_key = " + std::to_wstring(parentKey) + L" AND " +
                UpperEquals(L"smt_table_name", tableName) + t;
    }
    return ReadBackKey(*m_statement, query);
}

std::int32_t SourceMappingTabTable::InsertWithKeyTexts(std::int32_t parentKey, const std::wstring& tableName,
                                                       const std::wstring& shortName, const std::wstring& description,
                                                       const std::wstring& buildKeyText,
                                                       const std::wstring& updateKeyText, const std::wstring& genSpec,
                                                       const std::wstring& where, const std::wstring& attributes,
                                                       const SourceMappingDocs& docs)
{
    // All width checks come before the statement is built, so a text that is refused leaves the
    // table untouched.
    RequireFitsMappingTexts(tableName, shortName, description, attributes, docs);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_gen_spec", genSpec);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_where", where);
    const MadeKey key = MadeKeyOf(Variant(), KeyColumn, KeySequence);
    // The two routine key texts go into the statement unquoted and unescaped, so they must be
    // complete SQL expressions such as the decimal numbers Insert passes. The where clause goes
    // through QuoteLongText, which is given the variant and supplies its own quotes, unlike the
    // literals around it.
    std::wstring sql = InsertHead() + L"VALUES (" + key.value + std::to_wstring(parentKey) + L", '" +
                       EscapeSqlQuotes(tableName) + L"', '" + EscapeSqlQuotes(shortName) + L"', '" +
                       EscapeSqlQuotes(description) + L"', " + buildKeyText + L", " + updateKeyText + L", '" +
                       EscapeSqlQuotes(genSpec) + L"', " + QuoteLongText(Variant(), where) + L", '" +
                       EscapeSqlQuotes(attributes);
    // The literal for the attributes is still open at this point. Each round closes the literal
    // before it and opens the next, and the bracket text after the loop closes the last one. The
    // number of docs must equal the sixteen smt_doc columns of the head.
    for (const auto& doc : docs)
        sql += L"', '" + EscapeSqlQuotes(doc);
    sql += L"')" + m_settings.StatementTerminator();
    m_statement->ExecDirect(sql);
    return ReadBackNewKey(parentKey, tableName);
}

// Takes the routine keys as numbers and turns them into the SQL texts that InsertWithKeyTexts
// expects; everything else passes through unchanged.
std::int32_t SourceMappingTabTable::Insert(std::int32_t parentKey, const std::wstring& tableName,
                                           const std::wstring& shortName, const std::wstring& description,
                                           std::int32_t buildKey, std::int32_t updateKey, const std::wstring& genSpec,
                                           const std::wstring& where, const std::wstring& attributes,
                                           const SourceMappingDocs& docs)
{
    return InsertWithKeyTexts(parentKey, tableName, shortName, description, std::to_wstring(buildKey),
                              std::to_wstring(updateKey), genSpec, where, attributes, docs);
}

// Only parent and names are given; both routine keys become 0 and the texts, including all docs,
// are passed empty. The width checks and the read back of Insert apply here too.
std::int32_t SourceMappingTabTable::InsertWithDefaults(std::int32_t parentKey, const std::wstring& tableName,
                                                       const std::wstring& shortName)
{
    return Insert(parentKey, tableName, shortName, L"", 0, 0, L"", L"", L"", SourceMappingDocs{});
}

// Shared by Copy and CopyFromVersion, which differ only in the table and condition they pass. That
// condition should select a single row, because only one key is read back.
std::int32_t SourceMappingTabTable::CopyRow(std::int32_t newParentKey, const std::wstring& newTableName,
                                            const std::wstring& newShortName, const std::wstring& fromAndCondition)
{
    // Only the two new names are measured, since the other texts move from column to column inside
    // the database.
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_table_name", newTableName);
    RequireFitsColumn(L"vq_source_mapping_tab", L"smt_short_name", newShortName);
    const MadeKey key = MadeKeyOf(Variant(), KeyColumn, KeySequence);
    // The new key, parent and names are constants in the SELECT list, followed by columns of the
    // source row. Copying mapping 7 to parent 40 thus selects 40 and the new names, then the
    // description, 0, 0 and the remaining texts of row 7.
    m_statement->ExecDirect(InsertHead() + L"SELECT " + key.value + std::to_wstring(newParentKey) + L", '" +
                            EscapeSqlQuotes(newTableName) + L"', '" + EscapeSqlQuotes(newShortName) + L"', " +
                            CopiedColumns + fromAndCondition + m_settings.StatementTerminator());
    return ReadBackNewKey(newParentKey, newTableName);
}

std::int32_t SourceMappingTabTable::Copy(std::int32_t newParentKey, const std::wstring& newTableName,
                                         const std::wstring& newShortName, std::int32_t sourceMappingKey)
{
    return CopyRow(newParentKey, newTableName, newShortName,
                   L"FROM " + m_settings.TablePrefix() + L"vq_source_mapping_tab WHERE smt_source_mapping_key = " +
                       std::to_wstring(sourceMappingKey));
}

// Reads from the version table, where the mapping key alone does not settle which version is
// meant, so the version number is part of the condition. The result is a new current mapping, not
// a new version.
std::int32_t SourceMappingTabTable::CopyFromVersion(std::int32_t newParentKey, const std::wstring& newTableName,
                                                    const std::wstring& newShortName, std::int32_t sourceMappingKey,
                                                    std::int32_t versionNumber)
{
    return CopyRow(newParentKey, newTableName, newShortName,
                   L"FROM " + m_settings.TablePrefix() + L"vq_source_mapping_tab_v WHERE smt_source_mapping_key = " +
                       std::to_wstring(sourceMappingKey) + L" AND smt_version_no = " + std::to_wstring(versionNumber));
}

// The fragment must begin with a table name that has no prefix, because the prefix is put directly
// before it. Any further table in the fragment needs the prefix added by the caller, as the joins
// below do. Callers leave out the terminator, which is appended here.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::Select(const std::wstring& fromAndCondition)
{
    return MakeRdbmsRowSet<SourceMappingTabTableRow>(
        m_statement, L"SELECT " + ColumnListOf<SourceMappingTabTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         fromAndCondition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::GetByKey(std::int32_t sourceMappingKey)
{
    return Select(L"vq_source_mapping_tab\nWHERE smt_source_mapping_key = " + std::to_wstring(sourceMappingKey));
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByParent(std::int32_t parentKey)
{
    return Select(L"vq_source_mapping_tab\nWHERE smt_parent_obj_key = " + std::to_wstring(parentKey));
}

// Unlike the searches by mapping name, this compares the object name exactly as given, including
// its letter case.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByParentName(
    const std::wstring& objectName)
{
    return Select(L"vq_source_mapping_tab\nJOIN " + m_settings.TablePrefix() +
                  L"vq_obj_object\nON smt_parent_obj_key = oo_obj_key\nWHERE oo_name = " + QuoteSqlString(objectName));
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByParentAndName(
    std::int32_t parentKey, const std::wstring& tableName)
{
    return Select(L"vq_source_mapping_tab\nWHERE smt_parent_obj_key = " + std::to_wstring(parentKey) + L"\nAND " +
                  UpperEquals(L"smt_table_name", tableName));
}

// The keys arrive as text and are listed in the set's string order, so 7, 12 and 1 become 1,12,7.
// The order has no effect on which rows match.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByParents(
    const std::set<std::wstring>& parentKeys)
{
    std::wstring keys;
    for (const auto& key : parentKeys)
        keys += (keys.empty() ? L"" : L",") + key;
    return Select(L"vq_source_mapping_tab\nWHERE smt_parent_obj_key IN (" + keys + L")");
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByName(const std::wstring& tableName)
{
    return Select(L"vq_source_mapping_tab\n" + WhereUpperEquals(L"smt_table_name", tableName));
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByShortName(const std::wstring& shortName)
{
    return Select(L"vq_source_mapping_tab\n" + WhereUpperEquals(L"smt_short_name", shortName));
}

std::int32_t SourceMappingTabTable::CountByParent(std::int32_t parentKey)
{
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(*)\nFROM " + m_settings.TablePrefix() +
                                 L"vq_source_mapping_tab\nWHERE smt_parent_obj_key = " + std::to_wstring(parentKey) +
                                 m_settings.StatementTerminator(),
                             0);
}

std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListAll()
{
    return Select(L"vq_source_mapping_tab");
}

// Finds mappings whose parent object no longer exists. NOT IN is never true once the inner list
// holds a NULL, so this relies on oo_obj_key having none.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListOrphans()
{
    return Select(L"vq_source_mapping_tab\nWHERE smt_parent_obj_key NOT IN (\n    SELECT oo_obj_key FROM " +
                  m_settings.TablePrefix() + L"vq_obj_object\n)");
}

// Finds attribute rows whose mapping is gone, such as remain when only the first statement of
// Delete took effect. A key is returned once for each such row, as duplicates are not removed.
std::shared_ptr<IRowSet<SourceMappingTabTableOrphanAttRow>> SourceMappingTabTable::ListOrphanAttributeKeys()
{
    const std::wstring& p = m_settings.TablePrefix();
    return MakeRdbmsRowSet<SourceMappingTabTableOrphanAttRow>(
        m_statement, L"SELECT sma_source_mapping_key\nFROM " + p +
                         L"vq_source_mapping_att\nWHERE sma_source_mapping_key NOT IN (\n"
                         L"    SELECT smt_source_mapping_key FROM " +
                         p + L"vq_source_mapping_tab\n)" + m_settings.StatementTerminator());
}

// The counterpart for the extended attribute table, with its own row type because the key column
// has another name.
std::shared_ptr<IRowSet<SourceMappingTabTableOrphanXatRow>> SourceMappingTabTable::ListOrphanExtendedAttributeKeys()
{
    const std::wstring& p = m_settings.TablePrefix();
    return MakeRdbmsRowSet<SourceMappingTabTableOrphanXatRow>(
        m_statement, L"SELECT smx_source_mapping_key\nFROM " + p +
                         L"vq_source_mapping_xat\nWHERE smx_source_mapping_key NOT IN (\n"
                         L"    SELECT smt_source_mapping_key FROM " +
                         p + L"vq_source_mapping_tab\n)" + m_settings.StatementTerminator());
}

// Answers by position rather than by name: each row holds the index into the given vector of a
// name that is in use. For the names A, B and C with A used once and C twice, the rows are 0, 2
// and 2, in no guaranteed order.
std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> SourceMappingTabTable::FindUsed(
    const std::vector<std::wstring>& names, const wchar_t* column)
{
    // Without names the loop would add no SELECT and only the terminator would be left to send, so
    // an empty row set is returned without touching the database.
    if (names.empty())
        return std::make_shared<EmptyRowSet<SourceMappingTabTableUsedNameRow>>();
    std::wstring sql;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            sql += L"UNION ALL\n";
        // UNION ALL keeps one row per mapping found, so a caller has to accept the same index more
        // than once. The column name is inserted as it stands and comes from the two callers
        // below.
        sql += L"SELECT " + std::to_wstring(i) + L" array_index\nFROM " + m_settings.TablePrefix() +
               L"vq_source_mapping_tab\n" + WhereUpperEquals(column, names[i]) + L"\n";
    }
    return MakeRdbmsRowSet<SourceMappingTabTableUsedNameRow>(m_statement, sql + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> SourceMappingTabTable::FindUsedNames(
    const std::vector<std::wstring>& names)
{
    return FindUsed(names, L"smt_table_name");
}

std::shared_ptr<IRowSet<SourceMappingTabTableUsedNameRow>> SourceMappingTabTable::FindUsedShortNames(
    const std::vector<std::wstring>& shortNames)
{
    return FindUsed(shortNames, L"smt_short_name");
}

// Goes from project to mapping through the table that assigns objects to projects. The comma joins
// depend on both key conditions; without either of them the rows would multiply.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByProject(const std::wstring& projectName)
{
    const std::wstring& p = m_settings.TablePrefix();
    return Select(L"vq_source_mapping_tab, " + p + L"vq_obj_project, " + p + L"vq_obj_pro_map\nWHERE " +
                  UpperEquals(L"op_description", projectName) +
                  L"\nAND smt_parent_obj_key = opm_obj_key\nAND opm_project_key = op_project_key");
}

// Follows group, project and object assignments without needing the project table itself.
// Duplicates are not removed, so a mapping whose object belongs to two projects of the group is
// returned twice.
std::shared_ptr<IRowSet<SourceMappingTabTableRow>> SourceMappingTabTable::ListByGroup(const std::wstring& groupName)
{
    const std::wstring& p = m_settings.TablePrefix();
    return Select(L"vq_source_mapping_tab, " + p + L"vq_obj_pro_map, " + p + L"vq_pro_gro_map, " + p +
                  L"vq_obj_group\nWHERE " + UpperEquals(L"og_description", groupName) +
                  L"\nAND smt_parent_obj_key = opm_obj_key\nAND pgm_project_key = opm_project_key\n"
                  L"AND pgm_group_key = og_group_key");
}

// Replaces every value given, so the caller must pass the current value of anything that is to
// stay. The generation specification and where clause are not parameters and keep what is stored.
// The result tells whether a row was changed, which is false for an unknown key.
bool SourceMappingTabTable::Update(std::int32_t sourceMappingKey, std::int32_t parentKey, const std::wstring& tableName,
                                   const std::wstring& shortName, const std::wstring& description,
                                   std::int32_t buildKey, std::int32_t updateKey, const std::wstring& attributes,
                                   const SourceMappingDocs& docs)
{
    RequireFitsMappingTexts(tableName, shortName, description, attributes, docs);
    std::wstring sql = L"UPDATE " + m_settings.TablePrefix() + L"vq_source_mapping_tab SET " +
                       L"    smt_parent_obj_key = " + std::to_wstring(parentKey) + L", " + L"    smt_table_name = '" +
                       EscapeSqlQuotes(tableName) + L"', " + L"    smt_short_name = '" + EscapeSqlQuotes(shortName) +
                       L"', " + L"    smt_description = '" + EscapeSqlQuotes(description) + L"', " +
                       L"    smt_build_key = " + std::to_wstring(buildKey) + L", " + L"    smt_update_key = " +
                       std::to_wstring(updateKey) + L", " + L"    smt_attributes = '" + EscapeSqlQuotes(attributes) +
                       L"', ";
    // The last doc is followed by a space in place of the comma, because WHERE comes next and a
    // comma there would break the statement.
    for (std::size_t i = 0; i < docs.size(); ++i) {
        sql += L"    smt_doc_" + std::to_wstring(i + 1) + L" = '" + EscapeSqlQuotes(docs[i]) +
               (i + 1 < docs.size() ? L"', " : L"' ");
    }
    sql += L"WHERE smt_source_mapping_key = " + std::to_wstring(sourceMappingKey) + m_settings.StatementTerminator();
    return ExecChanging(*m_statement, sql);
}

// With neither key there is no assignment to write: "SET  WHERE" is refused
// by every database, so nothing is sent and no row is touched.
bool SourceMappingTabTable::UpdateRoutineKeys(std::int32_t sourceMappingKey, std::optional<std::int32_t> buildKey,
                                              std::optional<std::int32_t> updateKey)
{
    // The braces fill RoutineKeys by position, so the order of its two members must stay build,
    // then update; both have the same type and a swap would still compile.
    const std::wstring assignments =
        BuildOptionalColumnAssignments(L"", RoutineKeyColumns, RoutineKeys{buildKey, updateKey});
    if (assignments.empty())
        return false;
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_source_mapping_tab SET " +
                                          assignments + L" WHERE smt_source_mapping_key = " +
                                          std::to_wstring(sourceMappingKey) + m_settings.StatementTerminator());
}

// Copies an object's settings to an existing mapping in three MERGE statements: main row,
// attribute row, extended attribute row. Each runs only if the one before changed a row. False
// therefore can mean that earlier steps have already been written, and undoing them is left to the
// caller's transaction.
bool SourceMappingTabTable::CopyObjectSettings(std::int32_t objectType, std::int32_t objectKey,
                                               std::int32_t sourceMappingKey)
{
    // The object type decides both the header table and the prefix of its columns, from which the
    // names of the key, specification and where columns are put together.
    const auto [table, column] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& t = m_settings.StatementTerminator();
    const std::wstring object = std::to_wstring(objectKey);
    const std::wstring mapping = std::to_wstring(sourceMappingKey);
    const std::wstring objectKeyColumn = column + L"_obj_key";

    // The ON condition compares the target with a constant and not with the source, so the source
    // must give at most one row, which the object key provides. There is no insert branch: an
    // unknown mapping or object changes nothing. The routine keys are set to 0 and not taken from
    // the object, as in CopyRow.
    const std::wstring header =
        L"MERGE INTO " + p + L"vq_source_mapping_tab USING (SELECT * FROM " + p + table + L" WHERE " + objectKeyColumn +
        L" = " + object + L") src ON (smt_source_mapping_key = " + mapping +
        L") WHEN MATCHED THEN UPDATE SET smt_build_key = 0, smt_update_key = 0, smt_gen_spec = " + column +
        L"_gen_spec, smt_where = " + column + L"_where" + t;
    // Stopping here keeps the next two statements, which can insert, from making rows for a
    // mapping that does not exist.
    if (!ExecChanging(*m_statement, header))
        return false;

    // The alias is also the row type looked for, so join(L"P") reads the row with ta_type 'P'. The
    // type test belongs in the ON clause: in WHERE it would drop the object when it has no such
    // row, whereas here the columns just read NULL.
    const auto join = [&](const wchar_t* alias) {
        return L" LEFT JOIN " + p + L"vq_table_attributes " + alias + L" ON " + objectKeyColumn + L" = " + alias +
               L".ta_obj_key AND " + alias + L".ta_type = '" + alias + L"'";
    };
    // Gathers the "P", "A" and "L" rows into one source row, whose aliases differ from the sma_
    // columns so that the unqualified names in SET and VALUES are clear. Kind '1' supplies the
    // update template and kind '2' the custom one. Where the object has no value, NULL overwrites
    // what the mapping had. A new setting has to be added to the SELECT, the SET list and, at
    // matching positions, both lists of the INSERT.
    const std::wstring attributes =
        L"MERGE INTO " + p +
        L"vq_source_mapping_att USING (SELECT"
        L" P.ta_text_6 gen_spec_extend_1, P.ta_text_7 gen_spec_extend_2,"
        L" P.ta_text_3 where_extend_1, P.ta_text_4 where_extend_2,"
        L" P.ta_text_1 build_parameter,"
        L" A.ta_text_1 autoadd_1, A.ta_text_2 autoadd_2, A.ta_text_3 autoadd_3, A.ta_text_4 autoadd_4, "
        L"A.ta_text_5 autoadd_5,"
        L" A.ta_text_10 autoadd_proc," +
        TemplateKeyCase(L'1') + L" ELSE NULL END update_template_key," + TemplateKeyCase(L'2') +
        L" ELSE NULL END custom_template_key FROM " + p + table + join(L"P") + join(L"A") + join(L"L") + L" WHERE " +
        objectKeyColumn + L" = " + object + L") src ON (sma_source_mapping_key = " + mapping +
        L") WHEN MATCHED THEN UPDATE SET"
        L" sma_gen_spec_extend_1 = gen_spec_extend_1,"
        L" sma_gen_spec_extend_2 = gen_spec_extend_2,"
        L" sma_where_extend_1 = where_extend_1,"
        L" sma_where_extend_2 = where_extend_2,"
        L" sma_build_parameter = build_parameter,"
        L" sma_autoadd_1 = autoadd_1,"
        L" sma_autoadd_2 = autoadd_2,"
        L" sma_autoadd_3 = autoadd_3,"
        L" sma_autoadd_4 = autoadd_4,"
        L" sma_autoadd_5 = autoadd_5,"
        L" sma_autoadd_proc = autoadd_proc,"
        L" sma_update_template_key = update_template_key, "
        L" sma_custom_template_key = custom_template_key "
        L"WHEN NOT MATCHED THEN INSERT (sma_source_mapping_key,"
        L" sma_gen_spec_extend_1, sma_gen_spec_extend_2, sma_where_extend_1, sma_where_extend_2, "
        L"sma_build_parameter,"
        L" sma_autoadd_1, sma_autoadd_2, sma_autoadd_3, sma_autoadd_4, sma_autoadd_5, sma_autoadd_proc,"
        L" sma_update_template_key, sma_custom_template_key) VALUES (" +
        mapping +
        L","
        L" gen_spec_extend_1, gen_spec_extend_2, where_extend_1, where_extend_2, build_parameter,"
        L" autoadd_1, autoadd_2, autoadd_3, autoadd_4, autoadd_5, autoadd_proc,"
        L" update_template_key, custom_template_key)" +
        t;
    if (!ExecChanging(*m_statement, attributes))
        return false;

    // Works like the statement before it, with only the "C" row as source. An object without that
    // row still gives one source row of NULLs, so the mapping's extended row is made or emptied
    // and not skipped.
    const std::wstring extended =
        L"MERGE INTO " + p +
        L"vq_source_mapping_xat USING (SELECT"
        L" C.ta_text_1 custom_gen_spec, C.ta_text_2 custom_gen_spec_extend_1, C.ta_text_3 custom_gen_spec_extend_2,"
        L" C.ta_text_4 custom_where, C.ta_text_5 custom_where_extend_1, C.ta_text_6 custom_where_extend_2 FROM " +
        p + table + join(L"C") + L" WHERE " + objectKeyColumn + L" = " + object +
        L") src ON (smx_source_mapping_key = " + mapping +
        L") WHEN MATCHED THEN UPDATE SET"
        L" smx_custom_gen_spec = custom_gen_spec,"
        L" smx_custom_gen_spec_extend_1 = custom_gen_spec_extend_1,"
        L" smx_custom_gen_spec_extend_2 = custom_gen_spec_extend_2,"
        L" smx_custom_where = custom_where,"
        L" smx_custom_where_extend_1 = custom_where_extend_1,"
        L" smx_custom_where_extend_2 = custom_where_extend_2 "
        L"WHEN NOT MATCHED THEN INSERT (smx_source_mapping_key,"
        L" smx_custom_gen_spec, smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2,"
        L" smx_custom_where, smx_custom_where_extend_1, smx_custom_where_extend_2) VALUES (" +
        mapping +
        L","
        L" custom_gen_spec, custom_gen_spec_extend_1, custom_gen_spec_extend_2,"
        L" custom_where, custom_where_extend_1, custom_where_extend_2)" +
        t;
    return ExecChanging(*m_statement, extended);
}

// Removes the mapping first and its dependent rows after it. The changed row counts are not looked
// at, so a mapping without attribute rows, or an unknown key, is no special case. If a later
// statement fails, the remaining rows are those the two orphan attribute queries find.
void SourceMappingTabTable::Delete(std::int32_t sourceMappingKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& t = m_settings.StatementTerminator();
    const std::wstring key = std::to_wstring(sourceMappingKey);
    m_statement->ExecDirect(L"DELETE FROM " + p + L"vq_source_mapping_tab WHERE smt_source_mapping_key = " + key + t);
    m_statement->ExecDirect(L"DELETE FROM " + p + L"vq_source_mapping_att WHERE sma_source_mapping_key = " + key + t);
    m_statement->ExecDirect(L"DELETE FROM " + p + L"vq_source_mapping_xat WHERE smx_source_mapping_key = " + key + t);
}

// Returns the concrete class with sole ownership, for callers that need more than the interface
// offers.
std::unique_ptr<SourceMappingTabTable> CreateSourceMappingTabTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
{
    return CreateRdbmsClass<SourceMappingTabTable>(settings, std::move(statement));
}

// The unique pointer becomes a shared pointer to the interface on return. The statement is copied
// from the arguments, so it stays shared with them.
std::shared_ptr<ISourceMappingTabTable> MakeSourceMappingTabTable(const DaoBuildArgs& args)
{
    return CreateSourceMappingTabTable(args.settings, args.statement);
}

}  // namespace Orvalin::Dao
