#include "DaoLib/Procedures/ProHeaderTable.h"

#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

const std::wstring& Columns()
{
    return ColumnListOf<ProHeaderTableRow>();
}

std::wstring Key(std::int32_t value)
{
    return std::to_wstring(value);
}

}  // namespace

ProHeaderTable::ProHeaderTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::wstring ProHeaderTable::WrittenTable() const
{
    return Variant() == DaoClassVariant::Teradata ? L"vq_zt_pro_header" : L"vq_pro_header";
}

bool ProHeaderTable::Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author, const std::wstring& status,
                            bool backDated, std::int32_t connectKey)
{
    const DaoClassVariant variant = Variant();
    return ExecChanging(
        *m_statement,
        L"INSERT INTO " + m_prefix + WrittenTable() +
            L" (ph_obj_key, ph_name, ph_purpose, ph_type, ph_user_key, ph_created, ph_updated, ph_compiled, "
            L"ph_author, ph_status, ph_connect_key) VALUES (" +
            Key(objectKey) + L", " + QuotedColumnText(L"vq_pro_header", L"ph_name", name) + L", " +
            QuotedColumnText(L"vq_pro_header", L"ph_purpose", purpose) + L", " +
            QuotedColumnText(L"vq_pro_header", L"ph_type", type) + L", 0, " + CurrentTimeText(variant) + L", " +
            (backDated ? BackDatedTimeText(variant) : NullTimestampText(variant)) + L", " + NullTimestampText(variant) +
            L", " + QuotedColumnText(L"vq_pro_header", L"ph_author", author) + L", " +
            QuotedColumnText(L"vq_pro_header", L"ph_status", status) + L", " + Key(connectKey) + L")" + m_terminator);
}

void ProHeaderTable::InsertAllColumns(const ProHeaderColumnValues& v)
{
    const DaoClassVariant variant = Variant();
    const auto stamp = [variant](const SQL_TIMESTAMP_STRUCT& value) { return TimestampValueText(variant, value); };
    const std::vector<std::wstring> values{
        Key(v.ph_obj_key),
        QuotedColumnText(L"vq_pro_header", L"ph_name", v.ph_name),
        QuotedColumnText(L"vq_pro_header", L"ph_purpose", v.ph_purpose),
        QuotedColumnText(L"vq_pro_header", L"ph_type", v.ph_type),
        Key(v.ph_user_key),
        stamp(v.ph_created),
        stamp(v.ph_updated),
        stamp(v.ph_compiled),
        QuotedColumnText(L"vq_pro_header", L"ph_author", v.ph_author),
        QuotedColumnText(L"vq_pro_header", L"ph_status", v.ph_status),
        QuotedColumnText(L"vq_pro_header", L"ph_lock_ind", v.ph_lock_ind),
        QuotedColumnText(L"vq_pro_header", L"ph_vql_ind", v.ph_vql_ind),
        QuotedColumnText(L"vq_pro_header", L"ph_doc_1", v.ph_doc_1),
        QuotedColumnText(L"vq_pro_header", L"ph_doc_2", v.ph_doc_2),
        QuotedColumnText(L"vq_pro_header", L"ph_doc_3", v.ph_doc_3),
        Key(v.ph_checkout_by),
        stamp(v.ph_checkout_till),
        QuotedColumnText(L"vq_pro_header", L"ph_checkout_reason", v.ph_checkout_reason),
        QuotedColumnText(L"vq_pro_header", L"ph_modified", v.ph_modified),
        QuotedColumnText(L"vq_pro_header", L"ph_created_by", v.ph_created_by),
        QuotedColumnText(L"vq_pro_header", L"ph_last_modify_by", v.ph_last_modify_by),
        QuotedColumnText(L"vq_pro_header", L"ph_modify_history", v.ph_modify_history),
        QuotedColumnText(L"vq_pro_header", L"ph_template_type", v.ph_template_type),
        Key(v.ph_template_key),
        Key(v.ph_connect_key),
    };
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + WrittenTable() + L" (" + Columns() + L") VALUES (" +
                            JoinWithCommaSpace(values) + L")" + m_terminator);
}

void ProHeaderTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_pro_header_v (ph_version_no, " + Columns() +
                            L") SELECT " + Key(versionNumber) + L", " + Columns() + L" FROM " + m_prefix +
                            L"vq_pro_header WHERE ph_obj_key = " + Key(objectKey) + m_terminator);
}

std::shared_ptr<IRowSet<ProHeaderTableRow>> ProHeaderTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<ProHeaderTableRow>(
        m_statement, L"SELECT " + Columns() + L"\nFROM " + m_prefix + L"vq_pro_header\n" + tail + m_terminator);
}

std::shared_ptr<IRowSet<ProHeaderTableRow>> ProHeaderTable::GetAll()
{
    return Select(L"");
}

std::shared_ptr<IRowSet<ProHeaderTableRow>> ProHeaderTable::GetByKey(std::int32_t objectKey)
{
    return Select(L"WHERE ph_obj_key = " + Key(objectKey));
}

std::shared_ptr<IRowSet<ProHeaderTableRow>> ProHeaderTable::GetAllOrderedByName()
{
    return Select(L"ORDER BY UPPER(ph_name)");
}

std::shared_ptr<IRowSet<ProHeaderTableRow>> ProHeaderTable::GetByType(wchar_t type)
{
    // The type letter is quoted like every other text, so a quote cannot end
    // the literal early.
    return Select(L"WHERE UPPER(ph_type) = UPPER(" + QuoteSqlString(std::wstring(1, type)) + L")");
}

std::optional<ProHeaderTableRow> ProHeaderTable::GetByName(const std::wstring& name)
{
    return ZeroOrOneRow(Select(L"WHERE UPPER(ph_name) = UPPER(" + QuoteSqlString(name) + L")"));
}

void ProHeaderTable::UpdateType(std::int32_t objectKey, const std::wstring& type)
{
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_pro_header SET ph_type = " +
                            QuotedColumnText(L"vq_pro_header", L"ph_type", type) + L" WHERE ph_obj_key = " +
                            Key(objectKey) + m_terminator);
}

void ProHeaderTable::UpdateConnectKey(std::int32_t objectKey, std::int32_t connectKey)
{
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_pro_header SET ph_connect_key = " + Key(connectKey) +
                            L" WHERE ph_obj_key = " + Key(objectKey) + m_terminator);
}

void ProHeaderTable::SetCompiled(std::int32_t objectKey, std::wstring* statementText)
{
    const std::wstring sql = L"UPDATE " + m_prefix + WrittenTable() + L"\nSET ph_compiled = " +
                             CurrentTimeText(Variant()) + L" WHERE ph_obj_key = " + Key(objectKey) + m_terminator;
    m_statement->ExecDirect(sql);
    if (statementText)
        *statementText = sql;
}

void ProHeaderTable::SetUpdated(std::int32_t objectKey, std::wstring* statementText)
{
    const std::wstring sql = L"UPDATE " + m_prefix + WrittenTable() + L" SET ph_updated = " +
                             CurrentTimeText(Variant()) + L" WHERE ph_obj_key = " + Key(objectKey) + m_terminator;
    m_statement->ExecDirect(sql);
    if (statementText)
        *statementText = sql;
}

void ProHeaderTable::DeleteByKey(std::int32_t objectKey)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_pro_header WHERE ph_obj_key = " + Key(objectKey) +
                            m_terminator);
}

std::shared_ptr<IProHeaderTable> MakeProHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ProHeaderTable, ProHeaderTable>(args);
}

}  // namespace Orvalin::Dao
