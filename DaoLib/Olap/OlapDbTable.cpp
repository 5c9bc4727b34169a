/*
 * Adds OLAP databases and reads them back by key or by name. Insert and GetByName pass on
 * Variant(), which the derived class for each RDBMS supplies, while GetByKey needs no such choice.
 */
#include "DaoLib/Olap/OlapDbTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Variant() is still pure virtual while this constructor runs, so it must not be called from here.
OlapDbTable::OlapDbTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t OlapDbTable::Insert(const std::wstring& name, const std::wstring& description)
{
    return InsertOlapDatabase(*m_statement, m_settings, Variant(), L"vq_olap_db", L"odb", name, description);
}

std::shared_ptr<IRowSet<OlapDbTableRow>> OlapDbTable::GetByKey(std::int32_t key)
{
    return SelectRows<OlapDbTableRow>(m_statement, m_settings, L"vq_olap_db",
                                      L"WHERE odb_db_key = " + std::to_wstring(key));
}

std::shared_ptr<IRowSet<OlapDbTableRow>> OlapDbTable::GetByName(const std::wstring& name)
{
    // Both sides go through UPPER in the database, so one set of case rules applies to them. The
    // name stands between single quotes, and without the escaping a quote inside it would end the
    // literal early.
    return SelectRows<OlapDbTableRow>(m_statement, m_settings, L"vq_olap_db",
                                      L"WHERE " + UpperLongColumn(Variant(), L"odb_db_name", L"AS VARCHAR(4000)") +
                                          L" = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

std::shared_ptr<IOlapDbTable> MakeOlapDbTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapDbTable, OlapDbTable>(args);
}

}  // namespace Orvalin::Dao
