#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "CommonLib/LoadTypeMappings.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"

namespace Orvalin {
namespace {

class ObjectTypes : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetMetaSessionGlobals();
        RegisterNamingDefaultsLookup(nullptr);
        RegisterNamingDefaultsSource(nullptr);
    }
};

TEST_F(ObjectTypes, ShortNames)
{
    const std::pair<const wchar_t*, int> rows[] = {
        {L"Procedure", 1},  {L"FactKpi", 2},   {L"Script", 3},       {L"Template", 4},   {L"Fact", 5},
        {L"Dim", 6},        {L"Stage", 7},     {L"Load", 8},         {L"Agg", 9},        {L"Index", 10},
        {L"Connect", 11},   {L"DimView", 12},  {L"Export", 13},      {L"Group", 14},     {L"Project", 14},
        {L"project", 14},   {L"Cube", 15},     {L"CubeVirtual", 16}, {L"Report", 17},    {L"View", 18},
        {L"File", 19},      {L"Join", 20},     {L"Retro", 21},       {L"RetroCopy", 22}, {L"OlapCube", 23},
        {L"OlapDim", 24},   {L"OlapRole", 25}, {L"Ods", 26},         {L"Normal", 27},    {L"Hub", 28},
        {L"Satellite", 29}, {L"Link", 30},     {L"Custom1", 31},     {L"CUSTOM2", 32},
    };
    for (const auto& [name, key] : rows)
        EXPECT_EQ(ParseObjectTypeShortName(std::wstring_view(name)), key) << name;
    EXPECT_EQ(ParseObjectTypeShortName(std::string_view("cubevirtual")), 16);
    for (const wchar_t* bad : {L"", L"Cubes", L"Fact Table", L" Fact"}) {
        try {
            ParseObjectTypeShortName(std::wstring_view(bad));
            ADD_FAILURE() << "parsed " << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Invalid ObjectType");
        }
    }
}

TEST_F(ObjectTypes, NameListAndDisplayNames)
{
    EXPECT_EQ(ObjectTypeName(34), L"34");
    EXPECT_EQ(ObjectTypeName(-1), L"-1");
    EXPECT_EQ(ObjectTypeName(0), L"0");
    // Keys 1 to 33 need the list a session start fills.
    EXPECT_THROW(ObjectTypeName(31), std::invalid_argument);

    InitialiseMetaSessionGlobals(4);
    EXPECT_EQ(GetMetaRepositoryRdbmsType(), 4);
    const std::vector<CString> names = GetObjectTypeNameList();
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], L"");
    EXPECT_EQ(names[1], L"Procedure");
    EXPECT_EQ(names[32], L"CUSTOM 2");
    EXPECT_EQ(names[33], L"");
    EXPECT_EQ(names[14], L"Group");
    EXPECT_EQ(ObjectTypeName(31), L"CUSTOM 1");
    EXPECT_EQ(ObjectTypeName(2), L"KPI Fact Table");
    EXPECT_EQ(ObjectTypeName(33), L"");
    // A custom name wins unless it is empty or "Unused".
    EXPECT_EQ(GetCustomObjectTypeNameList(), std::vector<CString>(34, L"Unused"));
    SetCustomObjectTypeName(31, L"Party");
    EXPECT_EQ(ObjectTypeName(31), L"Party");
    SetCustomObjectTypeName(31, L"");
    EXPECT_EQ(ObjectTypeName(31), L"CUSTOM 1");
    SetCustomObjectTypeName(34, L"Beyond");
    EXPECT_EQ(GetCustomObjectTypeNameList().size(), 34u);
    SetCustomObjectTypeName(31, L"Party");
    InitialiseMetaSessionGlobals(2);
    EXPECT_EQ(ObjectTypeName(31), L"CUSTOM 1") << "a session start forgets the custom names";

    EXPECT_EQ(ObjectTypeDisplayName(0), L"");
    EXPECT_EQ(ObjectTypeDisplayName(-1), L"");
    EXPECT_EQ(ObjectTypeDisplayName(27), L"EDW 3NF");
    EXPECT_THROW(ObjectTypeDisplayName(34), std::out_of_range);
    EXPECT_THROW(ObjectTypeDisplayName(-2), std::out_of_range);
    EXPECT_EQ(ObjectTypeFromDisplayName(L"olap cube"), 23);
    EXPECT_FALSE(ObjectTypeFromDisplayName(L"OlapCube"));
}

// The login and naming of the session; the terminator follows the RDBMS,
// and a snapshot puts back what a later session start replaced.
TEST_F(ObjectTypes, SessionValuesAndTheirSnapshot)
{
    const MetaSessionValues oracle{5, L"Meta", L"scott", L"pw", L"", L"scott.", L"scott", 1};
    InitialiseMetaSessionValues(oracle);
    EXPECT_EQ(GetMetaSessionValues(), oracle);
    EXPECT_EQ(GetMetaRepositoryRdbmsType(), 5);
    EXPECT_EQ(MetaStatementTerminator(), L"");
    EXPECT_EQ(MetaSchemaPrefix(), L"scott.");
    EXPECT_EQ(GetObjectTypeNameList().size(), 34u);

    const MetaSessionSnapshot before = CaptureMetaSession();
    const MetaSessionValues teradata{4, L"Td", L"dbc", L"pw2", L"DW", L"DW.", L"dbc", 0};
    InitialiseMetaSessionValues(teradata);
    EXPECT_EQ(MetaDsn(), L"Td");
    EXPECT_EQ(MetaUserName(), L"dbc");
    EXPECT_EQ(MetaPassword(), L"pw2");
    EXPECT_EQ(MetaDatabase(), L"DW");
    EXPECT_EQ(MetaVqUser(), L"dbc");
    EXPECT_EQ(MetaArchitecture(), 0);
    EXPECT_EQ(MetaStatementTerminator(), L";");
    RestoreMetaSession(before);
    EXPECT_EQ(GetMetaSessionValues(), oracle);
    EXPECT_EQ(MetaStatementTerminator(), L"");

    ResetMetaSessionGlobals();
    EXPECT_EQ(GetMetaSessionValues(), MetaSessionValues{});
}

TEST_F(ObjectTypes, RegisteredNamingDefaultsAnswerDisplayNames)
{
    struct Renamed : INamingDefaultsLookup {
        std::wstring DisplayName(int key) const override
        {
            if (key < 1 || key > 33)
                throw std::out_of_range("Invalid object type");
            return key == 5 ? L"Fact" : std::wstring(*DefaultObjectTypeDisplayName(key));
        }
        std::optional<int> KeyFromDisplayName(std::wstring_view name) const override
        {
            return name == L"Fact" ? std::optional<int>(5) : std::nullopt;
        }
    } renamed;
    RegisterNamingDefaultsLookup(&renamed);
    EXPECT_EQ(ObjectTypeDisplayName(5), L"Fact");
    EXPECT_EQ(ObjectTypeDisplayName(0), L"");
    EXPECT_EQ(ObjectTypeFromDisplayName(L"Fact"), 5);
    EXPECT_FALSE(ObjectTypeFromDisplayName(L"Fact Table"));

    // Without a registered look-up, the program's source gives it.
    static const Renamed* source = &renamed;
    RegisterNamingDefaultsLookup(nullptr);
    EXPECT_EQ(ObjectTypeDisplayName(5), L"Fact Table");
    RegisterNamingDefaultsSource([]() -> const INamingDefaultsLookup& { return *source; });
    EXPECT_EQ(ObjectTypeDisplayName(5), L"Fact");
    EXPECT_EQ(ObjectTypeFromDisplayName(L"Fact"), 5);
}

TEST_F(ObjectTypes, MetadataTableNames)
{
    struct Row {
        int key;
        const wchar_t *stem, *initials, *table, *tablePrefix, *columnTable, *columnPrefix;
    };
    const Row rows[] = {
        {2, L"fact", L"f", L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
        {5, L"fact", L"f", L"vq_fact_tab", L"ft", L"vq_fact_col", L"fc"},
        {6, L"dim", L"d", L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
        {12, L"dim", L"d", L"vq_dim_tab", L"dt", L"vq_dim_col", L"dc"},
        {7, L"stage", L"s", L"vq_stage_tab", L"st", L"vq_stage_col", L"sc"},
        {8, L"load", L"l", L"vq_load_tab", L"lt", L"vq_load_col", L"lc"},
        {9, L"agg", L"a", L"vq_agg_tab", L"at", L"vq_agg_col", L"ac"},
        {13, L"export", L"e", L"vq_export_tab", L"et", L"vq_export_col", L"ec"},
        {18, L"view", L"v", L"vq_view_tab", L"vt", L"vq_view_col", L"vc"},
        {20, L"join", L"j", L"vq_join_tab", L"jt", L"vq_join_col", L"jc"},
        {21, L"retro", L"r", L"vq_retro_tab", L"rt", L"vq_retro_col", L"rc"},
        {22, L"retro", L"r", L"vq_retro_tab", L"rt", L"vq_retro_col", L"rc"},
        {23, L"olap_mgp", L"om", L"vq_olap_mgp", L"om", L"vq_olap_mgp_mea", L"omm"},
        {24, L"olap_dim", L"od", L"vq_olap_dim", L"od", L"vq_olap_dim_att", L"oda"},
        {26, L"ods", L"o", L"vq_ods_tab", L"ot", L"vq_ods_col", L"oc"},
        {27, L"normal", L"n", L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
        {32, L"normal", L"n", L"vq_normal_tab", L"nt", L"vq_normal_col", L"nc"},
        {69, L"source_mapping", L"sm", L"vq_source_mapping_tab", L"smt", L"vq_source_mapping_col", L"smc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ObjectTypeTableStem(row.key), row.stem);
        EXPECT_EQ(ObjectTypeInitials(row.key), row.initials);
        EXPECT_EQ(MetaTableName(row.key), row.table);
        EXPECT_EQ(MetaTableColumnPrefix(row.key), row.tablePrefix);
        EXPECT_EQ(MetaColumnTableName(row.key), row.columnTable);
        EXPECT_EQ(MetaColumnPrefix(row.key), row.columnPrefix);
    }
    for (int key : {-1, 0, 1, 3, 4, 10, 11, 14, 15, 16, 17, 19, 25, 33, 34, 68, 70}) {
        SCOPED_TRACE(key);
        try {
            MetaTableName(key);
            ADD_FAILURE();
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Object type does not correspond to a table in the MetaData repository");
        }
        EXPECT_THROW(ObjectTypeInitials(key), std::logic_error);
        EXPECT_THROW(MetaColumnPrefix(key), std::logic_error);
    }
}

// Every key from -1 to 70 against the key sets of each predicate.
TEST_F(ObjectTypes, KeyPredicates)
{
    using Set = std::set<int>;
    auto range = [](int from, int to) {
        Set s;
        for (int k = from; k <= to; ++k)
            s.insert(k);
        return s;
    };
    auto join = [](std::initializer_list<Set> sets) {
        Set s;
        for (const auto& part : sets)
            s.insert(part.begin(), part.end());
        return s;
    };
    struct Row {
        const char* name;
        bool (*predicate)(int);
        Set keys;
    };
    const Row rows[] = {
        {"export", IsExportObjectType, {13}},
        {"load", IsLoadObjectType, {8}},
        {"stage/index", IsStageOrIndexObjectType, {7, 10}},
        {"view", IsViewObjectType, {12, 18}},
        {"table", IsTableObjectType, join({{2}, range(5, 9), range(20, 22), range(26, 32)})},
        {"table metadata", HasObjectTableMetadata, join({{2, 12, 13, 18}, range(5, 9), range(20, 22), range(26, 32)})},
        {"created in target", IsCreatedInTargetObjectType, join({{1, 2, 12, 18, 20, 22}, range(5, 10), range(26, 32)})},
        {"join flag", HasJoinFlagColumn, {5, 6, 7, 9, 18, 20, 21, 26, 27}},
        {"join flag of the lineage queries", ObjectTypeHasJoinFlag, {5, 6, 7, 9, 18, 20, 21, 26, 27}},
        {"fact/dim/model", IsFactDimensionOrModelObjectType, join({{5, 6}, range(27, 32)})},
    };
    for (const auto& row : rows)
        for (int key = -1; key <= 70; ++key)
            EXPECT_EQ(row.predicate(key), row.keys.count(key) == 1) << row.name << " " << key;

    for (int key = -1; key <= 70; ++key) {
        const bool tableMetadata = HasObjectTableMetadata(key);
        EXPECT_EQ(ObjectTypeStorageClass(key), tableMetadata || key == 69 ? 1 : key == 11 ? 2 : 0) << key;
    }
}

// Every indicator of every class: only the indicators a class knows are a use.
TEST(TemplateUsages, EachClassKnowsItsOwnIndicators)
{
    const std::wstring classOne = L"12345789";
    const std::wstring classTwo = L"346789";
    for (short storageClass = -1; storageClass <= 3; ++storageClass) {
        for (wchar_t code : std::wstring(L"0123456789aAxX ")) {
            const std::wstring* known = storageClass == 1 ? &classOne : storageClass == 2 ? &classTwo : nullptr;
            const bool use = known != nullptr && known->find(code) != std::wstring::npos;
            const TemplateUsage expected = use ? TemplateUsage{code, storageClass} : TemplateUsage{L'0', 0};
            EXPECT_EQ(MakeTemplateUsage(code, storageClass), expected) << storageClass << " " << int(code);
        }
    }
}

TEST_F(ObjectTypes, PredicatesByDatabaseType)
{
    EXPECT_EQ(std::vector<int>(GetKeyedTableObjectTypes().begin(), GetKeyedTableObjectTypes().end()),
              (std::vector<int>{5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32}));
    EXPECT_TRUE(IsKeyedTableObjectType(2, 5));
    EXPECT_FALSE(IsKeyedTableObjectType(9, 5));
    EXPECT_FALSE(IsKeyedTableObjectType(12, 5));
    EXPECT_FALSE(IsKeyedTableObjectType(2, 8));
    for (int rdbms : {2, 3, 4, 5, 9, 12}) {
        for (int key = -1; key <= 70; ++key) {
            const bool takes =
                rdbms != 9 && rdbms != 12 && ((key >= 5 && key <= 7) || key == 9 || (key >= 26 && key <= 32));
            EXPECT_EQ(ObjectTypeTakesSourceMappings(rdbms, key), takes) << rdbms << " " << key;
        }
    }

    for (int key = -1; key <= 70; ++key) {
        EXPECT_FALSE(SupportsUpdateRoutine(12, key));
        EXPECT_FALSE(SupportsCustomRoutine(12, key));
    }
    const std::set<int> routineKeys = {2, 5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32};
    for (int key = -1; key <= 70; ++key) {
        EXPECT_EQ(SupportsUpdateRoutine(2, key), routineKeys.count(key) == 1) << key;
        EXPECT_EQ(SupportsCustomRoutine(2, key), routineKeys.count(key) == 1 || key == 18) << key;
    }
    EXPECT_TRUE(SupportsUpdateRoutine(4, 18));
    EXPECT_FALSE(SupportsUpdateRoutine(2, 18));

    const std::set<int> commentedKeys = {2, 5, 6, 7, 8, 9, 12, 18, 21, 22, 26, 27, 28, 29, 30, 31, 32};
    for (int key = -1; key <= 70; ++key) {
        EXPECT_EQ(SupportsComments(2, key), commentedKeys.count(key) == 1) << key;
        EXPECT_EQ(SupportsComments(13, key), commentedKeys.count(key) == 1) << key;
        EXPECT_FALSE(SupportsComments(11, key)) << key;
        EXPECT_FALSE(SupportsComments(12, key)) << key;
    }
    EXPECT_TRUE(SupportsObjectComments(2, 21));
    EXPECT_FALSE(SupportsObjectComments(2, 20));
    EXPECT_FALSE(SupportsObjectComments(11, 5));
    EXPECT_FALSE(SupportsObjectComments(12, 5));
    SetMetaRepositoryRdbmsType(11);
    EXPECT_FALSE(SupportsObjectComments(0, 5));
    SetMetaRepositoryRdbmsType(5);
    EXPECT_TRUE(SupportsObjectComments(0, 5));

    EXPECT_TRUE(IsOracleFactOrLoadObjectType(2, 8));
    EXPECT_TRUE(IsOracleFactOrLoadObjectType(5, 3));
    EXPECT_FALSE(IsOracleFactOrLoadObjectType(4, 5));
    EXPECT_FALSE(IsOracleFactOrLoadObjectType(5, 6));

    SetMetaRepositoryRdbmsType(5);
    EXPECT_TRUE(IsExportOnSqlServerOrOracle(13));
    EXPECT_FALSE(IsExportOnSqlServerOrOracle(8));
    SetMetaRepositoryRdbmsType(4);
    EXPECT_FALSE(IsExportOnSqlServerOrOracle(13));

    for (int type = -1; type <= 14; ++type) {
        EXPECT_EQ(IsSqlServerDb2OrOracle(type), type == 2 || type == 3 || type == 5) << type;
        EXPECT_EQ(IsSequenceKeyDatabase(type), type == 5 || type == 6 || type == 7 || type == 10) << type;
    }
    SetMetaRepositoryRdbmsType(3);
    EXPECT_TRUE(IsSqlServerDb2OrOracle(0));
    EXPECT_FALSE(IsSequenceKeyDatabase(0));
}

TEST_F(ObjectTypes, SubTypeCodes)
{
    struct Row {
        int databaseType, key;
        const wchar_t* codes;
    };
    const Row rows[] = {
        {4, 6, L"DCPRHTW"}, {3, 5, L"DRW"},     {2, 14, L""},     {2, 5, L"DRWE"}, {5, 5, L"DRWE"},
        {4, 5, L"D"},       {8, 5, L"D"},       {4, 9, L"DFJSW"}, {2, 9, L"ASW"},  {4, 18, L"VWUF"},
        {2, 18, L"VWU"},    {13, 12, L"VFOWU"}, {2, 22, L"DCW"},  {2, 31, L"DH"},  {2, 27, L"NH"},
        {2, 30, L"D"},      {2, 29, L"H"},      {2, 20, L"J"},    {2, 7, L"SDW"},  {2, 8, L""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ObjectSubTypeCodes(row.databaseType, row.key), row.codes) << row.databaseType << " " << row.key;
    SetMetaRepositoryRdbmsType(4);
    EXPECT_EQ(ObjectSubTypeCodes(0, 6), L"DCPRHTW");
}

// ----------------------------------------------------------- Load-type mappings

TEST(LoadTypeMappings, TableShapeAndLookUps)
{
    const std::map<int, std::size_t> sizes = {{2, 23}, {3, 23}, {4, 26},  {5, 24},  {6, 20},  {7, 22},
                                              {8, 21}, {9, 13}, {10, 13}, {11, 19}, {12, 13}, {13, 17}};
    for (int type = -1; type <= 14; ++type) {
        const auto entries = LoadTypeMappingsOf(static_cast<RdbmsType>(type));
        const auto expected = sizes.count(type) ? sizes.at(type) : 0u;
        ASSERT_EQ(entries.size(), expected) << type;
        if (!expected)
            continue;
        // Every list ends with the external load type offered by default for 1 to 5 and 7.
        const int tail[] = {1, 2, 3, 4, 5, 7};
        for (int k = 0; k < 6; ++k) {
            const auto& entry = entries[entries.size() - 6 + k];
            EXPECT_EQ(static_cast<int>(entry.connectionType), tail[k]);
            EXPECT_EQ(entry.loadType, LoadType::External);
            EXPECT_EQ(entry.isDefault, 1);
        }
        for (const auto& entry : entries) {
            const bool sqoopOverSource =
                entry.loadType == LoadType::Sqoop && type != 8 &&
                (entry.connectionType == ConnectionType::Database || entry.connectionType == ConnectionType::Odbc);
            EXPECT_EQ(entry.secondField, sqoopOverSource ? 8 : -1) << type;
        }
    }
    using C = ConnectionType;
    using L = LoadType;
    EXPECT_EQ(FindLoadTypeMappingValue(RdbmsType::SqlServer, C::Odbc, L::Sqoop), 8);
    EXPECT_EQ(FindLoadTypeMappingValue(RdbmsType::Hive, C::Odbc, L::Sqoop), -1);
    EXPECT_EQ(FindLoadTypeMappingDefault(RdbmsType::Teradata, C::Odbc, L::TptScript), 0);
    EXPECT_EQ(FindLoadTypeMappingDefault(RdbmsType::Teradata, C::Database, L::HostScript), 1);
    EXPECT_FALSE(FindLoadTypeMappingValue(RdbmsType::SqlServer, C::Odbc, L::Tpt));
    EXPECT_FALSE(FindLoadTypeMappingDefault(RdbmsType::Local, C::Database, L::External));
    EXPECT_EQ(FindLoadTypeMappingValue(RdbmsType::Pdw, C::UnixLinux, L::NativeSsh), -1);
}

// The table cell by cell, as (target, connection) cells of load types: "*"
// always available, "/8" mapping code 8; columns are the connection types
// 1, 2, 3, 4, 5 and 7.
TEST(LoadTypeMappings, EveryCellOfTheTable)
{
    const std::map<int, std::array<const char*, 6>> grid = {
        {2, {"0* 1 4 14/8 15*", "0* 2 3 4 14/8 15*", "0* 11*", "0* 4 7 8* 9", "0*", "0* 11* 12 14"}},
        {3, {"0* 1 4 14/8 15*", "0* 2 3 4 14/8 15*", "0* 10 11*", "0* 4 8* 9", "0*", "0* 11* 12 14"}},
        {4, {"0* 1 4 14/8 15*", "0* 2 3 4 5 6 14/8 15*", "0* 10 11*", "0* 4 7 8* 9", "0*", "0* 11* 12 14"}},
        {5, {"0* 1 4 14/8 15*", "0* 2 3 4 14/8 15*", "0* 10 11*", "0* 4 7 8* 9", "0*", "0* 11* 12 14"}},
        {6, {"0* 1 4 14/8 15*", "0* 2 3 4 14/8 15*", "0* 11*", "0* 4 8*", "0*", "0* 11* 14"}},
        {7, {"0* 1 4 14/8 15*", "0* 2 4 14/8 15*", "0* 10 11*", "0* 4 7 8* 9", "0*", "0* 11* 14"}},
        {8, {"0* 1 2 4 14 15*", "0* 2 4 14 15*", "0* 10 11*", "0* 4 8*", "0*", "0* 10 11*"}},
        {9, {"0* 1 4 14/8", "0* 4 14/8", "0*", "0* 4", "0*", "0* 14"}},
        {10, {"0* 1 4 14/8", "0* 4 14/8", "0*", "0* 4", "0*", "0* 14"}},
        {11, {"0* 1 14/8 15*", "0* 2 14/8 15*", "0* 11* 12", "0* 7 8* 9", "0*", "0* 11* 14"}},
        {12, {"0* 1 4 14/8", "0* 4 14/8", "0*", "0* 4", "0*", "0* 14"}},
        {13, {"0* 1 2 14/8 15*", "0* 2 14/8 15*", "0* 11*", "0* 8*", "0*", "0* 11* 14"}},
    };
    const int connections[] = {1, 2, 3, 4, 5, 7};
    using Entry = std::tuple<int, int, int, bool>;  // connection, load, code, always
    std::size_t total = 0;
    for (const auto& [target, cells] : grid) {
        std::set<Entry> expected;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            std::istringstream words(cells[c]);
            std::string word;
            while (words >> word) {
                const bool always = word.find('*') != std::string::npos;
                const int code = word.find("/8") != std::string::npos ? 8 : -1;
                expected.emplace(connections[c], std::stoi(word), code, always);
            }
        }
        std::set<Entry> actual;
        for (const auto& entry : LoadTypeMappingsOf(static_cast<RdbmsType>(target)))
            actual.emplace(static_cast<int>(entry.connectionType), static_cast<int>(entry.loadType), entry.secondField,
                           entry.isDefault != 0);
        EXPECT_EQ(actual, expected) << target;
        total += LoadTypeMappingsOf(static_cast<RdbmsType>(target)).size();
    }
    EXPECT_EQ(total, 234u);

    using C = ConnectionType;
    using L = LoadType;
    using R = RdbmsType;
    EXPECT_EQ(GetLoadTypeMappingCode(R::SqlServer, C::Database, L::Sqoop), 8);
    EXPECT_EQ(GetLoadTypeMappingCode(R::Hive, C::Database, L::Sqoop), -1);
    for (int target = 2; target <= 13; ++target) {
        const bool teradata = target == 4;
        EXPECT_EQ(HasLoadType(static_cast<R>(target), C::Odbc, L::Tpt), teradata) << target;
        EXPECT_EQ(HasLoadType(static_cast<R>(target), C::Odbc, L::TptScript), teradata) << target;
    }
    EXPECT_EQ(IsLoadTypeAlwaysAvailable(R::Oracle, C::Hadoop, L::External), true);
    EXPECT_EQ(IsLoadTypeAlwaysAvailable(R::Oracle, C::Hadoop, L::NativeSsh), false);
    EXPECT_FALSE(HasConnectionType(R::Other, C::Database));
    EXPECT_TRUE(HasConnectionType(R::Custom, C::Hadoop));
    EXPECT_FALSE(HasConnectionType(R::SqlServer, C::AnalysisServer2000));
    EXPECT_FALSE(HasLoadType(R::Other, C::Database, L::External));
    EXPECT_FALSE(GetLoadTypeMappingCode(R::Other, C::Database, L::External));
    EXPECT_FALSE(IsLoadTypeAlwaysAvailable(R::Other, C::Database, L::External));
    EXPECT_FALSE(HasLoadType(R::SqlServer, C::UnixLinux, L::UnixFile));
    EXPECT_TRUE(HasLoadType(R::Db2, C::UnixLinux, L::UnixFile));
}

// Rows as the repository table of disabled mappings would return them.
class DisabledRows : public Dao::IDisabledLoadTypeMappingsSource {
public:
    explicit DisabledRows(std::vector<Dao::DisabledLoadTypeMappingRow> rows) : m_rows(std::move(rows)) {}
    std::unique_ptr<Dao::IDisabledLoadTypeMappingsRowSet> List(const Dao::IStatementArguments* arguments) override
    {
        lastArguments = arguments;
        struct RowSet : Dao::IDisabledLoadTypeMappingsRowSet {
            const std::vector<Dao::DisabledLoadTypeMappingRow>* rows;
            std::size_t next = 0;
            bool Next(Dao::DisabledLoadTypeMappingRow& row) override
            {
                if (next == rows->size())
                    return false;
                row = (*rows)[next++];
                return true;
            }
        };
        auto set = std::make_unique<RowSet>();
        set->rows = &m_rows;
        return set;
    }
    const Dao::IStatementArguments* lastArguments = nullptr;

private:
    std::vector<Dao::DisabledLoadTypeMappingRow> m_rows;
};

TEST(LoadTypeMappings, ListMarksDisabledEntries)
{
    DisabledRows disabled({{2, 2, 8, 14}, {4, 2, -1, 5}, {4, 2, 8, 5}, {99, 1, -1, 0}});
    const Dao::IStatementArguments arguments;
    const auto records = ListLoadTypeMappings(disabled, &arguments);
    EXPECT_EQ(disabled.lastArguments, &arguments);
    ASSERT_EQ(records.size(), 23u + 23 + 26 + 24 + 20 + 22 + 21 + 13 + 13 + 19 + 13 + 17);
    EXPECT_EQ(records.front().targetType, RdbmsType::SqlServer);
    EXPECT_EQ(records.back().targetType, RdbmsType::Custom);
    EXPECT_EQ(records.back().connectionType, ConnectionType::Hadoop);
    int disabledCount = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (i > 0) {
            EXPECT_LE(static_cast<int>(records[i - 1].targetType), static_cast<int>(r.targetType));
        }
        if (!r.enabled) {
            ++disabledCount;
            const bool expected = (r.targetType == RdbmsType::SqlServer && r.connectionType == ConnectionType::Odbc &&
                                   r.loadType == LoadType::Sqoop && r.secondField == 8) ||
                                  (r.targetType == RdbmsType::Teradata && r.connectionType == ConnectionType::Odbc &&
                                   r.loadType == LoadType::Tpt);
            EXPECT_TRUE(expected) << i;
        }
        EXPECT_EQ(r.isDefault, FindLoadTypeMappingDefault(r.targetType, r.connectionType, r.loadType) == 1);
    }
    // The second field must match as well: (4, 2, 8, 5) names no entry.
    EXPECT_EQ(disabledCount, 2);

    DisabledRows none({});
    for (const auto& r : ListLoadTypeMappings(none))
        EXPECT_TRUE(r.enabled);
}

}  // namespace
}  // namespace Orvalin
