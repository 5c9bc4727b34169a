// Procedures and scripts: compiling the application's procedures on their
// targets (or recording them), putting back routine keys of replaced
// objects, creating a script with its lines, and the lines of procedures and
// scripts on their way to the repository: the native load's folder, data
// files and batch files, or the pending routine text when it is off.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptions.h"
#include "Deployment/RoutineKeyForm.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// The longest code text the repository's compile procedure takes on Oracle.
constexpr std::size_t RepositoryCompileLimit = 32766;
// A Teradata batch is written once it holds more than this many characters.
constexpr std::int32_t TeradataBatchLimit = 60000;
// Compared with a procedure's connectionDbType when CompileProcedureText decides whether the
// repository may do the compile.
constexpr int OracleDatabaseType = 5;

// Reported by DivertRoutineLine when a Teradata statement does not begin with "insert into" and so
// cannot be joined to the one before it.
const wchar_t* const UnknownAppFormatText =
    L"Unable to use a script file. The App is in an unknown format. Please remove the check and try again";
const wchar_t* const TemporaryFolderFailureText = L"Unable to create temporary file. Cannot continue";
// Reported when a load file cannot be opened; native load is then switched off and the run
// continues.
const wchar_t* const DataFileFailureText =
    L"Unable to create SQL command file to issue SQL commands. Reverting to ODBC load";

// An empty prefix matches nothing. Without that, an insert prefix not yet set in the model would
// make DivertRoutineLine take every statement for a routine line.
bool StartsWith(const CString& text, const CString& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// A name that stands for one file in a folder: no separator, not "." or "..".
bool IsPlainFileName(const CString& name)
{
    // A NUL inside the name is refused as well, because a path handed on as a C string would end
    // there.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == CString::npos &&
           name.find(L'\0') == CString::npos;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::wstring_view TrimmedOnTheRight(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The text appended, each line feed made CR LF when `crlf`.
void AppendWithLineEnds(CString& to, std::wstring_view text, bool crlf)
{
    if (!crlf) {
        to.append(text);
        return;
    }
    // Each pass copies up to the line feed and then shortens the view past it. "a\nb" becomes
    // "a\r\nb"; what follows the last line feed is appended without a line end of its own.
    for (std::size_t lf = text.find(L'\n'); lf != std::wstring_view::npos; lf = text.find(L'\n')) {
        to.append(text.substr(0, lf)).append(L"\r\n");
        text.remove_prefix(lf + 1);
    }
    to.append(text);
}

}  // namespace

// ------------------------------------------------------- procedure compiles

bool DeployerController::IsCompilableProcedure(const ApplicationObject& entry, bool compile)
{
    // A missing header or an empty type makes the procedure not compilable in either mode.
    const auto header = Dao::ZeroOrOneRow(m_dataAccess->GetProHeaderTable()->GetByKey(entry.NewKey));
    if (!header)
        return false;
    const std::wstring type = Rdbms::ToWString(header->ph_type);
    if (type.empty())
        return false;
    // The first letter of the type decides. With compile set, types starting with B or T are left
    // out; without it, only B passes. T therefore qualifies in neither mode.
    return compile ? type[0] != L'B' && type[0] != L'T' : type[0] == L'B';
}

// Joins the stored lines into one text, in the order the row set delivers them. No rows give an
// empty text, which CompileProcedureText turns down.
CString DeployerController::ReadProcedureCode(std::int32_t key)
{
    auto lines = m_dataAccess->GetProLineTable()->GetByKey(key);
    // On these three repositories each line ends in exactly one line feed afterwards: "a", "a\n"
    // and "a\r\n" all become "a\n", and an empty line stays as a blank one. Elsewhere the lines
    // are joined as stored, so they must carry their own line ends.
    const bool lineEnds = m_dataAccess->IsTeradata() || m_dataAccess->IsSqlServer() || m_dataAccess->IsDb2();
    CString code;
    for (; !lines->AtEnd(); lines->MoveNext()) {
        CString line = Rdbms::ToWString(lines->Current().pl_line);
        if (lineEnds) {
            while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n'))
                line.pop_back();
            line += L'\n';
        }
        code += line;
    }
    return code;
}

// First attempt at one procedure. A failure is not final: the code is queued in the model and
// RetryProcedureCompile takes it up later. A success is counted and stamped, in saving mode as
// well as in compiling mode.
void DeployerController::CompileProcedureStep(const DeploymentOptions& options, DeploymentCounts& counters,
                                              const ApplicationObject& entry)
{
    CString message = options.CompileProcedures.Value ? L"Compiling..." : L"Saving...";
    Information(entry.Name, message);
    Trace(entry.Name + L" - " + message);

    // The compile takes the code: a long procedure is held once while its
    // target's text is made and sent. The code a failure keeps for its retry
    // is read again, once the compile has let go of everything.
    const bool compiled = ProcedureCompile(options, entry.NewKey, entry.Name, ReadProcedureCode(entry.NewKey), L"P");
    NoteTargetOutcome(entry.NewKey, compiled);
    if (!compiled) {
        message = L"Compile Failed *** will be retried.";
        m_model->AddProcedureRetry(entry.NewKey, entry.Name, ReadProcedureCode(entry.NewKey), false);
    } else {
        message = L"Compiled";
        ++counters.ItemsCompiled;
        StampProcedureCompiled(options, entry.NewKey);
    }
    // In saving mode the operator sees only the first message, since the outcome texts speak of a
    // compile.
    if (options.CompileProcedures.Value) {
        Information(entry.Name, message);
        Trace(entry.Name + L" - " + message);
    }
}

// The first attempt. The code is taken by value and moved on, so a caller that passes a temporary
// causes no extra copy.
bool DeployerController::ProcedureCompile(const DeploymentOptions& options, std::int32_t key, const CString& name,
                                          CString code, const CString& /*typeLetter*/)
{
    return CompileProcedureText(options, key, name, std::move(code), false);
}

// The retry. It differs from the first attempt only in the flag, which sends messages to the
// logger and keeps the statement out of the DDL log and the procedure's own file.
bool DeployerController::ProcedureReCompile(const DeploymentOptions& options, std::int32_t key, const CString& name,
                                            CString code, const CString& /*typeLetter*/)
{
    return CompileProcedureText(options, key, name, std::move(code), true);
}

// Shared by first attempts and retries. The order matters: the code is measured, then its tokens
// are replaced, then the file is written, then the target is reached. False covers empty code, a
// procedure or object that cannot be read, text that cannot be written as UTF-8, and a failed
// compile.
bool DeployerController::CompileProcedureText(const DeploymentOptions& options, std::int32_t key, const CString& name,
                                              CString code, bool recompile)
{
    if (code.empty()) {
        const CString text = L"The Procedure " + name + L" is empty!";
        if (recompile)
            m_logger->Log(text);
        else
            Trace(text);
        return false;
    }
    structVqlProcedure procedure;
    procedure.procKey = key;
    if (!m_dataAccess->GetProcedureInfo(procedure))
        return false;
    structVqlObject object;
    object.objKey = key;
    // Here 0 means success, unlike the bool that GetProcedureInfo returns.
    if (m_dataAccess->GetObject(object, true, false) != 0)
        return false;

    // Measured as the procedure's own code, before its tokens are replaced.
    const bool repositoryCompile = procedure.connectionDbType == OracleDatabaseType && m_model->GetUseOracleProcs() &&
                                   !EqualsIgnoreAsciiCase(name, L"Vq_Procedure_Compile") &&
                                   Utf16Length(code) <= RepositoryCompileLimit;
    // The tokens are replaced where the code stands; the code goes on as the
    // statement for its target.
    TargetSql sql = TargetFieldCode(TargetField::ProcedureBody, std::move(code));
    // Done before the file is written, so that the file holds the replaced text.
    m_dataAccess->StringSubstitutions(object, sql, false);

    // A false stops here, before anything reaches the target.
    if (!recompile && options.LogDdl.Value && !WriteProcedureFile(options, name, sql.Text()))
        return false;

    // Each logged statement is followed by an empty line. During a retry the sink swallows the
    // text.
    const TextSink ddl = [this, &options, recompile](const CString& statement) {
        if (recompile || !options.LogDdl.Value)
            return;
        WriteDdl(options, statement + (options.DdlCrlf.Value ? L"\r\n\r\n" : L"\n\n"));
    };
    // Lets the data access code report without knowing whether this is a first attempt or a retry.
    const TextSink trace = [this, recompile](const CString& line) {
        if (recompile)
            m_logger->Log(line);
        else
            Trace(line);
    };

    // The last point in this method where a cancelled run stops before the procedure is sent.
    CheckCancelled();
    // With the other conditions met, code of 32766 UTF-16 units still goes through the repository
    // and code of 32767 goes straight to the target. Vq_Procedure_Compile itself is excluded
    // whatever its length.
    if (repositoryCompile)
        return m_dataAccess->CompileProcedureThroughRepository(
            key, name, sql, m_model->GetMetaSchemaPrefix(), m_model->GetMetaUser(), procedure, object,
            options.CompileProcedures.Value, !recompile && options.LogDdl.Value, ddl, trace);
    // The compile makes the target's text from this one, which then goes.
    return m_dataAccess->CompileProcedure(key, name, std::move(sql), m_model->GetMetaSchemaPrefix(), procedure, object,
                                          options.CompileProcedures.Value, ddl, trace);
}

// Writes the procedure into its own file beside the DDL file: with "out/all.sql" and the name "p1"
// the path is "out/p1.sql". File errors go to Fatal; text that cannot be converted only returns
// false, which fails this one procedure.
bool DeployerController::WriteProcedureFile(const DeploymentOptions& options, const CString& name, const CString& text)
{
    // A name held by the model takes precedence over the one in the options.
    const CString ddlFileName =
        m_model->GetDdlFileName().empty() ? CString(options.DdlFileName.Value) : m_model->GetDdlFileName();
    const std::size_t separator = ddlFileName.find_last_of(L"/\\");
    // Without a folder part no file is written, and true lets the compile continue.
    if (separator == CString::npos)
        return true;
    const CString failure = L"Unable to create the file \"" + ddlFileName + L"\"";
    const CString path = ddlFileName.substr(0, separator + 1) + name + L".sql";
    Progress(L"Opening '" + path + L"'");
    // The name becomes part of the path, so it must not lead out of the DDL folder.
    if (!IsPlainFileName(name))
        Fatal(DeploymentError::FileIoError, failure);

    // Made in one piece: a procedure's text may be the largest thing a run
    // holds.
    const std::wstring_view kept = TrimmedOnTheRight(text);
    CString content;
    const bool crlf = options.DdlCrlf.Value;
    // Room for the text, one more character per line feed when CR LF is wanted, the terminator at
    // twice its size in case it is all line feeds, and the line end between them. "a\nb" with ";"
    // and CR LF reserves 3 + 1 + 2 + 2 = 8 and uses 7.
    content.reserve(kept.size() + (crlf ? static_cast<std::size_t>(std::count(kept.begin(), kept.end(), L'\n')) : 0) +
                    2 * options.DdlTerminator.Value.size() + 2);
    AppendWithLineEnds(content, kept, crlf);
    AppendWithLineEnds(content, L"\n", crlf);
    AppendWithLineEnds(content, options.DdlTerminator.Value, crlf);
    CStdioFile file;
    try {
        file.Open(path, options.DdlEncoding.Value == 1);
    } catch (const CFileException& error) {
        Fatal(DeploymentError::FileIoError, FileOpenFailureText(error, failure));
    }
    try {
        // Encoding 2 is converted here and written as bytes. Other values go through WriteString,
        // with the flag given to Open setting 1 apart.
        if (options.DdlEncoding.Value == 2) {
            std::string bytes;
            try {
                bytes = Utf16ToUtf8(content);
            } catch (const std::range_error&) {
                return false;
            }
            file.Write(bytes);
        } else {
            file.WriteString(content);
        }
        // Closed inside the try, so that a write that fails only at the close is reported too.
        file.Close();
    } catch (const CFileException&) {
        Fatal(DeploymentError::FileIoError, failure);
    }
    return true;
}

// Marks the header as compiled. SetCompiled also hands back its statement, so the DDL log gets
// that text rather than one built separately.
void DeployerController::StampProcedureCompiled(const DeploymentOptions& options, std::int32_t key)
{
    std::wstring statement;
    m_dataAccess->GetProHeaderTable()->SetCompiled(key, &statement);
    if (options.LogDdl.Value)
        WriteDdl(options, statement);
}

// Makes one pass over the queued failures. An entry that succeeds gets its Flag and is skipped by
// later passes; one that fails stays as it is and can be tried again.
void DeployerController::RetryProcedureCompile(const DeploymentOptions& options, DeploymentCounts& counters)
{
    CancellationCheck cancellation(*m_cancelFlag);
    std::vector<ProcedureRetryItem>& retries = m_model->ProcedureRetries;
    for (std::size_t index = 0; index < retries.size(); ++index) {
        if (retries[index].Flag)
            continue;
        // Nothing adds a retry while they run: the entry is read where it
        // stands, and keeps its text for a later pass (the compile takes a
        // copy).
        const ProcedureRetryItem& entry = retries[index];
        CString message;
        const bool compiled = ProcedureReCompile(options, entry.Key, entry.Name, entry.Text, L"P");
        NoteTargetOutcome(entry.Key, compiled);
        if (compiled) {
            message = L"Compile Retry Succeeded";
            ++counters.ItemsCompiled;
            m_model->ProcedureRetries[index].Flag = true;
            StampProcedureCompiled(options, entry.Key);
        } else {
            message = L"Compile Retry Failed ***";
        }
        Information(entry.Name, message);
        Progress(L"Recompiling procedure '" + entry.Name + L"'");
        Trace(entry.Name + L" - " + message);
        // Checked after the result is recorded, so cancelling does not lose the outcome of a
        // compile that has already finished.
        cancellation.Check();
    }
}

// ------------------------------------------------------ a script and lines

void DeployerController::InsertScriptWithLines(const CString& name, const std::vector<CString>& lines)
{
    // The statements below need a context with options and counters, so this method makes its own;
    // the counts end with it.
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, m_dataAccess->GetRdbmsType(), m_model->IsXmlApplication());
    DeploymentCounts counters;
    ExecuteContext context;
    context.Options = &options;
    context.Counters = &counters;

    // A registry object the names read before do not know of.
    m_registryNames.reset();
    // The key links the header row with the line rows, so without a valid one nothing further is
    // written.
    const int key = m_dataAccess->InsertObject(name, 3, 0, 0, true);
    if (key < 1) {
        Progress(L"Failed in adding browse script for default config connection");
        return;
    }
    const CString terminator = m_dataAccess->GetStatementAffixes().second;
    // Single quotes are doubled to keep the SQL literal whole: it's becomes it''s. The script
    // lines get the same treatment below.
    const CString quotedName = ReplaceAll(name, L"'", L"''");
    ExecuteSqlOnRdbms(CString(L"insert into _VQ&DATABASE_vq_scr_header ") +
                          L"(sh_obj_key, sh_name, sh_purpose, sh_type, sh_user_key, " + L"sh_connect_key, sh_author, " +
                          L"sh_status, sh_doc_1, sh_doc_2, sh_doc_3, sh_lock_ind, " +
                          L"sh_checkout_by, sh_checkout_till, sh_checkout_reason, sh_modified, sh_created_by, " +
                          L"sh_modify_history, sh_template_type, sh_template_key, sh_script_language_key) values(" +
                          std::to_wstring(key) + L"," + L"'" + quotedName + L"', '', 'X', 0, " + L"3, 'dbo', " +
                          L"'New Script', '', '', '', 'N'" + L", 0, NULL, '', '', '', " +
                          L"'', '', 0, _VQ&SCRIPTLANG_'PowerShell (64-bit)')" + terminator,
                      context);
    // Line numbers start at 1, and an empty line still takes a number. The table name is followed
    // directly by "(", so the tests in DivertRoutineLine, which look for a space there, would not
    // match these statements.
    int number = 0;
    for (const CString& line : lines)
        ExecuteSqlOnRdbms(L"insert into _VQ&DATABASE_vq_scr_line(sl_obj_key, sl_line_no, sl_line) values (" +
                              std::to_wstring(key) + L"," + std::to_wstring(++number) + L"," + L"'" +
                              ReplaceAll(line, L"'", L"''") + L"')" + terminator,
                          context);
}

// ---------------------------------------------------------- native load

NativeLoadRdbms DeployerController::LoadRdbms()
{
    // The first test that holds decides. A repository that fits none gives Other, for which
    // NativeLoadBatchText has no batch text.
    if (m_dataAccess->IsTeradata())
        return NativeLoadRdbms::Teradata;
    if (m_dataAccess->IsOracle())
        return NativeLoadRdbms::Oracle;
    if (m_dataAccess->IsSqlServer())
        return NativeLoadRdbms::SqlServer;
    if (m_dataAccess->IsDb2())
        return NativeLoadRdbms::Db2;
    return NativeLoadRdbms::Other;
}

// Clearing the option is what makes the change take effect: RunNativeLoad reads the same value and
// then saves the pending text instead of running batch files.
void DeployerController::RevertToOdbcLoad(const CString& reason)
{
    const CString text =
        L"Native bulk procedure/script loading is not available: " + reason + L". Reverting to ODBC load";
    m_view->DeploymentInformation({L"**NOTE**", text});
    Trace(text);
    m_options.NativeProcedureLoad.Value = false;
}

// Prepares the insert prefixes, the private folder and the load files, in that order. Conditions
// that rule out native load switch it off and return; failing to create the folder goes to Fatal.
void DeployerController::SetUpNativeLoad()
{
    if (!m_options.NativeProcedureLoad.Value)
        return;
    Trace(L"Native load is enabled. Creating required SQL command files.");
    Progress(L"Setting up for a Native Load");

    const NativeLoadRdbms rdbms = LoadRdbms();
    const bool teradata = rdbms == NativeLoadRdbms::Teradata;
    const CString qualifier = teradata || rdbms == NativeLoadRdbms::Db2 ? m_model->GetMetaSchemaPrefix() : CString();
    // DivertRoutineLine recognises routine lines by these exact beginnings. With the prefix
    // "meta." Teradata gets "insert into meta.vq_zt_pro_line (", while SQL Server gets "insert
    // into vq_pro_line (". Generated inserts must match them character by character, spaces
    // included.
    m_model->SetProcedureLineInsertPrefix(L"insert into " + qualifier +
                                          (teradata ? L"vq_zt_pro_line (" : L"vq_pro_line ("));
    m_model->SetScriptLineInsertPrefix(L"insert into " + qualifier +
                                       (teradata ? L"vq_zt_scr_line (" : L"vq_scr_line ("));

    NativeLoadConditions conditions;
    conditions.Rdbms = rdbms;
    conditions.CommandInterpreter = GetEnvironmentValue(L"ComSpec").value_or(L"");
    conditions.DuplicateObjects = m_model->HasDuplicateObjects();
    conditions.Password = m_model->GetMetaPassword();
    conditions.Database = m_dataAccess->GetMetaDatabaseName();
    conditions.Server = m_dataAccess->GetMetaServerName();
    conditions.Tdpid = m_model->GetTdpid();
    conditions.Prefix = m_dataAccess->GetStatementAffixes().first;
    conditions.Connect = OracleConnectText(m_model->GetTnsServiceName(), conditions.Server, m_model->GetMetaDsn());
    // Asked before the folder is made, so a repository that cannot use native load leaves nothing
    // on disk.
    if (const auto reason = NativeLoadUnavailableReason(conditions)) {
        RevertToOdbcLoad(*reason);
        return;
    }

    // A folder of this run's own, private to the user.
    std::string pattern;
    try {
        pattern = (PrivateTemporaryFolder() / "admXXXXXX").string();
    } catch (const std::exception&) {
        Fatal(DeploymentError::FileIoError, TemporaryFolderFailureText);
    }
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in
    // NUL. Afterwards the buffer holds the real folder name.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        Fatal(DeploymentError::FileIoError, TemporaryFolderFailureText);
    // The folder holds the text of every procedure: it goes when the run
    // ends, however it ends, unless the operator keeps it.
    const bool keep = !GetEnvironmentValue(KeepNativeLoadFilesVariable).value_or(L"").empty();
    // Handed to its owner before the next check, so the folder is also covered when that check
    // reverts to the ODBC load.
    m_nativeLoadFolder = TemporaryRunFolder(buffer.data(), keep);
    const CString folder = Utf8ToUtf16(buffer.data());
    Trace(keep ? L"The native load folder " + folder + L" is kept after the run (" + KeepNativeLoadFilesVariable +
                     L" is set)"
               : L"The native load folder " + folder + L" is removed when the run ends");
    if (const auto reason = NativeLoadFolderUnavailableReason(folder)) {
        RevertToOdbcLoad(*reason);
        return;
    }
    const CString usingFolder = L"*** Native bulk procedure/script metadata loading is using directory " + folder;
    m_view->DeploymentInformation({L"**NOTE**", usingFolder});
    Trace(usingFolder);

    m_nativeLoadPaths = NativeLoadFilePaths(folder);
    // An open that fails is not fatal: no line has been diverted yet, so switching native load off
    // loses nothing.
    const auto open = [&](CStdioFile& file, const CString& path, bool textMode) {
        Progress(L"Opening '" + path + L"'");
        try {
            file.Open(path, textMode);
            return true;
        } catch (const CFileException&) {
            m_view->DeploymentInformation({DataFileFailureText});
            Trace(DataFileFailureText);
            m_options.NativeProcedureLoad.Value = false;
            return false;
        }
    };
    // Teradata uses this one file for procedure and script lines alike and opens it with text mode
    // off. The others get a second file for scripts.
    if (!open(m_procedureLoadFile, m_nativeLoadPaths.Sql, !teradata))
        return;
    if (!teradata && rdbms != NativeLoadRdbms::Other && !open(m_scriptLoadFile, m_nativeLoadPaths.ScriptSql, true))
        return;
    // The settings must stand ahead of the first request in the file.
    if (teradata)
        WriteNativeLoadLine(TeradataLoadSettings, m_procedureLoadFile);
    // Set after the settings were written: they do not count as content, so RunNativeLoad still
    // finds nothing to load when no line follows.
    m_nativeLoadWritten = false;
}

// True means the statement has been taken over and must not be executed as well; false leaves it
// to the caller. With native load off the line joins the pending text in memory, otherwise it goes
// to a load file.
bool DeployerController::DivertRoutineLine(const CString& sql, ExecuteContext& context)
{
    // A context without options counts as native load being off.
    const bool nativeLoad = context.Options && context.Options->NativeProcedureLoad.Value;
    if (!nativeLoad) {
        // Without native load the statement must begin with "insert into " and name one of the two
        // line tables, with the space before the bracket.
        if (sql.compare(0, 12, L"insert into ") != 0 ||
            (sql.find(L"vq_pro_line (") == CString::npos && sql.find(L"vq_scr_line (") == CString::npos))
            return false;
        FlushMetaBatch();
        Trace(L"Not executing the generated DDL; saving it in memory for later processing. SQL begins \"" +
              StatementExcerpt(sql) + L"...\"");
        // The text stays in the model until SavePendingRoutineLines stores it.
        m_model->AppendPendingLoadText(PendingRoutineLine(sql, context.NewObjectKeyText));
        CheckCancelled();
        return true;
    }

    const NativeLoadRdbms rdbms = LoadRdbms();
    const bool teradata = rdbms == NativeLoadRdbms::Teradata;
    bool script = false;
    // On Teradata the script flag stays false even for a script line, because both kinds share one
    // file. Elsewhere the first script line also tells RunNativeLoad that a second batch is
    // needed.
    if (StartsWith(sql, m_model->GetScriptLineInsertPrefix())) {
        script = !teradata;
        if (script)
            m_model->SetScriptPresent();
    } else if (!StartsWith(sql, m_model->GetProcedureLineInsertPrefix())) {
        return false;
    }
    FlushMetaBatch();
    if (m_model->IsTraceEnabled())
        Trace(L"Not executing the generated DDL; saving it to disk instead. SQL begins \"" + StatementExcerpt(sql) +
              L"...\"");

    if (!teradata) {
        if (ExtractLoadValues(rdbms, sql, context.NewObjectKeyText, m_loadValues)) {
            // One record per line of the file, which is why the line feed is added here.
            m_loadValues += L'\n';
            (script ? m_scriptLoadFile : m_procedureLoadFile).WriteString(m_loadValues);
            m_nativeLoadWritten = true;
        }
        CheckCancelled();
        return true;
    }

    // Teradata: the lines go into one multi-statement request after another,
    // each written once the next one arrives.
    const CString statement = TeradataBatchStatement(sql);
    // The limit is tested before the statement joins the request. With three statements of 25000
    // characters the total reaches 75000 at the third, so the request is closed after the second
    // and the third opens a new one.
    context.PendingLoadLength += static_cast<std::int32_t>(Utf16Length(statement));
    if (context.PendingLoadLength > TeradataBatchLimit) {
        // A plain ";" closes the request, whereas ";insert" further down keeps it open for another
        // statement.
        context.PendingLoadText += L";\n";
        WriteNativeLoadLine(context.PendingLoadText, m_procedureLoadFile);
        context.PendingLoadText.clear();
        context.PendingLoadLength = 0;
        m_nativeLoadWritten = true;
    }
    // The first statement of a request is only held back, since how its line must end depends on
    // what comes next.
    if (context.PendingLoadText.empty()) {
        context.PendingLoadText = statement;
        CheckCancelled();
        return true;
    }
    // The word "insert" at the end of this line belongs to the next statement, so the two form one
    // request. The next one is then held without its own first word.
    context.PendingLoadText += L";insert\n";
    WriteNativeLoadLine(context.PendingLoadText, m_procedureLoadFile);
    m_nativeLoadWritten = true;
    // Dropping seven characters removes "insert ", which was just written at the end of the
    // previous line. "insert into t" is kept as "into t", so the check for the exact beginning has
    // to come first.
    if (statement.compare(0, 11, L"insert into") == 0) {
        context.PendingLoadText = statement.substr(7);
        CheckCancelled();
    } else {
        // What was pending has just been written: keeping it would write its
        // lines twice.
        context.PendingLoadText.clear();
        m_view->DeploymentInformation({UnknownAppFormatText});
        Trace(UnknownAppFormatText);
    }
    return true;
}

// Builds the text of one batch file, for procedures or, with script set, for scripts. Other gives
// an empty text. On SQL Server the call for procedures also writes format files.
CString DeployerController::NativeLoadBatchText(bool script)
{
    const NativeLoadPaths& paths = m_nativeLoadPaths;
    const bool emptyPassword = m_model->GetMetaPassword().empty();
    switch (LoadRdbms()) {
        case NativeLoadRdbms::Teradata:
            Trace(L"Building a Teradata native load batch file.");
            // This text is given the password itself, while the SQL Server and DB2 texts are told
            // only whether it is empty.
            return TeradataBatchText(m_model->GetTdpid(), m_model->GetMetaPassword(), paths);
        case NativeLoadRdbms::Oracle:
            if (!script)
                Trace(L"Building an Oracle native load batch file.");
            return OracleBatchText(paths, m_dataAccess->GetStatementAffixes().first,
                                   OracleConnectText(m_model->GetTnsServiceName(), m_dataAccess->GetMetaServerName(),
                                                     m_model->GetMetaDsn()),
                                   script);
        case NativeLoadRdbms::SqlServer:
            // Both format files are written in the call for procedures, even when no script is
            // present. The call for scripts relies on that one having come first.
            if (!script) {
                Trace(L"Building a SQL Server native load batch file.");
                const auto writeFormat = [&](const CString& path, bool scriptFormat, const wchar_t* failure) {
                    Progress(L"Opening '" + path + L"'");
                    try {
                        CStdioFile file;
                        file.Open(path, true);
                        file.WriteString(SqlServerFormatText(scriptFormat));
                        file.Close();
                    } catch (const CFileException&) {
                        m_view->DeploymentInformation({failure});
                        m_options.NativeProcedureLoad.Value = false;
                    }
                };
                writeFormat(paths.Fmt, false,
                            L"Unable to create procedure bcp format file. Reverting to ODBC command issue");
                writeFormat(paths.ScriptFmt, true,
                            L"Unable to create script bcp format file. Reverting to ODBC command issue");
            }
            return SqlServerBatchText(paths, m_dataAccess->GetMetaDatabaseName(), emptyPassword,
                                      m_dataAccess->GetMetaServerName(), script);
        case NativeLoadRdbms::Db2:
            if (!script)
                Trace(L"Building a DB2 native load batch file.");
            return Db2BatchText(paths, m_dataAccess->GetMetaDatabaseName(), m_dataAccess->GetStatementAffixes().first,
                                emptyPassword, script);
        case NativeLoadRdbms::Other:
            break;
    }
    return {};
}

// A failure here goes to Fatal rather than to the ODBC load: by now the routine lines exist only
// in the load files and were never executed.
void DeployerController::WriteNativeLoadBatch(const CString& path, const CString& text)
{
    const CString failure = L"Unable to open the file \"" + path + L"\"";
    Progress(L"Opening '" + path + L"'");
    CStdioFile file;
    try {
        file.Open(path, true);
        file.WriteString(text);
        file.Close();
    } catch (const CFileException&) {
        Trace(failure);
        Fatal(DeploymentError::FileIoError, failure);
    }
}

// Goes through the result file line by line and reports the first line whose leading number is not
// 0. Lines giving 0, 0 and 4 report 4, and reading stops there. The failure is shown and traced,
// but the run is not ended.
void DeployerController::ReadNativeLoadResult()
{
    const CString& path = m_nativeLoadPaths.Err;
    Progress(L"Opening '" + path + L"'");
    // A result file that cannot be read is passed over without a message.
    const std::optional<std::wstring> text = ReadTextFile(path, GetFileOpenMode(path));
    if (!text)
        return;
    std::size_t count = 0;
    std::size_t begin = 0;
    while (begin < text->size()) {
        CheckCancelled();
        std::size_t end = text->find(L'\n', begin);
        // The last line may lack a line feed. It then ends with the text, and begin moves past the
        // size, which ends the loop.
        if (end == std::wstring::npos)
            end = text->size();
        const std::wstring line = text->substr(begin, end - begin);
        begin = end + 1;
        ++count;
        const std::int32_t result = LeadingDecimal(line);
        if (result != 0) {
            const CString failure = L"Unexpected failure when issuing the following DOS batch file command\n" +
                                    m_nativeLoadPaths.Bat + L"\nThe result returned was " + std::to_wstring(result);
            m_view->DeploymentInformation({failure});
            Trace(failure);
            return;
        }
        Progress(L"Read " + std::to_wstring(count) + L" lines from '" + path + L"'");
    }
}

// Stores the routine text gathered by DivertRoutineLine while native load is off. Kind 1 is saved
// as procedure lines and kind 3 as script lines; an empty text or another kind is left untouched.
void DeployerController::SavePendingRoutineLines()
{
    // The record is read where it is: a procedure's text may be the largest
    // thing a run holds, and is never copied.
    const PendingLoadItem& routine = m_model->GetPendingLoad();
    if (routine.Text.empty() || (routine.Kind != 1 && routine.Kind != 3))
        return;
    if (routine.Kind == 1)
        m_dataAccess->SaveProcedureLines(routine.Key, routine.Text);
    else
        m_dataAccess->SaveScriptLines(routine.Key, routine.Text);
    // Cleared only after the save, so a save that throws leaves the record in place. The reference
    // above points into the model and must not be read after this.
    m_model->ClearPendingLoad();
}

// Finishes the routine lines of a run. With native load on, the held-back text is written, the
// files are closed, the batch files are made and run, and the result is read last.
void DeployerController::RunNativeLoad()
{
    if (!m_options.NativeProcedureLoad.Value) {
        Trace(L"Native load is disabled. Skipping the execution of SQL command files.");
        SavePendingRoutineLines();
        CheckCancelled();
        return;
    }
    Trace(L"Native load is enabled. About to execute SQL command files.");
    Progress(L"Executing a native load");

    const NativeLoadRdbms rdbms = LoadRdbms();
    const bool teradata = rdbms == NativeLoadRdbms::Teradata;
    // DivertRoutineLine holds back the latest Teradata statement until another arrives. The last
    // one has no successor, so it is written here and its request closed; without this step its
    // line would be lost.
    if (m_context && !m_context->PendingLoadText.empty() && rdbms != NativeLoadRdbms::Oracle &&
        rdbms != NativeLoadRdbms::SqlServer) {
        m_context->PendingLoadText += L";\n";
        if (teradata)
            WriteNativeLoadLine(m_context->PendingLoadText, m_procedureLoadFile);
        else
            m_procedureLoadFile.WriteString(m_context->PendingLoadText);
        m_context->PendingLoadText.clear();
        m_context->PendingLoadLength = 0;
        m_nativeLoadWritten = true;
    }
    // The files must be closed before the batch runs, because another process reads them and
    // buffered text would be missing.
    m_procedureLoadFile.Close();
    m_scriptLoadFile.Close();
    CheckCancelled();
    // Nothing was diverted, so no batch file is made or started.
    if (!m_nativeLoadWritten)
        return;

    // Teradata script lines are already in the procedure file, so a second batch would have
    // nothing to load.
    const bool scripts = !teradata && m_model->IsScriptPresent();
    // The procedure batch text is built first because on SQL Server that call also writes the
    // format file for scripts.
    WriteNativeLoadBatch(m_nativeLoadPaths.Bat, NativeLoadBatchText(false));
    if (scripts)
        WriteNativeLoadBatch(m_nativeLoadPaths.ScriptBat, NativeLoadBatchText(true));

    Trace(L"Spawning a process to run the native load. Batch file is \"" + m_nativeLoadPaths.Bat + L"\"");
    RunBatchFile(m_nativeLoadPaths.Bat, m_nativeLoadPaths.Folder);
    CheckCancelled();
    if (scripts) {
        Trace(
            L"A script is present, therefore spawning a second process to run the script creation. Batch file is "
            L"\"" +
            m_nativeLoadPaths.ScriptBat + L"\"");
        RunBatchFile(m_nativeLoadPaths.ScriptBat, m_nativeLoadPaths.Folder);
        CheckCancelled();
    }
    // Read once, after the last batch has been run.
    ReadNativeLoadResult();
}

}  // namespace Orvalin::Deployment
