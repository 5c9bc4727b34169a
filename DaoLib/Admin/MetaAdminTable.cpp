#include "DaoLib/Admin/MetaAdminTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring TypeFilter(const std::wstring& type)
{
    return WhereUpperEquals(L"ma_type", type);
}

// The type only where it is written: an update finds its row by the type.
void RequireFitsMetaAdmin(const std::wstring* type, const IMetaAdminTable::Texts& texts,
                          const IMetaAdminTable::Indicators& indicators)
{
    if (type)
        RequireFitsColumn(L"vq_meta_admin", L"ma_type", *type);
    for (std::size_t i = 0; i < texts.size(); ++i)
        RequireFitsColumn(L"vq_meta_admin", L"ma_text_" + std::to_wstring(i + 1), texts[i]);
    for (std::size_t i = 0; i < indicators.size(); ++i)
        RequireFitsColumn(L"vq_meta_admin", L"ma_ind_" + std::to_wstring(i + 1), indicators[i]);
}

}  // namespace

MetaAdminTable::MetaAdminTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// Every text is written between quotes: an empty text is an empty literal,
// never NULL.
void MetaAdminTable::Insert(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                            const Values& values)
{
    RequireFitsMetaAdmin(&type, texts, indicators);
    std::wstring sql = L"INSERT INTO " + m_prefix +
                       L"vq_meta_admin (ma_type, ma_text_1, ma_text_2, ma_text_3, ma_text_4, ma_text_5, ma_text_6, "
                       L"ma_text_7, ma_text_8, ma_text_9, ma_text_10, ma_text_11, ma_text_12, ma_ind_1, ma_ind_2, "
                       L"ma_ind_3, ma_ind_4, ma_ind_5, ma_ind_6, ma_ind_7, ma_ind_8, ma_ind_9, ma_ind_10, ma_ind_11, "
                       L"ma_ind_12, ma_val_1, ma_val_2, ma_val_3, ma_val_4, ma_val_5, ma_val_6, ma_val_7, ma_val_8, "
                       L"ma_val_9, ma_val_10, ma_val_11, ma_val_12) VALUES ('" +
                       EscapeSqlQuotes(type);
    for (const auto& text : texts)
        sql += L"', '" + EscapeSqlQuotes(text);
    for (const auto& indicator : indicators)
        sql += L"', '" + EscapeSqlQuotes(indicator);
    sql += L"', ";
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += (i ? L", " : L"") + std::to_wstring(values[i]);
    m_statement->ExecDirect(sql + L")" + m_terminator);
}

std::shared_ptr<IRowSet<MetaAdminTableRow>> MetaAdminTable::SelectByType(const std::wstring& type)
{
    return MakeRdbmsRowSet<MetaAdminTableRow>(m_statement, L"SELECT " + ColumnListOf<MetaAdminTableRow>() + L"\nFROM " +
                                                               m_prefix + L"vq_meta_admin\n" + TypeFilter(type) +
                                                               m_terminator);
}

void MetaAdminTable::UpdateByType(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                                  const Values& values)
{
    RequireFitsMetaAdmin(nullptr, texts, indicators);
    std::wstring sql = L"UPDATE " + m_prefix + L"vq_meta_admin SET\n";
    for (std::size_t i = 0; i < texts.size(); ++i)
        sql += L"ma_text_" + std::to_wstring(i + 1) + L" = '" + EscapeSqlQuotes(texts[i]) + L"',\n";
    for (std::size_t i = 0; i < indicators.size(); ++i)
        sql += L"ma_ind_" + std::to_wstring(i + 1) + L" = '" + EscapeSqlQuotes(indicators[i]) + L"',\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += L"ma_val_" + std::to_wstring(i + 1) + L" = " + std::to_wstring(values[i]) +
               (i + 1 < values.size() ? L",\n" : L"\n");
    m_statement->ExecDirect(sql + TypeFilter(type) + m_terminator);
}

void MetaAdminTable::DeleteByType(const std::wstring& type)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_meta_admin " + TypeFilter(type) + m_terminator);
}

std::shared_ptr<IMetaAdminTable> MakeMetaAdminTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaAdminTable, MetaAdminTable>(args);
}

}  // namespace Orvalin::Dao
