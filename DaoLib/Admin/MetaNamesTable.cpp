#include "DaoLib/Admin/MetaNamesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring ObjectMatches(const std::wstring& object)
{
    return WhereUpperEquals(L"mn_object", object);
}

std::wstring MetaNameMatches(const std::wstring& name)
{
    return WhereUpperEquals(L"mn_name", name);
}

}  // namespace

MetaNamesTable::MetaNamesTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void MetaNamesTable::Insert(const std::wstring& object, const std::wstring& defaultCode, const std::wstring& prefix,
                            const std::wstring& postfix, const std::wstring& name)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                            L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES (" +
                            QuotedColumnText(L"vq_meta_names", L"mn_object", object) + L", " +
                            QuotedColumnText(L"vq_meta_names", L"mn_default", defaultCode) + L", " +
                            QuotedColumnText(L"vq_meta_names", L"mn_prefix", prefix) + L", " +
                            QuotedColumnText(L"vq_meta_names", L"mn_postfix", postfix) + L", " +
                            QuotedColumnText(L"vq_meta_names", L"mn_name", name) + L")" +
                            m_settings.StatementTerminator());
}

IMetaNamesTable::RowSet MetaNamesTable::Select(const std::wstring& filter)
{
    return SelectRows<MetaNamesTableRow>(m_statement, m_settings, L"vq_meta_names", filter);
}

IMetaNamesTable::RowSet MetaNamesTable::GetAll()
{
    return Select(L"");
}

IMetaNamesTable::RowSet MetaNamesTable::GetByObject(const std::wstring& object)
{
    return Select(ObjectMatches(object));
}

IMetaNamesTable::RowSet MetaNamesTable::GetByName(const std::wstring& name)
{
    return Select(MetaNameMatches(name));
}

bool MetaNamesTable::UpdateByName(const std::wstring& name, const std::wstring& object, const std::wstring& defaultCode,
                                  const std::wstring& prefix, const std::wstring& postfix)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_names SET     mn_object = " +
                            QuotedColumnText(L"vq_meta_names", L"mn_object", object) + L",     mn_default = " +
                            QuotedColumnText(L"vq_meta_names", L"mn_default", defaultCode) + L",     mn_prefix = " +
                            QuotedColumnText(L"vq_meta_names", L"mn_prefix", prefix) + L",     mn_postfix = " +
                            QuotedColumnText(L"vq_meta_names", L"mn_postfix", postfix) + L" " + MetaNameMatches(name) +
                            m_settings.StatementTerminator());
}

bool MetaNamesTable::UpdateByObject(const std::wstring& object, const std::wstring& name, const std::wstring& prefix,
                                    const std::wstring& postfix)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_names SET     mn_name = " +
                                          QuotedColumnText(L"vq_meta_names", L"mn_name", name) + L",     mn_prefix = " +
                                          QuotedColumnText(L"vq_meta_names", L"mn_prefix", prefix) +
                                          L",     mn_postfix = " +
                                          QuotedColumnText(L"vq_meta_names", L"mn_postfix", postfix) + L" " +
                                          ObjectMatches(object) + m_settings.StatementTerminator());
}

bool MetaNamesTable::SetNameByObject(const std::wstring& object, const std::wstring& name)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_names SET mn_name = " +
                                          QuotedColumnText(L"vq_meta_names", L"mn_name", name) + L" " +
                                          ObjectMatches(object) + m_settings.StatementTerminator());
}

bool MetaNamesTable::DeleteByName(const std::wstring& name)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_meta_names " +
                                          MetaNameMatches(name) + m_settings.StatementTerminator());
}

std::shared_ptr<IMetaNamesTable> MakeMetaNamesTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaNamesTable, MetaNamesTable>(args);
}

}  // namespace Orvalin::Dao
