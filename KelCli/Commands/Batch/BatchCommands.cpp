/*
 * Executes and generates batch files for commands built from a CommandRow. The execute command
 * puts its own settings into the shared ExecutionContext and calls ExecuteBatchFile, which enters
 * the file in a process-wide list of running files, reads the login and options, connects, and
 * then draws command lines one at a time from BatchFileLines. A failing line is reported and,
 * unless exit-on-error stands, the context may reconnect before the next one. Settings must be
 * applied before connecting, and the entry in the list must last until the final line has run.
 */
#include "KelCli/Commands/Batch/BatchCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/Batch/BatchFileLines.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"

namespace json = web::json;

namespace Orvalin::KelCli {

namespace {

// A JSON string may hold "\u0000", which nothing beyond could take whole.
std::wstring WithoutNul(std::wstring text, const std::string& valueName)
{
    RefuseNulCharacter(text, valueName);
    return text;
}

utility::string_t ToJsonString(const std::wstring& text)
{
    return utility::conversions::to_string_t(Utf16ToUtf8(text));
}

// The batch files this process is running, known by their file (device and
// file number) whatever name reached them. A file that runs itself, directly
// or through another, would otherwise nest until the stack gives out.
class RunningBatchFile {
public:
    // Enters the file or throws if it is already there. When a.json runs b.json and that runs
    // a.json again, the third construction throws; the loop working through b.json catches it and
    // reports it as a failed line.
    explicit RunningBatchFile(const std::wstring& fileName)
    {
        struct stat status {};
        // A file that cannot be looked at is reported by its load.
        if (::stat(PathFromText(fileName).c_str(), &status) != 0) {
            // m_file stays empty, which tells the destructor that there is no entry to remove.
            return;
        }
        // stat follows links, so "a.json", "./a.json" and a symbolic or hard link to it give the
        // same pair.
        m_file = {status.st_dev, status.st_ino};
        // Held over both the search and the insertion; otherwise two threads could each find the
        // file absent and both enter it.
        std::lock_guard lock(Mutex());
        auto& running = Files();
        if (std::find(running.begin(), running.end(), *m_file) != running.end()) {
            m_file.reset();
            // The destructor does not run for an object whose constructor throws, so the entry of
            // the run already under way stays in the list.
            throw std::runtime_error("The batch file " + QuotedForMessage(fileName) +
                                     " is already running; a batch file cannot run itself");
        }
        running.push_back(*m_file);
    }
    // Also runs when an exception ends the batch, so the same file can be executed again later in
    // this process.
    ~RunningBatchFile()
    {
        if (!m_file) {
            return;
        }
        std::lock_guard lock(Mutex());
        auto& running = Files();
        // The search finds the entry: a file is entered once at most, and only the object that
        // entered it removes it. Erasing at end() would be undefined behaviour.
        running.erase(std::find(running.begin(), running.end(), *m_file));
    }
    // A copy would remove the same entry a second time.
    RunningBatchFile(const RunningBatchFile&) = delete;
    RunningBatchFile& operator=(const RunningBatchFile&) = delete;

private:
    using FileId = std::pair<dev_t, ino_t>;
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    // To be used only while Mutex() is locked; the reference returned carries no protection of its
    // own.
    static std::vector<FileId>& Files()
    {
        static std::vector<FileId> files;
        return files;
    }
    std::optional<FileId> m_file;
};

// The member of the batch file named like the option.
utility::string_t Member(OptionId id)
{
    // The reader looks its members up by LongName as well, so a renamed option changes the sample
    // file and the reader together.
    return utility::conversions::to_string_t(std::string(LongName(id)));
}

}  // namespace

// ------------------------------------------------------------------- execute

BatchExecuteCommand::BatchExecuteCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, "The name of an existing batch command file");
    // Outside single-command mode the common arguments already carry it.
    if (context.Mode() == ExecutionMode::SingleCommand) {
        Options().Add<OptionId::ExitOnError>(m_exitOnError);
    }
}

RunResult BatchExecuteCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to execute the batch command file [" << ToLogText(m_fileName) << "]";
    {
        RunningCommandScope scope(Context(), *this);
        // Set before the file is read, so that batch execute commands constructed for its lines do
        // not add a second exit-on-error option.
        Context().SetMode(ExecutionMode::Batch);
        // Applied before ExecuteBatchFile, which applies the file's common options later and over
        // these.
        Context().ApplySettings(SessionSettingsGiven(), SettingsUse::Standing);
        ExecuteBatchFile(m_fileName, Context(), *this);
    }
    // Reached also after failed lines if exit-on-error was false: "Finished" does not mean that
    // every line succeeded.
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->Success({L"Finished executing the file \"" + m_fileName + L"\""});
    KEL_LOG(info) << "Executing the batch command file succeeded";
    return RunResult::Handled;
}

// ------------------------------------------------------------- generate-file

BatchGenerateFileCommand::BatchGenerateFileCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, "The name of the file to write empty batch command data into");
}

RunResult BatchGenerateFileCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to generate an empty batch command file";
    // An exception from writing leaves Run here, so no success is reported for it.
    WriteExampleBatchFile(m_fileName);
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->Success({L"Created the file \"" + m_fileName + L"\""});
    KEL_LOG(info) << "Generating an empty batch command file succeeded";
    return RunResult::Handled;
}

// ---------------------------------------------------------------- the file

void ExecuteBatchFile(const std::wstring& fileName, ExecutionContext& context, Command& command)
{
    // Needs its name: an unnamed temporary would be destroyed at the end of this statement and the
    // file would no longer count as running. It comes first so that a nested run of the same file
    // is refused before its settings or login are touched.
    const RunningBatchFile running(fileName);
    // The loop below dereferences StandingExitOnError without a check, so a value for it has to
    // stand before the first line can fail.
    context.ApplySettings({OutputModeValue::Human, DefaultLogLevel, false}, SettingsUse::StandingDefaults);

    const std::string subject = "the batch file " + QuotedForMessage(fileName);
    // Declared before the places taken from its document and therefore destroyed after them. It
    // keeps the address of the cancel flag, which belongs to the context and not to this function.
    BatchFileLines file(ReadJsonFileText(fileName, context.CancelFlag()), subject, &context.CancelFlag());
    const JsonPlace root = JsonPlace::Document(file.Document(), subject);
    const JsonPlace repository = root.Member(BatchLoginMember);
    // Asked now, so that a file without its lines fails before it connects.
    file.CheckLines();

    LoginArguments login;
    // The option gives the name shown in the message, so a refused character is reported with the
    // member that holds it.
    const auto memberText = [](const JsonPlace& member, OptionId id) {
        return WithoutNul(member.Text(), "\"" + std::string(LongName(id)) + "\" in the batch file");
    };
    login.Dsn = memberText(repository.Member(LongName(OptionId::MetaDsn)), OptionId::MetaDsn);
    // The optional texts, each with the login field it fills. A file without "meta-database", for
    // example, leaves login.Database as LoginArguments set it up.
    const std::pair<OptionId, std::wstring*> texts[] = {{OptionId::MetaUserName, &login.UserName},
                                                        {OptionId::MetaPassword, &login.Password},
                                                        {OptionId::MetaDatabase, &login.Database}};
    for (const auto& [id, target] : texts) {
        if (const auto member = repository.OptionalMember(LongName(id))) {
            *target = memberText(*member, id);
        }
    }
    if (const auto member = repository.OptionalMember(LongName(OptionId::MetaDsnArch))) {
        const auto architecture = TryParseArchitecture(memberText(*member, OptionId::MetaDsnArch));
        // A text that names no known architecture is passed over, and login keeps its own value.
        if (architecture) {
            login.Architecture = static_cast<std::int32_t>(*architecture);
        }
    }

    // The file's common options replace those of the line that ran it.
    GlobalOptions settings;
    // Only members present in the file set a field; the others stay as GlobalOptions starts them.
    if (const auto common = root.OptionalMember(BatchCommonOptionsMember)) {
        if (const auto mode = common->OptionalMember(LongName(OptionId::OutputMode))) {
            // A text that names no output mode selects Human instead of failing the file.
            settings.OutputMode = OutputModeFromText(Utf16ToUtf8(mode->Text())).value_or(OutputModeValue::Human);
        }
        if (const auto level = common->OptionalMember(LongName(OptionId::LogLevel))) {
            // A negative number reads as a large one, so it is clamped to 5.
            settings.LogLevel = static_cast<std::uint32_t>(level->Int32());
        }
        if (const auto exitOnError = common->OptionalMember(LongName(OptionId::ExitOnError))) {
            settings.ExitOnError = exitOnError->Boolean();
        }
    }
    // Before Connect, so that the connection is already made under the file's settings.
    context.ApplySettings(settings, SettingsUse::Standing);

    // Outside the try below: an exception from here ends the batch even when exit-on-error is
    // false.
    context.Connect(login);

    // An empty optional ends the loop, whereas an empty text is only skipped. An exception from
    // Next is not caught here and ends the batch, with the earlier lines already run.
    while (const std::optional<std::wstring> line = file.Next()) {
        // Outside the try, so cancelling is not taken for a failed line that the batch could pass
        // over.
        if (context.CancelFlag().load()) {
            throw std::runtime_error(OperationCancelledText);
        }
        const std::wstring& text = *line;
        if (text.empty()) {
            continue;
        }
        try {
            // Both the check for NUL and the splitting are inside the try: a line they refuse is
            // reported like one whose command failed, and the next line still gets its turn if
            // exit-on-error is false.
            context.Run(SplitCommandLine(WithoutNul(text, "a command line of the batch file")));
        } catch (const std::exception& error) {
            KEL_LOG(fatal) << "Caught an exception: " << error.what();
            {
                // The block ends the output batch before the code below throws or reconnects.
                FlushOutputBatch batch(command.GetOutput().CreateBatch());
                batch->Failure(WideFromExceptionText(error.what()));
            }
            // Comes before the reconnection, so a batch that is about to end does not try to
            // connect again.
            if (*context.StandingExitOnError()) {
                throw std::runtime_error(
                    "An exception occurred during batch processing; exit-on-error is enabled. Exiting the "
                    "application.");
            }
            // A lost connection would fail every line after this one.
            context.ReconnectIfLost(error);
        }
    }
}

void WriteExampleBatchFile(const std::wstring& fileName)
{
    // Members are kept sorted by name so the file reads the same whatever the
    // order they were added in.
    constexpr bool keepOrder = false;
    json::value repository = json::value::object(keepOrder);
    repository[Member(OptionId::MetaDatabase)] = json::value::string(U("database"));
    repository[Member(OptionId::MetaDsn)] = json::value::string(U("AnOdbcDsn"));
    // A text, because ExecuteBatchFile reads this member with Text(); the log level below is a
    // number, as it is read with Int32().
    repository[Member(OptionId::MetaDsnArch)] = json::value::string(U("32"));
    repository[Member(OptionId::MetaPassword)] = json::value::string(U("password"));
    repository[Member(OptionId::MetaUserName)] = json::value::string(U("user-name"));

    json::value common = json::value::object(keepOrder);
    common[Member(OptionId::ExitOnError)] = json::value::boolean(true);
    common[Member(OptionId::LogLevel)] = json::value::number(4);
    common[Member(OptionId::OutputMode)] = json::value::string(U("json"));

    // Sample lines for the user to replace; the second shows how an argument with spaces is quoted
    // within a command line.
    std::vector<json::value> commands{
        json::value::string(U("ext-prop-definition list-all")),
        json::value::string(ToJsonString(L"ext-prop-defintion add --name \"a file name with spaces.json\"")),
        json::value::string(U("dtm add ...")),
        json::value::string(U("ext-prop-value list-all --name load_order_header")),
        json::value::string(U("...etc")),
    };

    json::value root = json::value::object(keepOrder);
    // These names are spelled out here, while ExecuteBatchFile finds the login and the options
    // through BatchLoginMember and BatchCommonOptionsMember: a change on one side needs the same
    // change on the other.
    root[U("Metadata Repository")] = repository;
    root[U("Common Options")] = common;
    root[U("Commands")] = json::value::array(commands);
    WriteJsonFile(fileName, root);
}

}  // namespace Orvalin::KelCli
