// The XML application file: its header, loading and its checks, the
// generation order and the lines it hands the deployment engine, read from
// the sample application in both encodings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DaoLib/Repository/RepositoryLog.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using namespace XapTesting;

// Drains the object enumeration into a vector: GetFirstObjectLine starts it and GetNextObjectLine
// moves it on. The position is kept in the file object, so the parameter cannot be const. An empty
// line is the end mark and is not stored, so nothing after an empty line would be seen.
std::vector<CString> ObjectLines(CXapFile& file)
{
    std::vector<CString> lines;
    for (CString line = file.GetFirstObjectLine(); !line.empty(); line = file.GetNextObjectLine())
        lines.push_back(line);
    return lines;
}

// Same walk over the connections. Here the end mark can also come from the data: a connection with
// an empty name gives an empty line, so this list may be shorter than the number of connections
// loaded. GenerationOrderAndStatementTexts relies on that.
std::vector<CString> ConnectionLines(CXapFile& file)
{
    std::vector<CString> lines;
    for (CString line = file.GetFirstConnectionLine(); !line.empty(); line = file.GetNextConnectionLine())
        lines.push_back(line);
    return lines;
}

// Same walk over the storage targets; an application without target locations gives an empty
// vector at the first call.
std::vector<CString> TargetLines(CXapFile& file)
{
    std::vector<CString> lines;
    for (CString line = file.GetFirstTargetLine(); !line.empty(); line = file.GetNextTargetLine())
        lines.push_back(line);
    return lines;
}

// Four insert statements, for the attribute types B, E, K and N in that order, each ended by CR
// LF. They follow the connection statement of LakeConfigured within the same returned line, so the
// test appends this constant to that statement. The B row packs its settings into ta_text_1 as
// name[VQH]value[VQH], so an empty value shows as two marks in a row. The K and N rows carry
// _VQ&SUB_ names instead of numbers in their first ta_val columns.
const CString kConfiguredAttributeRows =
    L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, "
    L"ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, ta_text_9, ta_text_10, "
    L"ta_text_11, ta_text_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, "
    L"ta_val_9, ta_val_10, ta_val_11, ta_val_12) values (_VQ&CONN_OBJKEY_LakeConfigured, 'B', '', '', '', '', '', "
    L"'', '', '', '', '', '', '', 'CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]CP_HGX_"
    L"SqoopBaseTargetDir[VQH][VQH]CP_Sqoop_ConnMgr[VQH][VQH]CP_Sqoop_ExportColumns[VQH]1[VQH]CP_Sqoop_OmitDriver"
    L"[VQH]0[VQH]CP_Sqoop_QualifyTable[VQH]1[VQH]', '', '', '', '', '', '', '', '', '', '', '', 0, 0, 0, 0, 0, 0, "
    L"0, 0, 0, 0, 0, 0);\r\n"
    L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, "
    L"ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, ta_text_9, ta_text_10, "
    L"ta_text_11, ta_text_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, "
    L"ta_val_9, ta_val_10, ta_val_11, ta_val_12) values (_VQ&CONN_OBJKEY_LakeConfigured, 'E', '', '', '', '', '', "
    L"'', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    L"0);\r\n"
    L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, "
    L"ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, ta_text_9, ta_text_10, "
    L"ta_text_11, ta_text_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, "
    L"ta_val_9, ta_val_10, ta_val_11, ta_val_12) values (_VQ&CONN_OBJKEY_LakeConfigured, 'K', '', '', '', '', '', "
    L"'', '', '', '', '', '', '', 'Windows', '', '', '', '', '', '', '', '', '', '', '', "
    L"_VQ&SUB_BROWSESCRIPT_DefaultBrowseScript, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\r\n"
    L"_VQ&SQL_ insert into _VQ&DATABASE_vq_table_attributes(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, "
    L"ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, ta_text_9, ta_text_10, "
    L"ta_text_11, ta_text_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, "
    L"ta_val_9, ta_val_10, ta_val_11, ta_val_12) values (_VQ&CONN_OBJKEY_LakeConfigured, 'N', '', '', '', '', '', "
    L"'', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
    L"_VQ&SUB_UICONFIG_CONN_DefaultConnectionConfig, _VQ&SUB_UICONFIG_LOAD_DefaultLoadTableConfig, 0, 0, 0, 0, 0, 0, "
    L"0, 0, 0, 0);\r\n";

// Runs each TEST_P below once for each encoding. The parameter false means the UTF-8 sample and
// true the UTF-16 copy, so one set of expected values has to hold for both and a decoding
// difference shows up as a failure of one variant.
class SampleMart : public ::testing::TestWithParam<bool> {
protected:
    // The sample as it lies in the tree (UTF-8), or its UTF-16 copy with the mark.
    CString Path() const
    {
        // The UTF-8 variant reads the sample in place, without a copy, so no test of this fixture
        // may write to the path it gets.
        if (!GetParam())
            return Utf8ToUtf16(SampleMartPath().string());
        // The UTF-16 copy is made from the sample's current bytes at each call. There is no second
        // sample to keep in step: a change to the sample reaches both variants by itself.
        return ScratchFile(Utf16LeWithMark(ReadBytes(SampleMartPath())));
    }
};

// Calls LoadFile only, without LoadApplication, and compares the header fields with the texts of
// the sample. All values stay strings, including those that look like numbers.
TEST_P(SampleMart, HeaderFromTheFirstBytes)
{
    auto file = ApplicationFile(Path());
    XapHeader header;
    // Number and Comments get values the sample could not produce by accident. LoadFile must leave
    // both alone, so 77 and "kept" have to be there after the call; a LoadFile that cleared the
    // header first would fail here.
    header.Number = 77;
    header.Comments = L"kept";
    // An assertion, not an expectation: after a failed read each comparison below would fail as
    // well and hide the reason, which is in the error text printed here.
    ASSERT_TRUE(file->LoadFile(header)) << Utf16ToUtf8(file->ErrorText());
    EXPECT_EQ(header.Identifier, L"9001");
    EXPECT_EQ(header.Name, L"Sample Mart");
    EXPECT_EQ(header.Version, L"2");
    EXPECT_EQ(header.Description, L"Customers and their sales, from a file and a source database");
    EXPECT_EQ(header.XmlVersion, L"3");
    EXPECT_EQ(header.ProductVersion, L"8.6.1.0");
    EXPECT_EQ(header.MetaFullVersion, L"8610001");
    EXPECT_EQ(header.Number, 77u);
    EXPECT_EQ(header.Comments, L"kept");

    // The sample is made for the repository version this program ships.
    std::ifstream shipped(std::filesystem::path(KEL_SOURCE_DIR) / "RepositoryDefinition" / "Sources" / "version.txt");
    // getline takes the first line only and drops its newline. If the stream did not open, the
    // string stays empty and is compared as such.
    std::string version;
    std::getline(shipped, version);
    EXPECT_EQ(Utf16ToUtf8(header.MetaVersion), version);
}

// Follows one loaded file through its three kinds of summary lines and then through the first
// statement texts. Each enumeration is restarted by its own GetFirst call, so their order here is
// free, while GetNextLine goes on from where GetFirstLine stopped.
TEST_P(SampleMart, ObjectsConnectionsAndTargets)
{
    auto file = ApplicationFile(Path());
    ASSERT_TRUE(file->LoadApplication()) << Utf16ToUtf8(file->ErrorText());
    EXPECT_EQ(file->ErrorText(), L"");
    // The flag follows the encoding of the file: 1 for the UTF-16 copy, 0 for the UTF-8 sample.
    EXPECT_EQ(file->UnicodeFlag(), GetParam() ? 1 : 0);

    // Generation order: connections, load, stages, dimension, fact, hub,
    // satellite, view, indexes; each object's key is its number.
    EXPECT_EQ(ObjectLines(*file), (std::vector<CString>{
                                      L"11;1;SalesSource",
                                      L"11;2;FileServer",
                                      L"11;3;LakeConfigured",
                                      L"8;4;load_customer",
                                      L"7;5;stage_customer",
                                      L"7;6;stage_customer_dv",
                                      L"6;7;dim_customer",
                                      L"5;8;fact_sales",
                                      L"28;10;hub_customer",
                                      L"29;11;sat_customer",
                                      L"18;9;view_customer",
                                      L"10;12;dim_customer_idx_0",
                                      L"10;13;dim_customer_idx_A",
                                  }));

    // Each line is the number, a semicolon, then the type letter directly before the name. The
    // numbers are the keys from the object list: SalesSource is 1 in "11;1;SalesSource" and in
    // "1;OSalesSource". The letter is also the second field of the connection's statement below,
    // as in "SalesSource,O,IP".
    EXPECT_EQ(ConnectionLines(*file),
              (std::vector<CString>{L"1;OSalesSource", L"2;WFileServer", L"3;ZLakeConfigured"}));
    // Targets are numbered from 1 on their own and do not appear among the objects, so target 1
    // and connection 1 are different things with the same number.
    EXPECT_EQ(TargetLines(*file), (std::vector<CString>{L"_VQ&TARGET_dw_target;1;0;2;SalesDW;dbo;;",
                                                        L"_VQ&TARGET_lake_target;2;0;13;lake;raw;;"}));

    // The statement texts of the connections come first.
    EXPECT_EQ(file->GetFirstLine(),
              L"_VQ&SQL_ _VQ&CONNECTION_ SalesSource,O,IP,,,Sales,SalesSourceDsn,loader,,,,,,,,,,,,"
              L"OdbcDsnArch~=2;64;,JDBCCON=0046;jdbc:sqlserver://srcdb:1433;databaseName=Sales;"
              L"JDBCDRV=0044;com.microsoft.sqlserver.jdbc.SQLServerDriver;,,,2\r\n");
    // The second call moves to the object after SalesSource in generation order. Unset fields keep
    // their commas, because the position of a value in the statement tells which setting it is.
    EXPECT_EQ(file->GetNextLine(), L"_VQ&SQL_ _VQ&CONNECTION_ FileServer,W,IP,,,,,,,,,C:\\data\\in,,,,,,,,,,,,1\r\n");
    // One returned line can hold several statements. For LakeConfigured it is the connection
    // statement followed by its attribute rows, so a reader must not take one line for one
    // statement.
    EXPECT_EQ(file->GetNextLine(),
              L"_VQ&SQL_ _VQ&CONNECTION_ LakeConfigured,Z,IP,,,lake,LakeDsn,,,,,,,,,,,,,^^DefLoad~= 0017; Script "
              L"based load; OdbcDsnArch~= 2; 32; DefSch~= 000;; TptLoadScriptArch~= 2; 32;,^^,,DefODBCUser~= 1;,1\r\n" +
                  kConfiguredAttributeRows);
    // Checked a second time because the first check came straight after loading; producing the
    // three lines must not have set an error text either.
    EXPECT_EQ(file->ErrorText(), L"");
}

// Loads once and then queries groups, joins, hash keys and table types from the same file object;
// none of these queries needs another one to run first.
TEST_P(SampleMart, GroupsJoinsHashKeysAndTypes)
{
    auto file = ApplicationFile(Path());
    ASSERT_TRUE(file->LoadApplication()) << Utf16ToUtf8(file->ErrorText());

    // Members keep their order in the group, which is neither alphabetical nor by type:
    // load_customer, stage_customer, dim_customer, fact_sales.
    EXPECT_EQ(file->GetGroups(),
              (XapGroups{{L"Customer Vault", {L"hub_customer", L"sat_customer"}},
                         {L"Sales Mart", {L"load_customer", L"stage_customer", L"dim_customer", L"fact_sales"}}}));

    // Read from the side of the foreign key: table, then its column, then the flag for an
    // artificial key with the referenced table and column. The fact's dim_customer_key therefore
    // leads to dim_customer.dim_customer_key with the flag set, while the other two joins have it
    // clear.
    const XapJoinColumns joinColumns{
        {L"fact_sales", {{L"dim_customer_key", {true, L"dim_customer", L"dim_customer_key"}}}},
        {L"sat_customer", {{L"hk_customer", {false, L"hub_customer", L"hk_customer"}}}},
        {L"stage_customer", {{L"customer_code", {false, L"load_customer", L"customer_code"}}}},
    };
    EXPECT_EQ(file->JoinColumns(), joinColumns);
    // The same three joins read from the referenced side. The key is referenced table, foreign-key
    // table and constraint name; the value maps a referenced column to its foreign-key column. The
    // stage join names no constraint and is kept under an empty name instead of being dropped.
    const XapJoinConstraints joinConstraints{
        {{L"dim_customer", L"fact_sales", L"fk_sales_customer"}, {{L"dim_customer_key", L"dim_customer_key"}}},
        {{L"hub_customer", L"sat_customer", L"fk_sat_hub"}, {{L"hk_customer", L"hk_customer"}}},
        {{L"load_customer", L"stage_customer", L""}, {{L"customer_code", L"customer_code"}}},
    };
    EXPECT_EQ(file->JoinConstraints(), joinConstraints);

    // Each row is hash column, primary key flag, source column and a mark. "#" stands with the
    // plain hash columns and "s" with a sort column, so customer_phone appears twice for
    // hd_customer: once as an input of the hash and once as a sort column. The ordinary
    // stage_customer is not listed at all.
    EXPECT_EQ(file->GetHashKeyColumns(),
              (std::vector<XapHashKeyTable>{{L"stage_customer_dv",
                                             {
                                                 {L"hk_customer", true, L"customer_code", L"#"},
                                                 {L"hd_customer", false, L"customer_name", L"#"},
                                                 {L"hd_customer", false, L"customer_phone", L"#"},
                                                 {L"hd_customer", false, L"customer_phone", L"s"},
                                             }}}));

    // A value that is no type code, so that a call which reports success without writing the type
    // would be noticed.
    std::int32_t type = -5;
    // The table is named dim_customer in the file; the upper-case spelling shows that the lookup
    // ignores case.
    EXPECT_TRUE(file->GetTableTypeByName(L"DIM_CUSTOMER", type));
    EXPECT_EQ(type, 6);
    EXPECT_TRUE(file->GetTableTypeByName(L"view_customer", type));
    EXPECT_EQ(type, 18);
    // Put back before the failing lookups, since the view has just left 18 here. Both lookups must
    // return false and leave -5 in place, so a caller cannot take the output as "no type" without
    // looking at the return value.
    type = -5;
    EXPECT_FALSE(file->GetTableTypeByName(L"SalesSource", type)) << "a connection has no table type";
    EXPECT_FALSE(file->GetTableTypeByName(L"absent", type));
    EXPECT_EQ(type, -5);
}

// The last argument turns the parameter into a readable suffix, so a test is reported as
// Encodings/SampleMart.HeaderFromTheFirstBytes/Utf16 and not with an index. GoogleTest requires
// these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Encodings, SampleMart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Utf16" : "Utf8"; });

// ------------------------------------------------------------------ Header

std::string HeaderText(const std::string& extra = "")
{
    // The deploy element is opened but not closed. That is enough for LoadFile, which finds the
    // header tags in the leading bytes and needs no complete document. The extra text goes in
    // front of the required tags; the tests use it for optional ones.
    return "<deploy>" + extra +
           "<content_identifier>12</content_identifier><xml_version>3</xml_version><content_name>App</content_name>"
           "<content_version>4</content_version><description>Desc</description><meta_version>8610</meta_version>";
}

// One table of inputs for LoadFile, then a file that does not exist. The header is checked for its
// tags in a fixed order, and the message names the first one that is missing.
TEST(XapHeader, RequiredTagsAndWhereTheyStand)
{
    // An empty error stands for two things at once: LoadFile must return true and ErrorText must
    // be empty. "%s" in an expected text holds the place of the file name, which is known only
    // once the scratch file exists.
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring error;  // empty: read
    };
    // The comment in the second case is 4 + 8,200 + 3 = 8,207 bytes long, which puts the first
    // header tag behind the 8,192 bytes that are searched, so content_identifier counts as missing
    // though it is in the file. In the attribute case the two earlier tags are present, so the
    // message shows that <content_name lang="en"> is not accepted as an opening tag.
    const Case cases[] = {
        {"all required tags", HeaderText(), L""},
        {"a header tag beyond the first 8,192 bytes", "<!--" + std::string(8200, 'x') + "-->" + HeaderText(),
         L"Required tag [content_identifier] is missing from the file [%s]"},
        {"an opening tag with an attribute",
         "<content_identifier>1</content_identifier><xml_version>1</xml_version><content_name lang=\"en\">A"
         "</content_name>",
         L"Required tag [content_name] is missing from the file [%s]"},
        {"the first missing tag in order", "<content_name>A</content_name>",
         L"Required tag [content_identifier] is missing from the file [%s]"},
        {"a tag without its end", "<content_identifier>1</content_identifier><xml_version>1",
         L"Required tag [xml_version] is missing from the file [%s]"},
        {"nothing to read", "", L"Unable to read from the file [%s]"},
    };
    for (const Case& c : cases) {
        // A new scratch file and a new CXapFile for each case, so no error text or header value is
        // carried over from the one before.
        auto file = ApplicationFile(ScratchFile(c.bytes));
        XapHeader header;
        const bool read = file->LoadFile(header);
        EXPECT_EQ(read, c.error.empty()) << c.what;
        std::wstring error = c.error;
        // Puts in the name as the file object reports it, so the expectation does not depend on
        // where the scratch folder is. Nothing happens for the case with an empty error.
        if (const auto at = error.find(L"%s"); at != std::wstring::npos)
            error.replace(at, 2, file->FileName());
        EXPECT_EQ(file->ErrorText(), error) << c.what;
    }

    // A file that cannot be opened gets a message of its own, different from the one for an empty
    // file above, which opens but gives no bytes.
    auto missing = ApplicationFile(Utf8ToUtf16(KelTest::ScratchFolder() + "/absent.xml"));
    XapHeader header;
    EXPECT_FALSE(missing->LoadFile(header));
    EXPECT_EQ(missing->ErrorText(), L"Unable to open the file [" + missing->FileName() + L"] for reading");
}

// Fixes what the caller finds in the header after a failed read, and how the bytes of an 8-bit
// file become text.
TEST(XapHeader, ValuesAsTheyStandAndWhatIsMissing)
{
    auto file = ApplicationFile(
        ScratchFile("<content_identifier> 12 </content_identifier><xml_version>3</xml_version><content_name>"
                    "A &amp; B</content_name><content_version>4</content_version><description>D</description>"));
    XapHeader header;
    // meta_version is left out of this input. LoadFile returns false for it, yet the header is
    // already partly filled, so a caller must not use the header without checking the result.
    EXPECT_FALSE(file->LoadFile(header));
    // Values before the missing tag stay filled, without trimming or decoding.
    EXPECT_EQ(header.Identifier, L" 12 ");
    // The entity stays as "&amp;": the header values are cut out of the raw text and not passed
    // through an XML parser. Showing such a name to a user would need decoding first.
    EXPECT_EQ(header.Name, L"A &amp; B");
    EXPECT_EQ(header.Description, L"D");
    EXPECT_EQ(header.MetaVersion, L"");
    EXPECT_EQ(file->ErrorText(), L"Required tag [meta_version] is missing from the file [" + file->FileName() + L"]");

    // 8-bit files: UTF-8, or Windows-1252 when not; the optional tags stay
    // as they were when absent.
    auto eight = ApplicationFile(ScratchFile(HeaderText("<KEL_version>caf\xC3\xA9</KEL_version>")));
    XapHeader utf8;
    // meta_full_version is optional and not in this input. The text set here has to survive, which
    // means that a header reused for a second file keeps the optional values of the first.
    utf8.MetaFullVersion = L"before";
    ASSERT_TRUE(eight->LoadFile(utf8));
    // The bytes C3 A9 form one valid UTF-8 sequence, so they become the single character U+00E9
    // and not two Windows-1252 characters.
    EXPECT_EQ(utf8.ProductVersion, L"caf\u00E9");
    EXPECT_EQ(utf8.MetaFullVersion, L"before");
    // The byte 92 cannot stand alone in UTF-8, so the text is taken as Windows-1252, where that
    // byte is the right single quotation mark, U+2019.
    auto ansi = ApplicationFile(ScratchFile(HeaderText("<KEL_version>it\x92s</KEL_version>")));
    XapHeader windows;
    ASSERT_TRUE(ansi->LoadFile(windows));
    EXPECT_EQ(windows.ProductVersion, L"it\u2019s");
}

// ----------------------------------------------------------------- Loading

TEST(XapLoading, MissingSections)
{
    // Unlike in the header test, an empty error does not mean success here: all of these inputs
    // fail to load, and the text says only whether a message goes with it.
    struct Case {
        const char* what;
        std::string xml;
        std::wstring error;
    };
    const std::string table = StageTable("t1");
    // Configuration is looked for before objects, which is why the bare deploy element reports the
    // configuration. The last two cases have both sections but no table, and they fail without a
    // message. Code that calls LoadApplication must go by its result, since an empty ErrorText
    // does not prove that anything was loaded.
    const Case cases[] = {
        {"no deploy element", "<other/>",
         L"Failed to find the Deploy tag. The XML file may be incomplete.\r\nDeploy should be the main tag."},
        {"no configuration", "<deploy><objects><tables>" + table + "</tables></objects></deploy>",
         L"Failed to find the Configuration tag. The XML file may be incomplete.\r\nConfiguration should be under "
         L"the Deploy tag."},
        {"no objects", "<deploy><configuration/></deploy>",
         L"Failed to find the Objects tag. The XML file may be incomplete.\r\nObjects should be under the Deploy tag."},
        {"neither: configuration first", "<deploy/>",
         L"Failed to find the Configuration tag. The XML file may be incomplete.\r\nConfiguration should be under "
         L"the Deploy tag."},
        {"objects without tables", Application(kTableTypes, "<connections/>"), L""},
        {"empty tables", Application(kTableTypes, "<tables></tables>"), L""},
    };
    for (const Case& c : cases) {
        // Starts as true, the opposite of what is expected, so that Loaded has to write the result
        // for the case to pass.
        bool loaded = true;
        auto file = Loaded(c.xml, loaded);
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(file->ErrorText(), c.error) << c.what;
    }
}

TEST(XapLoading, TheLastSectionOfAName)
{
    // Two deploy elements (and two tables sections): the last ones count.
    bool loaded = false;
    // The input has two top-level deploy elements side by side, and the second has two tables
    // sections. Of the three tables only "second" is in the last section of the last deploy.
    auto file =
        Loaded("<deploy><configuration/><objects><tables>" + StageTable("first") + "</tables></objects></deploy>" +
                   Application(kTableTypes, "<tables>" + StageTable("ignored") + "</tables><tables>" +
                                                StageTable("second") + "</tables>"),
               loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // The key is 1, so the tables of the passed-over sections do not even use up numbers.
    EXPECT_EQ(ObjectLines(*file), (std::vector<CString>{L"7;1;second"}));
}

TEST(XapLoading, TablesIndexesAndTheirNames)
{
    bool loaded = false;
    // Thirty characters long. Its first 22 are "a_table_name_of_thirty", the short name expected
    // at the end of the test.
    const std::string longName = "a_table_name_of_thirty_chars_x";
    // The first table brings no short name. The second brings three indexes: an ordinary one, one
    // with a space inside its name and one with spaces only around it. The spaces around are
    // trimmed away; the space inside makes the name invalid.
    auto file = Loaded(Application(kTableTypes, "<tables>" + StageTable(longName) +
                                                    StageTable("t2",
                                                               "<short_name>short_t2</short_name>"
                                                               "<indexes><index name=\"ok_idx\"/>"
                                                               "<index name=\"bad idx\"/><index name=\" x \"/>"
                                                               "</indexes>") +
                                                    "</tables>"),
                       loaded);
    // Loading succeeds although an error text is left behind: a bad index name costs only that
    // index, whereas a bad table name stops the load, as RefusedTableNames shows.
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // The index with a forbidden character is left out; its message stays.
    EXPECT_EQ(file->ErrorText(), L"The index name \"bad idx\" contains one or more invalid characters");
    // The tables are numbered first and the indexes after them. The refused index takes no number,
    // so ok_idx is 3 and x is 4.
    EXPECT_EQ(ObjectLines(*file),
              (std::vector<CString>{L"7;1;" + Utf8ToUtf16(longName), L"7;2;t2", L"10;3;ok_idx", L"10;4;x"}));

    // A table without a short name gets one of the first 22 characters.
    const CXMLTag* tables = file->Root().ChildAt(0)->ChildAt(1)->ChildAt(0);
    // Guards the path of child positions above, which depends on the layout that Application
    // writes. A changed layout stops the test here and not with a puzzling mismatch below.
    ASSERT_EQ(tables->Name(), L"tables");
    // The generated element is appended as the last child of the table. Loading thus changes the
    // parsed tree, and code that walks it afterwards finds a short_name the file did not have.
    const CXMLTag* shortName = tables->ChildAt(0)->ChildAt(tables->ChildAt(0)->ChildCount() - 1);
    EXPECT_EQ(shortName->Name(), L"short_name");
    EXPECT_EQ(shortName->Value(), Utf8ToUtf16(longName.substr(0, 22)));
}

TEST(XapLoading, RefusedTableNames)
{
    struct Case {
        const char* what;
        std::string tables;
        std::wstring error;
    };
    // A table without a name attribute is treated as one with an empty name, hence the empty
    // quotes in the message. The short name has a message of its own, which is reached only when
    // the table name has passed, as "good" does here.
    const Case cases[] = {
        {"a forbidden character", StageTable("bad name"),
         L"This application file contains an invalid table name.\r\n\r\nThe name \"bad name\" is invalid."},
        {"no name at all", "<table><assigned_table_types/></table>",
         L"This application file contains an invalid table name.\r\n\r\nThe name \"\" is invalid."},
        {"a bad short name", StageTable("good", "<short_name>bad-short</short_name>"),
         L"This application file contains an invalid short table name.\r\n\r\nThe short name \"bad-short\" is "
         L"invalid."},
    };
    for (const Case& c : cases) {
        bool loaded = true;
        // A valid table comes before the refused one, which shows that one bad name fails the
        // whole application and not just its own table.
        auto file = Loaded(Application(kTableTypes, "<tables>" + StageTable("fine") + c.tables + "</tables>"), loaded);
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(file->ErrorText(), c.error) << c.what;
    }
}

TEST(XapLoading, UnsupportedTypesAreLoggedAndSaid)
{
    // Collects what the log hook receives. The lambda holds a reference to this vector, so the
    // hook must be taken out before the vector goes away.
    std::vector<std::pair<KelCli::RepositoryLogLevel, std::string>> records;
    KelCli::SetRepositoryLogHooks(
        {[&records](KelCli::RepositoryLogLevel level, const std::string& text) { records.emplace_back(level, text); },
         nullptr, nullptr});

    bool loaded = true;
    // The type Stage is given with the parent "Nowhere", for which there is no definition. Type
    // name and parent have to match together, so the table counts as untyped and the message can
    // give only the table's name.
    auto untyped =
        Loaded(Application(kTableTypes, "<tables>" + StageTable("fine") +
                                            "<table name=\"loose\"><assigned_table_types>"
                                            "<assigned_table_type parent=\"Nowhere\">Stage"
                                            "</assigned_table_type></assigned_table_types></table></tables>"),
               loaded);
    EXPECT_FALSE(loaded);
    const std::wstring message = L"This application contains an object named loose that is using an unsupported type.";
    EXPECT_EQ(untyped->ErrorText(), message);

    // Here the definition is found, but its code 33 is not a supported one. The message can
    // therefore also give the type and its parent, "Odd (Custom Kinds)".
    const std::string oddTypes =
        "<table_types><table_type name=\"Odd\" parent=\"Custom Kinds\">"
        "<internal_code>33</internal_code></table_type></table_types>";
    auto odd = Loaded(Application(oddTypes,
                                  "<tables><table name=\"odd\"><assigned_table_types>"
                                  "<assigned_table_type parent=\"Custom Kinds\">Odd</assigned_table_type>"
                                  "</assigned_table_types></table></tables>"),
                      loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(odd->ErrorText(),
              L"This application contains an object named odd that is using the unsupported type Odd (Custom Kinds).");
    // Removes the hooks before the assertion below. A failed ASSERT leaves the test at once, and
    // hooks still in place would then point to a vector that no longer exists.
    KelCli::SetRepositoryLogHooks({});

    // One record for each of the two failed loads; the successful parts of loading, such as the
    // table "fine", log nothing.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, KelCli::RepositoryLogLevel::Error);
    // The log gets the same sentence as ErrorText, in UTF-8.
    EXPECT_EQ(records[0].second, Utf16ToUtf8(message));
}

TEST(XapLoading, GenerationOrderAndStatementTexts)
{
    // Groups (14) come before connections (11), connections before
    // templates (4); indexes (10) after the views (12, 18) and exports (13).
    const std::string types =
        "<table_types>"
        "<table_type name=\"G\" parent=\"P\"><internal_code>14</internal_code></table_type>"
        "<table_type name=\"T\" parent=\"P\"><internal_code>4</internal_code></table_type>"
        "<table_type name=\"V\" parent=\"P\"><internal_code>18</internal_code></table_type>"
        "<table_type name=\"E\" parent=\"P\"><internal_code>13</internal_code></table_type>"
        "<table_type name=\"Dimension\" parent=\"P\"><internal_code>6</internal_code></table_type>"
        "</table_types>";
    // Builds a table whose type has the parent "P", as all definitions above do; the optional last
    // text goes inside the table after its types.
    auto typed = [](const std::string& name, const std::string& type, const std::string& inside = "") {
        return "<table name=\"" + name + "\"><assigned_table_types><assigned_table_type parent=\"P\">" + type +
               "</assigned_table_type></assigned_table_types>" + inside + "</table>";
    };
    bool loaded = false;
    auto file = Loaded(
        Application(types,
                    "<connections><odbc_connection name=\"c1\"/><odbc_connection/>"
                    "</connections><tables>" +
                        typed("export1", "E") + typed("dimview", "V", "<indexes><index name=\"i1\"/></indexes>") +
                        typed("template1", "T") + typed("group1", "G") + typed("dimviewtoo", "V") +
                        typed("d2", "Dimension") + "</tables>"),
        loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(file->ErrorText());
    // Keys follow the file and the list follows the types. Connections get 1 and 2, the tables 3
    // to 8 as they stand in the input, and the index 9. The list is then sorted by type, so group1
    // with key 6 comes first and export1 with key 3 nearly last. Within one type the order of the
    // keys is kept: dimview, 4, before dimviewtoo, 7.
    EXPECT_EQ(ObjectLines(*file),
              (std::vector<CString>{L"14;6;group1", L"11;1;c1", L"11;2;", L"4;5;template1", L"6;8;d2", L"18;4;dimview",
                                    L"18;7;dimviewtoo", L"13;3;export1", L"10;9;i1"}));
    // A connection without attributes is collected with an empty name and
    // ends the connection lines.
    EXPECT_EQ(ConnectionLines(*file), (std::vector<CString>{L"1;Oc1"}));
    EXPECT_EQ(TargetLines(*file), std::vector<CString>{});

    // A group has no statements; the connections have theirs.
    EXPECT_EQ(file->GetFirstLine(), L"");
    EXPECT_EQ(file->GetNextLine(), L"_VQ&SQL_ _VQ&CONNECTION_ c1,O,IP,,,,,,,,,,,,,,,,,,,,,0\r\n");
    // The nameless connection ended the list of connection lines, but it still has its statement
    // here, with nothing before the first comma.
    EXPECT_EQ(file->GetNextLine(), L"_VQ&SQL_ _VQ&CONNECTION_ ,O,IP,,,,,,,,,,,,,,,,,,,,,0\r\n");
    // For statement texts an empty line does not mean the end: the group and the template each
    // give one, with more objects to come. A loop that stops at the first empty line, as the
    // helpers above do, would be wrong for GetNextLine.
    EXPECT_EQ(file->GetNextLine(), L"") << "a template has no converter";
    EXPECT_EQ(file->ErrorText(), L"");
    // Sets the position before the first object, so that the next GetNextLine returns the first
    // object's text, as GetFirstLine does.
    ASSERT_TRUE(file->ResetLines());
    EXPECT_EQ(file->GetNextLine(), L"") << "the group again";
    // The first 32 characters reach exactly to the end of "IP": 8 for the SQL mark, 15 for the
    // connection mark, 7 for "c1,O,IP" and two spaces.
    EXPECT_EQ(file->GetNextLine().substr(0, 32), L"_VQ&SQL_ _VQ&CONNECTION_ c1,O,IP");
}

TEST(XapLoading, NoObjectsNoLines)
{
    // LoadApplication is not called here. The getters must answer with an empty line even so, and
    // the Next calls must also cope with having no first line to go on from.
    auto file = ApplicationFile(ScratchFile(Application(kTableTypes, "")));
    EXPECT_EQ(file->GetFirstLine(), L"");
    EXPECT_EQ(file->GetNextLine(), L"");
    EXPECT_EQ(file->GetFirstObjectLine(), L"");
    EXPECT_EQ(file->GetNextObjectLine(), L"");
    EXPECT_EQ(file->GetFirstConnectionLine(), L"");
    EXPECT_EQ(file->GetNextConnectionLine(), L"");
    EXPECT_EQ(file->GetFirstTargetLine(), L"");
    EXPECT_EQ(file->GetNextTargetLine(), L"");
}

// ------------------------------------------------------------------ Limits

std::string Repeated(const std::string& before, int count, const std::string& after)
{
    std::string text;
    // Reserves the whole text in advance; 6 characters are enough for the running number, which
    // has at most five digits in these tests.
    text.reserve(static_cast<std::size_t>(count) * (before.size() + after.size() + 6));
    // Numbers start at 1, so each element gets a different name. A count of 0 gives an empty text.
    for (int i = 1; i <= count; ++i)
        text += before + std::to_string(i) + after;
    return text;
}

TEST(XapLimits, ConnectionsAndTargets)
{
    // One valid table goes into each case, because an application without tables fails to load and
    // the limit would not be what is tested.
    const std::string tables = "<tables>" + StageTable("t") + "</tables>";
    struct Case {
        const char* what;
        int count;
        bool targets;
        std::wstring error;
    };
    // The limit is exclusive: 9,998 entries load, and the 9,999th fails the load with the message
    // that the maximum has been reached. Both kinds have the same limit but messages of their own.
    const Case cases[] = {
        {"9,998 connections", 9'998, false, L""},
        {"9,999 connections", 9'999, false, L"The maximum of 9,999 connections has been reached"},
        {"9,998 targets", 9'998, true, L""},
        {"9,999 targets", 9'999, true, L"The maximum of 9,999 targets has been reached"},
    };
    for (const Case& c : cases) {
        const std::string many = c.targets ? Repeated("<storage_target_location name=\"t", c.count, "\"/>")
                                           : Repeated("<odbc_connection name=\"c", c.count, "\"/>");
        // Target locations go with the table types into the first argument of Application,
        // connections with the tables into the second.
        const std::string xml =
            c.targets
                ? Application("<storage_target_locations>" + many + "</storage_target_locations>" + kTableTypes, tables)
                : Application(kTableTypes, "<connections>" + many + "</connections>" + tables);
        bool loaded = false;
        auto file = Loaded(xml, loaded);
        EXPECT_EQ(loaded, c.error.empty()) << c.what;
        EXPECT_EQ(file->ErrorText(), c.error) << c.what;
        if (loaded) {
            // After a successful load the count must be exact, which shows that no entry was
            // dropped quietly near the limit.
            EXPECT_EQ(c.targets ? file->TargetCount() : file->ConnectionCount(), c.count) << c.what;
        }
    }
}

TEST(XapLimits, Objects)
{
    // One typed table with its indexes: 99,998 objects load, the index that
    // makes 99,999 fails; so does a table that does.
    auto withIndexes = [](int indexes) {
        // The children are named "i" and not "index", and they are counted all the same: what
        // matters is that they stand inside the indexes element.
        return Application(kTableTypes,
                           "<tables>" +
                               StageTable("t", "<indexes>" + Repeated("<i name=\"i", indexes, "\"/>") + "</indexes>") +
                               "</tables>");
    };
    bool loaded = false;
    // One table and 99,997 indexes make 99,998 objects, the most that load. Tables and indexes
    // share one count, so the limit is not per kind.
    auto most = Loaded(withIndexes(99'997), loaded);
    ASSERT_TRUE(loaded) << Utf16ToUtf8(most->ErrorText());
    EXPECT_EQ(most->ObjectCount(), 99'998);

    auto index = Loaded(withIndexes(99'998), loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(index->ErrorText(), L"The maximum of 99,999 Objects has been reached");

    // These tables have no types, which would be an error by itself. The expected message is the
    // one about the maximum, so the limit is reached before the types are looked at.
    auto tables = Loaded(
        Application(kTableTypes, "<tables>" + Repeated("<table name=\"t", 99'999, "\"/>") + "</tables>"), loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(tables->ErrorText(), L"The maximum of 99,999 Objects has been reached");
}

// ---------------------------------------------------------- Error texts

TEST(XapErrorTexts, EveryCode)
{
    // The file is never opened; SetErrorText needs only the object, so the name does not have to
    // exist.
    auto file = ApplicationFile(L"unused.xml");
    // Codes 1 to 9 have texts of their own, and 0 and 10 show that a code outside that range falls
    // back to the general text. Codes 1 to 6 and the general text end with CR LF, while 7, 8 and 9
    // do not. Code 7 uses the first two arguments, codes 8 and 9 use none.
    const std::pair<int, std::wstring> cases[] = {
        {1, L"Failed to Acquire the Table Name attribute for table a, attribute name was b (c)\r\n"},
        {2, L"Failed to Acquire the Column Name attribute for table a, attribute name was b (c)\r\n"},
        {3, L"Failed to Acquire the Index Name attribute for table a, attribute name was b (c)\r\n"},
        {4, L"Failed to Acquire the Index Column Name attribute for table a, attribute name was b (c)\r\n"},
        {5, L"Failed to Acquire the Table Name attribute (from Index) for table a, attribute name was b (c)\r\n"},
        {6, L"The following index for table a contains no columns, index name was b (c)\r\n"},
        {7, L"The a name \"b\" contains one or more invalid characters"},
        {8, L"Connection names must not be empty"},
        {9, L"Failed to Acquire the Load Date Transformation for Custom database type"},
        {0, L"Unknown error building SQL for table a, bad data was b (c)\r\n"},
        {10, L"Unknown error building SQL for table a, bad data was b (c)\r\n"},
    };
    for (const auto& [code, text] : cases) {
        // SetErrorText both returns the text and stores it. Each call replaces the text before it,
        // otherwise ErrorText would grow through this loop.
        EXPECT_EQ(file->SetErrorText(code, L"a", L"b", L"c"), text) << code;
        EXPECT_EQ(file->ErrorText(), text) << code;
    }
    // A "%" inside a text is a character like the others.
    EXPECT_EQ(file->SetErrorText(7, L"table", L"%s%d"),
              L"The table name \"%s%d\" contains one or more invalid characters");
}

}  // namespace
}  // namespace Orvalin::Deployment
