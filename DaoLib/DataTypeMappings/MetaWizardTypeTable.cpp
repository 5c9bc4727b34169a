/*
 * Builds and runs the SQL for the rules that belong to the data type mapping sets. Reads go
 * through Select and updates and deletes through Change, and these two helpers add the statement
 * terminator, so their callers must leave it off. Insert goes its own way because it has to return
 * a key: it sends the INSERT, then a query whose form depends on the database variant. All methods
 * share one statement object, and the column order in Insert has to stay in step with its list of
 * values.
 */
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"

#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Only a reference to the settings is kept, so they must live at least as long as this object.
MetaWizardTypeTable::MetaWizardTypeTable(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Runs an UPDATE or DELETE that comes without its terminator; the bool is that of ExecChanging.
bool MetaWizardTypeTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

// Only SQL Server asks the database for the key it made; the others look the
// new rule up by set, both data types and order, so an earlier rule with the
// same four can answer instead.
std::int32_t MetaWizardTypeTable::Insert(std::int32_t setKey, const MetaWizardTypeValues& v)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    std::wstring keyColumn;
    std::wstring keyValue;
    // The commas differ because the key comes second, after the set key: the column text ends with
    // one and the value text begins with one. For set 7 on Oracle the statement reads
    // "(mwt_wizard_set_key, mwt_wizard_key, mwt_data_type_in, ..." and "VALUES (7,
    // vq_meta_wizard_type_seq.nextval, ...".
    switch (variant) {
        case DaoClassVariant::Oracle:
            keyColumn = L"mwt_wizard_key, ";
            keyValue = L", vq_meta_wizard_type_seq.nextval";
            break;
        case DaoClassVariant::Teradata:
            keyColumn = L"mwt_wizard_key, ";
            keyValue = L", NULL";
            break;
        // The other variants leave both texts empty, so the INSERT does not name the key column at
        // all.
        default:
            break;
    }
    // These must stay in the order of the column names in the INSERT below, from mwt_data_type_in
    // to mwt_format_out, since SQL pairs them by position. A new column needs an entry in both
    // places and in Update. The order is a number and goes in unquoted.
    const std::vector<std::wstring> values{
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_data_type_in", v.dataTypeIn),
        std::to_wstring(v.order),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_active_flag", v.activeFlag),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_data_type_out", v.dataTypeOut),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_type", v.transformType),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_model", v.transformModel),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_code", v.transformCode),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_attributes", v.attributes),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_nulls", v.nulls),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_numeric", v.numeric),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_additive", v.additive),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_collation_out", v.collationOut),
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_format_out", v.formatOut),
    };
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_meta_wizard_type (mwt_wizard_set_key, " + keyColumn +
                            L"mwt_data_type_in, mwt_order, mwt_active_flag, mwt_data_type_out, mwt_transform_type, "
                            L"mwt_transform_model, mwt_transform_code, mwt_attributes, mwt_nulls, mwt_numeric, "
                            L"mwt_additive, mwt_collation_out, mwt_format_out) VALUES (" +
                            std::to_wstring(setKey) + keyValue + L", " + JoinWithCommaSpace(values) + L")" +
                            terminator);
    // This has to come right after the INSERT, as @@IDENTITY changes with the next identity value
    // made in the session.
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    // The row is found again by the values just written, so this only works once the INSERT has
    // run. For set 7 and order 2 the numeric tests are "mwt_wizard_set_key = 7" and "mwt_order =
    // 2"; the two data types are compared through UpperEquals, which is given the variant.
    return ReadBackKey(*m_statement, L"SELECT mwt_wizard_key FROM " + prefix +
                                         L"vq_meta_wizard_type WHERE mwt_wizard_set_key = " + std::to_wstring(setKey) +
                                         L" AND " + UpperEquals(variant, L"mwt_data_type_in", v.dataTypeIn) + L" AND " +
                                         UpperEquals(variant, L"mwt_data_type_out", v.dataTypeOut) +
                                         L" AND mwt_order = " + std::to_wstring(v.order) + terminator);
}

// The condition goes in as it is after the table name, so it can also carry an ORDER BY, as
// GetBySetKey does.
std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> MetaWizardTypeTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<MetaWizardTypeTableRow>(
        m_statement, L"SELECT " + ColumnListOf<MetaWizardTypeTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_meta_wizard_type\n" + condition + m_settings.StatementTerminator());
}

// Rules of the set that have the same mwt_order come back in no fixed order among themselves.
std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> MetaWizardTypeTable::GetBySetKey(std::int32_t setKey)
{
    return Select(L"WHERE mwt_wizard_set_key = " + std::to_wstring(setKey) + L" ORDER BY mwt_order");
}

std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> MetaWizardTypeTable::GetByKey(std::int32_t ruleKey)
{
    return Select(L"WHERE mwt_wizard_key = " + std::to_wstring(ruleKey));
}

// Every column but the rule's own key is overwritten, so the caller must fill the whole struct: a
// field left at its default replaces the stored value, for example order 0. To change one field,
// read the rule with GetByKey first and pass the rest back. The rule is found by ruleKey alone;
// setKey is a value to write, not a test.
bool MetaWizardTypeTable::Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardTypeValues& v)
{
    return Change(
        L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_wizard_type SET     mwt_wizard_set_key = " +
        std::to_wstring(setKey) + L",     mwt_data_type_in = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_data_type_in", v.dataTypeIn) + L",     mwt_order = " +
        std::to_wstring(v.order) + L",     mwt_active_flag = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_active_flag", v.activeFlag) + L",     mwt_data_type_out = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_data_type_out", v.dataTypeOut) + L",     mwt_transform_type = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_type", v.transformType) +
        L",     mwt_transform_model = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_model", v.transformModel) +
        L",     mwt_transform_code = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_transform_code", v.transformCode) + L",     mwt_attributes = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_attributes", v.attributes) + L",     mwt_nulls = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_nulls", v.nulls) + L",     mwt_numeric = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_numeric", v.numeric) + L",     mwt_additive = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_additive", v.additive) + L",     mwt_collation_out = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_collation_out", v.collationOut) + L",     mwt_format_out = " +
        QuotedColumnText(L"vq_meta_wizard_type", L"mwt_format_out", v.formatOut) + L" WHERE mwt_wizard_key = " +
        std::to_wstring(ruleKey));
}

// Removes all rules of the set in one statement. A set without rules gives false, so false does
// not by itself mean that something went wrong.
bool MetaWizardTypeTable::DeleteBySetKey(std::int32_t setKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_meta_wizard_type WHERE mwt_wizard_set_key = " +
                  std::to_wstring(setKey));
}

bool MetaWizardTypeTable::DeleteByKey(std::int32_t ruleKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_meta_wizard_type WHERE mwt_wizard_key = " +
                  std::to_wstring(ruleKey));
}

// The database variant is settled in the object made here: Variant() is pure virtual in
// MetaWizardTypeTable, and Insert relies on a derived class to answer it.
std::shared_ptr<IMetaWizardTypeTable> MakeMetaWizardTypeTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaWizardTypeTable, MetaWizardTypeTable>(args);
}

}  // namespace Orvalin::Dao
