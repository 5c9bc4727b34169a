#pragma once
// The process's log file: one text file per process in the Work folder,
// six severities filtered by the log level, every record stamped with the
// connected repository.
//
//   KEL_LOG(info) << "About to list all connections";
//   KEL_LOG(debug) << "Path [" << ToLogText(path) << "]";
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/log/sources/global_logger_storage.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

namespace Orvalin::KelCli {

enum class LogSeverity : int { trace = 0, debug = 1, info = 2, warning = 3, error = 4, fatal = 5 };

inline constexpr std::uint64_t DefaultLogLevel = 3;
inline constexpr std::uint64_t MaxLogLevel = 5;
inline constexpr std::uint64_t DefaultLogRotationSize = 10 * 1024 * 1024;

// Without any sink the logging library would copy every record to standard
// error; a sink that drops records stands in until (and after) the file.
void InstallDiscardSink();

BOOST_LOG_INLINE_GLOBAL_LOGGER_INIT(KelLogger, boost::log::sources::severity_logger_mt<LogSeverity>)
{
    InstallDiscardSink();
    return boost::log::sources::severity_logger_mt<LogSeverity>();
}

// Where the log goes and when a new file begins. The product always uses the
// defaults; tests point the folder elsewhere and shrink the rotation size.
struct LogFileSettings {
    // Empty: the Work folder below the product's data folder.
    std::string folder;
    std::uint64_t rotationSize = DefaultLogRotationSize;
};

// Creates the folder (owner-only) and the file sink, adds the attributes and
// sets level 3. Throws std::runtime_error "Unable to get 'Program Data' folder
// for logging" without a data folder, or the file-system error of
// "create_directories" when the folder cannot be made. A folder that other
// users can write without the sticky bit gets no file: a line on standard
// error says so and the program runs without a file log. Files are created
// new and owner-only, never through a link found under their name.
void SetupLogging(const LogFileSettings& settings = {});
// The folder SetupLogging writes into (after it ran), for diagnostics.
std::string GetLogFolder();
// The name of the file being written, empty without a sink.
std::string GetCurrentLogFileName();
void FlushLog();
// Closes the file: the last act before the process ends at once.
void RemoveLogSinks();

void SetLogLevel(std::uint64_t level);
std::uint64_t GetLogLevel();
std::wstring DescribeLogLevel(std::uint64_t level, bool changed);

void SetMetaRepoName(const std::wstring& description);
void ResetMetaRepoName();
std::wstring GetMetaRepoName();

// "[a, b]" for the log, with the value of every password option replaced.
std::string JoinArgumentsForLog(const std::vector<std::wstring>& arguments);

// Password values must never reach the log in clear. An option word hides
// its value ("********") when it may stand for a secret: any word holding
// "password" (any case), ending in the word "pwd" or naming a wallet string
// (a connection's secrets), and any beginning of a password option's long
// name, since the option library takes an unambiguous beginning for the whole
// name ("--pa", "--meta-pa=x"); given as "--word value", "--word=value" or
// "-word value".
inline constexpr const wchar_t* RedactedValue = L"********";
bool IsPasswordOptionName(std::wstring_view name);
// An option that no command has, whose name holds a password's word
// mistyped or run on ("--meta-passwrd", "--admin-pwdd", "--jdbc-pwd2",
// "--extract-pwdX"): its value is taken for the secret it was meant to be,
// in the log, the output and the argument memory alike.
bool MayBeMistypedPasswordOption(std::wstring_view name);
std::vector<std::wstring> RedactPasswordArguments(const std::vector<std::wstring>& arguments);
// Overwrites with "x", in this program's own argument memory, every password
// value that RedactPasswordArguments would hide, so that a process listing
// (/proc/<pid>/cmdline, read by any local user) shows a placeholder of its
// length. `words` are the UTF-8 arguments after the program's name, which
// `arguments` are the wide texts of.
void HidePasswordArguments(char** words, const std::vector<std::wstring>& arguments);
// The same for one command line as typed (batch and interactive lines);
// quoted values are replaced whole.
std::wstring RedactPasswordsInLine(const std::wstring& line);
// An option error's text (the option library quotes a "--name=value" argument
// as it was given: ambiguous, unrecognised) with the value of every such
// argument of `arguments` replaced whose name may stand for a password
// option as above, or begins with one ("--meta-passwordX=", "--jdbc-pwdX="),
// or may stand for one of the `candidates` of an ambiguous word ("--ext" of
// "--extract-pwd", "--extract-user") that holds a secret.
std::string RedactPasswordsInOptionError(std::string text, const std::vector<std::wstring>& arguments,
                                         const std::vector<std::string>& candidates = {});

// Wide text for a record: UTF-8, never throwing (a bad unit becomes U+FFFD).
std::string ToLogText(std::wstring_view text);
void RecordWideText(boost::log::record_ostream& stream, const wchar_t* text);
// A record of a line at a view's numbered level: 0 fatal, 1 error,
// 2 warning, 3 info, 4 debug, any other trace.
void LogAtViewLevel(int level, std::wstring_view line);

}  // namespace Orvalin::KelCli

#define KEL_LOG(severity) BOOST_LOG_SEV(::Orvalin::KelCli::KelLogger::get(), ::Orvalin::KelCli::LogSeverity::severity)
