#include <cpprest/json.h>

#include <chrono>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Transfer/TransferSupport.h"
#include "KelCli/Transfer/TransferredDefinitions.h"

namespace Orvalin::KelCli {

namespace {

namespace tjson = web::json;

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

tjson::value DefinitionToJson(const HostScriptLang::TransferredDefinition& definition)
{
    tjson::value object = tjson::value::object(false);
    object[U("command")] = JsonWideString(definition.command);
    object[U("description")] = JsonWideString(definition.description);
    object[U("fileExtension")] = JsonWideString(definition.fileExtension);
    object[U("name")] = JsonWideString(definition.name);
    return object;
}

void DefinitionFromJson(const JsonPlace& object, ExtendedProperty::TransferredDefinition& definition)
{
    definition.description = object.Member("description").Text();
    definition.displayName = object.Member("displayName").Text();
    definition.masked = object.Member("masked").Boolean();
    for (const JsonPlace& scope : object.Member("scopes").Elements("scope")) {
        definition.scopes.push_back(ReadInt32(scope.Number()));
    }
    definition.variableName = object.Member("variableName").Text();
}

void DefinitionFromJson(const JsonPlace& object, HostScriptLang::TransferredDefinition& definition)
{
    definition.command = object.Member("command").Text();
    definition.description = object.Member("description").Text();
    definition.fileExtension = object.Member("fileExtension").Text();
    definition.name = object.Member("name").Text();
}

constexpr std::int32_t TransferFileFormat = 1;

}  // namespace

std::int32_t ReadInt32(const web::json::number& number)
{
    if (number.is_int32()) {
        return number.to_int32();
    }
    std::int64_t shown = 0;
    if (number.is_integral()) {
        shown = number.is_int64() ? number.to_int64() : static_cast<std::int64_t>(number.to_uint64());
    } else {
        shown = static_cast<std::int64_t>(number.to_double());
    }
    throw std::out_of_range("Number too large: " + std::to_string(shown));
}

template <typename T>
TransferResult<T> TransferFileReader<T>::Read()
{
    CancellationCheck sinceStart(m_cancelFlag);
    TransferResult<std::wstring> lines = m_file.Read();
    if (lines.code != TransferResultCode::Success) {
        return EmptyTransfer<T>(lines.code);
    }
    if (lines.rows->WasEmpty()) {
        return EmptyTransfer<T>(TransferResultCode::Empty);
    }
    sinceStart.Check();

    CancellationCheck cancellation(m_cancelFlag);
    std::wstring text;
    for (; !lines.rows->AtEnd(); lines.rows->MoveNext()) {
        text += lines.rows->Current();
    }
    const std::wstring fileName = m_file.FileName();
    const std::string subject =
        fileName.empty() ? std::string("the definitions file") : "the file " + QuotedForMessage(fileName);
    const tjson::value document = ParseJsonText(Utf16ToUtf8(text), subject);
    RefuseNulInJson(document, "the definitions file");
    const JsonPlace root = JsonPlace::Document(document, subject, TransferFileExpected);
    const std::int32_t format = ReadInt32(root.Member("fileFormat").Number());
    if (format != TransferFileFormat) {
        throw std::runtime_error("Unhandled file format: " + std::to_string(format));
    }
    std::vector<T> definitions;
    for (const JsonPlace& object : root.Member("definitions").Elements("definition")) {
        cancellation.Check();
        T definition;
        DefinitionFromJson(object, definition);
        definitions.push_back(std::move(definition));
    }
    return {TransferResultCode::Success, MakeContainerRowSet(std::move(definitions))};
}

template <typename T>
bool TransferFileWriter<T>::Write(const std::shared_ptr<Dao::IRowSet<T>>& rows)
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<tjson::value> definitions;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        definitions.push_back(DefinitionToJson(std::as_const(*rows).Current()));
    }
    tjson::value document = tjson::value::object(false);
    document[U("fileFormat")] = tjson::value::number(TransferFileFormat);
    document[U("definitions")] = tjson::value::array(std::move(definitions));
    std::vector<std::wstring> lines{Utf8ToUtf16(utility::conversions::to_utf8string(document.serialize()))};
    return m_file.Write(MakeContainerRowSet(std::move(lines)));
}

template class TransferFileReader<ExtendedProperty::TransferredDefinition>;
template class TransferFileReader<HostScriptLang::TransferredDefinition>;
template class TransferFileWriter<ExtendedProperty::TransferredDefinition>;
template class TransferFileWriter<HostScriptLang::TransferredDefinition>;

}  // namespace Orvalin::KelCli
