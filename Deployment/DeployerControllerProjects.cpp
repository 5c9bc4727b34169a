// Groups and projects of a deployment: the lines of a file set's group and
// project file put the application's objects, jobs and parameters into
// projects and projects into groups, creating what is missing under the
// lowest free key.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Projects/ObjGroupTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Projects/ObjProjectTable.h"
#include "DaoLib/Projects/ProGroMapTable.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapText.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// Takes group and project lines one at a time, recognises each by the token it contains, and
// either checks it or writes it to the repository. GroupProjectFileFault checks without inserting
// rows; it carries a GroupProjectCheck from line to line and needs the lines in file order,
// because a member line may rely on a group line above it. ApplyGroupProjectFile opens the file
// and hands its lines to ApplyGroupProjectLine, which adds what is missing. Both ways share two
// parsers, one for two fields after a token and one for a line of exactly five parts. Rows are
// inserted only after a query finds none, so a repeated line adds nothing.
const CString ProjectsGroupLineToken = L"_VQ&GROUP#";
// Every token starts with "_VQ&", so none is found inside another: "_VQ&PROJECT#" does not match
// in a "_VQ&JOBPROJECT#" line. The independent find() tests below depend on this.
const CString ProjectsProjectLineToken = L"_VQ&PROJECT#";
const CString ProjectsJobProjectLineToken = L"_VQ&JOBPROJECT#";
const CString ProjectsParameterProjectLineToken = L"_VQ&PARAMETERPROJECT#";

// A line whose whole text is split at every "#": its first part and the
// detail of the error when the parts are not five.
struct ProjectsGroupProjectLineKind {
    const wchar_t* token;
    // The token without its "#", which the split removes. It is compared with the whole first
    // part, so the token has to open the line.
    const wchar_t* firstPart;
    const char* tokenizingError;
};

const ProjectsGroupProjectLineKind ProjectsObjectGroupProjectLine{
    L"_VQ&OBJGROUPPROJECT#", L"_VQ&OBJGROUPPROJECT",
    "An error occurred while tokenizing an object, group, project string."};
const ProjectsGroupProjectLineKind ProjectsJobGroupProjectLine{
    L"_VQ&JOBGROUPPROJECT#", L"_VQ&JOBGROUPPROJECT",
    "An error occurred while tokenizing a job, group, project string."};
const ProjectsGroupProjectLineKind ProjectsParameterGroupProjectLine{
    L"_VQ&PARAMETERGROUPPROJECT#", L"_VQ&PARAMETERGROUPPROJECT",
    "An error occurred while tokenizing a parameter, group, project string."};

// The two fields after the token found in the line, each ended by "#";
// false when the token is missing or either "#" is.
bool ProjectsTwoLineFields(const CString& line, const CString& token, bool trimmed, CString& first, CString& second)
{
    // Trimmed, "_VQ&PROJECT# Sales # LoadFact #" gives "Sales" and "LoadFact". Text before the
    // token and after the second "#" is ignored, and an empty field is accepted. The outputs are
    // assigned only once both "#" are found, so they keep their old values when the result is
    // false.
    const std::size_t at = line.find(token);
    if (at == CString::npos)
        return false;
    const std::size_t start = at + token.size();
    const std::size_t firstEnd = line.find(L'#', start);
    if (firstEnd == CString::npos)
        return false;
    const std::size_t secondEnd = line.find(L'#', firstEnd + 1);
    if (secondEnd == CString::npos)
        return false;
    first = line.substr(start, firstEnd - start);
    second = line.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    if (trimmed) {
        first = TrimWhiteSpace(first);
        second = TrimWhiteSpace(second);
    }
    return true;
}

// The five parts of a line split at every "#"; nothing when the parts are
// not five or the first is not the kind's.
std::optional<std::vector<CString>> ProjectsGroupProjectMemberParts(const CString& line,
                                                                    const ProjectsGroupProjectLineKind& kind)
{
    std::vector<CString> parts;
    std::size_t start = 0;
    for (std::size_t hash = line.find(L'#'); hash != CString::npos; hash = line.find(L'#', start)) {
        parts.push_back(line.substr(start, hash - start));
        start = hash + 1;
    }
    // The text after the last "#" counts as a part too, so "_VQ&OBJGROUPPROJECT#G#P#M#" has five:
    // the token, G, P, M and an empty one. A "#" inside a name makes a sixth part and the line is
    // refused.
    parts.push_back(line.substr(start));
    if (parts.size() != 5 || parts[0] != kind.firstPart)
        return std::nullopt;
    return parts;
}

// Group, project and member name of a line split at every "#".
std::vector<CString> ProjectsGroupProjectMemberFields(const CString& line, const ProjectsGroupProjectLineKind& kind)
{
    // GroupProjectFileFault has already refused a badly split line before it calls this.
    // ApplyGroupProjectLine has not, so there the exception can be thrown.
    std::optional<std::vector<CString>> parts = ProjectsGroupProjectMemberParts(line, kind);
    if (!parts)
        throw DeploymentError(DeploymentError::InvalidImportData, std::string(kind.tokenizingError));
    return {(*parts)[1], (*parts)[2], (*parts)[3]};
}

}  // namespace

// Null means no fault, which includes a line with none of the three tokens. The text returned is a
// string literal, so it stays valid and is not to be freed.
const char* DeployerController::GroupProjectLineFault(const CString& line)
{
    for (const ProjectsGroupProjectLineKind* kind :
         {&ProjectsObjectGroupProjectLine, &ProjectsJobGroupProjectLine, &ProjectsParameterGroupProjectLine}) {
        if (line.find(kind->token) != CString::npos && !ProjectsGroupProjectMemberParts(line, *kind))
            return kind->tokenizingError;
    }
    return nullptr;
}

namespace {

// The widths of the repository's group, project and parameter name columns.
constexpr std::size_t GroupNameWidth = 64;
constexpr std::size_t ProjectNameWidth = 64;
constexpr std::size_t ParameterNameWidth = 256;

// An empty result means the name fits. The width itself is allowed: with a width of 64, a name of
// 64 characters passes and one of 65 does not.
CString NameTooLong(const wchar_t* kind, const CString& name, std::size_t width)
{
    return name.size() <= width ? CString()
                                : CString(L"The ") + kind + L" name \"" + name + L"\" is longer than " +
                                      std::to_wstring(width) + L" characters";
}

}  // namespace

// Returns the first fault found, or an empty text. The names of a group line are added to
// check.Created, so the same check object has to be passed for all lines of a file.
CString DeployerController::GroupProjectFileFault(const CString& line, GroupProjectCheck& check)
{
    // This has to come first: it turns a wrong number of parts into a returned text, where the
    // split further down would throw.
    if (const char* fault = GroupProjectLineFault(line))
        return WideFromExceptionText(fault);
    CString first;
    CString second;
    // A group line creates its group and the project in it.
    if (ProjectsTwoLineFields(line, ProjectsGroupLineToken, false, first, second)) {
        for (const CString& fault :
             {NameTooLong(L"group", first, GroupNameWidth), NameTooLong(L"project", second, ProjectNameWidth)})
            if (!fault.empty())
                return fault;
        // Reached only when both names fit. A group line with a "#" missing is no fault and
        // creates nothing here, just as ApplyGroupProjectLine passes over it.
        check.Created.emplace_back(first, second);
    }
    // A project line may create its project; a parameter goes into it by
    // its name.
    for (const CString* token :
         {&ProjectsProjectLineToken, &ProjectsJobProjectLineToken, &ProjectsParameterProjectLineToken}) {
        // Names are trimmed before they are measured, as they are when the line is applied, so
        // surrounding blanks do not count towards the width.
        if (!ProjectsTwoLineFields(line, *token, true, first, second))
            continue;
        if (CString fault = NameTooLong(L"project", first, ProjectNameWidth); !fault.empty())
            return fault;
        // Compares addresses, which works because the loop runs over pointers to the constants
        // themselves.
        if (token == &ProjectsParameterProjectLineToken)
            if (CString fault = NameTooLong(L"parameter", second, ParameterNameWidth); !fault.empty())
                return fault;
    }

    // A member line puts its member into the project of that name in the
    // group, which a line before it must have created unless the repository
    // holds it; the run passes over a member that will not be there.
    const auto name = [](const CString& text) { return ToUpperCase(text); };
    // Type key 50 counts as a job and the others as objects, except 53, which matches neither.
    // Names are compared in upper case.
    const auto applicationHas = [&](const CString& member, bool job) {
        for (const ApplicationObject& object : m_model->GetApplicationObjects())
            if ((object.TypeKey == 50) == job && object.TypeKey != 53 && name(object.Name) == name(member))
                return true;
        return false;
    };
    // True for a member that is on the delete list and that the application does not bring along
    // in either form. The repository may still hold it at this point, so finding it there proves
    // nothing.
    const auto onlyDeleted = [&](const CString& member) {
        return m_model->IsInDeleteObjects(member) && !applicationHas(member, false) && !applicationHas(member, true);
    };
    for (const ProjectsGroupProjectLineKind* kind :
         {&ProjectsObjectGroupProjectLine, &ProjectsJobGroupProjectLine, &ProjectsParameterGroupProjectLine}) {
        if (line.find(kind->token) == CString::npos)
            continue;
        const std::vector<CString> fields = ProjectsGroupProjectMemberFields(line, *kind);
        const CString& group = fields[0];
        const CString& project = fields[1];
        const CString& member = fields[2];
        for (const CString& fault :
             {NameTooLong(L"group", group, GroupNameWidth), NameTooLong(L"project", project, ProjectNameWidth),
              kind == &ProjectsParameterGroupProjectLine ? NameTooLong(L"parameter", member, ParameterNameWidth)
                                                         : CString()})
            if (!fault.empty())
                return fault;
        // Without a group there is no pair to look up, so a line such as
        // "_VQ&OBJGROUPPROJECT##P#M#" passes here whatever its project is.
        if (group.empty())
            continue;
        const bool created = std::any_of(check.Created.begin(), check.Created.end(), [&](const auto& pair) {
            return EqualsIgnoreUpperCase(pair.first, group) && EqualsIgnoreUpperCase(pair.second, project);
        });
        if (created)
            continue;
        const auto pair = std::make_pair(group, project);
        // Remembers the answer for the pair, found or not, so that many members of one project do
        // not repeat the query.
        auto known = check.InRepository.find(pair);
        if (known == check.InRepository.end())
            known =
                check.InRepository
                    .emplace(
                        pair,
                        !m_dataAccess->GetProGroMapTable()->GetByGroupNameAndProjectName(group, project)->WasEmpty())
                    .first;
        if (known->second)
            continue;
        // Stays true for a parameter, because applying such a line asks for the project without
        // testing whether the parameter exists. Objects and jobs are tested, as their lines are
        // skipped when no key is found.
        bool memberThere = true;
        if (kind == &ProjectsObjectGroupProjectLine)
            memberThere =
                applicationHas(member, false) || (!onlyDeleted(member) && m_dataAccess->GetObjectKey(member) > 0);
        else if (kind == &ProjectsJobGroupProjectLine)
            memberThere = applicationHas(member, true) || (!onlyDeleted(member) && m_dataAccess->JobExists(member));
        // A missing project matters only when the member will be there; otherwise the line is
        // skipped before its project is needed.
        if (memberThere)
            return L"No line before it creates the project \"" + project + L"\" in the group \"" + group +
                   L"\", which the repository does not hold either";
    }
    return {};
}

// Searches by name alone, in whatever group the project is, and takes the first row when there are
// several. -1 means there is none.
int DeployerController::FindProjectKey(const CString& name)
{
    const auto rows = m_dataAccess->GetObjProjectTable()->GetByDescription(name);
    return rows->WasEmpty() ? -1 : rows->Current().op_project_key.Value();
}

// The blocks are separate tests, not alternatives, but an early return ends the work on the whole
// line. Lines with a missing "#" or an unknown object or job are passed over without an error;
// only a five-part line that splits wrongly throws.
void DeployerController::ApplyGroupProjectLine(const CString& line, ExecuteContext& /*context*/)
{
    CString first;
    CString second;
    if (line.find(ProjectsGroupLineToken) != CString::npos) {
        if (!ProjectsTwoLineFields(line, ProjectsGroupLineToken, false, first, second))
            return;
        const CString& groupName = first;
        const CString& projectName = second;
        const auto groups = m_dataAccess->GetObjGroupTable();
        const auto pairs = m_dataAccess->GetProGroMapTable();
        if (const auto group = Dao::ZeroOrOneRow(groups->GetByDescription(groupName))) {
            const std::int32_t groupKey = group->og_group_key.Value();
            // Only a project of this name within this group counts as present; projects of other
            // groups are not looked at here.
            if (pairs->GetByGroupKeyAndProjectName(groupKey, projectName)->WasEmpty())
                pairs->Insert(groupKey, FindFreeProjectKey(projectName));
        } else {
            std::vector<std::int32_t> keys;
            const auto all = groups->GetAll(Dao::SortOrder::Ascending);
            for (; !all->AtEnd(); all->MoveNext())
                keys.push_back(all->Current().og_group_key.Value());
            const std::int32_t groupKey = FirstFreeKey(keys);
            // A key equal to MaximumGroups is still accepted. The test comes before the inserts,
            // so a refused group leaves no row behind.
            if (groupKey > MaximumGroups)
                throw DeploymentError(DeploymentError::InvalidImportData,
                                      "A maximum of " + std::to_string(MaximumGroups) + " groups already in use.");
            // The group goes in before the pair that refers to its key.
            groups->Insert(groupKey, groupName, true, 0);
            pairs->Insert(groupKey, FindFreeProjectKey(projectName));
        }
    }

    const auto members = m_dataAccess->GetObjProMapTable();
    if (line.find(ProjectsProjectLineToken) != CString::npos) {
        if (!ProjectsTwoLineFields(line, ProjectsProjectLineToken, true, first, second))
            return;
        const std::int32_t objectKey = m_dataAccess->GetObjectKey(second);
        // Tested before the project is looked up, so an unknown object does not cause a project to
        // be created.
        if (objectKey <= 0)
            return;
        const auto project = Dao::ZeroOrOneRow(m_dataAccess->GetObjProjectTable()->GetByDescription(first));
        const std::int32_t projectKey = project ? project->op_project_key.Value() : FindFreeProjectKey(first);
        // After the project key come the object key, the job key and the parameter name. Each
        // insert in this method fills exactly one of the three and leaves the others empty.
        if (members->GetByProjectKeyAndObjKey(projectKey, objectKey)->WasEmpty())
            members->Insert(projectKey, objectKey, std::nullopt, std::nullopt);
    }

    if (line.find(ProjectsJobProjectLineToken) != CString::npos) {
        if (!ProjectsTwoLineFields(line, ProjectsJobProjectLineToken, true, first, second))
            return;
        const std::int32_t jobKey = JobKeyByName(second);
        if (jobKey <= 0)
            return;
        std::int32_t projectKey = FindProjectKey(first);
        if (projectKey < 0)
            projectKey = FindFreeProjectKey(first);
        if (!Dao::ZeroOrOneRow(members->GetByProjectKeyAndJobKey(projectKey, jobKey)))
            members->Insert(projectKey, std::nullopt, jobKey, std::nullopt);
    }

    if (line.find(ProjectsParameterProjectLineToken) != CString::npos) {
        if (!ProjectsTwoLineFields(line, ProjectsParameterProjectLineToken, true, first, second))
            return;
        // Unlike objects and jobs, a parameter is not looked up, so the project is created even if
        // no such parameter exists.
        std::int32_t projectKey = FindProjectKey(first);
        if (projectKey < 0)
            projectKey = FindFreeProjectKey(first);
        if (!Dao::ZeroOrOneRow(members->GetByProjectKeyAndParameterName(projectKey, second)))
            members->Insert(projectKey, std::nullopt, std::nullopt, second);
    }

    if (line.find(ProjectsObjectGroupProjectLine.token) != CString::npos) {
        const std::vector<CString> fields = ProjectsGroupProjectMemberFields(line, ProjectsObjectGroupProjectLine);
        const std::int32_t objectKey = m_dataAccess->GetObjectKey(fields[2]);
        if (objectKey < 1)
            return;
        // The fields hold the group first, but ProjectKeyByName takes the project first; swapping
        // them would search for the wrong pair.
        const std::int32_t projectKey = ProjectKeyByName(fields[1], fields[0]);
        if (members->GetByProjectKeyAndObjKey(projectKey, objectKey)->WasEmpty())
            members->Insert(projectKey, objectKey, std::nullopt, std::nullopt);
    }

    if (line.find(ProjectsJobGroupProjectLine.token) != CString::npos) {
        const std::vector<CString> fields = ProjectsGroupProjectMemberFields(line, ProjectsJobGroupProjectLine);
        // The key is asked for only when the job exists; otherwise -1 makes the next test skip the
        // line before a project is looked up.
        const std::int32_t jobKey = m_dataAccess->JobExists(fields[2]) ? m_dataAccess->GetJobKey(fields[2]) : -1;
        if (jobKey < 1)
            return;
        const std::int32_t projectKey = ProjectKeyByName(fields[1], fields[0]);
        if (members->GetByProjectKeyAndJobKey(projectKey, jobKey)->WasEmpty())
            members->Insert(projectKey, std::nullopt, jobKey, std::nullopt);
    }

    if (line.find(ProjectsParameterGroupProjectLine.token) != CString::npos) {
        const std::vector<CString> fields = ProjectsGroupProjectMemberFields(line, ProjectsParameterGroupProjectLine);
        const std::int32_t projectKey = ProjectKeyByName(fields[1], fields[0]);
        if (members->GetByProjectKeyAndParameterName(projectKey, fields[2])->WasEmpty())
            members->Insert(projectKey, std::nullopt, std::nullopt, fields[2]);
    }
}

void DeployerController::ApplyGroupProjectFile(ExecuteContext& context)
{
    const CString path = SetFilePath(ApplicationFileKind::GroupMap);
    Progress(L"Opening '" + path + L"'");
    ApplicationTextFile file(m_cancelFlag);
    // When the file is not opened there is nothing to apply, and the method ends without an error.
    if (!OpenSetFile(ApplicationFileKind::GroupMap, false, file))
        return;
    Trace(L"Parsing group/project file.");
    CString line;
    for (long long lines = 1; file.ReadString(line, ApplicationLineLength); ++lines) {
        // Cancellation is checked here before a line is started, and lines are applied in file
        // order so that groups exist before the member lines that name them.
        CheckCancelled();
        ApplyGroupProjectLine(line, context);
        Progress(L"Read " + std::to_wstring(lines) + L" lines from '" + path + L"'");
    }
}

}  // namespace Orvalin::Deployment
