/*
 * Turns definitions of both kinds into the JSON transfer document and back. The reader and writer
 * templates do what the kinds have in common (cancel checks, the format number, the array of
 * definitions) and leave the members to the overload of DefinitionToJson or DefinitionFromJson for
 * their type. Reading goes from text to parsed document to a vector of checked definitions,
 * wrapped in a row set once the last has passed. Writing gathers the rows in memory and hands the
 * file one string. The member names must agree in both directions.
 */
#include <cpprest/json.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Transfer/TransferSupport.h"
#include "KelCli/Transfer/TransferredDefinitions.h"

namespace Orvalin::KelCli {

namespace {

namespace tjson = web::json;

// The scope ids keep their order, as a JSON array does, and a definition without scopes gets an
// empty array rather than no member.
tjson::value DefinitionToJson(const ExtendedProperty::TransferredDefinition& definition)
{
    std::vector<tjson::value> scopes;
    scopes.reserve(definition.scopes.size());
    for (const std::int32_t scope : definition.scopes) {
        scopes.push_back(tjson::value::number(scope));
    }
    // Kept in ascending order of name, whatever the order they are set in.
    tjson::value object = tjson::value::object(false);
    object[U("description")] = JsonWideString(definition.description);
    object[U("displayName")] = JsonWideString(definition.displayName);
    object[U("masked")] = tjson::value::boolean(definition.masked);
    object[U("scopes")] = tjson::value::array(std::move(scopes));
    object[U("variableName")] = JsonWideString(definition.variableName);
    return object;
}

// Here too object(false) has the library sort members by name, so a new member lands in its sorted
// place wherever its line stands.
tjson::value DefinitionToJson(const HostScriptLang::TransferredDefinition& definition)
{
    tjson::value object = tjson::value::object(false);
    object[U("command")] = JsonWideString(definition.command);
    object[U("description")] = JsonWideString(definition.description);
    object[U("fileExtension")] = JsonWideString(definition.fileExtension);
    object[U("name")] = JsonWideString(definition.name);
    return object;
}

// Each definition is checked against the columns that take it as it is read,
// so that the whole file is checked before the first row is written.
void DefinitionFromJson(const JsonPlace& object, ExtendedProperty::TransferredDefinition& definition)
{
    definition.description = object.Member("description").Text();
    definition.displayName = object.Member("displayName").Text();
    definition.masked = object.Member("masked").Boolean();
    for (const JsonPlace& scope : object.Member("scopes").Elements("scope")) {
        const std::int32_t id = scope.WholeInt32();
        // The repository keeps a definition's scope once: a second would be
        // refused after the definition's rows had changed.
        if (std::find(definition.scopes.begin(), definition.scopes.end(), id) != definition.scopes.end()) {
            scope.Fail("repeats the scope id " + std::to_string(id));
        }
        definition.scopes.push_back(id);
    }
    definition.variableName = object.Member("variableName").Text();
    using Width = Dao::ExtPropDefTableRow::Width;
    // Run with the definition's place at hand, so that a text too long is reported with the
    // definition it stands in.
    CheckingAt(object.Where(), [&] {
        RequireFitsColumn(definition.variableName, Width::epd_variable_name, "Variable Name");
        RequireFitsColumn(definition.displayName, Width::epd_display_name, "Display Name");
        RequireFitsColumn(definition.description, Width::epd_desc, "Description");
        // As the repository's RDBMS takes them (an Oracle repository's bytes).
        Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_variable_name", definition.variableName);
        Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_display_name", definition.displayName);
        Dao::RequireFitsColumn(L"vq_ext_prop_def", L"epd_desc", definition.description);
    });
}

void DefinitionFromJson(const JsonPlace& object, HostScriptLang::TransferredDefinition& definition)
{
    definition.command = object.Member("command").Text();
    definition.description = object.Member("description").Text();
    definition.fileExtension = object.Member("fileExtension").Text();
    definition.name = object.Member("name").Text();
    using Width = Dao::ScriptLanguageTableRow::Width;
    // The same two rounds as for extended properties: the declared widths first, then each column
    // as the RDBMS measures it. A text can pass one and fail the other: ten letters "é" are 10
    // characters but 20 bytes in UTF-8.
    CheckingAt(object.Where(), [&] {
        RequireFitsColumn(definition.name, Width::sl_name, "Language Name");
        RequireFitsColumn(definition.description, Width::sl_description, "Description");
        RequireFitsColumn(definition.fileExtension, Width::sl_file_extension, "File Extension");
        RequireFitsColumn(definition.command, Width::sl_command, "Command");
        Dao::RequireFitsColumn(L"vq_script_language", L"sl_name", definition.name);
        Dao::RequireFitsColumn(L"vq_script_language", L"sl_description", definition.description);
        Dao::RequireFitsColumn(L"vq_script_language", L"sl_file_extension", definition.fileExtension);
        Dao::RequireFitsColumn(L"vq_script_language", L"sl_command", definition.command);
    });
}

// Written by the writer and demanded by the reader, so raising it makes files already exported
// unreadable unless Read accepts the older number as well.
constexpr std::int32_t TransferFileFormat = 1;

}  // namespace

template <typename T>
TransferResult<T> TransferFileReader<T>::Read()
{
    CancellationCheck sinceStart(m_cancelFlag);
    const std::string text = m_file.Read();
    // A file without text counts as nothing to transfer, and is answered before the parser could
    // refuse it as no JSON.
    if (text.empty()) {
        return EmptyTransfer<T>(TransferResultCode::Empty);
    }
    sinceStart.Check();

    CancellationCheck cancellation(m_cancelFlag);
    const std::string subject = "the file " + QuotedForMessage(m_file.FileName());
    const tjson::value document = ParseJsonText(text, subject, m_cancelFlag);
    // JSON can carry a NUL as an escape, so the parsed document is searched, and before a
    // definition is taken from it.
    RefuseNulInJson(document, subject, m_cancelFlag);
    const JsonPlace root = JsonPlace::Document(document, subject, TransferFileExpected);
    const JsonPlace formatPlace = root.Member("fileFormat");
    const std::int32_t format = formatPlace.WholeInt32();
    // Settled before the definitions are looked at, so a file of another format is refused for its
    // number and not for members that differ.
    if (format != TransferFileFormat) {
        throw std::runtime_error(WithPlace("Unhandled file format: " + std::to_string(format), formatPlace.Where()));
    }
    std::vector<T> definitions;
    for (const JsonPlace& object : root.Member("definitions").Elements("definition")) {
        cancellation.Check();
        T definition;
        DefinitionFromJson(object, definition);
        definitions.push_back(std::move(definition));
    }
    // A document with an empty array is still Success here; RunTransfer turns it into Empty when
    // it finds the row set was empty.
    return {TransferResultCode::Success, MakeContainerRowSet(std::move(definitions))};
}

template <typename T>
bool TransferFileWriter<T>::Write(const std::shared_ptr<Dao::IRowSet<T>>& rows)
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<tjson::value> definitions;
    // Rows from a repository reader are converted as this loop advances, so a fault or a cancel
    // there comes up here, before the file is touched.
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        definitions.push_back(DefinitionToJson(std::as_const(*rows).Current()));
    }
    // Sorted by name as well: "definitions" comes out ahead of "fileFormat" although it is set
    // after it.
    tjson::value document = tjson::value::object(false);
    document[U("fileFormat")] = tjson::value::number(TransferFileFormat);
    document[U("definitions")] = tjson::value::array(std::move(definitions));
    return m_file.Write(utility::conversions::to_utf8string(document.serialize()));
}

// The template bodies are visible in this source alone, so each kind of definition needs its
// instantiations here, paired with the header's extern declarations; without them its users would
// not link.
template class TransferFileReader<ExtendedProperty::TransferredDefinition>;
template class TransferFileReader<HostScriptLang::TransferredDefinition>;
template class TransferFileWriter<ExtendedProperty::TransferredDefinition>;
template class TransferFileWriter<HostScriptLang::TransferredDefinition>;

}  // namespace Orvalin::KelCli
