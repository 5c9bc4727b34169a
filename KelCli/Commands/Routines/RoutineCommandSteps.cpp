/*
 * Builds what the routine commands hand back once their work is done: the messages, the line that
 * says the command succeeded and the audit entry. Each function takes the kind's word as a
 * parameter and sets it into fixed texts. The export and import functions only form text from
 * their arguments, while the show and list functions first write a record set through the run and
 * then return their outcome.
 */
#include "KelCli/Commands/Routines/RoutineCommandSteps.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin::KelCli {

VerbOutcome RoutineExportOutcome(const RoutineKindWords& kind, const std::wstring& name, const std::wstring& file,
                                 const std::wstring& connection)
{
    // Lower is a plain character pointer, which cannot be added to a literal; as a string it can
    // take part in the concatenations below.
    const std::wstring word = kind.Lower;
    return {{L"A " + word + L"'s content from " + connection + L" was read and written into the file " +
             InDoubleQuotes(file)},
            L"Exporting the " + word + L" " + InDoubleQuotes(name) + L" succeeded",
            ApiAudit(L"Exported the " + word + L" " + InDoubleQuotes(name) + L" from the meta", 0, 0, 0,
                     L"Success. Wrote to the file " + file)};
}

VerbOutcome RoutineImportDirectoryOutcome(const RoutineKindWords& kind, const std::wstring& folder, std::int32_t count,
                                          const std::wstring& connection)
{
    // A count of 3 and the word "procedure" give "3 procedures"; the same phrase goes into the
    // message, the succeeded line and the audit entry.
    const std::wstring some = std::to_wstring(count) + L" " + kind.Lower + L"s";
    return {{L"The directory " + InDoubleQuotes(folder) + L" was searched and " + some + L" were inserted into " +
             connection},
            L"Importing " + some + L" succeeded",
            ApiAudit(L"Imported " + some + L" into the meta", 1, 0, 0, L"Success. Searched the directory " + folder)};
}

VerbOutcome RoutineImportFileOutcome(const RoutineKindWords& kind, const std::wstring& file,
                                     const std::optional<std::wstring>& name, const std::wstring& connection)
{
    const std::wstring word = kind.Lower;
    std::wstring message = L"The file " + InDoubleQuotes(file) + L" was read and inserted into " + connection;
    // The test is for presence, not content: without a name the message ends at the connection,
    // with one a second sentence follows.
    if (name) {
        message += L". The value " + InDoubleQuotes(*name) + L" was used to name it.";
    }
    return {{message},
            L"Importing the " + word + L" succeeded",
            ApiAudit(L"Imported a " + word + L" into the meta", 1, 0, 0, L"Success. Read from the file " + file)};
}

VerbOutcome RoutineShowOutcome(VerbRun& run, const RoutineKindWords& kind, const std::wstring& contents)
{
    run.BeginRecordSet(kind.Capital);
    run.Record(kind.Capital + std::wstring(L" Contents"))->WriteString(L"Contents", contents);
    const std::wstring done = L"Showing the " + std::wstring(kind.Lower) + L" succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific " + std::wstring(kind.Lower) + L" from the meta", 0, 0, 0)};
}

VerbOutcome RoutineListAllOutcome(VerbRun& run, const RoutineKindWords& kind,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& routines)
{
    // The set is begun before the loop, so an empty list still yields a record set, one without
    // records.
    run.BeginRecordSet(kind.Capital + std::wstring(L"s"));
    for (const auto& [name, type] : routines) {
        // The scope lives for one pass of the loop, so both values land in the same record and it
        // has ended before the next one is asked for.
        const RecordScope record = run.NextRecord(kind.Capital);
        record->WriteString(L"Name", name);
        record->WriteString(L"Type", type);
    }
    const std::wstring done = L"Listing all " + std::wstring(kind.Lower) + L"s succeeded";
    return {{done}, done, ApiAudit(L"Selecting all " + std::wstring(kind.Lower) + L"s in the meta", 0, 0, 0)};
}

VerbOutcome RoutineListTypesOutcome(VerbRun& run, const RoutineKindWords& kind, const std::wstring& recordSet,
                                    const std::wstring& record, const std::vector<std::wstring>& types)
{
    // Both names come from the caller and are used as given, whereas the other record sets here
    // are named from the kind's capitalised word.
    run.BeginRecordSet(recordSet);
    for (const std::wstring& type : types) {
        run.Record(record)->WriteString(L"Name", type);
    }
    const std::wstring done = L"Listing all " + std::wstring(kind.Lower) + L" types succeeded";
    return {{done}, done, ApiAudit(L"Selecting all " + std::wstring(kind.Lower) + L" types in the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
