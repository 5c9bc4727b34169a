#include "MetadataModelLib/MetadataJson.h"

#include <stdexcept>

#include "CommonLib/TextConversion.h"

namespace Orvalin {

const wchar_t* ChangeTypeName(ChangeType type)
{
    switch (type) {
        case ChangeType::TableCreation:
            return L"TableCreation";
        case ChangeType::TableAdditionalInformationChange:
            return L"TableAdditionalInformationChange";
        case ChangeType::ColumnOrderChange:
            return L"ColumnOrderChange";
        case ChangeType::ColumnDeletion:
            return L"ColumnDeletion";
        case ChangeType::ColumnAddition:
            return L"ColumnAddition";
        case ChangeType::ColumnNameChange:
            return L"ColumnNameChange";
        case ChangeType::ColumnDataTypeChange:
            return L"ColumnDataTypeChange";
        case ChangeType::ColumnAdditionalInformationChange:
            return L"ColumnAdditionalInformationChange";
    }
    throw std::out_of_range("Invalid change type enum");
}

ChangeType ChangeTypeOf(const ChangeRecord& change)
{
    if (change.valueless_by_exception())
        throw std::bad_variant_access();
    return static_cast<ChangeType>(change.index());
}

namespace MetadataModel {

namespace {

web::json::value Text(const std::wstring& text)
{
    return web::json::value::string(Utf16ToUtf8(text));
}

}  // namespace

web::json::value ToJson(const AdditionalInformation& entry)
{
    web::json::value json = web::json::value::object();
    json["key"] = Text(entry.key);
    json["description"] = Text(entry.description);
    json["value"] = Text(entry.value);
    return json;
}

web::json::value ToJson(const ColumnInformation& column)
{
    web::json::value json = web::json::value::object();
    json["name"] = Text(column.name);
    json["dataType"] = Text(column.dataType);
    json["additionalInformation"] = ToJson(column.additionalInformation);
    return json;
}

web::json::value ToJson(const TableInformation& table)
{
    web::json::value json = web::json::value::object();
    json["catalog"] = Text(table.catalog);
    json["schema"] = Text(table.schema);
    json["name"] = Text(table.name);
    json["additionalInformation"] = ToJson(table.additionalInformation);
    json["columns"] = ToJson(table.columns);
    return json;
}

}  // namespace MetadataModel
}  // namespace Orvalin
