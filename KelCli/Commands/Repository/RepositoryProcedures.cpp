// The repository's own stored procedures: readying their texts, compiling and
// dropping them on each RDBMS, storing them in the repository's procedure
// tables, and the loop over the procedures file that does both. A procedure
// that does not compile is counted and logged; the loop goes on.
#include <boost/algorithm/string/replace.hpp>
#include <boost/regex.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/TableSpaceTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// The Teradata driver reports this for a procedure it did compile.
constexpr std::int32_t TeradataDriverCompileIssue = 10510;

// The object type key of procedures in vq_obj_object.
constexpr std::int32_t ProcedureObjectType = 1;

// One line of Oracle's compile errors.
struct OracleSystemTableRow {
    Rdbms::WCharDataType text;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(OracleSystemTableRow& row)
    {
        return {{L"text", &row.text, 4000, 0}};
    }
};

bool IsClassicSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

std::wstring TrimRightSpace(std::wstring text)
{
    while (!text.empty() && IsClassicSpace(text.back()))
        text.pop_back();
    return text;
}

// The lines of a text as std::getline gives them: a final line feed ends the
// last line, it does not start an empty one.
std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wistringstream stream(text);
    std::wstring line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

}  // namespace

std::wstring MetadataRepositoryOperations::TrimProcedureText(const std::wstring& text, Wrapped wrapped)
{
    if (wrapped == Wrapped::Yes)
        return text;
    std::wstring trimmed = TrimRightSpace(text);
    if (!trimmed.empty() && trimmed.back() == L'/')
        trimmed.pop_back();
    return trimmed;
}

std::wstring MetadataRepositoryOperations::StripCommentCharacters(const std::wstring& text, Wrapped wrapped)
{
    if (wrapped == Wrapped::No)
        return text;
    std::wstring result;
    result.reserve(text.size());
    for (const std::wstring& line : SplitLines(text)) {
        const std::size_t comment = line.find(L"--");
        if (comment == std::wstring::npos) {
            result += line;
        } else {
            result.append(line, 0, comment);
            for (std::size_t i = comment; i < line.size(); ++i) {
                const wchar_t c = line[i];
                if (c != L'\'' && c != L'?' && c != L'{' && c != L'"')
                    result += c;
            }
        }
        result += L'\n';
    }
    return result;
}

MetadataRepositoryOperations::ProcedureItemAction MetadataRepositoryOperations::LookUpProcedureAction(
    std::int32_t rdbmsType, std::int32_t itemKind)
{
    bool oracle = false;
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeSqlServer:
        case Rdbms::RdbmsTypeDb2:
        case Rdbms::RdbmsTypeTeradata:
            break;
        case Rdbms::RdbmsTypeOracle:
            oracle = true;
            break;
        default:
            throw std::runtime_error("No RDBMS type lookup state exists for the current connection");
    }
    // Oracle keeps the repository's own procedures as the other kind.
    if (itemKind == VqtFile::Procedure)
        return oracle ? ProcedureItemAction::CompileOnly : ProcedureItemAction::RegisterAndCompile;
    if (itemKind == VqtFile::ProcedureVql)
        return oracle ? ProcedureItemAction::RegisterAndCompile : ProcedureItemAction::CompileOnly;
    throw std::runtime_error("No item type lookup state exists for the RDBMS type");
}

bool MetadataRepositoryOperations::CompileProcedure(const std::wstring& name, const std::wstring& text, Wrapped wrapped,
                                                    bool acceptTeradataDriverError)
{
    const std::string logName = ToLogText(name);
    try {
        const std::wstring prepared = StripCommentCharacters(text, wrapped);
        auto statement = m_connection.Connection()->CreateStatement();
        KEL_LOG(trace) << "About to compile procedure \"" << logName << "\"";
        statement->ExecDirect(prepared);
        KEL_LOG(trace) << "Compiling procedure \"" << logName << "\" returned a successful ODBC error code";
        return true;
    } catch (const Rdbms::ExceptionBase& e) {
        KEL_LOG(error) << "Suffered an error compiling procedure \"" << logName << "\": " << e.what();
        if (acceptTeradataDriverError && !e.Records().empty() &&
            e.Records().front().NativeError == TeradataDriverCompileIssue) {
            KEL_LOG(error) << "Ignoring the error as it's a known Teradata ODBC Driver issue. "
                           << ToLogText(Rdbms::FormatOdbcDiagnostics(e.Records().front()));
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error compiling procedure \"" << logName << "\": " << e.what();
        return false;
    }
}

bool MetadataRepositoryOperations::CompileSqlServerProcedure(const std::wstring& name, const std::wstring& text,
                                                             Wrapped wrapped)
{
    std::wstring prepared = TrimProcedureText(text, wrapped);
    // The marker starts statements a cloud database refuses to a
    // non-administrator: there they become comments, elsewhere they run.
    boost::algorithm::replace_all(prepared, L"SQLNONADMIN ",
                                  m_connection.IsAzureSqlDatabase() ? L"--SQLNONADMIN " : std::wstring(14, L' '));
    return CompileProcedure(name, prepared, wrapped, false);
}

bool MetadataRepositoryOperations::CompileOracleProcedure(const std::wstring& name, const std::wstring& text,
                                                          Wrapped wrapped)
{
    const bool compiled = CompileProcedure(name, TrimProcedureText(text, wrapped), wrapped, false);
    if (compiled)
        return true;
    const std::string logName = ToLogText(name);
    try {
        // Both names stand inside literals: their quotes are doubled.
        const std::wstring query = L"SELECT DISTINCT text\nFROM all_errors\nWHERE name = UPPER('" +
                                   EscapeSqlQuotes(name) + L"')\nAND owner = UPPER('" +
                                   EscapeSqlQuotes(m_connection.Login().UserName) + L"')";
        auto statement = m_connection.Connection()->CreateStatement();
        KEL_LOG(trace) << "About to error text from from all_errors";
        auto rows = Dao::MakeRdbmsRowSet<OracleSystemTableRow>(statement, query);
        KEL_LOG(trace) << "Retrieving error text returned a successful ODBC error code";
        std::wstring message;
        for (; !rows->AtEnd(); rows->MoveNext()) {
            const std::wstring line = Rdbms::ToWString(rows->Current().text);
            if (!EqualsIgnoreAsciiCase(line, L"PL/SQL: Statement ignored"))
                message += line + L" ";
        }
        if (!message.empty())
            KEL_LOG(info) << "Oracle captured the following information for the compilation of the procedure \""
                          << logName << "\": " << ToLogText(message);
        else
            KEL_LOG(info) << "There may be a problem with the procedure Vq_Procedure_Compile. Ensure the 'Create "
                             "Procedure' privilege has been specifically granted";
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error trying to extract error information for the compilation of the "
                          "procedure \""
                       << logName << "\": " << e.what();
    }
    return false;
}

bool MetadataRepositoryOperations::CompileTeradataProcedure(const std::wstring& name, const std::wstring& text)
{
    std::wstring prepared = text;
    const std::wstring metaSpace = GetMetaSpace();
    boost::algorithm::replace_all(prepared, L"_DATABASE_", metaSpace + L".");
    boost::algorithm::replace_all(prepared, L"[METABASE]", metaSpace);
    static const boost::wregex bracketed(L"\\[(\\w+)\\]");
    boost::wsmatch match;
    if (boost::regex_search(prepared, match, bracketed)) {
        const std::wstring table = match[1].str();
        const auto object = Dao::ZeroOrOneRow(MakeObjObjectTable()->GetByName(table));
        if (object && !object->oo_type_key.IsNull()) {
            const auto tableSpaces = Factory().CreateTableSpaceTable(m_connection.Connection()->CreateStatement());
            const auto tableSpace = tableSpaces->GetTableSpace(static_cast<std::uint32_t>(object->oo_type_key.Value()),
                                                               Rdbms::ToWString(object->oo_name));
            // A table without a table space of its own stays where the
            // text names it: "." and the name would be no table at all.
            if (tableSpace && !tableSpace->empty()) {
                prepared = boost::regex_replace(prepared, bracketed, *tableSpace + L"." + table,
                                                boost::regex_constants::format_literal);
            }
        }
    }
    return CompileProcedure(name, prepared, Wrapped::No, true);
}

std::wstring MetadataRepositoryOperations::ReplaceTableOwner(
    const std::wstring& name, const std::wstring& text, const std::function<std::wstring(const std::wstring&)>& ownerOf)
{
    if (EqualsIgnoreAsciiCase(name, L"Vq_Act_Create"))
        return text;
    static const boost::wregex reference(L"\\[TABLEOWNER\\]\\.\\[(.+)\\]", boost::regex::icase);
    boost::wsmatch match;
    if (!boost::regex_search(text, match, reference, boost::match_not_dot_newline))
        return text;
    const std::wstring table = match[1].str();
    const std::wstring owner = ownerOf(table);
    if (owner.empty())
        return text;
    return boost::regex_replace(text, reference, L"[" + owner + L"].[" + table + L"]",
                                boost::match_not_dot_newline | boost::regex_constants::format_literal);
}

bool MetadataRepositoryOperations::CompileDb2Procedure(const std::wstring& name, const std::wstring& text,
                                                       Wrapped wrapped)
{
    std::wstring prepared = TrimProcedureText(text, wrapped);
    if (prepared.find(L"[METABASE]") != std::wstring::npos)
        boost::algorithm::replace_all(prepared, L"[METABASE]", ToAsciiLower(GetIndexSpace()));
    prepared = ReplaceTableOwner(name, prepared, [this](const std::wstring& table) { return GetTableOwner(table); });
    if (CompileProcedure(name, prepared, wrapped, false))
        return true;
    DropProcedure(name);
    return CompileProcedure(name, prepared, wrapped, false);
}

void MetadataRepositoryOperations::DropSqlServerProcedure(const std::wstring& name)
{
    const std::string logName = ToLogText(name);
    try {
        const std::wstring quoted = name.find(L' ') != std::wstring::npos ? L"[" + name + L"]" : name;
        // Inside the literals the name's quotes are doubled.
        const std::wstring literal = EscapeSqlQuotes(quoted);
        const std::wstring batch =
            L"IF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo." + literal +
            L"') AND type = 'P'\n)\nDROP PROCEDURE dbo." + quoted +
            L"\nIF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo." + literal +
            L"') AND (type = 'FN' OR type = 'TF' OR type = 'IF')\n)\nDROP FUNCTION dbo." + quoted;
        auto statement = m_connection.Connection()->CreateStatement();
        KEL_LOG(trace) << "About to drop \"" << logName << "\"";
        statement->ExecDirect(batch);
        KEL_LOG(trace) << "Dropping \"" << logName << "\" returned a successful ODBC error code";
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error trying to drop a procedure/function \"" << logName << "\": " << e.what();
    }
}

void MetadataRepositoryOperations::DropProcedure(const std::wstring& name)
{
    const std::string logName = ToLogText(name);
    try {
        const std::wstring space = m_connection.IsDb2() ? GetIndexSpace() : GetMetaSpace();
        auto statement = m_connection.Connection()->CreateStatement();
        KEL_LOG(trace) << "About to drop \"" << logName << "\"";
        statement->ExecDirect(L"DROP PROCEDURE " + space + L"." + name);
        KEL_LOG(trace) << "Dropping \"" << logName << "\" returned a successful ODBC error code";
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error trying to drop procedure \"" << logName << "\": " << e.what();
    }
}

std::wstring MetadataRepositoryOperations::GetTableOwner(const std::wstring& table)
{
    const auto object = Dao::ZeroOrOneRow(MakeObjObjectTable()->GetByName(table));
    if (!object)
        return L"";
    const int typeKey = object->oo_type_key.IsNull() ? -1 : object->oo_type_key.Value();
    const std::wstring headerTable = MetaTableName(typeKey);
    const std::wstring columnPrefix = MetaTableColumnPrefix(typeKey);
    const auto headers = Factory().CreateObjTableTable(m_connection.Connection()->CreateStatement());
    const auto header = Dao::ZeroOrOneRow(headers->GetByTableName(table, headerTable, columnPrefix));
    if (!header)
        return L"";
    return Rdbms::ToWString(header->schema);
}

bool MetadataRepositoryOperations::CompileOnRdbms(const std::wstring& name, const std::wstring& text, Wrapped wrapped)
{
    switch (m_connection.GetRdbmsType()) {
        case Rdbms::RdbmsTypeSqlServer:
            return CompileSqlServerProcedure(name, text, wrapped);
        case Rdbms::RdbmsTypeDb2:
            return CompileDb2Procedure(name, text, wrapped);
        case Rdbms::RdbmsTypeTeradata:
            return CompileTeradataProcedure(name, text);
        case Rdbms::RdbmsTypeOracle:
            return CompileOracleProcedure(name, text, wrapped);
        default:
            throw std::runtime_error("No RDBMS type lookup state exists for the current connection");
    }
}

void MetadataRepositoryOperations::DropOnRdbms(const std::wstring& name)
{
    if (m_connection.IsSqlServer())
        DropSqlServerProcedure(name);
    else if (m_connection.IsDb2() || m_connection.IsTeradata())
        DropProcedure(name);
}

MetadataRepositoryOperations::ProcedureCreateResult MetadataRepositoryOperations::CreateMetaProcedure(
    std::int32_t mode, const std::wstring& name, const std::wstring& text)
{
    try {
        const auto objects = MakeObjObjectTable();
        std::int32_t key = 0;
        if (mode == ReplaceMode) {
            if (const auto object = Dao::ZeroOrOneRow(objects->GetByName(name)))
                key = object->oo_obj_key.Value();
        }
        if (key == 0) {
            key = objects->Insert(name, ProcedureObjectType, 0, 0, L"", L"Y", 0);
            // Header and lines under a key that was not read back would
            // belong to no object.
            if (key <= 0)
                throw std::runtime_error("The key of the new object " + ToLogText(name) + " could not be read back");
            MakeProHeaderTable()->Insert(key, name, GetBrandInfo().companyName + L" required.", L"P", L"auto initial",
                                         L"vql procedure", EqualsIgnoreAsciiCase(name, L"update_dim_date"), 0);
            // The common form on every RDBMS: on Teradata too the lines go
            // to vq_pro_line itself, not to the work table.
            Dao::ProLineTable lines(m_connection.PrefixAndTerminator(), m_connection.Connection()->CreateStatement());
            std::int32_t number = 0;
            for (const std::wstring& line : SplitLines(text))
                lines.Insert(key, ++number, TrimRightSpace(line) + L"\n");
        }
        if (mode == ReplaceMode)
            DropOnRdbms(name);
        const bool compiled = CompileOnRdbms(name, text, m_connection.IsOracle() ? Wrapped::No : Wrapped::Yes);
        return {true, compiled, true};
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Suffered an error creating the stored procedure \"" << ToLogText(name) << "\": " << e.what();
        return {};
    }
}

void MetadataRepositoryOperations::CreateAndCompileProcedures(const std::string& loopName, std::int32_t mode,
                                                              const std::vector<std::wstring>& names)
{
    ReportProgress(L"Executing " + Utf8ToUtf16(loopName));
    StartCancellationClock();
    std::ifstream file = OpenVqtFile(L"vql_procedures");
    RunProcedureItems(loopName, mode, names, file);
}

void MetadataRepositoryOperations::RunProcedureItems(const std::string& loopName, std::int32_t mode,
                                                     const std::vector<std::wstring>& names, std::istream& file)
{
    const std::wstring wideLoopName = Utf8ToUtf16(loopName);
    KEL_LOG(info) << "Starting " << loopName << " loop";
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t created = 0;
    std::uint64_t createFailures = 0;
    std::uint64_t compiled = 0;
    std::uint64_t compileFailures = 0;
    const bool oracle = m_connection.IsOracle();
    for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
        CheckCancellation();
        const std::wstring name = Utf8ToUtf16(item->name);
        if (!names.empty()) {
            bool listed = false;
            for (const auto& entry : names)
                listed = listed || EqualsIgnoreAsciiCase(entry, name);
            if (!listed)
                continue;
        }
        const std::wstring text = Utf8ToUtf16(item->text);
        ProcedureCreateResult result;
        if (LookUpProcedureAction(m_connection.GetRdbmsType(), item->kind) == ProcedureItemAction::RegisterAndCompile) {
            result = CreateMetaProcedure(mode, name, text);
        } else {
            if (mode == ReplaceMode)
                DropOnRdbms(name);
            result.Compiled = CompileOnRdbms(name, text, oracle ? Wrapped::Yes : Wrapped::No);
            result.Created = true;
            result.CompileAttempted = true;
        }
        ++(result.Created ? created : createFailures);
        if (result.CompileAttempted)
            ++(result.Compiled ? compiled : compileFailures);
        ReportProgress(L"Executing " + wideLoopName + L", " + std::to_wstring(created) + L" procedures created, " +
                       std::to_wstring(createFailures) + L" create failures, " + std::to_wstring(compiled) +
                       L" procedures compiled, " + std::to_wstring(compileFailures) + L" compile failures");
    }
    KEL_LOG(info) << "Ended " << loopName << " loop. " << ElapsedSince(started) << " Created " << created
                  << " procedures. Compiled " << compiled << " procedures. " << createFailures
                  << " create statements returned failure. " << compileFailures
                  << " compile statements returned failure.";
}

void MetadataRepositoryOperations::CreateProcedures(std::int32_t mode, const std::vector<std::wstring>& names)
{
    const char* loopName = nullptr;
    switch (m_connection.GetRdbmsType()) {
        case Rdbms::RdbmsTypeSqlServer:
            loopName = "create procedure (SQL Server)";
            break;
        case Rdbms::RdbmsTypeDb2:
            loopName = "create procedure (DB2)";
            break;
        case Rdbms::RdbmsTypeTeradata:
            loopName = "create procedure (Teradata)";
            break;
        case Rdbms::RdbmsTypeOracle:
            loopName = "create procedure (Oracle)";
            break;
        default:
            break;
    }
    if (loopName != nullptr)
        CreateAndCompileProcedures(loopName, mode, names);
    RecordProceduresFileHash();
}

void MetadataRepositoryOperations::InsertExtendedPropertyScopes()
{
    // Connection types, then database types, then object types.
    static const std::vector<Dao::IExtPropScopeTable::Scope> scopes = {
        {1, L'H', 0, 0}, {2, L'U', 0, 0}, {3, L'W', 0, 0}, {4, 0, 0, 3},   {5, 0, 0, 7},   {6, 0, 0, 8},
        {7, 0, 0, 6},    {8, 0, 0, 5},    {9, 0, 0, 1},    {10, 0, 0, 11}, {11, 0, 0, 13}, {12, 0, 0, 2},
        {13, 0, 0, 4},   {14, 0, 8, 0},   {15, 0, 7, 0},   {16, 0, 28, 0}, {17, 0, 29, 0}, {18, 0, 30, 0},
        {19, 0, 6, 0},   {20, 0, 12, 0},  {21, 0, 2, 0},   {22, 0, 5, 0},  {23, 0, 9, 0},  {24, 0, 26, 0},
        {25, 0, 27, 0},  {26, 0, 18, 0},  {27, 0, 13, 0},  {28, 0, 31, 0}, {29, 0, 32, 0},
    };
    Factory().CreateExtPropScopeTable(m_connection.Connection()->CreateStatement())->Insert(scopes);
}

}  // namespace Orvalin::KelCli
