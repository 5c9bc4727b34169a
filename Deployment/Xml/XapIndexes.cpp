// The statements of one index of an XML application: its object row, its
// header row and a row per indexed column. Indexes come after every table in
// the generation order; the header row refers to its table through the
// "_VQ&SUB_T_" token with the table's key in the application.
#include <stdexcept>
#include <string>

#include "CommonLib/CaseCompare.h"
#include "Deployment/Xml/XapTableState.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"

namespace Orvalin::Deployment {

namespace {

constexpr std::int32_t kIndexObjectType = 10;

// The defaults hold for an index whose element names no kind: not unique, not clustered, active,
// with an empty index type and key type outside Teradata.
struct IndexProperties {
    CString indexType;
    CString keyType;
    CString unique = L"N";
    CString clustered = L"N";
    CString active = L"Y";
};

// A Teradata index kind in any letter case.
void MapPrimaryIndexType(const CString& text, IndexProperties& index)
{
    // All four branches set the same four fields, so a later kind replaces an earlier one
    // completely: "Unique Primary Index" followed by "Primary Index" ends with unique "N". Text
    // that matches none of the three names, empty text included, makes an ordinary "C" index.
    if (EqualsIgnoreAsciiCase(text, L"Unique Primary Index")) {
        index.indexType = L"P";
        index.keyType = L"P";
        index.unique = L"Y";
        index.active = L"Y";
    } else if (EqualsIgnoreAsciiCase(text, L"Primary Index")) {
        index.indexType = L"P";
        index.keyType = L"P";
        index.unique = L"N";
        index.active = L"Y";
    } else if (EqualsIgnoreAsciiCase(text, L"No Primary Index")) {
        index.indexType = L"P";
        index.keyType.clear();
        index.unique = L"N";
        index.active = L"N";
    } else {
        index.indexType = L"C";
        index.keyType.clear();
        index.unique = L"N";
        index.active = L"Y";
    }
}

}  // namespace

// The column rows are built before the header row, because that row carries their count, but they
// are appended after it. The index's table must have been converted already, or its key types are
// not there to be looked up.
CString CXapFile::MakeIndexStatements(std::int32_t object)
{
    // Entry 0 of the object lists is unused, so 0 is refused like any other number outside 1 to
    // the object count.
    if (object < 1 || object > m_objectCount)
        throw std::invalid_argument("No object of the application has the number " + std::to_string(object));
    const auto at = static_cast<std::size_t>(object);
    const CXMLTag* element = m_objectElements[at];
    if (!element)
        return {};
    // For an index without a name the caller gets the error text itself as the result, not
    // statements.
    const CString& indexName = m_objectNames[at];
    if (indexName.empty())
        return SetErrorText(3, DecimalText(object), L"", L"");

    // The flags are tested in this order and Oracle is what remains when none of the other three
    // is set.
    const XapRepository repository = m_isSqlServer  ? XapRepository::SqlServer
                                     : m_isDb2      ? XapRepository::Db2
                                     : m_isTeradata ? XapRepository::Teradata
                                                    : XapRepository::Oracle;
    const bool teradata = repository == XapRepository::Teradata;
    IndexProperties index;
    if (teradata)
        index.indexType = L"C";
    // Without an indexed_columns element the other repositories get no rows at all. Teradata still
    // gets its object row and header row, with a column count of 0.
    const CXMLTag* indexedColumns = XapTree::FirstChild(element, L"indexed_columns");
    if (!indexedColumns) {
        if (!teradata)
            return {};
        index.active = L"N";
    }

    CString tableName;
    std::int32_t tableKey = 0;
    const CXMLTag* table = m_objectParents[at];
    // Without a parent table the key stays 0 and the table name stays empty.
    if (table) {
        const CXMLAtt* nameAttribute = XapTree::LastAttribute(table, L"name");
        tableName = nameAttribute ? nameAttribute->Value() : CString();
        if (tableName.empty())
            return SetErrorText(5, indexName, L"", L"");
        if (XapTree::FirstAttributeIs(table, L"name")) {
            const CString first = XapTree::FirstAttributeValue(table);
            // The key comes from the first object whose name is the same, letter case counting;
            // when none matches, the key stays 0.
            for (std::int32_t i = 1; i <= m_objectCount; ++i) {
                if (m_objectNames[static_cast<std::size_t>(i)] == first) {
                    tableKey = static_cast<std::int32_t>(m_objectKeys[static_cast<std::size_t>(i)]);
                    break;
                }
            }
        } else {
            tableName.clear();
        }
    }

    // The next-key text ends with a comma and the quote that opens the name literal, so for IX_A
    // on Oracle the row starts "values (vq_obj_object_seq.nextval,'IX_A', 10, 0, 0". The
    // current-key text has no such ending, because the header and column rows put their own comma
    // after it.
    CString nextKey;
    CString currentKey;
    switch (repository) {
        case XapRepository::SqlServer:
            nextKey = L"IDENT_CURRENT('vq_obj_object')+1,'";
            currentKey = L"IDENT_CURRENT('vq_obj_object')";
            break;
        case XapRepository::Db2:
        case XapRepository::Teradata:
            nextKey = L"_VQ&OBJKEY_NEXT_,'";
            currentKey = L"_VQ&OBJKEY_CURRENT_";
            break;
        case XapRepository::Oracle:
            // In an Oracle session currval is defined only after nextval, so the object row has to
            // run before the rows that refer to it.
            nextKey = L"vq_obj_object_seq.nextval,'";
            currentKey = L"vq_obj_object_seq.currval";
            break;
    }

    // The object row gives the identity column an explicit value, which SQL Server accepts only
    // while IDENTITY_INSERT is on for the table. The matching OFF has to follow, since a session
    // can have it on for just one table.
    CString text = IdentityInsertObjObject(true);
    text +=
        L"_VQ&SQL_ insert into _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key,"
        L"oo_group_key, oo_project_key, oo_schema, oo_active) values (" +
        nextKey + indexName +
        FormatText(L"', %d, 0, 0, cast(null as char), '%c');\r\n",
                   {DecimalText(kIndexObjectType), std::wstring_view(index.active).substr(0, 1)});
    text += IdentityInsertObjObject(false);

    CString columnRows;
    std::int32_t columnCount = 0;
    CString columnName;
    // The null test covers the Teradata index without columns, which reaches this loop.
    for (std::size_t i = 0; indexedColumns && i < indexedColumns->ChildCount(); ++i) {
        const CXMLTag* column = indexedColumns->ChildAt(i);
        ++columnCount;
        if (column->Name() == L"indexed_column")
            columnName = column->Value();
        // Column 2 named REGION of table SALES with key 7 ends its row with "_VQ&SUB_T_7, 2,
        // 'REGION', 'SALES');".
        columnRows +=
            L"_VQ&SQL_ insert into _VQ&DATABASE_vq_index_col "
            L"(ic_index_key, ic_obj_key, ic_column_no, ic_column, ic_table"
            L") values (" +
            currentKey + L", _VQ&SUB_T_" +
            FormatText(L"%d, %d, '%s', '%s');\r\n",
                       {DecimalText(tableKey), DecimalText(columnCount), columnName, tableName});
    }

    // The key type of a single-column index follows its column's key type,
    // as the conversion of the index's own table recorded it.
    if (columnCount == 1) {
        // Both lookups use find, so a table or column that was not recorded adds nothing to the
        // maps and leaves the key type empty. The column name must match in letter case too.
        const auto keyColumns = m_keyColumnsByTable.find(table);
        if (keyColumns != m_keyColumnsByTable.end()) {
            const auto found = keyColumns->second.find(columnName);
            if (found != keyColumns->second.end()) {
                const auto& [letter, artificial] = found->second;
                // The artificial flag outweighs the letter: "A" with the flag gives key type "A",
                // "A" without it gives "B", and a letter other than "0" or "A" without it changes
                // nothing.
                if (artificial || letter == L"0")
                    index.keyType = L"A";
                else if (letter == L"A")
                    index.keyType = L"B";
            }
        }
    }

    // This discards the key type found above, so on Teradata the kinds read below are what can set
    // one.
    if (teradata) {
        // Teradata's kinds say all there is of its indexes' keys.
        index.indexType = L"C";
        index.keyType.clear();
        index.unique = L"N";
    }
    for (std::size_t i = 0; i < element->ChildCount(); ++i) {
        const CXMLTag* kinds = element->ChildAt(i);
        if (kinds->Name() != L"index_types")
            continue;
        if (teradata) {
            for (std::size_t k = 0; k < kinds->ChildCount(); ++k)
                MapPrimaryIndexType(kinds->ChildAt(k)->Value(), index);
            continue;
        }
        for (std::size_t k = 0; k < kinds->ChildCount(); ++k) {
            const CXMLTag* kind = kinds->ChildAt(k);
            if (kind->Name() != L"index_type")
                continue;
            index.indexType = L"C";
            // Unique and Clustered add up over the kinds of an index, so one that lists both has
            // "Y" in both columns. These names must match in letter case, unlike the Teradata
            // kinds.
            if (kind->Value() == L"Unique")
                index.unique = L"Y";
            else if (kind->Value() == L"Clustered")
                index.clustered = L"Y";
            else if (kind->Value() == L"Bitmap")
                index.indexType = L"B";
        }
    }

    text +=
        L"_VQ&SQL_ insert into _VQ&DATABASE_vq_index_header "
        L"(ih_index_key, ih_obj_key, ih_index_name, ih_table, ih_schema, ih_description, ih_index_type, "
        L"ih_key_type,ih_foreign_flag, ih_pre_drop_flag, ih_unique, ih_clustered_ind, ih_rebuild_freq, ih_active, "
        L"ih_column_count) values (" +
        currentKey + L", _VQ&SUB_T_" +
        FormatText(L"%d, '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', %d);\r\n",
                   {DecimalText(tableKey), indexName, tableName, L"", L"", index.indexType, index.keyType, L"N", L"N",
                    index.unique, index.clustered, L"Never", index.active, DecimalText(columnCount)});
    return text + columnRows;
}

}  // namespace Orvalin::Deployment
