#pragma once
// The runner of the tabular program: tables on an analysis-services tabular
// model (target database type 12) are created, dropped and looked for by a
// program of the product, "VqlTab<n>" beside this program, n chosen by the
// analysis-services version of the target's connection. The runner builds its
// arguments, starts it without a command interpreter, waits for it and
// reads the two files it leaves: the audit file (a result code, a message and
// detail lines) and the detail log.
//
//   MsasTabularRunner runner(object, target);
//   runner.dataSourceName = MetaDsn();
//   runner.rdbmsType = GetMetaRepositoryRdbmsType();
//   if (runner.Run(L"--check-table-exists", 300000) == MsasTabularRunner::Ran && runner.resultCode == 1)
//       ... the table exists ...
//
// The repository login reaches the program as references to variables of its
// own environment ("VQENV~KEL_META_DSN~", MetaSessionChildEnvironment); the
// password never stands on its command line.
#include <cstdint>
#include <vector>

#include "CommonLib/CString.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlRecords.h"

namespace Orvalin {

class MsasTabularRunner {
public:
    // Results of Run.
    static constexpr int Ran = 0;
    static constexpr int Failed = 1;
    static constexpr int SettingsMissing = 2;
    static constexpr int ProgramNotFound = 3;

    // Neither is owned; both must outlive the runner.
    MsasTabularRunner(const structVqlObject& object, const structVqlTarget& target);

    // Runs the program with the operation's arguments ("--create-or-recreate-table",
    // "--drop-table", "--check-table-exists") and the object's name; waits
    // for it at most timeoutMs and reads its files. The name is one argument
    // of the child, never split into words. A program still running
    // after the time-out is left to run.
    int Run(const CString& arguments, std::uint32_t timeoutMs);
    // The program's file and its arguments up to its operation's, with the
    // names of the two files it is to write, each one argument of the child.
    std::vector<CString> BuildArguments(CString& detailLogName, CString& auditLogName) const;
    // The same as one line for a reader, each value after "=" quoted.
    CString BuildCommandLine(CString& detailLogName, CString& auditLogName) const;
    // "VqlTab13" for "2016": the version text looked up exactly in
    // TabularVersionNumbers, "VqlTab11" when it is not there.
    CString ProgramName() const;

    // "<private temporary folder>/vql_tabular_<name>_<milliseconds>.<extension>";
    // the folder part is empty when there is no such folder. A "/" or a
    // double quote of the name stands as "_", so that the file stays in
    // that folder and its name in one word of the command line.
    static CString MakeLogFileName(const CString& objectName, const CString& extension);
    // The first line (trimmed, blank lines skipped) is the result code when
    // it begins with an optional sign and digits, else the code is -2 and
    // the line the message; the next line is the message unless it is set;
    // the others are collected, appended to `lines` when given and, with
    // `rewrite` and a numeric first line, left as the file's only content.
    // False when the file cannot be opened.
    static bool ReadAuditFile(const CString& fileName, std::int32_t& resultCode, CString& resultMessage,
                              std::vector<CString>* lines, bool rewrite);
    // Every line as it stands, blank ones too; false when the file cannot be
    // opened.
    static bool ReadLinesFile(const CString& fileName, std::vector<CString>& lines);
    // Trimmed first when asked; then c is appended unless the text is empty
    // or ends with it.
    static void EnsureTrailingChar(CString& text, wchar_t c, bool trim);

    // The folder of this program's file, with a trailing "/"; empty when it
    // cannot be found.
    CString programFolder;
    // Filled by the caller from the meta session: the data source must be
    // given; an empty user or password passes no option for it.
    CString dataSourceName;
    CString user;
    CString password;
    std::int32_t rdbmsType = -1;
    const structVqlObject& object;
    const structVqlTarget& target;

    // What Run learnt.
    std::uint32_t exitCode = 0;
    std::uint32_t waitError = 0;
    std::int32_t resultCode = 0;
    CString resultMessage;
    std::vector<CString> auditLines;
    std::vector<CString> detailLines;
};

}  // namespace Orvalin
