#pragma once
// A deployment engine with scripted surroundings: a view that records what
// the engine tells it and answers its questions as a test sets them, a data
// access over a small in-memory repository, a logger that keeps its lines
// and an object-type lookup of fixed names.
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/IDeployerView.h"
#include "Deployment/tests/unit/NullDeployerDataAccess.h"

namespace Orvalin::Deployment::Testing {

class ScriptedView : public IDeployerView {
public:
    // Everything the engine said, in order: "progress: ", "info: a | b",
    // "fatal: ", "summary starting", "summary finished", "deployment started",
    // "question: ".
    std::vector<std::wstring> events;
    std::vector<std::vector<CString>> information;
    std::optional<DeploymentSummary> summary;

    LoginCredentialsAnswer login{PromptResult::Accepted, L"MetaDsn", L"meta_user", L"secret", 1};
    DatabaseAnswer teradataDatabase{PromptResult::Accepted, L"", L""};
    DatabaseAnswer db2Database{PromptResult::Accepted, L"", L""};
    NameAnswer tns{AnswerCode(TestResult::Skip), L""};
    NameAnswer tdpid{AnswerCode(TestResult::Skip), L""};
    std::optional<std::int32_t> initialisationFailure;
    YesNoResult versionAnswer = YesNoResult::No;
    std::vector<CString> versionQuestions;
    std::vector<CString> tnsQuestions;
    std::vector<CString> tdpidQuestions;

    std::vector<std::wstring> Progress() const { return Starting(L"progress: "); }
    std::vector<std::wstring> Fatal() const { return Starting(L"fatal: "); }
    std::vector<std::wstring> Starting(const std::wstring& head) const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& event : events)
            if (event.rfind(head, 0) == 0)
                found.push_back(event.substr(head.size()));
        return found;
    }

    void SummaryStarting() override { events.push_back(L"summary starting"); }
    void SummaryFinished(const DeploymentSummary& finished) override
    {
        events.push_back(L"summary finished");
        summary = finished;
    }
    void DeploymentStarted() override { events.push_back(L"deployment started"); }
    void DeploymentFinished(const DeploymentCounts&) override { events.push_back(L"deployment finished"); }
    void FatalDeploymentError(const CString& text) override { events.push_back(L"fatal: " + text); }
    void DeploymentInformation(const std::vector<CString>& texts) override
    {
        information.push_back(texts);
        std::wstring joined;
        for (const CString& text : texts)
            joined += (joined.empty() ? L"" : L" | ") + text;
        events.push_back(L"info: " + joined);
    }
    void ProgressMessage(const CString& text) override { events.push_back(L"progress: " + text); }

    YesNoResult AskContinueVersionMismatch(const CString& question) override
    {
        versionQuestions.push_back(question);
        return versionAnswer;
    }
    YesNoResult AskContinueCheckedOut(const CString&) override { return YesNoResult::No; }
    YesNoResult AskContinueClearConnection(const CString&) override { return YesNoResult::No; }
    LoginCredentialsAnswer RequestLoginCredentials() override { return login; }
    DatabaseAnswer RequestTeradataDatabase() override { return teradataDatabase; }
    DatabaseAnswer RequestDb2Database() override { return db2Database; }
    NameAnswer RequestTableSpace(const CString&, bool) override { return {}; }
    NameAnswer RequestNewObjectName(const CString&) override { return {}; }
    SourceMappingNamesAnswer RequestSourceMappingNames(const NameInUse&, const NameInUse&) override { return {}; }
    RenameAnswer RequestDatabaseName(const CString&) override { return {}; }
    RenameAnswer RequestSchemaName(const CString&) override { return {}; }
    ConnectionDetailsAnswer RequestNewConnectionDetails(const std::vector<ConnectionTargetEntry>&, const CString&,
                                                        const CString&, const CString&) override
    {
        return {};
    }
    ChosenItemAnswer ChooseConfigSourceConnection(const std::vector<KeyAndName>&) override { return {}; }
    ChosenItemAnswer ChooseExistingConnection(const std::vector<KeyAndName>&) override { return {}; }
    TargetDetailsAnswer RequestNewTargetDetails(const TargetLineRecord&,
                                                const std::vector<ConnectionTargetEntry>&) override
    {
        return {};
    }
    ChosenItemAnswer ChooseExistingTarget(const std::vector<ConnectionTargetEntry>&) override { return {}; }
    NameAnswer ChooseExistingScheduler(const CString&, const CString&, const std::vector<SchedulerStatus>&) override
    {
        return {};
    }
    NameAnswer TestOracleTns(const CString& databaseId) override
    {
        tnsQuestions.push_back(databaseId);
        return tns;
    }
    NameAnswer TestTeradataTdpid(const CString& databaseId) override
    {
        tdpidQuestions.push_back(databaseId);
        return tdpid;
    }
    std::optional<std::int32_t> CommonInitialisation(const CString&) override { return initialisationFailure; }
};

// A repository of named objects, jobs and parameters.
class ScriptedDataAccess : public NullDeployerDataAccess {
public:
    struct Object {
        int key = 0;
        int type = 0;
        CString checkedOutBy;  // empty: not checked out
    };

    char kind = 'S';  // S, O, T, D
    int connectResult = 0;
    int secondConnectResult = 0;
    std::vector<std::wstring> connections;  // "dsn|user|password|architecture" per call
    bool repository = true;
    MetaVersionCheck version{true, 8006, 8610};
    std::optional<CString> versionText = CString(L"8.610");
    CString databaseId = L"dw_id";
    std::map<CString, Object, LessIgnoreAsciiCase> objects;
    std::map<CString, int, LessIgnoreAsciiCase> jobs;  // name -> key
    std::set<int> runningJobs;
    std::set<CString, LessIgnoreAsciiCase> parameters;
    std::map<CString, std::vector<CString>, LessIgnoreAsciiCase> jobsUsing;
    // short name -> the object that has it
    std::map<CString, CString, LessIgnoreAsciiCase> shortNames;
    std::vector<std::wstring> appRecords;
    int shortNameLookups = 0;
    std::vector<CString> statements;
    MetaSqlResult statementResult{true, L""};
    bool fileGroups = false;
    std::vector<SchedulerStatus> schedulers;
    // Whether the objects of many names come in one read.
    bool readsNameSets = false;
    // The names asked for one by one, in order.
    std::vector<CString> keyQuestions;

    int ConnectMetaRepository(const CString& dsn, const CString& user, const CString& password,
                              int architecture) override
    {
        connections.push_back(dsn + L"|" + user + L"|" + password + L"|" + std::to_wstring(architecture));
        return connectResult;
    }
    int ConnectSecondMetaRepository(const CString&, const CString&, const CString&, int) override
    {
        return secondConnectResult;
    }
    bool IsDb2() override { return kind == 'D'; }
    bool IsOracle() override { return kind == 'O'; }
    bool IsSqlServer() override { return kind == 'S'; }
    bool IsTeradata() override { return kind == 'T'; }
    int GetRdbmsType() override { return kind == 'D' ? 3 : kind == 'T' ? 4 : kind == 'O' ? 5 : 2; }
    bool HasUserFileGroups() override { return fileGroups; }
    bool GetSchedulerStatus(std::vector<SchedulerStatus>& listed) override
    {
        listed = schedulers;
        return true;
    }
    CString GetDataWarehouseDatabaseId() override { return databaseId; }
    bool ValidateMetaRepository() override { return repository; }
    std::optional<CString> GetMetaVersionText() override { return versionText; }
    MetaVersionCheck CheckMetaVersion() override { return version; }
    bool FindShortNameOwner(const CString& shortName, int, CString* tableName, int*) override
    {
        ++shortNameLookups;
        const auto found = shortNames.find(shortName);
        if (found == shortNames.end() || (tableName != nullptr && EqualsIgnoreAsciiCase(found->second, *tableName)))
            return false;
        if (tableName != nullptr)
            *tableName = found->second;
        return true;
    }
    bool JobExists(const CString& name) override { return jobs.count(name) != 0; }
    bool ParameterExists(const CString& name) override { return parameters.count(name) != 0; }
    bool ObjectExists(const CString& name) override { return objects.count(name) != 0; }
    bool GetCheckedOutBy(int, const CString& name, CString* user) override
    {
        const auto found = objects.find(name);
        if (found == objects.end() || found->second.checkedOutBy.empty())
            return false;
        *user = found->second.checkedOutBy;
        return true;
    }
    bool IsJobRunning(int key) override { return runningJobs.count(key) != 0; }
    int GetObjectKey(const CString& name) override
    {
        keyQuestions.push_back(name);
        const auto found = objects.find(name);
        return found == objects.end() ? -1 : found->second.key;
    }
    std::optional<std::vector<NamedObject>> FindObjectsNamed(const std::vector<CString>& names) override
    {
        if (!readsNameSets)
            return std::nullopt;
        std::vector<NamedObject> found;
        for (const auto& entry : objects) {
            const CString& name = entry.first;
            if (std::any_of(names.begin(), names.end(),
                            [&name](const CString& asked) { return EqualsIgnoreAsciiCase(asked, name); }))
                found.push_back({name, entry.second.key, entry.second.type});
        }
        return found;
    }
    int GetObjectTypeKey(int key) override
    {
        for (const auto& [name, object] : objects)
            if (object.key == key)
                return object.type;
        return -1;
    }
    int GetJobKey(const CString& name) override { return jobs.at(name); }
    std::vector<CString> ListJobsContainingObjectName(const CString& name) override
    {
        const auto found = jobsUsing.find(name);
        return found == jobsUsing.end() ? std::vector<CString>{} : found->second;
    }
    void InsertAppRecord(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                         const std::wstring& description) override
    {
        appRecords.push_back(identifier + L"|" + version + L"|" + name + L"|" + description);
    }
    MetaSqlResult ExecuteMetaSql(const CString& sql) override
    {
        statements.push_back(sql);
        return statementResult;
    }
    int GetObject(structVqlObject& object, bool, bool) override
    {
        object.targetKey = 40 + object.objKey;
        return 0;
    }
};

class KeptLog : public ILogger {
public:
    std::vector<CString> lines;
    // Whether the engine is told that the lines are kept.
    bool keeps = true;
    void Log(const CString& text) override { lines.push_back(text); }
    bool KeepsTexts() const override { return keeps; }
};

class FixedTypeNames : public IObjTypeInfo {
public:
    CString GetObjectTypeName(std::int32_t key) override
    {
        switch (key) {
            case 1:
                return L"Procedure";
            case 5:
                return L"Fact Table";
            case 6:
                return L"Dimension";
            case 7:
                return L"Stage Table";
            case 8:
                return L"Load Table";
            default:
                return L"Type " + std::to_wstring(key);
        }
    }
};

// A controller whose run only notes that it was asked for.
class RecordingController : public DeployerController {
public:
    using DeployerController::DeployerController;
    std::vector<DeploymentOptionsSource> runs;

protected:
    void Deploy(const DeploymentOptionsSource& source) override { runs.push_back(source); }
};

// The whole engine with its scripted surroundings, the view set.
struct ScriptedDeployment {
    explicit ScriptedDeployment(const std::wstring& directory = L"")
        : controller(&model, &access, &log, &types, directory, &cancel, L"version_user")
    {
        controller.SetView(&view);
    }

    DeployerModel model;
    ScriptedDataAccess access;
    KeptLog log;
    FixedTypeNames types;
    std::atomic<bool> cancel{false};
    ScriptedView view;
    RecordingController controller;
};

// A data file of the statements, each behind its SQL marker and followed by
// `ending`, one given per read; `beforeRead(n)` runs before the n-th
// statement (from 0) is given.
inline LineApplicationData StatementData(std::vector<std::wstring> statements, std::wstring ending = L"\r\n",
                                         std::function<void(std::size_t)> beforeRead = {})
{
    return LineApplicationData(
        L"app.dat", [statements = std::move(statements), ending = std::move(ending), beforeRead = std::move(beforeRead),
                     next = std::size_t{0}](bool start, CString& buffer) mutable {
            if (start)
                next = 0;
            if (next == statements.size())
                return false;
            if (beforeRead)
                beforeRead(next);
            buffer += L"_VQ&SQL_ " + statements[next++] + ending;
            return true;
        });
}

}  // namespace Orvalin::Deployment::Testing
