/*
 * Reads, overwrites and deletes the rows of vq_table_attributes_v that belong to one object key.
 * The two changing methods build their SQL as text from the settings' prefix and terminator and
 * return what ExecChanging answers; the read goes through SelectRows. All of them run on the one
 * statement given to the constructor.
 */
#include "DaoLib/Attributes/TableAttributesVTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference, so they must outlive this object.
TableAttributesVTable::TableAttributesVTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

ITableAttributesVTable::Rows TableAttributesVTable::GetByObjKey(std::int32_t objKey)
{
    return SelectRows<TableAttributesVTableRow>(m_statement, m_settings, L"vq_table_attributes_v",
                                                L"WHERE ta_obj_key = " + std::to_wstring(objKey));
}

bool TableAttributesVTable::UpdateByObjKey(std::int32_t objKey, std::int32_t versionNo,
                                           const std::wstring& attributeType, const Texts& texts,
                                           const Texts& indicators, const Values& values)
{
    std::wstring sql = L"UPDATE " + m_settings.TablePrefix() + L"vq_table_attributes_v SET     ta_version_no = " +
                       std::to_wstring(versionNo) + L",     ta_type = " +
                       QuotedColumnText(L"vq_table_attributes_v", L"ta_type", attributeType) + L", ";
    // The arrays count from 0 and the columns from 1: texts[0] goes to ta_text_1, texts[11] to
    // ta_text_12. Each item ends in a comma because the indicators and values follow.
    for (std::size_t i = 0; i < texts.size(); ++i)
        sql += L"    ta_text_" + std::to_wstring(i + 1) + L" = " +
               QuotedColumnText(L"vq_table_attributes_v", L"ta_text_" + std::to_wstring(i + 1), texts[i]) + L", ";
    for (std::size_t i = 0; i < indicators.size(); ++i)
        sql += L"    ta_ind_" + std::to_wstring(i + 1) + L" = " +
               QuotedColumnText(L"vq_table_attributes_v", L"ta_ind_" + std::to_wstring(i + 1), indicators[i]) + L", ";
    // The last group: its final item ends in a space, not a comma, so that WHERE can follow. With
    // 12 values, i = 11 tests 12 < 12, which is false. A group added after this one would need the
    // comma back.
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += L"    ta_val_" + std::to_wstring(i + 1) + L" = " + std::to_wstring(values[i]) +
               (i + 1 < values.size() ? L", " : L" ");
    return ExecChanging(*m_statement,
                        sql + L"WHERE ta_obj_key = " + std::to_wstring(objKey) + m_settings.StatementTerminator());
}

bool TableAttributesVTable::DeleteByObjKey(std::int32_t objKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_table_attributes_v WHERE ta_obj_key = " + std::to_wstring(objKey) +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<ITableAttributesVTable> MakeTableAttributesVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TableAttributesVTable, TableAttributesVTable>(args);
}

}  // namespace Orvalin::Dao
