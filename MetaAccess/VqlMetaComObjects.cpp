// Object reads: an object (or a source mapping as an object) with its target,
// per-type settings, artificial key and qualified names; the stored
// definition of a view; the objects that use a procedure; the schema an
// object lives in.
#include <sqlext.h>

#include <algorithm>
#include <cwctype>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/HeldObjectRecords.h"
#include "MetaAccess/ITargetOperations.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/TargetObjectReads.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

// Takes the text by value and strips trailing white space as std::iswspace sees it, so line ends
// and tabs go as well as blanks. Text of nothing but white space comes back empty.
CString RightTrimmed(CString text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    return text;
}

// Leading white space is counted off first and the rest goes to RightTrimmed. For blank text
// `first` reaches the size, and substr at the size gives an empty string rather than throwing.
CString Trimmed(const CString& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    return RightTrimmed(text.substr(first));
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// True for a type not in the list, unknown numbers included. ReadObjectRecord ends early for the
// listed types, and TakeObjectSnapshot leaves them out of its reads by type, so both must go by
// this one test.
bool HasPerTypeTableRead(int objectType)
{
    return !IsOneOf(objectType, {1, 3, 4, 10, 11, 14, 15, 16, 17, 23, 24, 25});
}

// Both the single read and the snapshot ask this before they look for a key column. A type added
// here gets that read in both places; one added in only one of them would make held and fresh
// results differ.
bool HasArtificialKey(int objectType)
{
    return IsOneOf(objectType, {2, 5, 6, 12, 18}) || (objectType >= 26 && objectType <= 32);
}

// What a source mapping puts over the record of its parent object.
struct SourceMappingOverlay {
    // The mapping's own key. GetObject sets it from the key the caller passed in, since the
    // mapping row that is read gives the parent's key instead.
    int key = 0;
    CString tableName;
    CString shortName;
    CString description;
    int buildKey = 0;
    int updateKey = 0;

    // Turns a filled parent object into the mapping in place. It touches the identity, texts and
    // procedure keys but not the qualified names, which stay those built from the parent's name.
    void Apply(structVqlObject& object) const
    {
        // Each parent field takes the object's value before the mapping's value replaces it. With
        // object key 40 and mapping key 7, parentObjKey becomes 40 and objKey 7; the other way
        // round both would be 7 and the parent would be lost.
        object.parentObjKey = object.objKey;
        object.objKey = key;
        object.parentObjType = object.objType;
        object.objType = SourceMappingObjectTypeKey;
        object.typeName = ObjectSubTypeName(SourceMappingObjectTypeKey, L"", 0);
        object.parentName = object.name;
        object.name = tableName;
        object.shortName = shortName;
        object.description = description;
        object.buildKey = buildKey;
        object.updateKey = updateKey;
        // The same order holds for the type indicator: the parent's goes aside first, then the
        // mapping shows its type name there, as a mapping row supplies no indicator. typeName must
        // have been set above by this point.
        object.parentTypeInd = object.typeInd;
        object.typeInd = object.typeName;
    }
};

// Keeps a failing name lookup from failing the whole object read: type 12 without a name is shown
// as "12". Exceptions not derived from std::exception still pass through.
CString SafeObjectTypeName(int objectType)
{
    try {
        return ObjectTypeName(objectType);
    } catch (const std::exception&) {
        // The name lists are filled when a repository session starts.
        return std::to_wstring(objectType);
    }
}

// The keys as comma lists of a few hundred each, which keeps each IN list
// well inside what every repository RDBMS takes in one statement.
std::vector<CString> KeyLists(const std::vector<int>& keys)
{
    // 1200 keys give three lists, of 500, 500 and 200 keys. An empty vector gives no list, so
    // callers looping over the result run no statement and never send an empty IN list.
    constexpr std::size_t KeysPerRead = 500;
    std::vector<CString> lists;
    for (std::size_t at = 0; at < keys.size(); at += KeysPerRead) {
        CString list;
        // The separator depends on the start of the current list, not of the whole vector, so the
        // second list does not begin with a comma.
        for (std::size_t i = at; i < std::min(keys.size(), at + KeysPerRead); ++i)
            list += (i == at ? L"" : L", ") + std::to_wstring(keys[i]);
        lists.push_back(std::move(list));
    }
    return lists;
}

// The object read with its target and connection, for the condition given.
CString ObjectRecordSql(bool resolveDatabase, const CString& condition)
{
    // Goes by the RDBMS of the repository, where this statement runs, not by that of the object's
    // connection.
    const bool sqlServer = GetMetaRepositoryRdbmsType() == 2;
    const CString prefix = MetaSchemaPrefix();
    CString sql =
        L"SELECT oo_obj_key, oo_name, oo_type_key, %VQCOALESCE%(dt_target_key,0)  , dc_obj_key, dc_db_type_ind";
    // The plain form returns the database as the target row stores it. It stays one column in
    // either form, so ObjectRecordColumns fits both.
    if (!resolveDatabase) {
        sql += L", dt_database";
    } else {
        // With a target, its stored database is taken, except that on repository type 2 a blank
        // one whose connection attributes hold "DataWarehouse;" becomes db_name(). Without a
        // target the result is db_name() on type 2 and an empty string elsewhere.
        sql += L", CASE WHEN dt_target_key IS NOT NULL THEN ";
        sql += sqlServer ? L"CASE WHEN COALESCE(dt_database,'') = '' AND dc_attributes LIKE '%DataWarehouse;%' THEN "
                           L"db_name() ELSE dt_database END"
                         : L"dt_database";
        sql += L" ELSE ";
        sql += sqlServer ? L"db_name()" : L"''";
        sql += L" END";
    }
    // The LEFT JOINs keep an object that has no target or connection; its target key then reads as
    // 0 through the coalesce placeholder, which is resolved in the last step. The select list has
    // to match the order of ObjectRecordColumns.
    sql += L", dt_schema, dc_database_id, dt_tgt_attributes, dc_name, dt_name  FROM " + prefix +
           L"vq_obj_object LEFT JOIN " + prefix + L"vq_dbc_target ON dt_target_key = oo_target_key LEFT JOIN " +
           prefix + L"vq_dbc_connect ON dc_obj_key = dt_connect_key " + condition;
    return SqlFunctionPlaceholders(sql + MetaStatementTerminator(), -1);
}

// The bound columns of ObjectRecordSql. Members are initialized in the order they are declared, so
// `bound` must come first and the Add calls below it must keep the order of the select list;
// moving one line shifts the columns after it.
struct ObjectRecordColumns {
    MetaBoundColumns bound;
    std::size_t objKey = bound.AddInteger();
    std::size_t name = bound.AddText(64);
    std::size_t type = bound.AddInteger();
    std::size_t targetKey = bound.AddInteger();
    std::size_t connectionKey = bound.AddInteger();
    std::size_t connectionDbType = bound.AddInteger();
    std::size_t targetDatabase = bound.AddText(1024);
    std::size_t targetSchema = bound.AddText(1024);
    std::size_t connectionDatabase = bound.AddText(1024);
    std::size_t targetAttributes = bound.AddText(4000);
    std::size_t connectionName = bound.AddText(64);
    std::size_t targetName = bound.AddText(64);

    // Copies the current row out of the bound buffers. It has to be called while that row is the
    // fetched one, as the read callbacks do, because the next fetch reuses the buffers.
    ObjectRecordRow Row() const
    {
        return ObjectRecordRow{bound.Integer(objKey),
                               bound.Text(name),
                               bound.Integer(type),
                               bound.Integer(targetKey),
                               bound.Integer(connectionKey),
                               bound.Integer(connectionDbType),
                               bound.Text(targetDatabase),
                               bound.Text(targetSchema),
                               bound.Text(connectionDatabase),
                               bound.Text(targetAttributes),
                               bound.Text(connectionName),
                               bound.Text(targetName)};
    }
};

// The settings read of the type's own table; `keyFirst` selects the object
// key before them.
CString ObjectSettingsSql(int objectType, bool keyFirst, const CString& condition)
{
    // With the key in front, one statement can serve many objects and its rows can be told apart.
    // The single read already knows its key and leaves it out; ObjectSettingsColumns must be built
    // with the same flag.
    CString settings = keyFirst ? L"SELECT vq_ZA_obj_key, " : L"SELECT ";
    settings +=
        L"vq_ZA_short_name, vq_ZA_display_name, vq_ZA_description, vq_ZA_schema, vq_ZA_tablespace, "
        L"vq_ZA_tablespace2";
    // Each branch adds five integers, read as build, update, get and script key plus a filler,
    // with 0 for what the type does not have. For types 8 and 13 the second place holds the
    // procedure key, so it arrives in `updateKey`.
    if (IsOneOf(objectType, {2, 5, 6, 12}) || (objectType >= 26 && objectType <= 32))
        settings += L", vq_ZA_build_key, vq_ZA_update_key, vq_ZA_get_key, 0, 0";
    else if (IsOneOf(objectType, {7, 9, 18, 20, 21, 22}))
        settings += L", vq_ZA_build_key, vq_ZA_update_key, 0, 0, 0";
    else if (IsOneOf(objectType, {8, 13}))
        settings += L", 0, vq_ZA_procedure_key, 0, vq_ZA_script_key, 0";
    else
        settings += L", 0, 0, 0, 0, 0";
    settings += L", vq_ZA_type_ind";
    // The text columns are numbered from 1 to VqlDocCount and close the select list, matching the
    // loop in ObjectSettingsColumns.
    for (int doc = 1; doc <= VqlDocCount; ++doc)
        settings += L", vq_ZA_doc_" + std::to_wstring(doc);
    settings += L" FROM vq_ZAAA_tab " + condition;
    // The placeholders are turned into the type's real names first, since the next step looks for
    // columns the real table does not have. The number of columns stays the same, so one binding
    // serves the different types.
    settings = ResolveMetaTablePlaceholders(settings, objectType, L"TABLE");
    NullMissingMetaColumns(settings, -1, L"TABLE");
    return settings + MetaStatementTerminator();
}

// The bound columns of ObjectSettingsSql, with or without the key in front. The Add calls follow
// the select list one for one, including the columns whose values are not wanted.
struct ObjectSettingsColumns {
    // Binds the key ahead of the columns added in the body. Without `keyFirst` nothing is bound
    // for it and the 0 in `objKey` is the index of the short name, so `objKey` may be used only
    // when the flag was true.
    explicit ObjectSettingsColumns(bool keyFirst) : objKey(keyFirst ? bound.AddInteger() : 0)
    {
        shortName = bound.AddText(64);
        displayName = bound.AddText(64);
        description = bound.AddText(256);
        // The value is dropped but the column must still be bound; without this line the
        // tablespace would be read from the schema's place.
        bound.AddText(64);  // the type's own schema, not kept
        tablespace = bound.AddText(64);
        tablespace2 = bound.AddText(64);
        buildKey = bound.AddInteger();
        updateKey = bound.AddInteger();
        getKey = bound.AddInteger();
        scriptKey = bound.AddInteger();
        bound.AddInteger();  // always 0
        typeInd = bound.AddText(1);
        // Only the index of the first text is kept. Row() reaches the others by adding to it,
        // which relies on these columns being added one after the other with nothing in between.
        firstDoc = bound.AddText(4000);
        for (int doc = 2; doc <= VqlDocCount; ++doc)
            bound.AddText(4000);
    }

    ObjectSettingsRow Row() const
    {
        ObjectSettingsRow row{bound.Text(shortName),
                              bound.Text(displayName),
                              bound.Text(description),
                              bound.Text(tablespace),
                              bound.Text(tablespace2),
                              bound.Integer(buildKey),
                              bound.Integer(updateKey),
                              bound.Integer(getKey),
                              bound.Integer(scriptKey),
                              bound.Text(typeInd),
                              {}};
        // Text `doc` sits at `firstDoc + doc`: element 0 is the column numbered 1, element 1 the
        // column numbered 2.
        for (std::size_t doc = 0; doc < row.docs.size(); ++doc)
            row.docs[doc] = bound.Text(firstDoc + doc);
        return row;
    }

    // Must stay declared above `objKey`, whose initializer in the constructor already adds a
    // column to it. Declared below, it would be used before it is constructed.
    MetaBoundColumns bound;
    std::size_t objKey;
    std::size_t shortName = 0;
    std::size_t displayName = 0;
    std::size_t description = 0;
    std::size_t tablespace = 0;
    std::size_t tablespace2 = 0;
    std::size_t buildKey = 0;
    std::size_t updateKey = 0;
    std::size_t getKey = 0;
    std::size_t scriptKey = 0;
    std::size_t typeInd = 0;
    std::size_t firstDoc = 0;
};

// The join returns a row only if the object has both its table row and a column flagged as
// artificial key. The condition is put in front of the join terms and must be a plain comparison
// that can be joined with AND.
CString ArtificialKeySql(int objectType, const CString& condition)
{
    return ResolveMetaTableAndColumnPlaceholders(
        L"SELECT vq_ZB_col_name, vq_ZB_data_type, vq_ZA_artificial_seq FROM  vq_ZAAA_tab, vq_ZBBB_col WHERE " +
            condition + L" AND vq_ZA_obj_key = vq_ZB_obj_key AND vq_ZB_artificial_key_ind = 'Y' ",
        objectType, L"TABLE", objectType, L"COLUMN");
}

// The bulk form reads the key columns and the tables' sequence names apart:
// a planner that has not yet seen the rows a deployment just wrote joins the
// two tables by scanning the whole column table once for each table.
CString ArtificialKeyColumnsInSql(int objectType, const CString& list)
{
    return ResolveMetaTableAndColumnPlaceholders(
        L"SELECT vq_ZB_obj_key, vq_ZB_col_name, vq_ZB_data_type FROM vq_ZBBB_col WHERE vq_ZB_obj_key IN (" + list +
            L") AND vq_ZB_artificial_key_ind = 'Y' ",
        objectType, L"TABLE", objectType, L"COLUMN");
}

// The second half of the bulk form. Its rows are matched by object key to those of
// ArtificialKeyColumnsInSql, and an object missing from either has no artificial key, just as the
// join would give none.
CString ArtificialSequencesInSql(int objectType, const CString& list)
{
    return ResolveMetaTableAndColumnPlaceholders(
        L"SELECT vq_ZA_obj_key, vq_ZA_artificial_seq FROM vq_ZAAA_tab WHERE vq_ZA_obj_key IN (" + list + L") ",
        objectType, L"TABLE", objectType, L"COLUMN");
}

// The bound columns of ArtificialKeySql: column name, data type and sequence, in that order.
struct ArtificialKeyColumns {
    ArtificialKeyColumns()
    {
        columnName = bound.AddText(64);
        dataType = bound.AddText(256);
        sequence = bound.AddText(4000);
    }

    // Trims the column name on the right and leaves the other two as read. TakeObjectSnapshot
    // builds its rows with the same trimming, so held and fresh keys compare equal.
    ArtificialKeyRow Row() const
    {
        return ArtificialKeyRow{RightTrimmed(bound.Text(columnName)), bound.Text(dataType), bound.Text(sequence)};
    }

    MetaBoundColumns bound;
    std::size_t columnName = 0;
    std::size_t dataType = 0;
    std::size_t sequence = 0;
};

}  // namespace

// Builds three names from the database, schema and name the object has now, so it must be called
// after those are final. Empty parts are left out. The name itself is added unquoted; the target's
// quoting applies to database and schema only.
void structVqlObject::BuildQualifiedNames(structVqlTargetAttributes targetAttributes)
{
    const bool quote = targetAttributes.encap == L"\"\"";
    const auto quoted = [quote](const CString& part) { return RightTrimmed(quote ? L"\"" + part + L"\"" : part); };
    qualifiedName.clear();
    schemaQualifiedName.clear();
    // Objects of type 4 without a target go to the last branch, where the schema is ignored and
    // the database stands unquoted in both names.
    if (dbType != 4 || targetKey >= 1) {
        if (!database.empty()) {
            qualifiedName = quoted(database) + L".";
            // An empty schema still needs its place after a database: Sales and Orders give
            // Sales..Orders. For types 4, 8 and 12 the second dot is left out and the result is
            // Sales.Orders.
            if (schema.empty() && !IsOneOf(dbType, {4, 8, 12}))
                qualifiedName += L".";
        }
        if (!schema.empty()) {
            const CString part = quoted(schema) + L".";
            qualifiedName += part;
            schemaQualifiedName += part;
        }
    } else if (!database.empty()) {
        // A Teradata object without target: its database alone.
        qualifiedName = RightTrimmed(database) + L".";
        schemaQualifiedName = qualifiedName;
    }
    qualifiedName += name;
    schemaQualifiedName += name;
    // On connection type 5 the database is dropped from the main name too, leaving schema and
    // name.
    if (connectionDbType == 5)
        qualifiedName = schemaQualifiedName;
    // On connection type 5, and for object types 12 and 18 on types 2 and 3, the second name is
    // schema and name without quotes, even where the main name is quoted. In the other cases it
    // equals the main name.
    if (connectionDbType == 5 || (IsOneOf(connectionDbType, {2, 3}) && IsOneOf(objType, {12, 18})))
        secondQualifiedName = schema.empty() ? name : schema + L"." + name;
    else
        secondQualifiedName = qualifiedName;
}

// Rebuilds the names after a caller has changed the object's parts. Default target attributes are
// passed, so the parts are not quoted as a read with the target's own attributes may have quoted
// them, and the connection type is set to the object's type first.
void CVqlMetaCom::RebuildObjectQualifiers(structVqlObject& object)
{
    object.connectionDbType = object.dbType;
    object.BuildQualifiedNames(structVqlTargetAttributes{});
}

// Chooses the kind of lookup from the type the caller left in the object: with the source mapping
// type, objKey is taken as a mapping key. The choice must be made here, as the overload called
// below resets the object.
int& CVqlMetaCom::GetObject(int& result, structVqlObject& object, bool quiet, bool basicOnly)
{
    structVqlObjectLookup lookup;
    lookup.bySourceMapping = object.objType == SourceMappingObjectTypeKey ? 1 : 0;
    lookup.quiet = quiet;
    lookup.basicOnly = basicOnly;
    return GetObject(result, object, lookup);
}

// Checks the lookup, swaps a mapping key for its parent's key, reads the parent through
// ReadObjectRecord and lays the mapping over it. The outcome goes into `result`, which is also
// returned by reference.
int& CVqlMetaCom::GetObject(int& result, structVqlObject& object, const structVqlObjectLookup& lookup)
{
    // Everything but the key and name the read starts from.
    const CString name = object.name;
    const int objKey = object.objKey;
    // Clears what an earlier read left, so a failed lookup cannot show old settings. The values
    // set next are those of the repository and stand until the row names a connection of its own.
    object = structVqlObject{};
    object.objKey = objKey;
    object.name = name;
    object.connectionDbType = 0;
    object.dbType = GetMetaRepositoryRdbmsType();
    object.terminator = MetaStatementTerminator();

    if (lookup.bySourceMapping != 0 && lookup.bySourceMapping != 1) {
        lastError = L"Invalid Object Lookup Type for GetObject";
        return result = ObjectReadFailed;
    }
    // A mapping can be looked up by key alone. An object may come with a key or a name, and the
    // check below fails only if both are missing; with both, the key decides.
    if (lookup.bySourceMapping == 1 && object.objKey <= 0) {
        lastError = L"No Source Mapping Key for GetObject";
        return result = ObjectReadFailed;
    }
    if (lookup.bySourceMapping == 0 && object.objKey <= 0 && object.name.empty()) {
        lastError = L"No Object Key or Name Provided for GetObject";
        return result = ObjectReadFailed;
    }

    std::optional<SourceMappingOverlay> overlay;
    if (lookup.bySourceMapping == 1) {
        const CString sql =
            L"SELECT smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, "
            L"smt_build_key, smt_update_key FROM " +
            MetaSchemaPrefix() + L"vq_source_mapping_tab WHERE smt_source_mapping_key = " +
            std::to_wstring(object.objKey) + MetaStatementTerminator();
        MetaBoundColumns columns;
        const std::size_t parent = columns.AddInteger();
        const std::size_t tableName = columns.AddText(64);
        const std::size_t shortName = columns.AddText(64);
        const std::size_t description = columns.AddText(256);
        const std::size_t buildKey = columns.AddInteger();
        const std::size_t updateKey = columns.AddInteger();
        // Filled outside the optional and moved into `overlay` only after a row was found, so the
        // overlay at the end is applied to mapping reads alone.
        SourceMappingOverlay read;
        read.key = object.objKey;
        int parentKey = 0;
        // Tells a read without rows, which ends as ObjectNotFound, from a read that failed, which
        // ends as ObjectReadFailed.
        int rows = 0;
        const auto readRow = [&] {
            ++rows;
            parentKey = columns.Integer(parent);
            read.tableName = columns.Text(tableName);
            read.shortName = columns.Text(shortName);
            read.description = columns.Text(description);
            read.buildKey = columns.Integer(buildKey);
            read.updateKey = columns.Integer(updateKey);
        };
        if (RunMetaRead(sql, columns, {L"Attempt to find source mapping has failed!\n"},
                        {L"Attempt to read source mapping has failed!\n"}, readRow) != ReadOutcome::Done)
            return result = ObjectReadFailed;
        if (rows == 0) {
            lastError =
                L"Referenced source mapping (key - " + std::to_wstring(object.objKey) + L") could not be found.";
            if (!lookup.quiet)
                MetaAccessLogTrace(lastError);
            return result = ObjectNotFound;
        }
        // From here the object stands for the parent. The name is cleared because ReadObjectRecord
        // searches by name when the key is not above 0, and the caller's name must not be taken
        // for the parent's.
        overlay = read;
        object.objKey = parentKey;
        object.name.clear();
    }

    // The overlay is applied whatever the read returned, so after a failure too the object carries
    // the mapping's key again and not the parent's.
    result = ReadObjectRecord(object, lookup);
    if (overlay)
        overlay->Apply(object);
    return result;
}

// Fills the object in stages: record, name checks, per-type settings, default schema and database,
// artificial key, and a second round of checks before names are built. Each stage may take its
// rows from the snapshot or read them, and the rest of the code does not see the difference.
int CVqlMetaCom::ReadObjectRecord(structVqlObject& object, const structVqlObjectLookup& lookup)
{
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    // Kept: a read on the way may drop the snapshot.
    const std::shared_ptr<const HeldObject> held = HeldObjectFor(object.objKey);

    // The object with its target and connection.
    std::optional<ObjectRecordRow> read;
    // A reference rather than a copy: when nothing is held it refers to `read`, so the row stored
    // by the callback below shows up here. A held object without a record counts as not found,
    // with no further statement.
    const std::optional<ObjectRecordRow>& row =
        held ? (lookup.resolveDatabase ? held->resolvedRecord : held->record) : read;
    if (!held) {
        // A search by name ignores case and doubles the quotes in the name. It goes to the
        // repository even with a snapshot, as HeldObjectFor finds nothing without a key. If
        // several objects match, the last row fetched stays.
        const CString condition = object.objKey > 0
                                      ? L"WHERE oo_obj_key = " + std::to_wstring(object.objKey) + L" "
                                      : L"WHERE UPPER(oo_name) = '" + EscapeSqlQuotes(ToUpperCase(object.name)) + L"' ";
        ObjectRecordColumns columns;
        if (RunMetaRead(ObjectRecordSql(lookup.resolveDatabase, condition), columns.bound,
                        {L"Attempt to find object target info has failed!\n"},
                        {L"Attempt to read object info has failed!\n"},
                        [&] { read = columns.Row(); }) != ReadOutcome::Done)
            return ObjectReadFailed;
    }
    if (!row) {
        lastError = object.objKey <= 0
                        ? L"Referenced object (" + object.name + L") could not be found."
                        : L"Referenced object (key - " + std::to_wstring(object.objKey) + L") could not be found.";
        if (!lookup.quiet)
            MetaAccessLogTrace(lastError);
        return ObjectNotFound;
    }

    // The type of the connection decides, and an object without a connection takes that of the
    // repository. Later choices on terminator, schema and database rest on this value.
    const int d = row->connectionDbType != 0 ? row->connectionDbType : rdbmsType;
    object.name = row->name;
    object.objKey = row->objKey;
    object.objType = row->type;
    object.typeName = SafeObjectTypeName(row->type);
    object.isView = object.objType == 12 || object.objType == 18;
    object.connectionKey = row->connectionKey;
    object.targetKey = row->targetKey;
    object.connectionDbType = d;
    object.dbType = d;
    // Statements for types 5 and 8 end without a semicolon. This replaces the repository's
    // terminator that GetObject put in.
    object.terminator = d == 5 || d == 8 ? L"" : L";";
    object.database = row->targetDatabase;
    // For type 8 the stored schema is ignored and the database takes its part, as GetObjectSchema
    // also has it.
    object.schema = d == 8 ? CString() : row->targetSchema;
    structVqlTargetAttributes targetAttributes;
    targetAttributes.tgtAttributes = row->targetAttributes;
    ParseTargetAttributes(targetAttributes);
    object.owner = targetAttributes.owner;
    object.tempDatabase = targetAttributes.tempDb;
    // A target without a database takes that of its connection. Type 4 is left empty here and gets
    // its tablespace or default database further down.
    if (object.database.empty() && d != 4)
        object.database = row->connectionDatabase;

    // Every name the target's SQL is built from, checked where the rows
    // give it: a refused one fails the read, so no statement holds it.
    const CString connection = L"the connection " + row->connectionName;
    const CString target = L"the target " + row->targetName + L" of " + connection;
    // These labels say in a refusal where a value came from. When a value is replaced later, its
    // label has to be replaced with it, or the message would send the user to the wrong field.
    CString databaseField = row->targetDatabase.empty() ? L"the database (dc_database_id) of " + connection
                                                        : L"the database (dt_database) of " + target;
    CString tempDatabaseField = L"the temporary database (TGTTEMPDB of dt_tgt_attributes) of " + target;
    CString schemaField = L"the schema (dt_schema) of " + target;
    const TargetNameQuoting quoting =
        targetAttributes.encap == L"\"\"" ? TargetNameQuoting::QuotedByProgram : TargetNameQuoting::AsItStands;
    // A copy, because object.name is handed to the check by reference and the messages and the
    // refusal record should show the name as the row gave it.
    const CString rowName = object.name;
    // Checks one field after another and stops at the first refusal. It captures by reference, so
    // the second call sees the values and labels set in between. It returns true if a field was
    // refused, after storing the message under the object's key.
    const auto refused = [&]() {
        const CString subject = L"The object " + rowName;
        const auto take = [&](TargetField field, const CString& label, CString& value,
                              TargetNameQuoting as = TargetNameQuoting::AsItStands) {
            return TakeTargetField(field, static_cast<RdbmsType>(object.dbType), rowName, subject, label, value, as);
        };
        std::optional<CString> refusal =
            take(TargetField::ObjectName, L"its name (oo_name), deployed through " + connection, object.name);
        // The label decides which kind of field is checked: text with "(dt_database)" in it means
        // the target's own database. Labels set later, such as the one for a tablespace, lack it
        // and are checked as a connection's database.
        if (!refusal)
            refusal = take(databaseField.find(L"(dt_database)") == CString::npos ? TargetField::ConnectionDatabase
                                                                                 : TargetField::TargetDatabase,
                           databaseField, object.database, quoting);
        if (!refusal)
            refusal = take(TargetField::Schema, schemaField, object.schema, quoting);
        if (!refusal)
            refusal = take(TargetField::Owner, L"the owner (TGTOWNER of dt_tgt_attributes) of " + target, object.owner);
        if (!refusal)
            refusal = take(TargetField::TemporaryDatabase, tempDatabaseField, object.tempDatabase, quoting);
        if (!refusal)
            refusal = take(TargetField::Sequence, L"the sequence of its artificial key, deployed through " + connection,
                           object.sequenceName);
        if (!refusal)
            refusal =
                take(TargetField::Tablespace, L"its tablespace, deployed through " + connection, object.tablespace);
        if (!refusal)
            refusal = take(TargetField::Tablespace, L"its second tablespace, deployed through " + connection,
                           object.tablespace2);
        if (!refusal)
            return false;
        // The same text goes to the caller, the log and the list TakeRefusedTargetNames hands out.
        // The list is keyed by object, so a repeated refusal replaces the earlier entry.
        lastError = *refusal;
        MetaAccessLogError(lastError);
        m_refusedTargetNames[object.objKey] = RefusedTargetName{object.objKey, rowName, lastError};
        NoteRefusedForTargetName(object.objKey);
        return true;
    };
    // The first round covers what the record gave. It comes before the basic return, so a basic
    // read is checked too; sequence and tablespaces are not read yet at this point.
    if (refused())
        return ObjectNameRefused;
    // A basic read ends before the per-type settings and the building of names, so callers of it
    // must not count on either, nor on `found`, which is set at the full ends further down.
    if (lookup.basicOnly)
        return ObjectRead;

    // Without a temporary database of its own the object uses its database. The label moves along,
    // so a refusal in the second round names the field the value really came from.
    if (object.tempDatabase.empty()) {
        object.tempDatabase = object.database;
        tempDatabaseField = databaseField;
    }
    // These two types go by their bare name. The next block gives type 1 a longer one on some
    // databases; both types then leave at the per-type test, so BuildQualifiedNames does not
    // overwrite this.
    if (object.objType == 10 || object.objType == 1) {
        object.qualifiedName = object.name;
        object.secondQualifiedName = object.name;
        object.schemaQualifiedName = object.name;
    }
    // Type 1 gets its schema in front on these databases, and on type 7 its database as well.
    // Database dw with schema stage gives dw.stage.name on type 7 and stage.name on type 2;
    // without a schema type 7 gives dw..name.
    if (object.objType == 1 && IsOneOf(d, {2, 7, 11})) {
        const bool quote = targetAttributes.encap == L"\"\"";
        const auto quoted = [quote](const CString& part) { return RightTrimmed(quote ? L"\"" + part + L"\"" : part); };
        object.qualifiedName.clear();
        object.schemaQualifiedName.clear();
        if (d == 7 && !object.database.empty())
            object.qualifiedName = quoted(object.database) + (object.schema.empty() ? L".." : L".");
        if (!object.schema.empty()) {
            object.qualifiedName += quoted(object.schema) + L".";
            object.schemaQualifiedName += quoted(object.schema) + L".";
        }
        object.qualifiedName += object.name;
        object.schemaQualifiedName += object.name;
        object.secondQualifiedName = object.qualifiedName;
    }
    // Types without a table of settings are complete here. Default schemas, artificial keys and
    // the second round of checks do not apply to them.
    if (!HasPerTypeTableRead(object.objType)) {
        object.found = true;
        return ObjectRead;
    }

    // The settings of the type's own table.
    std::optional<ObjectSettingsRow> settings;
    // `settingsRead` is tested rather than `settings`: it is also set when the snapshot looked and
    // found no row, which then ends below as a missing detail without a second read.
    if (held && held->settingsRead) {
        settings = held->settings;
    } else {
        ObjectSettingsColumns detail(false);
        if (RunMetaRead(
                ObjectSettingsSql(object.objType, false, L"WHERE vq_ZA_obj_key = " + std::to_wstring(object.objKey)),
                detail.bound, {L"Attempt to find object additional info has failed!\n"},
                {L"Attempt to read object additional info has failed!\n"},
                [&] { settings = detail.Row(); }) != ReadOutcome::Done)
            return ObjectReadFailed;
    }
    // The object exists but its own table has no row for it. This is a failed read, not
    // ObjectNotFound.
    if (!settings) {
        lastError = L"The specified object detail could not be found.";
        return ObjectReadFailed;
    }
    object.shortName = settings->shortName;
    object.displayName = settings->displayName;
    object.description = settings->description;
    object.tablespace = settings->tablespace;
    object.tablespace2 = settings->tablespace2;
    object.buildKey = settings->buildKey;
    object.updateKey = settings->updateKey;
    object.getKey = settings->getKey;
    object.scriptKey = settings->scriptKey;
    object.typeInd = settings->typeInd;
    object.docs = settings->docs;
    // Indicators H and C mark a history type except on types 21 and 22. The two flags are only
    // ever raised here and rely on the reset in GetObject to start out false.
    if (object.objType != 21 && object.objType != 22 && (object.typeInd == L"H" || object.typeInd == L"C"))
        object.isHistoryType = true;
    if (object.typeInd == L"R")
        object.isRangeType = true;

    // The schema and database an object without them lives in.
    if (object.targetKey < 1) {
        if (d == 4) {
            object.tempDatabase = object.objType == 13 ? object.tablespace : object.tablespace2;
            object.database = object.tablespace;
            object.schema.clear();
            databaseField = L"its tablespace, deployed through " + connection;
            tempDatabaseField = databaseField;
        } else {
            // The result is not tested: where the type has no default, the schema stays as it was.
            // The -1 stands in place of a connection key because the object has no target.
            GetDefaultSchema(object.schema, d, -1);
            schemaField = L"the default schema of " + connection;
        }
    }
    // The last resort for type 4, reached when neither target nor tablespace gave a database. It
    // has to come after the block above, which may have just set one.
    if (d == 4 && object.database.empty()) {
        GetTeradataDefaultDatabase(object);
        databaseField = L"the default database of " + connection;
    }
    // Covers objects that do have a target but one without a schema. For objects without a target
    // the block above has already filled these two types.
    if (object.schema.empty() && (d == 2 || d == 5)) {
        GetDefaultSchema(object.schema, d, -1);
        schemaField = L"the default schema of " + connection;
    }
    // Type 7 asks the object's own connection for its current schema, which costs a statement on
    // the target, so it is done only while the schema is still empty.
    if (d == 7 && object.schema.empty()) {
        GetDefaultSchema(object.schema, 7, object.connectionKey);
        schemaField = L"the default schema of " + connection;
    }

    bool sequenceRead = false;
    if (HasArtificialKey(object.objType)) {
        std::optional<ArtificialKeyRow> keyRow;
        // As with the settings, `keyRead` being set with an empty `key` means the object is known
        // to have no artificial key.
        if (held && held->keyRead) {
            keyRow = held->key;
        } else {
            ArtificialKeyColumns key;
            if (RunMetaRead(ArtificialKeySql(object.objType, L"vq_ZA_obj_key = " + std::to_wstring(object.objKey)),
                            key.bound, {L"Attempt to find artificial key column has failed!\n"},
                            {L"Attempt to read artificial key column info has failed!\n"},
                            [&] { keyRow = key.Row(); }) != ReadOutcome::Done)
                return ObjectReadFailed;
        }
        if (keyRow) {
            object.artificialKeyColumn = keyRow->columnName;
            object.artificialKeyDataType = keyRow->dataType;
            const CString& sequenceColumn = keyRow->sequence;
            // A data type with SERIAL in it, in whatever case, numbers itself: bigserial leaves
            // the flag false, integer makes it true. The test is skipped on databases without
            // sequence keys and for types 12, 13 and 18.
            if (IsSequenceKeyDatabase(object.dbType) && !IsOneOf(object.objType, {12, 13, 18}))
                object.artificialKeyUsesSequence =
                    ToUpperCase(object.artificialKeyDataType).find(L"SERIAL") == CString::npos;
            // Without a stored sequence the name comes from the short name: dim_date gives
            // dim_date_seq. The settings must therefore have been read before.
            object.sequenceName = sequenceColumn.empty() ? object.shortName + L"_seq" : sequenceColumn;
            sequenceRead = true;
        }
    }

    // The second round checks what was added since the first: default schema and database,
    // tablespaces and sequence. It must stay ahead of the name building below, so that a refused
    // value does not enter a qualified name.
    if (refused())
        return ObjectNameRefused;
    if (sequenceRead) {
        object.qualifiedSequenceName.clear();
        // The parts are joined without quotes. Database dw, no schema and sequence s give dw..s,
        // but dw.s on types 4 and 8; type 5 leaves the database out.
        if (!object.database.empty() && object.dbType != 5) {
            object.qualifiedSequenceName = object.database + L".";
            if (object.dbType != 4 && object.dbType != 8 && object.schema.empty())
                object.qualifiedSequenceName += L".";
        }
        if (!object.schema.empty())
            object.qualifiedSequenceName += object.schema + L".";
        object.qualifiedSequenceName += object.sequenceName;
    }
    // Comes last because database, schema and name may have been filled or changed by the steps
    // before it.
    object.BuildQualifiedNames(targetAttributes);
    object.found = true;
    return ObjectRead;
}

// Hands over the refusals gathered so far and empties the list, so each is reported once. The
// entries are moved out, which is why the map must be cleared before it is used again.
std::vector<CVqlMetaCom::RefusedTargetName> CVqlMetaCom::TakeRefusedTargetNames()
{
    std::vector<RefusedTargetName> refused;
    for (auto& entry : m_refusedTargetNames)
        refused.push_back(std::move(entry.second));
    m_refusedTargetNames.clear();
    return refused;
}

// The gate to the held objects: null sends the caller to the repository. A snapshot whose watched
// tables were written to is dropped as a whole here, since there is no telling which of its
// objects changed.
std::shared_ptr<const HeldObject> CVqlMetaCom::HeldObjectFor(int objKey)
{
    if (!m_objectSnapshot || objKey <= 0)
        return nullptr;
    if (m_objectSnapshot->Touched()) {
        m_objectSnapshot.reset();
        return nullptr;
    }
    return m_objectSnapshot->Find(objKey);
}

// The form for a bulk read that serves one kind of single read. The index of the key column
// doubles as the width of a held row, so the key must be selected after the single read's columns:
// three columns and the key at index 3 give rows of width 3.
bool CVqlMetaCom::HoldReadsByKey(const std::vector<int>& keys, MetaBoundColumns& columns, std::size_t keyColumn,
                                 const std::function<CString(const CString&)>& inList,
                                 const std::function<CString(int)>& perKey, const ReadCheck& execute,
                                 const ReadCheck& fetch, HeldReads& into)
{
    const HeldReadForm form{perKey, keyColumn, [keyColumn](const MetaBoundColumns& row) {
                                return std::optional<MetaBoundColumns::HeldRow>(row.Hold(keyColumn));
                            }};
    return HoldReadsByKey(keys, columns, keyColumn, inList, {form}, execute, fetch, into);
}

namespace {

// The texts of a read of one key for many keys. Where the text of a key is
// that of any other key with the key's digits in its place (the text of the
// first key shows it, made both ways), each is made from the text of one
// stand-in key rather than built from its parts again.
class PerKeyTexts {
public:
    // Finds out once whether the texts differ in the key's digits alone. Whenever that is not
    // shown, m_shaped stays false and each text is built by `perKey`, which is slower but gives
    // the same result.
    PerKeyTexts(const std::function<CString(int)>& perKey, const std::vector<int>& keys) : m_perKey(perKey)
    {
        // With fewer than two keys the trial texts would cost more than they save. It also guards
        // keys.front() below against an empty vector.
        if (keys.size() < 2)
            return;
        CString text;
        try {
            text = perKey(StandIn);
        } catch (const std::exception&) {
            // A text for real keys only: each is built.
            return;
        }
        const std::size_t at = text.find(StandInText);
        if (at == CString::npos || text.find(StandInText, at + 1) != CString::npos)
            return;
        m_before = text.substr(0, at);
        m_after = text.substr(at + StandInText.size());
        // The proof with a real key: the text is built by `perKey` and by substitution, and the
        // shortcut is used only if both agree. With "x = " before and " ;" after, key 42 must give
        // "x = 42 ;".
        m_shaped = perKey(keys.front()) == Shaped(keys.front());
    }

    CString operator()(int key) const { return m_shaped ? Shaped(key) : m_perKey(key); }

private:
    // No key of an object: keys are above zero.
    static constexpr int StandIn = -2147483647;
    // Must spell the same number as StandIn above, digit for digit, or the search in the
    // constructor finds nothing and the shortcut is lost.
    static constexpr std::wstring_view StandInText = L"-2147483647";

    CString Shaped(int key) const { return m_before + std::to_wstring(key) + m_after; }

    // A reference, so the function must outlive this object. HoldReadsByKey meets this by taking
    // it from its `forms` argument, which lives for the whole call.
    const std::function<CString(int)>& m_perKey;
    CString m_before;
    CString m_after;
    bool m_shaped = false;
};

}  // namespace

// Runs one read for many keys and files the rows as if each key had been read alone, under the
// text that single read would have. The keys should be distinct: one that falls into two lists
// would be read twice and have its rows held twice.
bool CVqlMetaCom::HoldReadsByKey(const std::vector<int>& keys, MetaBoundColumns& columns, std::size_t keyColumn,
                                 const std::function<CString(const CString&)>& inList,
                                 const std::vector<HeldReadForm>& forms, const ReadCheck& execute,
                                 const ReadCheck& fetch, HeldReads& into)
{
    std::vector<PerKeyTexts> texts;
    texts.reserve(forms.size());
    for (const HeldReadForm& form : forms)
        texts.emplace_back(form.perKey, keys);
    // A key's reads, in the order of the forms.
    std::unordered_map<int, std::vector<HeldReads::Read*>> byKey;
    // Entries are made for the requested keys before reading, so a key without rows is held as an
    // empty result and is not asked for again.
    for (const int key : keys) {
        std::vector<HeldReads::Read*>& reads = byKey[key];
        for (std::size_t i = 0; i < forms.size(); ++i) {
            const HeldReadForm& form = forms[i];
            // Pointers to these entries are kept while more are added, so the container behind
            // `reads` has to be one whose elements stay in place on insertion.
            HeldReads::Read& read = into.reads[texts[i](key)];
            read = HeldReads::Read{form.width};
            reads.push_back(&read);
        }
    }
    for (const CString& list : KeyLists(keys)) {
        if (RunMetaRead(inList(list), columns, execute, fetch, [&] {
                // Rows are matched by the key column, so their order between keys does not matter.
                // A row for a key that was not asked for is passed over.
                const auto found = byKey.find(columns.Integer(keyColumn));
                if (found == byKey.end())
                    return;
                // One fetched row may serve several forms. A form that returns no value leaves the
                // row out of its own result without affecting the others.
                for (std::size_t i = 0; i < forms.size(); ++i)
                    if (std::optional<MetaBoundColumns::HeldRow> row = forms[i].row(columns))
                        found->second[i]->rows->push_back(std::move(*row));
            }) != ReadOutcome::Done)
            return false;
    }
    return true;
}

// Serves a single read from the snapshot. The match is on the full statement text, so the bulk
// side must produce the very text the single read sends; one blank of difference means a normal
// read. Null tells the caller to run the statement.
std::shared_ptr<const std::vector<MetaBoundColumns::HeldRow>> CVqlMetaCom::HeldReadRows(const CString& sql,
                                                                                        std::size_t width)
{
    if (!m_objectSnapshot)
        return nullptr;
    const HeldReads::Read* held = m_objectSnapshot->FindRead(sql);
    // `held` points into the snapshot and must not be used once this has reset it, hence the
    // return at once.
    if (m_objectSnapshot->Touched()) {
        m_objectSnapshot.reset();
        return nullptr;
    }
    // A read of the same text that binds another number of columns cannot use these rows and goes
    // to the repository.
    if (held == nullptr || held->width != width)
        return nullptr;
    // The read's own success leaves the statement and no failure.
    ReportOdbcError(0, SQL_SUCCESS, sql, {}, false, true, true, false, true);
    // Shared, not referred to: a read the rows lead to may drop the
    // snapshot.
    return held->rows;
}

// Later reads go to the repository until TakeObjectSnapshot is called again. Objects and rows
// already handed out are shared pointers and stay valid.
void CVqlMetaCom::DropObjectSnapshot()
{
    m_objectSnapshot.reset();
}

// Reads many objects in a few statements and holds the results for GetObject and HeldReadRows. It
// returns true only if a snapshot is in place at the end; after false, single reads work as usual.
// `tableReads` adds column lists, storage, comments, stored DDL and properties.
bool CVqlMetaCom::TakeObjectSnapshot(const std::vector<int>& keys, bool tableReads)
{
    // The old snapshot goes first, so no failure below leaves it in use and no read below is
    // answered from it.
    m_objectSnapshot.reset();
    // Drops keys not above 0 and repeated ones but keeps the order of the first occurrences: 5, 0,
    // 5, 3 becomes 5, 3. HoldReadsByKey needs keys that occur once.
    std::vector<int> distinct;
    for (const int key : keys)
        if (key > 0 && std::find(distinct.begin(), distinct.end(), key) == distinct.end())
            distinct.push_back(key);
    if (distinct.empty())
        return false;
    // The tables of every read, watched from before the first of them until
    // the snapshot's own watch takes over.
    std::vector<std::u16string> tables = {u"vq_obj_object", u"vq_dbc_target", u"vq_dbc_connect",
                                          u"vq_table_attributes"};
    // Must be in place before the first statement; a write that falls between a read and its watch
    // would go unnoticed.
    const VqOdbc::WriteWatch recordWatch(tables);

    std::unordered_map<int, HeldObject> objects;
    // Runs a read list by list and stops at the first that fails. With no keys it runs nothing and
    // returns true.
    const auto inParts = [](const std::vector<int>& all, const std::function<bool(const CString&)>& read) {
        for (const CString& list : KeyLists(all))
            if (!read(list))
                return false;
        return true;
    };

    // The object in both forms of its database.
    for (const bool resolveDatabase : {false, true}) {
        ObjectRecordColumns record;
        if (!inParts(distinct, [&](const CString& list) {
                return RunMetaRead(ObjectRecordSql(resolveDatabase, L"WHERE oo_obj_key IN (" + list + L") "),
                                   record.bound, {L"Attempt to find object target info has failed!\n"},
                                   {L"Attempt to read object info has failed!\n"}, [&] {
                                       ObjectRecordRow row = record.Row();
                                       HeldObject& held = objects[row.objKey];
                                       (resolveDatabase ? held.resolvedRecord : held.record) = std::move(row);
                                   }) == ReadOutcome::Done;
            }))
            return false;
    }

    std::map<int, std::vector<int>> keysByType;
    for (const int key : distinct) {
        // The index operator makes an entry for a key that had no row. The key is then held as not
        // existing, which ReadObjectRecord reports as ObjectNotFound.
        const HeldObject& held = objects[key];
        if (held.record && HasPerTypeTableRead(held.record->type))
            keysByType[held.record->type].push_back(key);
    }
    for (const auto& [type, typeKeys] : keysByType) {
        for (const CString& name : {CString(L"vq_ZAAA_tab"), CString(L"vq_ZBBB_col")}) {
            // The tables of a type are known only after the records are read. The name is cut
            // after its last dot and put in lower case like the fixed names: Meta.vq_Dim_tab gives
            // vq_dim_tab. Without a dot, rfind gives npos, adding 1 wraps to 0 and the whole name
            // stays.
            const CString resolved = ResolveMetaTableAndColumnPlaceholders(name, type, L"TABLE", type, L"COLUMN");
            tables.push_back(ToUtf16Units(ToAsciiLower(resolved.substr(resolved.rfind(L'.') + 1))));
        }
    }
    std::vector<int> indexKeys;
    for (const int key : distinct) {
        const HeldObject& held = objects[key];
        if (held.record && held.record->type == IndexObjectTypeKey)
            indexKeys.push_back(key);
    }
    if (!indexKeys.empty())
        tables.insert(tables.end(), {u"vq_index_header", u"vq_index_col"});
    // The second watch has the tables of the types as well and starts before the first of them is
    // read. The first watch stays alive beside it, as it alone covers the record reads above.
    const VqOdbc::WriteWatch typeWatch(tables);
    HeldReads reads;

    for (const auto& [type, typeKeys] : keysByType) {
        const int objectType = type;
        ObjectSettingsColumns settings(true);
        if (!inParts(typeKeys, [&](const CString& list) {
                return RunMetaRead(ObjectSettingsSql(objectType, true, L"WHERE vq_ZA_obj_key IN (" + list + L")"),
                                   settings.bound, {L"Attempt to find object additional info has failed!\n"},
                                   {L"Attempt to read object additional info has failed!\n"}, [&] {
                                       const auto found = objects.find(settings.bound.Integer(settings.objKey));
                                       if (found != objects.end())
                                           found->second.settings = settings.Row();
                                   }) == ReadOutcome::Done;
            }))
            return false;
        // Set for the whole type after its read succeeded, so objects without a settings row are
        // marked as looked for too.
        for (const int key : typeKeys)
            objects[key].settingsRead = true;
        // These add their rows to `reads` under the texts of the single reads. One failure gives
        // up the whole snapshot, and the partly filled `reads` goes with it.
        if (tableReads &&
            (!HoldColumnLists(objectType, typeKeys, reads) || !HoldStorageRows(objectType, typeKeys, reads) ||
             !HoldCommentTexts(objectType, typeKeys, reads)))
            return false;
        // `keyRead` stays false for these types, which does no harm: ReadObjectRecord puts the
        // same question before it looks at it.
        if (!HasArtificialKey(objectType))
            continue;
        // A key needs its column and its table's row, as the join of the
        // single read has them.
        std::map<int, ArtificialKeyRow> keyColumns;
        MetaBoundColumns keyColumn;
        const std::size_t columnObjKey = keyColumn.AddInteger();
        const std::size_t columnName = keyColumn.AddText(64);
        const std::size_t dataType = keyColumn.AddText(256);
        if (!inParts(typeKeys, [&](const CString& list) {
                return RunMetaRead(ArtificialKeyColumnsInSql(objectType, list), keyColumn,
                                   {L"Attempt to find artificial key column has failed!\n"},
                                   {L"Attempt to read artificial key column info has failed!\n"}, [&] {
                                       keyColumns[keyColumn.Integer(columnObjKey)] = ArtificialKeyRow{
                                           RightTrimmed(keyColumn.Text(columnName)), keyColumn.Text(dataType), {}};
                                   }) == ReadOutcome::Done;
            }))
            return false;
        // Only objects with a key column are asked for their sequence; if there are none, inParts
        // runs no statement.
        std::vector<int> keyed;
        for (const auto& entry : keyColumns)
            keyed.push_back(entry.first);
        MetaBoundColumns sequence;
        const std::size_t sequenceObjKey = sequence.AddInteger();
        const std::size_t sequenceName = sequence.AddText(4000);
        if (!inParts(keyed, [&](const CString& list) {
                return RunMetaRead(ArtificialSequencesInSql(objectType, list), sequence,
                                   {L"Attempt to find artificial key column has failed!\n"},
                                   {L"Attempt to read artificial key column info has failed!\n"}, [&] {
                                       const int key = sequence.Integer(sequenceObjKey);
                                       const auto column = keyColumns.find(key);
                                       const auto found = objects.find(key);
                                       if (column == keyColumns.end() || found == objects.end())
                                           return;
                                       // The key is stored here and not with the column read, so
                                       // an object gets one only when both its column and its
                                       // table row were found. The column part is copied first and
                                       // the sequence then added to it.
                                       found->second.key = column->second;
                                       found->second.key->sequence = sequence.Text(sequenceName);
                                   }) == ReadOutcome::Done;
            }))
            return false;
        for (const int key : typeKeys)
            objects[key].keyRead = true;
    }
    std::vector<int> tableKeys;
    for (const auto& [type, typeKeys] : keysByType)
        tableKeys.insert(tableKeys.end(), typeKeys.begin(), typeKeys.end());
    // The reads for indexes do not depend on `tableReads`; they are made for the objects of the
    // index type among the keys.
    if ((tableReads && !HoldStoredDdlAndProperties(tableKeys, reads)) || !HoldIndexReads(indexKeys, reads))
        return false;
    // The new snapshot starts its own watch before the two older ones are asked. A write during
    // the reads shows in the older ones and a later one in the new, with no gap between; asking
    // first would leave one.
    m_objectSnapshot = std::make_unique<ObjectRecordSnapshot>(std::move(objects), std::move(reads), std::move(tables));
    if (recordWatch.Touched() || typeWatch.Touched())
        m_objectSnapshot.reset();
    return m_objectSnapshot != nullptr;
}

// Reads the stored texts of a view and derives its flags. It works for object types 12 and 18 and
// reports no view for others. `info` is cleared first, so after false it holds no values of an
// earlier view.
bool CVqlMetaCom::GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool quiet)
{
    info = structVqlViewInfo{};
    const CString key = std::to_wstring(object.objKey);
    CString sql;
    // Both statements return seven columns in the same order, so one binding serves them. Type 12
    // has no lock mode and selects a NULL in its place.
    if (object.objType == 12) {
        sql =
            L"SELECT dt_view_where,  dt_type_ind, dt_where, dt_attributes, dt_gen_spec, dt_post_fix,CAST(NULL AS "
            L"CHAR) FROM " +
            MetaSchemaPrefix() + L"vq_dim_tab WHERE dt_obj_key = " + key + L" " + MetaStatementTerminator();
    } else if (object.objType == 18) {
        sql =
            L"SELECT vt_view_where,  vt_type_ind, vt_where, vt_attributes, vt_gen_spec, vt_post_fix, vt_lock_mode "
            L"FROM " +
            MetaSchemaPrefix() + L"vq_view_tab WHERE vt_obj_key = " + key + L" " + MetaStatementTerminator();
    } else {
        lastError = L"Invalid object type (" + std::to_wstring(object.objType) + L") passed to Get View Info";
        return false;
    }

    MetaBoundColumns columns;
    const std::size_t viewWhere = columns.AddText(4000);
    const std::size_t typeInd = columns.AddText(1);
    const std::size_t whereText = columns.AddText(4000);
    const std::size_t attributesText = columns.AddText(4000);
    const std::size_t genSpecText = columns.AddText(4000);
    const std::size_t postFixText = columns.AddText(4000);
    const std::size_t lockMode = columns.AddText(24);
    int rows = 0;
    CString where;
    CString attributes;
    CString genSpec;
    CString postFix;
    const auto readRow = [&] {
        ++rows;
        info.viewWhere = columns.Text(viewWhere);
        info.typeInd = columns.Text(typeInd);
        where = columns.Text(whereText);
        attributes = columns.Text(attributesText);
        genSpec = columns.Text(genSpecText);
        postFix = columns.Text(postFixText);
        info.lockMode = RightTrimmed(columns.Text(lockMode));
    };
    if (RunMetaRead(sql, columns, {L"Attempt to find view has failed!\n"}, {L"Attempt to read view info has failed!\n"},
                    readRow) != ReadOutcome::Done)
        return false;
    if (rows == 0) {
        lastError = L"The Specified view could not be found";
        if (!quiet)
            MetaAccessLogTrace(lastError);
        return false;
    }

    // For a user-defined view the stored texts are the statement itself. Its other flags come from
    // the first word, while for generated views the attributes are searched.
    if (info.typeInd == L"U") {
        info.isUserDefined = 1;
        if (object.objType == 18) {
            // What a generated view's texts hold before their end markers is
            // not part of a user-defined one.
            const auto afterMarker = [](CString& text, std::wstring_view marker) {
                const std::size_t at = text.find(marker);
                if (at == CString::npos)
                    return;
                // Less than two characters after the marker count as nothing. "a~ENDGEN~;select 1"
                // becomes "select 1", and "a~ENDGEN~;" with one blank after it becomes empty. A
                // text without the marker stays whole.
                CString rest = text.substr(at + marker.size());
                text = rest.size() >= 2 ? rest : CString();
            };
            afterMarker(genSpec, L"~ENDGEN~;");
            afterMarker(where, L"~ENDWHERE~;");
        }
        // The parts are joined without separators, so blanks and line breaks between them must be
        // in the stored texts. The lock mode is not part of it.
        info.definition = genSpec + where + attributes + postFix + info.viewWhere;
        // Judged on the lower-case generation text without leading white space. For blank text
        // find_first_not_of gives npos, the erase removes everything and none of the words match.
        CString start = ToAsciiLower(genSpec);
        start.erase(0, start.find_first_not_of(L" \t\r\n\f\v"));
        if (start.starts_with(L"alter") || start.starts_with(L"replace"))
            info.canReplace = 1;
        // A create statement returns here, ahead of the test on the connection's type, so
        // `canReplace` stays unset for it even on the types listed there.
        if (start.starts_with(L"create")) {
            info.isFullStatement = 1;
            return true;
        }
        // Must stand before the test on the connection's type. At this point the flag can come
        // only from alter or replace; later it may also be set for a mere select, which is not a
        // full statement.
        if (info.canReplace == 1)
            info.isFullStatement = 1;
    } else if (attributes.find(L"Distinct~;") != CString::npos) {
        info.isDistinct = 1;
    }
    // On these types the view can be replaced whatever its text, generated or user-defined.
    if (IsOneOf(object.connectionDbType, {2, 4, 5, 6, 10}))
        info.canReplace = 1;
    return true;
}

// Finds the objects that name the procedure as build, update, own or get procedure, with one
// SELECT per object type joined by UNION. Rows are appended to `uses`, which is not cleared. False
// means the question was not answered, not that there is no use.
bool CVqlMetaCom::GetObjectKeys(int procedureKey, std::vector<ObjectProcedureUse>& uses)
{
    const CString k = std::to_wstring(procedureKey);
    const CString prefix = MetaSchemaPrefix();
    // The outer SELECT turns the four key columns into flags. For key 55, an object with build key
    // 55 and update key 60 gives 1, 0, 0, 0.
    CString sql = L"SELECT DISTINCT oo_type_key, oo_obj_key, oo_name , CASE WHEN BuildKey = " + k +
                  L" THEN 1 ELSE 0 END , CASE WHEN UpdateKey = " + k +
                  L" THEN 1 ELSE 0 END , CASE WHEN ProcedureKey = " + k + L" THEN 1 ELSE 0 END , CASE WHEN GetKey = " +
                  k + L" THEN 1 ELSE 0 END FROM ( ";
    bool first = true;
    for (int type = 1; type <= 33; ++type) {
        if (!HasObjectTableMetadata(type))
            continue;
        if (!first)
            sql += L"UNION ";
        first = false;
        // The order is fixed: the select list below names these four by position as BuildKey,
        // UpdateKey, ProcedureKey and GetKey.
        CString keyColumns[4] = {L"vq_ZA_build_key", L"vq_ZA_update_key", L"vq_ZA_procedure_key", L"vq_ZA_get_key"};
        // The name is resolved for the type first and then tested against the real table. A column
        // the table lacks turns into 0, which keeps the arms of the UNION equally wide.
        for (CString& column : keyColumns) {
            column = ResolveMetaTablePlaceholders(column, type, L"TABLE");
            NullMissingMetaColumns(column, -1, L"TABLE");
        }
        sql += L"SELECT oo_type_key, oo_obj_key, oo_name, " + keyColumns[0] + L" BuildKey," + keyColumns[1] +
               L" UpdateKey," + keyColumns[2] + L" ProcedureKey," + keyColumns[3] + L" GetKey FROM " + prefix +
               L"vq_obj_object " + ResolveMetaTablePlaceholders(L"JOIN vq_ZAAA_tab  ", type, L"TABLE") +
               L"ON oo_type_key = " + std::to_wstring(type) +
               ResolveMetaTablePlaceholders(L" AND oo_obj_key = vq_ZA_obj_key ", type, L"TABLE");
        bool firstCondition = true;
        for (const CString& column : keyColumns) {
            // A column the type does not have is left out of the condition; otherwise the
            // statement would compare the constant 0 with the key.
            if (column == L"0")
                continue;
            sql += (firstCondition ? L"WHERE " : L"OR ") + column + L" = " + k + L" ";
            firstCondition = false;
        }
    }
    // Source mappings live in a table of their own and have only build and update procedures, so
    // the other two are 0. The text starts with UNION and relies on an arm from the loop standing
    // before it.
    sql += L"UNION SELECT " + std::to_wstring(SourceMappingObjectTypeKey) +
           L" oo_type_key, smt_source_mapping_key oo_obj_key, smt_table_name oo_name, smt_build_key BuildKey, "
           L"smt_update_key UpdateKey, 0 ProcedureKey, 0 GetKey FROM " +
           prefix + L"vq_source_mapping_tab WHERE smt_build_key = " + k + L" OR smt_update_key = " + k + L") objList" +
           MetaStatementTerminator();

    // The columns of the outer SELECT in its order: type, key, name and the four flags.
    MetaBoundColumns columns;
    const std::size_t type = columns.AddInteger();
    const std::size_t key = columns.AddInteger();
    const std::size_t name = columns.AddText(64);
    const std::size_t isBuild = columns.AddInteger();
    const std::size_t isUpdate = columns.AddInteger();
    const std::size_t isProcedure = columns.AddInteger();
    const std::size_t isGet = columns.AddInteger();
    // A missing slot is a failure like any other: the caller cannot tell an
    // unused procedure from an unasked question otherwise.
    return RunMetaRead(sql, columns, {L"Meta Query failure identifying procedure usage.\n", true, true},
                       {L"Meta fetch failure identifying procedure usage\n"}, [&] {
                           uses.push_back({columns.Integer(type), columns.Integer(key), Trimmed(columns.Text(name)),
                                           columns.Integer(isBuild) > 0, columns.Integer(isUpdate) > 0,
                                           columns.Integer(isProcedure) > 0, columns.Integer(isGet) > 0});
                       }) == ReadOutcome::Done;
}

// On types 4 and 8 the database plays the part of the schema. If the part is empty, the default
// for the connection is looked up, which may run a statement on the target. The object is not
// changed, and the result can be empty when there is no default.
CString CVqlMetaCom::GetObjectSchema(const structVqlObject& object)
{
    CString schema = object.dbType == 4 || object.dbType == 8 ? object.database : object.schema;
    if (schema.empty())
        GetDefaultSchema(schema, object.dbType, object.connectionKey);
    return schema;
}

// Some types have a fixed name, some take the repository's own database or user, and types 7 and
// 11 ask the target. The connection key matters to those two alone. For other types it returns
// false and leaves `schema` as it was.
bool CVqlMetaCom::GetDefaultSchema(CString& schema, int databaseType, int connectionKey)
{
    switch (databaseType) {
        case 2:
            schema = L"dbo";
            return true;
        case 3:
        case 4:
            schema = MetaDatabase();
            return true;
        case 5:
            schema = MetaUserName();
            return true;
        case 8:
            schema = L"default";
            return true;
        // Ended as the repository's statements are.
        case 7:
            // The terminator follows the repository's type, not that of the target the statement
            // is sent to.
            return QueryTargetSchema(schema,
                                     GetMetaRepositoryRdbmsType() == 5 ? TargetSql(L"SELECT current_schema ")
                                                                       : TargetSql(L"SELECT current_schema ;"),
                                     connectionKey);
        case 11:
            return QueryTargetSchema(schema,
                                     GetMetaRepositoryRdbmsType() == 5 ? TargetSql(L"SELECT SCHEMA_NAME() ")
                                                                       : TargetSql(L"SELECT SCHEMA_NAME() ;"),
                                     connectionKey);
        default:
            return false;
    }
}

// Borrows a connection slot, runs the one-column statement and gives the slot back. Each return
// after a successful AcquireConnection must release the slot first.
bool CVqlMetaCom::QueryTargetSchema(CString& schema, const TargetSql& sql, int connectionKey)
{
    if (targetOperations == nullptr) {
        lastError = L"No target database operations are linked with the metadata access.";
        return false;
    }
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    // Nothing is released on this path, as no slot was obtained.
    if (!targetOperations->AcquireConnection(connectionKey, slot, environment, connection, statement))
        return false;
    lastReturnCode = targetOperations->ExecuteOnTarget(statement, sql);
    if (lastReturnCode != SQL_SUCCESS && lastReturnCode != SQL_SUCCESS_WITH_INFO) {
        // The return code is cleared so that the failure is told by `lastError` and the false
        // result alone.
        lastReturnCode = 0;
        lastError = L"The default schema could not be read from the target connection.";
        targetOperations->ReleaseConnection(slot);
        return false;
    }
    MetaBoundColumns columns;
    const std::size_t value = columns.AddText(30);
    columns.Bind(statement);
    // The last row wins; the loop ends at the end of the data or at the
    // first fetch that fails.
    for (;;) {
        lastReturnCode = SQLFetch(statement);
        if (lastReturnCode != SQL_SUCCESS && lastReturnCode != SQL_SUCCESS_WITH_INFO)
            break;
        // Written only when a row arrives. Without one the caller's text stays, is trimmed on the
        // right and the call still returns true, so callers see an empty schema only if they
        // passed one in.
        schema = columns.Text(value);
    }
    schema = RightTrimmed(schema);
    targetOperations->ReleaseConnection(slot);
    return true;
}

}  // namespace Orvalin
