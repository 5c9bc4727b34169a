#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/LoginMode.h"
#include "CommonLib/MetaSession.h"

namespace Orvalin {
namespace {

namespace po = boost::program_options;

template <class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Architecture, TextsParseExactlyAndBadValuesRaise)
{
    EXPECT_EQ(ArchitectureToString(Architecture::Bits32), L"32");
    EXPECT_EQ(ArchitectureToStringUtf8(Architecture::Bits64), "64");
    EXPECT_EQ(ParseArchitecture(L"32"), Architecture::Bits32);
    EXPECT_EQ(ParseArchitecture(std::string_view("64")), Architecture::Bits64);
    for (const wchar_t* bad : {L" 64", L"064", L"x64", L"", L"64 "}) {
        EXPECT_FALSE(TryParseArchitecture(std::wstring_view(bad))) << bad;
        EXPECT_THROW(ParseArchitecture(std::wstring_view(bad)), std::out_of_range);
    }
    EXPECT_EQ(ErrorOf([] { ArchitectureToString(static_cast<Architecture>(2)); }), "Invalid architecture enum");
    EXPECT_EQ(ErrorOf([] { ParseArchitecture(L"x64"); }), "Invalid architecture string");
    // The narrow form rejects text that is not UTF-8 with the conversion error.
    EXPECT_THROW(TryParseArchitecture(std::string_view("\xFF")), std::range_error);
}

po::variables_map ParseArch(const std::vector<std::string>& args)
{
    po::options_description options;
    options.add_options()("meta-dsn-arch", po::value<ArchitectureValue>());
    po::variables_map map;
    po::store(po::command_line_parser(args).options(options).run(), map);
    return map;
}

TEST(Architecture, OptionValidator)
{
    EXPECT_EQ(ParseArch({"--meta-dsn-arch", "64"})["meta-dsn-arch"].as<ArchitectureValue>().value,
              Architecture::Bits64);
    EXPECT_EQ(ParseArch({"--meta-dsn-arch=32"})["meta-dsn-arch"].as<ArchitectureValue>().value, Architecture::Bits32);
    EXPECT_THROW(ParseArch({"--meta-dsn-arch", "x64"}), po::invalid_option_value);
    EXPECT_THROW(ParseArch({"--meta-dsn-arch=32", "--meta-dsn-arch=64"}), po::multiple_occurrences);
    EXPECT_THROW(ParseArch({"--meta-dsn-arch"}), po::error);
}

TEST(RdbmsType, RepositoryTargetAndDisplayTexts)
{
    struct Row {
        int value;
        const wchar_t* target;      // nullptr: none
        const wchar_t* repository;  // nullptr: not a repository type
        const wchar_t* display;
    };
    const Row rows[] = {
        {-1, L"None", nullptr, L"Unknown"},
        {0, L"(local)", L"(local)", L"(local)"},
        {1, L"Other", nullptr, L"Other"},
        {2, L"SQL Server", L"SQL Server", L"SQL Server"},
        {3, L"DB2", L"DB2", L"DB2"},
        {4, L"Teradata", L"Teradata", L"Teradata"},
        {5, L"Oracle", L"Oracle", L"Oracle"},
        {6, L"Netezza", nullptr, L"Netezza"},
        {7, L"Greenplum", nullptr, L"Greenplum"},
        {8, L"Hive", nullptr, L"Hive"},
        {9, L"Multidimensional", nullptr, L"Multidimensional"},
        {10, L"ParAccel", nullptr, L"ParAccel"},
        {11, L"PDW", nullptr, L"PDW"},
        {12, L"Tabular", nullptr, L"Tabular"},
        {13, L"Custom", nullptr, L"Custom*"},
        {14, nullptr, nullptr, L"Unknown"},
        {-2, nullptr, nullptr, L"Unknown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const auto type = static_cast<RdbmsType>(row.value);
        EXPECT_EQ(TargetTypeDisplayName(row.value), row.display);
        if (row.target) {
            EXPECT_EQ(TargetTypeToString(type), std::wstring(row.target));
            EXPECT_EQ(ParseTargetType(std::wstring_view(row.target)), type);
        } else {
            EXPECT_FALSE(TargetTypeToString(type));
            EXPECT_FALSE(TargetTypeToStringUtf8(type));
        }
        if (row.repository) {
            EXPECT_EQ(RepositoryTypeFromInt(row.value), type);
            EXPECT_EQ(RepositoryTypeToString(type), row.repository);
        } else {
            EXPECT_FALSE(RepositoryTypeFromInt(row.value));
            EXPECT_EQ(ErrorOf([&] { RepositoryTypeToString(type); }), "Invalid metadata repository enum");
        }
    }
    EXPECT_EQ(ParseTargetType(std::string_view("custom")), RdbmsType::Custom);
    EXPECT_EQ(ParseTargetType(L"sql server"), RdbmsType::SqlServer);
    EXPECT_FALSE(ParseTargetType(L"SQL Server "));
    EXPECT_EQ(RepositoryTypeToStringUtf8(RdbmsType::Db2), "DB2");
}

TEST(ConnectionType, TextsCodesAndDisplayNames)
{
    struct Row {
        int value;
        const wchar_t* text;
        const wchar_t* display;
        wchar_t code;
    };
    const Row rows[] = {
        {0, L"None", L"", L'\0'},
        {1, L"Database", L"Database", L'D'},
        {2, L"ODBC", L"ODBC", L'O'},
        {3, L"UNIX/Linux", L"UNIX/Linux", L'U'},
        {4, L"Windows", L"Windows", L'W'},
        {5, L"Microsoft Analysis Server 2005+", L"Microsoft Analysis Server 2005+", L'M'},
        {6, L"Analysis Server 2000", L"Analysis Server 2000", L'A'},
        {7, L"Hadoop\u00AE", L"Hadoop\u00AE", L'H'},
        {8, L"ConfigConnection", L"Configured Source Connection", L'Z'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const auto type = static_cast<ConnectionType>(row.value);
        EXPECT_EQ(ConnectionTypeToString(type), std::wstring(row.text));
        EXPECT_EQ(ParseConnectionType(std::wstring_view(row.text)), type);
        EXPECT_EQ(ConnectionTypeDisplayName(row.value), row.display);
        EXPECT_EQ(ConnectionTypeCode(type), row.code);
        EXPECT_EQ(ConnectionTypeFromCode(row.code), type);
        EXPECT_EQ(ConnectionTypeCodeText(row.value), row.code ? std::wstring(1, row.code) : std::wstring());
        if (row.value > 0) {
            EXPECT_EQ(ConnectionTypeFromCodeText(std::wstring(1, row.code) + L"xyz"), row.value);
            EXPECT_EQ(ConnectionTypeDisplayNameFromCode(std::wstring(1, row.code)), row.display);
        }
    }
    for (int outside : {-1, 9}) {
        EXPECT_FALSE(ConnectionTypeToString(static_cast<ConnectionType>(outside)));
        EXPECT_FALSE(ConnectionTypeCode(static_cast<ConnectionType>(outside)));
        EXPECT_EQ(ConnectionTypeDisplayName(outside), L"");
        EXPECT_EQ(ConnectionTypeCodeText(outside), L"");
    }
    EXPECT_EQ(ParseConnectionType(std::string_view("hadoop\xC2\xAE")), ConnectionType::Hadoop);
    EXPECT_EQ(ParseConnectionType(L"unix/LINUX"), ConnectionType::UnixLinux);
    EXPECT_FALSE(ConnectionTypeFromCode(L'd'));
    EXPECT_EQ(ConnectionTypeFromCodeText(L"database"), 0);
    EXPECT_EQ(ConnectionTypeFromCodeText(L""), 0);
    EXPECT_EQ(ConfiguredSourceConnectionText, L"Configured Source Connection");
}

TEST(LoadType, KeysDisplayNamesAndErrors)
{
    struct Row {
        int value;
        const char* key;
        const wchar_t* display;  // nullptr: none
    };
    const Row rows[] = {
        {0, "External", L"Externally loaded"},
        {1, "DbLink", L"Database link load"},
        {2, "Odbc", L"ODBC load"},
        {3, "NativeOdbc", L"Native ODBC"},
        {4, "Ssis", L"Integration Services load"},
        {5, "Tpt", L"TPT load"},
        {6, "TptScript", L"TPT Script load"},
        {7, "WinFile", L"File load"},
        {8, "WinFileScript", L"Script based load"},
        {9, "WinFileXml", L"XML file load"},
        {10, "UnixFile", L"File load"},
        {11, "UnixFileScript", L"Script based load"},
        {12, "NativeSsh", L"Native SSH"},
        {13, "", nullptr},
        {14, "Sqoop", L"Apache Sqoop load"},
        {15, "HostScript", L"Script based load"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const auto type = static_cast<LoadType>(row.value);
        EXPECT_EQ(LoadTypeKey(type), row.key);
        if (row.display) {
            EXPECT_EQ(LoadTypeToString(type), std::wstring(row.display));
            EXPECT_EQ(LoadTypeDisplayName(row.value), row.display);
            EXPECT_EQ(TryParseLoadTypeKey(row.key), type);
        } else {
            EXPECT_FALSE(LoadTypeToString(type));
            EXPECT_EQ(LoadTypeDisplayName(row.value), L"Unknown Load Type");
        }
    }
    EXPECT_FALSE(TryParseLoadTypeKey(""));
    EXPECT_EQ(TryParseLoadTypeKey("winfilexml"), LoadType::WinFileXml);
    EXPECT_FALSE(TryParseLoadTypeKey("WinFile "));
    EXPECT_EQ(ErrorOf([] { LoadTypeKey(static_cast<LoadType>(16)); }), "invalid enum value");
    EXPECT_THROW(LoadTypeKey(static_cast<LoadType>(-1)), std::runtime_error);
    EXPECT_FALSE(LoadTypeToString(static_cast<LoadType>(16)));
    EXPECT_EQ(LoadTypeDisplayName(16), L"Unknown Load Type");
}

TEST(ProcedureType, NamesCodesAndErrors)
{
    struct Row {
        int value;
        const char* name;
        wchar_t code;
    };
    const Row rows[] = {{0, "Block", L'B'},
                        {1, "Teradata BTEQ", L'T'},
                        {2, "Function", L'F'},
                        {3, "Macro", L'M'},
                        {4, "Procedure", L'P'}};
    for (const auto& row : rows) {
        const auto type = static_cast<ProcedureType>(row.value);
        EXPECT_EQ(ProcedureTypeToStringUtf8(type), row.name);
        EXPECT_EQ(ProcedureTypeToString(type), std::wstring(row.name, row.name + strlen(row.name)));
        EXPECT_EQ(ProcedureTypeCode(type), row.code);
        EXPECT_EQ(ProcedureTypeFromCode(row.code), type);
        EXPECT_EQ(ParseProcedureType(std::string_view(row.name)), type);
    }
    EXPECT_EQ(ParseProcedureType(L"teradata bteq"), ProcedureType::TeradataBteq);
    EXPECT_FALSE(ProcedureTypeFromCode(L'b'));
    EXPECT_FALSE(ParseProcedureType(L"Proc"));
    EXPECT_EQ(ErrorOf([] { ProcedureTypeToString(static_cast<ProcedureType>(5)); }), "invalid procedure type");
    EXPECT_EQ(ErrorOf([] { ProcedureTypeCode(static_cast<ProcedureType>(-1)); }), "invalid procedure type");
    EXPECT_TRUE(IsCompiledProcedureTypeCode(L""));
    EXPECT_TRUE(IsCompiledProcedureTypeCode(L"P"));
    EXPECT_TRUE(IsCompiledProcedureTypeCode(L"b"));
    EXPECT_FALSE(IsCompiledProcedureTypeCode(L"B"));
    EXPECT_FALSE(IsCompiledProcedureTypeCode(L"Tx"));
}

TEST(OperationType, TextsParsingAndConstruction)
{
    const std::pair<int, const wchar_t*> rows[] = {
        {48, L"Unknown"},
        {65585, L"UpdateRoutine"},
        {65586, L"CustomRoutine"},
        {65587, L"CreateDDL"},
        {65588, L"LoadScript"},
        {65589, L"ExportScript"},
        {65591, L"IndexCreateDDL"},
        {65592, L"IndexDropDDL"},
        {65593, L"TableAlterDDL"},
        {131123, L"DefaultTableCreateDDLTemplate"},
        {131124, L"DefaultLoadScriptTemplate"},
        {131126, L"DefaultViewCreateDDLTemplate"},
        {131127, L"DefaultIndexCreateDDLTemplate"},
        {131128, L"DefaultIndexDropDDLTemplate"},
        {131129, L"DefaultTableAlterDDLTemplate"},
    };
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(OperationTypeToString(static_cast<OperationType>(value)), text);
        EXPECT_EQ(static_cast<int>(ParseOperationType(std::wstring_view(text))), value);
        if (value != 48) {
            EXPECT_EQ(static_cast<int>(MakeOperationType(static_cast<wchar_t>(value & 0xFFFF), value >> 16)), value);
        }
    }
    EXPECT_EQ(ParseOperationType(std::string_view("createddl")), OperationType::CreateDDL);
    EXPECT_EQ(ErrorOf([] { OperationTypeToString(static_cast<OperationType>(65590)); }), "Invalid OperationType enum");
    EXPECT_EQ(ErrorOf([] { ParseOperationType(L"Create DDL"); }), "Invalid OperationType enum");
    EXPECT_EQ(MakeOperationType(L'0', 0), OperationType::Unknown);
    for (auto [code, category] : {std::pair{L'6', 1}, {L'5', 2}, {L'1', 0}, {L'0', 1}, {L'3', 3}, {L'A', 1}})
        EXPECT_EQ(MakeOperationType(code, category), OperationType::Unknown) << static_cast<int>(code) << category;
}

class DisplayByDatabaseType : public ::testing::Test {
protected:
    void TearDown() override { ResetMetaSessionGlobals(); }
};

TEST_F(DisplayByDatabaseType, IndexStorageAndDistributionTexts)
{
    struct IndexRow {
        int databaseType;
        const wchar_t* kinds[3];
    };
    const IndexRow indexRows[] = {
        {2, {L"Nonclustered Index", L"COVERING", L"COVERING ColumnStore Index"}},
        {3, {L"Regular Index", L"COVERING", L""}},
        {4, {L"Index", L"", L""}},
        {5, {L"B-Tree Index", L"BITMAP", L""}},
        {7, {L"B-Tree Index", L"BITMAP", L""}},
        {10, {L"B-Tree Index", L"BITMAP", L""}},
        {8, {L"Compact", L"", L""}},
        {11, {L"Nonclustered Index", L"", L""}},
        {6, {L"", L"", L""}},
    };
    for (const auto& row : indexRows)
        for (int kind = 1; kind <= 3; ++kind)
            EXPECT_EQ(IndexTypeDisplayName(row.databaseType, kind), row.kinds[kind - 1]) << row.databaseType << kind;
    EXPECT_EQ(IndexTypeDisplayName(2, 4), L"");

    const std::pair<int, const wchar_t*> storage[] = {{2, L"Filegroup"},  {3, L"Table space"}, {4, L"Database"},
                                                      {5, L"Tablespace"}, {7, L"Tablespace"},  {10, L"Tablespace"},
                                                      {11, L"Storage"},   {-1, L"Storage"}};
    for (const auto& [type, label] : storage)
        EXPECT_EQ(StorageAreaLabel(type), label);

    struct DistributionRow {
        int databaseType;
        int key;
        const wchar_t* code;
        const wchar_t* text;
    };
    const DistributionRow distribution[] = {
        {6, 5, L"N", L"Netezza Designated"},
        {2, 5, L"N", L"Random (Round-Robin)"},
        {11, 5, L"E", L"Round_Robin"},
        {2, 5, L"E", L"Random (Round-Robin)"},
        {11, 5, L"R", L"Replicate"},
        {6, 5, L"R", L"Random (Round-Robin)"},
        {11, 7, L"H", L"Hash"},
        {2, 5, L"H", L"Hash"},
        {11, 5, L"", L"Hash"},
        {11, 9, L"", L"Hash"},
        {11, 26, L"X", L"Hash"},
        {11, 32, L"", L"Hash"},
        {11, 7, L"", L"Replicate"},
        {11, 6, L"HH", L"Replicate"},
        {4, 5, L"", L"Random (Round-Robin)"},
    };
    for (const auto& row : distribution)
        EXPECT_EQ(DistributionDisplayName(row.databaseType, row.key, row.code), row.text)
            << row.databaseType << " " << row.key;

    // 0 stands for the connected repository's type.
    SetMetaRepositoryRdbmsType(11);
    EXPECT_EQ(DistributionDisplayName(0, 7, L""), L"Replicate");
    EXPECT_EQ(IndexTypeDisplayName(0, 1), L"Nonclustered Index");
    EXPECT_EQ(StorageAreaLabel(0), L"Storage");
    SetMetaRepositoryRdbmsType(2);
    EXPECT_EQ(StorageAreaLabel(0), L"Filegroup");
}

TEST(NamedConstants, EnvironmentReferenceAndTexts)
{
    EXPECT_EQ(MakeEnvironmentReference(L""), L"");
    EXPECT_EQ(MakeEnvironmentReference(L"Prod"), L"VQENV~Prod~");
    EXPECT_EQ(DefaultNamePrefix, L"Default ");
    EXPECT_EQ(std::size(LoginModeTexts), 5u);
    EXPECT_EQ(EncryptionTypeTexts[1], "Encrypted");
    EXPECT_TRUE(EqualsIgnoreAsciiCase(SystemAccountText, L"system ACCOUNT"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(L"abc", L"abcd"));
}

// Both ways through the table; the text is matched whole, letters in any
// case, and the login mode list option of the repository options relies on
// exactly these failures.
TEST(LoginModeTexts, BothWaysAndFailures)
{
    using KelAdminSecurity::LoginMode;
    const std::vector<std::pair<LoginMode, std::wstring>> table{
        {LoginMode::Any, L"Any"},
        {LoginMode::OsDsnAuthentication, L"OS/DSN Authentication"},
        {LoginMode::DbUserPassword, L"DB User/Password"},
        {LoginMode::TeradataWallet, L"Teradata Wallet"},
        {LoginMode::OracleIndividualUser, L"Oracle Individual User"},
    };
    for (const auto& [mode, text] : table) {
        EXPECT_EQ(KelAdminSecurity::LoginModeToText(mode), text);
        EXPECT_EQ(KelAdminSecurity::LoginModeFromText(text), mode);
    }
    EXPECT_EQ(KelAdminSecurity::LoginModeFromText(L"teradata WALLET"), LoginMode::TeradataWallet);
    for (const std::wstring bad : {L"Wallet", L" Any", L"Any ", L""}) {
        EXPECT_EQ(ErrorOf([&] { KelAdminSecurity::LoginModeFromText(bad); }), "Invalid login mode type");
    }
    for (const int bad : {5, -1}) {
        EXPECT_EQ(ErrorOf([&] { KelAdminSecurity::LoginModeToText(static_cast<LoginMode>(bad)); }),
                  "Invalid login mode type");
    }
}

}  // namespace
}  // namespace Orvalin
