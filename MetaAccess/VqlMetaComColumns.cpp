// Column lists and join relationships: the columns of an object (or of a
// source mapping over its parent's columns) with what is derived from them,
// and the joins of vq_table_joins grouped into relationships.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

// The widths of the column read's text columns 2 to 24, in characters.
constexpr std::size_t kColumnTextWidths[] = {64,   256, 1,    64,   256, 1, 1,  4000, 1024, 1, 1024, 1024,
                                             4000, 1,   4000, 4000, 1,   1, 64, 1,    4000, 1, 1};

// The flag is compared exactly, so it has to arrive trimmed and in upper case, as GetColumnInfo
// passes it. Any other flag, an empty one included, gives an empty text.
CString CaseSpecificText(const CString& caseFlag)
{
    if (caseFlag == L"C")
        return L"CASESPECIFIC";
    if (caseFlag == L"N")
        return L"NOT CASESPECIFIC";
    if (caseFlag == L"U")
        return L"UPPERCASE CASESPECIFIC";
    if (caseFlag == L"B")
        return L"UPPERCASE NOT CASESPECIFIC";
    return {};
}

// A transform without its "--" comments, trimmed.
CString WithoutLineComments(const CString& code)
{
    CString text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comment = code.find(L"--", at);
        if (comment == CString::npos) {
            text += code.substr(at);
            break;
        }
        // The copy stops before the comment, and the next search starts on the newline itself, so
        // the line break is kept and the lines around a comment do not run together: "a -- x",
        // newline, "b" becomes "a ", newline, "b".
        text += code.substr(at, comment - at);
        at = code.find(L'\n', comment);
        // A comment on the last line has no newline after it. All text before it is already
        // copied, so the loop can end here.
        if (at == CString::npos)
            break;
    }
    return TrimText(text);
}

// The column read of an object: `keys` is its key, or a list of keys when
// `keyLast`, which selects the object key after the columns and orders by
// it first.
CString ColumnListSql(int objectType, int listType, bool sourceMapping, int listKey, const CString& keys, bool keyLast)
{
    // The order of this select list is a contract: AddColumnListColumns binds by it and
    // GetColumnInfo reads by position. The key is column 0, the 23 texts are columns 1 to 23 and
    // the docs start at 24. A column added or moved here has to be changed in all three places and
    // in kColumnTextWidths.
    CString sql =
        L"SELECT vq_ZA_col_key, vq_ZA_col_name, vq_ZA_data_type, vq_ZA_nulls_flag, vq_ZA_format, "
        L"vq_ZA_display_name,vq_ZA_case_flag, vq_ZA_compress_flag, vq_ZA_compress_value, vq_ZA_default_value, "
        L"vq_ZA_numeric_flag, vq_ZB_src_table, vq_ZB_src_column, vq_ZB_src_strategy, vq_ZB_transform_type, "
        L"vq_ZB_transform_code, vq_ZB_attributes ,vq_ZB_join_flag ,vq_ZA_key_type, vq_ZB_pre_join_source, "
        L"vq_ZA_additive_flag, vq_ZA_zero_key_value, vq_ZA_eul_flag, vq_ZA_artificial_key_ind";
    // Written once: the text is made for every object whose columns are read.
    static const CString docs = [] {
        CString names;
        for (int doc = 1; doc <= VqlDocCount; ++doc)
            names += L", vq_ZA_doc_" + std::to_wstring(doc);
        return names;
    }();
    sql += docs;
    // The object key goes after the docs so that the positions of the other columns are the same
    // in both forms of the read.
    if (keyLast)
        sql += L", vq_ZA_obj_key";
    sql += L" FROM vq_ZAAA_col ";
    // The mapping's key is tested in the ON clause, not in WHERE, so a parent column that the
    // mapping has no row for still comes back, with nulls for its source columns. In WHERE the
    // test would drop such columns from the list.
    if (sourceMapping)
        sql += L"LEFT JOIN " + MetaSchemaPrefix() +
               L"vq_source_mapping_col ON vq_ZA_col_key = smc_parent_col_key AND smc_source_mapping_key = " +
               std::to_wstring(listKey) + L" ";
    // In the form for many keys, ordering by object key first keeps the rows of one object
    // together, in their column order. The key list must not be empty, since IN () is not valid
    // SQL.
    sql += keyLast ? L"WHERE vq_ZA_obj_key IN (" + keys + L") ORDER BY vq_ZA_obj_key, vq_ZA_order"
                   : L"WHERE vq_ZA_obj_key = " + keys + L" ORDER BY vq_ZA_order";
    // The placeholders also stand in the join, WHERE and ORDER BY clauses, so they are resolved
    // only once the whole text is built. NullMissingMetaColumns then edits the resolved text in
    // place, and the terminator comes last.
    sql = ResolveMetaTableAndColumnPlaceholders(sql, objectType, L"COLUMN", listType, L"COLUMN");
    NullMissingMetaColumns(sql, -1, L"COLUMN");
    return sql + MetaStatementTerminator();
}

// The columns ColumnListSql selects before the object key.
std::size_t AddColumnListColumns(MetaBoundColumns& bound)
{
    bound.AddInteger();
    for (const std::size_t width : kColumnTextWidths)
        bound.AddText(width);
    for (int doc = 1; doc <= VqlDocCount; ++doc)
        bound.AddText(4000);
    // The count is also the zero-based position of the next column, which is where HoldColumnLists
    // expects the object key.
    return 1 + std::size(kColumnTextWidths) + VqlDocCount;
}

// The first source that applies wins: the transform, then the pre-join source, then table and
// column, then the column alone. A transform made up of one comment counts as none. Because
// joinKind is read here, it has to be set before the call.
CString ColumnSourceExpression(const structVqlColumn& column)
{
    CString expression = WithoutLineComments(column.transformCode);
    if (!expression.empty())
        return expression;
    if (column.joinKind == 3)
        return column.preJoinSource + L"." + column.sourceColumn;
    if (!column.sourceTable.empty())
        return column.sourceTable + L"." + column.sourceColumn;
    return column.sourceColumn;
}

// The row whose part equals its max part closes a group, and the group's key is the join key of
// its first part. A closing row with join key 12 and max part 3 gives group 10 and takes in the
// rows 10 to 12. This relies on the parts of a group having consecutive join keys; parts without a
// closing row are not returned.
CString RelationshipGroupsSql(const CString& prefix)
{
    return L"SELECT DISTINCT tj2.tj_join_key-tj2.tj_max_part+1 tj_part_group_key, tj1.* FROM " + prefix +
           L"vq_table_joins tj1 JOIN " + prefix +
           L"vq_table_joins tj2 ON tj1.tj_join_key>=tj2.tj_join_key-tj2.tj_max_part+1 AND "
           L"tj1.tj_join_key<=tj2.tj_join_key WHERE tj2.tj_part=tj2.tj_max_part";
}

// A group can join more than one pair of tables, so it is split by parent and child, and the
// smallest join key of each pair becomes the relationship key. If rows 10 and 11 of group 10 join
// one pair and row 12 another, the relationships are 10 and 12. Joining back to the groups returns
// every join row with its relationship key.
CString RelationshipSql(const CString& prefix)
{
    const CString groups = RelationshipGroupsSql(prefix);
    return L"SELECT tj1.tj_relationship_key, tj2.* FROM (SELECT MIN(tj.tj_join_key) tj_relationship_key, "
           L"tj.tj_part_group_key, tj.tj_parent_obj_key, tj.tj_child_obj_key FROM (" +
           groups + L") tj GROUP BY tj.tj_part_group_key, tj.tj_parent_obj_key, tj.tj_child_obj_key) tj1 JOIN (" +
           groups +
           L") tj2 ON tj1.tj_part_group_key=tj2.tj_part_group_key AND tj1.tj_parent_obj_key=tj2.tj_parent_obj_key "
           L"AND tj1.tj_child_obj_key=tj2.tj_child_obj_key";
}

}  // namespace

// The attribute is "CSET=", a length of four characters, one character that is skipped, then the
// value. "CSET=0005;LATIN" has length 5 and its value starts 10 characters after the C, which
// gives "LATIN". A length beyond the end of the text takes what is there.
CString ExtractCharacterSet(const CString& attributes)
{
    const std::size_t at = attributes.find(L"CSET=");
    if (at == CString::npos)
        return {};
    const std::int32_t length = LeadingDecimal(std::wstring_view(attributes).substr(at + 5, 4));
    const std::size_t start = at + 10;
    // The start is tested because substr throws when it lies past the end of the text.
    if (length <= 0 || start >= attributes.size())
        return {};
    return TrimText(attributes.substr(start, static_cast<std::size_t>(length)));
}

// The caller sets the list's object type, key and dbType beforehand. The list is marked unfilled
// first and filled only at the very end, so after a false return its columns may be partly
// overwritten and must not be used. Columns are stored from index 1.
bool CVqlMetaCom::GetColumnInfo(const structVqlObject& object, structVqlColumns& list)
{
    list.filled = false;
    list.count = 0;
    const bool sourceMapping = list.objType == SourceMappingObjectTypeKey;
    int objectType = list.objType;
    int key = list.objKey;
    if (sourceMapping) {
        // A mapping's columns are its parent's, with the source columns of
        // the mapping in place of the parent's.
        objectType = object.parentObjType > 0 ? object.parentObjType : object.objType;
        key = object.parentObjKey > 0 ? object.parentObjKey : object.objKey;
    }
    // The range applies to the type after a mapping has been resolved to its parent, while the key
    // tested is the one the caller asked for.
    if (list.objKey == 0 || objectType < 1 || objectType > 33) {
        lastError = L"Invalid Key or Object Type passed to GetColumn Info";
        return false;
    }

    // Two keys go in: list.objKey selects the mapping's rows in the join, and the resolved key
    // selects the object whose columns are read.
    const CString sql =
        ColumnListSql(objectType, list.objType, sourceMapping, list.objKey, std::to_wstring(key), false);
    MetaBoundColumns bound;
    AddColumnListColumns(bound);

    const CString objectName = object.parentName.empty() ? object.name : object.parentName;
    std::vector<CString> manualJoinTables;
    int filled = 0;
    bool tooMany = false;
    const auto readRow = [&] {
        // The row callback returns nothing and so cannot end the read here; it sets a flag and
        // ignores the remaining rows. As slots are filled from 1, the array must reach index
        // MaxColumns.
        if (filled == structVqlColumns::MaxColumns) {
            tooMany = true;
            return;
        }
        structVqlColumn& column = list.columns[static_cast<std::size_t>(++filled)];
        const auto text = [&bound](std::size_t index) { return bound.Text(index); };
        const auto trimmed = [&bound](std::size_t index) { return TrimText(bound.Text(index)); };
        column.colKey = bound.Integer(0);
        column.colName = trimmed(1);
        column.dataType = trimmed(2);
        column.nullsFlag = ToUpperCase(trimmed(3));
        column.format = trimmed(4);
        column.displayName = trimmed(5);
        column.caseFlag = ToUpperCase(trimmed(6));
        column.compress = text(7) == L"Y";
        column.compressValue = column.compress ? trimmed(8) : CString();
        column.defaultValue = trimmed(9);
        column.numericFlag = ToUpperCase(trimmed(10));
        column.sourceTable = trimmed(11);
        column.sourceColumn = trimmed(12);
        column.sourceStrategy = trimmed(13);
        column.transformType = trimmed(14);
        column.transformCode = trimmed(15);
        column.attributes = text(16);
        const CString joinFlag = text(17);
        column.keyType = text(18);
        column.preJoinSource = text(19);
        column.additive = text(20) == L"Y";
        column.zeroKeyValue = trimmed(21);
        column.eul = text(22) == L"Y";
        column.artificialKey = text(23) == L"Y";
        // The docs follow the key and the 23 texts, hence 24. The array must not be larger than
        // VqlDocCount, or this would read past the bound columns.
        for (std::size_t doc = 0; doc < column.docs.size(); ++doc)
            column.docs[doc] = text(24 + doc);

        column.caseSpecificText = CaseSpecificText(column.caseFlag);
        // The join kind is 0 without a join flag, 1 for a flagged join, 2 for a manual join and 3
        // for a pre-join from another object. The manual mark is tested first and wins over a
        // pre-join source; a pre-join source that names the object itself stays 1.
        column.joinKind = 0;
        if (joinFlag == L"Y") {
            column.joinKind = 1;
            if (column.attributes.find(L"MANUAL_JOIN;") != CString::npos) {
                column.joinKind = 2;
                manualJoinTables.push_back(column.sourceTable);
            } else if (!column.preJoinSource.empty() && column.preJoinSource != objectName) {
                column.joinKind = 3;
            }
        }
        // This keeps the column's own kind, since the pass over the manual join tables below can
        // still change joinKind to 2.
        column.joinKindAsRead = column.joinKind;
        column.characterSet = list.dbType == 4 ? ExtractCharacterSet(column.attributes) : CString();
        column.sourceExpression = ColumnSourceExpression(column);
        column.partitionColumn = HasItem(column.attributes, L"VqPartFlag~");
        column.clusterOrder = GetIntProperty(column.attributes, L"VqClust~", 0);
        column.clusterSortOrder = GetIntProperty(column.attributes, L"VqClustSort~", 0);
        column.skewOrder = GetIntProperty(column.attributes, L"VqSkew~", 0);
    };
    if (RunMetaRead(sql, bound, {L"Attempt to find meta columns has failed!\n"},
                    {L"Attempt to read meta columns has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    if (tooMany) {
        // The list holds 2048 columns; a DDL made from a part of a table's
        // columns would lose the others without a word.
        lastError = L"The object (key - " + std::to_wstring(key) + L") has more than " +
                    std::to_wstring(structVqlColumns::MaxColumns) + L" columns.";
        return false;
    }

    // A manual join takes every column from the same source table with it.
    for (const CString& table : manualJoinTables) {
        // This needs a pass of its own after the read, because the manual column may come later
        // than others from its table. If only column 5 of table t is marked manual, columns 1 and
        // 3 from t become kind 2 as well.
        for (int i = 1; i <= filled; ++i) {
            structVqlColumn& column = list.columns[static_cast<std::size_t>(i)];
            if (column.sourceTable == table)
                column.joinKind = 2;
        }
    }
    // The names and data types go into the target's DDL as they stand; a
    // view's select list names its source tables and columns.
    const RdbmsType rdbms = static_cast<RdbmsType>(list.dbType);
    // The prefix is used only to name the repository column in refusal messages, so a plain
    // default is enough when the type has none.
    CString prefix = L"col";
    try {
        prefix = MetaColumnPrefix(objectType);
    } catch (const std::logic_error&) {
        // A type without a column table: its read fails before this.
    }
    const bool view = !sourceMapping && (objectType == 12 || objectType == 18);
    const CString subject = L"The object " + objectName;
    for (int i = 1; i <= filled; ++i) {
        structVqlColumn& column = list.columns[static_cast<std::size_t>(i)];
        const CString ofColumn = L" of its column " + std::to_wstring(i);
        // The value is passed by reference and may be changed by the check; a returned text means
        // it was refused. Each later check runs only while nothing has been refused, so the first
        // refusal is the one reported.
        const auto take = [&](TargetField field, const CString& label, CString& value) {
            return TakeTargetField(field, rdbms, objectName, subject, label + ofColumn, value);
        };
        const CString sourceAsRead = column.sourceTable + L"." + column.sourceColumn;
        std::optional<CString> refusal = take(TargetField::ColumnName, L"the name", column.colName);
        if (!refusal && view)
            refusal =
                take(TargetField::SourceTable, L"the source table (" + prefix + L"_src_table)", column.sourceTable);
        if (!refusal && view)
            refusal =
                take(TargetField::SourceColumn, L"the source column (" + prefix + L"_src_column)", column.sourceColumn);
        if (!refusal)
            refusal = take(TargetField::DataType, L"the data type (" + prefix + L"_data_type)", column.dataType);
        if (!refusal && rdbms == RdbmsType::Teradata)
            refusal = take(TargetField::CompressValue, L"the compressed value (" + prefix + L"_compress_value)",
                           column.compressValue);
        if (!refusal && rdbms == RdbmsType::Teradata)
            refusal = take(TargetField::ColumnFormat, L"the format (" + prefix + L"_format)", column.format);
        if (!refusal && rdbms == RdbmsType::Teradata)
            refusal = take(TargetField::ColumnTitle, L"the title (" + prefix + L"_display_name)", column.displayName);
        if (!refusal)
            refusal = take(TargetField::CharacterSet, L"the character set (CSET= of " + prefix + L"_attributes)",
                           column.characterSet);
        // One refused column fails the whole list. The refusal is noted under the key the caller
        // asked for, which for a source mapping is the mapping's and not its parent's.
        if (refusal) {
            lastError = *refusal;
            MetaAccessLogError(lastError);
            NoteRefusedForTargetName(list.objKey);
            return false;
        }
        // The source expression was built from the names as read, so it is rebuilt when a check
        // changed the source table or column.
        if (column.sourceTable + L"." + column.sourceColumn != sourceAsRead)
            column.sourceExpression = ColumnSourceExpression(column);
    }
    list.count = filled;
    list.filled = true;
    return true;
}

// Finds the relationships in which the object is parent or child. After a false return the vector
// may already hold relationships completed before the read failed.
bool CVqlMetaCom::GetTableRelationships(int objectKey, std::vector<TableRelationship>& relationships)
{
    relationships.clear();
    const CString key = std::to_wstring(objectKey);
    // The row callback recognises a new relationship only by a change of key, so ordering by
    // relationship key is essential; without it one relationship would be split into several. The
    // join key then keeps the column pairs in order.
    const CString sql =
        L"SELECT tj.tj_relationship_key, tj.tj_join_type, tj.tj_priority, tj.tj_parent_obj_type, "
        L"tj.tj_parent_obj_key, tj.tj_child_obj_type, tj.tj_child_obj_key, tj.tj_parent_table, tj.tj_child_table, "
        L"tj.tj_join_key, tj.tj_parent_col_key, tj.tj_child_col_key, tj.tj_parent_column, tj.tj_child_column FROM (" +
        RelationshipSql(MetaSchemaPrefix()) + L") tj WHERE tj.tj_parent_obj_key=" + key + L" OR tj.tj_child_obj_key=" +
        key + L" ORDER BY tj.tj_relationship_key, tj.tj_join_key" + MetaStatementTerminator();

    MetaBoundColumns bound;
    for (int i = 0; i < 7; ++i)
        bound.AddInteger();
    const std::size_t parentTable = bound.AddText(64);
    const std::size_t childTable = bound.AddText(64);
    const std::size_t joinKey = bound.AddInteger();
    const std::size_t parentColumnKey = bound.AddInteger();
    const std::size_t childColumnKey = bound.AddInteger();
    const std::size_t parentColumn = bound.AddText(64);
    const std::size_t childColumn = bound.AddText(64);

    TableRelationship current;
    const auto readRow = [&] {
        const int relationshipKey = bound.Integer(0);
        const bool changed = relationshipKey != current.relationshipKey;
        if (changed) {
            if (current.relationshipKey != 0)
                relationships.push_back(current);
            current.relationshipKey = relationshipKey;
            current.columns.clear();
        }
        // The fields shared by the whole relationship are taken from its first row; later rows
        // only add column pairs. Rows with keys 10, 10 and 12 give two relationships, the first
        // with two pairs.
        if (changed || current.columns.empty()) {
            current.joinType = bound.Integer(1);
            current.priority = bound.Integer(2) != 0;
            current.parentObjectType = bound.Integer(3);
            current.parentObjectKey = bound.Integer(4);
            current.childObjectType = bound.Integer(5);
            current.childObjectKey = bound.Integer(6);
            current.parentTableName = bound.Text(parentTable);
            current.childTableName = bound.Text(childTable);
        }
        current.columns.push_back({bound.Integer(joinKey), bound.Integer(parentColumnKey),
                                   bound.Integer(childColumnKey), bound.Text(parentColumn), bound.Text(childColumn)});
    };
    if (RunMetaRead(sql, bound, {L"Attempt to find meta relationships has failed!\n"},
                    {L"Attempt to read meta relationships has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    // A relationship is stored when the next one begins, so the last is still pending here. A key
    // of 0 means that no row was read.
    if (current.relationshipKey != 0)
        relationships.push_back(current);
    return true;
}

// Reads the column lists of many objects of one type, with one statement for a list of keys and
// another for a single key. The single-key text equals the one GetColumnInfo builds for that type
// and key when no source mapping is involved; the list key of 0 does not matter, as it is used
// only for mappings.
bool CVqlMetaCom::HoldColumnLists(int objectType, const std::vector<int>& keys, HeldReads& into)
{
    MetaBoundColumns bound;
    const std::size_t keyColumn = AddColumnListColumns(bound);
    // This binds the object key that the list form selects last, at the position held in
    // keyColumn.
    bound.AddInteger();
    return HoldReadsByKey(
        keys, bound, keyColumn,
        [objectType](const CString& list) { return ColumnListSql(objectType, objectType, false, 0, list, true); },
        [objectType](int key) { return ColumnListSql(objectType, objectType, false, 0, std::to_wstring(key), false); },
        {L"Attempt to find meta columns has failed!\n"}, {L"Attempt to read meta columns has failed!\n"}, into);
}

}  // namespace Orvalin
