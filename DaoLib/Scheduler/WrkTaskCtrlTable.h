/*
 * Gives the scheduler one interface for reading and changing task rows, and one implementation
 * that holds what the four RDBMS flavours share. The implementation keeps the repository settings
 * and a statement, and its private steps for selecting, updating and deleting each take a
 * condition as SQL text, so operations of one kind differ mainly in the rows they pick. What
 * depends on the database is decided by asking Variant(), which the aliases at the end settle by
 * pairing the class with one DaoClassVariant each. Reads answer a row set, while most changes
 * answer a bool the caller has to look at, since a change that matched nothing is reported there.
 */
#pragma once
// The scheduler's tasks, vq_wrk_task_ctrl: one row per task of a job. The
// insert leaves the keys to the database and reads one back in the manner of
// its RDBMS; everything else is the same SQL on every RDBMS.
#include <sql.h>
#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

// The operations take the values of the row's columns in the row's order;
// the changes take the value that picks their rows first. The object key is
// never written: the inserts leave the keys to the database and the updates
// leave wtc_obj_key alone.
class IWrkTaskCtrlTable {
public:
    // Virtual so that destroying an implementation through a pointer to this interface also runs
    // its own destructor and gives up its share of the statement.
    virtual ~IWrkTaskCtrlTable() = default;
    // The key read back, or -1 when the key query finds no row.
    virtual std::int32_t Insert(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey,
                                const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                const std::wstring& runStatus, const std::wstring& auditStatus,
                                const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                const std::wstring& actionInd) = 0;
    // Answers a row set even though one key is asked for, so the caller has to handle a set
    // without rows itself; there is no separate "not found" result.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByTaskKey(std::int32_t taskKey) = 0;
    // Ascending by wtc_order when sortFlag is 0, descending otherwise.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByJobKey(std::int32_t jobKey, std::int32_t sortFlag) = 0;
    // Takes the object's type along with its key, and DeleteByObject takes the same pair.
    // UpdateByObject picks its rows by the key alone, so it can reach rows that this read does not
    // return for the same object.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByObject(std::int32_t objectKey,
                                                                      std::int32_t objectType) = 0;
    // There is no job key here, so tasks of different jobs that share the name come back together.
    // Use GetByNameJobKeyAndActionType to stay within one job.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByName(const std::wstring& name) = 0;
    // With currentJob on SQL Server: the tasks of the job made last, whatever
    // the job key.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByJobKeyAndOrder(std::int32_t jobKey, std::int32_t order,
                                                                              bool currentJob) = 0;
    // The job key comes first in the list although the method's name puts the name first. jobKey
    // and actionType are both 32-bit integers, so a call with the two swapped still compiles and
    // simply looks for other rows.
    virtual std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByNameJobKeyAndActionType(std::int32_t jobKey,
                                                                                       const std::wstring& name,
                                                                                       std::int32_t actionType,
                                                                                       bool currentJob) = 0;
    // The updates and deletes answer false when they touched no row. On SQL
    // Server the task key, an identity, keeps its value.
    virtual bool UpdateByTaskKey(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey,
                                 const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                 std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                 std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                 const std::wstring& runStatus, const std::wstring& auditStatus,
                                 const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                 std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                 std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                 std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                 const std::wstring& actionInd) = 0;
    // The job key has moved to the front and the task key follows it, the reverse of
    // UpdateByTaskKey. For task 7 of job 3 that one is called with 7, 3 and this one with 3, 7,
    // and the compiler accepts either order in both. A job has one row per task, so a job of five
    // tasks gets the same name, order, status and times in all five rows. To change a single task,
    // use UpdateByTaskKey.
    virtual bool UpdateByJobKey(std::int32_t jobKey, std::int32_t taskKey, std::int32_t objectKey,
                                const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                const std::wstring& runStatus, const std::wstring& auditStatus,
                                const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                const std::wstring& actionInd) = 0;
    // Only the leading objectKey picks rows. The objectType further down the list is a value to be
    // stored, not part of the condition, so rows of another type with the same object key are
    // changed as well and take on the type given here.
    virtual bool UpdateByObject(std::int32_t objectKey, std::int32_t taskKey, std::int32_t jobKey,
                                const std::wstring& name, const std::wstring& type, std::int32_t sequence,
                                std::int32_t objectType, std::int32_t actionType, std::int32_t order,
                                std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                                const std::wstring& runStatus, const std::wstring& auditStatus,
                                const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                                std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal,
                                std::int32_t taskError, std::int32_t taskWarning, std::int32_t taskInfo,
                                std::int32_t taskOkay, std::int32_t chkpNumber, std::int32_t abortLevel,
                                const std::wstring& actionInd) = 0;
    // The name leads because it picks the rows, which leaves taskKey, jobKey and objectKey as
    // three integers in a row after it. No job narrows the match: if jobs 3 and 4 both have a task
    // of this name, both rows are changed and both receive the one jobKey passed in.
    virtual bool UpdateByName(const std::wstring& name, std::int32_t taskKey, std::int32_t jobKey,
                              std::int32_t objectKey, const std::wstring& type, std::int32_t sequence,
                              std::int32_t objectType, std::int32_t actionType, std::int32_t order, std::int32_t orderA,
                              std::int32_t orderB, std::int32_t orderC, const std::wstring& runStatus,
                              const std::wstring& auditStatus, const SQL_TIMESTAMP_STRUCT& started,
                              const SQL_TIMESTAMP_STRUCT& completed, std::int32_t avgElapsed, std::int32_t avgCount,
                              std::int32_t taskFatal, std::int32_t taskError, std::int32_t taskWarning,
                              std::int32_t taskInfo, std::int32_t taskOkay, std::int32_t chkpNumber,
                              std::int32_t abortLevel, const std::wstring& actionInd) = 0;
    // False means that no task had the key. A caller that only wants the task gone can take that
    // as done, while one that expected a row has to check for it.
    virtual bool DeleteByTaskKey(std::int32_t taskKey) = 0;
    // Removes all tasks of the job with one condition. A job without tasks answers false, so false
    // alone does not show that something went wrong.
    virtual bool DeleteByJobKey(std::int32_t jobKey) = 0;
    // Key and type have to match together: with key 12 and type 1, a task on object 12 of type 2
    // stays.
    virtual bool DeleteByObject(std::int32_t objectKey, std::int32_t objectType) = 0;
    // The tasks of the given type acting on the object of that name.
    virtual void DeleteByObjectName(const std::wstring& objectName, wchar_t type) = 0;
    // Matches on the name alone, so it removes the tasks of that name from whichever jobs have
    // them. To remove one particular task, use DeleteByTaskKey.
    virtual bool DeleteByName(const std::wstring& name) = 0;
};

// Holds the code common to all databases and stays abstract, because Variant() has no body here.
// Objects are therefore made from the aliases below, not from this class. A new operation has to
// be declared in the interface too, since callers that hold the interface see nothing else.
class WrkTaskCtrlTable : public IWrkTaskCtrlTable {
public:
    // Keeps a reference to the settings, not a copy, so the settings object has to outlive this
    // one. The statement is shared, and holding it here keeps it alive for as long as the table
    // object exists.
    WrkTaskCtrlTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    // Takes 26 values in column order, with long runs of plain integers such as order, orderA,
    // orderB and orderC or taskFatal to taskOkay. Two of them swapped still compile and end up in
    // each other's columns, so check a call against this list one by one.
    std::int32_t Insert(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey, const std::wstring& name,
                        const std::wstring& type, std::int32_t sequence, std::int32_t objectType,
                        std::int32_t actionType, std::int32_t order, std::int32_t orderA, std::int32_t orderB,
                        std::int32_t orderC, const std::wstring& runStatus, const std::wstring& auditStatus,
                        const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                        std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal, std::int32_t taskError,
                        std::int32_t taskWarning, std::int32_t taskInfo, std::int32_t taskOkay, std::int32_t chkpNumber,
                        std::int32_t abortLevel, const std::wstring& actionInd) override;
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByTaskKey(std::int32_t taskKey) override;
    // sortFlag is tested against 0 only, so 1 and -1 both give the descending order.
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByJobKey(std::int32_t jobKey, std::int32_t sortFlag) override;
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByObject(std::int32_t objectKey, std::int32_t objectType) override;
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByName(const std::wstring& name) override;
    // jobKey and order are neighbours of the same type: job 3, order 10 is passed as 3, 10, and
    // the reverse compiles but asks for order 3 of job 10.
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByJobKeyAndOrder(std::int32_t jobKey, std::int32_t order,
                                                                      bool currentJob) override;
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> GetByNameJobKeyAndActionType(std::int32_t jobKey,
                                                                               const std::wstring& name,
                                                                               std::int32_t actionType,
                                                                               bool currentJob) override;
    // In column order the task key is first and the object key third. The object key is left out
    // of the assignments on every RDBMS, and on SQL Server the task key is left out too, because
    // an identity column cannot be updated there.
    bool UpdateByTaskKey(std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey, const std::wstring& name,
                         const std::wstring& type, std::int32_t sequence, std::int32_t objectType,
                         std::int32_t actionType, std::int32_t order, std::int32_t orderA, std::int32_t orderB,
                         std::int32_t orderC, const std::wstring& runStatus, const std::wstring& auditStatus,
                         const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                         std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal, std::int32_t taskError,
                         std::int32_t taskWarning, std::int32_t taskInfo, std::int32_t taskOkay,
                         std::int32_t chkpNumber, std::int32_t abortLevel, const std::wstring& actionInd) override;
    bool UpdateByJobKey(std::int32_t jobKey, std::int32_t taskKey, std::int32_t objectKey, const std::wstring& name,
                        const std::wstring& type, std::int32_t sequence, std::int32_t objectType,
                        std::int32_t actionType, std::int32_t order, std::int32_t orderA, std::int32_t orderB,
                        std::int32_t orderC, const std::wstring& runStatus, const std::wstring& auditStatus,
                        const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                        std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal, std::int32_t taskError,
                        std::int32_t taskWarning, std::int32_t taskInfo, std::int32_t taskOkay, std::int32_t chkpNumber,
                        std::int32_t abortLevel, const std::wstring& actionInd) override;
    // objectKey serves only to find the rows. Since wtc_obj_key is not assigned, an update cannot
    // move a task to another object.
    bool UpdateByObject(std::int32_t objectKey, std::int32_t taskKey, std::int32_t jobKey, const std::wstring& name,
                        const std::wstring& type, std::int32_t sequence, std::int32_t objectType,
                        std::int32_t actionType, std::int32_t order, std::int32_t orderA, std::int32_t orderB,
                        std::int32_t orderC, const std::wstring& runStatus, const std::wstring& auditStatus,
                        const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                        std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal, std::int32_t taskError,
                        std::int32_t taskWarning, std::int32_t taskInfo, std::int32_t taskOkay, std::int32_t chkpNumber,
                        std::int32_t abortLevel, const std::wstring& actionInd) override;
    bool UpdateByName(const std::wstring& name, std::int32_t taskKey, std::int32_t jobKey, std::int32_t objectKey,
                      const std::wstring& type, std::int32_t sequence, std::int32_t objectType, std::int32_t actionType,
                      std::int32_t order, std::int32_t orderA, std::int32_t orderB, std::int32_t orderC,
                      const std::wstring& runStatus, const std::wstring& auditStatus,
                      const SQL_TIMESTAMP_STRUCT& started, const SQL_TIMESTAMP_STRUCT& completed,
                      std::int32_t avgElapsed, std::int32_t avgCount, std::int32_t taskFatal, std::int32_t taskError,
                      std::int32_t taskWarning, std::int32_t taskInfo, std::int32_t taskOkay, std::int32_t chkpNumber,
                      std::int32_t abortLevel, const std::wstring& actionInd) override;
    bool DeleteByTaskKey(std::int32_t taskKey) override;
    bool DeleteByJobKey(std::int32_t jobKey) override;
    bool DeleteByObject(std::int32_t objectKey, std::int32_t objectType) override;
    // type is a single character, unlike the integer objectType of DeleteByObject. An integer
    // variable passed here converts silently, so the compiler does not catch a mix-up of the two.
    // Nothing is returned, so the caller cannot learn from this call whether a task was removed.
    void DeleteByObjectName(const std::wstring& objectName, wchar_t type) override;
    bool DeleteByName(const std::wstring& name) override;

protected:
    // Tells the shared code which database it is writing SQL for. It must not be called from this
    // class's constructor: the derived part does not exist at that point and the function is pure
    // here.
    virtual DaoClassVariant Variant() const = 0;

private:
    // The condition is finished SQL text, so the caller has to turn keys into digits and quote
    // names before passing it.
    std::shared_ptr<IRowSet<WrkTaskCtrlTableRow>> Select(const std::wstring& condition);
    // Every column but the left-out ones set to its value text (values in
    // the row's column order), then the condition.
    bool Update(const std::vector<std::wstring>& values, std::initializer_list<std::size_t> leftOut,
                const std::wstring& condition);
    // The condition decides alone which rows go, so it has to name every column that should narrow
    // the delete. The result follows the rule of the public deletes: false when no row was
    // touched.
    bool Delete(const std::wstring& condition);

    // Not owned. A reference member also means that a table object cannot be assigned to another
    // one.
    const Rdbms::IRepositorySettings& m_settings;
    // Shared with whoever else holds the pointer, so two table objects built on the same statement
    // work through one statement, not two.
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using WrkTaskCtrlTableSqlServer = RdbmsClass<WrkTaskCtrlTable, DaoClassVariant::SqlServer>;
using WrkTaskCtrlTableDb2 = RdbmsClass<WrkTaskCtrlTable, DaoClassVariant::Db2>;
using WrkTaskCtrlTableTeradata = RdbmsClass<WrkTaskCtrlTable, DaoClassVariant::Teradata>;
using WrkTaskCtrlTableOracle = RdbmsClass<WrkTaskCtrlTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
