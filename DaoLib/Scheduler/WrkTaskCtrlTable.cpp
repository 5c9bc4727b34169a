/*
 * Builds and runs the SQL that inserts, reads, changes and deletes rows of vq_wrk_task_ctrl. A
 * full row travels as a vector of SQL value texts, made by ValueTexts in the column order of
 * WrkTaskCtrlTableRow; Insert and Update match names to values by position alone, so the two
 * orders must agree. The public reads, updates and deletes mostly supply a condition, WHERE
 * included, to Select, Update or Delete, which add the table and run the statement;
 * DeleteByObjectName composes its own. Variant() decides how keys are written and read back, how
 * timestamps are spelled and whether the job made last can be asked for.
 */
#include "DaoLib/Scheduler/WrkTaskCtrlTable.h"

#include <algorithm>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Positions in the row's column order.
constexpr std::size_t TaskKeyColumn = 0;
constexpr std::size_t JobKeyColumn = 1;
constexpr std::size_t ObjectKeyColumn = 2;
// Also the count of the key columns ahead of it: Insert starts at this index to skip the three
// keys, so a column placed before the name would be taken for a key.
constexpr std::size_t NameColumn = 3;

// Integers enter the SQL as bare decimal digits, with a minus sign when negative, and so need no
// quoting.
std::wstring Number(std::int32_t value)
{
    return std::to_wstring(value);
}

// Seven fraction digits (SQL Server's datetime takes three, in its ISO form;
// Teradata's TIMESTAMP six).
std::wstring Stamp(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value)
{
    return InlineTimestampText(variant, value, 7);
}

// The value texts of the 26 columns, in the row's column order.
std::vector<std::wstring> ValueTexts(DaoClassVariant variant, std::int32_t taskKey, std::int32_t jobKey,
                                     std::int32_t objectKey, const std::wstring& name, const std::wstring& type,
                                     std::int32_t sequence, std::int32_t objectType, std::int32_t actionType,
                                     std::int32_t order, std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                     const std::wstring& runStatus, const std::wstring& auditStatus,
                                     const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                     std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                     std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                     std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                     const std::wstring& actionInd)
{
    // The place in this list is all that ties a value to its column. Most values are plain
    // integers, so swapping two of them still compiles and gives valid SQL that fills the wrong
    // columns: avgElapsed must stay at index 16 and avgCount at 17. A new column needs its text
    // here at the same place as in the row type. The text columns also name themselves to
    // QuotedColumnText, so renaming one means changing it here too.
    return {Number(taskKey),
            Number(jobKey),
            Number(objectKey),
            QuotedColumnText(L"vq_wrk_task_ctrl", L"wtc_name", name),
            QuotedColumnText(L"vq_wrk_task_ctrl", L"wtc_type", type),
            Number(sequence),
            Number(objectType),
            Number(actionType),
            Number(order),
            Number(orderA),
            Number(orderB),
            Number(orderC),
            QuotedColumnText(L"vq_wrk_task_ctrl", L"wtc_run_status", runStatus),
            QuotedColumnText(L"vq_wrk_task_ctrl", L"wtc_audit_status", auditStatus),
            Stamp(variant, started),
            Stamp(variant, completed),
            Number(avgElapsed),
            Number(avgCount),
            Number(taskFatal),
            Number(taskError),
            Number(taskWarning),
            Number(taskInfo),
            Number(taskOkay),
            Number(chkpNumber),
            Number(abortLevel),
            QuotedColumnText(L"vq_wrk_task_ctrl", L"wtc_action_ind", actionInd)};
}

// The one spelling of the name test, shared by the reads, the update and the delete by name, so
// that they pick the same rows for a name. The text begins with WHERE, which lets a caller append
// more tests with AND.
std::wstring TaskNameCondition(const std::wstring& name)
{
    return WhereUpperEquals(L"wtc_name", name);
}

}  // namespace

WrkTaskCtrlTable::WrkTaskCtrlTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// SQL Server and Db2 leave the three keys to the database, Oracle gives all
// three the one next value of the table's sequence, Teradata writes NULL
// for them. Only SQL Server asks the database for the key it made; the
// others read wtc_obj_key of the row that bears the task and job keys of
// the call, which none of them wrote.
std::int32_t WrkTaskCtrlTable::Insert(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey,
                                      const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                      std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                      std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                      const std::wstring& runStatus, const std::wstring& auditStatus,
                                      const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                      std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                      std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                      std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                      const std::wstring& actionInd)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    // The texts of the three keys, at index 0 to 2, are made too but do not reach the INSERT,
    // whose value list starts at index 3.
    const std::vector<std::wstring> values =
        ValueTexts(Variant(), taskKey, jobKey, objectKey, name, type, sequence, objectType, actionType, order, orderA,
                   orderB, orderC, runStatus, auditStatus, started, completed, avgElapsed, avgCount, taskFatal,
                   taskError, taskWarning, taskInfo, taskOkay, chkpNumber, abortLevel, actionInd);
    const std::vector<std::wstring>& names = ColumnNamesOf<WrkTaskCtrlTableRow>();
    // True where the INSERT lists the three key columns itself. It must hold for exactly the RDBMS
    // that fill keyValues below, or the column list and the value list would differ in length.
    const bool keysWritten = variant == DaoClassVariant::Oracle || variant == DaoClassVariant::Teradata;
    // With the keys written, the statement lists 26 columns, met by three key values and 23 texts;
    // without them, 23 columns and 23 texts.
    const std::size_t first = keysWritten ? TaskKeyColumn : NameColumn;
    // Stays empty for SQL Server and Db2. When filled it ends in a comma and a blank, because the
    // first joined value follows it directly.
    std::wstring keyValues;
    if (variant == DaoClassVariant::Oracle) {
        // The sequence is named without the schema prefix.
        keyValues = L"vq_wrk_task_ctrl_seq.nextval, vq_wrk_task_ctrl_seq.nextval, vq_wrk_task_ctrl_seq.nextval, ";
    } else if (variant == DaoClassVariant::Teradata) {
        keyValues = L"NULL, NULL, NULL, ";
    }
    m_statement->ExecDirect(
        L"INSERT INTO " + prefix + L"vq_wrk_task_ctrl (" +
        JoinWithCommaSpace(std::vector<std::wstring>(names.begin() + first, names.end())) + L") VALUES (" + keyValues +
        JoinWithCommaSpace(std::vector<std::wstring>(values.begin() + NameColumn, values.end())) + L")" + terminator);
    // @@IDENTITY is the last identity value made in the current session, so the query has to
    // follow the INSERT on the same connection, with no other insert between them. Using the same
    // statement object for both keeps them together.
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    return ReadBackKey(*m_statement, L"SELECT wtc_obj_key FROM " + prefix + L"vq_wrk_task_ctrl WHERE wtc_task_key = " +
                                         Number(taskKey) + L" AND wtc_job_key = " + Number(jobKey) + terminator);
}

// The condition is the whole tail of the SELECT, not just a test: it may carry an ORDER BY after
// the WHERE, as that of GetByJobKey does.
std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::Select(const std::wstring& condition)
{
    return SelectRows<WrkTaskCtrlTableRow>(m_statement, m_settings, L"vq_wrk_task_ctrl", condition);
}

std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByTaskKey(std::int32_t taskKey)
{
    return Select(L"WHERE wtc_task_key = " + Number(taskKey));
}

std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByJobKey(std::int32_t jobKey, std::int32_t sortFlag)
{
    // Just 0 means ascending; a sortFlag of 1 or -1 alike lists the tasks from the highest
    // wtc_order down.
    return Select(L"WHERE wtc_job_key = " + Number(jobKey) + L"\nORDER BY wtc_order " +
                  (sortFlag == 0 ? L"ASC" : L"DESC"));
}

std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByObject(std::int32_t objectKey,
                                                                            std::int32_t objectType)
{
    // An object is identified by key and type together: a row with the same object key under
    // another type is not returned.
    return Select(L"WHERE wtc_obj_key = " + Number(objectKey) + L" AND wtc_obj_type = " + Number(objectType));
}

std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByName(const std::wstring& name)
{
    return Select(TaskNameCondition(name));
}

// A SQL Server repository draws its job keys from the identity of
// vq_wrk_sequence: IDENT_CURRENT names the job made last, through any
// connection. The other RDBMS always compare with the job key given.
std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByJobKeyAndOrder(std::int32_t jobKey,
                                                                                    std::int32_t order, bool currentJob)
{
    // The flag has an effect on SQL Server alone, and there jobKey is then ignored. With jobKey 0,
    // order 2 and currentJob true, SQL Server looks for order 2 in the job made last, while Oracle
    // looks for order 2 in job 0. A caller that may meet any RDBMS must therefore pass the real
    // job key along with the flag.
    const bool lastMadeJob = currentJob && Variant() == DaoClassVariant::SqlServer;
    return Select(L"WHERE wtc_job_key = " +
                  (lastMadeJob ? std::wstring(L"IDENT_CURRENT('vq_wrk_sequence')") : Number(jobKey)) +
                  L" AND wtc_order = " + Number(order));
}

std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> WrkTaskCtrlTable::GetByNameJobKeyAndActionType(std::int32_t jobKey,
                                                                                             const std::wstring& name,
                                                                                             std::int32_t actionType,
                                                                                             bool currentJob)
{
    // The same choice of job as in GetByJobKeyAndOrder; a change to one belongs in the other.
    const bool lastMadeJob = currentJob && Variant() == DaoClassVariant::SqlServer;
    // The name condition has to come first, since it brings the WHERE that the two AND lines
    // continue.
    return Select(TaskNameCondition(name) + L"\nAND wtc_job_key = " +
                  (lastMadeJob ? std::wstring(L"IDENT_CURRENT('vq_wrk_sequence')") : Number(jobKey)) +
                  L"\nAND wtc_action_type = " + Number(actionType));
}

// SQL Server's task key is an identity, which no UPDATE may change: there it
// is left as it is.
bool WrkTaskCtrlTable::Update(const std::vector<std::wstring>& values, std::initializer_list<std::size_t> leftOut,
                              const std::wstring& condition)
{
    // The values must hold one text for each of these names, in the same order, as ValueTexts
    // gives them. The loop below runs over the names and reads the value at the same index without
    // checking the length.
    const std::vector<std::wstring>& names = ColumnNamesOf<WrkTaskCtrlTableRow>();
    const bool identityKey = Variant() == DaoClassVariant::SqlServer;
    std::vector<std::wstring> assignments;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A column is set unless the caller left it out or it is the task key on SQL Server.
        // UpdateByJobKey, for example, leaves out index 1 and 2: SQL Server then sets the 23
        // columns from index 3 on, and the others set 24, the task key among them. Naming the task
        // key in leftOut as well, as UpdateByTaskKey does, changes nothing on SQL Server and keeps
        // it out of the SET list elsewhere.
        if (std::find(leftOut.begin(), leftOut.end(), i) == leftOut.end() && !(identityKey && i == TaskKeyColumn))
            assignments.push_back(L"    " + names[i] + L" = " + values[i]);
    }
    // The condition alone limits the rows, so it must not be empty: without a WHERE the statement
    // would change the whole table.
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_task_ctrl SET " +
                                          JoinWithCommaSpace(assignments) + L" " + condition +
                                          m_settings.StatementTerminator());
}

// The task key picks the row and is not set. The object key is not set either: objectKey is turned
// into a text that Update then passes over. The job key is set, so a call with a different jobKey
// moves the task to that job.
bool WrkTaskCtrlTable::UpdateByTaskKey(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey,
                                       const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                       std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                       std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                       const std::wstring& runStatus, const std::wstring& auditStatus,
                                       const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                       std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                       std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                       std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                       const std::wstring& actionInd)
{
    return Update(ValueTexts(Variant(), taskKey, jobKey, objectKey, name, type, sequence, objectType, actionType, order,
                             orderA, orderB, orderC, runStatus, auditStatus, started, completed, avgElapsed, avgCount,
                             taskFatal, taskError, taskWarning, taskInfo, taskOkay, chkpNumber, abortLevel, actionInd),
                  {TaskKeyColumn, ObjectKeyColumn}, L"WHERE wtc_task_key = " + Number(taskKey));
}

// Each row of the job gets the same values, name and order included. The job key and the object
// key stay as they are.
bool WrkTaskCtrlTable::UpdateByJobKey(std::int32_t jobKey, std::int32_t taskKey, std::int32_t objectKey,
                                      const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                      std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                      std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                      const std::wstring& runStatus, const std::wstring& auditStatus,
                                      const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                      std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                      std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                      std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                      const std::wstring& actionInd)
{
    // This method takes the job key first, ValueTexts the task key. Both are std::int32_t, so the
    // compiler would not notice them exchanged.
    return Update(ValueTexts(Variant(), taskKey, jobKey, objectKey, name, type, sequence, objectType, actionType, order,
                             orderA, orderB, orderC, runStatus, auditStatus, started, completed, avgElapsed, avgCount,
                             taskFatal, taskError, taskWarning, taskInfo, taskOkay, chkpNumber, abortLevel, actionInd),
                  {JobKeyColumn, ObjectKeyColumn}, L"WHERE wtc_job_key = " + Number(jobKey));
}

// The object key only picks the rows; the object type is both set and
// tested.
bool WrkTaskCtrlTable::UpdateByObject(std::int32_t objectKey, std::int32_t taskKey, std::int32_t jobKey,
                                      const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                      std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                      std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                      const std::wstring& runStatus, const std::wstring& auditStatus,
                                      const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                      std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                      std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                      std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                      const std::wstring& actionInd)
{
    // Because the type that is set is also the type tested, a row's object type cannot change
    // here: a row with object key 7 and type 2 is found with objectType 2 and keeps it. Unlike the
    // updates by task key and by job key, this one leaves out a single column, so the job key is
    // set too.
    return Update(ValueTexts(Variant(), taskKey, jobKey, objectKey, name, type, sequence, objectType, actionType, order,
                             orderA, orderB, orderC, runStatus, auditStatus, started, completed, avgElapsed, avgCount,
                             taskFatal, taskError, taskWarning, taskInfo, taskOkay, chkpNumber, abortLevel, actionInd),
                  {ObjectKeyColumn},
                  L"WHERE wtc_obj_key = " + Number(objectKey) + L" AND wtc_obj_type = " + Number(objectType));
}

// The name picks the rows but is not set, so a row keeps its own spelling: a call with LOAD finds
// a row named Load and leaves it Load. The rows are not limited to one job, and each row found
// takes the job key given.
bool WrkTaskCtrlTable::UpdateByName(const std::wstring& name, std::int32_t taskKey, std::int32_t jobKey,
                                    std::int32_t objectKey, const std::wstring& type, std::int32_t sequence,
                                    std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                    std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                    const std::wstring& runStatus, const std::wstring& auditStatus,
                                    const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                    std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                    std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                    std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                    const std::wstring& actionInd)
{
    return Update(ValueTexts(Variant(), taskKey, jobKey, objectKey, name, type, sequence, objectType, actionType, order,
                             orderA, orderB, orderC, runStatus, auditStatus, started, completed, avgElapsed, avgCount,
                             taskFatal, taskError, taskWarning, taskInfo, taskOkay, chkpNumber, abortLevel, actionInd),
                  {ObjectKeyColumn, NameColumn}, TaskNameCondition(name));
}

// The shared end of the four deletes that report whether a row went. As in Update, the condition
// must bring its own WHERE, because an empty one would clear the table.
bool WrkTaskCtrlTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_task_ctrl " + condition +
                                          m_settings.StatementTerminator());
}

bool WrkTaskCtrlTable::DeleteByTaskKey(std::int32_t taskKey)
{
    return Delete(L"WHERE wtc_task_key = " + Number(taskKey));
}

// Removes all tasks of the job in one statement; the answer is the same true whether one went or
// many.
bool WrkTaskCtrlTable::DeleteByJobKey(std::int32_t jobKey)
{
    return Delete(L"WHERE wtc_job_key = " + Number(jobKey));
}

// Takes away the rows that GetByObject returns for the same two arguments.
bool WrkTaskCtrlTable::DeleteByObject(std::int32_t objectKey, std::int32_t objectType)
{
    return Delete(L"WHERE wtc_obj_key = " + Number(objectKey) + L" AND wtc_obj_type = " + Number(objectType));
}

// Matches by name alone, so tasks of that name go from every job that has them.
bool WrkTaskCtrlTable::DeleteByName(const std::wstring& name)
{
    return Delete(TaskNameCondition(name));
}

// The type is quoted like every other text value, so that a quote passed as
// the type cannot end the literal early.
void WrkTaskCtrlTable::DeleteByObjectName(const std::wstring& objectName, wchar_t type)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The object's key is looked up inside the DELETE, so no separate query is needed. The equals
    // sign takes a single value, so the name, compared without regard to case, must belong to one
    // object at most. When no object bears it, the subquery gives NULL, which equals no key, and
    // nothing is deleted; the caller is not told, as the method returns nothing. The type is made
    // a string of one character to be quoted, and d and D select the same rows.
    m_statement->ExecDirect(L"DELETE FROM " + prefix +
                            L"vq_wrk_task_ctrl\nWHERE wtc_obj_key = (\n    SELECT oo_obj_key\n" + L"    FROM " +
                            prefix + L"vq_obj_object\n    WHERE UPPER(oo_name) = UPPER(" + QuoteSqlString(objectName) +
                            L")\n)\nAND UPPER(wtc_type) = UPPER(" + QuoteSqlString(std::wstring(1, type)) + L")" +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IWrkTaskCtrlTable> MakeWrkTaskCtrlTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkTaskCtrlTable, WrkTaskCtrlTable>(args);
}

}  // namespace Orvalin::Dao
