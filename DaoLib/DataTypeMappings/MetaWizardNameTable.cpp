#include "DaoLib/DataTypeMappings/MetaWizardNameTable.h"

#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

MetaWizardNameTable::MetaWizardNameTable(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The key is made as for the mapping rules: SQL Server and Db2 fill it in,
// Oracle takes it from the sequence vq_meta_wizard_name_seq, Teradata fills
// it for an explicit NULL. Only SQL Server asks for it; the others look the
// new rule up by set, both names and order, so an earlier rule with the same
// four can answer instead.
std::int32_t MetaWizardNameTable::Insert(std::int32_t /*ruleKey*/, std::int32_t setKey, const MetaWizardNameValues& v)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    std::wstring keyColumn;
    std::wstring keyValue;
    switch (variant) {
        case DaoClassVariant::Oracle:
            keyColumn = L"mwn_wizard_key, ";
            keyValue = L", vq_meta_wizard_name_seq.nextval";
            break;
        case DaoClassVariant::Teradata:
            keyColumn = L"mwn_wizard_key, ";
            keyValue = L", NULL";
            break;
        default:
            break;
    }
    const std::vector<std::wstring> values{
        QuotedColumnText(L"vq_meta_wizard_name", L"mwn_name_in", v.nameIn),
        std::to_wstring(v.order),
        QuotedColumnText(L"vq_meta_wizard_name", L"mwn_active_flag", v.activeFlag),
        QuotedColumnText(L"vq_meta_wizard_name", L"mwn_name_out", v.nameOut),
        QuotedColumnText(L"vq_meta_wizard_name", L"mwn_display_name_out", v.displayNameOut),
        QuotedColumnText(L"vq_meta_wizard_name", L"mwn_attributes", v.attributes),
    };
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_meta_wizard_name (mwn_wizard_set_key, " + keyColumn +
                            L"mwn_name_in, mwn_order, mwn_active_flag, mwn_name_out, mwn_display_name_out, "
                            L"mwn_attributes) VALUES (" +
                            std::to_wstring(setKey) + keyValue + L", " + JoinWithCommaSpace(values) + L")" +
                            terminator);
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    return ReadBackKey(*m_statement, L"SELECT mwn_wizard_key FROM " + prefix +
                                         L"vq_meta_wizard_name WHERE mwn_wizard_set_key = " + std::to_wstring(setKey) +
                                         L" AND " + UpperEquals(variant, L"mwn_name_in", v.nameIn) + L" AND " +
                                         UpperEquals(variant, L"mwn_name_out", v.nameOut) + L" AND mwn_order = " +
                                         std::to_wstring(v.order) + terminator);
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<MetaWizardNameTableRow>(
        m_statement, L"SELECT " + ColumnListOf<MetaWizardNameTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_meta_wizard_name\n" + condition + m_settings.StatementTerminator());
}

bool MetaWizardNameTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_meta_wizard_name " + condition +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::GetBySetKey(std::int32_t setKey)
{
    return Select(L"WHERE mwn_wizard_set_key = " + std::to_wstring(setKey));
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::GetByKey(std::int32_t ruleKey)
{
    return Select(L"WHERE mwn_wizard_key = " + std::to_wstring(ruleKey));
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::GetByNameIn(const std::wstring& name)
{
    return Select(WhereUpperEquals(L"mwn_name_in", name));
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::GetByNameOut(const std::wstring& name)
{
    return Select(WhereUpperEquals(L"mwn_name_out", name));
}

std::shared_ptr<IRowSet<MetaWizardNameTableRow>> MetaWizardNameTable::GetByDisplayNameOut(const std::wstring& name)
{
    return Select(WhereUpperEquals(L"mwn_display_name_out", name));
}

bool MetaWizardNameTable::Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardNameValues& v)
{
    return ExecChanging(
        *m_statement,
        L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_wizard_name SET     mwn_wizard_set_key = " +
            std::to_wstring(setKey) + L",     mwn_name_in = " +
            QuotedColumnText(L"vq_meta_wizard_name", L"mwn_name_in", v.nameIn) + L",     mwn_order = " +
            std::to_wstring(v.order) + L",     mwn_active_flag = " +
            QuotedColumnText(L"vq_meta_wizard_name", L"mwn_active_flag", v.activeFlag) + L",     mwn_name_out = " +
            QuotedColumnText(L"vq_meta_wizard_name", L"mwn_name_out", v.nameOut) + L",     mwn_display_name_out = " +
            QuotedColumnText(L"vq_meta_wizard_name", L"mwn_display_name_out", v.displayNameOut) +
            L",     mwn_attributes = " + QuotedColumnText(L"vq_meta_wizard_name", L"mwn_attributes", v.attributes) +
            L" WHERE mwn_wizard_key = " + std::to_wstring(ruleKey) + m_settings.StatementTerminator());
}

bool MetaWizardNameTable::DeleteBySetKey(std::int32_t setKey)
{
    return Delete(L"WHERE mwn_wizard_set_key = " + std::to_wstring(setKey));
}

bool MetaWizardNameTable::DeleteByKey(std::int32_t ruleKey)
{
    return Delete(L"WHERE mwn_wizard_key = " + std::to_wstring(ruleKey));
}

bool MetaWizardNameTable::DeleteByNameIn(const std::wstring& name)
{
    return Delete(WhereUpperEquals(L"mwn_name_in", name));
}

bool MetaWizardNameTable::DeleteByNameOut(const std::wstring& name)
{
    return Delete(WhereUpperEquals(L"mwn_name_out", name));
}

bool MetaWizardNameTable::DeleteByDisplayNameOut(const std::wstring& name)
{
    return Delete(WhereUpperEquals(L"mwn_display_name_out", name));
}

std::shared_ptr<IMetaWizardNameTable> MakeMetaWizardNameTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaWizardNameTable, MetaWizardNameTable>(args);
}

}  // namespace Orvalin::Dao
