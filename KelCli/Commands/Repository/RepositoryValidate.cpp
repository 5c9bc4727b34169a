// Validation of a repository against its definition files: the tests of
// content an upgrade does not change by itself, the tables and columns the
// data dictionary reports against the tables file, the indexes, and on
// Oracle the sequences and stored procedures.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Joins/TableJoinsTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Commands/Repository/ValidateRules.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// Versions after which the old cube and Block procedure tests have nothing
// left to find, and from which SQL Server procedures name their storage.
constexpr std::int32_t LastVersionWithOldCubes = 6008;
// The two limits are compared differently. The cube and Block tests still run at 6008 and stop at
// 6009, while the procedure target reset applies up to 8002 and no longer at 8003.
constexpr std::int32_t FirstVersionWithProcedureTargets = 8003;

// One column of a data dictionary's index list.
struct IndexColumnRow {
    // The four queries of LoadMetaIndexesFromRdbms differ in their column names but select seven
    // values in this same order. A change to the order here or in one query has to be made in all
    // of them.
    Rdbms::WCharDataType IndexName;
    Rdbms::WCharDataType TableName;
    Rdbms::WCharDataType ColumnName;
    Rdbms::WCharDataType IndexType;
    Rdbms::WCharDataType Uniqueness;
    Rdbms::SLongDataType Position;
    // Filled from the index status on SQL Server; the queries for the other platforms select a
    // constant 0 here to keep the row shape the same.
    Rdbms::SLongDataType UniqueBit;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(IndexColumnRow& row)
    {
        return {{L"index_name", &row.IndexName, 256, 0},   {L"table_name", &row.TableName, 256, 0},
                {L"column_name", &row.ColumnName, 256, 0}, {L"index_type", &row.IndexType, 64, 0},
                {L"uniqueness", &row.Uniqueness, 64, 0},   {L"column_position", &row.Position, 1, 0},
                {L"unique_bit", &row.UniqueBit, 1, 0}};
    }

    // The uniqueness text is exactly the one letter Y.
    bool IsUnique() const { return EqualsIgnoreAsciiCase(Rdbms::ToWString(Uniqueness), L"Y"); }
};

// One column as the data dictionary describes it, before its type name is normalised. DB2 and SQL
// Server have one size figure for both uses, so their queries select it twice, as Length and as
// Precision.
struct DataDictionaryColumn {
    Rdbms::WCharDataType Name;
    Rdbms::WCharDataType Type;
    Rdbms::SLongDataType Length;
    Rdbms::SLongDataType Precision;
    Rdbms::SLongDataType Scale;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(DataDictionaryColumn& row)
    {
        return {{L"column_name", &row.Name, 256, 0},
                {L"column_type", &row.Type, 256, 0},
                {L"column_length", &row.Length, 1, 0},
                {L"column_precision", &row.Precision, 1, 0},
                {L"column_scale", &row.Scale, 1, 0}};
    }
};

// One 32-bit number: an identity property, an increment.
struct NumberRow {
    // The queries give this value no matching name: it is COLUMNPROPERTY's result in the table
    // joins test and increment_by in the sequence test.
    Rdbms::SLongDataType Value;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(NumberRow& row)
    {
        return {{L"value", &row.Value, 1, 0}};
    }
};

// A line of stored source, or an object's status.
struct OracleTextRow {
    Rdbms::WCharDataType Text;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(OracleTextRow& row)
    {
        return {{L"text", &row.Text, 4000, 0}};
    }
};

// Adds up the columns listed under each table, since the size of the container itself is the
// number of tables. Two tables with 3 and 1 columns give 4, and an empty result gives 0.
std::size_t CountColumnResults(const ColumnResults& results)
{
    std::size_t count = 0;
    for (const auto& entry : results)
        count += entry.second.size();
    return count;
}

std::string ElapsedText(std::chrono::steady_clock::time_point started)
{
    // The steady clock does not jump when the system time is adjusted, so the difference cannot
    // turn negative.
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // FormatElapsedTime is given units of 100 nanoseconds, hence the division: 1.5 seconds is
    // 1,500,000,000 ns and is passed as 15,000,000.
    return FormatElapsedTime(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100, true);
}

// A name or user written inside a literal of a dictionary query.
std::wstring Literal(const std::wstring& value)
{
    // Only the value's own quotes are dealt with here; each query puts the enclosing quotes round
    // the result itself.
    return EscapeSqlQuotes(value);
}

}  // namespace

// Runs the checks in a fixed order and gathers their findings in one state, which it classifies,
// saves on request and returns. Findings do not stop the run: they become warnings, flags or list
// entries. A missing repository, in contrast, ends it with an exception.
ValidateState MetadataRepositoryOperations::Validate(ValidateState state, bool rebuildIndexes,
                                                     const std::wstring& outputFile)
{
    StartCancellationClock();
    KEL_LOG(info) << "Starting metadata repository validate...";
    const std::wstring description = m_connection.Login().Describe();
    RequireFinishedCreation();
    if (!MetadataRepositoryExists())
        throw std::runtime_error("No metadata repository exists at the DSN " + Utf16ToUtf8(description));
    ReportProgress(L"Beginning metadata validate ...");
    // Both versions must be known before the tests start, because the cube, Block and procedure
    // target tests compare the repository version with their limits, and the final result compares
    // the two with each other.
    LoadSuppliedVersion();
    ReadRepositoryVersion();
    RequireAcceptableRepository();
    // Whatever the caller passed in is discarded here. The sequence and procedure checks append to
    // their lists without clearing them, so they depend on this fresh state to avoid names left
    // from an earlier run.
    state = ValidateState{};
    state.AddInformational(L"Metadata version from file is " + std::to_wstring(m_suppliedMetaVersion));
    state.AddInformational(L"Metadata version from RDBMS is " + std::to_wstring(m_repositoryMetaVersion));

    CheckCancellation();
    CubeDeprecationTest(state);
    CheckCancellation();
    BlockProcedureTypeTest(state);
    CheckCancellation();
    ResetProcedureTargetsTest(state);
    CheckCancellation();
    if (m_connection.IsSqlServer())
        SqlServerTableJoinsTest(state);
    // The tables have to be checked before the indexes: on Teradata, AddIndexToUpdate looks in the
    // lists of tables to add and to copy to decide whether an index still needs work.
    ValidateMetaTables(state);
    if (m_connection.IsOracle()) {
        ValidateMetaSequences(state);
        ValidateMetaProcedures(state);
    }
    // Without a rebuild, the indexes are compared with the definition file. With one, the
    // comparison is skipped because every index in the file is listed anyway. Teradata with a
    // rebuild requested takes neither path.
    if (!rebuildIndexes)
        ValidateMetaIndexes(state);
    else if (!m_connection.IsTeradata())
        RebuildMetaIndexes(state);

    const std::wstring prefix = L"Metadata validate complete. The repository at the DSN " + description + L" ";
    // Needed changes outrank the version comparison. A repository at 8002 with a file at 8003 is
    // reported as an old version only if nothing in it has to be changed; otherwise the result is
    // that an upgrade is required.
    if (state.RequiresChanges()) {
        state.Result = ValidateResult::RequiresUpgrade;
        state.AddInformational(prefix +
                               L"requires an upgrade because one or more items are absent, out of date or in an "
                               L"invalid state.");
    } else if (m_repositoryMetaVersion < m_suppliedMetaVersion) {
        state.Result = ValidateResult::OldMetaVersion;
        state.AddInformational(prefix +
                               L"is in an acceptable state, but is an old version of the metadata. Consider updating "
                               L"to the latest version.");
    } else {
        state.Result = ValidateResult::UpToDate;
        state.AddInformational(prefix + L"is up to date and at the latest version.");
    }
    // Saving comes after the result and the closing message are set, so that the file contains
    // both. An empty file name means that the state is only returned.
    if (!outputFile.empty())
        state.Save(outputFile);
    KEL_LOG(info) << "Metadata repository validated successfully.";
    return state;
}

void MetadataRepositoryOperations::ReportAndLog(const std::wstring& text)
{
    ReportProgress(text);
    KEL_LOG(info) << ToLogText(text);
}

// Looks for old cubes in repositories up to version 6008 and warns about them. Newer repositories
// return before the object table is read. Finding cubes adds warnings to the state but lets the
// remaining tests go on.
void MetadataRepositoryOperations::CubeDeprecationTest(ValidateState& state)
{
    ReportAndLog(L"Running Cube deprecation test");
    if (m_repositoryMetaVersion > LastVersionWithOldCubes)
        return;
    const auto cubes = MakeObjObjectTable()->GetByTypeKeys({15, 16});
    if (!cubes->WasEmpty()) {
        state.AddWarning(
            L"This metadata repository contains Analysis Services 2000 type Cubes which will be deprecated in a "
            L"coming release.");
        state.AddWarning(
            L"Any Analysis Services 2000 type Cubes in this repository should be migrated to the OLAP type objects "
            L"or the repository upgrade path will be blocked.");
        return;
    }
    KEL_LOG(info) << "Cube deprecation test passed";
}

void MetadataRepositoryOperations::BlockProcedureTypeTest(ValidateState& state)
{
    ReportAndLog(L"Running Block Procedure type test");
    if (m_repositoryMetaVersion > LastVersionWithOldCubes)
        return;
    // The lookup takes a single character, so the first one of the type's text is used. The text
    // for Block must not be empty, because front() on an empty string is undefined.
    const wchar_t blockType = ProcedureTypeToString(ProcedureType::Block).front();
    const auto blocks = MakeProHeaderTable()->GetByType(blockType);
    if (!blocks->WasEmpty()) {
        state.AddWarning(
            L"This metadata repository contains Procedures of type Block. Please note that the default SQL Block "
            L"terminator has been changed to <EOS> from 6.8.7.0 onwards.");
        state.AddWarning(L"If you wish you can set the default SQL Block terminator to ; in " +
                         GetBrandInfo().productName + L" Tools->Options->Code Generation.");
        return;
    }
    KEL_LOG(info) << "Block Procedure type passed";
}

// Decides from the platform and the version alone, without a query. SQL Server at 8002 sets the
// flag and warns the user; SQL Server at 8003, or another platform at any version, clears it. Both
// outcomes write the flag.
void MetadataRepositoryOperations::ResetProcedureTargetsTest(ValidateState& state)
{
    ReportAndLog(L"Running reset procedure targets test");
    if (m_connection.IsSqlServer() && m_repositoryMetaVersion < FirstVersionWithProcedureTargets) {
        state.AddWarning(
            L"Please note that the connection and target for SQL Server procedures identifies the procedure storage "
            L"location from 8.3.1.0 onwards.");
        state.AddWarning(
            L"To ensure consistent state of SQL Server procedures, the connection and target of existing procedures "
            L"will be reset to identify the meta-repository.");
        state.ResetProcedureTargets = true;
        return;
    }
    state.ResetProcedureTargets = false;
    KEL_LOG(info) << "Reset procedure targets passed";
}

// Finds out whether tj_join_key is an identity column and, if not, whether the table can be
// dropped and recreated. There are three outcomes: an identity column passes, an empty table is
// marked for dropping, and a table with rows is left alone and only produces warnings.
void MetadataRepositoryOperations::SqlServerTableJoinsTest(ValidateState& state)
{
    StartCancellationClock();
    ReportAndLog(L"Running SQL Server table joins test");
    const std::wstring query =
        L"SELECT COLUMNPROPERTY (a.id, b.name, 'IsIdentity')\n"
        L"FROM sysobjects a, syscolumns b\n"
        L"WHERE a.id = OBJECT_ID(N'dbo.VQ_TABLE_JOINS')\n"
        L"AND UPPER(b.name) = 'TJ_JOIN_KEY'\n"
        L"AND a.id = b.id;";
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to query SQL Server's sysobjects and syscolumns tables.";
    const bool noData = statement->ExecDirect(query) == Rdbms::SqlResult::NoData;
    KEL_LOG(trace) << "Selecting from sysobjects and syscolumns tables returned a successful ODBC error code";
    CheckCancellation();
    // Starts as true so that a missing table or column passes the test: the query then returns no
    // row, and there is nothing to recreate.
    bool identity = true;
    if (!noData) {
        Dao::RdbmsRowSet<NumberRow> rows(statement);
        rows.FetchFirst();
        if (!rows.WasEmpty())
            identity = rows.Current().Value.Value() != 0;
    }
    if (identity) {
        state.DropTableJoins = false;
        KEL_LOG(info) << "SQL Server table joins test passed";
        return;
    }
    Dao::TableJoinsTable joins(m_connection.PrefixAndTerminator(), m_connection.Connection()->CreateStatement());
    // Dropping is only chosen for an empty table, since rows in it would be lost.
    if (joins.IsEmpty()) {
        state.DropTableJoins = true;
        KEL_LOG(info) << "SQL Server table joins test failed. The joins table must be recreated.";
        return;
    }
    state.DropTableJoins = false;
    const BrandInfo& brand = GetBrandInfo();
    state.AddWarning(L"The " + brand.companyName + L" metadata table vq_table_joins needs to be recreated.");
    state.AddWarning(L"The tj_join_key column needs to be changed to an identity datatype.");
    state.AddWarning(L"As you have rows in this table, would you please contact " + brand.supportText +
                     L" for advice on making this modification.");
}

// Loads the table definitions once and gives the same set to both steps. The differences come
// first because the statement generation receives the state with the lists they have filled.
void MetadataRepositoryOperations::ValidateMetaTables(ValidateState& state)
{
    StartCancellationClock();
    ReportProgress(L"Running validate metadata tables");
    const RepositoryTables tables = LoadVqtMetaTablesFile();
    CheckCancellation();
    CalculateDifferences(tables, state);
    CheckCancellation();
    GenerateAlterStatements(tables, state);
}

// Sorts every difference between the definition file and the data dictionary into four lists:
// tables to add, and columns to add, update or drop. It goes through the tables of the file only,
// so a repository table that the file does not name is not reported.
void MetadataRepositoryOperations::CalculateDifferences(const RepositoryTables& tables, ValidateState& state)
{
    state.TablesToAdd.clear();
    state.ColumnsAdded.clear();
    state.ColumnsUpdated.clear();
    state.ColumnsDropped.clear();
    KEL_LOG(info) << "Starting calculate differences loop";
    const auto started = std::chrono::steady_clock::now();
    for (const auto& [table, definitions] : tables) {
        ReportProgress(L"Calculating differences for table " + table + L" ...");
        const std::vector<RepositoryColumn> columns = SelectTableColumnsFromDataDictionary(table);
        // The dictionary query returns no rows for a table that does not exist, so an empty list
        // stands for a missing table. Its columns are not listed one by one as added, because the
        // loop moves on to the next table.
        if (columns.empty()) {
            state.TablesToAdd.push_back(table);
            ReportProgress(L"Table " + table + L" will be added");
            continue;
        }
        // A working copy from which each column found in the repository is removed, so that what
        // is left at the end is missing there. With A, B, C in the file and A, a different B, and
        // D in the repository, A is dropped from the copy silently, B is recorded as updated, D as
        // dropped, and the remaining C as added.
        std::vector<RepositoryColumn> pending = definitions;
        for (const RepositoryColumn& column : columns) {
            const auto found = std::find_if(pending.begin(), pending.end(), [&](const RepositoryColumn& definition) {
                return EqualsIgnoreUpperCase(definition.Name, column.Name);
            });
            if (found == pending.end()) {
                // The file has no definition for this column, so its name and type are taken from
                // the dictionary.
                AddColumnResult(state.ColumnsDropped, table, column.Name, GetDataTypeText(column));
                ReportProgress(L"Column " + column.Name + L" from table " + table + L" will be dropped");
                continue;
            }
            if (!ColumnsMatch(column, *found)) {
                // Records the type from the file, which is the one the column should have after
                // the upgrade, not the one it has now.
                AddColumnResult(state.ColumnsUpdated, table, found->Name, GetDataTypeText(*found));
                ReportProgress(L"Column " + found->Name + L" from table " + table + L" will be updated");
            }
            // An updated column is removed as well, or it would also be listed as added. The erase
            // invalidates found, so it has to follow the last use of it.
            pending.erase(found);
        }
        for (const RepositoryColumn& definition : pending) {
            AddColumnResult(state.ColumnsAdded, table, definition.Name, GetDataTypeText(definition));
            ReportProgress(L"Column " + definition.Name + L" from table " + table + L" will be added");
        }
    }
    KEL_LOG(info) << "Ended calculate differences loop. " << ElapsedText(started) << " " << state.TablesToAdd.size()
                  << " tables need to be added. " << CountColumnResults(state.ColumnsAdded)
                  << " columns need to be added. " << CountColumnResults(state.ColumnsUpdated)
                  << " columns need to be updated. " << CountColumnResults(state.ColumnsDropped)
                  << " columns need to be dropped.";
}

// Collects what the statement generation needs from this object into a context and passes it on.
// The work is done by the function of the same name outside the class.
void MetadataRepositoryOperations::GenerateAlterStatements(const RepositoryTables& tables, ValidateState& state)
{
    AlterContext context;
    context.rdbmsType = m_connection.GetRdbmsType();
    // The qualifier is the index space on DB2 and the meta space on Teradata; on other platforms
    // it keeps its default.
    if (m_connection.IsDb2() || m_connection.IsTeradata())
        context.qualifier = m_connection.IsDb2() ? GetIndexSpace() : GetMetaSpace();
    context.repositoryVersion = m_repositoryMetaVersion;
    // The callback captures this object, so a context must not be kept beyond the object's
    // lifetime. Here it is a local variable.
    context.progress = [this](const std::wstring& text) { ReportProgress(text); };
    // The namespace is needed: without it the name would resolve to this member function, which
    // does not take a context.
    KelCli::GenerateAlterStatements(tables, state, context);
}

// Reads one table's columns in their defined order, using a query for the platform at hand. All
// variants return name, type, length, precision and scale in the order that DataDictionaryColumn
// binds them. A table that is not found gives an empty list, and an unsupported platform throws.
std::vector<RepositoryColumn> MetadataRepositoryOperations::SelectTableColumnsFromDataDictionary(
    const std::wstring& table)
{
    const std::wstring& terminator = m_connection.Terminator();
    std::wstring query;
    if (m_connection.IsDb2()) {
        query =
            L"SELECT colname, typename, length, length, scale\nFROM syscat.columns\nWHERE UPPER(tabname) = UPPER('" +
            Literal(table) + L"')\nAND UPPER(tabschema) = UPPER('" + Literal(GetIndexSpace()) + L"')\nORDER BY colno" +
            terminator;
    } else if (m_connection.IsOracle()) {
        // Oracle's data_length counts bytes, so character columns use char_length instead:
        // VARCHAR2(10 CHAR) may report 40 bytes but is defined as 10. The character set name is
        // null for other types, which selects data_length. The table name is compared exactly as
        // passed in, whereas the owner is put into upper case.
        query =
            L"SELECT column_name, data_type, DECODE(character_set_name, null, data_length, char_length), "
            L"NVL(data_precision, 0), NVL(data_scale, 0)\nFROM all_tab_columns\nWHERE table_name = '" +
            Literal(table) + L"'\nAND owner = UPPER('" + Literal(m_connection.Login().UserName) +
            L"')\nORDER BY column_id";
    } else if (m_connection.IsSqlServer()) {
        // The join on xusertype yields the name of the type the column was declared with. ISNULL
        // turns the missing precision or scale of types that have none into 0, so the numbers can
        // be compared with the file's.
        query =
            L"SELECT a.name, c.name, ISNULL(a.prec, 0), ISNULL(a.prec, 0), ISNULL(a.scale, 0)\n"
            L"FROM sysobjects b, syscolumns a, systypes c\nWHERE b.id = OBJECT_ID(N'dbo." +
            Literal(table) + L"') AND b.id = a.id\nAND a.xusertype = c.xusertype\nORDER BY colid" + terminator;
    } else if (m_connection.IsTeradata()) {
        query =
            L"Select ColumnName, ColumnType, COALESCE(ColumnLength, 0), COALESCE(DecimalTotalDigits, 0), "
            L"COALESCE(DecimalFractionalDigits, 0)\nFROM DBC.ColumnsV\nWHERE TableName = '" +
            Literal(table) + L"'\nAND DatabaseName = '" + Literal(GetMetaSpace()) + L"'\nORDER BY ColumnId" +
            terminator;
    } else {
        throw std::runtime_error("Unsupported metadata repository type");
    }
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to select from the RDBMS's data dictionary";
    statement->ExecDirect(query);
    KEL_LOG(debug) << "Selecting from the RDBMS's data dictionary returned a successful ODBC error code";
    const bool teradata = m_connection.IsTeradata();
    std::vector<RepositoryColumn> columns;
    Dao::RdbmsRowSet<DataDictionaryColumn> rows(statement);
    for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext()) {
        const DataDictionaryColumn& row = rows.Current();
        RepositoryColumn column;
        column.Name = Rdbms::ToWString(row.Name);
        // Teradata's dictionary reports short type codes, such as CV for VARCHAR, instead of type
        // names, so the normalisation has to know which platform the text comes from.
        column.Type = NormaliseDataDictionaryType(Rdbms::ToWString(row.Type), teradata);
        column.Length = row.Length.Value();
        column.Precision = row.Precision.Value();
        column.Scale = row.Scale.Value();
        columns.push_back(std::move(column));
    }
    return columns;
}

// Builds one RepositoryIndex per index name from a result with one row per indexed column. The
// queries are limited to tables whose names start with VQ_ or VX_. The underscore is escaped
// because LIKE would otherwise accept any character there, and a table such as VQA1 would match.
std::vector<RepositoryIndex> MetadataRepositoryOperations::LoadMetaIndexesFromRdbms()
{
    std::wstring query;
    if (m_connection.IsOracle()) {
        query =
            L"SELECT UPPER(a.index_name), UPPER(a.table_name), UPPER(a.column_name), UPPER(b.index_type), "
            L"UPPER(b.uniqueness), a.column_position, 0\n"
            L"FROM all_ind_columns a, all_indexes b\n"
            L"WHERE UPPER(a.index_owner) = UPPER('" +
            Literal(m_connection.Login().UserName) +
            L"')\n"
            L"AND a.index_owner = b.owner\n"
            L"AND a.index_name = b.index_name\n"
            L"AND (UPPER(a.table_name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(a.table_name) LIKE 'VX\\_%' ESCAPE '\\')\n"
            L"ORDER BY a.column_position";
    } else if (m_connection.IsDb2()) {
        query =
            L"SELECT a.indname, tabname, colname, indextype, uniquerule, colseq, 0\n"
            L"FROM syscat.indexes a, syscat.indexcoluse b\n"
            L"WHERE a.indname = b.indname\n"
            L"AND a.indschema = b.indschema\n"
            L"AND UPPER(a.indschema) = UPPER('" +
            Literal(GetIndexSpace()) +
            L"')\n"
            L"AND (UPPER(tabname) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(tabname) LIKE 'VX\\_%' ESCAPE '\\')\n"
            L"ORDER BY colseq;";
    } else if (m_connection.IsTeradata()) {
        // The table name is selected twice because it also serves as the index name. IndexNumber 1
        // is the primary index, so each table yields one index.
        query =
            L"SELECT TableName, TableName, ColumnName, IndexType, UniqueFlag, ColumnPosition, 0\n"
            L"FROM DBC.IndicesV\n"
            L"WHERE DatabaseName = '" +
            Literal(GetMetaSpace()) +
            L"'\n"
            L"AND IndexNumber = 1\n"
            L"AND (TableName LIKE 'vq\\_%' ESCAPE '\\' OR TableName LIKE 'vx\\_%' ESCAPE '\\')\n"
            L"ORDER BY ColumnPosition;";
    } else if (m_connection.IsSqlServer()) {
        // The expression on status isolates one bit and moves it down to 0 or 1: a status of 18
        // gives 18 & 2 = 2, and 2 / 2 = 1.
        query =
            L"SELECT a.name index_name, d.name table_name, c.name colname, '', '', b.keyno colorder, "
            L"convert(bit,(a.status& 2)/2)\n"
            L"FROM sysobjects d, sysindexes a, sysindexkeys b, syscolumns c\n"
            L"WHERE d.id = a.id\n"
            L"AND a.id = b.id\n"
            L"AND a.indid = b.indid\n"
            L"AND b.id = c.id\n"
            L"AND b.colid = c.colid\n"
            L"AND (UPPER(d.name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(d.name) LIKE 'VX\\_%' ESCAPE '\\')\n"
            L"ORDER BY b.keyno;";
    } else {
        throw std::runtime_error("Unrecognised RDBMS type");
    }
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to select from the RDBMS's data dictionary";
    statement->ExecDirect(query);
    KEL_LOG(debug) << "Selecting from the RDBMS's data dictionary returned a successful ODBC error code";
    std::vector<RepositoryIndex> indexes;
    Dao::RdbmsRowSet<IndexColumnRow> rows(statement);
    std::uint64_t count = 0;
    for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext()) {
        const IndexColumnRow& row = rows.Current();
        const std::wstring name = Rdbms::ToWString(row.IndexName);
        // Rows are ordered by column position over all indexes, so the rows of one index need not
        // be adjacent, and each one is looked up by name. The rows I1/A, I2/C, I1/B give I1 with
        // A, B and I2 with C, which keeps the columns in key order.
        const auto found = std::find_if(indexes.begin(), indexes.end(), [&](const RepositoryIndex& index) {
            return EqualsIgnoreUpperCase(index.Name, name);
        });
        if (found == indexes.end()) {
            // The first row of an index supplies its type, table and uniqueness; later rows only
            // contribute their column.
            RepositoryIndex index;
            index.Name = name;
            index.Type = Rdbms::ToWString(row.IndexType);
            index.Table = Rdbms::ToWString(row.TableName);
            index.UniqueBit = row.UniqueBit.Value();
            index.Unique = row.IsUnique();
            index.Columns.push_back(Rdbms::ToWString(row.ColumnName));
            indexes.push_back(std::move(index));
        } else {
            found->Columns.push_back(Rdbms::ToWString(row.ColumnName));
        }
        CheckCancellation();
        ReportProgress(L"Loaded " + std::to_wstring(++count) + L" indexes from the metadata repository");
    }
    return indexes;
}

// Records an outdated index in the form its platform needs. SQL Server index names are unique only
// within a table, so they are stored as table.index, while Oracle and DB2 entries hold the index
// name alone.
void MetadataRepositoryOperations::AddIndexToUpdate(const RepositoryIndex& index, ValidateState& state)
{
    const auto listed = [&](const std::vector<std::wstring>& tables) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const std::wstring& table) { return EqualsIgnoreUpperCase(table, index.Table); });
    };
    // A Teradata table takes a new primary index only by being copied; a
    // table still to be added comes with its index, and one copied for its
    // columns already gets it.
    if (m_connection.IsTeradata()) {
        if (!listed(state.TablesToAdd) && !listed(state.TablesToCopy))
            state.TablesToCopy.push_back(index.Table);
    } else if (m_connection.IsSqlServer())
        state.IndexesToUpdate.push_back(index.Table + L"." + index.Name);
    else
        state.IndexesToUpdate.push_back(index.Name);
}

// Compares each index of the definition file with those in the repository and records the ones
// that are not current. An index that exists only in the repository is not reported.
void MetadataRepositoryOperations::ValidateMetaIndexes(ValidateState& state)
{
    StartCancellationClock();
    ReportProgress(L"Running validate metadata indexes");
    // Only the index list is cleared. TablesToCopy is left as it is, because AddIndexToUpdate
    // checks it to avoid entering a table twice.
    state.IndexesToUpdate.clear();
    const std::vector<RepositoryIndex> fileIndexes = LoadVqtMetaIndexesFile();
    const std::vector<RepositoryIndex> repositoryIndexes = LoadMetaIndexesFromRdbms();
    KEL_LOG(info) << "Starting validate metadata indexes loop";
    const auto started = std::chrono::steady_clock::now();
    const bool sqlServer = m_connection.IsSqlServer();
    for (const RepositoryIndex& index : fileIndexes) {
        CheckCancellation();
        ReportProgress(L"Validating index " + index.Name);
        if (!IndexIsCurrent(index, repositoryIndexes, sqlServer))
            AddIndexToUpdate(index, state);
    }
    KEL_LOG(info) << "Ended validate metadata indexes loop. " << ElapsedText(started) << " "
                  << state.TablesToCopy.size() << " tables need to be copied. " << state.IndexesToUpdate.size()
                  << " indexes need to be udpated.";
}

// Lists every index of the definition file for rebuilding without asking the database about its
// present state. The entries have the same form as those of AddIndexToUpdate for platforms other
// than Teradata.
void MetadataRepositoryOperations::RebuildMetaIndexes(ValidateState& state)
{
    const std::vector<RepositoryIndex> fileIndexes = LoadVqtMetaIndexesFile();
    state.IndexesToUpdate.clear();
    const bool sqlServer = m_connection.IsSqlServer();
    for (const RepositoryIndex& index : fileIndexes)
        state.IndexesToUpdate.push_back(sqlServer ? index.Table + L"." + index.Name : index.Name);
    auto& list = state.IndexesToUpdate;
    // std::unique removes only neighbouring duplicates, so the list must be sorted first, and with
    // the same disregard for ASCII case. The entries b, A, a become A, a, b and then A, b; the
    // stable sort keeps the spelling that the file lists first.
    std::stable_sort(list.begin(), list.end(), LessIgnoreAsciiCase());
    list.erase(std::unique(list.begin(), list.end(),
                           [](const std::wstring& a, const std::wstring& b) { return EqualsIgnoreAsciiCase(a, b); }),
               list.end());
}

// Records the sequences of the definition file that the Oracle login's schema lacks. Only their
// existence is tested, so a sequence with a different increment is not reported.
void MetadataRepositoryOperations::ValidateMetaSequences(ValidateState& state)
{
    StartCancellationClock();
    ReportProgress(L"Running validate metadata sequences");
    KEL_LOG(info) << "Starting validate meta sequences loop";
    const auto started = std::chrono::steady_clock::now();
    for (const RepositorySequence& sequence : LoadVqtMetaSequencesFile()) {
        CheckCancellation();
        ReportProgress(L"Validating sequence " + sequence.Name);
        if (!OracleSequenceExists(sequence))
            state.SequencesToAdd.push_back(sequence.Name);
    }
    KEL_LOG(info) << "Ended validate meta sequences loop. " << ElapsedText(started) << " "
                  << state.SequencesToAdd.size() << " sequences need to be added.";
}

// Sorts each procedure of the definition file into one of three outcomes: no stored source means
// it must be added, different source or an invalid status means it must be updated, and anything
// else leaves it unlisted. The status is queried only when the source matches, since a difference
// already settles the matter.
void MetadataRepositoryOperations::ValidateMetaProcedures(ValidateState& state)
{
    StartCancellationClock();
    ReportProgress(L"Running validate metadata procedures");
    KEL_LOG(info) << "Starting validate meta procedures loop";
    const auto started = std::chrono::steady_clock::now();
    for (const RepositoryProcedure& procedure : LoadVqtMetaProceduresFile()) {
        CheckCancellation();
        ReportProgress(L"Validating procedure " + procedure.Name);
        const std::optional<std::wstring> stored = LoadProcedureCodeFromOracle(procedure);
        if (!stored)
            state.ProceduresToAdd.push_back(procedure.Name);
        else if (!SameProcedureSource(*stored, procedure.Code) || !IsOracleProcedureValid(procedure))
            state.ProceduresToUpdate.push_back(procedure.Name);
    }
    KEL_LOG(info) << "Ended validate meta procedures loop. " << ElapsedText(started) << " "
                  << state.ProceduresToUpdate.size() << " procedures need to be updated.";
}

// Looks for the sequence among those owned by the login user. The statement reporting no data and
// an empty row set both count as absent.
bool MetadataRepositoryOperations::OracleSequenceExists(const RepositorySequence& sequence)
{
    const std::wstring query = L"SELECT increment_by\nFROM all_sequences\nWHERE UPPER(sequence_name) = UPPER('" +
                               Literal(sequence.Name) + L"')\nAND UPPER(sequence_owner) = UPPER('" +
                               Literal(m_connection.Login().UserName) + L"')";
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to query Oracle's all_sequences table.";
    const bool noData = statement->ExecDirect(query) == Rdbms::SqlResult::NoData;
    KEL_LOG(trace) << "Selecting from all_sequences returned a successful ODBC error code";
    if (noData)
        return false;
    Dao::RdbmsRowSet<NumberRow> rows(statement);
    rows.FetchFirst();
    // Oracle does not allow an increment of 0, though it may be negative, so a value other than 0
    // shows that a real row was read.
    return !rows.WasEmpty() && rows.Current().Value.Value() != 0;
}

// Joins the stored source lines of a procedure into one text. No rows gives nullopt, which
// ValidateMetaProcedures takes to mean that the procedure is missing, as distinct from one whose
// text differs.
std::optional<std::wstring> MetadataRepositoryOperations::LoadProcedureCodeFromOracle(
    const RepositoryProcedure& procedure)
{
    StartCancellationClock();
    // The source has one row per line, and a result has no guaranteed order without ORDER BY, so
    // the sort is needed to put the text back together.
    const std::wstring query = L"SELECT text\nFROM all_source\nWHERE UPPER(name) = UPPER('" + Literal(procedure.Name) +
                               L"')\nAND UPPER(owner) = UPPER('" + Literal(m_connection.Login().UserName) +
                               L"')\nORDER BY line";
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to query Oracle's all_source table.";
    statement->ExecDirect(query);
    KEL_LOG(trace) << "Selecting from all_source returned a successful ODBC error code";
    Dao::RdbmsRowSet<OracleTextRow> rows(statement);
    rows.FetchFirst();
    if (rows.WasEmpty())
        return std::nullopt;
    std::wstring source;
    std::uint64_t lines = 0;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        // A line break is added after every row, the last one included, whatever the row's text
        // ends with. SameProcedureSource therefore receives a text that always ends in a break.
        source += Rdbms::ToWString(rows.Current().Text) + L"\n";
        CheckCancellation();
        ReportProgress(L"Loaded " + std::to_wstring(++lines) + L" lines for procedure " + procedure.Name);
    }
    return source;
}

// Checks the compilation status, which the source alone does not show: Oracle can mark a procedure
// invalid when an object it depends on changes, even though its text is still the same.
bool MetadataRepositoryOperations::IsOracleProcedureValid(const RepositoryProcedure& procedure)
{
    // Other kinds of object, such as indexes and triggers, may have the same name in a schema. The
    // type filter excludes them, which leaves at most one row for ZeroOrOneRow.
    const std::wstring query = L"SELECT status\nFROM all_objects\nWHERE UPPER(object_name) = UPPER('" +
                               Literal(procedure.Name) + L"')\nAND UPPER(owner) = UPPER('" +
                               Literal(m_connection.Login().UserName) +
                               L"')\nAND object_type IN ('PROCEDURE', 'FUNCTION')";
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(debug) << "About to query Oracle's all_objects table.";
    const auto rows = Dao::MakeRdbmsRowSet<OracleTextRow>(statement, query);
    KEL_LOG(trace) << "Selecting from all_objects returned a successful ODBC error code";
    const auto row = Dao::ZeroOrOneRow(rows);
    // A missing row or a null status counts as not valid, so the procedure is listed for update.
    // The null test comes before the text is converted.
    if (!row || row->Text.IsNull())
        return false;
    return EqualsIgnoreUpperCase(Rdbms::ToWString(row->Text), L"VALID");
}

}  // namespace Orvalin::KelCli
