/*
 * Stores the disabled load-type mappings as specially marked rows of a shared attribute table, and
 * feeds them to the load-type mapping listing. One condition marks these rows for both reading and
 * deleting, and the insert writes rows that meet it. AddAll numbers its rows from -1 on every
 * call, so DeleteAll has to come first or the numbers repeat those already stored. Two small
 * adapters at the end present the table's row set in the form the listing reads.
 */
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"

#include <stdexcept>
#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

namespace {

// Shared by List and DeleteAll, so deletion removes just what the listing shows. Rows of type 'Y'
// with a key of 0 or more are left alone.
const wchar_t* const MappingRowsCondition = L"WHERE ta_type = 'Y' AND ta_obj_key < 0";

// "-i, v1, v2, v3, v4" of row number i (from 1). A NULL value fails before
// anything is run.
std::wstring ValueTuple(std::size_t number, const DisabledLoadTypeMappingsTableRow& row)
{
    // Counting from 1 matters: a number 0 would give key 0, which MappingRowsCondition does not
    // match. Row 2 with values 3, 1, -1 and 4 gives "-2, 3, 1, -1, 4". The values must stand in
    // the order of the row type's column list.
    return L"-" + std::to_wstring(number) + L", " + std::to_wstring(row.ta_val_1.Value()) + L", " +
           std::to_wstring(row.ta_val_2.Value()) + L", " + std::to_wstring(row.ta_val_3.Value()) + L", " +
           std::to_wstring(row.ta_val_4.Value());
}

}  // namespace

DisabledLoadTypeMappingsTableRow MakeDisabledLoadTypeMappingsTableRow(std::int32_t targetType,
                                                                      std::int32_t connectionType,
                                                                      std::int32_t mappingCode, std::int32_t loadType)
{
    // All four values are set here because ValueTuple needs every one of them.
    DisabledLoadTypeMappingsTableRow row;
    row.ta_val_1.Set(targetType);
    row.ta_val_2.Set(connectionType);
    row.ta_val_3.Set(mappingCode);
    row.ta_val_4.Set(loadType);
    return row;
}

// The settings are held by reference and must outlive this object.
DisabledLoadTypeMappingsTable::DisabledLoadTypeMappingsTable(const Rdbms::IRepositorySettings& settings,
                                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<DisabledLoadTypeMappingsTableRow>> DisabledLoadTypeMappingsTable::List()
{
    // Without ORDER BY the rows need not come back in the order they were added.
    return MakeRdbmsRowSet<DisabledLoadTypeMappingsTableRow>(
        m_statement, L"SELECT " + ColumnListOf<DisabledLoadTypeMappingsTableRow>() + L"\nFROM " +
                         m_settings.TablePrefix() + L"vq_table_attributes \n" + MappingRowsCondition +
                         m_settings.StatementTerminator());
}

void DisabledLoadTypeMappingsTable::DeleteAll()
{
    // Deleting when nothing is stored is no fault.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_table_attributes\n" +
                            MappingRowsCondition + m_settings.StatementTerminator());
}

void DisabledLoadTypeMappingsTable::AddAll(const std::vector<DisabledLoadTypeMappingsTableRow>& rows)
{
    // With no rows the texts below would be incomplete statements, such as VALUES with nothing
    // after it.
    if (rows.empty())
        return;
    const std::wstring terminator = m_settings.StatementTerminator();
    // Leaves out the word INSERT because Oracle repeats this part for each row under a single
    // INSERT ALL. The type and key columns come first, matching the 'Y' and the negative number
    // that open each row's values.
    const std::wstring into = L"INTO " + m_settings.TablePrefix() + L"vq_table_attributes (ta_type, ta_obj_key, " +
                              ColumnListOf<DisabledLoadTypeMappingsTableRow>() + L")\n";
    std::wstring sql;
    // One statement (one request on Teradata) whatever the number of rows.
    switch (Variant()) {
        // A single VALUES list: the first row opens it and each later one is preceded by a comma.
        case DaoClassVariant::SqlServer:
            sql = L"INSERT " + into + L"VALUES ";
            for (std::size_t i = 0; i < rows.size(); ++i)
                sql += (i ? L",\n\t('Y', " : L"('Y', ") + ValueTuple(i + 1, rows[i]) + L")";
            sql += terminator;
            break;
        // INSERT ALL requires a closing query and runs its INTO clauses once per row of it; DUAL
        // has one row, so each mapping is inserted once.
        case DaoClassVariant::Oracle:
            sql = L"INSERT ALL\n";
            for (std::size_t i = 0; i < rows.size(); ++i)
                sql += into + L"VALUES ('Y', " + ValueTuple(i + 1, rows[i]) + L")\n";
            sql += L"SELECT 1 FROM DUAL" + terminator;
            break;
        // One SELECT per mapping from the one-row SYSDUMMY1, joined by UNION ALL.
        case DaoClassVariant::Db2:
            sql = L"INSERT " + into;
            for (std::size_t i = 0; i < rows.size(); ++i)
                sql += (i ? L" UNION ALL\nSELECT 'Y', " : L"SELECT 'Y', ") + ValueTuple(i + 1, rows[i]) +
                       L" FROM SYSIBM.SYSDUMMY1";
            sql += terminator;
            break;
        // A complete INSERT for each row, each with its own terminator, all sent as one text.
        case DaoClassVariant::Teradata:
            for (std::size_t i = 0; i < rows.size(); ++i)
                sql += L"INSERT " + into + L"VALUES ('Y', " + ValueTuple(i + 1, rows[i]) + L")\n" + terminator;
            break;
        // Reached only with rows to add, since an empty vector has already returned.
        case DaoClassVariant::Base:
            throw std::logic_error("Disabled load type mappings have no insert without an RDBMS");
    }
    if (!ExecChanging(*m_statement, sql))
        throw std::runtime_error("Can't add disabled load type mappings");
}

std::shared_ptr<IDisabledLoadTypeMappingsTable> MakeDisabledLoadTypeMappingsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DisabledLoadTypeMappingsTable, DisabledLoadTypeMappingsTable>(args);
}

}  // namespace Orvalin::Dao

namespace Orvalin {

namespace {

// The table's rows as the load-type mapping listing reads them.
class DisabledMappingRows : public Dao::IDisabledLoadTypeMappingsRowSet {
public:
    explicit DisabledMappingRows(std::shared_ptr<Dao::IRowSet<Dao::DisabledLoadTypeMappingsTableRow>> rows)
        : m_rows(std::move(rows))
    {}

    bool Next(Dao::DisabledLoadTypeMappingRow& row) override
    {
        // The row set already stands on its first row, so the order is check, read, advance;
        // advancing first would skip that row. At the end the caller's row is left as it was.
        if (m_rows->AtEnd())
            return false;
        const auto& current = std::as_const(*m_rows).Current();
        // The values are taken over before MoveNext, since current refers into the row set. Their
        // order is that of MakeDisabledLoadTypeMappingsTableRow: target type, connection type,
        // mapping code, load type.
        row = {current.ta_val_1.Value(), current.ta_val_2.Value(), current.ta_val_3.Value(), current.ta_val_4.Value()};
        m_rows->MoveNext();
        return true;
    }

private:
    std::shared_ptr<Dao::IRowSet<Dao::DisabledLoadTypeMappingsTableRow>> m_rows;
};

// Lets the general mapping listing read from the table. It only borrows the table, which must
// outlive it.
class DisabledMappingSource : public Dao::IDisabledLoadTypeMappingsSource {
public:
    explicit DisabledMappingSource(Dao::IDisabledLoadTypeMappingsTable& table) : m_table(table) {}

    // The arguments are ignored, as the table's query takes none; each call asks the table for a
    // new row set.
    std::unique_ptr<Dao::IDisabledLoadTypeMappingsRowSet> List(const Dao::IStatementArguments*) override
    {
        return std::make_unique<DisabledMappingRows>(m_table.List());
    }

private:
    Dao::IDisabledLoadTypeMappingsTable& m_table;
};

}  // namespace

std::vector<LoadTypeMappingRecord> ListLoadTypeMappings(Dao::IDisabledLoadTypeMappingsTable& disabled)
{
    // The source's type selects the overload that takes a mapping source, so the call below does
    // not come back to this function. The source lives on the stack and borrows the table just for
    // this call.
    DisabledMappingSource source(disabled);
    return ListLoadTypeMappings(source);
}

}  // namespace Orvalin
