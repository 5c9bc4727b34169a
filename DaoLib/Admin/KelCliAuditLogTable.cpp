#include "DaoLib/Admin/KelCliAuditLogTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

KelCliAuditLogTable::KelCliAuditLogTable(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> KelCliAuditLogTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<KelCliAuditLogTableRow>(
        m_statement, L"SELECT " + ColumnListOf<KelCliAuditLogTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_kel_api_audit_log\n" + condition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> KelCliAuditLogTable::SelectAll()
{
    return Select(L"");
}

std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> KelCliAuditLogTable::SelectByKey(std::int32_t key)
{
    return Select(L"WHERE kaal_key = " + std::to_wstring(key));
}

std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> KelCliAuditLogTable::SelectByParentKey(std::int32_t parentKey)
{
    return Select(L"WHERE kaal_parent_key = " + std::to_wstring(parentKey));
}

std::shared_ptr<IRowSet<KelCliAuditLogTableRow>> KelCliAuditLogTable::SelectByName(const std::wstring& name)
{
    return Select(L"WHERE UPPER(kaal_name) = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

void KelCliAuditLogTable::InsertWithParent(std::int32_t parentKey, const std::wstring& name,
                                           const std::wstring& description, const SQL_TIMESTAMP_STRUCT& timeStarted,
                                           const SQL_TIMESTAMP_STRUCT& timeFinished, std::int32_t resultCode,
                                           const std::wstring& resultMessage, std::int32_t numInserted,
                                           std::int32_t numUpdated, std::int32_t numDeleted)
{
    RunInsert(&parentKey, name, description, timeStarted, timeFinished, resultCode, resultMessage, numInserted,
              numUpdated, numDeleted);
}

void KelCliAuditLogTable::Insert(const std::wstring& name, const std::wstring& description,
                                 const SQL_TIMESTAMP_STRUCT& timeStarted, const SQL_TIMESTAMP_STRUCT& timeFinished,
                                 std::int32_t resultCode, const std::wstring& resultMessage, std::int32_t numInserted,
                                 std::int32_t numUpdated, std::int32_t numDeleted)
{
    RunInsert(nullptr, name, description, timeStarted, timeFinished, resultCode, resultMessage, numInserted, numUpdated,
              numDeleted);
}

// SQL Server and Db2 generate the key themselves; Teradata generates it for
// an explicit NULL; Oracle takes it from the table's sequence. Db2 writes
// seven fraction digits, Oracle no fraction at all.
void KelCliAuditLogTable::RunInsert(const std::int32_t* parentKey, const std::wstring& name,
                                    const std::wstring& description, const SQL_TIMESTAMP_STRUCT& timeStarted,
                                    const SQL_TIMESTAMP_STRUCT& timeFinished, std::int32_t resultCode,
                                    const std::wstring& resultMessage, std::int32_t numInserted,
                                    std::int32_t numUpdated, std::int32_t numDeleted)
{
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"kaal_key", L"vq_kel_api_audit_log_seq");
    std::wstring parentColumn;
    std::wstring parentValue;
    if (parentKey) {
        parentColumn = L"kaal_parent_key, ";
        parentValue = std::to_wstring(*parentKey) + L", ";
    }
    const auto timestamp = [variant](const SQL_TIMESTAMP_STRUCT& value) { return TimestampValueText(variant, value); };
    m_statement->ExecDirect(
        L"INSERT INTO " + m_settings.TablePrefix() + L"vq_kel_api_audit_log (" + key.column + parentColumn +
        L"kaal_name, kaal_description, kaal_time_started, kaal_time_finished, kaal_result_code, "
        L"kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES (" +
        key.value + parentValue + QuotedColumnText(L"vq_kel_api_audit_log", L"kaal_name", name) + L", " +
        QuotedColumnText(L"vq_kel_api_audit_log", L"kaal_description", description) + L", " + timestamp(timeStarted) +
        L", " + timestamp(timeFinished) + L", " + std::to_wstring(resultCode) + L", " +
        QuotedColumnText(L"vq_kel_api_audit_log", L"kaal_result_message", resultMessage) + L", " +
        std::to_wstring(numInserted) + L", " + std::to_wstring(numUpdated) + L", " + std::to_wstring(numDeleted) +
        L")" + m_settings.StatementTerminator());
}

std::shared_ptr<IKelCliAuditLogTable> MakeKelCliAuditLogTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::KelCliAuditLogTable, KelCliAuditLogTable>(args);
}

}  // namespace Orvalin::Dao
