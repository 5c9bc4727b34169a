#include "DaoLib/Admin/UIConfigurationsTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring ConfigNameMatches(const std::wstring& name)
{
    return WhereUpperEquals(L"uc_name", name);
}

}  // namespace

UIConfigurationsTable::UIConfigurationsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<UIConfigurationsTableRow>> UIConfigurationsTable::GetAll()
{
    return MakeRdbmsRowSet<UIConfigurationsTableRow>(
        m_statement, L"SELECT " + ColumnListOf<UIConfigurationsTableRow>() + L"\n FROM " + m_prefix +
                         L"vq_ui_config\nORDER BY uc_key\n" + m_terminator);
}

template <typename Row>
std::optional<Row> UIConfigurationsTable::SelectByName(const std::wstring& name)
{
    return ZeroOrOneRow(MakeRdbmsRowSet<Row>(m_statement, L"SELECT " + ColumnListOf<Row>() + L"\n FROM " + m_prefix +
                                                              L"vq_ui_config\n" + ConfigNameMatches(name) + L"\n" +
                                                              m_terminator));
}

std::optional<UIConfigurationsJsonTableRow> UIConfigurationsTable::GetByNameWithJson(const std::wstring& name)
{
    return SelectByName<UIConfigurationsJsonTableRow>(name);
}

std::optional<UIConfigurationsTableRow> UIConfigurationsTable::GetByName(const std::wstring& name)
{
    return SelectByName<UIConfigurationsTableRow>(name);
}

// Found by name in any letter case, as the reads find it: an import that
// found the configuration by name then writes into that row.
void UIConfigurationsTable::UpdateByName(const std::wstring& name, const std::wstring& type,
                                         const std::wstring& description, const std::wstring& configurationJson)
{
    RequireFitsColumn(L"vq_ui_config", L"uc_config_json", configurationJson);
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_ui_config\n   SET uc_name = " +
                            QuotedColumnText(L"vq_ui_config", L"uc_name", name) + L",\n       uc_description = " +
                            QuotedColumnText(L"vq_ui_config", L"uc_description", description) +
                            L",\n       uc_config_json  = " + QuoteLongText(Variant(), configurationJson) +
                            L",\n       uc_type = " + QuotedColumnText(L"vq_ui_config", L"uc_type", type) + L"\n " +
                            ConfigNameMatches(name) + m_terminator);
}

// SQL Server, Db2 and Teradata make the key themselves; Oracle takes it from
// the table's sequence in the repository schema.
void UIConfigurationsTable::Insert(const std::wstring& name, const std::wstring& type, const std::wstring& description)
{
    const bool oracle = Variant() == DaoClassVariant::Oracle;
    m_statement->ExecDirect(
        L"INSERT INTO " + m_prefix + L"vq_ui_config\n" +
        (oracle ? L"(uc_key,uc_name, uc_type, uc_description)\nVALUES (\n" + m_prefix + L"vq_ui_config_seq.nextval,\n"
                : L"(uc_name, uc_type, uc_description)\nVALUES (\n") +
        QuotedColumnText(L"vq_ui_config", L"uc_name", name) + L",\n" +
        QuotedColumnText(L"vq_ui_config", L"uc_type", type) + L",\n" +
        QuotedColumnText(L"vq_ui_config", L"uc_description", description) + L"\n)" + m_terminator);
}

void UIConfigurationsTable::Update(std::int32_t key, const std::wstring& name, const std::wstring& type,
                                   const std::wstring& description)
{
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_ui_config\n   SET uc_name = " +
                            QuotedColumnText(L"vq_ui_config", L"uc_name", name) + L",\n       uc_description = " +
                            QuotedColumnText(L"vq_ui_config", L"uc_description", description) +
                            L",\n       uc_type = " + QuotedColumnText(L"vq_ui_config", L"uc_type", type) +
                            L"\n WHERE uc_key = " + std::to_wstring(key) + m_terminator);
}

void UIConfigurationsTable::Delete(std::int32_t key)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_ui_config\n WHERE uc_key = " + std::to_wstring(key) +
                            m_terminator);
}

std::shared_ptr<IUIConfigurationsTable> MakeUIConfigurationsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::UIConfigurationsTable, UIConfigurationsTable>(args);
}

}  // namespace Orvalin::Dao
