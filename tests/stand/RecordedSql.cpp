/*
 * Scripts the answers of a recording ODBC driver and reads back what that driver was sent, so
 * tests can check SQL without a database. The constructor registers a data source whose settings
 * name a script file and a log file, through which the two sides exchange data. When or Otherwise
 * begins a rule and the calls chained after it add its answer, passing through Append into the
 * script. Once the code under test has run, Statements and SentAfterConnect filter what Log
 * parses.
 */
#include "tests/stand/RecordedSql.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommonLib/TextConversion.h"
#include "tests/stand/Stand.h"
#include "tests/stand/driver/AnswerScript.h"

namespace Orvalin::Stand {
namespace {

struct RdbmsIdentity {
    const char* dialect;
    const char* name;
    const char* version;
};

RdbmsIdentity IdentityOf(RecordedRdbms rdbms)
{
    switch (rdbms) {
        case RecordedRdbms::SqlServer:
            return {"SqlServer", "Microsoft SQL Server", "15.00.2000"};
        case RecordedRdbms::Oracle:
            return {"Oracle", "Oracle", "19.00.0000 Oracle Database 19c"};
        case RecordedRdbms::Teradata:
            return {"Teradata", "Teradata", "17.10.0000"};
        case RecordedRdbms::Db2:
            return {"Db2", "DB2/LINUXX8664", "11.05.0800"};
        case RecordedRdbms::Unknown:
            break;
    }
    return {"None", "Quillon Data Engine", "01.00.0000"};
}

std::string Field(const std::wstring& text)
{
    return EscapeField(Utf16ToUtf8(text));
}

}  // namespace

RecordedSql::RecordedSql(RecordedRdbms rdbms, const std::string& dbmsVersion)
{
    // The number is unique within the process and the folder is named after the process id, so
    // sources living side by side keep separate scripts and logs.
    static std::atomic<int> counter{0};
    const int n = counter++;
    ProcessOdbcIni& ini = ProcessOdbcIni::Instance();
    m_dsn = L"KelRecorded" + std::to_wstring(n);
    m_script = ini.Folder() + "/recorded-" + std::to_string(n) + ".script";
    m_log = ini.Folder() + "/recorded-" + std::to_string(n) + ".log";
    std::ofstream(m_script, std::ios::trunc);
    std::ofstream(m_log, std::ios::trunc);
    const RdbmsIdentity id = IdentityOf(rdbms);
    // Registering writes new ini files and repoints ODBCINI, so the object must exist before the
    // code under test connects.
    ini.SetDataSource(Utf16ToUtf8(m_dsn), {{"Driver", "KelStandRecorder"},
                                           {"KelDialect", id.dialect},
                                           {"KelDbmsName", id.name},
                                           {"KelDbmsVersion", dbmsVersion.empty() ? id.version : dbmsVersion},
                                           {"KelScript", m_script},
                                           {"KelLog", m_log}});
}

void RecordedSql::Append(const std::string& line)
{
    // The temporary stream below closes at the end of its statement, so the new line is in the
    // file before Append returns. Between the calls of a chain the file holds an unfinished rule.
    m_text += line + "\n";
    // Written whole each time: the driver reads the script again when it changed.
    std::ofstream(m_script, std::ios::trunc) << m_text;
}

RecordedSql& RecordedSql::When(const std::wstring& pattern, Match match)
{
    const char* kind = match == Match::Equals ? "equals" : match == Match::Regex ? "regex" : "contains";
    Append(std::string("when\t") + kind + "\t" + Field(pattern));
    return *this;
}
RecordedSql& RecordedSql::AnswerEngineEdition(const std::optional<std::wstring>& edition,
                                              const std::wstring& editionName)
{
    // Matches by containment, so a statement reaching this rule needs only to mention
    // SERVERPROPERTY. An edition of nullopt is answered as NULL.
    return When(L"SERVERPROPERTY")
        .Column(L"ProductVersion", "varchar")
        .Column(L"EngineEdition", "integer")
        .Column(L"Edition", "varchar")
        .Row({L"15.0.2000.5", edition, editionName});
}
RecordedSql& RecordedSql::Otherwise()
{
    Append("when\tany");
    return *this;
}
RecordedSql& RecordedSql::Times(int count)
{
    Append("times\t" + std::to_string(count));
    return *this;
}
RecordedSql& RecordedSql::Column(const std::wstring& name, const std::string& type)
{
    Append("column\t" + Field(name) + "\t" + type);
    return *this;
}
RecordedSql& RecordedSql::Row(const std::vector<std::optional<std::wstring>>& values)
{
    std::string line = "row";
    // Values pair with the Column calls by position. A NULL is written as the bare marker \N,
    // without passing through Field.
    for (const auto& v : values)
        line += "\t" + (v ? Field(*v) : std::string("\\N"));
    Append(line);
    return *this;
}
RecordedSql& RecordedSql::RowCount(long long count)
{
    Append("rowcount\t" + std::to_string(count));
    return *this;
}
RecordedSql& RecordedSql::NoData()
{
    Append("nodata");
    return *this;
}
RecordedSql& RecordedSql::Error(const std::string& sqlState, const std::wstring& message, int native)
{
    // The native code precedes the message here, unlike in the parameters: state 42S02, message
    // gone and native 208 give the fields error, 42S02, 208, gone.
    Append("error\t" + sqlState + "\t" + std::to_string(native) + "\t" + Field(message));
    return *this;
}
RecordedSql& RecordedSql::Info(const std::string& sqlState, const std::wstring& message, int native)
{
    Append("info\t" + sqlState + "\t" + std::to_string(native) + "\t" + Field(message));
    return *this;
}
RecordedSql& RecordedSql::FetchError(const std::string& sqlState, const std::wstring& message, int native)
{
    Append("fetcherror\t" + sqlState + "\t" + std::to_string(native) + "\t" + Field(message));
    return *this;
}
RecordedSql& RecordedSql::NextResult()
{
    Append("result");
    return *this;
}

std::vector<RecordedEntry> RecordedSql::Log() const
{
    std::vector<RecordedEntry> entries;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
        const auto fields = SplitFields(line);
        RecordedEntry entry{fields[0], {}};
        for (size_t i = 1; i < fields.size(); ++i) {
            // The marker is compared before unescaping, because it is written unescaped.
            if (fields[i] == "\\N")
                entry.fields.emplace_back(std::nullopt);
            else
                entry.fields.emplace_back(Utf8ToUtf16(UnescapeField(fields[i])));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::wstring> RecordedSql::SentAfterConnect() const
{
    std::vector<std::wstring> entries;
    for (const RecordedEntry& entry : Log()) {
        if (entry.kind == "connect")
            continue;
        std::wstring text(entry.kind.begin(), entry.kind.end());
        for (const auto& field : entry.fields)
            text += L" " + field.value_or(L"NULL");
        entries.push_back(text);
    }
    return entries;
}

std::vector<std::wstring> RecordedSql::Statements() const
{
    std::vector<std::wstring> texts;
    for (const auto& e : Log()) {
        // Entries of kind execute are left out, as the text belongs to the prepare. The checks on
        // fields keep a missing or NULL text from being dereferenced.
        if ((e.kind == "exec" || e.kind == "prepare") && !e.fields.empty() && e.fields[0])
            texts.push_back(*e.fields[0]);
    }
    return texts;
}

void RecordedSql::ClearLog()
{
    // m_text and the script file stay, so the rules given so far remain in place.
    std::ofstream(m_log, std::ios::trunc);
}

std::wstring AtomicRequest(RecordedRdbms rdbms, const std::vector<std::wstring>& statements)
{
    std::wstring joined;
    for (const std::wstring& statement : statements)
        joined += statement + L";\n";
    switch (rdbms) {
        case RecordedRdbms::Oracle:
            return L"BEGIN\n" + joined + L"END;";
        case RecordedRdbms::SqlServer:
            return L"SET XACT_ABORT ON;\nBEGIN TRANSACTION;\n" + joined + L"COMMIT TRANSACTION;\nSET XACT_ABORT OFF;";
        case RecordedRdbms::Db2:
            return L"BEGIN ATOMIC\n" + joined + L"END";
        default:
            // Teradata and Unknown get no wrapper, and the final semicolon and line break are cut:
            // A and B give "A;", a line break and "B". The empty check keeps size() - 2 from
            // wrapping round.
            return joined.empty() ? joined : joined.substr(0, joined.size() - 2);
    }
}

}  // namespace Orvalin::Stand
