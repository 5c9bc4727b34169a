#include "KelCli/Commands/ScriptLang/HostScriptLangDefinitionOperations.h"

#include <cpprest/json.h>

#include <chrono>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/Transfer/TransferFiles.h"
#include "KelCli/Transfer/TransferSupport.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

namespace hjson = web::json;

constexpr const char* HostLanguagesMember = "Host Script Language Definitions";

[[noreturn]] void FailNoHostLanguage(const std::wstring& name)
{
    throw std::runtime_error("No Host Script Language Definition exists named " + QuotedForMessage(name));
}

[[noreturn]] void FailHostLanguageExists(const std::wstring& name)
{
    throw std::runtime_error("A Host Script Language Definition already exists named " + QuotedForMessage(name));
}

void CheckHostLanguageNotEmpty(const std::wstring& text, const std::string& label)
{
    if (text.empty()) {
        throw std::runtime_error(label + " must not be empty");
    }
}

HostScriptLangDefinition HostLanguageOfRow(const Dao::ScriptLanguageTableRow& row)
{
    HostScriptLangDefinition definition;
    definition.key = row.sl_key.Value();
    definition.name = Rdbms::ToWString(row.sl_name);
    definition.description = Rdbms::ToWString(row.sl_description);
    definition.fileExtension = Rdbms::ToWString(row.sl_file_extension);
    definition.command = Rdbms::ToWString(row.sl_command);
    return definition;
}

// The definitions of a definitions file, each read and checked, all of them
// before the first is written: a file refused leaves the repository as it was.
std::vector<HostScriptLangDefinition> ReadHostLanguageFile(const std::wstring& fileName,
                                                           const std::atomic<bool>& cancelFlag)
{
    CancellationCheck cancellation(cancelFlag);
    const hjson::value document = LoadJsonFile(fileName, cancelFlag);
    RefuseNulInJson(document, "the file " + QuotedForMessage(fileName), cancelFlag);
    const JsonPlace root =
        JsonPlace::Document(document, "the file " + QuotedForMessage(fileName), DefinitionFileExpected);
    std::vector<HostScriptLangDefinition> definitions;
    for (const JsonPlace& object : root.Member(HostLanguagesMember).Elements("definition")) {
        cancellation.Check();
        HostScriptLangDefinition definition = ReadHostScriptLangDefinition(object);
        CheckingAt(object.Where(), [&] { ValidateHostScriptLangDefinition(definition); });
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

}  // namespace

HostScriptLangDefinition ReadHostScriptLangDefinition(const JsonPlace& object)
{
    HostScriptLangDefinition definition;
    definition.key = object.Member("Key").Int32();
    definition.name = object.Member("Name").Text();
    definition.rename = object.Member("Rename").Text();
    definition.description = object.Member("Description").Text();
    definition.fileExtension = object.Member("File Extension").Text();
    definition.command = object.Member("Command").Text();
    return definition;
}

void ValidateHostScriptLangDefinition(const HostScriptLangDefinition& definition)
{
    using Width = Dao::ScriptLanguageTableRow::Width;
    RequireFitsColumn(definition.rename, Width::sl_name, "Language Rename");
    CheckHostLanguageNotEmpty(definition.name, "Language Name");
    RequireFitsColumn(definition.name, Width::sl_name, "Language Name");
    RequireFitsColumn(definition.description, Width::sl_description, "Description");
    RequireFitsColumn(definition.fileExtension, Width::sl_file_extension, "File Extension");
    CheckHostLanguageNotEmpty(definition.command, "Command");
    RequireFitsColumn(definition.command, Width::sl_command, "Command");
    // As the repository's RDBMS takes them (an Oracle repository's bytes).
    Dao::RequireFitsColumn(L"vq_script_language", L"sl_name", definition.rename);
    Dao::RequireFitsColumn(L"vq_script_language", L"sl_name", definition.name);
    Dao::RequireFitsColumn(L"vq_script_language", L"sl_description", definition.description);
    Dao::RequireFitsColumn(L"vq_script_language", L"sl_file_extension", definition.fileExtension);
    Dao::RequireFitsColumn(L"vq_script_language", L"sl_command", definition.command);
}

hjson::value ExampleHostScriptLangDocument()
{
    struct Example {
        int key;
        const wchar_t* name;
        const wchar_t* description;
        const wchar_t* fileExtension;
        const wchar_t* command;
    };
    static const Example examples[] = {
        {1234, L"ALGOL W", L"A relatively conservative modification of ALGOL 60.", L"alw",
         L"C:\\Program Files\\Algol W\\algolw $SCRIPT_NAME$"},
        {1235, L"Ballerina", L"Geared towards cloud-native development.", L"blr",
         L"C:\\Program Files\\Ballerina\\tutu $SCRIPT_NAME$"},
        {1236, L"Clojure", L"Functional dialect of Lisp.", L"clj",
         L"C:\\Program Files\\Clojure\\clojure $SCRIPT_NAME$"},
        {1237, L"FLOW-MATIC", L"The first English-like data processing language.", L"fwm",
         L"C:\\Program Files\\RemingtonRandB0\\b0 $SCRIPT_NAME$"},
        {1238, L"Fortran", L"Especially suited to numeric computation and scientific computing.", L"f03",
         L"C:\\Program Files\\Fortran\\fortran $SCRIPT_NAME$"},
    };
    std::vector<hjson::value> definitions;
    for (const Example& example : examples) {
        hjson::value object = hjson::value::object(false);
        object[U("Command")] = JsonWideString(example.command);
        object[U("Description")] = JsonWideString(example.description);
        object[U("File Extension")] = JsonWideString(example.fileExtension);
        object[U("Key")] = hjson::value::number(example.key);
        object[U("Name")] = JsonWideString(example.name);
        object[U("Rename")] = JsonWideString(L"");
        definitions.push_back(std::move(object));
    }
    hjson::value document = hjson::value::object(false);
    document[U(HostLanguagesMember)] = hjson::value::array(std::move(definitions));
    return document;
}

void HostScriptLangDefinitionOperations::Add(const std::wstring& fileName)
{
    auto table = m_repository.GetDataAccessLayer().GetScriptLanguageTable();
    const std::vector<HostScriptLangDefinition> definitions = ReadHostLanguageFile(fileName, m_cancelFlag);
    CancellationCheck cancellation(m_cancelFlag);
    // The file lands whole or not at all, in the turn of the names.
    NameTurn turn(m_repository, ScriptLanguageNamesTable);
    for (const HostScriptLangDefinition& definition : definitions) {
        cancellation.Check();
        WritingDefinition(HostScriptLangDefinitionKind, definition.name, [&] {
            // The table holds no key of the name: a second definition of it
            // would make every later look-up of the name fail.
            if (table->GetByName(definition.name))
                FailHostLanguageExists(definition.name);
            table->Insert(definition.name, definition.description, definition.fileExtension, definition.command);
        });
    }
    turn.Commit();
    KEL_LOG(info) << "Added [" << definitions.size() << "] host script language definitions";
}

void HostScriptLangDefinitionOperations::Modify(const std::wstring& fileName)
{
    auto table = m_repository.GetDataAccessLayer().GetScriptLanguageTable();
    const std::vector<HostScriptLangDefinition> definitions = ReadHostLanguageFile(fileName, m_cancelFlag);
    CancellationCheck cancellation(m_cancelFlag);
    // A rename gives a name: looked up and written in the names' turn.
    NameTurn turn(m_repository, ScriptLanguageNamesTable);
    for (const HostScriptLangDefinition& definition : definitions) {
        cancellation.Check();
        // Looked up as each comes: an earlier definition of the file may
        // have given the name.
        const auto row = table->GetByName(definition.name);
        if (!row) {
            FailNoHostLanguage(definition.name);
        }
        const std::int32_t key = row->sl_key.Value();
        KEL_LOG(debug) << "HostScriptLangDefinition [" << ToLogText(definition.name) << "] has PK [" << key << "]";
        std::wstring newName = definition.name;
        if (!definition.rename.empty()) {
            KEL_LOG(debug) << "Renaming HostScriptLangDefinition [" << ToLogText(definition.name) << "] to ["
                           << ToLogText(definition.rename) << "]";
            newName = definition.rename;
            if (const auto taken = table->GetByName(newName); taken && taken->sl_key.Value() != key)
                FailHostLanguageExists(newName);
        }
        WritingDefinition(HostScriptLangDefinitionKind, definition.name, [&] {
            table->Update(key, newName, definition.description, definition.fileExtension, definition.command);
        });
    }
    turn.Commit();
    KEL_LOG(info) << "Modified [" << definitions.size() << "] host script language definitions";
}

void HostScriptLangDefinitionOperations::Delete(const std::wstring& name)
{
    auto table = m_repository.GetDataAccessLayer().GetScriptLanguageTable();
    // Looked up in the turn: a second delete finds the definition gone.
    NameTurn turn(m_repository, ScriptLanguageNamesTable);
    const auto row = table->GetByName(name);
    if (!row) {
        FailNoHostLanguage(name);
    }
    KEL_LOG(debug) << "HostScriptLangDefinition [" << ToLogText(name) << "] has PK [" << row->sl_key.Value() << "]";
    KEL_LOG(debug) << "About to delete rows from the table [vq_script_language]";
    table->Delete(row->sl_key.Value());
    turn.Commit();
}

TransferResultCode HostScriptLangDefinitionOperations::Export(const std::wstring& fileName)
{
    KEL_LOG(debug) << "Will attempt to open and write to the file [" << ToLogText(fileName) << "]";
    auto table =
        m_repository.GetDataAccessLayer().GetScriptLanguageTable(m_repository.GetConnection()->CreateStatement());
    HostScriptLang::RowsToExportSelector selector;
    HostScriptLang::TransferMetadataReader reader(*table, selector, m_cancelFlag);
    FileWriter file(fileName);
    TransferFileWriter<HostScriptLang::TransferredDefinition> writer(file, m_cancelFlag);
    ReportIfDue(m_progress, L"Exporting host script language definition");
    KEL_LOG(debug) << "Beginning the export...";
    const auto started = std::chrono::steady_clock::now();
    const TransferResultCode result = RunTransfer(reader, writer);
    KEL_LOG(info) << "Exporting host script language definitions to [" << ToLogText(fileName) << "] completed. "
                  << TransferElapsedText(started);
    return result;
}

TransferResultCode HostScriptLangDefinitionOperations::Import(const std::wstring& fileName, ReplaceOrSkip answer)
{
    KEL_LOG(debug) << "Will attempt to open and read from the file [" << ToLogText(fileName) << "]";
    auto table =
        m_repository.GetDataAccessLayer().GetScriptLanguageTable(m_repository.GetConnection()->CreateStatement());
    HostScriptLang::TransferMetadataWriter writer(*table, m_cancelFlag,
                                                  [answer](const std::wstring&) { return answer; });
    FileReader file(fileName, m_cancelFlag);
    TransferFileReader<HostScriptLang::TransferredDefinition> reader(file, m_cancelFlag);
    ReportIfDue(m_progress, L"Importing host script language definition");
    KEL_LOG(debug) << "Beginning the import...";
    const auto started = std::chrono::steady_clock::now();
    // Each name is looked up and inserted or updated in the names' turn.
    NameTurn turn(m_repository, ScriptLanguageNamesTable);
    const TransferResultCode result = RunTransfer(reader, writer);
    turn.Commit();
    KEL_LOG(info) << "Importing host script language definitions from [" << ToLogText(fileName) << "] completed. "
                  << TransferElapsedText(started);
    return result;
}

void HostScriptLangDefinitionOperations::GenerateFile(const std::wstring& fileName)
{
    WriteJsonFile(fileName, ExampleHostScriptLangDocument());
}

HostScriptLangDefinition HostScriptLangDefinitionOperations::Show(const std::wstring& name)
{
    const auto row = m_repository.GetDataAccessLayer().GetScriptLanguageTable()->GetByName(name);
    if (!row) {
        FailNoHostLanguage(name);
    }
    HostScriptLangDefinition definition = HostLanguageOfRow(*row);
    KEL_LOG(debug) << "HostScriptLangDefinition [" << ToLogText(name) << "] has PK [" << definition.key << "]";
    return definition;
}

std::vector<HostScriptLangDefinition> HostScriptLangDefinitionOperations::ListAll()
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<HostScriptLangDefinition> definitions;
    for (auto rows = m_repository.GetDataAccessLayer().GetScriptLanguageTable()->GetAll(); !rows->AtEnd();
         rows->MoveNext()) {
        cancellation.Check();
        ReportIfDue(m_progress, L"Transforming record set");
        definitions.push_back(HostLanguageOfRow(std::as_const(*rows).Current()));
    }
    return definitions;
}

}  // namespace Orvalin::KelCli
