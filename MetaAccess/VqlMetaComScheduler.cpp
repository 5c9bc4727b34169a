// Facts the deployment and the target database operations read from the
// repository: the status of its schedulers, the SQL block terminator and the
// table and index spaces of the table-like object types.
#include <string>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

// A scheduler silent for longer is no longer listed.
constexpr int kListedHours = 240;
// The idle code goes both to a stopped scheduler and to one that has gone quiet, so a caller that
// must tell the two apart has to look at the status text.
constexpr int kRunningStatusCode = 5;
constexpr int kIdleStatusCode = 6;

// The whole hours and the minutes since vq_active_date, as two columns of
// the select list, in the repository's SQL.
CString ElapsedTimeColumns(int rdbmsType)
{
    // Whatever the branch, the text must yield two columns, hours before minutes, and end with a
    // comma, because GetSchedulerStatus puts vq_poll_flag straight behind it and binds the results
    // by position.
    switch (rdbmsType) {
        case 2:
            // Integer division gives the hours and the remainder gives the minutes: 135 minutes
            // become 135/60 = 2 and 135 - 2*60 = 15.
            return L"CONVERT(integer,DATEDIFF(mi,vq_active_date,GETDATE())/60), "
                   L"DATEDIFF(mi,vq_active_date,GETDATE()) - "
                   L"CONVERT(integer,DATEDIFF(mi,vq_active_date,GETDATE())/60)*60, ";
        case 3:
            // In DB2's TIMESTAMPDIFF the code 8 asks for hours and 4 for minutes, so the hours
            // times 60 are taken off the second figure to leave the minutes past the hour.
            return L"TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vq_active_date )) , "
                   L"TIMESTAMPDIFF(4,CHAR(CURRENT TIMESTAMP - vq_active_date )) "
                   L"- (TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vq_active_date )) *60 ), ";
        // Two and a quarter hours give 2 and 135 here, not 2 and 15. The status comes out the
        // same, since one whole hour is enough for NOT ACTIVE. The 9999 hours given to very old
        // dates lie above kListedHours, so such rows are dropped.
        case 4:
            // The minutes column counts all minutes, 9999 beyond six days.
            return L"CASE WHEN vq_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '400' DAY"
                   L"\tTHEN 9999"
                   L"\tELSE CAST ((CURRENT_TIMESTAMP - vq_active_date HOUR(4)) AS INTEGER) END,"
                   L"CASE WHEN vq_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '6' DAY"
                   L"\tTHEN 9999"
                   L"\tELSE CAST ((CURRENT_TIMESTAMP - vq_active_date MINUTE(4)) AS INTEGER) END,";
        default:
            // Subtracting Oracle dates gives days, hence the factors 24 and 60. The hours are cut
            // off but the minutes are rounded, so 1 hour 59 minutes 40 seconds comes out as 1 and
            // 60.
            return L"trunc(to_number(sysdate-vq_active_date)*24,0), "
                   L"round(to_number(sysdate-vq_active_date)*24*60,0) "
                   L"- (trunc(to_number(sysdate-vq_active_date)*24,0)*60), ";
    }
}

}  // namespace

// Rows are added behind whatever the caller's vector already holds; it is not emptied first.
bool CVqlMetaCom::GetSchedulerStatus(std::vector<SchedulerStatus>& schedulers)
{
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    const CString sql =
        L"SELECT vq_type_ind, vq_name, vq_host, vq_username, "
        L"vq_stop_msg, vq_start_date, vq_active_date, vq_stop_date, "
        L"vq_interval, vq_version, vq_job_count, " +
        ElapsedTimeColumns(rdbmsType) + L"vq_poll_flag, vq_shut_flag " + L"FROM " + MetaSchemaPrefix() +
        L"vq_wrk_scheduler" + MetaStatementTerminator();
    // The columns are added in the order of the select list. Those whose index is not kept must
    // still be added, or the later ones would shift by one.
    MetaBoundColumns columns;
    const std::size_t type = columns.AddText(1);
    const std::size_t name = columns.AddText(64);
    const std::size_t host = columns.AddText(64);
    columns.AddText(64);  // the user name
    const std::size_t stopMessage = columns.AddText(256);
    const std::size_t startDate = columns.AddText(24);
    const std::size_t activeDate = columns.AddText(24);
    const std::size_t stopDate = columns.AddText(24);
    const std::size_t interval = columns.AddInteger();
    const std::size_t version = columns.AddInteger();
    columns.AddInteger();  // the job count
    const std::size_t hours = columns.AddInteger();
    const std::size_t minutes = columns.AddInteger();
    const std::size_t pollFlag = columns.AddInteger();
    columns.AddInteger();  // the shut flag

    const auto readRow = [&] {
        // This test comes before the stop date is looked at, so stopped schedulers drop out by age
        // too: 240 hours is still listed, 241 is not.
        if (columns.Integer(hours) > kListedHours)
            return;
        SchedulerStatus scheduler;
        scheduler.stopDate = columns.Text(stopDate);
        // Teradata keeps a zero date for no date.
        if (rdbmsType == 4 && scheduler.stopDate.starts_with(L"0000"))
            scheduler.stopDate.clear();
        const int idleMinutes = columns.Integer(minutes);
        const bool polling = columns.Integer(pollFlag) == 1;
        // A stop date outweighs recent activity. Otherwise more than 15 idle minutes is too long,
        // and a polling scheduler may have less: an interval of 120 seconds allows 120/60 + 10 =
        // 12 minutes, so at 13 it is NOT ACTIVE while one that does not poll still counts as
        // Running.
        if (!scheduler.stopDate.empty()) {
            scheduler.status = L"STOPPED";
            scheduler.statusCode = kIdleStatusCode;
        } else if (idleMinutes > 15 || columns.Integer(hours) > 0 ||
                   (polling && idleMinutes > columns.Integer(interval) / 60 + 10)) {
            scheduler.status = L"NOT ACTIVE";
            scheduler.statusCode = kIdleStatusCode;
        } else {
            scheduler.status = L"Running";
            scheduler.statusCode = kRunningStatusCode;
        }
        scheduler.name = columns.Text(name);
        scheduler.host = columns.Text(host);
        scheduler.startDate = columns.Text(startDate);
        scheduler.activeDate = columns.Text(activeDate);
        scheduler.stopMessage = columns.Text(stopMessage);
        const CString letter = columns.Text(type);
        // Letters other than U and W, and an empty text, become the null character; front() is
        // reached only after a match, so it has a character to return.
        scheduler.schedulerType = letter == L"U" || letter == L"W" ? letter.front() : L'\0';
        scheduler.interval = columns.Integer(interval);
        scheduler.version = columns.Integer(version);
        schedulers.push_back(std::move(scheduler));
    };
    const ReadCheck detailed{L"Unable to determine the statuses of the schedulers", true, true};
    return RunMetaRead(sql, columns, detailed, detailed, readRow) == ReadOutcome::Done;
}

CString CVqlMetaCom::GetSqlBlockTerminator()
{
    CString terminator;
    int found = 0;
    // A failed read and an empty value end alike in the default marker, so the caller cannot tell
    // that the lookup failed.
    if (!GetTableAttributes(0, 18, terminator, found) || terminator.empty())
        return CString(EndOfStatementMarker);
    return terminator;
}

std::vector<ObjectTypeSpaces> CVqlMetaCom::GetObjectTypeSpaces()
{
    // Aggregate, Dimension, Fact Table, KPI Fact Table, Stage Table, Load
    // Table, View, Join Index, Export, Retro, Retro Copy, Data Store, EDW 3NF,
    // Hub, Satellite, Link, CUSTOM 1 and CUSTOM 2.
    static constexpr int kTypes[] = {9, 6, 5, 2, 7, 8, 18, 20, 13, 21, 22, 26, 27, 28, 29, 30, 31, 32};
    CString list;
    // The separator is left out before the first key, giving "9, 6, 5" and so on.
    for (const int objectType : kTypes)
        list += (list.empty() ? L"" : L", ") + std::to_wstring(objectType);
    // There is no ORDER BY, so callers must match entries by type key and not by position, and a
    // type without a row has no entry.
    const CString sql = L"SELECT ot_type_key, ot_tablespace, ot_index_tablespace FROM " + MetaSchemaPrefix() +
                        L"vq_obj_type WHERE ot_type_key IN (" + list + L")" + MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t objectType = columns.AddInteger();
    const std::size_t tableSpace = columns.AddText(64);
    const std::size_t indexSpace = columns.AddText(64);
    std::vector<ObjectTypeSpaces> spaces;
    const auto readRow = [&] {
        spaces.push_back(
            {columns.Integer(objectType), TrimText(columns.Text(tableSpace)), TrimText(columns.Text(indexSpace))});
    };
    const CString message = L"Unable to select the tablespaces and indexspaces from the metadata\n";
    // On failure an empty vector is returned, even if some rows had been read by then.
    if (RunMetaRead(sql, columns, {message, true, true}, {message, false, false}, readRow) != ReadOutcome::Done)
        return {};
    return spaces;
}

}  // namespace Orvalin
