/*
 * Exports host script languages as definitions converted row by row, and imports definitions by
 * inserting or updating rows by name. The import first copies the stored languages into memory,
 * compares each incoming definition with that copy, and asks through the callback when one of the
 * same name differs. The answers steer two local flags, asking and skipAll, which last for the
 * rest of the loop. Whatever is not skipped is written after a fresh lookup in the table.
 */
#include "KelCli/Transfer/HostScriptLangTransfer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "KelCli/Transfer/TransferSupport.h"

namespace Orvalin::HostScriptLang {

using KelCli::TransferResultCode;

// Serves both the export and the import's copy of the stored languages, so that stored and
// incoming are compared in one form. The values go in by position: all four members are wide
// strings, so a swapped pair would still compile.
TransferredDefinition ToTransferredDefinition(const Dao::ScriptLanguageTableRow& row)
{
    return {Rdbms::ToWString(row.sl_name), Rdbms::ToWString(row.sl_description),
            Rdbms::ToWString(row.sl_file_extension), Rdbms::ToWString(row.sl_command)};
}

TransferResult<Dao::ScriptLanguageTableRow> RowsToExportSelector::Select(
    const std::shared_ptr<Dao::IRowSet<Dao::ScriptLanguageTableRow>>& rows)
{
    return {TransferResultCode::Success, rows};
}

TransferResult<TransferredDefinition> TransferMetadataReader::Read()
{
    TransferResult<Dao::ScriptLanguageTableRow> selected = m_selector.Select(m_table.GetAll());
    if (selected.code != TransferResultCode::Success) {
        return KelCli::EmptyTransfer<TransferredDefinition>(selected.code);
    }
    auto cancellation = std::make_shared<CancellationCheck>(m_cancelFlag);
    return {TransferResultCode::Success,
            Dao::TransformRowSet(selected.rows, [cancellation](const Dao::ScriptLanguageTableRow& row) {
                cancellation->Check();
                return ToTransferredDefinition(row);
            })};
}

namespace {

// Same name with other contents; letter case alone makes no difference.
bool LanguageConflicts(const TransferredDefinition& existing, const TransferredDefinition& incoming)
{
    // With "Perl" and command "perl" stored, an incoming "PERL" with command "PERL" is no conflict
    // and is updated unasked; with command "perl -w" it is one.
    return EqualsIgnoreUpperCase(existing.name, incoming.name) &&
           !(EqualsIgnoreUpperCase(existing.description, incoming.description) &&
             EqualsIgnoreUpperCase(existing.fileExtension, incoming.fileExtension) &&
             EqualsIgnoreUpperCase(existing.command, incoming.command));
}

}  // namespace

bool TransferMetadataWriter::Write(const std::shared_ptr<Dao::IRowSet<TransferredDefinition>>& rows)
{
    // Taken once: a name the file holds twice is inserted, then updated,
    // without a question.
    std::vector<TransferredDefinition> existing;
    for (auto stored = m_table.GetAll(); !stored->AtEnd(); stored->MoveNext()) {
        existing.push_back(ToTransferredDefinition(std::as_const(*stored).Current()));
    }
    // With nothing stored there is nothing to conflict with, so the comparison is left out for the
    // whole loop.
    bool asking = !existing.empty();
    bool skipAll = false;

    CancellationCheck cancellation(m_cancelFlag);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        const TransferredDefinition& incoming = std::as_const(*rows).Current();
        if (asking) {
            const bool conflict = std::any_of(existing.begin(), existing.end(),
                                              [&](const auto& stored) { return LanguageConflicts(stored, incoming); });
            if (conflict) {
                // After NoAll just the conflicting languages are dropped; new names and those that
                // differ in letter case alone still reach the write below.
                if (skipAll) {
                    continue;
                }
                switch (m_onConflict(incoming.name)) {
                    case ReplaceOrSkip::Yes:
                        break;
                    case ReplaceOrSkip::YesAll:
                        // Ends the comparison for the remaining rows too, so later conflicts are
                        // replaced without a question.
                        asking = false;
                        break;
                    case ReplaceOrSkip::No:
                        // Inside the switch, continue belongs to the for loop, so MoveNext still
                        // runs and the skipped row is passed.
                        continue;
                    case ReplaceOrSkip::NoAll:
                        skipAll = true;
                        continue;
                    default:
                        throw std::logic_error("Reply not recognized.  Expected Yes, No, Yes All or No All.");
                }
            }
        }
        KelCli::WritingDefinition(KelCli::HostScriptLangDefinitionKind, incoming.name, [&] {
            // Looked up in the table, not in existing, because that copy lacks the rows this loop
            // has inserted.
            if (const auto row = m_table.GetByName(incoming.name)) {
                m_table.Update(row->sl_key.Value(), incoming.name, incoming.description, incoming.fileExtension,
                               incoming.command);
            } else {
                m_table.Insert(incoming.name, incoming.description, incoming.fileExtension, incoming.command);
            }
        });
    }
    return true;
}

}  // namespace Orvalin::HostScriptLang
