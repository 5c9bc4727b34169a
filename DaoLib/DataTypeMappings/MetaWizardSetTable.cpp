/*
 * Builds and runs the SQL for the table of data type mapping sets. The read methods hand a
 * condition to Select, which puts the column list and table name before it and returns a row set,
 * while updates and deletes run one statement through ExecChanging and pass on its bool. Insert
 * takes two steps: it writes the row, then runs a query for the key. All of them work on one
 * shared statement object and take the table prefix and terminator from the settings at each call.
 */
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The text carries its own WHERE, so it goes straight after the table name and further tests can
// follow it with AND, as in Insert and GetByName.
std::wstring NameCondition(const std::wstring& name)
{
    return WhereUpperEquals(L"mws_name", name);
}

}  // namespace

// The settings are held by reference, so they must outlive this object.
MetaWizardSetTable::MetaWizardSetTable(const Rdbms::IRepositorySettings& settings,
                                       std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Only SQL Server asks the database for the key it made; the others look the
// new set up by its name and description, so an earlier set with both the
// same can answer instead.
std::int32_t MetaWizardSetTable::Insert(const std::wstring& name, const std::wstring& description)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    // Both parts of the key are spliced in directly before mws_name and its value, so any comma
    // they need has to be in their own text.
    const MadeKey key = MadeKeyOf(variant, L"mws_wizard_set_key", L"vq_meta_wizard_set_seq");
    m_statement->ExecDirect(
        L"INSERT INTO " + prefix + L"vq_meta_wizard_set (" + key.column + L"mws_name, mws_description) VALUES (" +
        key.value + QuotedColumnText(L"vq_meta_wizard_set", L"mws_name", name) + L", " +
        QuotedColumnText(L"vq_meta_wizard_set", L"mws_description", description) + L")" + terminator);
    // @@IDENTITY gives the last identity value made in the session, so no other insert may come
    // between the INSERT and this query.
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    return ReadBackKey(*m_statement, L"SELECT mws_wizard_set_key FROM " + prefix + L"vq_meta_wizard_set " +
                                         NameCondition(name) + L" AND " +
                                         UpperEquals(variant, L"mws_description", description) + terminator);
}

// The condition is either empty or a whole WHERE clause, without the terminator, which is added
// here.
std::shared_ptr<IRowSet<MetaWizardSetTableRow>> MetaWizardSetTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<MetaWizardSetTableRow>(
        m_statement, L"SELECT " + ColumnListOf<MetaWizardSetTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_meta_wizard_set\n" + condition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<MetaWizardSetTableRow>> MetaWizardSetTable::GetAll()
{
    return Select(L"");
}

std::shared_ptr<IRowSet<MetaWizardSetTableRow>> MetaWizardSetTable::GetByKey(std::int32_t key)
{
    return Select(L"WHERE mws_wizard_set_key = " + std::to_wstring(key));
}

// With keyToLeaveOut 5 the condition ends in "AND mws_wizard_set_key <> 5", which lets a caller
// ask whether another set already has the name of set 5.
std::shared_ptr<IRowSet<MetaWizardSetTableRow>> MetaWizardSetTable::GetByName(const std::wstring& name,
                                                                              std::int32_t keyToLeaveOut)
{
    return Select(NameCondition(name) +
                  (keyToLeaveOut == -1 ? L"" : L" AND mws_wizard_set_key <> " + std::to_wstring(keyToLeaveOut)));
}

bool MetaWizardSetTable::Update(std::int32_t key, const std::wstring& name, const std::wstring& description)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_meta_wizard_set SET     mws_name = " +
                            QuotedColumnText(L"vq_meta_wizard_set", L"mws_name", name) + L",     mws_description = " +
                            QuotedColumnText(L"vq_meta_wizard_set", L"mws_description", description) +
                            L" WHERE mws_wizard_set_key = " + std::to_wstring(key) + m_settings.StatementTerminator());
}

bool MetaWizardSetTable::DeleteByKey(std::int32_t key)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_meta_wizard_set WHERE mws_wizard_set_key = " + std::to_wstring(key) +
                                          m_settings.StatementTerminator());
}

// Nothing here keeps names unique, so one call can remove several sets.
bool MetaWizardSetTable::DeleteByName(const std::wstring& name)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_meta_wizard_set " +
                                          NameCondition(name) + m_settings.StatementTerminator());
}

// MetaWizardSetTable leaves Variant() pure virtual, so the object made has to be of a class
// derived from it.
std::shared_ptr<IMetaWizardSetTable> MakeMetaWizardSetTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaWizardSetTable, MetaWizardSetTable>(args);
}

}  // namespace Orvalin::Dao
