/*
 * Executes and generates batch files: JSON documents holding a repository login, optional common
 * options and an array of command lines. The execute command switches the shared ExecutionContext
 * to batch mode, stores the settings given on its own line there and hands over to
 * ExecuteBatchFile. That function loads the document, lets its options replace the standing
 * settings, connects, and then passes the lines to the context one after another. The order
 * matters: settings stand before the connection is made, and the connection before the first line
 * runs. The generate command writes a sample document with the same members that the reader asks
 * for.
 */
#include "KelCli/Batch/BatchCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"

namespace po = boost::program_options;
namespace fs = std::filesystem;
namespace json = web::json;

namespace Orvalin::KelCli {

namespace {

std::string Quoted(const std::wstring& text)
{
    // For messages only: quotes inside the text are not escaped.
    return "\"" + Utf16ToUtf8(text) + "\"";
}

fs::path ToPath(const std::wstring& text)
{
    // u8path takes the bytes as UTF-8 whatever the platform's narrow encoding is, so names outside
    // ASCII reach the right file.
    return fs::u8path(Utf16ToUtf8(text));
}

// JSON texts are UTF-16 units on one platform and UTF-8 on another; the
// program's wide texts meet them here only.
std::wstring FromJsonString(const utility::string_t& text)
{
    return Utf8ToUtf16(utility::conversions::to_utf8string(text));
}

utility::string_t ToJsonString(const std::wstring& text)
{
    return utility::conversions::to_string_t(Utf16ToUtf8(text));
}

void ApplyLineSettings(Command& command, ExecutionContext& context, std::uint64_t logLevel, OutputModeValue outputMode,
                       bool exitOnError)
{
    // An option for which the parse stored no value leaves its standing setting alone;
    // ExecuteBatchFile fills in a default if there is still none.
    const auto& variables = command.Variables();
    if (variables.count("log-level")) {
        // The log takes the level at once, so the loading of the batch file is already logged by
        // it. The standing copy keeps ExecuteBatchFile from putting the default in its place.
        SetLogLevel(logLevel);
        context.SetStandingLogLevel(logLevel);
    }
    if (variables.count("output-mode")) {
        context.SetStandingOutputMode(outputMode);
    }
    if (variables.count("exit-on-error")) {
        context.SetStandingExitOnError(exitOnError);
    }
}

}  // namespace

// ------------------------------------------------------------------- execute

BatchExecuteCommand::BatchExecuteCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"BatchExecuteCommand")
{
    po::options_description options("Batch: Execute Arguments", UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message")(
        "file-name,f", po::wvalue<std::wstring>(&m_fileName)->required(), "The name of an existing batch command file");
    // Outside single-command mode the common arguments already carry it.
    if (context.Mode() == ExecutionMode::SingleCommand) {
        options.add_options()("exit-on-error,e", po::value<bool>(&m_exitOnError),
                              "Whether or not to exit the application when an error occurs");
    }
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

RunResult BatchExecuteCommand::Run(bool exitOnError)
{
    // When the base class has handled the call, the batch file is not touched.
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to execute the batch command file [" << ToLogText(m_fileName) << "]";
    {
        RunningCommandScope scope(Context(), *this);
        // Set before any line runs: a batch execute command constructed in this mode does not add
        // its own exit-on-error option, which the common arguments carry by then.
        Context().SetMode(ExecutionMode::Batch);
        // Must come before ExecuteBatchFile, which fills only the settings still missing and then
        // lets the file's options replace these.
        ApplyLineSettings(*this, Context(), m_logLevel, m_outputMode, m_exitOnError);
        ExecuteBatchFile(m_fileName, Context(), *this);
    }
    // Reached also when lines failed while exit-on-error was false: the message says that the file
    // was worked through, not that every line succeeded.
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->Success({L"Finished executing the file \"" + m_fileName + L"\""});
    KEL_LOG(info) << "Executing the batch command file succeeded";
    return RunResult::Handled;
}

// ------------------------------------------------------------- generate-file

BatchGenerateFileCommand::BatchGenerateFileCommand(const std::vector<std::wstring>& commandLine,
                                                   ExecutionContext& context)
    : Command(context, LoginNeed::None, L"BatchGenerateFileCommand")
{
    po::options_description options("Batch: Generate File Arguments", UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message")(
        "file-name,f", po::wvalue<std::wstring>(&m_fileName)->required(),
        "The name of the file to write empty batch command data into");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

RunResult BatchGenerateFileCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to generate an empty batch command file";
    // Throws when the file cannot be written, so the success message below follows only a
    // completed write.
    WriteExampleBatchFile(m_fileName);
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->Success({L"Created the file \"" + m_fileName + L"\""});
    KEL_LOG(info) << "Generating an empty batch command file succeeded";
    return RunResult::Handled;
}

// ---------------------------------------------------------------- the file

json::value LoadJsonFile(const std::wstring& path)
{
    KEL_LOG(info) << "Attempting to open and load the file [" << ToLogText(path) << "]";
    const fs::path filePath = ToPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(filePath, error);
    // Asked before the error code, because a missing file may set the code too and would then be
    // reported as a failed status call.
    if (status.type() == fs::file_type::not_found) {
        throw std::runtime_error("No file exists named " + Quoted(path));
    }
    if (error) {
        throw fs::filesystem_error("status", filePath, error);
    }
    // The status is that of a link's target, so a link to a regular file passes while a folder or
    // a pipe is refused.
    if (!fs::is_regular_file(status)) {
        throw std::runtime_error("The item named " + Quoted(path) + " is not a file");
    }
    std::ifstream stream(filePath, std::ios::in | std::ios::binary);
    if (!stream) {
        throw std::runtime_error("Unable to open the file " + Quoted(path));
    }
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) {
        throw std::runtime_error("Unable to open the file " + Quoted(path));
    }
    // Editors that mark UTF-8 files with a byte-order mark are common.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // The comparison also holds for shorter content: a two-byte file "{}" is compared as it
        // is, does not match and stays whole.
        content.erase(0, 3);
    }
    // The JSON parser reads UTF-8 and accepts CR LF as white space; it does
    // not check the encoding itself, so a file that is not UTF-8 is refused here.
    Utf8ToUtf16(content);
    // Any kind of JSON value passes here; that the root is an object shows only when the caller
    // asks it for a member.
    return json::value::parse(utility::conversions::to_string_t(content));
}

// Settings come from three places, the later replacing the earlier: the defaults below, the line
// that ran the file, the file's "Common Options". With "-e true" on the line and "exit-on-error":
// false in the file, the default is not applied, the file then stores false, and the batch goes on
// after a failing line.
void ExecuteBatchFile(const std::wstring& fileName, ExecutionContext& context, Command& command)
{
    if (!context.StandingOutputMode()) {
        context.SetStandingOutputMode(OutputModeValue::Human);
    }
    // From here on exit-on-error has a standing value, which the loop below relies on when it
    // dereferences it without a check.
    if (!context.StandingExitOnError()) {
        context.SetStandingExitOnError(false);
    }
    if (!context.StandingLogLevel()) {
        context.SetStandingLogLevel(DefaultLogLevel);
    }

    // Must stay alive as long as repository is used, which refers into it. A missing login or
    // command member makes at() throw, before anything connects.
    const json::value root = LoadJsonFile(fileName);
    const json::value& repository = root.at(U("Metadata Repository"));
    const json::array commands = root.at(U("Commands")).as_array();

    LoginArguments login;
    // The one login member that must be there; the others keep the values LoginArguments starts
    // with when the file lacks them.
    login.Dsn = FromJsonString(repository.at(U("meta-dsn")).as_string());
    if (repository.has_field(U("meta-user-name"))) {
        login.UserName = FromJsonString(repository.at(U("meta-user-name")).as_string());
    }
    if (repository.has_field(U("meta-password"))) {
        login.Password = FromJsonString(repository.at(U("meta-password")).as_string());
    }
    if (repository.has_field(U("meta-database"))) {
        login.Database = FromJsonString(repository.at(U("meta-database")).as_string());
    }
    if (repository.has_field(U("meta-dsn-arch"))) {
        // The member has to be a text such as "32", since as_string throws on a number. A text
        // that names no known architecture leaves login.Architecture unchanged.
        const auto architecture = TryParseArchitecture(FromJsonString(repository.at(U("meta-dsn-arch")).as_string()));
        if (architecture) {
            login.Architecture = static_cast<std::int32_t>(*architecture);
        }
    }

    if (root.has_field(U("Common Options"))) {
        const json::value& common = root.at(U("Common Options"));
        if (common.has_field(U("output-mode"))) {
            const std::string text = utility::conversions::to_utf8string(common.at(U("output-mode")).as_string());
            // A text that names no output mode selects Human, even if the command line had chosen
            // another mode.
            context.SetStandingOutputMode(OutputModeFromText(text).value_or(OutputModeValue::Human));
        }
        if (common.has_field(U("log-level"))) {
            // The cast wraps negative numbers: -1 becomes 4294967295.
            const auto level = static_cast<std::uint32_t>(common.at(U("log-level")).as_number().to_int32());
            context.SetStandingLogLevel(level);
        }
        if (common.has_field(U("exit-on-error"))) {
            context.SetStandingExitOnError(common.at(U("exit-on-error")).as_bool());
        }
    }
    // So far the file's level was only stored; the log itself changes here, in time for the
    // connection.
    if (context.StandingLogLevel()) {
        SetLogLevel(*context.StandingLogLevel());
    }

    // Outside the try below: an exception from connecting ends the batch whatever exit-on-error
    // says.
    context.Connect(login);

    for (const json::value& element : commands) {
        // Cancelling takes effect between lines and, being outside the try, ends the batch even
        // when exit-on-error is false.
        if (context.CancelFlag().load()) {
            throw std::runtime_error(OperationCancelledText);
        }
        // An element that is not a text throws here, outside the try, and ends the batch after the
        // lines before it have already run.
        const std::wstring line = FromJsonString(element.as_string());
        if (line.empty()) {
            continue;
        }
        // Splitting is inside the try as well, so an exception from it counts as a failure of that
        // line alone.
        try {
            context.Run(SplitCommandLine(line));
        } catch (const std::exception& error) {
            KEL_LOG(fatal) << "Caught an exception: " << error.what();
            {
                // The block ends the output batch before the throw below can leave the loop.
                FlushOutputBatch batch(command.GetOutput().CreateBatch());
                batch->Failure(WideFromExceptionText(error.what()));
            }
            if (*context.StandingExitOnError()) {
                throw std::runtime_error(
                    "An exception occurred during batch processing; exit-on-error is enabled. Exiting the "
                    "application.");
            }
        }
    }
}

void WriteExampleBatchFile(const std::wstring& fileName)
{
    const fs::path filePath = ToPath(fileName);
    std::error_code error;
    const fs::file_status status = fs::status(filePath, error);
    // A missing file is the ordinary case and may come with an error code, so the code counts only
    // for other results. An existing regular file is accepted and overwritten.
    if (status.type() != fs::file_type::not_found) {
        if (error) {
            throw fs::filesystem_error("status", filePath, error);
        }
        if (!fs::is_regular_file(status)) {
            throw std::runtime_error("A non-file object already exists in the file system named " + Quoted(fileName));
        }
    }

    // Members are kept sorted by name so the file reads the same whatever the
    // order they were added in.
    constexpr bool keepOrder = false;
    json::value repository = json::value::object(keepOrder);
    repository[U("meta-database")] = json::value::string(U("database"));
    repository[U("meta-dsn")] = json::value::string(U("AnOdbcDsn"));
    // A text, not a number, because ExecuteBatchFile reads it with as_string; the log level below
    // is a number for the like reason.
    repository[U("meta-dsn-arch")] = json::value::string(U("32"));
    repository[U("meta-password")] = json::value::string(U("password"));
    repository[U("meta-user-name")] = json::value::string(U("user-name"));

    json::value common = json::value::object(keepOrder);
    common[U("exit-on-error")] = json::value::boolean(true);
    common[U("log-level")] = json::value::number(4);
    common[U("output-mode")] = json::value::string(U("json"));

    // Sample lines for the user to replace. The quotes inside the second one are escaped by
    // serialize and restored by the parser, so SplitCommandLine gets them back.
    std::vector<json::value> commands{
        json::value::string(U("ext-prop-definition list-all")),
        json::value::string(ToJsonString(L"ext-prop-defintion add --name \"a file name with spaces.json\"")),
        json::value::string(U("dtm add ...")),
        json::value::string(U("ext-prop-value list-all --name load_order_header")),
        json::value::string(U("...etc")),
    };

    json::value root = json::value::object(keepOrder);
    root[U("Metadata Repository")] = repository;
    root[U("Common Options")] = common;
    root[U("Commands")] = json::value::array(commands);

    // Opening empties an existing file, so a later write error does not bring its old content
    // back. Binary mode keeps the "\r\n" below as written on platforms that translate line ends.
    std::ofstream stream(filePath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream) {
        throw std::runtime_error("Unable to open the file " + Quoted(fileName));
    }
    stream << utility::conversions::to_utf8string(root.serialize()) << "\r\n";
    // Flushed before the check: buffered bytes may fail only when they are written out, for
    // instance on a full disk, and the destructor would not report that.
    stream.flush();
    if (!stream) {
        throw std::runtime_error("Suffered a write error writing to " + Quoted(fileName));
    }
}

}  // namespace Orvalin::KelCli
