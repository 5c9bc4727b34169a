#include "DaoLib/Templates/TemHeaderTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

const std::wstring& TemplateColumns()
{
    return ColumnListOf<TemHeaderTableRow>();
}

std::wstring TemplateKeyText(std::int32_t value)
{
    return std::to_wstring(value);
}

std::wstring LanguageAssignment(std::optional<std::int32_t> scriptLanguageKey)
{
    return L", th_script_language_key = " +
           (scriptLanguageKey ? TemplateKeyText(*scriptLanguageKey) : std::wstring(L"NULL"));
}

std::wstring NameCondition(const std::wstring& name)
{
    return WhereUpperEquals(L"th_name", name);
}

}  // namespace

TemHeaderTable::TemHeaderTable(const Rdbms::IMetadataRepository& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

bool TemHeaderTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

bool TemHeaderTable::Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author,
                            std::optional<std::int32_t> scriptLanguageKey)
{
    const std::wstring now = CurrentTimeText(Variant());
    return Change(L"INSERT INTO " + m_settings.TablePrefix() +
                  L"vq_tem_header (th_obj_key, th_name, th_purpose, th_type, th_author, th_user_key, th_created, "
                  L"th_updated" +
                  (scriptLanguageKey ? L", th_script_language_key" : L"") + L") VALUES (" + TemplateKeyText(objectKey) +
                  L", " + QuoteSqlString(name) + L", " + QuoteSqlString(purpose) + L", " + QuoteSqlString(type) +
                  L", " + QuoteSqlString(author) + L", 0, " + now + L", " + now +
                  (scriptLanguageKey ? L", " + TemplateKeyText(*scriptLanguageKey) : L"") + L")");
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<TemHeaderTableRow>(m_statement, L"SELECT " + TemplateColumns() + L"\nFROM " +
                                                               m_settings.TablePrefix() + L"vq_tem_header\n" + tail +
                                                               m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetAll()
{
    return Select(L"");
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByKey(std::int32_t objectKey)
{
    return Select(L"WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByName(const std::wstring& name)
{
    return Select(NameCondition(name));
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByUserKey(std::int32_t userKey)
{
    return Select(L"WHERE th_user_key = " + TemplateKeyText(userKey));
}

void TemHeaderTable::SetUpdated(std::int32_t objectKey)
{
    Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_updated = " + CurrentTimeText(Variant()) +
           L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

bool TemHeaderTable::Update(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author,
                            std::optional<std::int32_t> scriptLanguageKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_name = " + QuoteSqlString(name) +
                  L", th_purpose = " + QuoteSqlString(purpose) + L", th_type = " + QuoteSqlString(type) +
                  L", th_author = " + QuoteSqlString(author) + LanguageAssignment(scriptLanguageKey) +
                  L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

bool TemHeaderTable::UpdateByName(const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                                  const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_purpose = " + QuoteSqlString(purpose) +
                  L", th_type = " + QuoteSqlString(type) + L", th_author = " + QuoteSqlString(author) +
                  LanguageAssignment(scriptLanguageKey) + L" " + NameCondition(name));
}

bool TemHeaderTable::UpdateByUserKey(std::int32_t userKey, const std::wstring& name, const std::wstring& purpose,
                                     const std::wstring& type, const std::wstring& author)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET     th_name = " + QuoteSqlString(name) +
                  L",     th_purpose = " + QuoteSqlString(purpose) + L",     th_type = " + QuoteSqlString(type) +
                  L",     th_author = " + QuoteSqlString(author) + L" WHERE th_user_key = " + TemplateKeyText(userKey));
}

bool TemHeaderTable::LockForEdit(std::int32_t objectKey, std::int32_t userKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET     th_user_key = " +
                  TemplateKeyText(userKey) + L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

bool TemHeaderTable::UnlockForEdit(std::int32_t objectKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() +
                  L"vq_tem_header SET     th_user_key = NULL WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

bool TemHeaderTable::DeleteByKey(std::int32_t objectKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header WHERE th_obj_key = " +
                  TemplateKeyText(objectKey));
}

bool TemHeaderTable::DeleteByName(const std::wstring& name)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header " + NameCondition(name));
}

bool TemHeaderTable::DeleteByUserKey(std::int32_t userKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header WHERE th_user_key = " +
                  TemplateKeyText(userKey));
}

void TemHeaderTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    Change(L"INSERT INTO " + prefix + L"vq_tem_header_v (th_version_no, " + TemplateColumns() + L") SELECT " +
           TemplateKeyText(versionNumber) + L", " + TemplateColumns() + L" FROM " + prefix +
           L"vq_tem_header WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

std::shared_ptr<ITemHeaderTable> MakeTemHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TemHeaderTable, TemHeaderTable>(args);
}

}  // namespace Orvalin::Dao
