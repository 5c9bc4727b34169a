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

void DefinitionFromJson(const tjson::value& object, ExtendedProperty::TransferredDefinition& definition)
{
    definition.description = JsonMemberText(object, "description");
    definition.displayName = JsonMemberText(object, "displayName");
    definition.masked = object.at(U("masked")).as_bool();
    for (const tjson::value& scope : object.at(U("scopes")).as_array()) {
        definition.scopes.push_back(ReadInt32(scope));
    }
    definition.variableName = JsonMemberText(object, "variableName");
}

void DefinitionFromJson(const tjson::value& object, HostScriptLang::TransferredDefinition& definition)
{
    definition.command = JsonMemberText(object, "command");
    definition.description = JsonMemberText(object, "description");
    definition.fileExtension = JsonMemberText(object, "fileExtension");
    definition.name = JsonMemberText(object, "name");
}

constexpr std::int32_t TransferFileFormat = 1;

}  // namespace

std::int32_t ReadInt32(const web::json::value& value)
{
    const tjson::number& number = value.as_number();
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
    std::vector<T> definitions;
    try {
        const tjson::value document = tjson::value::parse(utility::conversions::to_string_t(Utf16ToUtf8(text)));
        RefuseNulInJson(document, "the definitions file");
        const std::int32_t format = ReadInt32(document.at(U("fileFormat")));
        if (format != TransferFileFormat) {
            throw std::runtime_error("Unhandled file format: " + std::to_string(format));
        }
        for (const tjson::value& object : document.at(U("definitions")).as_array()) {
            cancellation.Check();
            T definition;
            DefinitionFromJson(object, definition);
            definitions.push_back(std::move(definition));
        }
    } catch (const tjson::json_exception& error) {
        throw std::runtime_error(error.what());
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
