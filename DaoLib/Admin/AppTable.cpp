#include "DaoLib/Admin/AppTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

AppTable::AppTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// SQL Server and Db2 generate the key and tell it. Oracle and Teradata take
// the table's maximum plus one, which is unique only while one writer adds
// rows at a time; Teradata then asks for the row again by identifier, version
// and name.
std::int32_t AppTable::Insert(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                              const std::wstring& description, const std::wstring& status)
{
    RequireFitsColumn(L"vq_app", L"ap_identifier", identifier);
    RequireFitsColumn(L"vq_app", L"ap_version", version);
    RequireFitsColumn(L"vq_app", L"ap_name", name);
    RequireFitsColumn(L"vq_app", L"ap_description", description);
    RequireFitsColumn(L"vq_app", L"ap_status", status);
    const std::wstring values = L"'" + EscapeSqlQuotes(identifier) + L"', '" + EscapeSqlQuotes(version) + L"', '" +
                                EscapeSqlQuotes(name) + L"', '" + EscapeSqlQuotes(description) + L"', '" +
                                EscapeSqlQuotes(status) + L"'";
    switch (Variant()) {
        case DaoClassVariant::Oracle: {
            const auto maximum =
                QuerySingleInteger(*m_statement, L"SELECT MAX(ap_app_key)\nFROM " + m_settings.TablePrefix() +
                                                     L"vq_app" + m_settings.StatementTerminator());
            const std::int32_t key = maximum && !maximum->IsNull() ? maximum->Value() + 1 : 1;
            m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                                    L"vq_app (ap_app_key, ap_identifier, ap_version, ap_name, ap_description, "
                                    L"ap_status, ap_installed) VALUES (" +
                                    std::to_wstring(key) + L", " + values + L", " + CurrentTimeText(Variant()) + L")" +
                                    m_settings.StatementTerminator());
            return key;
        }
        case DaoClassVariant::Teradata: {
            const std::int32_t key = NextAppKey();
            if (key == -1)
                return -1;
            m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                                    L"vq_app (ap_app_key, ap_identifier, ap_version, ap_name, ap_description, "
                                    L"ap_status, ap_installed) VALUES (" +
                                    std::to_wstring(key) + L", " + values + L", " + CurrentTimeText(Variant()) + L")" +
                                    m_settings.StatementTerminator());
            return FindAppKey(identifier, version, name);
        }
        default: {
            m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                                    L"vq_app (ap_identifier, ap_version, ap_name, ap_description, ap_status, "
                                    L"ap_installed) VALUES (" +
                                    values + L", " + CurrentTimeText(Variant()) + L")" +
                                    m_settings.StatementTerminator());
            // SQL Server and Db2 only: the made-key query needs no sequence
            // or lookup here.
            return ReadBackKey(*m_statement, MadeKeyQuery(Variant(), L"", L"") + m_settings.StatementTerminator());
        }
    }
}

std::int32_t AppTable::NextAppKey()
{
    return QueryIntegerValue(*m_statement,
                             L"SELECT COALESCE(MAX(ap_app_key), 0) + 1 FROM " + m_settings.TablePrefix() + L"vq_app" +
                                 m_settings.StatementTerminator(),
                             -1);
}

std::int32_t AppTable::FindAppKey(const std::wstring& identifier, const std::wstring& version, const std::wstring& name)
{
    return ReadBackKey(*m_statement, L"SELECT COALESCE(MAX(ap_app_key), -1) FROM " + m_settings.TablePrefix() +
                                         L"vq_app WHERE UPPER(ap_identifier) = UPPER('" + EscapeSqlQuotes(identifier) +
                                         L"') AND UPPER(ap_version) = UPPER('" + EscapeSqlQuotes(version) +
                                         L"') AND UPPER(ap_name) = UPPER('" + EscapeSqlQuotes(name) + L"') " +
                                         m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<AppTableRow>> AppTable::SelectByKey(std::int32_t key)
{
    return MakeRdbmsRowSet<AppTableRow>(m_statement, L"SELECT " + ColumnListOf<AppTableRow>() + L"\nFROM " +
                                                         m_settings.TablePrefix() + L"vq_app\nWHERE ap_app_key = " +
                                                         std::to_wstring(key) + m_settings.StatementTerminator());
}

bool AppTable::UpdateStatusAndCounts(std::int32_t key, const std::wstring& status, std::int32_t addCount,
                                     std::int32_t replaceCount, std::int32_t createCount, std::int32_t alterCount,
                                     std::int32_t compileCount, std::int32_t deleteCount)
{
    RequireFitsColumn(L"vq_app", L"ap_status", status);
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_app SET     ap_status = '" +
                            EscapeSqlQuotes(status) + L"',     ap_add_count = " + std::to_wstring(addCount) +
                            L",     ap_replace_count = " + std::to_wstring(replaceCount) + L",     ap_create_count = " +
                            std::to_wstring(createCount) + L",     ap_alter_count = " + std::to_wstring(alterCount) +
                            L",     ap_compile_count = " + std::to_wstring(compileCount) + L",     ap_delete_count = " +
                            std::to_wstring(deleteCount) + L" WHERE ap_app_key = " + std::to_wstring(key) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IAppTable> MakeAppTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::AppTable, AppTable>(args);
}

}  // namespace Orvalin::Dao
