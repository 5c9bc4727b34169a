/*
 * Keeps a set of housekeeping names in step with the naming rules, using one table of standard
 * names paired with member pointers. Loading starts from the constructor's defaults, overlays the
 * rules row by row and derives the key and batch number columns from the table names. Writing back
 * goes through the visitor form of ForEachColumn, which skips absent fields, so an absent field
 * never touches its rule.
 */
#include "KelObjectType/DssColumns.h"

#include <utility>

#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Objects/ArtificialKeyJoin.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::KelObjectType {
namespace {

using Field = std::optional<std::wstring> DssColumns::*;

// Ties a standard name to the member that holds its name in use, so that defaults, loading and
// writing back share one list.
struct StandardField {
    std::wstring_view standardName;
    Field field;
};

// The fields written back, with their standard names, in field order.
constexpr StandardField kStandardFields[] = {
    {L"dss_source_system", &DssColumns::SourceSystemTable},
    {L"dss_fact_table", &DssColumns::FactTable},
    {L"dss_update_time", &DssColumns::UpdateTime},
    {L"dss_create_time", &DssColumns::CreateTime},
    {L"dss_start_date", &DssColumns::StartDate},
    {L"dss_end_date", &DssColumns::EndDate},
    {L"dss_version", &DssColumns::Version},
    {L"dss_current_flag", &DssColumns::CurrentFlag},
    {L"dss_count", &DssColumns::Count},
    {L"dss_load_date", &DssColumns::LoadDate},
    {L"dss_record_source", &DssColumns::RecordSource},
    {L"dss_file_name", &DssColumns::FileNameTable},
    {L"dss_batch_table", &DssColumns::BatchTable},
    {L"dss_change_hash", &DssColumns::ChangeHash},
};

// Object types whose tables have an artificial key column.
bool HasArtificialKey(std::int32_t objectType)
{
    return objectType == 6 || objectType == 12 || objectType == 5 || objectType == 2;
}

// Looks the table up as an object, then asks for its artificial key column. An unknown object, a
// null or other type, no key row or a null column name all end in the fallback, where "load_x"
// gives "load_x_key".
std::wstring DerivedKeyColumn(const std::wstring& tableName, Dao::IObjObjectTable& objects,
                              const DssColumns::ArtificialKeyColumns& artificialKeys)
{
    if (const auto object = Dao::ZeroOrOneRow(objects.GetByName(tableName))) {
        const auto type = object->oo_type_key.ToOptional();
        if (type && HasArtificialKey(*type)) {
            const auto column = Dao::ZeroOrOneRow(artificialKeys(*type, object->oo_obj_key.Value()));
            if (column && !column->col_name.IsNull())
                return Rdbms::ToWString(column->col_name);
        }
    }
    return tableName + L"_key";
}

}  // namespace

bool IsDssColumnNameInUse(std::wstring_view name)
{
    return !name.empty() && name != DssColumnNotUsed;
}

DssColumns::DssColumns()
{
    for (const auto& [standardName, field] : kStandardFields)
        this->*field = std::wstring(standardName);
    // The loop has just set this to "dss_count". Absent, it is not written back unless a rule
    // supplies a name in use.
    Count.reset();
}

DssColumns DssColumns::LoadFromMeta(const std::shared_ptr<Dao::IRowSet<Dao::MetaNamesTableRow>>& metaNames,
                                    Dao::IObjObjectTable& objects, const ArtificialKeyColumns& artificialKeys)
{
    DssColumns columns;
    // Reads on from the row set's current position and leaves it at the end. When two rows name
    // the same object, the later one normally wins.
    for (; !metaNames->AtEnd(); metaNames->MoveNext()) {
        const auto& row = metaNames->Current();
        const std::wstring object = Rdbms::ToWString(row.mn_object);
        const std::wstring name = Rdbms::ToWString(row.mn_name);
        if (object == L"dss_source_system") {
            if (IsDssColumnNameInUse(name)) {
                columns.SourceSystemTable = name;
                // The standard table name gets its key column without an object lookup; only a
                // renamed table goes through DerivedKeyColumn.
                columns.SourceSystemKeyColumn = name == L"dss_source_system"
                                                    ? L"dss_source_system_key"
                                                    : DerivedKeyColumn(name, objects, artificialKeys);
            }
        } else if (object == L"dss_fact_table") {
            columns.FactTable = name;
            columns.FactTableKeyColumn = DerivedKeyColumn(name, objects, artificialKeys);
        } else if (object == L"dss_batch_table") {
            columns.BatchTable = name;
            // Follows the table name: "my_batch" gives "my_batch_number".
            columns.BatchNumberColumn = name + L"_number";
        } else if (object == L"dss_create_time" || object == L"dss_count") {
            // An empty or not-in-use name leaves the field as it was: CreateTime keeps its default
            // and Count stays absent, unless an earlier row set them.
            if (IsDssColumnNameInUse(name))
                columns.*(object == L"dss_count" ? &DssColumns::Count : &DssColumns::CreateTime) = name;
        } else {
            // An object that matches no standard name falls through the loop and is ignored.
            for (const auto& [standardName, field] : kStandardFields)
                if (object == standardName) {
                    columns.*field = name;
                    break;
                }
        }
    }
    return columns;
}

DssColumns DssColumns::LoadFromMeta(Dao::IMetaNamesTable& metaNames, Dao::IObjObjectTable& objects,
                                    Dao::IArtificialKeyJoin& artificialKeys)
{
    // Capturing by reference is enough, since the callback is called only during this call and is
    // not kept in the result.
    return LoadFromMeta(metaNames.GetAll(), objects, [&](std::int32_t objectType, std::int32_t objectKey) {
        return artificialKeys.GetArtificialKeyColumnsByObjKey(objectType, objectKey);
    });
}

void DssColumns::ForEachColumn(Dao::IMetaNamesTable& metaNames) const
{
    // The lambda converts to Visit, which selects the visitor overload, so this does not call
    // itself.
    ForEachColumn([&](std::wstring_view standardName, const std::wstring& name) {
        const std::wstring object(standardName);
        if (metaNames.GetByObject(object)->WasEmpty())
            metaNames.Insert(object, L"Y", L"", L"", name);
        else
            metaNames.UpdateByObject(object, name, L"", L"");
    });
}

void DssColumns::AddMissingColumns(Dao::IMetaNamesTable& metaNames) const
{
    // Absent fields are not visited, so they gain no rule here either.
    ForEachColumn([&](std::wstring_view standardName, const std::wstring& name) {
        const std::wstring object(standardName);
        if (metaNames.GetByObject(object)->WasEmpty())
            metaNames.Insert(object, L"Y", L"", L"", name);
    });
}

void DssColumns::ForEachColumn(const Visit& visit) const
{
    // Tests presence, not content: a field holding an empty string is still visited.
    for (const auto& [standardName, field] : kStandardFields)
        if (const auto& value = this->*field)
            visit(standardName, *value);
}

}  // namespace Orvalin::KelObjectType
