#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"

#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

KEL_ROW_BINDINGS(MetaDbFunctionsSetName, KEL_ROW_LIST_MetaDbFunctionsSetName)
KEL_ROW_BINDINGS(MetaDbFunctionsDatabaseName, KEL_ROW_LIST_MetaDbFunctionsDatabaseName)

namespace {

std::wstring Number(std::int32_t value)
{
    return std::to_wstring(value);
}

}  // namespace

MetaDbFunctionsTable::MetaDbFunctionsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// SQL Server and Db2 fill the key themselves and are asked for it; Oracle
// takes it from the table's sequence (named without the schema prefix) and
// reads the sequence back; Teradata fills it for an explicit NULL and the new
// row is looked up by its names, so an earlier row with the same names can
// answer instead.
std::int32_t MetaDbFunctionsTable::Insert(const std::wstring& name, const std::wstring& setName,
                                          const std::wstring& databaseName, const std::wstring& group,
                                          std::int32_t groupOrder, std::int32_t functionOrder,
                                          const std::wstring& description, const std::wstring& syntax,
                                          const std::wstring& model, std::int32_t defaultColumnStart,
                                          std::int32_t defaultColumnEnd, const SQL_TIMESTAMP_STRUCT& updated)
{
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"mdf_func_key", L"vq_meta_db_functions_seq");
    const std::vector<std::wstring> values{
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_name", name),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_set_name", setName),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_db_name", databaseName),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_group", group),
        Number(groupOrder),
        Number(functionOrder),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_description", description),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_syntax", syntax),
        QuotedColumnText(L"vq_meta_db_functions", L"mdf_model", model),
        Number(defaultColumnStart),
        Number(defaultColumnEnd),
        TimestampValueText(variant, updated),
    };
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_meta_db_functions (" + key.column +
                            L"mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, mdf_func_order, "
                            L"mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, "
                            L"mdf_updated) VALUES (" +
                            key.value + JoinWithCommaSpace(values) + L")" + m_terminator);
    const std::wstring lookup = L"SELECT mdf_func_key FROM " + m_prefix + L"vq_meta_db_functions WHERE " +
                                UpperEquals(L"mdf_name", name) + L" AND " + UpperEquals(L"mdf_set_name", setName) +
                                L" AND " + UpperEquals(L"mdf_db_name", databaseName);
    return ReadBackKey(*m_statement, MadeKeyQuery(variant, L"vq_meta_db_functions_seq", lookup) + m_terminator);
}

std::shared_ptr<IRowSet<MetaDbFunctionsSetName>> MetaDbFunctionsTable::GetSetNames()
{
    return MakeRdbmsRowSet<MetaDbFunctionsSetName>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<MetaDbFunctionsSetName>() + L"\nFROM " + m_prefix +
                         L"vq_meta_db_functions" + m_terminator);
}

std::shared_ptr<IRowSet<MetaDbFunctionsDatabaseName>> MetaDbFunctionsTable::GetDatabaseNames()
{
    return MakeRdbmsRowSet<MetaDbFunctionsDatabaseName>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<MetaDbFunctionsDatabaseName>() + L"\nFROM " + m_prefix +
                         L"vq_meta_db_functions" + m_terminator);
}

std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> MetaDbFunctionsTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<MetaDbFunctionsTableRow>(m_statement, L"SELECT " + ColumnListOf<MetaDbFunctionsTableRow>() +
                                                                     L"\nFROM " + m_prefix + L"vq_meta_db_functions\n" +
                                                                     condition + m_terminator);
}

std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> MetaDbFunctionsTable::GetByKey(std::int32_t key)
{
    return Select(L"WHERE mdf_func_key = " + Number(key));
}

std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> MetaDbFunctionsTable::GetBySetName(const std::wstring& setName)
{
    return Select(L"WHERE " + UpperEquals(L"mdf_set_name", setName) + L" ORDER BY mdf_group_order, mdf_func_order");
}

std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> MetaDbFunctionsTable::Find(const std::wstring& name,
                                                                             const std::wstring& group,
                                                                             const std::wstring& setName,
                                                                             const std::wstring& databaseName)
{
    return Select(L"WHERE " + UpperEquals(L"mdf_name", name) + L"\nAND " + UpperEquals(L"mdf_group", group) +
                  L"\nAND " + UpperEquals(L"mdf_set_name", setName) + L"\nAND " +
                  UpperEquals(L"mdf_db_name", databaseName));
}

// The time is written as quoted text with seven fraction digits on every
// RDBMS, Oracle included, but SQL Server, whose datetime takes three, and
// Teradata, whose TIMESTAMP takes six (InlineTimestampText).
bool MetaDbFunctionsTable::Update(std::int32_t key, const std::wstring& name, const std::wstring& setName,
                                  const std::wstring& databaseName, const std::wstring& group, std::int32_t groupOrder,
                                  std::int32_t functionOrder, const std::wstring& description,
                                  const std::wstring& syntax, const std::wstring& model,
                                  std::int32_t defaultColumnStart, std::int32_t defaultColumnEnd,
                                  const SQL_TIMESTAMP_STRUCT& updated)
{
    return ExecChanging(
        *m_statement,
        L"UPDATE " + m_prefix + L"vq_meta_db_functions SET     mdf_name = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_name", name) + L",     mdf_set_name = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_set_name", setName) + L",     mdf_db_name = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_db_name", databaseName) + L",     mdf_group = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_group", group) + L",     mdf_group_order = " +
            Number(groupOrder) + L",     mdf_func_order = " + Number(functionOrder) + L",     mdf_description = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_description", description) + L",     mdf_syntax = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_syntax", syntax) + L",     mdf_model = " +
            QuotedColumnText(L"vq_meta_db_functions", L"mdf_model", model) + L",     mdf_def_col_start = " +
            Number(defaultColumnStart) + L",     mdf_def_col_end = " + Number(defaultColumnEnd) +
            L",     mdf_updated = " + InlineTimestampText(Variant(), updated, 7) + L" WHERE mdf_func_key = " +
            Number(key) + m_terminator);
}

bool MetaDbFunctionsTable::RenameSet(const std::wstring& oldSetName, const std::wstring& newSetName)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + L"vq_meta_db_functions SET mdf_set_name = " +
                                          QuotedColumnText(L"vq_meta_db_functions", L"mdf_set_name", newSetName) +
                                          L" WHERE " + UpperEquals(L"mdf_set_name", oldSetName) + m_terminator);
}

bool MetaDbFunctionsTable::DeleteSet(const std::wstring& setName)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_prefix + L"vq_meta_db_functions WHERE " +
                                          UpperEquals(L"mdf_set_name", setName) + m_terminator);
}

std::shared_ptr<Rdbms::IConnection> MetaDbFunctionsTable::GetConnection() const
{
    return m_statement->GetConnection();
}

std::shared_ptr<IMetaDbFunctionsTable> MakeMetaDbFunctionsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaDbFunctionsTable, MetaDbFunctionsTable>(args);
}

}  // namespace Orvalin::Dao
