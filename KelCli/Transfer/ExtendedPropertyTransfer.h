#pragma once
// The repository side of an extended property definition transfer: the
// definitions of vq_ext_prop_def with the scope ids linked to each in
// vq_ext_prop_def_scope, and the import that writes them back. The scope
// links are read while the definitions are still being fetched, so the two
// tables must work on statements of different connections.
#include <atomic>
#include <memory>

#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/Transfer/TransferredDefinitions.h"

namespace Orvalin::Dao {
class IExtPropDefTable;
class IExtPropDefScopeTable;
}  // namespace Orvalin::Dao

namespace Orvalin::ExtendedProperty {

using KelCli::TransferResult;

// Which of the repository's rows an export takes.
class IRowsToExportSelector {
public:
    virtual ~IRowsToExportSelector() = default;
    virtual TransferResult<Dao::ExtPropDefTableRow> Select(
        const std::shared_ptr<Dao::IRowSet<Dao::ExtPropDefTableRow>>& rows) = 0;
};

// Every row.
class RowsToExportSelector : public IRowsToExportSelector {
public:
    TransferResult<Dao::ExtPropDefTableRow> Select(
        const std::shared_ptr<Dao::IRowSet<Dao::ExtPropDefTableRow>>& rows) override;
};

// The definitions in list order, each with its scope ids, converted one at a
// time as they are read.
class TransferMetadataReader : public KelCli::ITransferReader<TransferredDefinition> {
public:
    // None owned; all must outlive the rows Read returns.
    TransferMetadataReader(Dao::IExtPropDefTable& definitions, IRowsToExportSelector& selector,
                           Dao::IExtPropDefScopeTable& scopes, const std::atomic<bool>& cancelFlag)
        : m_definitions(definitions), m_selector(selector), m_scopes(scopes), m_cancelFlag(cancelFlag)
    {}
    TransferResult<TransferredDefinition> Read() override;

private:
    Dao::IExtPropDefTable& m_definitions;
    IRowsToExportSelector& m_selector;
    Dao::IExtPropDefScopeTable& m_scopes;
    const std::atomic<bool>& m_cancelFlag;
};

// A definition of a known variable name (in any letter case) is updated and
// keeps its place in the list; any other is added after the last. Either way
// its scopes become exactly those given. Nobody is asked. Always true.
class TransferMetadataWriter : public KelCli::ITransferWriter<TransferredDefinition> {
public:
    TransferMetadataWriter(Dao::IExtPropDefTable& definitions, Dao::IExtPropDefScopeTable& scopes,
                           const std::atomic<bool>& cancelFlag)
        : m_definitions(definitions), m_scopes(scopes), m_cancelFlag(cancelFlag)
    {}
    bool Write(const std::shared_ptr<Dao::IRowSet<TransferredDefinition>>& rows) override;

private:
    Dao::IExtPropDefTable& m_definitions;
    Dao::IExtPropDefScopeTable& m_scopes;
    const std::atomic<bool>& m_cancelFlag;
};

}  // namespace Orvalin::ExtendedProperty
