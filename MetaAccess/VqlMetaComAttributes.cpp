// The attribute rows of vq_table_attributes (a table's properties among
// them), the stamps of a table, index, cube or OLAP cube made or altered in
// its database, and the database a connection stands for.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/HeldMetaStamps.h"
#include "MetaAccess/ITargetOperations.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/TemplateLinkColumns.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "OdbcClientLib/WriteWatch.h"

namespace Orvalin {
namespace {

// Where an object type keeps its stamp: the table, its key column and the
// columns of the times its database object was created and last altered. An
// index, a cube and an OLAP cube keep one time; the table-like types and the
// views are written on the placeholders of their own metadata table.
struct StampColumns {
    // Schema-qualified for types 10, 15 and 23; for the other types a placeholder name that
    // carries no prefix yet.
    CString table;
    CString key;
    CString created;
    CString modified;  // empty for a type of one time
};

// The result is not ready to use by itself: the default case gives placeholder names, so a
// statement built from it has to go through ResolveStampPlaceholders with the same object type. A
// new type that keeps its stamp in a table of its own needs a case here, or it falls to the
// placeholders.
StampColumns StampColumnsOf(int objectType, const CString& prefix)
{
    switch (objectType) {
        case 10:
            return {prefix + L"vq_index_header", L"ih_index_key", L"ih_rebuilt", L""};
        case 15:
            return {prefix + L"vq_cube_tab", L"ct_obj_key", L"ct_updated", L""};
        case 23:
            return {prefix + L"vq_olap_cube", L"oc_obj_key", L"oc_modified_dt", L""};
        default:
            return {L"vq_ZAAA_tab", L"vq_ZA_obj_key", L"vq_ZA_dbcreated_dt", L"vq_ZA_dbmodified_dt"};
    }
}

// Takes the finished statement, since the table, the columns and %VQNOW% may each still be
// placeholders in it. Type 10 has its real names from StampColumnsOf already, so there the
// function placeholders are what is left to resolve.
CString ResolveStampPlaceholders(const CString& sql, int objectType)
{
    return objectType == 10 ? SqlFunctionPlaceholders(sql, -1)
                            : ResolveMetaTablePlaceholders(sql, objectType, L"TABLE");
}

// A stamp's time as a text: "yyyy-mm-dd hh:mm:ss" and up to nine digits of
// its fraction.
constexpr std::size_t StampTextWidth = 32;
// Keys of one read: each IN list stays well inside what every repository
// RDBMS takes.
constexpr std::size_t StampKeysPerRead = 500;

// The repository's literal of a stamp's time as read (NULL for none): SQL
// Server's form that no language setting reads otherwise, Oracle's date of
// the whole seconds, the text itself elsewhere. None for a text that is no
// time: it never reaches a statement.
std::optional<CString> StampTimeLiteral(const CString& text)
{
    // An empty text is a valid stamp here, not a malformed one: a row may have one of its two
    // times set and the other NULL, and restoring it has to write that NULL back.
    if (text.empty())
        return CString(L"NULL");
    // Tests the bound before each character, so a text that is too short gives false instead of a
    // read past its end.
    const auto digits = [&text](std::size_t from, std::size_t count) {
        for (std::size_t at = from; at < from + count; ++at)
            if (at >= text.size() || text[at] < L'0' || text[at] > L'9')
                return false;
        return true;
    };
    // Checks the shape by position, as in "2024-03-05 07:08:09": 19 characters, hyphens at 4 and
    // 7, the blank at 10, colons at 13 and 16. The ranges of month, day or hour are not checked.
    // What passes holds no quote, which the literals below depend on.
    const bool seconds = text.size() >= 19 && digits(0, 4) && text[4] == L'-' && digits(5, 2) && text[7] == L'-' &&
                         digits(8, 2) && text[10] == L' ' && digits(11, 2) && text[13] == L':' && digits(14, 2) &&
                         text[16] == L':' && digits(17, 2);
    // Either no fraction at all (19 characters) or a point with one to nine digits (21 to 29). A
    // text of 20 characters, ending in a bare point, is refused.
    const bool fraction = text.size() == 19 ||
                          (text.size() > 20 && text.size() <= 29 && text[19] == L'.' && digits(20, text.size() - 20));
    if (!seconds || !fraction)
        return std::nullopt;
    // For "2024-03-05 07:08:09.123" the first case gives '2024-03-05T07:08:09.123', with
    // substr(11) stepping over the blank that the T replaces. The second cuts the text to its
    // first 19 characters, because its format mask has no place for a fraction.
    switch (GetMetaRepositoryRdbmsType()) {
        case 2:
            return L"'" + text.substr(0, 10) + L"T" + text.substr(11) + L"'";
        case 5:
            return L"TO_DATE('" + text.substr(0, 19) + L"', 'yyyy-mm-dd hh24:mi:ss')";
        default:
            return L"'" + text + L"'";
    }
}

// How a request type chooses its row's object key.
enum AttributeRowKey { GivenKey, NegatedKey, NoKey };

// One request type of GetTableAttributes: the select list, the FROM piece,
// how the row is chosen and how many text columns it reads.
struct AttributeRequest {
    int type;
    std::wstring_view select;
    // Begins with a blank where the select list ends without one: request 3 ends in "ta_text_4"
    // and would otherwise run into FROM. The two pieces have to be changed together.
    std::wstring_view from;
    AttributeRowKey key;
    std::wstring_view kind;  // the condition on ta_type, or the whole WHERE piece for NoKey
    // Has to equal the number of columns in the select list, because GetTableAttributes binds and
    // joins exactly this many.
    int columns;
};

// StoredDdlAndPropertiesSql cuts the bare column list out of this text by length: it skips the
// seven characters of "SELECT " and drops the one blank at the end. Another start or ending here
// would damage that statement too.
constexpr std::wstring_view kFiveTexts = L"SELECT ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5 ";
// A complete WHERE piece for the row under key 0, so the requests that use it ignore the object
// key they are given.
constexpr std::wstring_view kSettingsRow = L"WHERE ta_obj_key = 0 AND ta_type = 'M'";

// The numbers are what callers pass as the request type, so an existing one must keep its meaning;
// ParseHadoopAttributes asks for 15 and GetTableProperties for 16. The numbers have gaps, 22 for
// one, and a request for a gap is refused as unknown.
constexpr AttributeRequest kAttributeRequests[] = {
    {2, L"SELECT ta_text_1 ", L" FROM ", GivenKey, L" AND ta_type = 'P'", 1},
    {3, L"SELECT ta_text_3 , ta_text_4", L" FROM ", GivenKey, L" AND ta_type = 'P'", 2},
    {4, L"SELECT ta_text_1 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {5, L"SELECT ta_text_5 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {6, L"SELECT ta_text_6 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {7, L"SELECT ta_text_7 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {8, L"SELECT ta_text_8 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {9, L"SELECT ta_text_6 , ta_text_7", L" FROM ", GivenKey, L" AND ta_type = 'P'", 2},
    {10, L"SELECT ta_text_12 ", L"FROM ", GivenKey, L" AND ta_type = 'S'", 1},
    {11, kFiveTexts, L" FROM ", GivenKey, L" AND ta_type = 'A'", 5},
    {12, kFiveTexts, L" FROM ", GivenKey, L" AND ta_type = 'D'", 5},
    {13, L"SELECT ta_text_10 ", L" FROM ", GivenKey, L" AND ta_type = 'A'", 1},
    {14, L"SELECT ta_text_1 ", L"FROM ", NegatedKey, L" AND ta_type = 'O'", 1},
    {15, L"SELECT ta_text_1 ", L"FROM ", GivenKey, L" AND ta_type = 'B'", 1},
    {16, kFiveTexts, L"FROM ", GivenKey, L" AND ta_type = 'T'", 5},
    {17, L"SELECT ta_text_10 ", L"FROM ", NoKey, kSettingsRow, 1},
    {18, L"SELECT ta_text_3 ", L"FROM ", NoKey, kSettingsRow, 1},
    {19, L"SELECT ta_text_2 , ta_text_3", L" FROM ", GivenKey, L" AND ta_type = 'C'", 2},
    {20, L"SELECT ta_text_5 , ta_text_6", L" FROM ", GivenKey, L" AND ta_type = 'C'", 2},
    {21, L"SELECT ta_text_1 ", L"FROM ", GivenKey, L" AND ta_type = 'E'", 1},
    {23, L"SELECT ta_ind_1 ", L"FROM ", GivenKey, L" AND ta_type = 'U'", 1},
};

// The pointer leads into the constant table, so it stays valid and nobody has to free it. Null
// means the number has no entry.
const AttributeRequest* FindAttributeRequest(int type)
{
    for (const AttributeRequest& request : kAttributeRequests)
        if (request.type == type)
            return &request;
    return nullptr;
}

// The counted text of a key, or nothing.
CString PropertyText(const CString& text, const CString& key)
{
    return GetProperty(text, key, L"");
}

// The stored DDL and properties rows (and the links row `withLinks`) of an
// object (`condition` on its key: "= 5"), or of many (`keyLast`: "IN (5,
// 6)"), with the object key after the other columns.
CString StoredDdlAndPropertiesSql(const CString& condition, bool withLinks, bool keyLast)
{
    // The five texts of kFiveTexts, then the link pairs.
    CString sql = CString(L"SELECT ta_type, ") + CString(kFiveTexts.substr(7, kFiveTexts.size() - 8));
    // Callers read the result by position, so the order here has to be the order they bind: the
    // type, the five texts, the link columns, then the key. The ta_ind_ columns come first as a
    // block and the ta_val_ columns follow, not pair by pair.
    if (withLinks) {
        for (const wchar_t* name : {L"ta_ind_", L"ta_val_"})
            for (int n = 1; n <= TemplateLinkPairs; ++n)
                sql += L", " + CString(name) + std::to_wstring(n);
    }
    // Placed last so that the other columns keep the same positions with and without the key.
    if (keyLast)
        sql += L", ta_obj_key";
    return sql + L" FROM " + MetaSchemaPrefix() + L"vq_table_attributes WHERE ta_obj_key " + condition +
           (withLinks ? L" AND ta_type IN ('D', 'T', 'L')" : L" AND ta_type IN ('D', 'T')") + MetaStatementTerminator();
}

}  // namespace

// A failed read and a missing row have the same effect here: the properties stay as the caller
// passed them, and no result tells the two apart.
void CVqlMetaCom::GetTableProperties(int objectKey, structVqlTableProperties& properties)
{
    HeldAttributeText row;
    if (GetTableAttributes(objectKey, 16, row.text, row.found))
        ParseTableProperties(row, properties);
}

// Works on a row already read, so the properties row that GetStoredDdlAndProperties fills can be
// parsed without another read. The location, bucket count and skew fields are written only when
// their flag is in the text; otherwise they keep what the caller had in them, so a reused
// structure can carry old values over.
void CVqlMetaCom::ParseTableProperties(const HeldAttributeText& row, structVqlTableProperties& properties)
{
    if (row.found == 0)
        return;
    const CString& text = row.text;
    properties.text = text;
    properties.external = HasItem(text, L"VqExternal~") ? 1 : 0;
    if (properties.external != 0)
        properties.externalLocation = PropertyText(text, L"VqExtLocn~");
    properties.clustered = HasItem(text, L"VqClust~") ? 1 : 0;
    if (properties.clustered != 0)
        properties.bucketCount = GetIntProperty(text, L"VqClustBuck~", 0);
    properties.skewed = HasItem(text, L"VqSkew~") ? 1 : 0;
    if (properties.skewed != 0) {
        properties.skewValues = PropertyText(text, L"VqSkewVal~");
        properties.skewedAsDirectories = HasItem(text, L"VqSkewDir~") ? 1 : 0;
    }
    // The stored flag says the opposite of the field: a text without VqNonNative~ means a native
    // table.
    properties.native = HasItem(text, L"VqNonNative~") ? 0 : 1;
    const std::pair<const wchar_t*, CString*> texts[] = {
        {L"VqStoreClass~", &properties.storageHandlerClass},
        {L"VqSCSerDeProp~", &properties.storageHandlerSerDeProperties},
        {L"VqFileForm~", &properties.fileFormat},
        {L"VqFFInClass~", &properties.inputFormatClass},
        {L"VqFFOutClass~", &properties.outputFormatClass},
        {L"VqRFDelim~", &properties.fieldDelimiter},
        {L"VqRFEsc~", &properties.escapeCharacter},
        {L"VqRFNul~", &properties.nullText},
        {L"VqRFLineDel~", &properties.lineDelimiter},
        {L"VqRFSerDeName~", &properties.serDeName},
        {L"VqRFSerDeProp~", &properties.serDeProperties},
        {L"VqRFRowProp~", &properties.rowFormatProperties},
        {L"VqStoreForm~", &properties.storeFormat},
    };
    // Unlike the fields that depend on a flag, these are overwritten each time, with an empty text
    // when the key is missing.
    for (const auto& [key, field] : texts)
        *field = PropertyText(text, key);
    properties.tabularHidden = HasItem(text, L"VqTabularHidden~") ? 1 : 0;
    properties.tabularProcessingType = GetIntProperty(text, L"VqTabularProcessingType~", 0);
    properties.firstRowIsHeader = HasItem(text, L"VqFirstRowIsHeader~") ? 1 : 0;
    // The names and values are stored as numbered pairs, VqTPN1~ with VqTPV1~ and so on. The first
    // number without a name ends the loop, so the numbering must have no gap: with names 1, 2 and
    // 4 stored, 4 is not read. A name that occurs twice keeps the value of the higher number.
    for (unsigned n = 1;; ++n) {
        const CString name = PropertyText(text, L"VqTPN" + std::to_wstring(n) + L"~");
        if (name.empty())
            break;
        properties.tableProperties[name] = PropertyText(text, L"VqTPV" + std::to_wstring(n) + L"~");
    }
}

// The return value and found answer different questions: true with found 0 means the read worked
// and there is no such row, while false means an unknown request type or a failed read.
// ParseHadoopAttributes depends on this to tell a connection without attributes from one whose
// attribute text is empty.
bool CVqlMetaCom::GetTableAttributes(int objectKey, int requestType, CString& text, int& found)
{
    text.clear();
    found = 0;
    const AttributeRequest* request = FindAttributeRequest(requestType);
    if (request == nullptr) {
        lastError = L"Unknown Attribute request Type(" + std::to_wstring(requestType) + L")";
        return false;
    }
    CString sql = CString(request->select) + CString(request->from) + MetaSchemaPrefix() + L"vq_table_attributes ";
    // Request 14 for object 5 gives "WHERE ta_obj_key = -5 AND ta_type = 'O'"; request 12 for the
    // same object gives "WHERE ta_obj_key = 5 AND ta_type = 'D'".
    if (request->key == NoKey)
        sql += request->kind;
    else
        sql += L"WHERE ta_obj_key = " + std::to_wstring(request->key == NegatedKey ? -objectKey : objectKey) +
               CString(request->kind);
    sql += MetaStatementTerminator();

    MetaBoundColumns bound;
    for (int i = 0; i < request->columns; ++i)
        bound.AddText(4000);
    // The first row alone counts. Without this flag the texts of a second matching row would be
    // appended to those of the first.
    bool first = true;
    const auto readRow = [&] {
        if (!first)
            return;
        first = false;
        found = 1;
        // The columns are joined with nothing between them, so a long text stored in pieces over
        // several columns comes back whole.
        for (int i = 0; i < request->columns; ++i)
            text += bound.Text(static_cast<std::size_t>(i));
    };
    // A read can fail after its first row was taken, with found already 1 and text filled, so
    // callers have to look at the result before either of them.
    return RunMetaRead(sql, bound, {L"Attempt to find Table Attributes has failed!\n", true, true},
                       {L"Attempt to read Table Attributes has failed!\n", true, true}, readRow) == ReadOutcome::Done;
}

// Gets in one statement what requests 12 and 16 of GetTableAttributes would read in two, plus the
// links if asked for. A null links pointer means they are not wanted. After the call, an empty
// optional means the links were not read, while an empty map means they were read and none was
// found.
bool CVqlMetaCom::GetStoredDdlAndProperties(int objectKey, int objectType, HeldAttributeText& ddl,
                                            HeldAttributeText& properties,
                                            std::optional<std::map<OperationType, std::int32_t>>* links)
{
    ddl = HeldAttributeText();
    properties = HeldAttributeText();
    if (links != nullptr)
        links->reset();
    // A source mapping keeps its links elsewhere; a key below 1 has none to
    // read.
    const bool withLinks = links != nullptr && objectType != SourceMappingObjectTypeKey && objectKey >= 1;
    // With category 0 the link rows are still fetched but not evaluated, so the caller gets an
    // empty map.
    const int category = CVqlTemplateCom_Helpers::GetOperationCategory(objectType);
    const CString sql = StoredDdlAndPropertiesSql(L"= " + std::to_wstring(objectKey), withLinks, false);
    MetaBoundColumns bound;
    // The five texts are bound directly after this column, so readRow finds them at type + 1 to
    // type + 5.
    const std::size_t type = bound.AddText(1);
    for (int i = 0; i < 5; ++i)
        bound.AddText(4000);
    // Creating this object binds the link columns, so it must happen after the texts, to match the
    // select list, and only when the statement names those columns.
    std::optional<TemplateLinkColumns> pairs;
    std::map<OperationType, std::int32_t> read;
    if (withLinks)
        pairs.emplace(bound);
    // The first row of each kind, as the read of that kind alone takes it
    // (a repository that compares without case matches either case).
    const auto readRow = [&] {
        const CString kind = ToUpperCase(bound.Text(type));
        if (kind == L"L" && pairs) {
            // Every row's pairs, the first of each operation type winning.
            if (category != 0)
                pairs->AddLinks(category, read);
            return;
        }
        // The two kinds may arrive in any order and each has its own found mark, so a second 'D'
        // row is skipped without affecting the 'T' row.
        HeldAttributeText* row = kind == L"D" ? &ddl : kind == L"T" ? &properties : nullptr;
        if (row == nullptr || row->found != 0)
            return;
        row->found = 1;
        for (std::size_t i = 1; i <= 5; ++i)
            row->text += bound.Text(type + i);
    };
    if (RunMetaRead(sql, bound, {L"Attempt to find Table Attributes has failed!\n", true, true},
                    {L"Attempt to read Table Attributes has failed!\n", true, true}, readRow) == ReadOutcome::Done) {
        // Handed over only once the read is complete, so a failed read leaves the optional empty
        // instead of holding some of the links.
        if (withLinks)
            *links = std::move(read);
        return true;
    }
    // The read may have stopped after one of the two rows was taken; clearing both keeps a caller
    // from using half a result.
    ddl = HeldAttributeText();
    properties = HeldAttributeText();
    return false;
}

// Prepares the same rows for many objects at once. HoldReadsByKey gets two ways to build the
// statement: one for a list of keys, with the key as its last column, and one for a single key,
// without that column. Both always ask for the link columns, so the same bindings fit the columns
// they share.
bool CVqlMetaCom::HoldStoredDdlAndProperties(const std::vector<int>& keys, HeldReads& into)
{
    MetaBoundColumns bound;
    bound.AddText(1);
    for (int i = 0; i < 5; ++i)
        bound.AddText(4000);
    const TemplateLinkColumns pairs(bound);
    // The count before the key is bound is the index the key column will get, so this line has to
    // stay between the link columns and AddInteger.
    const std::size_t keyColumn = bound.Count();
    bound.AddInteger();
    return HoldReadsByKey(
        keys, bound, keyColumn,
        [](const CString& list) { return StoredDdlAndPropertiesSql(L"IN (" + list + L")", true, true); },
        [](int key) { return StoredDdlAndPropertiesSql(L"= " + std::to_wstring(key), true, false); },
        {L"Attempt to find Table Attributes has failed!\n", true, true},
        {L"Attempt to read Table Attributes has failed!\n", true, true}, into);
}

// Reads the same kind of row as request 21 of GetTableAttributes, but its number column instead of
// its text. True with a value of 0 can mean a stored 0 or no row at all.
bool CVqlMetaCom::GetSourceMappingAttribute(int key, int& value)
{
    value = 0;
    const CString sql = L"SELECT ta_val_1 FROM " + MetaSchemaPrefix() +
                        L"vq_table_attributes WHERE ta_type = 'E' AND ta_obj_key = " + std::to_wstring(key) +
                        MetaStatementTerminator();
    MetaBoundColumns bound;
    bound.AddInteger();
    bool first = true;
    const auto readRow = [&] {
        if (first)
            value = bound.Integer(0);
        first = false;
    };
    return RunMetaRead(sql, bound, {L"Attempt to find Table Attributes has failed!\n", true, true},
                       {L"Attempt to read Table Attributes for Source Mapping has failed!\n", true, true},
                       readRow) == ReadOutcome::Done;
}

// Marks the object as created or altered now; a type with two time columns gets both set. For an
// index with key 7 the statement sets ih_rebuilt where ih_index_key = 7. True may mean the
// statement was merely held, as SendOrHoldMetaStamp decides.
bool CVqlMetaCom::UpdateMetaTimestamps(structVqlObject object)
{
    const StampColumns columns = StampColumnsOf(object.objType, MetaSchemaPrefix());
    CString sql = L"UPDATE " + columns.table + (columns.modified.empty() ? L" SET " : L" SET    ") + columns.created +
                  L" = %VQNOW%";
    if (!columns.modified.empty())
        sql += L", " + columns.modified + L" = %VQNOW%";
    sql += L" WHERE  " + columns.key + L" = " + std::to_wstring(object.objKey) + L" " + MetaStatementTerminator();
    return SendOrHoldMetaStamp(ResolveStampPlaceholders(sql, object.objType));
}

// Adds to the map without clearing it. A key that gets no entry has no row or no time set. Keys
// are not marked with their type, so stamps of different types need separate maps. After a failure
// the entries of earlier batches remain.
bool CVqlMetaCom::ReadMetaTimestamps(int objectType, const std::vector<int>& keys,
                                     std::map<int, VqlMetaTimestamps>& stamps)
{
    const StampColumns columns = StampColumnsOf(objectType, MetaSchemaPrefix());
    CString select = L"SELECT " + columns.key + L", " + columns.created;
    // The parenthesis opened here is closed where the statement is put together. It keeps the OR
    // inside the condition on the keys; without it, any row with an altered time would match,
    // whatever its key.
    CString stamped = L"(" + columns.created + L" IS NOT NULL";
    if (!columns.modified.empty()) {
        select += L", " + columns.modified;
        stamped += L" OR " + columns.modified + L" IS NOT NULL";
    }
    // 1200 keys are read as 500, 500 and 200. An empty key list sends no statement and returns
    // true, and it never produces an empty IN ().
    for (std::size_t at = 0; at < keys.size(); at += StampKeysPerRead) {
        CString list;
        for (std::size_t k = at; k < std::min(keys.size(), at + StampKeysPerRead); ++k)
            list += (list.empty() ? L"" : L", ") + std::to_wstring(keys[k]);
        const CString sql =
            ResolveStampPlaceholders(select + L" FROM " + columns.table + L" WHERE " + columns.key + L" IN (" + list +
                                         L") AND " + stamped + L")" + MetaStatementTerminator(),
                                     objectType);
        MetaBoundColumns bound;
        bound.AddInteger();
        // The longest text that StampTimeLiteral accepts has 29 characters (19 for the seconds,
        // the point and nine digits), so it fits this width uncut.
        bound.AddText(StampTextWidth);
        if (!columns.modified.empty())
            bound.AddText(StampTextWidth);
        const auto readRow = [&] {
            VqlMetaTimestamps& stamp = stamps[bound.Integer(0)];
            stamp.created = bound.Text(1);
            if (!columns.modified.empty())
                stamp.modified = bound.Text(2);
        };
        if (RunMetaRead(sql, bound, {L"Attempt to find Meta Timestamps has failed!\n", true, true},
                        {L"Attempt to read Meta Timestamps has failed!\n", true, true}, readRow) != ReadOutcome::Done)
            return false;
    }
    return true;
}

// Writes back times that ReadMetaTimestamps returned. If either text is not a time, it returns
// false before building a statement; in that case lastError is not set and no entry is added to
// the failed stamps.
bool CVqlMetaCom::RestoreMetaTimestamps(int objectType, int key, const VqlMetaTimestamps& stamps)
{
    const StampColumns columns = StampColumnsOf(objectType, MetaSchemaPrefix());
    const std::optional<CString> created = StampTimeLiteral(stamps.created);
    // For a type of one time this text is normally empty and becomes a NULL that the statement
    // leaves out. It is still checked, so a malformed text here refuses the restore for those
    // types as well.
    const std::optional<CString> modified = StampTimeLiteral(stamps.modified);
    if (!created || !modified)
        return false;
    CString sql = L"UPDATE " + columns.table + L" SET " + columns.created + L" = " + *created;
    if (!columns.modified.empty())
        sql += L", " + columns.modified + L" = " + *modified;
    sql += L" WHERE " + columns.key + L" = " + std::to_wstring(key) + MetaStatementTerminator();
    return SendOrHoldMetaStamp(ResolveStampPlaceholders(sql, objectType));
}

// While stamps are being held, true says the statement was stored, not that it ran; an error in it
// cannot show up in this result. The text must be complete by now, with its placeholders resolved
// for the object type.
bool CVqlMetaCom::SendOrHoldMetaStamp(const CString& sql)
{
    if (m_heldStamps) {
        m_heldStamps->Add(sql);
        return true;
    }
    return SendMetaStamp(sql);
}

// Each failure is also kept with its statement, so a caller that goes on after false can still
// collect it through TakeFailedMetaStamps.
bool CVqlMetaCom::SendMetaStamp(const CString& sql)
{
    // A stamp of an object without its row is no failure. The stamps are
    // none of the columns an object snapshot holds.
    const VqOdbc::AccountedWrite unseen;
    MetaStatementSlot slot(*this);
    // Without a statement slot nothing has been executed, so lastError is the whole reason here;
    // after a failed execution the diagnostic message is added to it.
    if (!slot.Held()) {
        m_failedStamps.push_back({sql, lastError});
        return false;
    }
    if (slot.Execute(sql, L"Attempt to update Meta Timestamps has failed!\n", true))
        return true;
    m_failedStamps.push_back({sql, lastError + LastDiagMessage()});
    return false;
}

// The swap leaves the member empty, so each failure is handed out once, in the order it occurred,
// and a second call returns nothing until another stamp fails.
std::vector<CVqlMetaCom::FailedMetaStamp> CVqlMetaCom::TakeFailedMetaStamps()
{
    std::vector<FailedMetaStamp> failed;
    failed.swap(m_failedStamps);
    return failed;
}

// Callers should use the name only after true. The early failures leave databaseName as it was
// passed in, while a refused name is cleared.
bool CVqlMetaCom::GetConnectionDatabase(int connectionKey, CString& databaseName)
{
    structVqlConnection connection;
    connection.objKey = connectionKey;
    if (connectionKey < 1) {
        // A key of 0 would read the data warehouse connection instead.
        lastError = L"The specified connection could not be found.";
        return false;
    }
    if (!GetConnection(connection))
        return false;
    if (targetOperations == nullptr) {
        lastError = L"No target database operations are linked with the metadata access.";
        return false;
    }
    // Needed for the call, which returns the connection's data together; of these values only the
    // database name leaves this method.
    CString server;
    CString port;
    CString userName;
    CString password;
    if (!targetOperations->GetServerAndDatabase(connection, server, port, databaseName, userName, password))
        return false;
    // The database goes into the SQL of references to the connection's
    // objects as it stands.
    const std::optional<CString> refusal = TakeTargetField(
        TargetField::ConnectionDatabase, static_cast<RdbmsType>(connection.databaseType), CString(),
        L"A reference to the database of the connection " + connection.name,
        connection.databaseId.empty() ? L"the database its data source names"
                                      : L"the database (dc_database_id) of the connection " + connection.name,
        databaseName);
    // The optional holds the text of a refusal, so an empty one means the name was accepted.
    if (!refusal)
        return true;
    lastError = *refusal;
    MetaAccessLogError(lastError);
    // The call above has already written the refused name to the caller's variable; clearing it
    // keeps the name out of SQL even if the caller ignores the result.
    databaseName.clear();
    return false;
}

}  // namespace Orvalin
