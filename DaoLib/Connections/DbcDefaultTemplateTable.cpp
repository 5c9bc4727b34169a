/*
 * Keeps the default template of each combination of connection, object type, operation type and
 * optional subtype and routine type, in vq_dbc_default_template. The helpers at the top build the
 * shared pieces of SQL: InsertHead and CodeValues form the inserts as a pair, and Combination is
 * the one filter behind reading, updating and deleting a combination. The ordinary reads pass
 * through Select, whose inner joins hide rows that lost their connection or template; the two
 * orphan queries look for those. Writes go to the table without joins.
 */
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

using OptionalCode = IDbcDefaultTemplateTable::OptionalCode;

// Absent and empty mean the same here. The inserts then leave the column out, and Combination
// leaves its condition out.
bool Present(const OptionalCode& code)
{
    return code && !code->empty();
}

// The first character of a code, ready to stand between single quotes: a
// quote character is doubled like any quote in a value.
std::wstring Code(const std::wstring& text)
{
    // Reached with an empty text only for the operation type, as the optional codes pass Present
    // first. The exception comes while the text is being built, so no statement has run by then.
    if (text.empty())
        throw std::out_of_range("invalid string position");
    // The cut comes before the doubling: the other way round, a quote character would be doubled
    // and then cut back to a single quote, which would end the literal early.
    return EscapeSqlQuotes(text.substr(0, 1));
}

std::wstring UpperCode(const std::wstring& text)
{
    // The database does the folding, so "view" becomes UPPER('v') and is stored or compared as V.
    return L"UPPER('" + Code(text) + L"')";
}

// The WHERE clause that finds one combination.
std::wstring Combination(std::int32_t connectionKey, std::int32_t objectTypeKey, const OptionalCode& subType,
                         const std::wstring& operationType, const OptionalCode& routineType)
{
    // The column side is folded as well, so a row that holds a lower-case code still matches. The
    // text starts at WHERE without a line break; each caller ends its own part with one.
    std::wstring filter = L"WHERE ddt_connect_key = " + std::to_wstring(connectionKey) +
                          L"\n AND ddt_table_type_key = " + std::to_wstring(objectTypeKey) +
                          L"\n AND UPPER(ddt_operation_type) = " + UpperCode(operationType);
    // An absent subtype or routine type puts no condition on its column, so the filter then meets
    // rows with any value there, NULL included. Reads, updates and deletes by combination all
    // reach that wider set of rows.
    if (Present(subType))
        filter += L"\n AND UPPER(ddt_table_subtype) = " + UpperCode(*subType);
    if (Present(routineType))
        filter += L"\n AND UPPER(ddt_routine_type) = " + UpperCode(*routineType);
    return filter;
}

// The column list of the three inserts, without its closing parenthesis.
std::wstring InsertHead(const std::wstring& prefix, const OptionalCode& subType, const OptionalCode& routineType)
{
    // The order set here is a contract with the callers and CodeValues: connection, object type,
    // template, operation type, then subtype and routine type where present. A change on one side
    // needs the same change on the other, because SQL pairs columns and values by position.
    std::wstring head = L"INSERT INTO " + prefix +
                        L"vq_dbc_default_template\n"
                        L"(ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type";
    if (Present(subType))
        head += L", ddt_table_subtype";
    if (Present(routineType))
        head += L", ddt_routine_type";
    return head;
}

// The codes' values of the three inserts, after the keys.
std::wstring CodeValues(const OptionalCode& subType, const std::wstring& operationType, const OptionalCode& routineType)
{
    // The operation type comes first although the subtype leads the parameters, to follow
    // InsertHead. Subtype "Table", operation "Load" and no routine type give UPPER('L'),
    // UPPER('T').
    std::wstring values = UpperCode(operationType);
    if (Present(subType))
        values += L", " + UpperCode(*subType);
    if (Present(routineType))
        values += L", " + UpperCode(*routineType);
    return values;
}

// Serves as target list and select list of the version copy. The copy reads
// vq_dbc_default_template alone, so no column of the joined tables can be added here.
const wchar_t* const CopiedColumns =
    L"ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, ddt_table_subtype, ddt_routine_type";

}  // namespace

// Takes the settings whole, not just prefix and terminator, because InsertIfConnectionExists also
// asks for the RDBMS type.
DbcDefaultTemplateTable::DbcDefaultTemplateTable(const Rdbms::IRepositorySettings& settings,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void DbcDefaultTemplateTable::InsertByTemplateName(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                                   const OptionalCode& subType, const std::wstring& templateName,
                                                   const std::wstring& operationType, const OptionalCode& routineType)
{
    // The template's key is looked up inside the INSERT itself. A name that no template has makes
    // the subquery NULL, and the table's definition decides whether that is accepted; a name that
    // matches several makes the statement fail.
    const std::wstring& prefix = m_settings.TablePrefix();
    m_statement->ExecDirect(InsertHead(prefix, subType, routineType) + L")\nVALUES\n(" +
                            std::to_wstring(connectionKey) + L", " + std::to_wstring(objectTypeKey) +
                            L", (SELECT th_obj_key FROM " + prefix + L"vq_tem_header " +
                            WhereUpperEquals(L"th_name", templateName) + L"), " +
                            CodeValues(subType, operationType, routineType) + L")" + m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::Insert(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                     const OptionalCode& subType, std::int32_t templateKey,
                                     const std::wstring& operationType, const OptionalCode& routineType)
{
    // Neither the connection, the template nor an existing row for the combination is looked up
    // first; what the table's constraints allow is inserted.
    m_statement->ExecDirect(InsertHead(m_settings.TablePrefix(), subType, routineType) + L")\nVALUES\n(" +
                            std::to_wstring(connectionKey) + L", " + std::to_wstring(objectTypeKey) + L", " +
                            std::to_wstring(templateKey) + L", " + CodeValues(subType, operationType, routineType) +
                            L")" + m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::InsertIfConnectionExists(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                                       const OptionalCode& subType, std::int32_t templateKey,
                                                       const std::wstring& operationType,
                                                       const OptionalCode& routineType)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // Oracle's SELECT needs a table even for constants.
    const wchar_t* const from = m_settings.RdbmsType() == Rdbms::RdbmsTypeOracle ? L" FROM Dual" : L"";
    // Selecting constants gives one row when EXISTS holds and none otherwise, so the check and the
    // insert are a single statement. For a connection 12 that is gone, nothing is inserted, no
    // error is raised and the caller is not told.
    m_statement->ExecDirect(InsertHead(prefix, subType, routineType) + L")\nSELECT\n" + std::to_wstring(connectionKey) +
                            L", " + std::to_wstring(objectTypeKey) + L", " + std::to_wstring(templateKey) + L", " +
                            CodeValues(subType, operationType, routineType) + from + L"\nWHERE EXISTS (SELECT 1 FROM " +
                            prefix + L"vq_dbc_connect WHERE dc_obj_key = " + std::to_wstring(connectionKey) + L")" +
                            m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::CopyToVersion(std::int32_t versionNumber, std::int32_t connectionKey)
{
    // Copies all the rows of the connection, and without joins, so a row whose template is gone is
    // copied too.
    const std::wstring& prefix = m_settings.TablePrefix();
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_dbc_default_template_v (ddt_version_no, " + CopiedColumns +
                            L") SELECT " + std::to_wstring(versionNumber) + L", " + CopiedColumns + L" FROM " + prefix +
                            L"vq_dbc_default_template WHERE ddt_connect_key = " + std::to_wstring(connectionKey) +
                            m_settings.StatementTerminator());
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::Select(const std::wstring& tail)
{
    // Both joins are inner, so a row appears only while its connection and its template exist. The
    // column names carry no table name and rely on the prefixes ddt_, dc_ and th_ to stay
    // unambiguous. The tail follows the last join and begins with WHERE in the callers here.
    const std::wstring& prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<DbcDefaultTemplateTableRow>(
        m_statement, L"SELECT " + ColumnListOf<DbcDefaultTemplateTableRow>() + L"\nFROM " + prefix +
                         L"vq_dbc_default_template\nJOIN " + prefix +
                         L"vq_dbc_connect\n  ON dc_obj_key = "
                         L"ddt_connect_key\nJOIN " +
                         prefix + L"vq_tem_header\n  ON th_obj_key = ddt_template_key\n" + tail +
                         m_settings.StatementTerminator());
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetByConnectionKey(std::int32_t connectionKey)
{
    return Select(L"WHERE ddt_connect_key = " + std::to_wstring(connectionKey));
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetByTemplateKey(std::int32_t templateKey)
{
    return Select(L"WHERE ddt_template_key = " + std::to_wstring(templateKey));
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetByCombination(std::int32_t connectionKey,
                                                                           std::int32_t objectTypeKey,
                                                                           const OptionalCode& subType,
                                                                           const std::wstring& operationType,
                                                                           const OptionalCode& routineType)
{
    // The same filter as DeleteByCombination and UpdateTemplateKey, yet those can reach rows that
    // this read leaves out, since they do not join.
    return Select(Combination(connectionKey, objectTypeKey, subType, operationType, routineType));
}

// The subtype is required in spite of its type: value() throws std::bad_optional_access when it is
// absent, before any query runs. For "Table" the condition is = 'Table', where Combination would
// compare with UPPER('T').
IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetByConnectionKeyAndSubtype(std::int32_t connectionKey,
                                                                                       const OptionalCode& subType)
{
    // Compared whole and exactly, unlike the combination's first letter.
    return Select(L"WHERE ddt_connect_key = " + std::to_wstring(connectionKey) + L"\nAND ddt_table_subtype = " +
                  QuoteSqlString(subType.value()));
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetOrphansByConnection()
{
    // The first table is the one that must still exist, the second the one that is gone: these
    // rows have their template but no connection. A row that lost both is found by neither orphan
    // query.
    return Orphans({L"vq_tem_header", L"th_obj_key", L"ddt_template_key"},
                   {L"vq_dbc_connect", L"dc_obj_key", L"ddt_connect_key"});
}

IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::GetOrphansByTemplate()
{
    return Orphans({L"vq_dbc_connect", L"dc_obj_key", L"ddt_connect_key"},
                   {L"vq_tem_header", L"th_obj_key", L"ddt_template_key"});
}

// The rows whose `missing` row is gone: the inner join keeps the other side,
// the outer join leaves the missing side's name NULL.
IDbcDefaultTemplateTable::RowSet DbcDefaultTemplateTable::Orphans(const JoinedTable& kept, const JoinedTable& missing)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const auto on = [](const JoinedTable& table) {
        return std::wstring(L"\n  ON ") + table.key + L" = " + table.reference;
    };
    // NOT IN picks the orphans; the outer join is there so that the missing table's selected
    // columns can be answered, and an inner one would drop the very rows wanted. With connections
    // 1 and 2, a row for connection 5 and an existing template is returned. The key column must
    // hold no NULL, as a single one makes NOT IN true for no row.
    return MakeRdbmsRowSet<DbcDefaultTemplateTableRow>(
        m_statement, L"SELECT " + ColumnListOf<DbcDefaultTemplateTableRow>() + L"\nFROM " + prefix +
                         L"vq_dbc_default_template\nJOIN " + prefix + kept.table + on(kept) + L"\nLEFT JOIN " + prefix +
                         missing.table + on(missing) + L"\nWHERE " + missing.reference + L" NOT IN (  SELECT " +
                         missing.key + L" FROM " + prefix + missing.table + L")" + m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::DeleteByConnectionKey(std::int32_t connectionKey)
{
    // Without joins, this also removes rows that GetByConnectionKey does not show because their
    // template is gone. The statement leaves the copies in vq_dbc_default_template_v alone.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() +
                            L"vq_dbc_default_template\nWHERE ddt_connect_key = " + std::to_wstring(connectionKey) +
                            m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::DeleteByTemplateKey(std::int32_t templateKey)
{
    // Reaches across connections: each one that has this template as a default loses that row.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() +
                            L"vq_dbc_default_template\nWHERE ddt_template_key = " + std::to_wstring(templateKey) +
                            m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::DeleteByCombination(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                                  const OptionalCode& subType, const std::wstring& operationType,
                                                  const OptionalCode& routineType)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_dbc_default_template\n" +
                            Combination(connectionKey, objectTypeKey, subType, operationType, routineType) +
                            m_settings.StatementTerminator());
}

void DbcDefaultTemplateTable::UpdateTemplateKey(std::int32_t connectionKey, std::int32_t objectTypeKey,
                                                const OptionalCode& subType, std::int32_t templateKey,
                                                const std::wstring& operationType, const OptionalCode& routineType)
{
    // The template key is the new value and no part of the filter, so the row's former template
    // does not matter. When no row matches, nothing is inserted instead and the caller is not
    // told.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() +
                            L"vq_dbc_default_template\nSET ddt_template_key = " + std::to_wstring(templateKey) + L"\n" +
                            Combination(connectionKey, objectTypeKey, subType, operationType, routineType) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IDbcDefaultTemplateTable> MakeDbcDefaultTemplateTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DbcDefaultTemplateTable, DbcDefaultTemplateTable>(args);
}

}  // namespace Orvalin::Dao
