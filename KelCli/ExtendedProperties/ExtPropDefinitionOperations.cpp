/*
 * Moves extended property definitions between JSON definitions files, transfer files and the
 * repository, and reads them back for display. Add and Modify share one path: the scope rows are
 * loaded, the file is turned into checked entries of a definition and its scope ids, and the
 * entries are then written in file order inside a NameTurn that is committed last. Delete and
 * Import write inside such a turn too; the reading operations take none. A scope belongs to a
 * definition through a link row holding the definition's key, so that key has to be known before
 * links can be written.
 */
#include "KelCli/ExtendedProperties/ExtPropDefinitionOperations.h"

#include <cpprest/json.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/Transfer/ExtendedPropertyTransfer.h"
#include "KelCli/Transfer/TransferFiles.h"
#include "KelCli/Transfer/TransferSupport.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

namespace ejson = web::json;

// Shared by the reader of definitions files and the example document, so a generated file has its
// list where Add and Modify look for it. The example passes it through U(), which leaves its
// argument alone only where cpprest strings are narrow.
constexpr const char* ExtPropDefinitionsMember = "Extended Property Definitions";

// Being noreturn, it lets Modify, Delete and Show use the row straight after their check, with no
// else branch, and gives the three one wording for a missing name.
[[noreturn]] void FailNoExtPropDefinition(const std::wstring& variableName)
{
    throw std::runtime_error("No Extended Property Definition exists named " + QuotedForMessage(variableName));
}

// A key that cannot be read back would link the scopes to no definition.
std::int32_t RequireInsertedDefinitionKey(std::int32_t key, const std::wstring& variableName)
{
    // Only a negative key counts as a failed read-back; 0 passes as a key. The throw comes before
    // any link is inserted and before the turn is committed.
    if (key < 0) {
        throw std::runtime_error("The key of the new Extended Property Definition " + QuotedForMessage(variableName) +
                                 " could not be read back");
    }
    return key;
}

// A definition of a definitions file with the scope rows it links to.
struct ExtPropDefinitionToWrite {
    ExtPropDefinitionRecord definition;
    // One id per entry of definition.scopes, in the same order. LinkScopes needs only these ids,
    // so the scope texts are not looked up again while writing.
    std::vector<std::int32_t> scopeIds;
};

// The definitions of a definitions file, each read and checked and its scopes
// found among the scope rows, all of them before the first is written: a file
// refused leaves the repository as it was.
std::vector<ExtPropDefinitionToWrite> ReadExtPropDefinitionFile(const std::wstring& fileName,
                                                                const std::vector<ExtPropScope>& scopeRows,
                                                                const std::atomic<bool>& cancelFlag,
                                                                CancellationCheck& cancellation)
{
    const ejson::value document = LoadJsonFile(fileName, cancelFlag);
    // The whole document is checked before any member is taken from it, so the parsing below works
    // only on texts that passed.
    RefuseNulInJson(document, "the file " + QuotedForMessage(fileName), cancelFlag);
    const JsonPlace root =
        JsonPlace::Document(document, "the file " + QuotedForMessage(fileName), DefinitionFileExpected);
    std::vector<ExtPropDefinitionToWrite> definitions;
    for (const JsonPlace& object : root.Member(ExtPropDefinitionsMember).Elements("definition")) {
        cancellation.Check();
        ExtPropDefinitionToWrite read{ParseExtPropDefinition(object), {}};
        // Validate and FindScopeId are not handed the place in the file, so CheckingAt is given it
        // for them. Parsing stands outside because it receives the JsonPlace itself.
        CheckingAt(object.Where(), [&] {
            read.definition.Validate();
            for (const ExtPropScopeString& scope : read.definition.scopes) {
                read.scopeIds.push_back(FindScopeId(scopeRows, scope));
            }
        });
        definitions.push_back(std::move(read));
    }
    return definitions;
}

// Only adds rows: an empty list writes nothing, and links the key already has stay. A caller that
// replaces scopes has to delete the old links first, as Modify does.
void LinkScopes(std::int32_t key, const std::vector<std::int32_t>& scopeIds, Dao::IExtPropDefScopeTable& links)
{
    for (const std::int32_t scopeId : scopeIds) {
        links.Insert(key, scopeId);
    }
}

}  // namespace

std::vector<ExtPropScope> ExtPropDefinitionOperations::ScopeRows()
{
    std::vector<ExtPropScope> rows;
    for (const Dao::IExtPropScopeTable::Scope& scope :
         m_repository.GetDataAccessLayer().GetExtPropScopeTable()->SelectAll()) {
        // The values are matched to the members of ExtPropScope by position, so a change to the
        // order of its members has to be made here as well.
        rows.push_back({scope.identifier, scope.connectionType, scope.objectType, scope.databaseType});
    }
    return rows;
}

void ExtPropDefinitionOperations::Add(const std::wstring& fileName)
{
    CancellationCheck cancellation(m_cancelFlag);
    auto& layer = m_repository.GetDataAccessLayer();
    auto definitions = layer.GetExtPropDefTable();
    auto links = layer.GetExtPropDefScopeTable();
    // Read before the turn is opened, so a file that is refused never takes the turn, and the turn
    // is not held while the file is parsed.
    const std::vector<ExtPropDefinitionToWrite> file =
        ReadExtPropDefinitionFile(fileName, ScopeRows(), m_cancelFlag, cancellation);
    // The file lands whole or not at all, in the turn of the names.
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    // Entries are written one at a time, each seeing those before it. With the names X, Y, X the
    // third entry is refused, and as Commit is then never reached, the first X and Y do not stay
    // either.
    for (const ExtPropDefinitionToWrite& entry : file) {
        cancellation.Check();
        const ExtPropDefinitionRecord& definition = entry.definition;
        const std::vector<std::int32_t>& scopeIds = entry.scopeIds;
        WritingDefinition(ExtPropDefinitionKind, definition.variableName, [&] {
            // The table holds no key of the name: a second definition of it
            // is refused here, as its scopes could not be told from the
            // first one's.
            if (definitions->GetByVariableName(definition.variableName)) {
                throw std::runtime_error("An Extended Property Definition already exists named " +
                                         QuotedForMessage(definition.variableName));
            }
            // The definition row goes in first because its key is made by the insert; the link
            // rows below carry that key.
            const std::int32_t key = RequireInsertedDefinitionKey(
                definitions->InsertWithOrder(definition.variableName, definition.displayName, definition.description,
                                             definition.masked, definition.order),
                definition.variableName);
            LinkScopes(key, scopeIds, *links);
        });
    }
    // The one commit for the whole file. An exception from any entry leaves the function above
    // this line, and the count is logged only once the entries are in.
    turn.Commit();
    KEL_LOG(info) << "Added [" << file.size() << "] extended property definitions";
}

void ExtPropDefinitionOperations::Modify(const std::wstring& fileName)
{
    CancellationCheck cancellation(m_cancelFlag);
    auto& layer = m_repository.GetDataAccessLayer();
    auto definitions = layer.GetExtPropDefTable();
    auto links = layer.GetExtPropDefScopeTable();
    const std::vector<ExtPropDefinitionToWrite> file =
        ReadExtPropDefinitionFile(fileName, ScopeRows(), m_cancelFlag, cancellation);
    // A rename gives a name: looked up and written in the names' turn.
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    // Entries take effect in file order, which matters for renames. Exchanging the names A and B
    // with two entries fails at the first one, since B still belongs to the other key; a later
    // entry may, however, use a name that an earlier one has just given.
    for (const ExtPropDefinitionToWrite& entry : file) {
        cancellation.Check();
        const ExtPropDefinitionRecord& definition = entry.definition;
        const std::vector<std::int32_t>& scopeIds = entry.scopeIds;
        // Looked up as each comes: an earlier definition of the file may
        // have given the name.
        const auto row = definitions->GetByVariableName(definition.variableName);
        if (!row) {
            FailNoExtPropDefinition(definition.variableName);
        }
        // From here on the definition is addressed by key, so the update and the links still reach
        // the right row when the name changes.
        const std::int32_t key = row->epd_key.Value();
        KEL_LOG(debug) << "ExtPropDefinition [" << ToLogText(definition.variableName) << "] has PK [" << key << "]";
        // Without a rename the name is still written, in the spelling of the file. The lookup
        // ignores letter case, so an entry "NAS" that finds the row "Nas" changes the stored name
        // to "NAS".
        std::wstring newName = definition.variableName;
        // An empty rename means that the name is kept, which is also what the generated example
        // file holds for each definition.
        if (!definition.variableRename.empty()) {
            KEL_LOG(debug) << "Renaming ExtPropDefinition [" << ToLogText(definition.variableName) << "] to ["
                           << ToLogText(definition.variableRename) << "]";
            // The check below compares keys, not texts, so a change of letter case alone is
            // allowed: renaming "nas" to "NAS" under key 7 finds key 7 itself and goes on, while
            // finding key 9 is refused.
            newName = definition.variableRename;
            // Two definitions of one name could no longer be told apart: the
            // new name may be the definition's own alone.
            if (const auto taken = definitions->GetByVariableName(newName); taken && taken->epd_key.Value() != key) {
                throw std::runtime_error("An Extended Property Definition already exists named " +
                                         QuotedForMessage(newName));
            }
        }
        WritingDefinition(ExtPropDefinitionKind, definition.variableName, [&] {
            definitions->Update(key, newName, definition.displayName, definition.description, definition.masked,
                                definition.order);
            // The delete has to come before the inserts: it removes the links by definition key
            // and would take the new ones with it if the order were turned round. Scopes the file
            // no longer names are dropped this way.
            links->DeleteByDefKey(key);
            LinkScopes(key, scopeIds, *links);
        });
    }
    turn.Commit();
    KEL_LOG(info) << "Modified [" << file.size() << "] extended property definitions";
}

void ExtPropDefinitionOperations::Delete(const std::wstring& variableName)
{
    auto& layer = m_repository.GetDataAccessLayer();
    auto definitions = layer.GetExtPropDefTable();
    // The definition is looked up and deleted with its scopes and values in
    // the turn a modify takes to replace its scopes: a second delete finds
    // it gone, and no scope or value is left of it.
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    // A missing name throws before any delete has run, so there is nothing to undo in that case.
    const auto row = definitions->GetByVariableName(variableName);
    if (!row) {
        FailNoExtPropDefinition(variableName);
    }
    const std::int32_t key = row->epd_key.Value();
    KEL_LOG(debug) << "ExtPropDefinition [" << ToLogText(variableName) << "] has PK [" << key << "]";
    auto links = layer.GetExtPropDefScopeTable();
    auto values = layer.GetExtPropValueTable();
    KEL_LOG(debug)
        << "About to delete rows from the tables [vq_ext_prop_def, vq_ext_prop_def_scope, vq_ext_prop_value]";
    links->DeleteByDefKey(key);
    definitions->Delete(key);
    // This table takes its keys as a list of texts, hence the conversion: key 42 is passed as
    // "42". The key was copied from the row earlier, so it is still at hand after the definition
    // row is deleted.
    values->DeleteByDefKeys({std::to_wstring(key)});
    turn.Commit();
}

TransferResultCode ExtPropDefinitionOperations::Export(const std::wstring& fileName)
{
    KEL_LOG(debug) << "Will attempt to open and write to the file [" << ToLogText(fileName) << "]";
    auto& layer = m_repository.GetDataAccessLayer();
    auto definitions = layer.GetExtPropDefTable(m_repository.GetConnection()->CreateStatement());
    // The links are read over the second connection, so their statement does not share a
    // connection with the one that reads the definitions. Import does the opposite, since both of
    // its tables must be in one transaction.
    auto links = layer.GetExtPropDefScopeTable(m_repository.GetSecondConnection()->CreateStatement());
    // Left as constructed: this command sets no choice of rows on it.
    ExtendedProperty::RowsToExportSelector selector;
    ExtendedProperty::TransferMetadataReader reader(*definitions, selector, *links, m_cancelFlag);
    ReportIfDue(m_progress, L"Exporting extended property definition");
    FileWriter file(fileName);
    TransferFileWriter<ExtendedProperty::TransferredDefinition> writer(file, m_cancelFlag);
    KEL_LOG(debug) << "Beginning the export...";
    // A steady clock, so a change of the system time during the transfer cannot distort the
    // elapsed time in the log.
    const auto started = std::chrono::steady_clock::now();
    const TransferResultCode result = RunTransfer(reader, writer);
    KEL_LOG(info) << "Exporting extended property definitions to [" << ToLogText(fileName) << "] completed. "
                  << TransferElapsedText(started);
    return result;
}

TransferResultCode ExtPropDefinitionOperations::Import(const std::wstring& fileName)
{
    KEL_LOG(debug) << "Will attempt to open and read from the file [" << ToLogText(fileName) << "]";
    auto& layer = m_repository.GetDataAccessLayer();
    // Both tables on the one connection of the transaction: the file lands
    // whole or not at all.
    auto definitions = layer.GetExtPropDefTable(m_repository.GetConnection()->CreateStatement());
    auto links = layer.GetExtPropDefScopeTable(m_repository.GetConnection()->CreateStatement());
    ExtendedProperty::TransferMetadataWriter writer(*definitions, *links, m_cancelFlag);
    ReportIfDue(m_progress, L"Importing extended property definition");
    FileReader file(fileName, m_cancelFlag);
    TransferFileReader<ExtendedProperty::TransferredDefinition> reader(file, m_cancelFlag);
    const auto started = std::chrono::steady_clock::now();
    KEL_LOG(debug) << "Beginning the import...";
    // Each name is looked up and inserted or updated in the names' turn.
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    const TransferResultCode result = RunTransfer(reader, writer);
    // Reached whenever RunTransfer returns, whichever result code it gives; only an exception
    // skips the commit.
    turn.Commit();
    KEL_LOG(info) << "Importing extended property definitions from [" << ToLogText(fileName) << "] completed. "
                  << TransferElapsedText(started);
    return result;
}

ejson::value ExampleExtPropDefinitionDocument()
{
    const auto connections = [](std::initializer_list<ConnectionType> types) {
        std::vector<std::wstring> names;
        for (const ConnectionType type : types) {
            // A type without a name gives an empty text here instead of a failure, and the same
            // goes for the database types below. A type added to the examples therefore needs a
            // name in its conversion function.
            names.push_back(ConnectionTypeToString(type).value_or(L""));
        }
        return names;
    };
    const auto databases = [](std::initializer_list<RdbmsType> types) {
        std::vector<std::wstring> names;
        for (const RdbmsType type : types) {
            names.push_back(TargetTypeToString(type).value_or(L""));
        }
        return names;
    };
    std::vector<std::wstring> objectTypes;
    // The order of these keys is the order in which the scope texts appear in the example that
    // uses them.
    for (const int key : {8, 7, 6, 5, 9, 26, 27, 18, 28, 29, 30}) {
        objectTypes.push_back(ObjectTypeDisplayName(key));
    }
    const std::vector<std::wstring> cloud =
        databases({RdbmsType::Greenplum, RdbmsType::Netezza, RdbmsType::Pdw, RdbmsType::Teradata});
    struct Example {
        int key;
        const wchar_t* variableName;
        const wchar_t* displayName;
        bool masked;
        int order;
        std::vector<std::wstring> scopes;
        const wchar_t* description;
    };
    // The keys only fill the "Key" member of the example. Add takes its key from the insert and
    // Modify from the row found by name, so neither writes to the key given here. Orders need not
    // be unique: three of the five examples have order 1.
    const Example examples[] = {
        {1234, L"NAS_Computer_Name", L"NAS", false, 0,
         connections({ConnectionType::Hadoop, ConnectionType::UnixLinux, ConnectionType::Windows}),
         L"Central location for shared files, including developer tools and mirrored google drive files."},
        {1235, L"AMAZON_CLOUD_HOST", L"Amazon Cloud Host", false, 1, cloud,
         L"The name of the cloud storage server. This is actually an umbrella name that resolves to one of the "
         L"servers in the farm."},
        {1236, L"AMAZON_CLOUD_PASSWORD", L"Amazon Cloud Password", true, 1, cloud,
         L"The password of the cloud storage server. Must be > 20 characters, have at least one number and one "
         L"symbol."},
        {1237, L"Sales_Database_Version", L"Sales Database", false, 1,
         databases({RdbmsType::Db2, RdbmsType::Greenplum, RdbmsType::Hive, RdbmsType::Oracle, RdbmsType::Pdw,
                    RdbmsType::SqlServer}),
         L"The full name of the database containing raw sales data exported form SalesForce. It will require "
         L"cleaning before passing along to Vezadi v3."},
        {1238, L"Ilog_Diagram_Threshold", L"IBM ILog Diagrammer branching point", false, 2, objectTypes,
         L"Once this threshold is reached, we need to switch over to the earlier version. This current version, "
         L"v3.03.233, crashes when the number of nodes grows too high."},
    };
    std::vector<ejson::value> definitions;
    for (const Example& example : examples) {
        std::vector<ejson::value> scopes;
        for (const std::wstring& scope : example.scopes) {
            scopes.push_back(JsonWideString(scope));
        }
        // With false, cpprest keeps the members sorted by name, not in the order of the
        // assignments below, so moving these lines does not change the file.
        ejson::value object = ejson::value::object(false);
        object[U("Description")] = JsonWideString(example.description);
        object[U("Display Name")] = JsonWideString(example.displayName);
        object[U("Is Masked")] = ejson::value::boolean(example.masked);
        object[U("Key")] = ejson::value::number(example.key);
        object[U("Order")] = ejson::value::number(example.order);
        object[U("Scopes")] = ejson::value::array(std::move(scopes));
        object[U("Variable Name")] = JsonWideString(example.variableName);
        object[U("Variable Rename")] = JsonWideString(L"");
        definitions.push_back(std::move(object));
    }
    ejson::value document = ejson::value::object(false);
    document[U(ExtPropDefinitionsMember)] = ejson::value::array(std::move(definitions));
    return document;
}

void ExtPropDefinitionOperations::GenerateFile(const std::wstring& fileName)
{
    // Needs no repository, which is why the method can be static.
    WriteJsonFile(fileName, ExampleExtPropDefinitionDocument());
}

ExtPropDefinitionRecord ExtPropDefinitionOperations::Show(const std::wstring& variableName)
{
    CancellationCheck cancellation(m_cancelFlag);
    auto& layer = m_repository.GetDataAccessLayer();
    const auto row = layer.GetExtPropDefTable()->GetByVariableName(variableName);
    if (!row) {
        FailNoExtPropDefinition(variableName);
    }
    ExtPropDefinitionRecord record = ToExtPropDefinitionRecord(*row);
    // Loaded once and searched in memory, so the loop below needs no query of its own for each
    // link.
    const std::vector<ExtPropScope> scopeRows = ScopeRows();
    KEL_LOG(debug) << "ExtPropDefinition [" << ToLogText(variableName) << "] has PK [" << record.key << "]";
    auto links = layer.GetExtPropDefScopeTable()->GetByDefKey(record.key);
    // Asked before the loop to tell a definition without links, which fails, from one whose links
    // are all skipped below, which is returned with no scopes.
    if (links->WasEmpty()) {
        throw std::runtime_error("No Extended Property Definition scope exists named " +
                                 QuotedForMessage(variableName));
    }
    for (; !links->AtEnd(); links->MoveNext()) {
        cancellation.Check();
        const std::int32_t scopeId = std::as_const(*links).Current().epds_scope_id.Value();
        const auto scopeRow = std::find_if(scopeRows.begin(), scopeRows.end(),
                                           [scopeId](const ExtPropScope& scope) { return scope.id == scopeId; });
        // A link whose id has no scope row, or whose row gives no scope text, is passed over
        // without an error. With three links of which one has no row, at most two scopes are
        // returned.
        if (scopeRow != scopeRows.end()) {
            if (auto scope = LinkedScopeString(*scopeRow)) {
                record.scopes.push_back(std::move(*scope));
            }
        }
        ReportIfDue(m_progress, L"Retrieving extended property scopes");
    }
    KEL_LOG(debug) << "ExtPropDefinition [" << ToLogText(variableName) << "] has [" << record.scopes.size()
                   << "] scopes";
    return record;
}

std::vector<ExtPropDefinitionRecord> ExtPropDefinitionOperations::ListAll()
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<ExtPropDefinitionRecord> records;
    for (auto rows = m_repository.GetDataAccessLayer().GetExtPropDefTable()->GetAll(); !rows->AtEnd();
         rows->MoveNext()) {
        // Checked for each row, so a long listing can be stopped part-way; the records gathered so
        // far are then not returned.
        cancellation.Check();
        ReportIfDue(m_progress, L"Transforming record set");
        records.push_back(ToExtPropDefinitionRecord(std::as_const(*rows).Current()));
    }
    return records;
}

std::vector<ExtPropScopeString> ExtPropDefinitionOperations::ListScopes()
{
    const std::vector<ExtPropScope> scopeRows = ScopeRows();
    // Looks at the flag once whatever the number of rows, so a cancellation during the load is
    // noticed even when there is no row to select from.
    ThrowIfCancelled(m_cancelFlag);
    CancellationCheck cancellation(m_cancelFlag);
    return SelectListableScopes(scopeRows, cancellation);
}

}  // namespace Orvalin::KelCli
