// A program linked the way KelCli is (kel_link_lazily): the document libraries
// are not linked, and each function of theirs called here gets its stub from
// the link alone. These functions are ones the product does not call. CTest
// runs each test in a process of its own, so each starts with none of the
// libraries loaded.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cpprest/json.h>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <boost/filesystem.hpp>

#include "KelCli/tests/program/ProgramRunner.h"

extern "C" int KelLazyAbsentAnswer(int question);

namespace {

bool IsLoaded(const char* soname)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Where the library is in the order of loading, or -1.
int LoadOrder(const std::string& soname)
{
    struct Search {
        std::string name;
        int seen = 0;
        int found = -1;
    } search{"/" + soname};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.size() >= s.name.size() && path.compare(path.size() - s.name.size(), s.name.size(), s.name) == 0) {
                s.found = s.seen;
            }
            ++s.seen;
            return 0;
        },
        &search);
    return search.found;
}

std::string Text(const xmlChar* text)
{
    return text != nullptr ? reinterpret_cast<const char*>(text) : "(null)";
}

class LazyLibraries : public testing::Test {
protected:
    void SetUp() override
    {
        // Run on their own (as CTest does), tests begin with no library
        // loaded; after another test of the same process, some may be.
        static int testsRun = 0;
        if (testsRun++ == 0) {
            for (const char* soname : {"libxml2.so.2", "libxslt.so.1", "libexslt.so.0", "libcpprest.so.2.10"}) {
                EXPECT_FALSE(IsLoaded(soname)) << soname << " was loaded before its first use";
            }
        }
    }
};

TEST_F(LazyLibraries, XPathOfLibXml2WorksWithNothingWrittenForIt)
{
    const std::string xml = "<k:list xmlns:k='urn:k'><k:item n='1'/><k:item n='2'/><k:item n='3'/></k:list>";
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "list.xml", nullptr, 0);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(IsLoaded("libxml2.so.2"));
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    ASSERT_EQ(xmlXPathRegisterNs(context, BAD_CAST "k", BAD_CAST "urn:k"), 0);
    xmlXPathObjectPtr found = xmlXPathEval(BAD_CAST "//k:item[@n > 1]", context);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->nodesetval, nullptr);
    ASSERT_EQ(found->nodesetval->nodeNr, 2);
    // The value is the library's memory, handed back through the program's
    // own xmlFree variable.
    xmlChar* n = xmlGetProp(found->nodesetval->nodeTab[1], BAD_CAST "n");
    EXPECT_EQ(Text(n), "3");
    xmlFree(n);
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    EXPECT_FALSE(IsLoaded("libcpprest.so.2.10"));
    EXPECT_FALSE(IsLoaded("libxslt.so.1"));
}

// The first call of each function passes the resolver: integer, pointer and
// floating-point arguments, a variadic call's vector count, arguments on the
// stack and a result returned through a hidden pointer all arrive intact.
TEST_F(LazyLibraries, ArgumentsOfEveryKindPassTheFirstCall)
{
    xmlChar* number = xmlXPathCastNumberToString(2.5);
    EXPECT_EQ(Text(number), "2.5");
    xmlFree(number);

    xmlChar buffer[128];
    const int length =
        xmlStrPrintf(buffer, sizeof buffer, "%d %s %.2f %ld %c %d %.1f %d", 1, "two", 3.25, 4L, 'f', 6, 7.5, 8);
    EXPECT_EQ(Text(buffer), "1 two 3.25 4 f 6 7.5 8");
    EXPECT_EQ(length, 22);

    const web::json::value value = web::json::value::number(2.75);
    EXPECT_TRUE(value.is_double());
    EXPECT_DOUBLE_EQ(value.as_double(), 2.75);
    EXPECT_EQ(web::json::value::string("caf\xc3\xa9").serialize(), "\"caf\xc3\xa9\"");
}

TEST_F(LazyLibraries, FirstCallsFromManyThreadsAtOnceAllReachTheFunction)
{
    constexpr int threadCount = 16;
    std::latch start(threadCount);
    std::vector<std::string> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&start, &results, i] {
            start.arrive_and_wait();
            if (i % 2 == 0) {
                const auto value = web::json::value::parse("{\"n\": " + std::to_string(i) + "}");
                results[i] = std::to_string(value.at("n").as_integer());
            } else {
                xmlChar* text = xmlXPathCastNumberToString(i);
                results[i] = Text(text);
                xmlFree(text);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(results[i], std::to_string(i));
    }
}

// libexslt needs libxslt, which needs libxml2: whichever is called first, the
// ones it needs are loaded (and libxml2 set up) before it.
TEST_F(LazyLibraries, ALibraryIsLoadedAfterTheLibrariesItNeeds)
{
    exsltRegisterAll();
    // Loaded by libexslt's own loading, they would follow it.
    const int xml = LoadOrder("libxml2.so.2");
    const int xslt = LoadOrder("libxslt.so.1");
    const int exslt = LoadOrder("libexslt.so.0");
    EXPECT_GE(xml, 0);
    EXPECT_LT(xml, xslt);
    EXPECT_LT(xslt, exslt);
    const std::string sheet =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
        " xmlns:math='http://exslt.org/math' extension-element-prefixes='math'>"
        "<xsl:output method='text'/>"
        "<xsl:template match='/'>max=<xsl:value-of select='math:max(//n)'/></xsl:template>"
        "</xsl:stylesheet>";
    const std::string numbers = "<r><n>3</n><n>11</n><n>7</n></r>";
    xsltStylesheetPtr style =
        xsltParseStylesheetDoc(xmlReadMemory(sheet.data(), static_cast<int>(sheet.size()), "s.xsl", nullptr, 0));
    ASSERT_NE(style, nullptr);
    xmlDocPtr document = xmlReadMemory(numbers.data(), static_cast<int>(numbers.size()), "r.xml", nullptr, 0);
    xmlDocPtr result = xsltApplyStylesheet(style, document, nullptr);
    ASSERT_NE(result, nullptr);
    xmlChar* text = nullptr;
    int length = 0;
    ASSERT_EQ(xsltSaveResultToString(&text, &length, result, style), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), "max=11");
    xmlFree(text);
    xmlFreeDoc(result);
    xmlFreeDoc(document);
    xsltFreeStylesheet(style);
}

// The caller gets an exception it can handle, and the next call tries again.
TEST_F(LazyLibraries, ALibraryThatCannotBeLoadedIsReportedToTheCaller)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            KelLazyAbsentAnswer(41);
            ADD_FAILURE() << "a library that is not there answered";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("Error loading libKelLazyAbsent.so: "), std::string::npos)
                << error.what();
        }
    }
}

// The link script run on the given objects into <folder>/out.so, with
// `library` loaded on first use and a temporary folder of its own
// (<folder>/tmp), which it must leave empty.
struct LazyLink {
    explicit LazyLink(const std::vector<std::string>& objects, const std::string& library = KEL_LIBXML2_FILE)
        : folder(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kel-lazy-%%%%-%%%%"))
    {
        boost::filesystem::create_directories(folder / "tmp");
        const std::string description = (folder / "libraries.txt").string();
        std::ofstream(description) << "readelf " << KEL_READELF << "\nlibrary " << library << "\n";
        KelTest::ProgramRun run;
        run.program = KEL_LAZY_LINK_SCRIPT;
        run.environment["TMPDIR"] = (folder / "tmp").string();
        run.arguments = {"--description",  description, "--stubs", (folder / "stubs.s").string(), "--",
                         KEL_CXX_COMPILER, "-shared"};
        run.arguments.insert(run.arguments.end(), objects.begin(), objects.end());
        run.arguments.insert(run.arguments.end(), {"-o", (folder / "out.so").string()});
        result = KelTest::RunProgram(run);
        linked = boost::filesystem::exists(folder / "out.so");
        std::ifstream stubFile((folder / "stubs.s").string());
        stubs.assign(std::istreambuf_iterator<char>(stubFile), std::istreambuf_iterator<char>());
        for (boost::filesystem::directory_iterator it(folder / "tmp"), end; it != end; ++it) {
            leftInTemporaryFolder.push_back(it->path().filename().string());
        }
        boost::filesystem::remove_all(folder);
    }

    boost::filesystem::path folder;
    KelTest::ProgramResult result;
    bool linked = false;
    // The stubs the link wrote.
    std::string stubs;
    std::vector<std::string> leftInTemporaryFolder;
};

// The script hands over to the linker in its place, so it cleans up first.
TEST_F(LazyLibraries, ALinkLeavesNothingInTheTemporaryFolder)
{
    const LazyLink link({});
    ASSERT_TRUE(link.result.exited);
    EXPECT_EQ(link.result.exitCode, 0) << link.result.err;
    EXPECT_TRUE(link.linked);
    EXPECT_EQ(link.leftInTemporaryFolder, std::vector<std::string>{});
}

// The mathematics library, which the compiler driver links by itself, may
// be loaded on first use too (as the program loads it): its functions are
// served by stubs, not by the library the driver names.
TEST_F(LazyLibraries, ALibraryTheDriverLinksByItselfIsServedByStubsToo)
{
    const LazyLink link({KEL_MATH_USE}, KEL_MATH_LIBRARY_FILE);
    ASSERT_TRUE(link.result.exited);
    EXPECT_EQ(link.result.exitCode, 0) << link.result.err;
    EXPECT_TRUE(link.linked);
    EXPECT_NE(link.stubs.find("\ncbrt:\n"), std::string::npos) << link.stubs;
}

// A variable is read in place, with no call that could load its library
// first: referring to one fails the link with the reason and the culprit.
TEST_F(LazyLibraries, ReferringToAVariableOfTheLibraryFailsTheLink)
{
    const LazyLink link({KEL_VARIABLE_USE});
    const auto& result = link.result;
    const bool linked = link.linked;
    EXPECT_EQ(link.leftInTemporaryFolder, std::vector<std::string>{});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(linked);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("refers to variables of libraries it loads on first use"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Only functions can wait for their library to be loaded"), std::string::npos);
    for (const char* name :
         {"  xmlIsBaseCharGroup (xmlIsBaseCharGroup) of libxml2.so.2, referred to by:",
          "  xmlStringText (xmlStringText) of libxml2.so.2, referred to by:", "VariableReference.cpp.o\n"}) {
        EXPECT_NE(result.err.find(name), std::string::npos) << name << "\n" << result.err;
    }
}

}  // namespace
