#include "DaoLib/Admin/ApplicationObjectTable.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ApplicationObjectTableRow MakeApplicationObjectTableRow(std::int32_t applicationKey, const std::wstring& object,
                                                        const std::wstring& action)
{
    ApplicationObjectTableRow row;
    row.ao_app_key.Set(applicationKey);
    row.ao_object = TextColumn(object);
    row.ao_action = TextColumn(action);
    return row;
}

ApplicationObjectTable::ApplicationObjectTable(const Rdbms::IRepositorySettings& settings,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void ApplicationObjectTable::InsertAll(const std::vector<ApplicationObjectTableRow>& rows)
{
    if (rows.empty())
        return;
    // "key, 'object', 'action'" of every row, read before anything runs.
    std::vector<std::wstring> values;
    for (const auto& row : rows) {
        values.push_back(std::to_wstring(row.ao_app_key.Value()) + L", " +
                         QuotedColumnText(L"vq_app_obj", L"ao_object", Rdbms::ToWString(row.ao_object)) + L", " +
                         QuotedColumnText(L"vq_app_obj", L"ao_action", Rdbms::ToWString(row.ao_action)));
    }
    const std::wstring into =
        L"INTO " + m_settings.TablePrefix() + L"vq_app_obj(" + ColumnListOf<ApplicationObjectTableRow>() + L")\n";
    const std::wstring& terminator = m_settings.StatementTerminator();
    std::wstring sql;
    switch (Variant()) {
        case DaoClassVariant::Db2:
            sql = L"INSERT " + into;
            for (std::size_t i = 0; i < values.size(); ++i)
                sql += (i ? L" UNION ALL\nSELECT " : L"SELECT ") + values[i] + L" FROM SYSIBM.SYSDUMMY1";
            sql += terminator;
            break;
        case DaoClassVariant::Oracle:
            sql = L"INSERT ALL\n";
            for (const auto& value : values)
                sql += into + L"VALUES (" + value + L")\n";
            sql += L"SELECT 1 FROM DUAL" + terminator;
            break;
        case DaoClassVariant::SqlServer:
            sql = L"INSERT " + into;
            for (std::size_t i = 0; i < values.size(); ++i)
                sql += (i ? L" UNION ALL\nSELECT " : L"SELECT ") + values[i];
            sql += terminator;
            break;
        case DaoClassVariant::Teradata:
            // One request of one statement per row.
            for (const auto& value : values)
                sql += L"INSERT " + into + L"VALUES (" + value + L")\n" + terminator;
            break;
        case DaoClassVariant::Base:
            throw std::logic_error("Application objects have no insert without an RDBMS");
    }
    if (!ExecChanging(*m_statement, sql))
        throw std::runtime_error("Can't add application objects");
}

std::shared_ptr<IApplicationObjectTable> MakeApplicationObjectTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ApplicationObjectTable, ApplicationObjectTable>(args);
}

}  // namespace Orvalin::Dao
