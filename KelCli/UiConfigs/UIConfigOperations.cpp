/*
 * Carries out the list, show, import, export and delete work against the repository's UI
 * configuration table. Reads go straight to the table, while import and delete take a turn on the
 * configuration names first, so that the look-up and the write that depends on it belong together.
 * Import validates and splits the file's document before it touches the table, and export rebuilds
 * that document from the row. All operations share the repository, the cancel flag and the
 * progress reporter given at construction, and a refusal leaves as an exception.
 */
#include "KelCli/UiConfigs/UIConfigOperations.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/UIConfigurationsTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/UiConfigs/UIConfigDocument.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

// Marked noreturn because callers go on to use a row right after testing it, relying on control
// never coming back from here.
[[noreturn]] void Fail(const std::wstring& text)
{
    throw std::runtime_error(Utf16ToUtf8(text));
}

}  // namespace

std::optional<std::size_t> StoredUIConfigLimit(const IRdbms& rdbms)
{
    if (rdbms.IsOracle()) {
        return 4000;
    }
    if (rdbms.IsSqlServer() || rdbms.IsTeradata()) {
        return 32000;
    }
    // No value, and not zero, stands for "no limit": ImportFile then skips the length test
    // altogether.
    return std::nullopt;
}

// Keeps references only, so the repository, the flag and the reporter must outlive this object.
UIConfigOperations::UIConfigOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                       ProgressSequence& progress)
    : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
{}

std::vector<UIConfigSummary> UIConfigOperations::ListAll()
{
    const auto rows = m_repository.GetDataAccessLayer().GetUIConfigurationsTable()->GetAll();
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<UIConfigSummary> configurations;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        // Tested for every row, so a long listing can be given up between two rows.
        cancellation.Check();
        const auto& row = rows->Current();
        std::wstring name = Rdbms::ToWString(row.uc_name);
        m_progress.ReportIfDue(L"Discovered UIConfig '" + name + L"'");
        // The braces fill description, type and name in the order UIConfigSummary declares them.
        // All three are wide strings, so a swap would still compile. The name is moved only now
        // because the progress message needed it.
        configurations.push_back(
            {Rdbms::ToWString(row.uc_description), Rdbms::ToWString(row.uc_type), std::move(name)});
    }
    return configurations;
}

std::wstring UIConfigOperations::Show(const std::wstring& name)
{
    const auto row = m_repository.GetDataAccessLayer().GetUIConfigurationsTable()->GetByNameWithJson(name);
    if (!row) {
        Fail(L"No UIConfig exists named \"" + name + L"\"");
    }
    // Lacks the name, type and description, which the row holds in columns of their own; Export is
    // the operation that puts them back.
    return Rdbms::ToWString(row->uc_config_json);
}

void UIConfigOperations::ImportFile(const std::wstring& path, bool force)
{
    m_progress.ReportIfDue(L"Importing UIConfig file '" + path + L"'");
    const std::string text = ReadCheckedUtf8File(PathFromText(path), PlainFileReadTexts(path), path, m_cancelFlag);
    // Everything the file gives is checked, before the first write, and a
    // refusal names the file.
    UIConfigImportRecord record;
    CheckingAt("the file " + QuotedForMessage(path), [&] {
        // Must come before the split, which reads its members without testing for them. Only the
        // first message reaches the user.
        const std::vector<std::wstring> messages = ValidateUIConfigJson(text);
        if (!messages.empty()) {
            Fail(L"The UIConfig has an invalid json." + messages.front());
        }
        record = SplitUIConfigDocument(text);
        using Width = Dao::UIConfigurationsTableRow::Width;
        RequireFitsColumn(record.name, Width::uc_name, "uiConfigName");
        RequireFitsColumn(record.type, Width::uc_type, "uiConfigType");
        RequireFitsColumn(record.description, Width::uc_description, "uiConfigDescription");
        const std::optional<std::size_t> limit = StoredUIConfigLimit(m_repository);
        // Measures the stored form and not the file, so white space and the three removed members
        // do not count. On Oracle a form of exactly 4000 units is accepted and one of 4001
        // refused.
        if (limit && Utf16Length(record.storedForm) > *limit) {
            Fail(L"Config length should be less than " + std::to_wstring(*limit) + L" characters");
        }
    });

    const auto table = m_repository.GetDataAccessLayer().GetUIConfigurationsTable();
    // The name is looked up and inserted in one turn.
    NameTurn turn(m_repository, UIConfigNamesTable);
    const auto existing = table->GetByName(record.name);
    if (existing && !force) {
        Fail(L"The UIConfig  already exists. Use --force to overwrite it.");
    }
    // A new configuration's row and its JSON arrive by two statements; a
    // failure between them must not leave a row without its configuration.
    Rdbms::Transaction transaction(m_repository.GetConnection());
    // Insert takes no JSON, so a new configuration gets its row here and its stored form from the
    // update below, which also serves the forced overwrite.
    if (!existing) {
        table->Insert(record.name, record.type, record.description);
    }
    m_progress.ReportIfDue(L"Updating existing UIConfig '" + record.name + L"'");
    // Finds the row in any letter case, as the look-up above did, so that a
    // forced import under another spelling replaces the configuration found.
    table->UpdateByName(record.name, record.type, record.description, record.storedForm);
    // The transaction is committed inside the turn, and the turn is closed last. If anything above
    // throws, the locals are destroyed in reverse order, so the transaction ends before the turn
    // does.
    transaction.Commit();
    turn.Commit();
}

void UIConfigOperations::Export(const std::wstring& name, const std::wstring& path, bool force)
{
    // Comes first so that an unsuitable target is refused without a query.
    CheckExportTarget(path, force);
    const auto row = m_repository.GetDataAccessLayer().GetUIConfigurationsTable()->GetByNameWithJson(name);
    if (!row) {
        Fail(L"The UIConfig does not exist.");
    }
    const std::wstring document = BuildUIConfigDocument(*row);
    m_progress.ReportIfDue(L"Exporting UIConfig data");
    FileWriteOptions options = ExportWriteOptions(force);
    // The options hold a pointer to the caller's flag, so a cancel raised during the write can
    // still be seen.
    options.Cancel = &m_cancelFlag;
    const FileWriteResult written = WriteFileAtomically(PathFromText(path), Utf16ToUtf8(document), options);
    // A full disk must not pass for a complete export.
    if (!written) {
        Fail(ExportWriteFailureText(path, written.Error, written.Opened));
    }
}

void UIConfigOperations::Delete(const std::wstring& name)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const auto table = layer.GetUIConfigurationsTable();
    // Looked up in the turn: a second delete finds the configuration gone.
    NameTurn turn(m_repository, UIConfigNamesTable);
    const auto row = table->GetByName(name);
    if (!row) {
        Fail(L"The UIConfig does not exist.");
    }
    // Asks with the type stored in the row as well as the key, which is why the row is fetched
    // first and not just its existence tested.
    if (layer.GetTableAttributesTable()->IsUiConfigurationInUse(row->uc_key.Value(), Rdbms::ToWString(row->uc_type))) {
        Fail(L"Unable to delete the UI Config!!\nThe UI Config " + name + L"  is in use by an existing Connection");
    }
    m_progress.ReportIfDue(L"Deleting UI Configuraton");
    // The last point at which a cancel still leaves the configuration in place.
    ThrowIfCancelled(m_cancelFlag);
    // Deletes by the key of the row that was found and tested, so the spelling of the name given
    // no longer matters.
    table->Delete(row->uc_key.Value());
    turn.Commit();
}

}  // namespace Orvalin::KelCli
