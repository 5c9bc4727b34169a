// The statements of one table, view or other table-like object of an XML
// application: its object row, the header row of its type, its column rows
// (XapColumns.cpp), its template, UI and DDL attribute rows, its extended
// property values, its source mappings and its table joins, in that order,
// as "_VQ&SQL_ " statements for the deployment engine.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/DeploymentRegex.h"
#include "Deployment/StatementTokens.h"
#include "Deployment/Xml/XapTableState.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"

namespace Orvalin::Deployment {

namespace {

using XapTree::ChildText;
using XapTree::FirstChild;

// The longest piece of a DDL text in one column of its row.
constexpr std::size_t kDdlPiece = 4000;
// This count must match the four text columns XX_gen_spec, XX_where, XX_attributes and XX_post_fix
// in the view branch of HeaderRow, which indexes the pieces 0 to 3 directly. Four pieces keep
// 16,000 characters of a view's DDL.
constexpr std::size_t kViewDdlPieces = 4;
// One piece for each of ta_text_1 to ta_text_5 in the 'D' row of BuildTableStatements, so 20,000
// characters are kept.
constexpr std::size_t kTableDdlPieces = 5;
// The longest list of source columns a load table's row keeps.
constexpr std::size_t kTeradataSourceColumns = 2000;
constexpr std::size_t kOracleSourceColumns = 4000;
// Compared with the table's target type, not with the repository. It decides whether distribution
// columns are read and whether the header row gets its primary index column.
constexpr std::int32_t kNetezza = 6;

// The "+1" form is right only before the object row is inserted; once that row exists,
// IDENT_CURRENT without "+1" gives the same number. The rows that follow therefore depend on no
// other insert into vq_obj_object coming between.
const XapKeyTexts kSqlServerKeys{
    L"IDENT_CURRENT('vq_obj_object')+1, '",
    L"IDENT_CURRENT('vq_obj_object')",
    L"IDENT_CURRENT('vq_source_mapping_tab')+1, ",
    L"IDENT_CURRENT('vq_source_mapping_tab'), ",
};
// Shared by Db2 and Teradata. The tokens enter the statements as they stand, and nothing in this
// code turns them into numbers.
const XapKeyTexts kTokenKeys{
    L"_VQ&OBJKEY_NEXT_, '",
    L"_VQ&OBJKEY_CURRENT_",
    L"_VQ&SRCMAPPINGKEY_NEXT_, ",
    L"_VQ&SMKEY_CURRENT_, ",
};
// Oracle gives currval only after nextval has been taken in the same session, so the object row
// and the source mapping row must come before the rows that refer to them.
const XapKeyTexts kOracleKeys{
    L"vq_obj_object_seq.nextval, '",
    L"vq_obj_object_seq.currval",
    L"vq_source_mapping_tab_seq.nextval, ",
    L"vq_source_mapping_tab_seq.currval, ",
};

// Types whose header row has a get key beside the update and build keys. HeaderRow asks twice,
// once for the column names and once for the values, so both halves stay in step.
bool IsGetKeyType(std::int32_t type)
{
    return type == 5 || type == 6 || type == 12 || type == 18 || (type >= 26 && type <= 32);
}

// Matters for Teradata repositories only, where these types repeat their table space in a second
// column.
bool HasSecondTableSpace(std::int32_t type)
{
    return type == 2 || type == 7 || type == 8 || type == 9 || type == 20 || type == 21 || type == 22;
}

// A clause as its row keeps it: trimmed, a line before each "ON" and "AND"
// between blanks, every line end CR LF.
CString FormatClause(const CString& clause)
{
    // The calls run from the inside out: trimming first, then the breaks before "ON", then those
    // before "AND".
    return CXapFile::BreakLinesBeforeKeyword(CXapFile::BreakLinesBeforeKeyword(TrimWhiteSpace(clause), L"ON"), L"AND");
}

// The from clause with the where clause on a line of its own after it;
// empty without a from clause.
CString QueryText(const CString& fromClause, const CString& whereClause)
{
    // A where clause without a from clause is dropped here, and WhereValue then writes NULL.
    if (fromClause.empty())
        return {};
    CString text = FormatClause(fromClause);
    if (!whereClause.empty())
        text += L"\r\n" + FormatClause(whereClause);
    return text;
}

CString WhereValue(const XapTableState& table)
{
    // The result starts with its own comma, so it can be appended straight to a value list. The
    // quotes in the text are not doubled here: the clauses are element texts, whose quotes arrive
    // doubled.
    const CString text = QueryText(table.fromClause, table.whereClause);
    return text.empty() ? CString(L", NULL") : L", '" + text + L"'";
}

// The text made single, cut into pieces of 4,000 characters (what lies
// beyond the last piece is dropped) and doubled again piece by piece, so
// that no piece ends in half of a doubled quote.
std::vector<CString> DdlPieces(const CString& ddl, std::size_t pieces)
{
    // Example with four pieces: a DDL of 9,000 characters after the doubled quotes are made single
    // gives pieces of 4,000, 4,000 and 1,000 characters and one empty piece. A piece full of
    // quotes can be longer than 4,000 characters in the statement, but the value the database
    // reads from the literal is not.
    const CString single = SingleQuotes(ddl);
    std::vector<CString> result;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t start = i * kDdlPiece;
        // The test keeps substr from throwing when the start lies beyond the end. The result has
        // exactly the requested number of entries, empty ones included, which is why the callers
        // may use fixed indexes.
        result.push_back(start < single.size() ? DoubledQuotes(std::wstring_view(single).substr(start, kDdlPiece))
                                               : CString());
    }
    return result;
}

const CString* AttributeText(const CXMLTag* tag, std::wstring_view name)
{
    // The pointer refers to the attribute inside the tree, so it is good only as long as the
    // attribute is. Null means that the attribute is missing, which callers can tell from an empty
    // value.
    const CXMLAtt* attribute = XapTree::FirstAttribute(tag, name);
    return attribute ? &attribute->Value() : nullptr;
}

// The texts of the children of `list` (a child of `tag`) named `item`.
std::vector<CString> ListTexts(const CXMLTag* tag, std::wstring_view list, std::wstring_view item)
{
    // Texts are kept in document order, with duplicates and empty ones. Without the list element
    // the result is empty.
    std::vector<CString> texts;
    const CXMLTag* parent = FirstChild(tag, list);
    if (!parent)
        return texts;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
        if (parent->ChildAt(i)->Name() == item)
            texts.push_back(parent->ChildAt(i)->Value());
    }
    return texts;
}

}  // namespace

const XapKeyTexts& KeyTextsOf(XapRepository repository)
{
    // There is no default label, so a compiler that checks enum switches can point here when a
    // repository is added. Oracle leaves the switch for the return below it.
    switch (repository) {
        case XapRepository::SqlServer:
            return kSqlServerKeys;
        case XapRepository::Db2:
        case XapRepository::Teradata:
            return kTokenKeys;
        case XapRepository::Oracle:
            break;
    }
    return kOracleKeys;
}

CString DoubledQuotes(std::wstring_view text)
{
    // O'Neil becomes O''Neil. A second pass would double again and give four quotes, so this is
    // for texts whose quotes are still single.
    CString doubled;
    doubled.reserve(text.size());
    for (wchar_t c : text) {
        doubled += c;
        if (c == L'\'')
            doubled += c;
    }
    return doubled;
}

CString SingleQuotes(std::wstring_view text)
{
    CString single;
    single.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        single += text[i];
        // Pairs are taken from left to right: four quotes in a row become two, three also become
        // two, and a lone quote stays as it is.
        if (text[i] == L'\'' && i + 1 < text.size() && text[i + 1] == L'\'')
            ++i;
    }
    return single;
}

// ------------------------------------------------------------------ Reading

void CXapFile::ReadTableValues(XapTableState& table)
{
    // Expects the name, the target type, the target database and moreThanOneSet to be set already;
    // BuildTableStatements fills them before the call. The source tables and column rows are still
    // empty at this point.
    const CXMLTag* element = table.element;

    // The position of a subject here is its index in docs, and HeaderRow writes those five to doc
    // 1, 3, 4, 5 and 8. Reordering this list would move texts into other columns.
    static constexpr std::wstring_view kSubjects[] = {L"Purpose", L"Data grain", L"Query examples", L"Usage tips",
                                                      L"Observations"};
    if (const CXMLTag* documentation = FirstChild(element, L"documentation")) {
        for (std::size_t i = 0; i < documentation->ChildCount(); ++i) {
            const CXMLTag* subject = documentation->ChildAt(i);
            const CString* name = AttributeText(subject, L"name");
            if (subject->Name() != L"subject" || !name)
                continue;
            // Names must match exactly, including case. A subject of another name is ignored, and
            // a repeated one overwrites the earlier text.
            for (std::size_t d = 0; d < std::size(kSubjects); ++d) {
                if (*name == kSubjects[d])
                    table.docs[d] = subject->Value();
            }
        }
    }

    table.schema = ChildText(element, L"schema");
    table.description = ChildText(element, L"description");
    table.displayName = ChildText(element, L"display_name");
    // Without a display name of its own, a table ORDER_LINES is shown as "ORDER LINES".
    if (table.displayName.empty())
        table.displayName = ReplaceAll(table.name, L"_", L" ");
    table.ddl = ChildText(element, L"ddl");

    if (const CXMLTag* location = FirstChild(element, L"target_location")) {
        std::int32_t index = 0;
        // Targets are numbered from 1, so an index of 0 means that no name matched. The loop does
        // not stop at a match: with equal names the last one counts.
        for (std::int32_t t = 1; t <= m_targetCount; ++t) {
            if (EqualsIgnoreUpperCase(m_targetNames[static_cast<std::size_t>(t)], location->Value()))
                index = t;
        }
        table.templateIndex = index;
        // With target 2 and object key 57 the token is _VQ&TGT_2_57. It is set whenever the
        // element has a target location, even if the index is 0, and a token that is not empty is
        // what later selects the target database as table space.
        table.targetToken = FormatText(
            L"_VQ&TGT_%d_%d", {DecimalText(index), DecimalText(m_objectKeys[static_cast<std::size_t>(table.object)])});
    }

    // Both tag names come from the dictionary, unlike the literal names used for most other
    // elements here.
    const CString assignedName = m_dictionary->GetTagName(XapTag::AssignedTableType);
    if (const CXMLTag* assigned = FirstChild(element, m_dictionary->GetTagName(XapTag::AssignedTableTypes))) {
        for (std::size_t i = 0; i < assigned->ChildCount(); ++i) {
            const CXMLTag* child = assigned->ChildAt(i);
            if (child->Name() != assignedName)
                continue;
            if (EqualsIgnoreAsciiCase(child->Value(), L"Predefined"))
                table.predefined = true;
            // Without a parent attribute no definition is looked up. Of several assigned types the
            // last one found gives the type indicator; the internal name and the code are needed
            // for the call but not used afterwards.
            if (const CString* parent = AttributeText(child, L"parent")) {
                CString internalName;
                CString code;
                CString subtypeCode;
                if (FindTableTypeDefinition(child->Value(), *parent, internalName, code, subtypeCode))
                    table.typeIndicator = subtypeCode;
            }
        }
    }
    if (const CXMLTag* type = FirstChild(element, L"type"))
        table.typeIsView = EqualsIgnoreAsciiCase(type->Value(), L"view");

    if (const CXMLTag* distribution = FirstChild(element, L"distribution_method")) {
        table.hasDistribution = true;
        if (const CXMLAtt* type = XapTree::LastAttribute(distribution, L"type"))
            table.distribution = type->Value();
        // The method is kept for any target, the column lists for this one alone.
        if (table.targetType == kNetezza) {
            table.distributionKeys = ListTexts(distribution, L"distribution_columns", L"distribution_column");
            table.organizingKeys = ListTexts(distribution, L"organize_columns", L"organize_column");
        }
    }

    // Teradata keeps every table in a database of its own choosing.
    const CString database = ChildText(element, L"database");
    // The order of preference is: the target's database if the table has a target location, then
    // its own database element, then the space set for its object type, and last the schema of the
    // metadata.
    if (!table.targetToken.empty() && !table.targetDatabase.empty()) {
        table.tableSpace = table.targetDatabase;
    } else if (!database.empty()) {
        table.tableSpace = database;
    } else {
        // The first entry for the type ends the search, even if its table space is empty; the
        // metadata schema then takes its place.
        for (const XapObjectTypeSpace& space : m_objectTypeSpaces) {
            if (space.ObjectType == table.type) {
                table.tableSpace = space.TableSpace;
                break;
            }
        }
        if (table.tableSpace.empty())
            table.tableSpace = m_metaSchema;
    }
    // Has to follow the choice of the table space, which becomes part of the token.
    if (table.repository == XapRepository::Teradata && table.schema.empty())
        table.schema = L"_VQ&TABLESPACE_" + table.tableSpace;

    // With several source sets no single schema, connection or query describes the table. The
    // source fields stay empty, so the header row gets no query, and SourceMappingRows writes one
    // mapping per set instead.
    if (table.moreThanOneSet)
        return;
    // Values are assigned, not collected: if an element occurs more than once, the last one in
    // document order counts.
    for (std::size_t s = 0; s < element->ChildCount(); ++s) {
        const CXMLTag* sourceSets = element->ChildAt(s);
        if (sourceSets->Name() != L"source_sets")
            continue;
        for (std::size_t i = 0; i < sourceSets->ChildCount(); ++i) {
            const CXMLTag* sourceSet = sourceSets->ChildAt(i);
            if (sourceSet->Name() != L"source_set")
                continue;
            for (std::size_t c = 0; c < sourceSet->ChildCount(); ++c) {
                const CXMLTag* part = sourceSet->ChildAt(c);
                for (std::size_t p = 0; p < part->ChildCount(); ++p) {
                    const CXMLTag* item = part->ChildAt(p);
                    if (part->Name() == L"table_mappings" && item->Name() == L"source_mapping") {
                        for (std::size_t m = 0; m < item->ChildCount(); ++m) {
                            const CXMLTag* value = item->ChildAt(m);
                            if (value->Name() == L"source_schema")
                                table.sourceSchema = value->Value();
                            else if (value->Name() == L"source_location")
                                table.sourceLocation = value->Value();
                            else if (value->Name() == L"file_parser_settings_id")
                                table.parserSettingsId = value->Value();
                        }
                    } else if (part->Name() == L"referenced_connections" && item->Name() == L"referenced_connection") {
                        // Kept as a name; for load tables ReadLoadValues looks it up among the
                        // connections.
                        table.referencedConnection = item->Value();
                    } else if (part->Name() == L"query" && item->Name() == L"from_clause") {
                        table.fromClause = item->Value();
                    } else if (part->Name() == L"query" && item->Name() == L"where_clause") {
                        table.whereClause = item->Value();
                    }
                }
            }
        }
    }
}

void CXapFile::ReadLoadValues(XapTableState& table)
{
    // Runs after ReadTableValues, which supplies the location, the connection name and the parser
    // settings id, and after the column step, whose source tables it extends.
    const CXMLTag* connectionElement = nullptr;
    for (std::int32_t c = 1; c <= m_connectionCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        // The comparison is exact, and the last match counts. Without one the key stays 0 and the
        // element null, which the choices below treat as "no connection".
        if (m_connectionNames[at] == table.referencedConnection) {
            table.connection = static_cast<std::int32_t>(m_connectionKeys[at]);
            connectionElement = m_connectionElements[at];
        }
    }
    // Connections are the first objects: the connection's key is its object number.
    const CString connectionName = table.connection > 0 && table.connection <= m_objectCount
                                       ? m_objectNames[static_cast<std::size_t>(table.connection)]
                                       : CString();
    // The value is written without quotes, so an empty text would leave a gap between two commas
    // in the statement; 0 fills the place.
    table.connectKey = table.connection > 0 ? L"_VQ&SUB_C_" + DecimalText(table.connection) : CString(L"0");
    // The element name of the connection decides the load type; anything else, and no connection
    // at all, takes the ELSE token.
    if (connectionElement && connectionElement->Name() == L"odbc_connection")
        table.loadTypeToken = L"_VQ&LOAD_TYPE_ODBC_";
    else if (connectionElement && connectionElement->Name() == L"host_connection")
        table.loadTypeToken = L"_VQ&LOAD_TYPE_HOST_";
    else
        table.loadTypeToken = L"_VQ&LOAD_TYPE_ELSE_";
    table.loadTypeToken += connectionName;
    // Without a connection the script connection is no key either: 0, as
    // the connect key, keeps the statement's values in their places.
    table.scriptConnection =
        table.connection > 0 ? L"_VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_" + connectionName : CString(L"0");

    CString location = table.sourceLocation;
    bool fileUrl = false;
    if (const std::size_t slash = location.rfind(L'/'); slash != CString::npos) {
        table.fileName = location.substr(slash + 1);
        // Puts the file among the source tables, so it must happen before GetSourceTableList is
        // called below and before HeaderRow joins the set. A location that ends in a slash adds
        // nothing.
        if (!table.fileName.empty())
            table.sourceTables.insert(table.fileName);
        // Keeps the last slash, so the path ends in a separator. The prefix has to be tested now,
        // because the next step removes the scheme.
        location.resize(slash + 1);
        fileUrl = location.starts_with(FileUrlPrefix);
    }
    static const Regex schemeAndHost(L"(^[^:]+://[^/]*)");
    location = schemeAndHost.ReplaceFirst(location, L"");
    if (fileUrl) {
        // A file URL ends up as a Windows path without its leading slash: /data/in/ becomes
        // data\in\. Other locations keep their forward slashes.
        if (location.starts_with(L'/'))
            location.erase(0, 1);
        std::replace(location.begin(), location.end(), L'/', L'\\');
    }
    table.filePath = location;

    if (!table.parserSettingsId.empty()) {
        const CXMLTag* parserSettings = FirstChild(m_configuration, L"parser_settings");
        for (std::size_t i = 0; parserSettings && i < parserSettings->ChildCount(); ++i) {
            const CXMLTag* settings = parserSettings->ChildAt(i);
            const CString* id = AttributeText(settings, L"id");
            // Other elements, settings without an id and settings of another id are passed over;
            // the first match ends the loop. Without a match the delimiter, the header line and
            // the parsed flag stay empty.
            if (settings->Name() != L"file_parser_settings" || !id || *id != table.parserSettingsId)
                continue;
            table.fileParsed = L"Y";
            // The delimiter is an attribute value, whose quotes are still single, so they are
            // doubled before it enters a quoted literal.
            if (const CString* delimiter =
                    AttributeText(FirstChild(settings, L"file_parser_column_delimiter_type"), L"delimiter"))
                table.delimiter = DoubledQuotes(*delimiter);
            // Just the exact text "true" gives Y, any other text N. A missing element leaves the
            // value empty, which differs from N.
            if (const CXMLTag* header = FirstChild(settings, L"file_parser_contains_header"))
                table.headerLine = header->Value() == L"true" ? L"Y" : L"N";
            break;
        }
    }
    table.fromTable = GetSourceTableList(table.element, table.sourceTables);
}

// ------------------------------------------------------------------ Writing

CString CXapFile::HeaderRow(const XapTableState& table) const
{
    // The column names and the values are built in two halves that test the same conditions in the
    // same order. A column added to one half needs its value at the same place in the other, or
    // the values after it shift into wrong columns.
    const bool teradata = table.repository == XapRepository::Teradata;
    CString columns = L"_VQ&SQL_ insert into _VQ&DATABASE_" + table.headerTable +
                      L" (XX_obj_key, XX_table_name, XX_short_name, XX_schema, XX_description, XX_active"
                      L", XX_doc_1, XX_doc_2, XX_doc_3, XX_doc_4, XX_doc_5, XX_doc_8";
    if (table.IsStage()) {
        columns += L", XX_multiset_ind, XX_type_ind, XX_where";
    } else if (table.IsLoad()) {
        columns +=
            L", XX_connect_key, XX_source_schema, XX_source_table, XX_source_columns, XX_from_table, XX_pre_action, "
            L"XX_pre_sql, XX_file_wait, XX_wait_action, XX_file_name, XX_file_path, XX_type, XX_script_connect_key, "
            L"XX_transform_ind, XX_file_delimiter, XX_file_header_line, XX_file_parsed, XX_non_mandatory_ind, "
            L"XX_multiset_ind, XX_fallback_ind, XX_where_clause, XX_load_options";
    } else if (table.IsView()) {
        columns += L", XX_display_name, XX_type_ind, XX_gen_spec, XX_where, XX_attributes, XX_post_fix, XX_view_where";
    } else {
        columns += L", XX_multiset_ind, XX_display_name, XX_type_ind, XX_where";
    }
    if (IsGetKeyType(table.type))
        columns += L", XX_update_key, XX_build_key, XX_get_key";
    else if (table.IsLoad())
        columns += L", XX_procedure_key";
    else
        columns += L", XX_update_key, XX_build_key";
    // Must stay between the key columns and the table spaces, as its value does in the second
    // half.
    if (table.targetType == kNetezza)
        columns += L", XX_primary_index_unique ";
    if (teradata) {
        columns += L", XX_tablespace";
        if (HasSecondTableSpace(table.type))
            columns += L", XX_tablespace2";
    }
    // The prefix is put in before any value is appended, so a name or description that contains
    // "XX_" is left alone.
    CString row = ReplaceAll(columns, L"XX_", table.headerPrefix) + L") values (" + table.Keys().currentObjectKey;

    const CString multiset = teradata ? L"Y" : L"N";
    row += FormatText(L", '%s', '%s', '%s', '%s', 'Y'", {table.name, table.shortName, table.schema, table.description});
    // The second value belongs to doc 2, which has no subject and stays empty; this is why five
    // docs fill six columns.
    row += FormatText(L", '%s', '%s', '%s', '%s', '%s', '%s'",
                      {table.docs[0], L"", table.docs[1], table.docs[2], table.docs[3], table.docs[4]});
    if (table.IsStage()) {
        row += FormatText(L", '%s', '%s'", {multiset, table.typeIndicator}) + WhereValue(table);
    } else if (table.IsLoad()) {
        // Sorted out once and written twice: as the source table and, further down, as the file
        // name.
        const CString sourceTables = JoinWithCommas(table.sourceTables);
        row += FormatText(L", %s, '%s', '%s', '%s', '%s'",
                          {table.connectKey, table.sourceSchema, sourceTables, table.sourceColumns, table.fromTable});
        row += FormatText(L", _VQ&DEFAULT_PRE_LOAD_ACTION_%ld, ''", {DecimalText(table.templateIndex)});
        // The load type goes in quotes, the script connection without them, like the connect key.
        row += FormatText(L", 0, 'W', '%s', '%s', '%s', %s, 'Y'",
                          {sourceTables, table.filePath, table.loadTypeToken, table.scriptConnection});
        row += FormatText(L", '%s', '%s', '%s', 'N', '%s', 'N'",
                          {table.delimiter, table.headerLine, table.fileParsed, multiset});
        // A load table keeps just its where clause here, since its from table has a column of its
        // own. The other types get both clauses in one value from WhereValue.
        row += table.whereClause.empty() ? CString(L", NULL") : L", '" + FormatClause(table.whereClause) + L"'";
        row += L", '_VQ&LOAD_OPTIONS_'";
    } else if (table.IsView()) {
        row += FormatText(L", '%s', '%s'", {table.displayName, table.typeIndicator});
        // The DDL of a view lives in its header row, in the columns between the type indicator and
        // the query. Other types get a separate attribute row in BuildTableStatements.
        const std::vector<CString> pieces = DdlPieces(table.ddl, kViewDdlPieces);
        row += FormatText(L", '%s', '%s', '%s', '%s'", {pieces[0], pieces[1], pieces[2], pieces[3]});
        row += WhereValue(table);
    } else {
        row +=
            FormatText(L", '%s', '%s', '%s'", {multiset, table.displayName, table.typeIndicator}) + WhereValue(table);
    }
    // As many -1 values as there are key columns above: three, one or two.
    if (IsGetKeyType(table.type))
        row += L", -1, -1, -1";
    else if (table.IsLoad())
        row += L", -1";
    else
        row += L", -1, -1";
    if (table.targetType == kNetezza) {
        // A missing or unknown method is written as 'N'. The comparison ignores the case of ASCII
        // letters.
        if (EqualsIgnoreAsciiCase(table.distribution, L"Random Distribution"))
            row += L", 'R' ";
        else if (EqualsIgnoreAsciiCase(table.distribution, L"Distribute on Hash"))
            row += L", 'H' ";
        else
            row += L", 'N' ";
    }
    if (teradata) {
        row += L", '_VQ&TABLESPACE_" + table.tableSpace + L"'";
        if (HasSecondTableSpace(table.type))
            row += L", '_VQ&TABLESPACE_" + table.tableSpace + L"'";
    }
    return row + L");\r\n";
}

CString CXapFile::TemplateAttributeRow(const XapTableState& table) const
{
    const CString index = DecimalText(table.templateIndex);
    // Four pairs of a template token and its indicator, in the order create table, alter table,
    // create index, drop index. The tokens end in the target's index, which is 0 for a table
    // without a matching target.
    const CString tableTemplates = FormatText(L", _VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_%ld, '%c'", {index, L"3"}) +
                                   FormatText(L", _VQ&DEFAULT_TABLE_ALTER_DDL_TEMPLATE_%ld, '%c'", {index, L"9"}) +
                                   FormatText(L", _VQ&DEFAULT_INDEX_CREATE_DDL_TEMPLATE_%ld, '%c'", {index, L"7"}) +
                                   FormatText(L", _VQ&DEFAULT_INDEX_DROP_DDL_TEMPLATE_%ld, '%c'", {index, L"8"});
    const CString head = L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes ";
    const CString fourPairs =
        L" (ta_obj_key, ta_type, ta_val_1, ta_ind_1, ta_val_2, ta_ind_2, ta_val_3, ta_ind_3, ta_val_4, ta_ind_4 ";
    const CString& key = table.Keys().currentObjectKey;
    // A load table puts its script template first, with indicator 4, and so moves the four common
    // pairs to places 2 to 5. That takes one more pair of columns than the other types have.
    if (table.IsLoad()) {
        const CString connectionName =
            table.connection > 0 ? m_objectNames[static_cast<std::size_t>(table.connection)] : CString();
        return head +
               L" (ta_obj_key, ta_type, ta_val_1, ta_ind_1, ta_val_2, ta_ind_2, ta_val_3, ta_ind_3, ta_val_4, "
               L"ta_ind_4, ta_val_5, ta_ind_5 " +
               L") values (" + key + L", 'L', _VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_" + connectionName +
               FormatText(L", '%c'", {L"4"}) + tableTemplates + L");\r\n";
    }
    if (table.IsView()) {
        // A view has one template; the six NULLs fill the remaining three pairs of the shared
        // column list.
        return head + fourPairs + L") values (" + key + L", 'L'" +
               FormatText(L", _VQ&DEFAULT_VIEW_CREATE_DDL_TEMPLATE_%ld, '%c'", {index, L"3"}) +
               L", NULL, NULL, NULL, NULL, NULL, NULL" + L");\r\n";
    }
    return head + fourPairs + L") values (" + key + L", 'L'" + tableTemplates + L");\r\n";
}

CString CXapFile::ExtendedPropertyRows(XapTableState& table)
{
    CString rows;
    const CXMLTag* properties = FirstChild(table.element, L"extended_properties");
    std::int32_t tableType = 0;
    // The table type is part of the token for the property definition, so without a type no row
    // can be written.
    if (!properties || !GetTableType(table.element, tableType))
        return rows;
    for (std::size_t i = 0; i < properties->ChildCount(); ++i) {
        const CXMLTag* property = properties->ChildAt(i);
        if (property->Name() != L"extended_property")
            continue;
        const CString name = ChildText(property, L"property_name");
        // The name goes into the value list without quotes as the end of the token, where a comma
        // would read as the start of another value. Such properties are skipped, and so are those
        // without a name.
        if (name.empty() || name.find(L',') != CString::npos)
            continue;
        // The reader has doubled the value's quotes already: it goes in as it is.
        rows += FormatText(
            L"\r\n_VQ&SQL_ insert into _VQ&DATABASE_vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) values "
            L"(%s, %s%s, '%s');",
            {table.Keys().currentObjectKey, L"_VQ&EXTPROPDEFKEY_" + DecimalText(tableType) + L"_", name,
             ChildText(property, L"property_value")});
    }
    return rows;
}

CString CXapFile::SourceMappingRows(const XapTableState& table) const
{
    CString rows;
    // The counterpart of the early return in ReadTableValues: a table with one set or none has its
    // source in the header row and gets no mapping rows.
    if (!table.moreThanOneSet)
        return rows;
    const XapKeyTexts& keys = table.Keys();
    for (std::size_t s = 0; s < table.element->ChildCount(); ++s) {
        const CXMLTag* sourceSets = table.element->ChildAt(s);
        if (sourceSets->Name() != L"source_sets")
            continue;
        for (std::size_t i = 0; i < sourceSets->ChildCount(); ++i) {
            const CXMLTag* sourceSet = sourceSets->ChildAt(i);
            if (sourceSet->Name() != L"source_set")
                continue;
            // The name counts only if it is the first attribute of the set; otherwise the set is
            // treated as having an empty name.
            const CString setName =
                XapTree::FirstAttributeIs(sourceSet, L"name") ? XapTree::FirstAttributeValue(sourceSet) : CString();
            CString shortName = ChildText(sourceSet, L"short_name");
            // The test is for the element and not for its text, so a short name that is present
            // but empty stays empty. The substitute is cut to 22 before its quotes are doubled, so
            // the cut cannot split a doubled quote.
            if (!FirstChild(sourceSet, L"short_name"))
                shortName = DoubledQuotes(Utf16Prefix(setName, 22));
            const CXMLTag* query = FirstChild(sourceSet, L"query");
            // Without a from clause this is empty and is written as '' here, not as NULL as in the
            // header row.
            const CString where = QueryText(ChildText(query, L"from_clause"), ChildText(query, L"where_clause"));

            rows += IdentityInsertSourceMappingTab(true);
            // The mapping row takes a new key, and its column rows refer to it as the current one.
            // They must therefore follow directly, before the next set takes a key of its own.
            rows +=
                L"_VQ&SQL_ insert into _VQ&DATABASE_vq_source_mapping_tab (smt_source_mapping_key, "
                L"smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, "
                L"smt_update_key, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_3, "
                L"smt_doc_4, smt_doc_5, smt_doc_8) values (" +
                keys.newSourceMappingKey +
                FormatText(L"%s, '%s', '%s', '', 0, 0, ",
                           {L"_VQ&SUB_M_5000_#" + table.name + L"#", DoubledQuotes(setName), shortName}) +
                FormatText(L"'', '%s', '', '', '', ", {where}) + L"'', '', ''" + L");\r\n";
            rows += IdentityInsertSourceMappingTab(false);
            for (const XapColumnMapping& mapping : table.mappings) {
                // Both names are compared as read, before the quotes are doubled; the doubled form
                // would miss sets with a quote in their name.
                if (mapping.SetName != setName)
                    continue;
                // The parent column is named by a token made of the column's and the table's name,
                // not by a key. The change expression is written twice, as the model and as the
                // code of the transformation.
                rows +=
                    L"_VQ&SQL_ insert into _VQ&DATABASE_vq_source_mapping_col (smc_source_mapping_key, "
                    L"smc_parent_col_key, smc_src_table, smc_src_column, smc_transform_type, "
                    L"smc_transform_model, smc_transform_code, smc_join_flag, smc_src_strategy, "
                    L"smc_pre_join_source, smc_doc_1, smc_doc_3, smc_doc_4, smc_doc_5, smc_doc_8) values (" +
                    keys.currentSourceMappingKey +
                    FormatText(L"%s, '%s', '%s', '%s', ",
                               {L"_VQ&SUB_MC_5000_#" + DoubledQuotes(mapping.ColumnName) + L"#_#" + table.name + L"#",
                                mapping.SourceTable, mapping.SourceColumn, mapping.ApplyOn}) +
                    FormatText(L"'%s', '%s', 'N', '', '', '', ", {mapping.ChangeExpression, mapping.ChangeExpression}) +
                    L"'', '', '', ''" + L");\r\n";
            }
        }
    }
    return rows;
}

CString CXapFile::TableJoinRows(const XapTableState& table) const
{
    CString rows;
    // These two leave the join key out of the column list. The switch below has to agree: it adds
    // a first value just for the repositories that list the key.
    const bool keyByIdentity = table.repository == XapRepository::SqlServer || table.repository == XapRepository::Db2;
    for (const auto& [key, columns] : m_joinConstraints) {
        if (key.ForeignKeyTable != table.name)
            continue;
        // Stays -1 if the referenced table is not an object of the application. The first object
        // of that name supplies the type.
        std::int32_t referencedType = -1;
        for (std::int32_t i = 1; i <= m_objectCount; ++i) {
            if (m_objectNames[static_cast<std::size_t>(i)] == key.ReferencedTable) {
                referencedType = m_objectTypes[static_cast<std::size_t>(i)];
                break;
            }
        }
        std::int32_t part = 0;
        // One row per column pair, numbered from 1: a foreign key of two columns gives the rows
        // with part 1 of 2 and part 2 of 2, in the order in which the constraint holds its
        // columns.
        for (const auto& [referencedColumn, foreignKeyColumn] : columns) {
            ++part;
            CString row = keyByIdentity ? L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_joins ( "
                                        : L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_joins (tj_join_key, ";
            row +=
                L"tj_parent_obj_key, tj_parent_col_key, tj_child_obj_key, tj_child_col_key, tj_parent_obj_type, "
                L"tj_child_obj_type, tj_join_type, tj_part, tj_max_part, tj_priority, tj_options, tj_parent_table, "
                L"tj_parent_column, tj_child_table, tj_child_column ";
            switch (table.repository) {
                case XapRepository::SqlServer:
                case XapRepository::Db2:
                    row += L") values (";
                    break;
                case XapRepository::Teradata:
                    row += L") values (NULL,";
                    break;
                case XapRepository::Oracle:
                    row += L") values (vq_table_join_seq.nextval, ";
                    break;
            }
            // The four object and column keys are written as 0; the names at the end of the row
            // say which tables and columns are joined.
            row += L"0,0,0,0";
            row += FormatText(L",%d,%d,%d,%d,%d,%d", {DecimalText(table.type), DecimalText(referencedType), L"1",
                                                      DecimalText(part), DecimalText(std::ssize(columns)), L"0"});
            // In these rows the parent is the table that holds the foreign key and the child is
            // the table it references. The types above follow the same order.
            row += FormatText(L",'%s','%s','%s','%s','%s'",
                              {L"", table.name, foreignKeyColumn, key.ReferencedTable, referencedColumn});
            rows += row + L");\r\n";
        }
    }
    return rows;
}

CString CXapFile::BuildTableStatements(std::int32_t object)
{
    // A number out of range is an error of the caller and throws. Errors in the application itself
    // set an error text or come from the column step, and give an empty result.
    if (object < 1 || object > m_objectCount)
        throw std::invalid_argument("No object of the application has the number " + std::to_string(object));
    // The key columns are a member and not part of the table's state, so those of the table
    // converted before must go first.
    m_keyColumns.clear();

    XapTableState table;
    table.object = object;
    table.type = m_objectTypes[static_cast<std::size_t>(object)];
    table.element = m_objectElements[static_cast<std::size_t>(object)];
    // The flags are tested in this order, so if more than one were set, the first would count.
    table.repository = m_isSqlServer  ? XapRepository::SqlServer
                       : m_isDb2      ? XapRepository::Db2
                       : m_isTeradata ? XapRepository::Teradata
                                      : XapRepository::Oracle;
    if (!table.element)
        return {};
    table.headerTable = CXapDictionary::GetTableTableName(table.type);
    table.headerPrefix = CXapDictionary::GetTablePrefix(table.type);
    table.columnTable = CXapDictionary::GetColumnTableName(table.type);
    table.columnPrefix = CXapDictionary::GetColumnPrefix(table.type);

    const CXMLAtt* nameAttribute = XapTree::LastAttribute(table.element, L"name");
    const CString rawName = nameAttribute ? nameAttribute->Value() : CString();
    if (rawName.empty()) {
        const CXMLAtt* last = table.element->AttributeCount() > 0
                                  ? table.element->AttributeAt(table.element->AttributeCount() - 1)
                                  : nullptr;
        // The error names the element's last attribute, or nothing if it has none, because there
        // is no table name to show.
        SetErrorText(1, rawName, last ? last->Name() : CString(), L"");
        return {};
    }
    // The substitute is also added to the element, so later readers of the tree find the same
    // short name as the one written here.
    CString shortName = ChildText(table.element, L"short_name");
    if (shortName.empty()) {
        shortName = Utf16Prefix(rawName, 22);
        table.element->AddChild(L"short_name", shortName);
    }
    table.name = TrimWhiteSpace(rawName);
    // Checked before any statement is built, since the name enters quoted literals and tokens
    // without its quotes being doubled.
    if (!IsValidObjectName(table.name)) {
        SetErrorText(7, L"table", table.name);
        return {};
    }
    table.shortName = TrimWhiteSpace(shortName);
    if (!IsValidObjectName(table.shortName)) {
        SetErrorText(7, L"table", table.shortName);
        return {};
    }

    CString targetSchema;
    // This order matters: the target and the mappings come first because ReadTableValues uses
    // them, and the column step then gets the completed state.
    table.targetType = ResolveTargetLocation(table.element, table.targetDatabase, targetSchema);
    CollectColumnMappings(table.element, table.moreThanOneSet, table.mappings);
    ReadTableValues(table);
    if (!BuildColumnRows(table))
        return {};
    // Saved under the element because the member is cleared when the next table is converted.
    m_keyColumnsByTable[table.element] = m_keyColumns;
    if (table.IsLoad())
        ReadLoadValues(table);
    // A list that is too long is dropped whole, not cut, so no half column name is stored. With
    // Teradata 2,000 characters still fit and 2,001 leave the column empty. SQL Server and Db2
    // have no limit here.
    if ((table.repository == XapRepository::Teradata && table.sourceColumns.size() > kTeradataSourceColumns) ||
        (table.repository == XapRepository::Oracle && table.sourceColumns.size() > kOracleSourceColumns))
        table.sourceColumns.clear();
    // Needs the column step's answer about the date dimension key and must precede HeaderRow,
    // which writes the indicator and the clauses. A predefined dimension view with that key counts
    // as a plain view, even if it has a DDL.
    if (table.typeIsView) {
        if (table.typeIndicator == CXapDictionary::GetTableSubtypeLetter(L"Dimension") && table.predefined &&
            table.dateDimensionKey) {
            table.typeIndicator = CXapDictionary::GetTableSubtypeLetter(L"view");
        } else if (!table.ddl.empty()) {
            // A view of the user's own DDL selects what its DDL says.
            table.typeIndicator = CXapDictionary::GetTableSubtypeLetter(L"user");
            table.fromClause.clear();
            table.whereClause.clear();
        }
    }

    const XapKeyTexts& keys = table.Keys();
    // The object row comes first, because the rows after it refer to its key as the current one.
    // The identity calls enclose just this insert, which supplies its own key.
    CString text = IdentityInsertObjObject(true);
    text +=
        L"_VQ&SQL_ insert into _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key,"
        L"oo_group_key, oo_project_key, oo_schema, oo_active, oo_target_key) values (" +
        keys.newObjectKey + m_objectNames[static_cast<std::size_t>(object)] +
        FormatText(L"', %d, 0, 0, cast(null as char), 'Y'", {DecimalText(table.type)});
    // The target key is a token without quotes, or 0 for a table without a target location.
    text += table.targetToken.empty() ? CString(L", 0);\r\n") : FormatText(L", %s);\r\n", {table.targetToken});
    text += IdentityInsertObjObject(false);
    text += HeaderRow(table);
    text += table.columnRows;
    text += table.columnPropertyRows;
    if (table.IsLoad()) {
        // Found by the element's presence, so an element without children still gets its row.
        if (const CXMLTag* properties = FirstChild(table.element, L"uiConfigLoadTableProperties")) {
            text +=
                L"_VQ&SQL_ insert into _VQ&DATABASE_vq_object_attributes "
                L"(oat_obj_key, oat_att_type, oat_att_values_json) values (" +
                keys.currentObjectKey + L", 'LoadTableProperties', " + LongTextLiteral(UiPropertiesJson(properties)) +
                L")" + StatementTerminator() + L"\r\n";
        }
    }
    text += TemplateAttributeRow(table);
    text += ExtendedPropertyRows(table);
    text += SourceMappingRows(table);
    // Views are left out because their DDL is already in the header row. This row shares its table
    // with the template row and is told apart by the type 'D' instead of 'L'.
    if (!table.IsView() && !table.ddl.empty()) {
        const std::vector<CString> pieces = DdlPieces(table.ddl, kTableDdlPieces);
        text +=
            L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes "
            L" (ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5"
            L") values (" +
            keys.currentObjectKey +
            FormatText(L", 'D', '%s', '%s', '%s', '%s', '%s');\r\n",
                       {pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]});
    }
    text += TableJoinRows(table);
    return text;
}

}  // namespace Orvalin::Deployment
