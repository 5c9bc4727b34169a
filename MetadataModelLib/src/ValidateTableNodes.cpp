// The change records as nodes of the template engine's model: each names its
// kind through a reference into the ChangeType catalogue and carries its data
// beside it.
#include "MetadataModelLib/JsonReferences.h"
#include "MetadataModelLib/MetadataJson.h"

#include "CommonLib/TextConversion.h"

namespace Orvalin::MetadataModel {

namespace {

using Members = std::initializer_list<std::pair<const char*, const std::wstring*>>;

web::json::value NodeData(Members members)
{
    web::json::value data = web::json::value::object();
    for (const auto& [name, text] : members)
        data[name] = web::json::value::string(Utf16ToUtf8(*text));
    return data;
}

// The column's name joins the kind's own data.
web::json::value ColumnNodeData(const std::wstring& columnName, Members members)
{
    return MergeJsonObjects(NodeData(members), NodeData({{"columnName", &columnName}}));
}

struct ChangeData {
    web::json::value operator()(const TableCreation&) const { return web::json::value::object(); }
    web::json::value operator()(const TableAdditionalInformationChange& change) const
    {
        return NodeData({{"changedKey", &change.changedKey},
                         {"changedDescription", &change.changedDescription},
                         {"expectedValue", &change.expectedValue},
                         {"actualValue", &change.actualValue}});
    }
    web::json::value operator()(const ColumnOrderChange&) const { return web::json::value::object(); }
    web::json::value operator()(const ColumnDeletion& change) const
    {
        return NodeData({{"columnName", &change.columnName}});
    }
    web::json::value operator()(const ColumnAddition& change) const
    {
        return NodeData({{"columnName", &change.columnName}});
    }
    web::json::value operator()(const ColumnNameChange& change) const
    {
        return ColumnNodeData(change.columnName, {{"actualColumnName", &change.actualColumnName}});
    }
    web::json::value operator()(const ColumnDataTypeChange& change) const
    {
        return ColumnNodeData(change.columnName,
                              {{"dataType", &change.dataType}, {"actualDataType", &change.actualDataType}});
    }
    web::json::value operator()(const ColumnAdditionalInformationChange& change) const
    {
        return ColumnNodeData(change.columnName, {{"changedKey", &change.changedKey},
                                                  {"changedDescription", &change.changedDescription},
                                                  {"expectedValue", &change.expectedValue},
                                                  {"actualValue", &change.actualValue}});
    }
};

}  // namespace

web::json::value ToJson(const ChangeRecord& change)
{
    // std::visit fails on a record that holds no alternative.
    web::json::value data = std::visit(ChangeData{}, change);
    return MakeDiscriminatedNode(L"changeType", ChangeTypeName(ChangeTypeOf(change)), data);
}

}  // namespace Orvalin::MetadataModel
