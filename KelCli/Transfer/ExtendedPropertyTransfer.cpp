/*
 * Streams extended property definitions with their scope ids out of the repository, and writes
 * transferred ones back into it. Reading is lazy: Read returns a row set whose transform runs as
 * the consumer advances, so the scope queries and cancel checks happen in the consumer's loop,
 * after Read has returned. Writing looks each definition up by variable name, settles its key by
 * update or insert, then replaces the scope links under that key.
 */
#include "KelCli/Transfer/ExtendedPropertyTransfer.h"

#include "CommonLib/Cancellation.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"
#include "KelCli/Transfer/TransferSupport.h"

namespace Orvalin::ExtendedProperty {

using KelCli::TransferResultCode;

TransferResult<Dao::ExtPropDefTableRow> RowsToExportSelector::Select(
    const std::shared_ptr<Dao::IRowSet<Dao::ExtPropDefTableRow>>& rows)
{
    return {TransferResultCode::Success, rows};
}

TransferResult<TransferredDefinition> TransferMetadataReader::Read()
{
    TransferResult<Dao::ExtPropDefTableRow> selected = m_selector.Select(m_definitions.GetAll());
    // A selector's other code is passed on as it is, with an empty row set and before any scope is
    // read.
    if (selected.code != TransferResultCode::Success) {
        return KelCli::EmptyTransfer<TransferredDefinition>(selected.code);
    }
    // Shared because the transform outlives this call: the returned rows keep it, and copies of it
    // use the one check.
    auto cancellation = std::make_shared<CancellationCheck>(m_cancelFlag);
    // Bound to the table itself, so the lambda need not capture this and the rows do not depend on
    // the reader object.
    Dao::IExtPropDefScopeTable& scopeTable = m_scopes;
    return {TransferResultCode::Success,
            Dao::TransformRowSet(selected.rows, [cancellation, &scopeTable](const Dao::ExtPropDefTableRow& row) {
                cancellation->Check();
                TransferredDefinition definition;
                definition.variableName = Rdbms::ToWString(row.epd_variable_name);
                definition.displayName = Rdbms::ToWString(row.epd_display_name);
                definition.description = Rdbms::ToWString(row.epd_desc);
                const std::wstring mask = Rdbms::ToWString(row.epd_mask);
                // Just the single letter Y, in either case, means masked; any other text, the
                // empty one included, reads as false.
                definition.masked = mask == L"Y" || mask == L"y";
                for (auto links = scopeTable.GetByDefKey(row.epd_key.Value()); !links->AtEnd(); links->MoveNext()) {
                    cancellation->Check();
                    definition.scopes.push_back(std::as_const(*links).Current().epds_scope_id.Value());
                }
                return definition;
            })};
}

bool TransferMetadataWriter::Write(const std::shared_ptr<Dao::IRowSet<TransferredDefinition>>& rows)
{
    CancellationCheck cancellation(m_cancelFlag);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        const TransferredDefinition& definition = std::as_const(*rows).Current();
        KelCli::WritingDefinition(KelCli::ExtPropDefinitionKind, definition.variableName, [&] {
            std::int32_t key = 0;
            if (const auto existing = m_definitions.GetByVariableName(definition.variableName)) {
                key = existing->epd_key.Value();
                m_definitions.Update(key, definition.variableName, definition.displayName, definition.description,
                                     definition.masked, existing->epd_order.Value());
            } else {
                key = m_definitions.InsertAtEnd(definition.variableName, definition.displayName, definition.description,
                                                definition.masked);
            }
            // Deleting first makes this a replacement, not a merge: stored scopes 1, 2 with
            // incoming 2, 3 end as 2, 3, and the insert of 2 meets no old link.
            m_scopes.DeleteByDefKey(key);
            m_scopes.InsertAll(key, definition.scopes);
        });
    }
    return true;
}

}  // namespace Orvalin::ExtendedProperty
