#include "DaoLib/Admin/DssParameterTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring NameMatches(const std::wstring& name)
{
    return WhereUpperEquals(L"dss_parameter_name", name);
}

}  // namespace

DssParameterTable::DssParameterTable(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void DssParameterTable::Insert(const std::wstring& name, const std::optional<std::wstring>& value,
                               const std::optional<std::wstring>& comments)
{
    std::wstring columns = L"dss_parameter_name";
    std::wstring values = QuotedColumnText(L"dss_parameter", L"dss_parameter_name", name);
    if (value) {
        columns += L", dss_parameter_value";
        values += L", " + QuotedColumnText(L"dss_parameter", L"dss_parameter_value", *value);
    }
    if (comments) {
        columns += L", dss_parameter_comments";
        values += L", " + QuotedColumnText(L"dss_parameter", L"dss_parameter_comments", *comments);
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() + L"dss_parameter\n(" + columns +
                            L")\nVALUES\n(" + values + L")" + m_settings.StatementTerminator());
}

IDssParameterTable::RowSet DssParameterTable::Select(const std::wstring& tail)
{
    return SelectRows<DssParameterTableRow>(m_statement, m_settings, L"dss_parameter", tail);
}

IDssParameterTable::RowSet DssParameterTable::SelectAll()
{
    return Select(L"ORDER BY dss_parameter_name");
}

IDssParameterTable::RowSet DssParameterTable::SelectByName(const std::wstring& name)
{
    return Select(NameMatches(name));
}

void DssParameterTable::Update(const std::wstring& name, const std::optional<std::wstring>& value,
                               const std::optional<std::wstring>& comments)
{
    // An empty SET list is no statement any database takes.
    if (!value && !comments)
        return;
    std::wstring assignments;
    if (value)
        assignments = L"dss_parameter_value = " + QuotedColumnText(L"dss_parameter", L"dss_parameter_value", *value);
    if (comments)
        assignments +=
            (value ? L", " : L"") +
            (L"dss_parameter_comments = " + QuotedColumnText(L"dss_parameter", L"dss_parameter_comments", *comments));
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"dss_parameter SET\n" + assignments + L"\n" +
                            NameMatches(name) + m_settings.StatementTerminator());
}

void DssParameterTable::Rename(const std::wstring& currentName, const std::wstring& newName)
{
    m_statement->ExecDirect(RenameText(currentName, newName));
}

void DssParameterTable::Delete(const std::wstring& name)
{
    m_statement->ExecDirect(DeleteText(name));
}

std::wstring DssParameterTable::RenameText(const std::wstring& currentName, const std::wstring& newName) const
{
    return L"UPDATE " + m_settings.TablePrefix() + L"dss_parameter SET     dss_parameter_name = " +
           QuotedColumnText(L"dss_parameter", L"dss_parameter_name", newName) + L" " + NameMatches(currentName) +
           m_settings.StatementTerminator();
}

std::wstring DssParameterTable::DeleteText(const std::wstring& name) const
{
    return L"DELETE FROM " + m_settings.TablePrefix() + L"dss_parameter " + NameMatches(name) +
           m_settings.StatementTerminator();
}

std::shared_ptr<IDssParameterTable> MakeDssParameterTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DssParameterTable, DssParameterTable>(args);
}

}  // namespace Orvalin::Dao
