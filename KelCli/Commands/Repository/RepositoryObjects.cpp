// The steps that make repository objects from the definition files, and the
// SQL execution they share: a failing statement is logged and counted, never
// thrown, so one bad item does not stop the rest of a repository's creation.
#include <boost/algorithm/string/find.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// Teradata's answer to a CREATE VIEW of a view it already has.
constexpr std::int32_t TeradataViewExists = -3804;

// The first 50 characters of a text, its line breaks shown as blanks, as the
// debug lines show the SQL they run.
std::string SqlLogExcerpt(const std::wstring& sql)
{
    std::wstring excerpt = sql.substr(0, 50);
    for (const wchar_t* lineBreak : {L"\n\r", L"\r\n", L"\n", L"\r"})
        boost::algorithm::replace_all(excerpt, lineBreak, L" ");
    return ToLogText(excerpt);
}

// Whether the list is empty or names the item, without regard to case.
bool Listed(const std::vector<std::wstring>& names, const std::string& itemName)
{
    if (names.empty())
        return true;
    const std::wstring name = Utf8ToUtf16(itemName);
    for (const auto& entry : names) {
        if (EqualsIgnoreUpperCase(entry, name))
            return true;
    }
    return false;
}

// SQL Server lists its indexes as "<table>.<index>".
bool ListedQualified(const std::vector<std::wstring>& names, const std::string& itemName)
{
    if (names.empty())
        return true;
    const std::wstring suffix = L"." + Utf8ToUtf16(itemName);
    for (const auto& entry : names) {
        if (entry.size() >= suffix.size() && EqualsIgnoreUpperCase(entry.substr(entry.size() - suffix.size()), suffix))
            return true;
    }
    return false;
}

// A column of a Teradata repository table, from the data dictionary.
struct TeradataSystemTableRow {
    Rdbms::WCharDataType TableName;
    Rdbms::WCharDataType ColumnName;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(TeradataSystemTableRow& row)
    {
        return {{L"TableName", &row.TableName, 64, 0}, {L"ColumnName", &row.ColumnName, 64, 0}};
    }
};

// The name of a Teradata identity column.
struct ColumnNameRow {
    Rdbms::WCharDataType ColumnName;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(ColumnNameRow& row)
    {
        return {{L"ColumnName", &row.ColumnName, 64, 0}};
    }
};

// The largest value of a column; NULL for an empty table.
struct MaxColumnValueRow {
    Rdbms::SLongDataType MaxColumnValue;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(MaxColumnValueRow& row)
    {
        return {{L"MaxColumnValue", &row.MaxColumnValue, 1, 0}};
    }
};

// The view of a work table drops its "zt_".
std::wstring ViewNameOf(std::wstring table)
{
    boost::algorithm::ireplace_first(table, L"vq_zt_", L"vq_");
    boost::algorithm::ireplace_first(table, L"vx_zt_", L"vx_");
    return table;
}

}  // namespace

bool MetadataRepositoryOperations::ExecuteSql(std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql)
{
    try {
        KEL_LOG(debug) << "Performing token replacement in SQL string. SQL begins \"" << SqlLogExcerpt(sql) << "...\"";
        const std::wstring replaced = m_tokenReplacer->Replace(sql);
        KEL_LOG(debug) << "About to execute SQL on the statement. SQL begins \"" << SqlLogExcerpt(replaced) << "...\"";
        statement->ExecDirect(replaced);
        KEL_LOG(trace) << "Executing the SQL returned a successful ODBC error code";
        return true;
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error executing an SQL statement: " << e.what();
        return false;
    }
}

void MetadataRepositoryOperations::ExecuteStatements(const std::vector<std::wstring>& texts,
                                                     const std::wstring& loopName)
{
    StartCancellationClock();
    auto statement = m_connection.Connection()->CreateStatement();
    const std::string name = ToLogText(loopName);
    KEL_LOG(info) << "Starting " << name << " loop";
    const auto started = std::chrono::steady_clock::now();
    std::size_t number = 0;
    for (const auto& text : texts) {
        ExecuteSql(statement, text);
        CheckCancellation();
        ReportProgress(std::to_wstring(++number) + L" " + loopName + L" statements executed");
    }
    KEL_LOG(info) << "Ended " << name << " loop. " << ElapsedSince(started) << " " << texts.size() << " " << name
                  << " statements executed.";
}

bool MetadataRepositoryOperations::ExecuteCreateView(std::shared_ptr<Rdbms::IStatement>& statement,
                                                     const std::wstring& sql)
{
    try {
        KEL_LOG(debug) << "About to execute a CREATE VIEW statement. SQL begins \"" << SqlLogExcerpt(sql) << "...\"";
        statement->ExecDirect(sql);
        KEL_LOG(trace) << "Executing the CREATE VIEW statement returned a successful ODBC error code";
        return true;
    } catch (const Rdbms::ExceptionBase& e) {
        if (e.Records().empty() || e.Records().front().NativeError != TeradataViewExists) {
            KEL_LOG(error) << "Suffered an error executing an SQL statement: " << e.what();
            return false;
        }
    }
    try {
        KEL_LOG(debug) << "The view already exists. Will try a REPLACE VIEW statement.";
        std::wstring replace = sql;
        boost::algorithm::ireplace_first(replace, L"CREATE VIEW", L"REPLACE VIEW");
        KEL_LOG(debug) << "About to execute a REPLACE VIEW statement. SQL begins \"" << SqlLogExcerpt(replace)
                       << "...\"";
        statement->ExecDirect(replace);
        KEL_LOG(trace) << "Executing the REPLACE VIEW statement returned a successful ODBC error code";
        return true;
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error executing an SQL statement: " << e.what();
        return false;
    }
}

bool MetadataRepositoryOperations::ExecuteProcedure(const std::wstring& name)
{
    const std::string logName = ToLogText(name);
    try {
        // Only the program's own procedure names come here.
        const std::wstring call =
            L"{call " + m_connection.Prefix() + name + L"(1, '" + name + L"', '" + name + L"', 0, 0, ?, ?)}";
        auto statement = m_connection.Connection()->CreateStatement();
        Rdbms::WCharDataType message;
        Rdbms::SLongDataType code;
        statement->BindParameters(
            {{SQL_PARAM_OUTPUT, std::nullopt, &message, 256, 0}, {SQL_PARAM_OUTPUT, std::nullopt, &code, 1, 0}});
        KEL_LOG(trace) << "About to execute procedure \"" << logName << "\"";
        statement->ExecDirect(call);
        KEL_LOG(trace) << "Executing procedure \"" << logName << "\" using \" returned a successful ODBC error code";
        const std::string messageText = ToLogText(Rdbms::ToWString(message));
        KEL_LOG(debug) << "Out parameters from \"" << logName << "\" are: [nResultCode="
                       << (code.IsNull() ? std::string("NULL") : std::to_string(code.Value()))
                       << "], [sResultMessage=" << messageText << "]";
        const std::int32_t result = code.Value();
        if (result < 0)
            KEL_LOG(error) << "The execution of procedure \"" << logName << "\" failed: " << result << ", \""
                           << messageText << "\"";
        return true;
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error executing procedure \"" << logName << "\": " << e.what();
        return false;
    }
}

void MetadataRepositoryOperations::RunVqtFileItems(const std::string& loopName, std::istream& file,
                                                   const VqtItemFilter& filter, const VqtItemRun& ran)
{
    const std::wstring wideLoopName = Utf8ToUtf16(loopName);
    ReportProgress(L"Executing " + wideLoopName);
    StartCancellationClock();
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(info) << "Starting " << loopName << " loop";
    std::array<std::uint64_t, VqtFile::Tokens.size()> created{};
    std::uint64_t failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
        CheckCancellation();
        if (!filter(*item))
            continue;
        const bool succeeded = ExecuteSql(statement, Utf8ToUtf16(item->text));
        if (succeeded)
            ++created.at(static_cast<std::size_t>(item->kind));
        else
            ++failures;
        if (ran)
            ran(*item, succeeded);
        ReportProgress(L"Executing " + wideLoopName + L", " +
                       std::to_wstring(created.at(static_cast<std::size_t>(item->kind))) + L" items created, " +
                       std::to_wstring(failures) + L" failures");
    }
    std::string counts;
    for (std::size_t kind = 0; kind < created.size(); ++kind) {
        if (created[kind] != 0)
            counts += "Created " + std::to_string(created[kind]) + " " + VqtFile::KindNames[kind] + " objects. ";
    }
    KEL_LOG(info) << "Ended " << loopName << " loop. " << ElapsedSince(started) << " " << counts << failures
                  << " statements returned failure.";
}

void MetadataRepositoryOperations::CreateTables(const std::vector<std::wstring>& names)
{
    std::ifstream file = OpenVqtFile(L"vql_tables");
    RunVqtFileItems("table create", file, [&](VqtFile::Item& item) {
        return item.kind == VqtFile::Sql || (item.kind == VqtFile::Table && Listed(names, item.name));
    });
}

void MetadataRepositoryOperations::CreateAdminViews(const std::vector<std::wstring>& names)
{
    std::ifstream file = OpenVqtFile(L"vql_tables");
    RunVqtFileItems("view create", file,
                    [&](VqtFile::Item& item) { return item.kind == VqtFile::View && Listed(names, item.name); });
}

void MetadataRepositoryOperations::CreateIndexes(const std::vector<std::wstring>& names)
{
    if (!names.empty()) {
        auto statement = m_connection.Connection()->CreateStatement();
        for (const auto& name : names)
            ExecuteSql(statement, L"DROP INDEX " + name);
    }
    const bool sqlServer = m_connection.IsSqlServer();
    std::ifstream file = OpenVqtFile(L"vql_indexes");
    RunVqtFileItems("index create", file, [&](VqtFile::Item& item) {
        return item.kind == VqtFile::Index &&
               (sqlServer ? ListedQualified(names, item.name) : Listed(names, item.name));
    });
}

void MetadataRepositoryOperations::CreateSequences(const std::vector<std::wstring>& names)
{
    std::ifstream file = OpenVqtFile(L"vql_sequences");
    RunVqtFileItems("sequence create", file,
                    [&](VqtFile::Item& item) { return item.kind == VqtFile::Sql && Listed(names, item.name); });
}

void MetadataRepositoryOperations::CreateViews()
{
    StartCancellationClock();
    const std::wstring database = m_connection.IsDb2() ? GetIndexSpace() : GetMetaSpace();
    // The database comes from the login: a quote in it stays inside the literal.
    const std::wstring query =
        L"SELECT T.TableName, C.ColumnName\nFROM DBC.Tables T, DBC.ColumnsV C\n"
        L"WHERE UPPER(T.DatabaseName) = UPPER('" +
        EscapeSqlQuotes(database) +
        L"')AND T.TableKind = 'T'\n"
        L"AND (LOWER(T.TableName) LIKE 'vq_%' OR LOWER(T.TableName) LIKE 'vx_%')\n"
        L"AND T.DatabaseName = C.DatabaseName\nAND T.TableName = C.TableName\n"
        L"ORDER BY T.TableName, ColumnId";
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(trace) << "About to retrieve all table and column names from DBC.Tables";
    if (statement->ExecDirect(query) == Rdbms::SqlResult::NoData)
        throw std::runtime_error("There are no Orvalin metadata tables present");
    KEL_LOG(trace) << "Retrieving all table and column names returned a successful ODBC error code";
    KEL_LOG(info) << "Starting view create loop";
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::pair<std::wstring, std::wstring>> columns;
    {
        Dao::RdbmsRowSet<TeradataSystemTableRow> rows(statement);
        for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext())
            columns.emplace_back(Rdbms::ToWString(rows.Current().TableName),
                                 Rdbms::ToWString(rows.Current().ColumnName));
    }
    std::uint64_t created = 0;
    std::uint64_t failed = 0;
    std::wstring table;
    std::wstring columnList;
    std::wstring sql;
    const auto finish = [&] {
        sql += L")\nAS LOCK ROW FOR ACCESS\nSELECT " + columnList + L"\nFROM " + database + L"." + table;
        if (ExecuteCreateView(statement, sql))
            ++created;
        else
            ++failed;
    };
    for (const auto& [tableName, columnName] : columns) {
        CheckCancellation();
        const std::wstring trimmed = boost::algorithm::trim_copy(tableName);
        if (!EqualsIgnoreUpperCase(trimmed, table)) {
            if (!table.empty())
                finish();
            table = trimmed;
            sql = L"CREATE VIEW " + database + L"." + ViewNameOf(table) + L"\n(";
            columnList.clear();
        }
        if (!columnList.empty()) {
            columnList += L",\n";
            sql += L",\n";
        }
        columnList += columnName;
        sql += columnName;
        ReportProgress(L"Building create view statements, " + std::to_wstring(created) + L" views created.");
    }
    if (!table.empty())
        finish();
    KEL_LOG(info) << "Ended view create loop. " << ElapsedSince(started) << " Created " << created << " views. "
                  << failed << " statements returned failure.";
}

void MetadataRepositoryOperations::RecordProceduresFileHash()
{
    const std::wstring path = GetVqtFilePath(L"vql_procedures");
    const std::string logPath = ToLogText(path);
    const auto crc = FileCrc32(path);
    if (!crc) {
        KEL_LOG(warning) << "Unable to calculate a hash value for the file \"" << logPath << "\"";
        return;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(*crc));
    const std::string text = std::string("8.6.1.0 - ") + digits;
    KEL_LOG(info) << "Hash value for the file \"" << logPath << "\" is [" << text << "]";
    // The hash lives in the general row (object 0, type "M"), text 10.
    MakeTableAttributesTable()->SaveGeneralText10(Utf8ToUtf16(text));
}

std::optional<std::uint32_t> MetadataRepositoryOperations::GetMaxTeradataSequenceValue(const std::wstring& table)
{
    StartCancellationClock();
    const std::wstring database = GetMetaSpace();
    auto statement = m_connection.Connection()->CreateStatement();
    // The names stand inside literals here: their quotes are doubled.
    const std::wstring columnQuery = L"SELECT ColumnName\nFROM DBC.ColumnsV\nWHERE UPPER(TableName) = UPPER('" +
                                     EscapeSqlQuotes(table) + L"')\nAND UPPER(DatabaseName) = UPPER('" +
                                     EscapeSqlQuotes(database) + L"')\nAND IdColType IN ('GD','GA');";
    KEL_LOG(trace) << "About to retrieve the name of identity column for the table '" << ToLogText(table) << "'";
    auto columns = Dao::MakeRdbmsRowSet<ColumnNameRow>(statement, columnQuery);
    KEL_LOG(trace) << "Retrieving the identity column returned a successful ODBC error code";
    CheckCancellation();
    const auto column = Dao::ZeroOrOneRow(columns);
    columns.reset();
    if (!column)
        return std::nullopt;
    const std::wstring columnName = Rdbms::ToWString(column->ColumnName);
    KEL_LOG(trace) << "About to retrieve the max value for the column '" << ToLogText(columnName) << "'";
    auto values = Dao::MakeRdbmsRowSet<MaxColumnValueRow>(
        statement, L"SELECT MAX(" + columnName + L")\nFROM " + database + L"." + table + L";");
    KEL_LOG(trace) << "Retrieving the identity column returned a successful ODBC error code";
    CheckCancellation();
    const auto value = Dao::ZeroOrOneRow(values);
    if (!value)
        return std::nullopt;
    if (value->MaxColumnValue.IsNull())
        return 0u;
    return static_cast<std::uint32_t>(value->MaxColumnValue.Value());
}

void MetadataRepositoryOperations::CreateTablesViaTempTable(const std::vector<std::wstring>& names)
{
    struct CopyPair {
        std::string old;
        std::string temporary;
        bool created = false;
    };
    std::vector<CopyPair> pairs;
    std::ifstream file = OpenVqtFile(L"vql_tables");
    const auto filter = [&](VqtFile::Item& item) {
        if (item.kind != VqtFile::Table || names.empty() || !Listed(names, item.name))
            return false;
        const std::string old = "_DATABASE_" + item.name;
        const std::string temporary = old + "_tmp";
        boost::algorithm::replace_all(item.text, old, temporary);
        pairs.push_back({old, temporary});
        const auto largest = GetMaxTeradataSequenceValue(Utf8ToUtf16(item.name));
        if (largest && *largest != 0) {
            const std::string identity = "INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH ";
            const std::wstring wideName = Utf8ToUtf16(item.name);
            const bool fromLowest = EqualsIgnoreUpperCase(wideName, L"vq_zt_wrk_error_log") ||
                                    EqualsIgnoreUpperCase(wideName, L"vq_zt_wrk_audit_log");
            boost::algorithm::replace_all(item.text, identity + (fromLowest ? "-2147483646" : "1"),
                                          identity + std::to_string(*largest + 1u));
        }
        return true;
    };
    RunVqtFileItems("table create", file, filter, [&](const VqtFile::Item&, bool succeeded) {
        // The item that ran is the one the filter paired last.
        pairs.back().created = succeeded;
    });

    KEL_LOG(info) << "Starting copy existing data across loop";
    const auto started = std::chrono::steady_clock::now();
    auto statement = m_connection.Connection()->CreateStatement();
    for (const CopyPair& pair : pairs) {
        const std::wstring old = Utf8ToUtf16(pair.old);
        const std::wstring temporary = Utf8ToUtf16(pair.temporary);
        // Dropping the old table after a failed create or copy would lose
        // its rows: such a table stays as it was.
        if (!pair.created) {
            KEL_LOG(warning) << "The table " << pair.temporary << " was not created; " << pair.old
                             << " keeps its rows and its definition";
            continue;
        }
        ReportProgress(L"Copying data from " + old + L" to " + temporary);
        const bool copied = ExecuteSql(statement, L"INSERT INTO " + temporary + L" SELECT * FROM " + old);
        CheckCancellation();
        if (!copied) {
            KEL_LOG(warning) << "Copying the rows of " << pair.old << " to " << pair.temporary << " failed; "
                             << pair.old << " keeps its rows and its definition";
            continue;
        }
        ReportProgress(L"Dropping the old table " + old);
        ExecuteSql(statement, L"DROP TABLE " + old);
        CheckCancellation();
        ReportProgress(L"Renaming table " + temporary + L" to " + old);
        ExecuteSql(statement, L"RENAME TABLE " + temporary + L" TO " + old);
        CheckCancellation();
    }
    KEL_LOG(info) << "Ended copy existing data across loop. " << ElapsedSince(started)
                  << " Copied the existing data for " << pairs.size() << " tables.";
}

}  // namespace Orvalin::KelCli
