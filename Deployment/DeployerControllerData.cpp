// The two passes over the application data: the first settles every
// tablespace, partition, connection, job, scheduler and target the
// statements name; the second executes the statements.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentRegex.h"
#include "Deployment/IDeployerView.h"
#include "Deployment/StatementTokens.h"
#include "Deployment/Xml/XapText.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlSchedulerStatus.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetDatabaseTypes.h"

namespace Orvalin::Deployment {

namespace {

const CString TableSpaceToken = L"_VQ&TABLESPACE_";
const CString TablePartitionToken = L"_VQ&TABLEPARTITION_";
const CString ConnectionToken = L"_VQ&CONNECTION_";
const CString ConnectionReferenceToken = L"_VQ&SUB_C_";
const CString TableReferenceToken = L"_VQ&SUB_T_";
const CString JobNameToken = L"_VQ&JOBNAME#";
const CString SchedulerNameToken = L"_VQ&SCHEDULERNAME_";
const CString TargetToken = L"_VQ&TGT_";

// A partition token is looked for from this position of the statement on.
constexpr std::size_t PartitionSearchStart = 22;

// Where a statement holds "_VQ&", what every token begins with, found by its
// rare "&": statements are full of underscores, and most hold the marker
// alone. A token is in the statement only where one of these begins.
class TokenPlaces {
public:
    explicit TokenPlaces(const CString& statement) : m_statement(statement)
    {
        for (std::size_t at = statement.find(L'&', 3); at != CString::npos; at = statement.find(L'&', at + 1))
            if (statement.compare(at - 3, 3, L"_VQ") == 0)
                m_places.push_back(at - 3);
    }

    bool Holds(const CString& token) const
    {
        return std::any_of(m_places.begin(), m_places.end(),
                           [&](std::size_t at) { return m_statement.compare(at, token.size(), token) == 0; });
    }

    // The first place of the token, as the statement's own search finds it.
    std::size_t Find(const CString& token) const { return Holds(token) ? m_statement.find(token) : CString::npos; }

private:
    const CString& m_statement;
    std::vector<std::size_t> m_places;
};

// The line feeds of a block of the data file, counted in runs of a fixed
// length that the compiler widens.
std::size_t CountLineFeeds(std::wstring_view text)
{
    constexpr std::size_t Run = 64;
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + Run <= text.size(); at += Run) {
        unsigned inRun = 0;
        for (std::size_t k = 0; k < Run; ++k)
            inRun += static_cast<unsigned>(text[at + k] == L'\n');
        count += inRun;
    }
    return count +
           static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), L'\n'));
}

std::int64_t ElapsedMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

bool IsGenericSchedulerName(const CString& name)
{
    return name == L"WIN" || name == L"WANY" || name == L"UNIX" || name == L"UANY";
}

// Runs a step that matches patterns: a pattern failure is written to the
// logger whatever the trace flag, and ends the run with code 8 and the
// failure's head followed by the pattern library's message.
void RunPatternStep(ILogger* logger, const wchar_t* failureHead, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::runtime_error& error) {
        if (IsCancellation(error))
            throw;
        const CString text = failureHead + Utf8ToUtf16(error.what());
        if (logger)
            logger->Log(text);
        throw DeploymentError(DeploymentError::InvalidImportData, text);
    }
}

}  // namespace

// ------------------------------------------------------------ reading the data

FileApplicationData::FileApplicationData(ApplicationTextFile& file) : m_file(file), m_name(file.Path()) {}

void FileApplicationData::Start(CString& buffer)
{
    buffer.clear();
    m_carry.clear();
    m_ended = false;
    m_lineFeeds = 0;
    RewindFile(m_file);
    std::string first(FileBlockBytes, '\0');
    first.resize(m_file.Read(first.data(), FileBlockBytes));
    m_unicode = IsUnicodeText(std::string_view(first).substr(0, std::min(first.size(), UnicodeTestBytes)));
    m_carry = std::move(first);
    if (m_carry.empty()) {
        m_ended = true;
        return;
    }
    // The first block decodes as any other.
    std::string block;
    block.swap(m_carry);
    std::size_t whole = block.size() & ~std::size_t{1};
    if (whole >= 2) {
        const unsigned unit = static_cast<unsigned char>(block[whole - 2]) |
                              (static_cast<unsigned>(static_cast<unsigned char>(block[whole - 1])) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF)
            whole -= 2;
    }
    m_carry = block.substr(whole);
    AppendDecoded(buffer, std::string_view(block).substr(0, whole));
}

void FileApplicationData::AppendDecoded(CString& buffer, std::string_view bytes)
{
    const std::size_t from = buffer.size();
    AppendUtf16LeText(buffer, bytes);
    // A file that fails the Unicode test is refused as a whole, not for
    // what its bytes make as UTF-16.
    if (!m_unicode)
        return;
    const std::wstring_view added = std::wstring_view(buffer).substr(from);
    RequireConvertibleText(added, m_name, m_lineFeeds + 1);
    RefuseNulInFileText(added, m_name, m_lineFeeds + 1);
    m_lineFeeds += CountLineFeeds(added);
}

bool FileApplicationData::More(CString& buffer)
{
    if (m_ended)
        return false;
    std::string block = m_carry;
    const std::size_t kept = block.size();
    block.resize(kept + FileBlockBytes);
    const std::size_t read = m_file.Read(block.data() + kept, FileBlockBytes);
    block.resize(kept + read);
    if (read == 0) {
        m_ended = true;
        m_carry.clear();
        // A lone byte at the very end is half a character: the file is cut
        // short (a file that fails the Unicode test is refused as a whole).
        const bool halfUnit = block.size() % 2 != 0;
        if (halfUnit)
            block.pop_back();
        if (!block.empty())
            AppendDecoded(buffer, block);
        if (halfUnit && m_unicode)
            throw TextConversionError(m_name, m_lineFeeds + 1);
        return !block.empty();
    }
    std::size_t whole = block.size() & ~std::size_t{1};
    if (whole >= 2) {
        const unsigned unit = static_cast<unsigned char>(block[whole - 2]) |
                              (static_cast<unsigned>(static_cast<unsigned char>(block[whole - 1])) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF)
            whole -= 2;
    }
    m_carry = block.substr(whole);
    AppendDecoded(buffer, std::string_view(block).substr(0, whole));
    return true;
}

void StatementCutter::Start()
{
    m_data.Start(m_buffer);
    m_start = 0;
    m_more = true;
    m_ahead.clear();
}

bool StatementCutter::ReadMore()
{
    if (!m_more)
        return false;
    // The text cut out so far goes only now: dropped statement by statement
    // it would move the rest of the buffer once for each of them.
    m_buffer.erase(0, m_start);
    m_start = 0;
    m_more = m_data.More(m_buffer);
    if (m_onRead)
        m_onRead();
    return m_more;
}

bool StatementCutter::Next(CString& statement)
{
    if (m_ahead.empty())
        return Cut(statement);
    statement = std::move(m_ahead.front());
    m_ahead.pop_front();
    return true;
}

bool StatementCutter::Peek(std::size_t ahead, CString& statement)
{
    while (m_ahead.size() <= ahead) {
        CString next;
        if (!Cut(next))
            return false;
        m_ahead.push_back(std::move(next));
    }
    statement = m_ahead[ahead];
    return true;
}

bool StatementCutter::Cut(CString& statement)
{
    const std::wstring_view marker = StatementMarker;
    // Where the search for the next marker goes on after a read, from the
    // start of what is not cut out yet.
    std::size_t searchFrom = 0;
    for (;;) {
        std::wstring_view rest = std::wstring_view(m_buffer).substr(m_start);
        const std::size_t first = rest.find(marker);
        if (first == std::wstring_view::npos) {
            // Keep what may be the beginning of a marker cut by the read.
            m_start += rest.size() - std::min(rest.size(), StatementMarkerLength - 1);
            searchFrom = 0;
            if (ReadMore())
                continue;
            if (std::wstring_view(m_buffer).substr(m_start).find(marker) != std::wstring_view::npos)
                continue;
            m_buffer.clear();
            m_start = 0;
            return false;
        }
        if (first > 0) {
            m_start += first;
            rest.remove_prefix(first);
            searchFrom = 0;
        }
        const std::size_t next = rest.find(marker, std::max<std::size_t>(searchFrom, 1));
        if (next != std::wstring_view::npos) {
            statement = TrimWhiteSpace(rest.substr(0, next));
            m_start += next;
            return true;
        }
        searchFrom = rest.size() >= StatementMarkerLength ? rest.size() - (StatementMarkerLength - 1) : 1;
        if (ReadMore())
            continue;
        rest = std::wstring_view(m_buffer).substr(m_start);
        if (rest.find(marker, 1) != std::wstring_view::npos)
            continue;
        statement = TrimWhiteSpace(rest);
        m_buffer.clear();
        m_start = 0;
        return true;
    }
}

// ------------------------------------------------------------ the first pass

void DeployerController::ParseApplicationStatement(const CString& statement, bool storageAvailable)
{
    const bool autoResolve = m_options.AutoResolveStorage.Value;
    const auto askStorage = [this](const CString& name, bool autoResolveStorage) {
        if (m_model->HasTableSpaceMapping(name))
            return;
        const NameAnswer answer = m_view->RequestTableSpace(name, autoResolveStorage);
        if (answer.Result == AnswerCode(PromptResult::Cancelled))
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("User cancelled prompt for tablespace dialog"));
        m_model->AddTableSpaceMapping(name, answer.Name);
    };

    const TokenPlaces tokens(statement);

    // Tablespaces (the copy the loop cuts only for a statement that has one).
    if (tokens.Holds(TableSpaceToken)) {
        CString rest = statement;
        for (std::size_t p = rest.find(TableSpaceToken); p != CString::npos; p = rest.find(TableSpaceToken)) {
            CheckCancelled();
            const std::size_t quote = rest.find(L'\'', p);
            if (quote != CString::npos) {
                Trace(L"Processing a _VQ&TABLESPACE_ token");
                const std::size_t nameStart = std::min(p + TableSpaceToken.size(), quote);
                const CString name = rest.substr(nameStart, quote - nameStart);
                if (!name.empty() || (storageAvailable && !autoResolve))
                    askStorage(name, autoResolve);
            }
            rest.erase(0, p + 12);
            Progress(L"Parsing _VQ&TABLESPACE_ tokens");
        }
    }

    // Table partitions.
    if (statement.size() > PartitionSearchStart && tokens.Holds(TablePartitionToken)) {
        for (std::size_t p = statement.find(TablePartitionToken, PartitionSearchStart); p != CString::npos;
             p = statement.find(TablePartitionToken, p + PartitionSearchStart)) {
            CheckCancelled();
            const std::size_t nameStart = p + TablePartitionToken.size();
            const std::size_t hash = statement.find(L'#', nameStart);
            if (hash != CString::npos) {
                Trace(L"Processing a _VQ&TABLEPARTITION_ token");
                const CString name = statement.substr(nameStart, hash - nameStart);
                if (!name.empty())
                    askStorage(name, autoResolve);
            }
            Progress(L"Parsing _VQ&TABLEPARTITION_ tokens");
        }
    }

    // The application's connection record.
    if (const std::size_t p = tokens.Find(ConnectionToken); p != CString::npos) {
        Trace(L"Processing a _VQ&CONNECTION_ token");
        ResolveApplicationConnection(statement, p);
        Progress(L"Parsing _VQ&CONNECTION_ tokens");
    }

    // Connection references.
    if (const std::size_t p = tokens.Find(ConnectionReferenceToken); p != CString::npos) {
        CheckCancelled();
        Trace(L"Processing a _VQ&SUB_C_ token");
        const auto resolve = [this](int key) {
            int newKey = 0;
            if (key > 0 && !m_model->FindNewKey(key, &newKey))
                AppResolveConnection(key);
        };
        const std::size_t argument = p + ConnectionReferenceToken.size();
        const std::size_t comma = statement.find(L',', argument);
        resolve(
            LeadingTokenNumber(statement.substr(argument, comma == CString::npos ? CString::npos : comma - argument)));
        if (comma != CString::npos) {
            if (const std::size_t second = statement.find(ConnectionReferenceToken, comma); second != CString::npos) {
                const std::size_t secondArgument = second + ConnectionReferenceToken.size();
                const std::size_t close = statement.find(L')', secondArgument);
                resolve(LeadingTokenNumber(
                    statement.substr(secondArgument, close == CString::npos ? CString::npos : close - secondArgument)));
            }
        }
        Progress(L"Parsing _VQ&SUB_C_ tokens");
    }

    // The table of an index.
    if (const std::size_t p = tokens.Find(TableReferenceToken); p != CString::npos) {
        CheckCancelled();
        Trace(L"Processing a _VQ&SUB_T_ token");
        if (ContainsIgnoreAsciiCase(std::wstring_view(statement).substr(0, p), L"vq_index_header")) {
            const std::size_t argument = p + TableReferenceToken.size();
            const std::size_t comma = statement.find(L',', argument);
            const int tableKey = LeadingTokenNumber(
                statement.substr(argument, comma == CString::npos ? CString::npos : comma - argument));
            if (!m_model->HasApplicationObjectKey(tableKey))
                m_view->DeploymentInformation(
                    {L"An index being imported is associated with a table object which cannot be resolved.\n"
                     L"This index will become an orphan and the destination metadata will require repair.\n"
                     L"Run a metadata validate after the load or cancel the load now."});
        }
        Progress(L"Parsing _VQ&SUB_T_ tokens");
    }

    // Job names.
    if (const std::size_t p = tokens.Find(JobNameToken); p != CString::npos) {
        CheckCancelled();
        Trace(L"Processing a _VQ&JOBNAME# token");
        const std::size_t nameStart = p + JobNameToken.size();
        if (const std::size_t hash = statement.find(L'#', nameStart); hash != CString::npos)
            m_model->AddJob(0, statement.substr(nameStart, hash - nameStart));
        Progress(L"Parsing _VQ&JOBNAME# tokens");
    }

    // Schedulers.
    if (tokens.Holds(SchedulerNameToken)) {
        CheckCancelled();
        Trace(L"Processing a _VQ&SCHEDULERNAME_ token");
        RunPatternStep(m_logger, L"Error while trying to resolve schedulers\n", [&] {
            static const Regex jobPattern(L"'_VQ&JOBNAME#(.+?)#'");
            static const Regex schedulerPattern(L"_VQ&SCHEDULERNAME_#(.+?)#");
            const auto job = jobPattern.Search(statement);
            const CString jobName = job ? job->Str(1) : CString();
            if (const auto scheduler = schedulerPattern.Search(statement)) {
                const CString name = scheduler->Str(1);
                bool ask = m_options.ChooseSchedulerForEachJob.Value;
                if (!ask && !m_model->HasSchedulerMapping(name)) {
                    if (!m_options.MapScheduler.Value) {
                        ask = true;
                    } else {
                        std::vector<SchedulerStatus> schedulers;
                        const bool listed = m_dataAccess->GetSchedulerStatus(schedulers);
                        const bool known =
                            listed && std::any_of(schedulers.begin(), schedulers.end(), [&name](const auto& s) {
                                return EqualsIgnoreAsciiCase(s.name, name);
                            });
                        if (known || IsGenericSchedulerName(name))
                            m_model->AddSchedulerMapping(name, name);
                        else
                            ask = true;
                    }
                }
                if (ask) {
                    CheckCancelled();
                    ChooseScheduler(jobName, name);
                }
            }
        });
        Progress(L"Parsing _VQ&SCHEDULERNAME_ tokens");
    }

    // Targets.
    if (tokens.Holds(TargetToken)) {
        Trace(L"Processing a _VQ&TGT_ token");
        RunPatternStep(m_logger, L"Error while trying to resolve targets\n", [&] {
            static const Regex targetPattern(L"_VQ&TGT_([0-9]+)_([0-9]+)");
            for (auto match = targetPattern.Search(statement); match;
                 match =
                     targetPattern.Search(statement, match->Position() + std::max<std::size_t>(match->Length(), 1))) {
                CheckCancelled();
                const int targetKey = LeadingTokenNumber(match->Str(1));
                const int objectKey = LeadingTokenNumber(match->Str(2));
                if (targetKey == 0) {
                    Trace(L"Ignoring this token because it uses target key [0]");
                } else if (!m_model->HasTargetKeyMapping(targetKey)) {
                    Trace(L"This is the first time the target key [" + std::to_wstring(targetKey) +
                          L"] has been seen by this parse. Creating state for it.");
                    ResolveTarget(targetKey, objectKey);
                }
            }
        });
        Progress(L"Parsing _VQ&TGT_ tokens");
    }

    // Source-mapping names.
    if (m_rekeyer && m_rekeyer->ParseLineAndStore(statement) == 1)
        throw DeploymentError(DeploymentError::ImportCancelled,
                              std::string("User cancelled the resolve duplicate name dialog"));
}

bool DeployerController::DataWarehouseHasFileGroups()
{
    // Neither outcome stops the run, but the trace must say which one it
    // was: a connection that cannot be reached looks like one without file
    // groups otherwise.
    structVqlConnection connection;
    if (!m_dataAccess->GetConnectionInfo(connection, structVqlObject())) {
        Trace(L"The data warehouse connection could not be read: " + m_dataAccess->GetLastErrorText());
        return false;
    }
    const CString named = L"The data warehouse connection '" + connection.name + L"'";
    int count = 0;
    std::vector<CString> groups;
    if (!m_dataAccess->ListTargetStorage(connection.objKey, TargetAccess::TargetDatabaseType::SqlServer, false,
                                         CString(), count, groups)) {
        Trace(named + L" gave no list of its database's file groups: " + m_dataAccess->GetLastErrorText());
        return false;
    }
    if (groups.empty()) {
        Trace(named + L" has no file group other than PRIMARY");
        return false;
    }
    CString list;
    for (const CString& group : groups)
        list += (list.empty() ? L"" : L", ") + group;
    Trace(named + L" has the file groups " + list);
    return true;
}

void DeployerController::ParseApplicationData(ApplicationDataReader& data)
{
    m_model->ClearJobs();
    bool storageAvailable = m_dataAccess->HasUserFileGroups();
    if (m_dataAccess->IsSqlServer()) {
        Progress(L"Retrieving meta connection's DB storage info");
        if (DataWarehouseHasFileGroups())
            storageAvailable = true;
    }
    Trace(L"Beginning application data file parsing");
    const auto start = std::chrono::steady_clock::now();
    StatementCutter cutter(data, [this] { CheckCancelled(); });
    cutter.Start();
    CString statement;
    long long count = 0;
    for (;;) {
        CheckCancelled();
        if (!cutter.Next(statement))
            break;
        ParseApplicationStatement(statement, storageAvailable);
        Progress(L"Read " + std::to_wstring(++count) + L" lines from '" + data.Name() + L"' (first pass)");
    }
    Trace(LoopEndedText(L"Application data file parsing", ElapsedMilliseconds(start)));
}

// ------------------------------------------------------------ the execution pass

void DeployerController::ExecuteApplicationData(ApplicationDataReader& data, ExecuteContext& context)
{
    CheckCancelled();
    Trace(L"Beginning SQL execution main loop");
    const auto start = std::chrono::steady_clock::now();
    long long reads = 0;
    StatementCutter cutter(data, [this, &reads, &data] {
        CheckCancelled();
        Progress(L"Read " + std::to_wstring(++reads) + L" lines from '" + data.Name() + L"' (second pass)");
    });
    cutter.Start();
    // One read of the application's names answers the check before each new
    // object's insert, while nothing else changes the registry.
    m_registryNames.emplace(*m_dataAccess, NamesOf(m_model->GetApplicationObjects()));
    struct Forget {
        std::optional<ObjectNames>& names;
        ~Forget() { names.reset(); }
    } forget{m_registryNames};
    m_metaBatching = MetaBatchingAllowed();
    struct EndBatching {
        bool& batching;
        ~EndBatching() { batching = false; }
    } endBatching{m_metaBatching};
    // From here on the cancel is looked at between the units of the data
    // only (StatementUnitPlace): nothing below, the reading of the data
    // included, ends the run within one.
    struct HoldCancelInUnits {
        DeployerController& controller;
        explicit HoldCancelInUnits(DeployerController& c) : controller(c)
        {
            controller.m_unitsHoldCancel = true;
            if (controller.m_dataFile)
                controller.m_dataFile->SetCancelFlag(nullptr);
        }
        ~HoldCancelInUnits()
        {
            controller.m_unitsHoldCancel = false;
            controller.m_unitOpen = false;
            controller.m_unitPartlySent = false;
            controller.m_unitInBatch = false;
            controller.m_unitLabel = {};
            controller.m_unitMarked = false;
            controller.m_unitEnding = false;
            controller.m_unitMarkerKey.reset();
            controller.m_cutter = nullptr;
            controller.m_statementAhead = false;
            VqOdbc::KeepCallsFromCancel(false);
            if (controller.m_dataFile)
                controller.m_dataFile->SetCancelFlag(controller.m_cancelFlag);
        }
        HoldCancelInUnits(const HoldCancelInUnits&) = delete;
        HoldCancelInUnits& operator=(const HoldCancelInUnits&) = delete;
    } hold(*this);
    ReadUnitMarkers();
    m_cutter = &cutter;
    const CString postMarker = PostStatementMarker;
    CString piece;
    long long executed = 0;
    // The statement before opened the unit of this one.
    bool openedForNext = false;
    try {
        for (;;) {
            if (!cutter.Next(piece))
                break;
            const CString statement =
                piece.size() > StatementTextOffset ? piece.substr(StatementTextOffset) : CString();
            if (statement.compare(0, postMarker.size(), postMarker) == 0) {
                Trace(L"Collating a _VQ&POST_ token for later processing.");
                m_model->AddPostStatement(statement.substr(postMarker.size()));
            } else if (!TrimWhiteSpace(statement).empty()) {
                const UnitPlace place = StatementUnitPlace(statement);
                if (!openedForNext && (place != UnitPlace::Within || !m_unitOpen))
                    EndUnit();
                m_unitOpen = m_unitOpen || place != UnitPlace::Within;
                openedForNext = place == UnitPlace::OpensForNext;
                ExecuteSqlOnRdbms(statement, context);
                Progress(L"Executed " + std::to_wstring(++executed) + L" statements on the metadata repository");
            }
        }
        EndUnit();
    } catch (...) {
        // A cancel or an error ends the run after every statement before it,
        // as when each was sent at once; its own error is the one that counts.
        try {
            FlushMetaBatch();
        } catch (...) {
        }
        throw;
    }
    FlushMetaBatch();
    Trace(LoopEndedText(L"SQL execution main", ElapsedMilliseconds(start)));
}

void DeployerController::EndUnit()
{
    // What waits of a unit that has sent part of itself goes before the next
    // unit begins, still kept from the cancel, its marker's delete with it.
    QueueUnitMarkerDelete();
    if (m_unitPartlySent && m_unitInBatch) {
        m_unitEnding = true;
        FlushMetaBatch(false);
        m_unitEnding = false;
    }
    m_unitLabel = {};
    m_unitMarked = false;
    m_unitPartlySent = false;
    m_unitInBatch = false;
    VqOdbc::KeepCallsFromCancel(false);
    if (!m_cancelFlag->load(std::memory_order_relaxed)) {
        if (m_metaBatchSince.Overdue())
            FlushMetaBatch(false);
        return;
    }
    // The unit before is whole: what waits of it goes, and so do the lines
    // of its routine, which would otherwise wait for the next object.
    FlushMetaBatch();
    if (!m_options.NativeProcedureLoad.Value)
        SavePendingRoutineLines();
    throw std::runtime_error(OperationCancelledText);
}

void DeployerController::KeepUnitFromCancel()
{
    if (!m_unitsHoldCancel || m_unitPartlySent)
        return;
    // Told on the thread that cancels, while this one waits in the call: the
    // unit is named as it stands then.
    VqOdbc::KeepCallsFromCancel(true, [this] { m_view->WaitingBeforeCancel(HeldCancelNotice()); });
}

void DeployerController::NoteUnitPartlySent()
{
    if (!m_unitsHoldCancel || m_unitPartlySent)
        return;
    KeepUnitFromCancel();
    m_unitPartlySent = true;
}

CString DeployerController::LoopEndedText(const CString& name, std::int64_t elapsedMilliseconds)
{
    wchar_t milliseconds[8];
    std::swprintf(milliseconds, 8, L"%03d", static_cast<int>(elapsedMilliseconds % 1000));
    return name + L" loop ended. Elapsed time " + std::to_wstring(elapsedMilliseconds / 1000) + L"." + milliseconds +
           L" seconds.";
}

}  // namespace Orvalin::Deployment
