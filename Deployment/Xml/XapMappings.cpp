// What an XML application file says about where a table's data comes from
// and how tables relate: source sets and column mappings, source tables,
// table types, data vault hash keys, joins and groups.
#include <algorithm>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"

namespace Orvalin::Deployment {

namespace {

using XapTree::ChildText;
using XapTree::FirstChild;

// These codes are compared with the internal_code of the table type definitions, read as a number.
constexpr std::int32_t kViewType = 18;
constexpr std::int32_t kDimensionType = 6;
constexpr std::int32_t kDimensionViewType = 12;
constexpr std::int32_t kStageType = 7;

// Saves an element's child position and puts it back when it ends.
class SavedChildPosition {
public:
    // A null element is accepted and makes both ends do nothing, so callers may create the guard
    // before or after their own null test.
    explicit SavedChildPosition(CXMLTag* tag) : m_tag(tag)
    {
        if (m_tag)
            m_tag->PushChildPosition();
    }
    // Restoring in the destructor keeps pushes and pops paired on every way out of the block,
    // early returns and exceptions included.
    ~SavedChildPosition()
    {
        if (m_tag)
            m_tag->PopChildPosition();
    }
    // A copy would pop the same position a second time.
    SavedChildPosition(const SavedChildPosition&) = delete;
    SavedChildPosition& operator=(const SavedChildPosition&) = delete;

private:
    // Not owned: the element must outlive the guard.
    CXMLTag* m_tag;
};

// The value of the attribute, or nothing when the element has none of that name.
const CString* AttributeValue(const CXMLTag* tag, std::wstring_view name)
{
    // Null means the attribute is absent, while an empty value gives a pointer to an empty text.
    // The pointer refers into the attribute itself, so it must not be kept longer than the
    // element.
    const CXMLAtt* attribute = XapTree::FirstAttribute(tag, name);
    return attribute ? &attribute->Value() : nullptr;
}

}  // namespace

// ------------------------------------------------------------- Source sets

void CXapFile::CollectColumnMappings(const CXMLTag* table, bool& moreThanOneSet,
                                     std::vector<XapColumnMapping>& mappings)
{
    // Found mappings are appended to what the vector already holds, and the flag is only ever
    // raised. The caller has to start with an empty vector and false to get the answer for this
    // table alone.
    if (!table)
        return;
    CString setName;
    std::int32_t sets = 0;
    for (std::size_t s = 0; s < table->ChildCount(); ++s) {
        const CXMLTag* sourceSets = table->ChildAt(s);
        if (sourceSets->Name() != L"source_sets")
            continue;
        for (std::size_t t = 0; t < sourceSets->ChildCount(); ++t) {
            const CXMLTag* sourceSet = sourceSets->ChildAt(t);
            if (sourceSet->Name() != L"source_set")
                continue;
            // The count runs across all source_sets elements of the table, so two of them with one
            // source_set apiece also raise the flag.
            if (++sets >= 2)
                moreThanOneSet = true;
            if (XapTree::FirstAttributeIs(sourceSet, L"name"))
                setName = XapTree::FirstAttributeValue(sourceSet);
            for (std::size_t m = 0; m < sourceSet->ChildCount(); ++m) {
                const CXMLTag* columnMappings = sourceSet->ChildAt(m);
                if (columnMappings->Name() != L"column_mappings")
                    continue;
                // One record is made per column_mappings element, even when it holds no source. If
                // it has several source_mapping children they fill the same record, and the last
                // value read for a field stays.
                XapColumnMapping mapping;
                mapping.SetName = setName;
                if (XapTree::FirstAttributeIs(columnMappings, L"column_name"))
                    mapping.ColumnName = XapTree::FirstAttributeValue(columnMappings);
                for (std::size_t p = 0; p < columnMappings->ChildCount(); ++p) {
                    const CXMLTag* sourceMapping = columnMappings->ChildAt(p);
                    if (sourceMapping->Name() != L"source_mapping")
                        continue;
                    for (std::size_t c = 0; c < sourceMapping->ChildCount(); ++c) {
                        const CXMLTag* child = sourceMapping->ChildAt(c);
                        if (child->Name() == L"source_table") {
                            mapping.SourceTable = child->Value();
                        } else if (child->Name() == L"source_column") {
                            mapping.SourceColumn = child->Value();
                        } else if (child->Name() == L"transformations") {
                            // The elements directly under transformations are entered whatever
                            // their name. With several of them, the last change_expression and the
                            // last apply_on stay, and these may come from different ones.
                            for (std::size_t x = 0; x < child->ChildCount(); ++x) {
                                const CXMLTag* transformation = child->ChildAt(x);
                                for (std::size_t y = 0; y < transformation->ChildCount(); ++y) {
                                    const CXMLTag* item = transformation->ChildAt(y);
                                    // "After" in any letter case gives "A" and any other text,
                                    // even an empty one, gives "D". The field stays empty only
                                    // when there is no apply_on at all, so the three cases can be
                                    // told apart later.
                                    if (item->Name() == L"change_expression")
                                        mapping.ChangeExpression = item->Value();
                                    else if (item->Name() == L"apply_on")
                                        mapping.ApplyOn = EqualsIgnoreAsciiCase(item->Value(), L"after") ? L"A" : L"D";
                                }
                            }
                        }
                    }
                }
                mappings.push_back(std::move(mapping));
            }
        }
    }
}

// The answer comes from the first source_mapping under the table_mappings of the first source set;
// later sets are not searched. The two results are written only when the table is found, so on
// false they keep what the caller put there.
bool CXapFile::FindSourceDatabaseAndSchema(const CXMLTag* table, const CString& name, CString& database,
                                           CString& schema)
{
    // Any step may find nothing, so the chain depends on FirstChild taking a null element and
    // giving null back.
    const CXMLTag* sourceMapping = FirstChild(
        FirstChild(FirstChild(FirstChild(table, L"source_sets"), L"source_set"), L"table_mappings"), L"source_mapping");
    if (!sourceMapping)
        return false;
    CString seenDatabase;
    CString seenSchema;
    // Document order matters: a source_table takes the database and schema last seen before it.
    // For the children database D1, schema S1, table A, schema S2, table B, asking for B gives D1
    // and S2, while A gives D1 and S1. The table name must match in letter case.
    for (std::size_t i = 0; i < sourceMapping->ChildCount(); ++i) {
        const CXMLTag* child = sourceMapping->ChildAt(i);
        if (child->Name() == L"source_database") {
            seenDatabase = child->Value();
        } else if (child->Name() == L"source_schema") {
            seenSchema = child->Value();
        } else if (child->Name() == L"source_table" && child->Value() == name) {
            database = seenDatabase;
            schema = seenSchema;
            return true;
        }
    }
    return false;
}

// Builds a list of source tables in which each table is its own alias: with brackets, database DW,
// schema dbo and table ORDERS it gives "[DW].dbo.ORDERS ORDERS". The entries follow the order of
// the name set, not that of the document.
CString CXapFile::MakeSourceTableList(const CXMLTag* table, const XapNameSet& names, bool includeDatabase,
                                      const CString& open, const CString& close)
{
    // The first connection of the application decides whether source
    // databases are named at all.
    CString referenceType;
    const CXMLTag* connections =
        FirstChild(FirstChild(FirstChild(m_root.get(), m_dictionary->GetTagName(XapTag::Deploy)),
                              m_dictionary->GetTagName(XapTag::Objects)),
                   m_dictionary->GetTagName(XapTag::Connections));
    // A first connection without child elements leaves the type empty, which counts as not
    // Teradata. Later connections are not looked at.
    if (connections && connections->ChildCount() > 0 && connections->ChildAt(0)->HasChildren())
        referenceType = ChildText(connections->ChildAt(0), L"rdbms");
    const bool teradataSource = EqualsIgnoreAsciiCase(referenceType, L"teradata");

    CString list;
    for (const CString& name : names) {
        CString database;
        CString schema;
        // A name the table's source mapping does not know is left out of the list, without an
        // error.
        if (!FindSourceDatabaseAndSchema(table, name, database, schema))
            continue;
        // Clearing the database here drops it even when the caller asked for databases to be
        // included.
        if (teradataSource)
            database.clear();
        if (!list.empty())
            list += L", ";
        // The opening and closing marks go round the database alone; schema and table name are
        // written as they stand. An empty database or schema drops its dot as well, so no entry
        // starts with a dot.
        if (includeDatabase && !database.empty())
            list += open + database + close + L".";
        if (!schema.empty())
            list += schema + L".";
        list += name + L" " + name;
    }
    return list;
}

// Picks the form by the kind of repository: Db2 gets the database in double quotes, Teradata and
// Oracle get no database, and everything else gets it in square brackets.
CString CXapFile::GetSourceTableList(const CXMLTag* table, const XapNameSet& names)
{
    if (m_isDb2)
        return MakeSourceTableList(table, names, true, L"\"", L"\"");
    if (m_isTeradata || m_isOracle)
        return MakeSourceTableList(table, names, false, L"", L"");
    return MakeSourceTableList(table, names, true, L"[", L"]");
}

CString CXapFile::JoinWithCommas(const XapNameSet& texts)
{
    CString joined;
    // A flag is used instead of testing the joined text, because an empty first name must still be
    // followed by a separator: an empty text and "A" give ", A".
    bool first = true;
    for (const CString& text : texts) {
        if (!first)
            joined += L", ";
        joined += text;
        first = false;
    }
    return joined;
}

CString CXapFile::FindSourceColumnForTable(CXMLTag* element, const CString& sourceTable)
{
    if (!element)
        return {};
    // The guard is created before the early returns below, so the position is put back on those as
    // well.
    SavedChildPosition saved(element);
    // The source sets are looked up next to the element, as a child of its parent, not inside the
    // element itself.
    const CXMLTag* sourceSets = FirstChild(element->GetParent(), L"source_sets");
    if (!sourceSets)
        return {};
    for (std::size_t s = 0; s < sourceSets->ChildCount(); ++s) {
        const CXMLTag* columnMappings = XapTree::FirstChildIgnoringCase(sourceSets->ChildAt(s), L"column_mappings");
        if (!columnMappings)
            continue;
        for (std::size_t m = 0; m < columnMappings->ChildCount(); ++m) {
            const CXMLTag* sourceMapping = columnMappings->ChildAt(m);
            if (!EqualsIgnoreAsciiCase(sourceMapping->Name(), L"source_mapping"))
                continue;
            // Both values start afresh for each source_mapping, so the table of one is never
            // paired with the column of another.
            bool matching = false;
            CString column;
            // The table and the column may come in either order, which is why the loop runs until
            // both are known and not just until the table matches.
            for (std::size_t c = 0; c < sourceMapping->ChildCount() && !(matching && !column.empty()); ++c) {
                const CXMLTag* child = sourceMapping->ChildAt(c);
                if (EqualsIgnoreAsciiCase(child->Name(), L"source_table"))
                    matching = EqualsIgnoreUpperCase(child->Value(), sourceTable);
                else if (EqualsIgnoreAsciiCase(child->Name(), L"source_column"))
                    column = child->Value();
            }
            // A mapping that names the right table but has no column, or an empty one, does not
            // end the search; the next source_mapping is tried.
            if (matching && !column.empty())
                return column;
        }
    }
    return {};
}

CString CXapFile::FindSourceTableOfColumn(const CString& tableName, const CString& columnName)
{
    if (!m_tables)
        return {};
    // Table and column names are compared in any letter case. A table of the right name without
    // source sets is passed over, so a later one of the same name can still answer.
    for (std::size_t t = 0; t < m_tables->ChildCount(); ++t) {
        const CXMLTag* table = m_tables->ChildAt(t);
        const CString* name = AttributeValue(table, L"name");
        if (!name || !EqualsIgnoreUpperCase(*name, tableName))
            continue;
        const CXMLTag* sourceSets = FirstChild(table, L"source_sets");
        if (!sourceSets || sourceSets->ChildCount() == 0)
            continue;
        // Only the first source set of the table is consulted.
        const CXMLTag* firstSet = sourceSets->ChildAt(0);
        for (std::size_t c = 0; c < firstSet->ChildCount(); ++c) {
            const CXMLTag* mapping = firstSet->ChildAt(c);
            const CString* column = AttributeValue(mapping, L"column_name");
            // The first mapping of the column ends the search, whatever source table text it
            // yields.
            if (column && EqualsIgnoreUpperCase(*column, columnName))
                return ChildText(FirstChild(mapping, L"source_mapping"), L"source_table");
        }
    }
    return {};
}

// ------------------------------------------------------------- Table types

bool CXapFile::FindTableTypeDefinition(const CString& name, const CString& parent, CString& internalName, CString& code,
                                       CString& subtypeCode)
{
    // A definition is identified by its name and parent together, since the same name may stand
    // under different parents. The first match in document order wins.
    if (!m_tableTypes)
        return false;
    for (std::size_t i = 0; i < m_tableTypes->ChildCount(); ++i) {
        const CXMLTag* definition = m_tableTypes->ChildAt(i);
        const CString* definitionName = AttributeValue(definition, L"name");
        const CString* definitionParent = AttributeValue(definition, L"parent");
        if (!definitionName || !definitionParent || !EqualsIgnoreUpperCase(*definitionName, name) ||
            !EqualsIgnoreUpperCase(*definitionParent, parent))
            continue;
        // An output is written only if its child element exists. Callers therefore pass fresh
        // empty texts, or a value from an earlier lookup would pass for this definition's own.
        if (const CXMLTag* child = FirstChild(definition, L"internal_name"))
            internalName = child->Value();
        if (const CXMLTag* child = FirstChild(definition, L"internal_code"))
            code = child->Value();
        if (const CXMLTag* child = FirstChild(definition, L"internal_subtype_code"))
            subtypeCode = child->Value();
        return true;
    }
    return false;
}

// The reverse lookup, from a code to a name and parent. Codes are compared as text here, so "6"
// and "06" differ, although GetTableType compares them as numbers. When several definitions share
// a code, the first one in document order answers.
bool CXapFile::FindTableTypeByCode(const CString& code, CString& name, CString& parent)
{
    if (!m_tableTypes)
        return false;
    for (std::size_t i = 0; i < m_tableTypes->ChildCount(); ++i) {
        const CXMLTag* definition = m_tableTypes->ChildAt(i);
        const CXMLTag* internalCode = FirstChild(definition, L"internal_code");
        if (!internalCode || !EqualsIgnoreUpperCase(internalCode->Value(), code))
            continue;
        if (const CString* value = AttributeValue(definition, L"name"))
            name = *value;
        if (const CString* value = AttributeValue(definition, L"parent"))
            parent = *value;
        return true;
    }
    return false;
}

// Reduces all types assigned to a table to one code. It first gathers the codes of the types that
// have a definition, then lets a view among them outweigh the rest. On false the caller's type is
// left as it was.
bool CXapFile::GetTableType(CXMLTag* table, std::int32_t& type)
{
    if (!table || !table->HasChildren())
        return false;
    SavedChildPosition saved(table);
    const CXMLTag* assigned = FirstChild(table, m_dictionary->GetTagName(XapTag::AssignedTableTypes));
    if (!assigned)
        return false;
    const CString assignedName = m_dictionary->GetTagName(XapTag::AssignedTableType);
    // Codes are kept in document order, because the first one decides when no view is among them.
    std::vector<std::int32_t> codes;
    for (std::size_t i = 0; i < assigned->ChildCount(); ++i) {
        const CXMLTag* child = assigned->ChildAt(i);
        const CString* parent = AttributeValue(child, L"parent");
        if (!parent || !EqualsIgnoreAsciiCase(child->Name(), assignedName))
            continue;
        CString internalName;
        CString code;
        CString subtypeCode;
        // An assigned type without a definition is dropped and does not fail the lookup, as long
        // as another one is known.
        if (FindTableTypeDefinition(child->Value(), *parent, internalName, code, subtypeCode))
            codes.push_back(LeadingDecimal(code));
    }
    if (codes.empty())
        return false;
    const bool view = std::find(codes.begin(), codes.end(), kViewType) != codes.end();
    const bool dimension = std::find(codes.begin(), codes.end(), kDimensionType) != codes.end();
    // The combined case has to be tested first. Codes 6 and 18 together give 12, or 18 on
    // Teradata; 7 and 18 give 18; 7 and 6 give 7, the first.
    if (view && dimension)
        type = m_isTeradata ? kViewType : kDimensionViewType;
    else if (view)
        type = kViewType;
    else
        type = codes.front();
    return true;
}

// The first assigned type that has a definition decides, and its subtype may be empty while the
// result is still true. GetTableType weighs all assigned types, so for a table with several of
// them the type and the subtype can come from different definitions.
bool CXapFile::GetTableSubtypeCode(const CXMLTag* table, CString& code)
{
    if (!table || !table->HasChildren())
        return false;
    const CXMLTag* assigned = FirstChild(table, m_dictionary->GetTagName(XapTag::AssignedTableTypes));
    if (!assigned)
        return false;
    const CString assignedName = m_dictionary->GetTagName(XapTag::AssignedTableType);
    for (std::size_t i = 0; i < assigned->ChildCount(); ++i) {
        const CXMLTag* child = assigned->ChildAt(i);
        const CString* parent = AttributeValue(child, L"parent");
        if (!parent || !EqualsIgnoreAsciiCase(child->Name(), assignedName))
            continue;
        CString internalName;
        CString internalCode;
        CString subtypeCode;
        if (FindTableTypeDefinition(child->Value(), *parent, internalName, internalCode, subtypeCode)) {
            code = subtypeCode;
            return true;
        }
    }
    return false;
}

// The first object of that name in any letter case decides: if its type cannot be told, the result
// is false and no later object is tried.
bool CXapFile::GetTableTypeByName(const CString& name, std::int32_t& type)
{
    for (std::int32_t i = 1; i <= m_objectCount; ++i) {
        if (EqualsIgnoreUpperCase(m_objectNames[static_cast<std::size_t>(i)], name))
            return GetTableType(m_objectElements[static_cast<std::size_t>(i)], type);
    }
    return false;
}

// --------------------------------------------------------------- Hash keys

bool CXapFile::IsHubHashKey(const CString& text)
{
    // This test and the next are static members, so either can be passed as the plain function
    // pointer that CountColumnsWithOtherType takes.
    return EqualsIgnoreAsciiCase(text, L"Hub Hash Key");
}

bool CXapFile::IsLinkHashKey(const CString& text)
{
    return EqualsIgnoreAsciiCase(text, L"Link Hash Key");
}

bool CXapFile::IsPrimaryKeyColumn(CXMLTag* column)
{
    if (!column)
        return false;
    SavedChildPosition saved(column);
    const CXMLTag* pk = FirstChild(column, L"pk");
    // Only the text "true", in any letter case, makes a key column; a missing pk element or a
    // value such as "1" does not.
    return pk && EqualsIgnoreAsciiCase(pk->Value(), L"true");
}

std::int32_t CXapFile::CountPrimaryKeyColumns(CXMLTag* columns)
{
    if (!columns)
        return 0;
    SavedChildPosition saved(columns);
    std::int32_t count = 0;
    for (std::size_t i = 0; i < columns->ChildCount(); ++i) {
        if (IsPrimaryKeyColumn(columns->ChildAt(i)))
            ++count;
    }
    return count;
}

// Counts the columns that have at least one assigned type the test refuses. With IsHubHashKey as
// the test, a column typed "Hub Hash Key" is not counted, one that also has a second, different
// type is, and one without types is not.
std::int32_t CXapFile::CountColumnsWithOtherType(CXMLTag* columns, bool (*test)(const CString&))
{
    if (!columns)
        return 0;
    SavedChildPosition saved(columns);
    const CString typesName = m_dictionary->GetTagName(XapTag::AssignedColumnTypes);
    const CString typeName = m_dictionary->GetTagName(XapTag::AssignedColumnType);
    std::int32_t count = 0;
    for (std::size_t i = 0; i < columns->ChildCount(); ++i) {
        CXMLTag* column = columns->ChildAt(i);
        SavedChildPosition savedColumn(column);
        CXMLTag* types = FirstChild(column, typesName);
        if (!types)
            continue;
        SavedChildPosition savedTypes(types);
        for (std::size_t t = 0; t < types->ChildCount(); ++t) {
            const CXMLTag* type = types->ChildAt(t);
            if (type->Name() == typeName && !test(type->Value())) {
                ++count;
                // Stopping at the first refused type keeps a column from being counted twice.
                break;
            }
        }
    }
    return count;
}

// Lists the hash key sources of the stage tables, with a record per source and not per column. A
// column HK hashed from A and B with multi-active key column C gives three records: A and B as
// "#", then C as "m".
std::vector<XapHashKeyTable> CXapFile::GetHashKeyColumns()
{
    std::vector<XapHashKeyTable> result;
    if (!m_tables)
        return result;
    const CString typesName = m_dictionary->GetTagName(XapTag::AssignedColumnTypes);
    const CString typeName = m_dictionary->GetTagName(XapTag::AssignedColumnType);
    for (std::size_t t = 0; t < m_tables->ChildCount(); ++t) {
        CXMLTag* table = m_tables->ChildAt(t);
        std::int32_t type = 0;
        CString subtype;
        // The order of these tests matters: the type is compared only after GetTableType has
        // filled it, and the subtype only after its own lookup succeeded.
        if (!GetTableType(table, type) || type != kStageType || !GetTableSubtypeCode(table, subtype) || subtype != L"D")
            continue;
        const CString* tableName = AttributeValue(table, L"name");
        const CXMLTag* columns = FirstChild(table, L"columns");
        if (!tableName || tableName->empty() || !columns)
            continue;
        // From here on the table gets an entry in the result even if none of its columns
        // qualifies; its column list is then empty.
        XapHashKeyTable entry{*tableName, {}};
        for (std::size_t c = 0; c < columns->ChildCount(); ++c) {
            const CXMLTag* column = columns->ChildAt(c);
            const CString* columnName = AttributeValue(column, L"name");
            const CXMLTag* pk = FirstChild(column, L"pk");
            const CXMLTag* assignedType = FirstChild(FirstChild(column, typesName), typeName);
            // The pk element must be present and filled even for a column that is not a key:
            // "false" passes, a missing element leaves the column out.
            if (!columnName || columnName->empty() || !pk || pk->Value().empty() || !assignedType ||
                assignedType->Value().empty())
                continue;
            const CString& kind = assignedType->Value();
            if (!IsHubHashKey(kind) && !IsLinkHashKey(kind) && !EqualsIgnoreAsciiCase(kind, L"Change Hash Key"))
                continue;
            const bool primaryKey = EqualsIgnoreAsciiCase(pk->Value(), L"true");
            if (const CXMLTag* hashColumns = FirstChild(column, L"hash_columns")) {
                for (std::size_t h = 0; h < hashColumns->ChildCount(); ++h) {
                    const CXMLTag* hashColumn = hashColumns->ChildAt(h);
                    if (hashColumn->Name() == L"hash_column")
                        entry.Columns.push_back({*columnName, primaryKey, hashColumn->Value(), L"#"});
                }
            }
            const CXMLTag* multiActive = FirstChild(column, L"multi_active_sat_key");
            const CXMLTag* keyType = FirstChild(multiActive, L"key_type");
            const CXMLTag* keyColumn = FirstChild(multiActive, L"key_column");
            // Both elements are required for either key type, although the sort case below does
            // not use the value of key_column.
            if (!keyType || !keyColumn)
                continue;
            if (keyType->Value() == L"m") {
                entry.Columns.push_back({*columnName, primaryKey, keyColumn->Value(), L"m"});
            } else if (keyType->Value() == L"s") {
                const CXMLTag* sortColumns = FirstChild(multiActive, L"sort_columns");
                if (!sortColumns)
                    continue;
                if (!sortColumns->HasChildren()) {
                    // An empty sort_columns element still leaves a record, with no source column,
                    // so the column remains known as a sort column.
                    entry.Columns.push_back({*columnName, primaryKey, L"", L"s"});
                    continue;
                }
                for (std::size_t s = 0; s < sortColumns->ChildCount(); ++s) {
                    const CXMLTag* sortColumn = sortColumns->ChildAt(s);
                    if (sortColumn->Name() == L"sort_column")
                        entry.Columns.push_back({*columnName, primaryKey, sortColumn->Value(), L"s"});
                }
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

// ------------------------------------------------------------------- Joins

namespace {

// The fields of one join element that the join maps read.
struct XapJoinElement {
    // The constraint name may stay empty: Complete() does not ask for it, and
    // CollectJoinConstraints takes the empty name as part of its key.
    CString constraintName;
    CString foreignKeyTable;
    CString foreignKeyColumn;
    CString referencedTable;
    CString referencedColumn;
    bool artificialKey = false;

    bool Complete() const
    {
        return !foreignKeyTable.empty() && !foreignKeyColumn.empty() && !referencedTable.empty() &&
               !referencedColumn.empty();
    }
};

// Takes the children in any order and with tag names in any letter case. A repeated child replaces
// the earlier value, but the artificial-key flag is only ever set, so one matching join type among
// several is enough.
XapJoinElement ReadXapJoinElement(const CXMLTag* join)
{
    XapJoinElement element;
    for (std::size_t c = 0; c < join->ChildCount(); ++c) {
        const CXMLTag* child = join->ChildAt(c);
        const CString& name = child->Name();
        if (EqualsIgnoreAsciiCase(name, L"fk_constraint_name")) {
            element.constraintName = child->Value();
        } else if (EqualsIgnoreAsciiCase(name, L"fk_table")) {
            element.foreignKeyTable = child->Value();
        } else if (EqualsIgnoreAsciiCase(name, L"fk_column")) {
            element.foreignKeyColumn = child->Value();
        } else if (EqualsIgnoreAsciiCase(name, L"referenced_table")) {
            element.referencedTable = child->Value();
        } else if (EqualsIgnoreAsciiCase(name, L"referenced_column")) {
            element.referencedColumn = child->Value();
        } else if (EqualsIgnoreAsciiCase(name, L"assigned_join_types")) {
            for (std::size_t t = 0; t < child->ChildCount(); ++t) {
                const CXMLTag* joinType = child->ChildAt(t);
                if (EqualsIgnoreAsciiCase(joinType->Name(), L"assigned_join_type") &&
                    EqualsIgnoreAsciiCase(joinType->Value(), L"Artificial key"))
                    element.artificialKey = true;
            }
        }
    }
    return element;
}

}  // namespace

void CXapFile::CollectJoins()
{
    // The map is cleared before the null test, so an application without joins does not keep those
    // collected earlier.
    m_joinColumns.clear();
    if (!m_joins)
        return;
    for (std::size_t j = 0; j < m_joins->ChildCount(); ++j) {
        const XapJoinElement join = ReadXapJoinElement(m_joins->ChildAt(j));
        if (!join.Complete())
            continue;
        // The last join of a foreign-key column wins here: if two joins give ORDERS.CUSTOMER_ID a
        // target, the second replaces the first. CollectJoinConstraints does the opposite for a
        // repeated referenced column.
        m_joinColumns[join.foreignKeyTable][join.foreignKeyColumn] =
            XapJoinTarget{join.artificialKey, join.referencedTable, join.referencedColumn};
    }
}

// Gathers the joins of one constraint under one key. Two join elements of the same constraint and
// tables, with referenced columns K1 and K2, give one entry that holds two column pairs.
void CXapFile::CollectJoinConstraints()
{
    m_joinConstraints.clear();
    if (!m_joins)
        return;
    for (std::size_t j = 0; j < m_joins->ChildCount(); ++j) {
        const XapJoinElement join = ReadXapJoinElement(m_joins->ChildAt(j));
        // Incomplete joins have to be skipped before the map is touched, because indexing it
        // creates the entry.
        if (!join.Complete())
            continue;
        // The first foreign-key column of a referenced column stays.
        m_joinConstraints[XapJoinConstraintKey{join.referencedTable, join.foreignKeyTable, join.constraintName}]
            .try_emplace(join.referencedColumn, join.foreignKeyColumn);
    }
}

// ------------------------------------------------------------------ Groups

XapGroups CXapFile::GetGroups()
{
    XapGroups groups;
    const CXMLTag* groupsElement = FirstChild(m_configuration, L"groups");
    if (!groupsElement)
        return groups;
    for (std::size_t g = 0; g < groupsElement->ChildCount(); ++g) {
        const CXMLTag* group = groupsElement->ChildAt(g);
        const CString* name = AttributeValue(group, L"name");
        // The first group of a name stays and the members of a later one are ignored, not added.
        // Names that differ in letter case are different groups.
        if (!name || groups.contains(*name))
            continue;
        // The entry is created before its members are read, so a group without children appears
        // with an empty list. The children count as members whatever their tag name.
        std::vector<CString>& members = groups[*name];
        for (std::size_t m = 0; m < group->ChildCount(); ++m)
            members.push_back(group->ChildAt(m)->Value());
    }
    return groups;
}

// ---------------------------------------------------------- Statement text

CString CXapFile::BreakLinesBeforeKeyword(const CString& text, const CString& keyword)
{
    // The search runs on a copy with tabs turned into blanks and letters in upper case, so the
    // output keeps its own letter case and its other tabs. A keyword is found only between two
    // blanks or tabs, so one at the very start or end of the text, or already at the start of a
    // line, gets no break.
    CString search = text;
    std::replace(search.begin(), search.end(), L'\t', L' ');
    search = ToUpperCase(search);
    const CString pattern = ToUpperCase(L" " + keyword + L" ");
    CString broken = text;
    // The simple upper case keeps every character where it was, so positions
    // in the search copy are positions in the text.
    if (search.size() == broken.size()) {
        // The blank before the keyword is replaced, not kept: "a = 1 and b = 2" with keyword "and"
        // breaks into "a = 1" and "and b = 2". Searching on from the next position lets two
        // neighbouring keywords share the blank between them, and both get their break.
        for (std::size_t at = search.find(pattern); at != CString::npos; at = search.find(pattern, at + 1))
            broken[at] = L'\n';
    }
    CString result;
    result.reserve(broken.size() + broken.size() / 8);
    // Dropping each carriage return and writing a pair for each line feed gives uniform line ends:
    // an existing pair is not doubled, and a single line feed becomes a pair.
    for (wchar_t c : broken) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            result += L"\r\n";
        else
            result += c;
    }
    return result;
}

CString CXapFile::IdentityInsertObjObject(bool on) const
{
    // The empty text on other repositories lets callers append the result without a test of their
    // own.
    if (!m_isSqlServer)
        return {};
    return on ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;\r\n"
              : L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;\r\n";
}

CString CXapFile::IdentityInsertSourceMappingTab(bool on) const
{
    // SQL Server allows IDENTITY_INSERT to be on for one table of a session at a time, so the OFF
    // for vq_obj_object has to run before the ON for this table.
    if (!m_isSqlServer)
        return {};
    return on ? L"_VQ&SQL_ SET IDENTITY_INSERT vq_source_mapping_tab ON;\r\n"
              : L"_VQ&SQL_ SET IDENTITY_INSERT vq_source_mapping_tab OFF;\r\n";
}

}  // namespace Orvalin::Deployment
