/*
 * Reads and updates the columns of join indexes by assembling SQL from a few shared condition
 * fragments. Full rows go through Select, while the two yes/no questions go through one counting
 * helper that differs only in the aggregate condition it is given. The update that sets the group
 * flag uses the same fragments as the non-aggregate count, so it changes exactly the columns which
 * that count finds. All calls share one statement.
 */
#include "DaoLib/Joins/JoinColTable.h"

#include <stdexcept>

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// COALESCE makes a NULL code count as no transformation; a bare comparison would drop such rows.
constexpr const wchar_t* kNoTransformation = L"AND COALESCE(jc_transform_code, '') = ''\n";
// The outer parentheses matter, since this text is also placed after NOT, which would otherwise
// negate the first flag alone. COALESCE keeps the negation from becoming unknown: with all three
// flags NULL the test is false and NOT makes it true.
constexpr const wchar_t* kAggregate =
    L"(COALESCE(jc_sum_flag, 'N') = 'Y' OR COALESCE(jc_count_flag, 'N') = 'Y' OR COALESCE(jc_group_flag, 'N') = 'Y')";

// Starts the WHERE clause and ends in a newline, so callers can append AND or ORDER BY directly.
std::wstring ObjKeyCondition(std::int32_t objKey)
{
    return L"WHERE jc_obj_key = " + std::to_wstring(objKey) + L"\n";
}

}  // namespace

// The settings are kept by reference and must outlive this object.
JoinColTable::JoinColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IJoinColTable::Rows JoinColTable::Select(const std::wstring& condition)
{
    return SelectRows<JoinColTableRow>(m_statement, m_settings, L"vq_join_col", condition);
}

// Both counts report under one operation's name, whichever asked.
bool JoinColTable::HasNonTransformationColumns(std::int32_t objKey, const std::wstring& aggregateCondition)
{
    const auto counts = QueryIntegerRows(*m_statement,
                                         L"SELECT COUNT(*)\nFROM " + m_settings.TablePrefix() + L"vq_join_col\n" +
                                             ObjKeyCondition(objKey) + kNoTransformation + aggregateCondition +
                                             m_settings.StatementTerminator(),
                                         2);
    // COUNT(*) without GROUP BY yields exactly one row, so no row, several rows or a negative
    // number means the query itself went wrong and is thrown rather than answered as false.
    if (counts.empty())
        throw std::logic_error("no rows gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()");
    if (counts.size() > 1)
        throw std::logic_error(
            "multiple rows gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()");
    const std::int32_t count = counts.front().Value();
    if (count < 0)
        throw std::logic_error(
            "negative count gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()");
    return count > 0;
}

bool JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey(std::int32_t objKey)
{
    return HasNonTransformationColumns(objKey, std::wstring(L"AND ") + kAggregate);
}

bool JoinColTable::HasAnyNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey)
{
    // The exact complement of the aggregate question: a column without a transformation code falls
    // under one of the two and not both. A column with jc_sum_flag 'Y' counts there, one with no
    // flag set counts here.
    return HasNonTransformationColumns(objKey, std::wstring(L"AND NOT ") + kAggregate);
}

IJoinColTable::Rows JoinColTable::GetByObjKey(std::int32_t objKey)
{
    return Select(ObjKeyCondition(objKey) + L"ORDER BY jc_order");
}

// Ordered by the column order, not by the ordering mark.
IJoinColTable::Rows JoinColTable::GetOrderByColumnsByObjKey(std::int32_t objKey)
{
    // A NULL mark is left out as 0 is, because NULL > 0 is not true.
    return Select(ObjKeyCondition(objKey) + L"AND jc_order_by > 0\nORDER BY jc_order");
}

IJoinColTable::Rows JoinColTable::GetByColKey(std::int32_t colKey)
{
    // No ORDER BY here, so the row order is up to the database.
    return Select(L"WHERE jc_col_key = " + std::to_wstring(colKey));
}

IJoinColTable::Rows JoinColTable::GetByColName(const std::wstring& colName)
{
    return Select(WhereUpperEquals(L"jc_col_name", colName));
}

std::shared_ptr<IRowSet<JoinColTableSourceRow>> JoinColTable::GetSourceTablesByObjKey(std::int32_t objKey)
{
    // DISTINCT keeps a NULL source table as one row, since nothing filters it out.
    return MakeRdbmsRowSet<JoinColTableSourceRow>(
        m_statement, L"SELECT DISTINCT jc_src_table\nFROM " + m_settings.TablePrefix() + L"vq_join_col\n" +
                         ObjKeyCondition(objKey) + m_settings.StatementTerminator());
}

void JoinColTable::SetGroupFlagOnNonTransformationNonAggregateColumnsByObjKey(std::int32_t objKey)
{
    // Once this has run, the non-aggregate question is false for the object, because the updated
    // columns now count as grouped. Running it again therefore matches no rows.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_join_col\nSET jc_group_flag = 'Y'\n" +
                            ObjKeyCondition(objKey) + kNoTransformation + L"AND NOT " + kAggregate +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IJoinColTable> MakeJoinColTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::JoinColTable, JoinColTable>(args);
}

}  // namespace Orvalin::Dao
