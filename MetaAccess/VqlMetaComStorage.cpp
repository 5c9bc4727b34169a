// How a table-like object is stored in its target database: the storage
// columns of its type's table, its properties, and by database type its
// Teradata primary index, PDW clustered index, distribution, Netezza
// organize-on columns, Hive column lists, Oracle buffer pool and SQL Server
// partitioning; and the options coded in the table's attribute text.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

// The same codes describe the repository's own database, which can differ from the target.
// GetTableStorage branches on the target's code, while the functions that word repository SQL
// branch on the repository's.
constexpr int kTargetSqlServer = 2;
constexpr int kTargetDb2 = 3;
constexpr int kTargetTeradata = 4;
constexpr int kTargetOracle = 5;
constexpr int kTargetNetezza = 6;
constexpr int kTargetGreenplum = 7;
constexpr int kTargetHive = 8;
constexpr int kTargetPdw = 11;

// For these types GetTableStorage fills in the properties and stops, leaving the index and storage
// fields cleared.
bool StoredAsView(int objectType)
{
    return objectType == 12 || objectType == 18;
}

// A type in neither this set nor StoredAsView, such as 13, makes GetTableStorage return false.
bool StoredAsTable(int objectType)
{
    return objectType == 2 || (objectType >= 5 && objectType <= 9) || (objectType >= 20 && objectType <= 22) ||
           (objectType >= 26 && objectType <= 32);
}

// The value of an item "key=value;" of an attribute text: up to the first
// ";" after the key, or to the end of the text.
CString AttributeItemValue(const CString& text, std::wstring_view key)
{
    // The key is matched anywhere in the text, so callers include its equals sign: that keeps
    // "compress=" from matching inside "datacompression=". A missing key and an empty value both
    // give an empty result.
    const std::size_t at = text.find(key);
    if (at == CString::npos)
        return {};
    const std::size_t start = at + key.size();
    // In "orientation=column;Append=TRUE;" the search for ";" starts behind the key, so the value
    // is "column".
    const std::size_t end = text.find(L';', start);
    return text.substr(start, end == CString::npos ? CString::npos : end - start);
}

int TrueItem(const CString& text, std::wstring_view key)
{
    // The comparison is case-sensitive: "TRUE" gives 1, while "true", any other value and a
    // missing item give 0.
    return AttributeItemValue(text, key).starts_with(L"TR") ? 1 : 0;
}

// An item whose value follows a length of `digits` digits and one separator.
CString LengthPrefixedItem(const CString& text, std::wstring_view key, std::size_t digits)
{
    // The stated length lets a value contain ";" itself. With two digits, "SeqOption=04:a;bc" has
    // length 4, one separator is skipped, and the value is "a;bc".
    const std::size_t at = text.find(key);
    if (at == CString::npos)
        return {};
    const std::size_t lengthStart = at + key.size();
    const std::int32_t length =
        LeadingDecimal(std::wstring_view(text).substr(std::min(lengthStart, text.size()), digits));
    const std::size_t start = lengthStart + digits + 1;
    // A text that ends right after the digits puts the start past its end, where substr would
    // throw, so it counts as no value. A length greater than what is left is allowed and yields
    // the rest of the text.
    if (length <= 0 || start > text.size())
        return {};
    return text.substr(start, static_cast<std::size_t>(length));
}

CString BufferPoolLabel(const CString& indicator)
{
    // Lower-case codes are accepted as well. An empty or unknown code becomes "(None)", so the
    // label is not empty even where no buffer pool was read.
    const CString code = ToUpperCase(indicator);
    if (code == L"K")
        return L"Keep";
    if (code == L"R")
        return L"Recycle";
    if (code == L"D")
        return L"Default";
    return L"(None)";
}

// The statement of the columns a table marks as its primary index (on
// Netezza, Greenplum and PDW: its distribution key), in marker order.
CString PrimaryIndexColumnsSql(int objectType, int objectKey)
{
    // The statement runs in the repository, so the repository's database type picks the SQL
    // functions, whatever the target is.
    const int rdbms = GetMetaRepositoryRdbmsType();
    CString sql = L"SELECT vq_ZA_col_name FROM vq_ZAAA_col WHERE vq_ZA_obj_key = " + std::to_wstring(objectKey);
    if (rdbms == kTargetOracle) {
        // Oracle treats an empty string as null, so after trimming, this one NVL test rules out
        // null, blank and 'N' markers together.
        sql += L" AND NVL(LTRIM(RTRIM(vq_ZA_primary_index_ind)),'N') <> 'N' ";
    } else {
        // Elsewhere an empty string is a value of its own, so blank markers need the separate test
        // that follows, worded with TRIM(BOTH FROM) for Teradata and with LTRIM and RTRIM for the
        // rest.
        sql += L" AND COALESCE(vq_ZA_primary_index_ind,'N') <> 'N'  AND COALESCE(vq_ZA_primary_index_ind,'N') <> '0' ";
        sql += rdbms == kTargetTeradata ? L" AND COALESCE( TRIM ( BOTH FROM vq_ZA_primary_index_ind),'N') <> '' "
                                        : L" AND COALESCE( LTRIM ( RTRIM ( vq_ZA_primary_index_ind)),'N') <> '' ";
    }
    sql += L" ORDER BY vq_ZA_primary_index_ind";
    // The vq_ZA placeholders are resolved once the whole text is assembled, so those in the
    // conditions and in ORDER BY are replaced along with the first ones.
    return ResolveMetaTablePlaceholders(sql, objectType, L"COLUMN") + MetaStatementTerminator();
}

// Used for indexes that have a header row, on Teradata and PDW alike. The order by ic_column_no
// matters because ReadColumnNameList keeps the rows in the order they arrive.
CString IndexColumnsSql(int indexKey)
{
    return L"SELECT ic_column FROM " + MetaSchemaPrefix() + L"vq_index_col WHERE ic_index_key = " +
           std::to_wstring(indexKey) + L" ORDER BY ic_column_no" + MetaStatementTerminator();
}

// The storage row of an object (`condition` on its key: "= 5"), or of many
// (`keyLast`: "IN (5, 6)"), with the object key after the storage columns.
CString StorageRowSql(int objectType, const CString& condition, bool keyLast)
{
    // The select list, AddStorageRowColumns and the positions in ReadStorageRow must change
    // together, since values are matched by position alone. The object key goes last so that those
    // positions hold for both forms of the statement.
    CString sql = ResolveMetaTablePlaceholders(
        CString(L"SELECT vq_ZA_initial_kb, vq_ZA_next_kb, vq_ZA_min_extents, vq_ZA_max_extents, vq_ZA_pct_increase, "
                L"vq_ZA_pct_free, vq_ZA_post_fix, vq_ZA_multiset_ind, vq_ZA_fallback_ind, vq_ZA_data_block_size, "
                L"vq_ZA_attributes, vq_ZA_indexspace , vq_ZA_type_ind") +
            (keyLast ? L", vq_ZA_obj_key" : L"") + L" FROM vq_ZAAA_tab WHERE vq_ZA_obj_key " + condition + L" ",
        objectType, L"TABLE");
    sql += MetaStatementTerminator();
    NullMissingMetaColumns(sql, -1, L"TABLE");
    return sql;
}

// The columns StorageRowSql selects before the object key.
std::size_t AddStorageRowColumns(MetaBoundColumns& bound)
{
    // Six numbers and seven texts make 13, which is also the zero-based position of the next
    // column; HoldStorageRows relies on that to find the object key.
    for (int i = 0; i < 6; ++i)
        bound.AddInteger();
    bound.AddText(4000);  // post fix
    bound.AddText(1);     // multiset
    bound.AddText(1);     // fallback
    bound.AddText(24);    // data block size
    bound.AddText(4000);  // attributes
    bound.AddText(64);    // index space
    bound.AddText(1);     // type indicator
    return 13;
}

}  // namespace

// Works from storage.attributes alone and sets each of its fields anew, so an item missing from
// the text resets its field. The partitioned flag set here is provisional: GetTableStorage
// corrects it afterwards by object type and database.
void ParseTableAttributes(structVqlTableStorage& storage)
{
    const CString& text = storage.attributes;
    // This item is a bare flag without a value, so its presence is enough.
    storage.partitioned = text.find(L"IsPartitioned;") != CString::npos ? 1 : 0;
    storage.vardecimal = TrueItem(text, L"vardecimal=");
    storage.dataCompression = AttributeItemValue(text, L"datacompression=");
    storage.compressed = TrueItem(text, L"compress=");
    // The level counts only with ZLIB: "datacompression=zlib;compressionlevel=5;" gives 5, while
    // with another compression the level stays 0 even if the text states one.
    storage.compressionLevel = 0;
    if (EqualsIgnoreAsciiCase(storage.dataCompression, L"ZLIB"))
        storage.compressionLevel = LeadingDecimal(AttributeItemValue(text, L"compressionlevel="));
    storage.appendOnly = TrueItem(text, L"Append=");
    storage.volatileTable = TrueItem(text, L"Volatile=");
    // The last argument is the number of length digits, four here and two for SeqOption; a wrong
    // count would misplace both the length and the start of the value.
    storage.indexBuildLog = LengthPrefixedItem(text, L"IndexBuildLog=", 4);
    storage.orientation = AttributeItemValue(text, L"orientation=");
    storage.sequenceOption = LengthPrefixedItem(text, L"SeqOption=", 2);
}

// The caller sets the object type, key and name, and may set the database type. The steps depend
// on each other: properties and index first, then the storage row, whose attribute text decides on
// partitioning, then the reads that need that decision, and last the check of the collected texts.
// After a false return the structure may be partly filled and loaded stays false.
bool CVqlMetaCom::GetTableStorage(structVqlTableStorage& storage, bool primaryIndexDefault,
                                  const HeldAttributeText* heldProperties)
{
    storage.loaded = false;
    // The row readers assign nothing when there is no row, so values from an earlier use of the
    // structure would otherwise survive. An emptied attribute text also makes ParseTableAttributes
    // switch its options off.
    for (CString* text :
         {&storage.attributes, &storage.postFix, &storage.bufferPool, &storage.dataBlockSize, &storage.indexName,
          &storage.indexKind, &storage.indexColumns, &storage.distributionType, &storage.distributionColumns,
          &storage.organizeColumns, &storage.partitionFunction, &storage.partitionScheme, &storage.indexSpace})
        text->clear();
    for (int* number :
         {&storage.initialKb, &storage.nextKb, &storage.minExtents, &storage.maxExtents, &storage.pctIncrease,
          &storage.pctFree, &storage.indexKey, &storage.hasIndex, &storage.uniqueIndex})
        *number = 0;
    storage.multiset = false;
    storage.fallback = false;
    // Zero stands for the repository's own database type. It is written back into the structure
    // because ReadStorageRow and TakeStorageFields take the type from there.
    if (storage.databaseType == 0)
        storage.databaseType = GetMetaRepositoryRdbmsType();
    const int database = storage.databaseType;
    const int type = storage.objectType;
    const int key = storage.objectKey;

    // Properties the caller already holds are parsed directly; a null pointer means they have to
    // be read for this object.
    const auto takeProperties = [&] {
        if (heldProperties != nullptr)
            ParseTableProperties(*heldProperties, storage.properties);
        else
            GetTableProperties(key, storage.properties);
    };
    if (StoredAsView(type)) {
        takeProperties();
        storage.loaded = true;
        return true;
    }
    if (!StoredAsTable(type))
        return false;
    // This has to come before GetHiveColumnLists, which tests the clustered and skewed properties
    // to decide whether it has anything to read.
    takeProperties();

    if (database == kTargetTeradata) {
        if (!GetTeradataPrimaryIndex(type, key, storage.indexKey, storage.indexName, storage.hasIndex,
                                     storage.uniqueIndex, storage.indexColumns, primaryIndexDefault))
            return false;
        // The kind follows hasIndex and not the presence of an index row: an inactive index keeps
        // its name and columns in the structure but is labelled as no primary index.
        storage.indexKind = L"No Primary Index (NOPI)";
        if (storage.hasIndex != 0)
            storage.indexKind =
                storage.uniqueIndex != 0 ? L"Unique Primary Index (UPI)" : L"Non-Unique Primary Index (NUPI)";
    }
    if (database == kTargetPdw && !GetPdwClusteredIndex(type, key, storage.indexKey, storage.hasIndex,
                                                        storage.indexName, storage.indexKind, storage.indexColumns))
        return false;
    // A PDW table passes through here as well as through the clustered index step, since it has
    // both an index kind and a distribution.
    if ((database == kTargetNetezza || database == kTargetGreenplum || database == kTargetPdw) &&
        !GetDistribution(database, type, key, storage.distributionType, storage.distributionColumns))
        return false;
    if (database == kTargetNetezza && !GetOrganizeOnColumns(type, key, storage.organizeColumns))
        return false;

    CString typeIndicator;
    if (!ReadStorageRow(storage, typeIndicator))
        return false;
    // Needs the attribute text just read, and must run before the tests below because it
    // overwrites the partitioned flag.
    ParseTableAttributes(storage);
    // Only fact tables on SQL Server, DB2 and Oracle, and Hive tables, are
    // made partitioned; an exchange partition never is.
    if (type == 5 && (typeIndicator == L"P" || typeIndicator == L"Q"))
        storage.partitioned = 1;
    // Withdraws the flag where it does not apply: a dimension (type 6) on Oracle whose attributes
    // contain "IsPartitioned;" ends at 0, while a fact table (type 5) on DB2 stays at 1.
    if (storage.partitioned != 0 &&
        !((type == 5 && (database == kTargetSqlServer || database == kTargetDb2 || database == kTargetOracle)) ||
          database == kTargetHive))
        storage.partitioned = 0;
    // Placed last so that the indicator E wins over a flag found in the attribute text.
    if (typeIndicator == L"E")
        storage.partitioned = 0;

    // Called after the partitioned flag is final, because that flag is one of the conditions for
    // reading the columns.
    if (database == kTargetHive && !GetHiveColumnLists(storage))
        return false;

    if (database == kTargetOracle && type == 6) {
        const CString sql =
            ResolveMetaTablePlaceholders(
                L"SELECT vq_ZA_buffer_pool_ind FROM vq_ZAAA_tab WHERE vq_ZA_obj_key = " + std::to_wstring(key) + L" ",
                type, L"TABLE") +
            MetaStatementTerminator();
        bool found = false;
        if (!ReadOneIndicator(sql, L"Attempt to find buffer pool has failed!\n",
                              L"Attempt to read buffer pool has failed!\n", storage.bufferPool, found))
            return false;
    }
    // The field holds the one-letter code up to here and the label afterwards. The line runs for
    // every database, so tables whose code was not read get "(None)".
    storage.bufferPool = BufferPoolLabel(storage.bufferPool);

    if (database == kTargetSqlServer && storage.partitioned != 0) {
        const CString sql = ResolveMetaTablePlaceholders(
                                L"SELECT vq_ZA_part_function, vq_ZA_part_scheme FROM vq_ZAAA_tab WHERE "
                                L"vq_ZA_obj_key = " +
                                    std::to_wstring(key) + L" ",
                                type, L"TABLE") +
                            MetaStatementTerminator();
        MetaBoundColumns bound;
        bound.AddText(4000);
        bound.AddText(4000);
        bool first = true;
        const auto readRow = [&] {
            // Just the first row counts; without this test a later row would overwrite its values.
            if (!first)
                return;
            first = false;
            storage.partitionFunction = TrimText(bound.Text(0));
            storage.partitionScheme = TrimText(bound.Text(1));
        };
        if (RunMetaRead(sql, bound, {L"Attempt to find partitioning has failed!\n"},
                        {L"Attempt to read partitioning has failed!\n"}, readRow) != ReadOutcome::Done)
            return false;
    }
    // Comes after the last text is filled in, so that no field reaches the caller without passing
    // the check, and before loaded is set, so that a refused object does not count as loaded.
    if (!TakeStorageFields(storage))
        return false;
    storage.loaded = true;
    return true;
}

// Runs each text the target database uses through TakeTargetField. The first refusal ends the
// loop, so the error names one field even if others would be refused too.
bool CVqlMetaCom::TakeStorageFields(structVqlTableStorage& storage)
{
    const int database = storage.databaseType;
    const RdbmsType rdbms = static_cast<RdbmsType>(database);
    // Opens the error text; without a name the key identifies the object, as in "The object (key -
    // 42)".
    const CString subject = storage.objectName.empty()
                                ? L"The object (key - " + std::to_wstring(storage.objectKey) + L")"
                                : L"The object " + storage.objectName;
    // The value is a pointer into the caller's structure, so the check works on the stored text
    // itself and not on a copy.
    struct Taken {
        TargetField field;
        const wchar_t* label;
        CString* value;
        bool used;
    };
    const bool distributed = database == kTargetNetezza || database == kTargetGreenplum || database == kTargetPdw;
    // The order of the entries decides which refusal is reported first. Compression is listed
    // twice because SQL Server and Greenplum have separate field kinds for the same text, and the
    // used flag picks at most one. The last three entries apply to every database; the partition
    // texts are empty unless the SQL Server step filled them.
    const Taken taken[] = {
        {TargetField::DataBlockSize, L"its data block size (ft_data_block_size)", &storage.dataBlockSize,
         database == kTargetTeradata},
        {TargetField::PrimaryIndexName, L"the name of its primary index (ih_index_name)", &storage.indexName,
         database == kTargetTeradata || database == kTargetPdw},
        {TargetField::PrimaryIndexColumns, L"the columns of its primary index (ic_column)", &storage.indexColumns,
         database == kTargetTeradata || database == kTargetPdw},
        {TargetField::DistributionColumns, L"its distribution columns", &storage.distributionColumns, distributed},
        {TargetField::OrganizeColumns, L"its organizing columns", &storage.organizeColumns, database == kTargetNetezza},
        {TargetField::SqlServerDataCompression, L"its compression (datacompression= of ft_attributes)",
         &storage.dataCompression, database == kTargetSqlServer},
        {TargetField::GreenplumDataCompression, L"its compression (datacompression= of ft_attributes)",
         &storage.dataCompression, database == kTargetGreenplum},
        {TargetField::GreenplumOrientation, L"its orientation (orientation= of ft_attributes)", &storage.orientation,
         database == kTargetGreenplum},
        {TargetField::IndexBuildLog, L"its index build logging (IndexBuildLog= of ft_attributes)",
         &storage.indexBuildLog, database == kTargetDb2},
        {TargetField::IndexSpace, L"its index space (ft_indexspace)", &storage.indexSpace, database == kTargetDb2},
        {TargetField::PostFix, L"its post fix (ft_post_fix)", &storage.postFix, true},
        {TargetField::PartitionFunction, L"its partition function", &storage.partitionFunction, true},
        {TargetField::PartitionScheme, L"its partition scheme", &storage.partitionScheme, true},
    };
    for (const Taken& field : taken) {
        if (!field.used)
            continue;
        // An empty optional means the field was accepted; otherwise it holds the error text.
        std::optional<CString> refusal =
            TakeTargetField(field.field, rdbms, storage.objectName, subject, field.label, *field.value);
        if (!refusal)
            continue;
        // Besides being kept in lastError and logged, the refusal is noted under the object's key
        // before false goes back through GetTableStorage.
        lastError = *refusal;
        MetaAccessLogError(lastError);
        NoteRefusedForTargetName(storage.objectKey);
        return false;
    }
    return true;
}

// The type indicator is handed back separately because GetTableStorage needs it just for the
// partitioning decision.
bool CVqlMetaCom::ReadStorageRow(structVqlTableStorage& storage, CString& typeIndicator)
{
    const CString sql = StorageRowSql(storage.objectType, L"= " + std::to_wstring(storage.objectKey), false);
    MetaBoundColumns bound;
    AddStorageRowColumns(bound);
    // These positions count from zero in the select list of StorageRowSql; 0 to 5 are the six
    // numbers read by the loop below.
    const std::size_t postFix = 6;
    const std::size_t multiset = 7;
    const std::size_t fallback = 8;
    const std::size_t dataBlockSize = 9;
    const std::size_t attributes = 10;
    const std::size_t indexSpace = 11;
    const std::size_t typeInd = 12;
    const int database = storage.databaseType;
    bool first = true;
    const auto readRow = [&] {
        if (!first)
            return;
        first = false;
        // The order of the pointers must match the first six selected columns, as the loop pairs
        // them by index.
        int* const numbers[] = {&storage.initialKb,  &storage.nextKb,      &storage.minExtents,
                                &storage.maxExtents, &storage.pctIncrease, &storage.pctFree};
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            *numbers[i] = bound.Integer(i);
        // On DB2 and Teradata, -1 keeps "no percentage given" apart from a stored 0; the other
        // databases make no such distinction and get 0.
        if (bound.IsNull(5))
            storage.pctFree = database == kTargetDb2 || database == kTargetTeradata ? -1 : 0;
        // Oracle keeps the percentage free in the thousands of the increase.
        if (database == kTargetOracle && storage.pctIncrease > 1000) {
            // An increase of 10050 stands for 10 percent free and an increase of 50. The division
            // must come first, because the next line strips the thousands. The result replaces the
            // percentage read from its own column.
            storage.pctFree = storage.pctIncrease / 1000;
            storage.pctIncrease %= 1000;
        }
        storage.multiset = bound.Text(multiset) == L"Y";
        storage.fallback = bound.Text(fallback) == L"Y";
        storage.postFix = bound.Text(postFix);
        storage.dataBlockSize = bound.Text(dataBlockSize);
        storage.attributes = bound.Text(attributes);
        storage.indexSpace = bound.Text(indexSpace);
        typeIndicator = bound.Text(typeInd);
    };
    return RunMetaRead(sql, bound, {L"Attempt to find table storage properties has failed!\n"},
                       {L"Attempt to read table storage properties has failed!\n"}, readRow) == ReadOutcome::Done;
}

// Reports through found whether there was a row, which an empty indicator alone would not show.
// Without a row the indicator keeps the caller's value, so callers pass in an empty text.
bool CVqlMetaCom::ReadOneIndicator(const CString& sql, const CString& findMessage, const CString& readMessage,
                                   CString& indicator, bool& found)
{
    found = false;
    MetaBoundColumns bound;
    bound.AddText(1);
    const auto readRow = [&] {
        // Tested before found is set, which makes the first row win and later ones be ignored.
        if (!found)
            indicator = bound.Text(0);
        found = true;
    };
    return RunMetaRead(sql, bound, {findMessage}, {readMessage}, readRow) == ReadOutcome::Done;
}

// The names are gathered in a local text and handed over after a complete read, so a failed read
// leaves the caller's list as it was.
bool CVqlMetaCom::ReadColumnNameList(const CString& sql, const ReadCheck& execute, const ReadCheck& fetch,
                                     CString& list)
{
    CString names;
    MetaBoundColumns bound;
    bound.AddText(64);
    const auto readRow = [&] {
        const CString name = bound.Text(0);
        // Rows without a name are skipped so that they leave no empty entry in the list.
        if (name.empty())
            return;
        AppendListName(names, name);
        // Trimming after each name removes blanks trailing behind it before the next one is
        // appended.
        names = TrimRightText(std::move(names));
    };
    if (RunMetaRead(sql, bound, execute, fetch, readRow) != ReadOutcome::Done)
        return false;
    list = names;
    return true;
}

bool CVqlMetaCom::GetPdwClusteredIndex(int objectType, int objectKey, int& indexKey, int& hasIndex, CString& indexName,
                                       CString& indexKind, CString& indexColumns)
{
    // Zero doubles as the sign that no row was found; the test after the read depends on it.
    indexKey = 0;
    // The %VQCOALESCE% marks are replaced with the repository's own function. Sorting the active
    // flag in descending order puts 'Y' before 'N', which is what makes the first row the right
    // one to take.
    const CString sql = SqlFunctionPlaceholders(
        L"SELECT ih_index_key, ih_index_name, ih_index_type, %VQCOALESCE%(ih_active,'N'), ih_clustered_ind, "
        L"ih_index_options FROM " +
            MetaSchemaPrefix() + L"vq_index_header WHERE ih_obj_key =  " + std::to_wstring(objectKey) +
            L" AND %VQCOALESCE%(ih_clustered_ind,'N') = 'Y' ORDER BY %VQCOALESCE%(ih_active,'N') DESC" +
            MetaStatementTerminator(),
        -1);
    MetaBoundColumns bound;
    bound.AddInteger();
    bound.AddText(64);
    bound.AddText(1);
    bound.AddText(1);
    bound.AddText(1);
    bound.AddText(4000);
    bool first = true;
    const auto readRow = [&] {
        // Active indexes come first; the first one is the table's.
        if (!first)
            return;
        first = false;
        indexKey = bound.Integer(0);
        indexName = bound.Text(1);
        // An inactive index can still be the first row when there is no active one; its name and
        // columns are then returned with hasIndex at 0.
        hasIndex = bound.Text(3) == L"Y" ? 1 : 0;
        indexKind = L"Heap";
        // The options are lowered before the search, so "ColumnStore=TRUE" counts as well; a
        // clustered index without that option is a plain one.
        if (bound.Text(4) == L"Y")
            indexKind = ToAsciiLower(bound.Text(5)).find(L"columnstore=tr") != CString::npos
                            ? L"Clustered Columnstore Index"
                            : L"Clustered Index";
    };
    if (RunMetaRead(sql, bound, {L"Attempt to find index for Table Index has failed!\n"},
                    {L"Attempt to read index for Table Index has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    if (indexKey == 0) {
        // Without an index of its own a PDW table is a clustered columnstore
        // index, except a load table, which is a heap.
        indexColumns.clear();
        indexKind = L"Clustered Columnstore Index";
        // The kind text is the same for all types here, so hasIndex is what sets a load table
        // (type 8) apart.
        hasIndex = objectType == 8 ? 0 : 1;
        return true;
    }
    return ReadColumnNameList(IndexColumnsSql(indexKey),
                              {L"Attempt to find index columns for Table Index has failed!\n"},
                              {L"Attempt to read index columns for Table Index has failed!\n"}, indexColumns);
}

// An index header row takes precedence, even an inactive one; without one, the marks on the table
// and its columns are used. The default has a say in the result only in that second case.
bool CVqlMetaCom::GetTeradataPrimaryIndex(int objectType, int objectKey, int& indexKey, CString& indexName,
                                          int& hasIndex, int& uniqueIndex, CString& indexColumns,
                                          bool primaryIndexDefault)
{
    indexKey = 0;
    hasIndex = primaryIndexDefault ? 1 : 0;
    const CString sql = L"SELECT ih_index_key, ih_index_name, ih_unique, ih_active FROM " + MetaSchemaPrefix() +
                        L"vq_index_header WHERE ih_obj_key =  " + std::to_wstring(objectKey) +
                        L" AND ih_index_type = 'P'" + MetaStatementTerminator();
    MetaBoundColumns bound;
    bound.AddInteger();
    bound.AddText(64);
    bound.AddText(1);
    bound.AddText(1);
    bool first = true;
    const auto readRow = [&] {
        if (!first)
            return;
        first = false;
        indexKey = bound.Integer(0);
        indexName = bound.Text(1);
        uniqueIndex = bound.Text(2) == L"Y" ? 1 : 0;
        // This replaces the default: a row whose active flag is not 'Y' gives 0 even when
        // primaryIndexDefault is true.
        hasIndex = bound.Text(3) == L"Y" ? 1 : 0;
    };
    if (RunMetaRead(sql, bound, {L"Attempt to find index for PI has failed!\n"},
                    {L"Attempt to read index for PI has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    // A key other than zero means a header row was found, so the columns come from the index and
    // the table's own marks are not read.
    if (indexKey != 0)
        return ReadColumnNameList(IndexColumnsSql(indexKey), {L"Attempt to find index columns for PI has failed!\n"},
                                  {L"Attempt to read index columns for PI has failed!\n"}, indexColumns);

    // No index of its own: the table's unique setting and its marked columns.
    const CString uniqueSql = ResolveMetaTablePlaceholders(
                                  L"SELECT vq_ZA_primary_index_unique FROM   vq_ZAAA_tab "
                                  L"WHERE vq_ZA_obj_key = " +
                                      std::to_wstring(objectKey) + L" ",
                                  objectType, L"TABLE") +
                              MetaStatementTerminator();
    CString unique;
    bool found = false;
    if (!ReadOneIndicator(uniqueSql, L"Attempt to find PI unique setting has failed!\n",
                          L"Attempt to read PI unique setting has failed!\n", unique, found))
        return false;
    // No row leaves the text empty, which counts as not unique.
    uniqueIndex = unique == L"Y" ? 1 : 0;
    if (!ReadColumnNameList(PrimaryIndexColumnsSql(objectType, objectKey),
                            {L"Attempt to find PI Columns has failed!\n"},
                            {L"Attempt to read PI Columns has failed!\n"}, indexColumns))
        return false;
    // Marked columns are enough to count as an index. Without any, the default decides: true gives
    // 1 with an empty column list, false gives 0.
    hasIndex = !indexColumns.empty() || primaryIndexDefault ? 1 : 0;
    return true;
}

// Reads the distribution code first, because its display name decides whether there are
// distribution columns to look for.
bool CVqlMetaCom::GetDistribution(int databaseType, int objectType, int objectKey, CString& distributionType,
                                  CString& distributionColumns)
{
    // On these databases the primary-index-unique column holds the
    // distribution code.
    const CString sql = ResolveMetaTablePlaceholders(
                            L"SELECT vq_ZA_primary_index_unique FROM   vq_ZAAA_tab WHERE "
                            L"vq_ZA_obj_key = " +
                                std::to_wstring(objectKey) + L" ",
                            objectType, L"TABLE") +
                        MetaStatementTerminator();
    CString code;
    bool found = false;
    if (!ReadOneIndicator(sql, L"Attempt to find distribution type has failed!\n",
                          L"Attempt to read distribution type has failed!\n", code, found))
        return false;
    // A row with an empty code is still translated; without a row the type keeps the caller's
    // value, which GetTableStorage has cleared.
    if (found)
        distributionType = DistributionDisplayName(databaseType, objectType, code);
    CString columns;
    // The columns are read for a hash distribution alone, so this returns false when that read
    // fails and not when the type is a different one.
    if (EqualsIgnoreAsciiCase(distributionType, L"HASH") &&
        !ReadColumnNameList(PrimaryIndexColumnsSql(objectType, objectKey),
                            {L"Attempt to find distribution columns has failed!\n"},
                            {L"Attempt to read distribution columns has failed!\n"}, columns))
        return false;
    // For other distributions this empties the list, so marked columns do not show up as a
    // distribution key.
    distributionColumns = columns;
    return true;
}

// Works like PrimaryIndexColumnsSql, but on the marker vq_ZA_ind_1: null, blank and 'N' leave a
// column out, and the marker's order becomes the order of the list.
bool CVqlMetaCom::GetOrganizeOnColumns(int objectType, int objectKey, CString& organizeColumns)
{
    // The repository's type again, since the target is Netezza whenever GetTableStorage calls
    // this.
    const int rdbms = GetMetaRepositoryRdbmsType();
    CString sql = L"SELECT vq_ZA_col_name FROM vq_ZAAA_col WHERE vq_ZA_obj_key = " + std::to_wstring(objectKey) + L" ";
    if (rdbms == kTargetOracle) {
        sql += L"AND NVL(LTRIM(RTRIM(vq_ZA_ind_1)),'N') <> 'N' ";
    } else {
        sql += L"AND COALESCE(vq_ZA_ind_1,'N') <> 'N' ";
        sql += rdbms == kTargetTeradata ? L"AND COALESCE( TRIM ( BOTH FROM vq_ZA_ind_1),'N') <> '' "
                                        : L"AND COALESCE( LTRIM ( RTRIM ( vq_ZA_ind_1)),'N') <> '' ";
    }
    sql += L"ORDER BY vq_ZA_ind_1";
    sql = ResolveMetaTablePlaceholders(sql, objectType, L"COLUMN") + MetaStatementTerminator();
    return ReadColumnNameList(sql, {L"Attempt to find Ind_1 columns has failed!\n"},
                              {L"Attempt to read ind_1 columns has failed!\n"}, organizeColumns);
}

// Fills up to four lists from one pass over the columns; a failure to read the object or its
// columns fails the whole storage read.
bool CVqlMetaCom::GetHiveColumnLists(structVqlTableStorage& storage)
{
    // A table that is neither partitioned, clustered nor skewed needs none of the lists, which
    // saves both reads.
    if (storage.partitioned == 0 && storage.properties.clustered == 0 && storage.properties.skewed == 0)
        return true;
    structVqlObject object;
    object.objKey = storage.objectKey;
    structVqlObjectLookup lookup;
    lookup.basicOnly = true;
    int result = ObjectReadFailed;
    if (GetObject(result, object, lookup) != ObjectRead)
        return false;
    const auto columns = structVqlColumns::Create();
    columns->objKey = storage.objectKey;
    columns->objType = storage.objectType;
    if (!GetColumnInfo(object, *columns))
        return false;

    // Ordered by their number; equal numbers keep the column order.
    std::multimap<int, CString> cluster;
    std::multimap<int, CString> sort;
    std::multimap<int, CString> skew;
    // The column entries count from 1, so the loop runs up to and including count.
    for (int i = 1; i <= columns->count; ++i) {
        const structVqlColumn& column = columns->columns[static_cast<std::size_t>(i)];
        // Zero means the column does not take part. With the orders 2 for a and 1 for b, the map
        // yields b before a. A column can go into several of the maps.
        if (column.clusterOrder != 0)
            cluster.emplace(column.clusterOrder, column.colName);
        if (column.clusterSortOrder != 0)
            sort.emplace(column.clusterSortOrder, column.colName);
        if (column.skewOrder != 0)
            skew.emplace(column.skewOrder, column.colName);
        // Partition columns carry no number of their own, so they are appended at once and keep
        // the column order.
        if (column.partitionColumn)
            AppendListName(storage.partitionColumns, column.colName);
    }
    for (const auto& [order, name] : cluster)
        AppendListName(storage.clusterColumns, name);
    for (const auto& [order, name] : sort)
        AppendListName(storage.sortColumns, name);
    for (const auto& [order, name] : skew)
        AppendListName(storage.skewColumns, name);
    return true;
}

// Reads the storage rows of many objects of one type together and leaves them in the held reads,
// each under its object key.
bool CVqlMetaCom::HoldStorageRows(int objectType, const std::vector<int>& keys, HeldReads& into)
{
    MetaBoundColumns bound;
    const std::size_t keyColumn = AddStorageRowColumns(bound);
    // The key column is added behind the 13 storage columns, at the position held in keyColumn,
    // which fits the key's place at the end of the list statement.
    bound.AddInteger();
    // The first function builds the statement for a list of keys, the second the one for a single
    // key. The latter is the same text ReadStorageRow sends for that key, so a change to one
    // belongs in the other.
    return HoldReadsByKey(
        keys, bound, keyColumn,
        [objectType](const CString& list) { return StorageRowSql(objectType, L"IN (" + list + L")", true); },
        [objectType](int key) { return StorageRowSql(objectType, L"= " + std::to_wstring(key), false); },
        {L"Attempt to find table storage properties has failed!\n"},
        {L"Attempt to read table storage properties has failed!\n"}, into);
}

}  // namespace Orvalin
