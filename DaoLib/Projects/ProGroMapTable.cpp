/*
 * Keeps and queries the pairs that place projects in groups. Select takes everything from FROM
 * onwards, because the lookups by name join further tables, while Delete adds the WHERE itself and
 * takes a bare condition. The delete by rows sorts its input by which keys are nonzero and runs at
 * most three statements, one for each kind of row.
 */
#include "DaoLib/Projects/ProGroMapTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ListingSteps.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ProGroMapTable::ProGroMapTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The joined tables serve only to filter: the columns read are those of ProGroMapTableRow. They
// are listed without a table name, so they must stay unambiguous in each join.
IProGroMapTable::Rows ProGroMapTable::Select(const std::wstring& rest)
{
    return MakeRdbmsRowSet<ProGroMapTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ProGroMapTableRow>() + L"\n" + rest + m_terminator);
}

void ProGroMapTable::Delete(const std::wstring& condition)
{
    // Callers must not write WHERE themselves, and the condition must not be empty, or the
    // statement would end after the keyword.
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_pro_gro_map\nWHERE " + condition + m_terminator);
}

void ProGroMapTable::Insert(std::int32_t groupKey, std::int32_t projectKey)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_pro_gro_map (pgm_group_key, pgm_project_key) VALUES (" +
                            std::to_wstring(groupKey) + L", " + std::to_wstring(projectKey) + L")" + m_terminator);
}

IProGroMapTable::Rows ProGroMapTable::GetAll()
{
    // No order is asked for, so the rows come in whatever order the database picks.
    return Select(L"FROM " + m_prefix + L"vq_pro_gro_map");
}

IProGroMapTable::Rows ProGroMapTable::GetByGroupKeyAndProjectKey(std::int32_t groupKey, std::int32_t projectKey)
{
    return Select(L"FROM " + m_prefix + L"vq_pro_gro_map\nWHERE pgm_group_key = " + std::to_wstring(groupKey) +
                  L"\nAND pgm_project_key = " + std::to_wstring(projectKey));
}

IProGroMapTable::Rows ProGroMapTable::GetByGroupKeyAndProjectName(std::int32_t groupKey,
                                                                  const std::wstring& projectName)
{
    // The group is known by its key, so only the project table is joined, to reach op_description.
    return Select(L"  FROM " + m_prefix + L"vq_pro_gro_map\n  JOIN " + m_prefix +
                  L"vq_obj_project ON op_project_key = pgm_project_key\nWHERE pgm_group_key = " +
                  std::to_wstring(groupKey) + L"\n  AND " + UpperEquals(L"op_description", projectName));
}

IProGroMapTable::Rows ProGroMapTable::GetByGroupNameAndProjectName(const std::wstring& groupName,
                                                                   const std::wstring& projectName)
{
    // Both names are resolved by joins. If a name fits several groups or projects, each matching
    // pair is returned; a pair whose group or project row is gone is left out.
    return Select(L"  FROM " + m_prefix + L"vq_pro_gro_map\n  JOIN " + m_prefix +
                  L"vq_obj_group ON og_group_key = pgm_group_key\n  JOIN " + m_prefix +
                  L"vq_obj_project ON op_project_key = pgm_project_key\nWHERE " +
                  UpperEquals(L"og_description", groupName) + L"\n  AND " +
                  UpperEquals(L"op_description", projectName));
}

// A pair names one project in one group: only that membership goes. A key of
// 0 stands for every group or every project.
void ProGroMapTable::DeleteByProjectKeysAndGroupKeys(const std::vector<ProGroMapTableRow>& rows)
{
    // Every key is read before the first statement runs, so a NULL key
    // deletes nothing.
    std::vector<std::wstring> projects;
    std::vector<std::wstring> groups;
    std::vector<std::wstring> pairs;
    for (const auto& row : rows) {
        const std::int32_t group = row.pgm_group_key.Value();
        const std::int32_t project = row.pgm_project_key.Value();
        // This case must be tested first. Group 4 with project 7 would otherwise fall into the
        // next branch and take project 7 out of every group.
        if (group != 0 && project != 0) {
            // Each pair becomes one bracketed condition, so that pairs can be compared as texts
            // and joined with OR below.
            pairs.push_back(L"(pgm_group_key = " + std::to_wstring(group) + L" AND pgm_project_key = " +
                            std::to_wstring(project) + L")");
        } else if (project != 0) {
            projects.push_back(std::to_wstring(project));
        } else if (group != 0) {
            groups.push_back(std::to_wstring(group));
        }
    }
    // The same key or pair may come from several rows; it is needed only once in its statement.
    projects = KeepLastOccurrences(projects);
    groups = KeepLastOccurrences(groups);
    pairs = KeepLastOccurrences(pairs);
    // Each delete runs only when its list has entries, since "IN()" is not valid SQL. The three
    // may overlap: a pair already removed with its project or its group simply matches no row
    // later.
    if (!projects.empty())
        Delete(L"pgm_project_key IN(" + JoinWithCommaSpace(projects) + L")");
    if (!groups.empty())
        Delete(L"pgm_group_key IN(" + JoinWithCommaSpace(groups) + L")");
    // The first pair starts the text and the others are appended to it, so the list must not be
    // empty here. Pairs (4, 7) and (4, 9) give "(pgm_group_key = 4 AND pgm_project_key = 7)", a
    // line break, then "OR (pgm_group_key = 4 AND pgm_project_key = 9)".
    if (!pairs.empty())
        Delete(JoinStrings(pairs.begin() + 1, pairs.end(), pairs.front(), L"\nOR "));
}

std::shared_ptr<IProGroMapTable> MakeProGroMapTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ProGroMapTable, ProGroMapTable>(args);
}

}  // namespace Orvalin::Dao
