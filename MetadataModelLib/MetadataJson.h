#pragma once
// The JSON form of a table description and of change records, as the
// template engine reads them. Objects come out with their members in
// ascending order of their names, as the JSON library keeps them.
//
//   table   {"additionalInformation":[...],"catalog":"","columns":[...],"name":"T","schema":"dbo"}
//   column  {"additionalInformation":[...],"dataType":"INT","name":"ID"}
//   entry   {"description":"Storage","key":"STORAGE","value":"ROW"}
//   change  {"changeType":{"_REF":"/Types/ChangeType/ColumnAddition"},"data":{"columnName":"ID"}}
#include <vector>

#include <cpprest/json.h>

#include "MetadataModelLib/TableInformation.h"

namespace Orvalin::MetadataModel {

web::json::value ToJson(const TableInformation& table);
web::json::value ToJson(const ColumnInformation& column);
web::json::value ToJson(const AdditionalInformation& entry);
web::json::value ToJson(const ChangeRecord& change);

// An array of the elements' JSON, in list order.
template <typename Element>
web::json::value ToJson(const std::vector<Element>& list)
{
    web::json::value array = web::json::value::array(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        array[i] = ToJson(list[i]);
    return array;
}

}  // namespace Orvalin::MetadataModel
