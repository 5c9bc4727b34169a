// Deployment options from the user's settings store and from XML options
// files. Every test program has a private settings store
// (KEL_REGISTRY_USER_ROOT) and temporary folder of its own.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/Registry.h"
#include "Deployment/DeploymentOptionSources.h"

namespace Orvalin::Deployment {
namespace {

namespace fs = std::filesystem;

// Checks that options loaded from the settings store or an XML file equal the defaults plus what
// the source sets, and that bad sources fail with an exact message. A test writes its values
// first, then loads, then compares the result with a default set in which it has changed the
// expected fields. The store outlives a single test, so its key is recreated before values are
// written; the XML tests get their folder from a fixture that removes it afterwards. Failures are
// compared as text, with the exception turned into a string.
constexpr int SqlServerRdbms = 2;
// The maker's name handed to the loader is the middle part of this path, so the two have to agree
// for the loader to see the values written here.
constexpr const wchar_t* OptionsKeyPath = L"Software\\Orvalin\\Setup Administration";

// Deletes the key before creating it, so values from an earlier test or loop pass are gone. Call
// it before writing the values of a case; a second call drops those already written.
std::shared_ptr<Registry::Key> FreshOptionsKey()
{
    Registry::CurrentUserKey::Instance()->DeleteKey(OptionsKeyPath);
    return Registry::CurrentUserKey::Instance()->CreateKey(OptionsKeyPath);
}

// Expected options start from the initialiser, so a test states just the fields its source should
// change, and a stray change to another compared field shows up as a difference.
DeploymentOptions Defaults()
{
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, SqlServerRdbms, false);
    return options;
}

// Everything but the storage lists, which hold shared entries.
void ExpectSameOptions(const DeploymentOptions& actual, const DeploymentOptions& expected)
{
    // The array holds pointers to members, so a flag added to it is compared without a change
    // here. The index in the message tells which entry differs, since the source line is the same
    // for all.
    for (std::size_t i = 0; i < DeploymentFlagOptions.size(); ++i)
        EXPECT_EQ(actual.*DeploymentFlagOptions[i], expected.*DeploymentFlagOptions[i]) << "flag " << i;
    EXPECT_EQ(actual.ParameterExists, expected.ParameterExists);
    EXPECT_EQ(actual.JobExists, expected.JobExists);
    EXPECT_EQ(actual.DdlEncoding, expected.DdlEncoding);
    EXPECT_EQ(actual.DdlTerminator, expected.DdlTerminator);
    EXPECT_EQ(actual.DdlFileName, expected.DdlFileName);
    EXPECT_EQ(actual.ObjectKindOptions, expected.ObjectKindOptions);
}

// Returns a text even when nothing is thrown, so a load that wrongly succeeds shows up as an
// ordinary mismatch with "no failure". The message is copied into the result before the exception
// object goes away.
std::string FailureOf(const std::function<void()>& load)
{
    try {
        load();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

TEST(LoadDeploymentOptionsFromRegistry, FlagsActionsAndTexts)
{
    const auto key = FreshOptionsKey();
    key->NewValue(L"App_Apply_Changes")->SetString(L"Yes");  // not a registry yes
    // A capital or small Y counts as yes in the store, while "Yes" and an empty text give false.
    // The XML source has it the other way round: there "Yes" is the word and "Y" gives false.
    key->NewValue(L"App_DDL_File")->SetString(L"Y");
    key->NewValue(L"App_Row_Counts_On_Load")->SetString(L"y");
    key->NewValue(L"Map_Scheduler")->SetString(L"");
    // The words for these two actions are read without regard to letter case: "retain" gives 1 and
    // "UPDATE" gives 0.
    key->NewValue(L"App_Parameter_Exists")->SetString(L"retain");
    key->NewValue(L"App_Job_Exists")->SetString(L"UPDATE");
    key->NewValue(L"App_DDL_Encoding")->SetString(L"0");
    // The spaces are part of the terminator and have to survive the load.
    key->NewValue(L"App_DDL_Terminator")->SetString(L" GO ");
    key->NewValue(L"App_DDL_FileName")->SetString(L"/tmp/ddl file.sql");
    // Per-kind options and storage pairs are not the store's to give.
    key->NewValue(L"App_Fact_Exists")->SetString(L"NOTHING");
    key->NewValue(L"App_Version_New_Dim")->SetString(L"Y");
    key->NewValue(L"Storage1_IN")->SetString(L"a");

    const DeploymentOptions options = LoadDeploymentOptionsFromRegistry(L"Orvalin", SqlServerRdbms);
    DeploymentOptions expected = Defaults();
    expected.ApplyChanges.Value = false;
    expected.LogDdl.Value = true;
    expected.RowCountsOnLoad.Value = true;
    expected.MapScheduler.Value = false;
    expected.ParameterExists.Value = 1;
    expected.JobExists.Value = 0;
    expected.DdlEncoding.Value = 0;
    expected.DdlTerminator.Value = L" GO ";
    expected.DdlFileName.Value = L"/tmp/ddl file.sql";
    // The per-kind options of the expected set are still the defaults, so this comparison also
    // proves that App_Fact_Exists and App_Version_New_Dim were ignored.
    ExpectSameOptions(options, expected);
    // The comparison above leaves out the storage lists, so they need checks of their own.
    EXPECT_TRUE(options.StorageIn.empty());
    EXPECT_TRUE(options.StorageOut.empty());
}

TEST(LoadDeploymentOptionsFromRegistry, Failures)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
        std::string failure;
    };
    // The space at the end of "Rename " matters: the text is not trimmed before it is looked up.
    const std::vector<Case> cases{
        {L"App_DDL_Encoding", L"3", "Unexpected value for table/view option"},
        {L"App_Job_Exists", L"x", "Unexpected value for parameter/job option"},
        {L"App_Parameter_Exists", L"Rename ", "Unexpected value for parameter/job option"},
    };
    for (const Case& c : cases) {
        // A fresh key for each case leaves one bad value in the store, so the failure cannot come
        // from the case before.
        FreshOptionsKey()->NewValue(c.name)->SetString(c.text);
        EXPECT_EQ(FailureOf([] { LoadDeploymentOptionsFromRegistry(L"Orvalin", SqlServerRdbms); }), c.failure);
    }
    // A number under an option name is refused by its type, before its value could count as yes or
    // no.
    FreshOptionsKey()->NewValue(L"App_DDL_CRLF")->SetDword(1);
    EXPECT_EQ(FailureOf([] { LoadDeploymentOptionsFromRegistry(L"Orvalin", SqlServerRdbms); }),
              "Value is not a string");

    // A values file that cannot be read is refused naming it, never taken
    // for a key without values (which would give every default).
    FreshOptionsKey()->NewValue(L"App_DDL_File")->SetString(L"Y");
    // The path on disk has the key's parts in small letters. The environment variable must be set,
    // because a path cannot be built from a null pointer.
    const fs::path values = fs::path(std::getenv("KEL_REGISTRY_USER_ROOT")) / "software" / "orvalin" /
                            "setup administration" / "values.reg";
    // mkfifo fails if the name is taken, so the values file written above has to go first.
    fs::remove(values);
    // A named pipe exists but is not a regular file. An ordinary blocking open for reading would
    // wait for a writer, so the expected message also shows that the load does not hang on it.
    ASSERT_EQ(::mkfifo(values.c_str(), 0600), 0);
    EXPECT_EQ(FailureOf([] { LoadDeploymentOptionsFromRegistry(L"Orvalin", SqlServerRdbms); }),
              "Unable to read the values of the key HKEY_CURRENT_USER\\Software\\Orvalin\\Setup Administration: "
              "The file system item " +
                  values.string() + " is not a file");

    // Another maker's key does not exist.
    EXPECT_EQ(FailureOf([] {
                  LoadDeploymentOptionsFromRegistry(L"Nobody", SqlServerRdbms);
              }).rfind("Unable to open the key", 0),
              0u);
}

// Gives each test an empty folder, writes the text under test to options.xml there and loads it.
// Tests that write twice replace the file, so a path returned earlier then leads to the new text.
class OptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(std::getenv("TMPDIR")) / "deployment-options";
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Writes the file; `body` goes inside the root element.
    std::wstring Write(const std::string& body, const std::string& root = "Application_Load_Options",
                       const std::string& prologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
    {
        return WriteText(prologue + "<" + root + ">" + body + "</" + root + ">");
    }
    std::wstring WriteText(const std::string& text)
    {
        const fs::path path = m_folder / "options.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a loader opens it. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.wstring();
    }
    DeploymentOptions Load(const std::wstring& path)
    {
        // The loader fills the login through a reference, so it is cleared first; otherwise data
        // from an earlier load in the same test could pass for data of this one.
        m_login = {};
        return LoadDeploymentOptionsFromXml(path, m_login, SqlServerRdbms);
    }

    fs::path m_folder;
    DeploymentOptionsLogin m_login;
};

TEST_F(OptionsFileTest, OptionsLoginAndStoragePairs)
{
    // The words are mixed on purpose: "NO" and "YES" are read in any letter case, but " Yes" with
    // a leading space gives false. The bogus Cube values cause neither a failure nor a change,
    // unlike a bad Fact_New. The Log_DDL nested in Other leaves the option true, and Storage3_OUT
    // is not reached because number 2 is missing.
    const DeploymentOptions options = Load(Write(
        "<UserID>dba</UserID><Password>s3cret</Password><DSN>Sales DW</DSN>"
        "<Teradata_Metadata_Database>meta</Teradata_Metadata_Database><Ignore_Checkout>yes</Ignore_Checkout>"
        "<DSNArchitecture>64</DSNArchitecture>"
        "<Apply_Changes>NO</Apply_Changes><Log_DDL>YES</Log_DDL><DDL_CRLF> Yes</DDL_CRLF><Map_Targets>Y</Map_Targets>"
        "<Generate_Update_Routines>yes</Generate_Update_Routines>"
        "<Parameter_Exists>RETAIN</Parameter_Exists><Job_Exists>update</Job_Exists><DDL_Encoding>1</DDL_Encoding>"
        "<DDL_Terminator></DDL_Terminator><DDL_FileName> out.sql </DDL_FileName>"
        "<Model_Exists>recreate</Model_Exists><Index_Model_New>NOTHING</Index_Model_New>"
        "<Version_New_Model>Yes</Version_New_Model><Fact_Column_Drop>No</Fact_Column_Drop>"
        "<Cube_New>bogus</Cube_New><Cube_Exists>bogus</Cube_Exists>"
        "<Apply_Changes>Yes</Apply_Changes><Other><Log_DDL>No</Log_DDL></Other>"
        "<Storage1_IN>APP_DATA</Storage1_IN><Storage2_IN>APP_INDEX</Storage2_IN><Storage1_OUT>DW_DATA</Storage1_OUT>"
        "<Storage3_OUT>never read</Storage3_OUT>"));

    DeploymentOptions expected = Defaults();
    expected.ApplyChanges.Value = false;  // the first element counts
    expected.LogDdl.Value = true;
    expected.DdlCrlf.Value = false;
    expected.MapTargets.Value = false;
    expected.GenerateUpdateRoutines.Value = true;
    expected.ParameterExists.Value = 1;
    expected.JobExists.Value = 0;
    expected.DdlEncoding.Value = 1;
    // An empty element sets an empty terminator; it is not treated as a missing one.
    expected.DdlTerminator.Value = L"";
    expected.DdlFileName.Value = L" out.sql ";
    // Entry 6 takes the values of the elements named after Model, and entry 5 those named after
    // Fact. "recreate" gives 3 and "NOTHING" gives 0.
    auto& dim = expected.ObjectKindOptions.at(6);
    dim.Exists->Value = 3;
    dim.IndexNew->Value = 0;
    dim.VersionNew->Value = true;
    expected.ObjectKindOptions.at(5).ColumnDrop->Value = false;
    ExpectSameOptions(options, expected);

    // These must be ASSERT checks, since the lines below index the lists and would read past the
    // end of a shorter one.
    ASSERT_EQ(options.StorageIn.size(), 2u);
    ASSERT_EQ(options.StorageOut.size(), 1u);
    // The entries are held by pointer, so they are dereferenced to compare contents. Both names of
    // a pair are the element's name.
    EXPECT_EQ(*options.StorageIn[0], (DeploymentOption<std::wstring>{L"Storage1_IN", L"Storage1_IN", L"APP_DATA"}));
    EXPECT_EQ(*options.StorageIn[1], (DeploymentOption<std::wstring>{L"Storage2_IN", L"Storage2_IN", L"APP_INDEX"}));
    EXPECT_EQ(*options.StorageOut[0], (DeploymentOption<std::wstring>{L"Storage1_OUT", L"Storage1_OUT", L"DW_DATA"}));

    DeploymentOptionsLogin login;
    login.UserId = L"dba";
    login.Password = L"s3cret";
    login.Dsn = L"Sales DW";
    login.TeradataMetadataDatabase = L"meta";
    login.IgnoreCheckout = true;
    login.DsnArchitecture = Architecture::Bits64;
    EXPECT_EQ(m_login, login);
}

TEST_F(OptionsFileTest, WhatAFileLacksKeepsItsDefault)
{
    // A gap at number 1 ends the list at once.
    DeploymentOptions options = Load(Write("<Storage2_IN>b</Storage2_IN><DSNArchitecture>16</DSNArchitecture>"));
    EXPECT_TRUE(options.StorageIn.empty());
    // An architecture of 16 is not refused but leaves the login at its default.
    EXPECT_EQ(m_login, DeploymentOptionsLogin{});
}

TEST_F(OptionsFileTest, Failures)
{
    struct Case {
        std::string body;
        std::string failure;
    };
    // Each names the element and the file, and gives the value.
    const std::string in = "> of the file \"" + (m_folder / "options.xml").string() + "\" holds ";
    // Values are matched whole, so " 1" is refused although "1" is accepted. An empty element
    // counts as present with an empty value, which is no valid action and therefore fails instead
    // of giving the default.
    const std::vector<Case> cases{
        {"<DDL_Encoding>x</DDL_Encoding>",
         "Unexpected value for table/view option: the element <DDL_Encoding" + in + "\"x\""},
        {"<DDL_Encoding> 1</DDL_Encoding>",
         "Unexpected value for table/view option: the element <DDL_Encoding" + in + "\" 1\""},
        {"<Job_Exists>Renamed</Job_Exists>",
         "Unexpected value for parameter/job option: the element <Job_Exists" + in + "\"Renamed\""},
        {"<Fact_New>ALTER+REORGANIZE</Fact_New>",
         "Unexpected value for table/view option: the element <Fact_New" + in + "\"ALTER+REORGANIZE\""},
        {"<Index_Load_Exists/>",
         "Unexpected value for table/view option: the element <Index_Load_Exists" + in + "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureOf([&] { Load(Write(c.body)); }), c.failure) << c.body;

    // Another root would give every default as if the file had asked for it.
    const std::string file = "'" + (m_folder / "options.xml").string() + "'";
    // The body is valid in itself, so the refusal can come from the root name alone.
    EXPECT_EQ(FailureOf([&] { Load(Write("<UserID>dba</UserID><Log_DDL>Yes</Log_DDL>", "Options")); }),
              "Caught an XML parser error \"The file " + file +
                  " has the root element 'Options' where 'Application_Load_Options' belongs\"");
    // The root's local name is right here and just its namespace is wrong, which shows that both
    // are checked.
    EXPECT_EQ(FailureOf([&] { Load(WriteText("<Application_Load_Options xmlns=\"urn:x\"/>")); }),
              "Caught an XML parser error \"The file " + file +
                  " has its root element 'Application_Load_Options' in the namespace 'urn:x', where it belongs in "
                  "none\"");

    const std::wstring path = (m_folder / "options.xml").wstring();
    const std::string loadFailure = "Unable to load the file \"" + (m_folder / "options.xml").string() + "\"";
    // An unclosed root, an empty file and plain text all give the same message, as does the
    // missing file below; the parser's own detail is not part of it.
    for (const std::string text : {"<Application_Load_Options>", "", "not xml"}) {
        WriteText(text);
        EXPECT_EQ(FailureOf([&] { Load(path); }), loadFailure) << text;
    }
    fs::remove(m_folder / "options.xml");
    EXPECT_EQ(FailureOf([&] { Load(path); }), loadFailure);
}

// A file that declares a document type is refused before anything it names
// is read: an entity on a local file is never even opened.
TEST_F(OptionsFileTest, DocumentTypesAreRefusedUnread)
{
    const fs::path secret = m_folder / "secret.txt";
    std::ofstream(secret) << "Yes";
    // Non-blocking mode is needed for the read at the end: with no events queued, a blocking read
    // would wait forever.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is set after the file has been written, so the test's own open is not recorded,
    // and before the load, so that one by the parser would be.
    ASSERT_GE(inotify_add_watch(watch, secret.c_str(), IN_OPEN | IN_ACCESS), 0);

    // If the entity were resolved, Log_DDL would read "Yes" and the load would succeed.
    const std::wstring path =
        Write("<Log_DDL>&secret;</Log_DDL>", "Application_Load_Options",
              "<!DOCTYPE Application_Load_Options [\n<!ENTITY secret SYSTEM \"" + secret.string() + "\">\n]>\n");
    EXPECT_EQ(FailureOf([&] { Load(path); }),
              "Unable to load the file \"" + (m_folder / "options.xml").string() + "\"");

    // Large enough for at least one event with the longest file name; too small a buffer would
    // make the read fail with another error.
    char events[4096];
    errno = 0;
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "the entity's file was opened";
    // EAGAIN tells an empty event queue from a read that failed for another reason, which would
    // also return -1.
    EXPECT_EQ(errno, EAGAIN);
    close(watch);
}

}  // namespace
}  // namespace Orvalin::Deployment
