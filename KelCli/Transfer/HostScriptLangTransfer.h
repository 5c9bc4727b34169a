#pragma once
// The repository side of a host script language transfer: the languages of
// vq_script_language as transferred definitions, and the import that writes
// them back, asking before it replaces a language whose contents differ.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "DaoLib/Rows/ScriptRows.h"
#include "KelCli/Transfer/TransferredDefinitions.h"

namespace Orvalin::Dao {
class IScriptLanguageTable;
}

namespace Orvalin::HostScriptLang {

using KelCli::TransferResult;

// Which of the repository's rows an export takes.
class IRowsToExportSelector {
public:
    virtual ~IRowsToExportSelector() = default;
    virtual TransferResult<Dao::ScriptLanguageTableRow> Select(
        const std::shared_ptr<Dao::IRowSet<Dao::ScriptLanguageTableRow>>& rows) = 0;
};

// Every row.
class RowsToExportSelector : public IRowsToExportSelector {
public:
    TransferResult<Dao::ScriptLanguageTableRow> Select(
        const std::shared_ptr<Dao::IRowSet<Dao::ScriptLanguageTableRow>>& rows) override;
};

// The languages in name order, converted one at a time as they are read.
class TransferMetadataReader : public KelCli::ITransferReader<TransferredDefinition> {
public:
    // None owned; all must outlive the rows Read returns.
    TransferMetadataReader(Dao::IScriptLanguageTable& table, IRowsToExportSelector& selector,
                           const std::atomic<bool>& cancelFlag)
        : m_table(table), m_selector(selector), m_cancelFlag(cancelFlag)
    {}
    TransferResult<TransferredDefinition> Read() override;

private:
    Dao::IScriptLanguageTable& m_table;
    IRowsToExportSelector& m_selector;
    const std::atomic<bool>& m_cancelFlag;
};

class TransferMetadataWriter : public KelCli::ITransferWriter<TransferredDefinition> {
public:
    enum class ReplaceOrSkip : std::int32_t { Yes, YesAll, No, NoAll };
    // Asked, with the incoming name, before a language is replaced whose
    // description, file extension or command differs (in more than letter
    // case) from the incoming one.
    using ConflictCallback = std::function<ReplaceOrSkip(const std::wstring& name)>;

    TransferMetadataWriter(Dao::IScriptLanguageTable& table, const std::atomic<bool>& cancelFlag,
                           ConflictCallback onConflict)
        : m_table(table), m_cancelFlag(cancelFlag), m_onConflict(std::move(onConflict))
    {}

    // Inserts a language of a new name and updates one of a known name (in
    // any letter case), name included. What the callback answers holds for
    // the rest of this call only. Always true.
    bool Write(const std::shared_ptr<Dao::IRowSet<TransferredDefinition>>& rows) override;

private:
    Dao::IScriptLanguageTable& m_table;
    const std::atomic<bool>& m_cancelFlag;
    ConflictCallback m_onConflict;
};

TransferredDefinition ToTransferredDefinition(const Dao::ScriptLanguageTableRow& row);

}  // namespace Orvalin::HostScriptLang
