// Framed documents from the real binary: every JSON and XML document parses
// and its Content-Length is its exact byte count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cpprest/json.h>
#include <libxml/parser.h>
#include <boost/filesystem.hpp>

#include "KelCli/tests/TextCount.h"
#include "KelCli/tests/program/DataFolderProgramTest.h"
#include "KelCli/tests/program/FramedDocuments.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace {

using KelTest::SplitDocuments;

class KelCliOutputProgram : public KelTest::DataFolderProgramTest {
protected:
    KelCliOutputProgram() : DataFolderProgramTest("kel-out-%%%%-%%%%") {}

    std::string Run(const std::vector<std::string>& arguments)
    {
        const auto result = KelTest::RunProgram(RunInDataFolder(arguments));
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0);
        return result.out;
    }

    // A batch file that does not exist, named with multi-byte characters: its
    // name comes back in the failure text, so every byte must be counted.
    std::string MissingFile() const { return (m_dataFolder / "n\xc3\xb6ne-\xe6\x9d\xb1.json").string(); }
};

TEST_F(KelCliOutputProgram, JsonDocumentsParseAndCountTheirBytes)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--version", "-o", "json"}, {"batch", "execute", "-f", MissingFile(), "-o", "JSON"}}) {
        std::string unframed;
        const auto documents = SplitDocuments(Run(arguments), unframed);
        ASSERT_GE(documents.size(), 2u) << arguments[0];
        for (const auto& document : documents) {
            EXPECT_EQ(document.contentType, "application/json; charset=utf-8");
            EXPECT_NO_THROW(web::json::value::parse(document.body)) << document.body;
        }
        if (arguments[0] == "batch") {
            EXPECT_NE(documents.back().body.find(MissingFile()), std::string::npos) << documents.back().body;
        }
    }
}

TEST_F(KelCliOutputProgram, XmlDocumentsParseAndCountTheirBytes)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--version", "-o", "xml"}, {"batch", "execute", "-f", MissingFile(), "-o", "Xml"}}) {
        std::string unframed;
        const auto documents = SplitDocuments(Run(arguments), unframed);
        ASSERT_GE(documents.size(), 2u) << arguments[0];
        if (arguments[0] == "batch") {
            EXPECT_NE(documents.back().body.find(MissingFile()), std::string::npos) << documents.back().body;
        }
        for (const auto& document : documents) {
            EXPECT_EQ(document.contentType, "application/xml; charset=utf-8");
            xmlDoc* parsed = xmlReadMemory(document.body.data(), static_cast<int>(document.body.size()), "out.xml",
                                           nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            EXPECT_NE(parsed, nullptr) << document.body;
            xmlFreeDoc(parsed);
        }
    }
}

TEST_F(KelCliOutputProgram, VersionInEachModeCarriesTheSameRecord)
{
    const std::string human = Run({"--version"});
    EXPECT_NE(human.find("Record Set: \"Versions\"\n\tRecord: \"Version\"\n\t\tField \"Product Name\" -> [KEL]\n"),
              std::string::npos)
        << human;

    std::string unframed;
    const auto json = SplitDocuments(Run({"--version", "-o", "json"}), unframed);
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0].body, "{\"Progress Begin\":\"VersionCommand\"}");
    const auto batch = web::json::value::parse(json[1].body);
    bool found = false;
    for (const auto& entry : batch.at("Batch").as_array()) {
        if (entry.has_field("Record Set")) {
            EXPECT_EQ(entry.at("Record Set").as_string(), "Versions");
            const auto& fields = entry.at("Records").as_array().at(0).at("Fields").as_array();
            EXPECT_EQ(fields.at(0).at("Name").as_string(), "Product Name");
            EXPECT_EQ(fields.at(0).at("Value").as_string(), "KEL");
            found = true;
        }
    }
    EXPECT_TRUE(found) << json[1].body;
    EXPECT_NE(json[2].body.find("\"Progress End\":\"VersionCommand\""), std::string::npos);
    EXPECT_EQ(unframed, "");
}

TEST_F(KelCliOutputProgram, FailureOfARunIsWrittenOnceFramedInTheDocumentModes)
{
    // A single list-all has no login to connect with.
    const std::string plain = "Failed to connect to the Data Source [] as []";
    for (const char* mode : {"json", "xml"}) {
        std::string unframed;
        const std::string out = Run({"deployment", "list-all", "--path-name", "x", "-o", mode});
        const auto documents = SplitDocuments(out, unframed);
        ASSERT_EQ(documents.size(), 2u) << out;
        EXPECT_EQ(unframed, "") << mode;
        EXPECT_NE(documents.back().body.find(plain), std::string::npos) << documents.back().body;
        EXPECT_EQ(KelTest::Count(out, plain), 1u) << out;
    }
    // A human reader has only the text itself.
    EXPECT_EQ(Run({"deployment", "list-all", "--path-name", "x"}).rfind("ReturnCode = -1, Message = " + plain, 0), 0u);
}

}  // namespace
