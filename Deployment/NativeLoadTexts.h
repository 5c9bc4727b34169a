#pragma once
// The texts of a native load: the files of the load folder, the batch,
// control and format texts each repository RDBMS's bulk-load program is run
// with, the value lists the data files hold, and the reasons a native load
// cannot run here. Pure functions of their arguments; the deployment run
// writes and runs what they give (DeployerControllerRoutines.cpp).
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin::Deployment {

// The repository RDBMS as a native load sees it.
enum class NativeLoadRdbms { SqlServer, Oracle, Db2, Teradata, Other };

// The full paths of the files of a load folder.
struct NativeLoadPaths {
    std::wstring Folder;
    std::wstring Sql;  // procedure lines data file
    std::wstring Log;
    std::wstring Err;
    std::wstring Bat;
    std::wstring Ctl;
    std::wstring Bad;
    std::wstring Fmt;
    std::wstring ScriptSql;
    std::wstring ScriptCtl;
    std::wstring ScriptBat;
    std::wstring ScriptLog;
    std::wstring ScriptFmt;
};

// The environment variable that, set to any text, keeps a run's load folder
// and its files after the run; without it the folder goes when the run ends.
inline constexpr const wchar_t* KeepNativeLoadFilesVariable = L"KEL_KEEP_NATIVE_LOAD_FILES";

// The folder's separator and each file name after it ("app_sql.sql", ...).
NativeLoadPaths NativeLoadFilePaths(const std::wstring& folder);

// The BTEQ settings the Teradata procedure file begins with.
extern const wchar_t* const TeradataLoadSettings;

// "@echo off", the logon piped into bteq and the exit code into the result
// file; a password that begins with the wallet marker (after blanks, in any
// letter case) is quoted.
std::wstring TeradataBatchText(const std::wstring& tdpid, const std::wstring& password, const NativeLoadPaths& paths);

// "@" and the first non-empty of the TNS name, the server and the DSN;
// empty when all three are.
std::wstring OracleConnectText(const std::wstring& tnsName, const std::wstring& server, const std::wstring& dsn);
// The SQL*Loader batch of the procedure lines, or of the script lines.
std::wstring OracleBatchText(const NativeLoadPaths& paths, const std::wstring& prefix, const std::wstring& connect,
                             bool script);

// The bcp format file of the procedure lines, or of the script lines; each
// line ends in carriage return and line feed.
std::wstring SqlServerFormatText(bool script);
// The bcp batch: " -T " for an empty password, else the user and password
// variables; " -S<server>" when the server is named.
std::wstring SqlServerBatchText(const NativeLoadPaths& paths, const std::wstring& database, bool emptyPassword,
                                const std::wstring& server, bool script);

// The Db2 batch that writes the LOAD command file and runs it.
std::wstring Db2BatchText(const NativeLoadPaths& paths, const std::wstring& database, const std::wstring& prefix,
                          bool emptyPassword, bool script);

// A text file's line feeds as a text-mode file writes them: each one
// carriage return and line feed.
std::wstring WithCarriageReturns(const std::wstring& text);

// The value list of a diverted line insert as the RDBMS's data file holds
// it (without the line end), written into `values`, whose room a caller
// keeps from line to line; false, with `values` empty, for an RDBMS without
// a native load.
bool ExtractLoadValues(NativeLoadRdbms rdbms, std::wstring_view statement, std::wstring_view newObjectKeyText,
                       std::wstring& values);
// The text of a line insert kept for the pending routine: the line's text
// and "\n".
std::wstring PendingRoutineLine(const std::wstring& statement, const std::wstring& newObjectKeyText);

// The Teradata line insert as a batch statement: white space trimmed and a
// closing "')" turned into "'||X'0A')" so that the line keeps its break.
std::wstring TeradataBatchStatement(const std::wstring& statement);

// True when every character is a letter, a digit or one of . _ - / : @ $ #,
// the characters a value may hold where a batch line carries it.
bool IsBatchSafeValue(const std::wstring& value);

// What a native load here would take; the reason it cannot run, or none.
struct NativeLoadConditions {
    NativeLoadRdbms Rdbms = NativeLoadRdbms::Other;
    std::wstring CommandInterpreter;  // the value of ComSpec
    bool DuplicateObjects = false;
    std::wstring Password;
    std::wstring Database;
    std::wstring Server;
    std::wstring Tdpid;
    std::wstring Prefix;
    std::wstring Connect;  // Oracle's "@..." text
};
std::optional<std::wstring> NativeLoadUnavailableReason(const NativeLoadConditions& conditions);
// The same for the load folder.
std::optional<std::wstring> NativeLoadFolderUnavailableReason(const std::wstring& folder);

}  // namespace Orvalin::Deployment
