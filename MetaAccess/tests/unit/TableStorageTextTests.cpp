// The texts a table's storage and a column's character set are coded in:
// the options of a table's attribute text and the character set of a
// column's, and the starting values of the storage records.
#include <gtest/gtest.h>

#include "MetaAccess/SpineDiagramDataAccess.h"
#include "MetaAccess/VqlTableStorage.h"

namespace Orvalin {
namespace {

TEST(TableStorageText, AttributeTextOptions)
{
    struct Case {
        const wchar_t* attributes;
        int vardecimal, volatileTable, appendOnly, compressed;
        const wchar_t* indexBuildLog;
        const wchar_t* dataCompression;
        const wchar_t* orientation;
        int compressionLevel;
        const wchar_t* sequenceOption;
        int partitioned;
    };
    const Case cases[] = {
        {L"", 0, 0, 0, 0, L"", L"", L"", 0, L"", 0},
        {L"compress=TRUE;datacompression=ZLIB;compressionlevel=5;", 0, 0, 0, 1, L"", L"ZLIB", L"", 5, L"", 0},
        {L"compress=TRUE;datacompression=zlib;compressionlevel=9;", 0, 0, 0, 1, L"", L"zlib", L"", 9, L"", 0},
        {L"compress=TRUE;datacompression=QUICKLZ;compressionlevel=5;", 0, 0, 0, 1, L"", L"QUICKLZ", L"", 0, L"", 0},
        {L"compressionlevel=5;datacompression=ZLIB;", 0, 0, 0, 0, L"", L"ZLIB", L"", 5, L"", 0},
        {L"vardecimal=true;", 0, 0, 0, 0, L"", L"", L"", 0, L"", 0},
        {L"vardecimal=TRUE;Volatile=TR;Append=TRUE;compress=FALSE;", 1, 1, 1, 0, L"", L"", L"", 0, L"", 0},
        {L"Append=;", 0, 0, 0, 0, L"", L"", L"", 0, L"", 0},
        {L"IndexBuildLog=0004;Null;orientation=column;", 0, 0, 0, 0, L"Null", L"", L"column", 0, L"", 0},
        {L"IndexBuildLog=0000;;SeqOption=05;CYCLE;IsPartitioned;", 0, 0, 0, 0, L"", L"", L"", 0, L"CYCLE", 1},
        {L"SeqOption=09;CACHE", 0, 0, 0, 0, L"", L"", L"", 0, L"CACHE", 0},
        {L"ispartitioned;IsPartitioned", 0, 0, 0, 0, L"", L"", L"", 0, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attributes " << std::wstring(c.attributes));
        structVqlTableStorage storage;
        // Every option is decoded anew.
        storage.vardecimal = storage.volatileTable = storage.appendOnly = storage.compressed = 7;
        storage.compressionLevel = storage.partitioned = 7;
        storage.indexBuildLog = storage.dataCompression = storage.orientation = storage.sequenceOption = L"old";
        storage.attributes = c.attributes;
        ParseTableAttributes(storage);
        EXPECT_EQ(storage.vardecimal, c.vardecimal);
        EXPECT_EQ(storage.volatileTable, c.volatileTable);
        EXPECT_EQ(storage.appendOnly, c.appendOnly);
        EXPECT_EQ(storage.compressed, c.compressed);
        EXPECT_EQ(storage.indexBuildLog, c.indexBuildLog);
        EXPECT_EQ(storage.dataCompression, c.dataCompression);
        EXPECT_EQ(storage.orientation, c.orientation);
        EXPECT_EQ(storage.compressionLevel, c.compressionLevel);
        EXPECT_EQ(storage.sequenceOption, c.sequenceOption);
        EXPECT_EQ(storage.partitioned, c.partitioned);
    }
}

TEST(TableStorageText, CharacterSetOfAColumn)
{
    const struct {
        const wchar_t* attributes;
        const wchar_t* characterSet;
    } cases[] = {
        {L"CSET=0005;LATIN;", L"LATIN"},
        {L"VqClust~=2;CSET=0007;UNICODE;VqSkew~=1;", L"UNICODE"},
        {L"CSET=0007; LATIN ;", L"LATIN"},
        {L"CSET=0000;", L""},
        {L"CSET=0009;KANJI;", L"KANJI;"},
        {L"CSET=;", L""},
        {L"", L""},
        {L"cset=0005;LATIN;", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractCharacterSet(c.attributes), c.characterSet) << std::wstring(c.attributes);
}

TEST(TableStorageText, NewRecordsAreEmptyAndNative)
{
    const structVqlTableStorage storage;
    EXPECT_FALSE(storage.loaded);
    EXPECT_EQ(storage, structVqlTableStorage{});
    EXPECT_EQ(storage.pctFree, 0);
    EXPECT_TRUE(storage.bufferPool.empty() && storage.indexColumns.empty() && storage.skewColumns.empty());
    const structTableExtendedStorage& properties = storage.properties;
    EXPECT_EQ(properties.native, 1);
    EXPECT_EQ(properties.external + properties.clustered + properties.skewed + properties.bucketCount, 0);
    EXPECT_TRUE(properties.tableProperties.empty());
}

}  // namespace
}  // namespace Orvalin
