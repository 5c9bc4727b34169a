// "object generate-routine" of the real program with a stand-in template
// engine that misbehaves: one that never answers, or answers a byte a
// second, shows as waited for on the console and ends within a second of one
// Ctrl-C or one "cancel" typed, with nothing more written; one that sends without end (a head, a
// body, one chunk, a body said to be 4 GiB, its error output) fails the
// generation at its limit, naming the engine and the limit in the log, in
// memory bounded by the limits. Another local user's connections to the
// loopback port the engine's replies are taken in on cost the program
// bounded threads, files and time, and never reach the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/services/StandInServices.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/Patience.h"

namespace {

using Orvalin::Dao::Testing::StandForm;
using Orvalin::Dao::Testing::StandRepository;
using Orvalin::Testing::Framing;
using Orvalin::Testing::Misbehaviour;
using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInOperatorSettings;

// A fact table with an update routine template "upd_tpl", and a template of
// each name given, on the stand's first form.
struct GenerationStand {
    explicit GenerationStand(const std::vector<std::string>& templates = {})
        : form(Orvalin::Dao::Testing::StandForms().front()),
          repository(form, {L"vq_obj_object", L"vq_fact_tab", L"vq_meta_names", L"vq_dbc_connect", L"vq_dbc_target",
                            L"vq_tem_header", L"vq_pro_header", L"vq_pro_line", L"vq_obj_pro_map",
                            L"vq_table_attributes", L"vq_obj_checkout", L"vq_kel_api_audit_log"})
    {
        const std::wstring& p = repository.prefix;
        for (const std::wstring& sql : KelCommandTest::UpdateRoutineSourceRows(p))
            repository.check.Execute(sql);
        int key = 60;
        for (const std::string& name : templates)
            repository.check.Execute(L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (" +
                                     std::to_wstring(key++) + L", '" + Orvalin::Utf8ToUtf16(name) + L"', '9')");
    }

    // What a generation may change: its rows, the routine's text and the
    // audit rows.
    std::wstring State()
    {
        std::wstring counts;
        for (const wchar_t* table : {L"vq_obj_object", L"vq_pro_header", L"vq_pro_line", L"vq_kel_api_audit_log"})
            counts +=
                repository.check.Scalar(L"SELECT COUNT(*) FROM " + repository.prefix + table).value_or(L"") + L" ";
        return counts;
    }

    std::vector<std::string> Command(const std::string& templateName, const std::string& routineName) const
    {
        std::vector<std::string> arguments{"object",     "generate-routine", "-O",       "fact_sales", "-t",
                                           templateName, "--routine-name",   routineName};
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        return arguments;
    }

    const StandForm form;
    StandRepository repository;
    KelCommandTest::BatchFolder folder;
};

// A wait on the engine ends at one Ctrl-C or one "cancel": while it is
// asked and never answers, answers a byte a second or sends a reply without
// end as fast as it is read (shown as waited for once it has lasted a few
// seconds), and while it is started and never comes up (it never writes its
// first line; its start has 10 seconds). An engine that would see its
// connection end at once sees it within 0.2 s of the interrupt.
TEST(ServiceWaitStandProgram, OneInterruptEndsAWaitOnTheTemplateEngineWithinASecond)
{
    const char* const waiting = "Waiting for the template engine to answer: ";
    const struct {
        const char* name;
        // None: the engine never comes up.
        std::optional<Misbehaviour> how;
        bool seesTheEnd;
    } cases[] = {
        {"never answers", Misbehaviour::NeverAnswer, true},
        {"a byte a second", Misbehaviour::AByteASecond, false},
        {"a reply without end", Misbehaviour::EndlessTinyChunks, true},
        {"never comes up", std::nullopt, false},
    };
    for (const auto& c : cases)
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (typed ? ", \"cancel\" typed" : ", SIGINT"));
            ServiceScript script;
            if (c.how)
                script.MisbehaveOnEvaluate("upd_tpl", *c.how);
            const StandInOperatorSettings engine(script, /*silent=*/!c.how);
            GenerationStand stand;
            KelCommandTest::TypedSession session(stand.Command("upd_tpl", "waited"),
                                                 {{"KEL_PROGRAM_DATA", (stand.folder.path / "data").string()}});
            // A minute is ample for the program's start and its look-ups on a
            // busy machine.
            if (c.how)
                ASSERT_TRUE(session.WaitFor(std::string(waiting) + "3 seconds so far", 60'000)) << session.Seen();
            else
                ASSERT_TRUE(KelTest::WaitUntil([&] { return engine.Started(); })) << session.Seen();
            const std::wstring before = stand.State();
            const auto interrupted = std::chrono::steady_clock::now();
            if (typed)
                session.Type("cancel");
            else
                session.Signal(SIGINT);
            EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 5000)) << session.Seen();
            EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
            if (c.seesTheEnd) {
                // Logged as soon as the engine sees it, which is before the
                // program ends the engine.
                const auto looked = std::chrono::steady_clock::now();
                while (!engine.ClosedAt(1) && std::chrono::steady_clock::now() - looked < std::chrono::seconds(5))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ASSERT_TRUE(engine.ClosedAt(1)) << "the engine never saw its connection end";
                EXPECT_LT(*engine.ClosedAt(1) - interrupted, std::chrono::milliseconds(200));
            }
            const std::size_t cancelledAt = session.Consumed();
            EXPECT_EQ(session.WaitForEnd(60'000), 0) << session.Seen();
            EXPECT_THAT(session.Since(cancelledAt), ::testing::Not(::testing::HasSubstr(waiting)));
            EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("Failed to generate text")));
            EXPECT_EQ(stand.State(), before) << "nothing written after the cancel";
            EXPECT_EQ(
                stand.repository.check.Scalar(L"SELECT COUNT(*) FROM " + stand.repository.prefix + L"vq_pro_line"),
                L"0");
            const std::string log = KelCommandTest::ProgramLogText(stand.folder.path / "data");
            EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("did not answer within"))) << log;
        }
}

// The sanitized program keeps the blocks it frees for a while, which is
// memory it no longer holds.
std::string AsanWithoutQuarantine()
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return std::string(sanitizer != nullptr ? sanitizer : "") + ":quarantine_size_mb=0";
}

// An engine that says "100 Continue" and "102 Processing" before its real
// reply: the real reply's text is what is stored.
TEST(ServiceWaitStandProgram, TheRealReplyAfterInterimRepliesIsTheRoutinesText)
{
    ServiceScript script;
    script.OnEvaluateAfterInterim(2, "interim_tpl", 200, "OK", "text/plain; charset=utf-8",
                                  "-- the real reply\nselect 2\n");
    const StandInOperatorSettings engine(script);
    GenerationStand stand({"interim_tpl"});
    KelCommandTest::TypedSession session(stand.Command("interim_tpl", "after_interim"),
                                         {{"KEL_PROGRAM_DATA", (stand.folder.path / "data").string()}});
    EXPECT_EQ(session.WaitForEnd(120'000), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), ::testing::HasSubstr("The routine \"after_interim\" was generated")) << session.Seen();
    const std::wstring& p = stand.repository.prefix;
    const auto lines = stand.repository.check.Query(L"SELECT l.pl_line FROM " + p + L"vq_pro_line l JOIN " + p +
                                                    L"vq_obj_object o ON o.oo_obj_key = l.pl_obj_key WHERE o.oo_name "
                                                    L"= 'after_interim' ORDER BY l.pl_line_no");
    std::vector<std::wstring> stored;
    for (const auto& row : lines)
        stored.push_back(row[0].value_or(L"(null)"));
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"-- the real reply\n", L"select 2\n"}));
}

// A routine of 16 MiB, as long as the engine may send: a cancel while its
// lines are written ends the command as cancelled, with none of its lines
// left, and the routine costs the program no more than about three times its
// text.
TEST(ServiceWaitStandProgram, ACancelWhileALongRoutineIsWrittenLeavesNoLineInBoundedMemory)
{
    constexpr std::uint64_t TextBytes = std::uint64_t{16} << 20;
    ServiceScript script;
    script.OnEvaluateLongReply("long_tpl", TextBytes);
    const StandInOperatorSettings engine(script);
    GenerationStand stand({"long_tpl"});
    const std::map<std::string, std::string> environment{{"KEL_PROGRAM_DATA", (stand.folder.path / "data").string()},
                                                         {"ASAN_OPTIONS", AsanWithoutQuarantine()}};
    const auto linesOf = [&](const std::wstring& routine) {
        const std::wstring& p = stand.repository.prefix;
        return std::stol(stand.repository.check
                             .Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_pro_line l JOIN " + p +
                                     L"vq_obj_object o ON o.oo_obj_key = l.pl_obj_key WHERE o.oo_name = '" + routine +
                                     L"'")
                             .value_or(L"-1"));
    };

    // The program's own memory, with a short routine.
    KelCommandTest::TypedSession fine(stand.Command("upd_tpl", "short_one"), environment);
    ASSERT_EQ(fine.WaitForEnd(120'000), 0) << fine.Seen();
    ASSERT_THAT(fine.Seen(), ::testing::HasSubstr("was generated")) << fine.Seen();

    // The lines go out in the turn of the routines' names, seen by no other
    // session before their commit: the program's session is seen sending
    // them.
    const auto writingLines = [&] {
        return stand.repository.check
                   .Scalar(
                       L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                       L"pg_backend_pid() AND query LIKE '%INSERT INTO %vq_pro_line %'")
                   .value_or(L"0") != L"0";
    };
    KelCommandTest::TypedSession session(stand.Command("long_tpl", "long_one"), environment);
    ASSERT_TRUE(KelTest::WaitUntil([&] { return writingLines() || session.WaitFor("succeeded", 0); }))
        << session.Seen();
    session.Signal(SIGINT);
    const auto interrupted = std::chrono::steady_clock::now();
    EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 10'000)) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(2));
    EXPECT_EQ(session.WaitForEnd(120'000), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("was generated")));
    EXPECT_EQ(linesOf(L"long_one"), 0) << "the lines written before the cancel are removed";
    EXPECT_GT(linesOf(L"short_one"), 0);
    // The text as the engine sent it, one copy of it made from the bytes
    // taken, and what the lines' writing holds beside them.
    constexpr long TextKiB = static_cast<long>(TextBytes >> 10);
    EXPECT_LT(session.PeakResidentKiB(), fine.PeakResidentKiB() + 3 * TextKiB)
        << "short routine: " << fine.PeakResidentKiB() << " KiB";
}

// One batch of the program that generates a routine "r_<name>" of the fact
// table with each template named.
KelTest::ProgramResult GenerateInOneBatch(GenerationStand& stand, const std::vector<std::string>& names)
{
    std::vector<std::string> lines;
    for (const std::string& name : names)
        lines.push_back("object generate-routine -O fact_sales -t " + name + " --routine-name r_" + name);
    const auto login = KelCommandTest::StandLogin(stand.form);
    std::string repository;
    for (std::size_t i = 0; i + 1 < login.size(); i += 2)
        repository += (repository.empty() ? "\"" : ", \"") + login[i].substr(2) + "\": \"" + login[i + 1] + "\"";
    std::string commands;
    for (const std::string& line : lines)
        commands += (commands.empty() ? "\"" : ", \"") + line + "\"";
    KelTest::ProgramRun program;
    program.arguments = {"batch", "execute", "-f",
                         stand.folder.Write("generate.json", "{\"Metadata Repository\": {" + repository +
                                                                 "}, \"Commands\": [" + commands + "]}")};
    program.environment["KEL_PROGRAM_DATA"] = (stand.folder.path / "data").string();
    program.environment["ASAN_OPTIONS"] = AsanWithoutQuarantine();
    program.timeoutMs = 120'000;
    return KelTest::RunProgram(program);
}

// A template the engine answers in a way of its own, and the words the
// generation with it fails in.
struct EngineFault {
    const char* templateName;
    std::function<void(ServiceScript&, const std::string&)> script;
    std::string reason;
};

// The engine's script of the faults, with their templates' names.
ServiceScript ScriptOf(const std::vector<EngineFault>& faults, std::vector<std::string>& templates)
{
    ServiceScript script;
    for (const EngineFault& fault : faults) {
        fault.script(script, fault.templateName);
        templates.push_back(fault.templateName);
    }
    return script;
}

// Each generation of the batch failed, in the words of its fault.
void ExpectEachFailed(const KelTest::ProgramResult& result, const GenerationStand& stand,
                      const std::vector<EngineFault>& faults)
{
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    EXPECT_EQ(KelCommandTest::Occurrences(result.out, "Failed to generate text for the routine using the template."),
              faults.size())
        << result.out;
    const std::string log = KelCommandTest::ProgramLogText(stand.folder.path / "data");
    for (const EngineFault& fault : faults)
        EXPECT_THAT(log, ::testing::HasSubstr(fault.reason)) << fault.templateName;
}

TEST(ServiceWaitStandProgram, AnEngineThatSendsWithoutEndFailsTheGenerationAtItsLimitInBoundedMemory)
{
    const std::string head = "evaluate: The template engine's reply has a status line and headers longer than 64 KiB";
    const std::string body = "evaluate: The template engine's reply has a body longer than 16 MiB";
    const std::vector<EngineFault> cases = {
        {"endless_head",
         [](ServiceScript& s, const std::string& t) { s.MisbehaveOnEvaluate(t, Misbehaviour::EndlessHead); }, head},
        {"endless_body",
         [](ServiceScript& s, const std::string& t) { s.MisbehaveOnEvaluate(t, Misbehaviour::EndlessBody); }, body},
        {"endless_chunk",
         [](ServiceScript& s, const std::string& t) { s.MisbehaveOnEvaluate(t, Misbehaviour::EndlessChunk); }, body},
        {"huge_body", [](ServiceScript& s, const std::string& t) { s.OnEvaluateLongReply(t, std::uint64_t{4} << 30); },
         body},
        {"endless_interim",
         [](ServiceScript& s, const std::string& t) { s.MisbehaveOnEvaluate(t, Misbehaviour::EndlessInterim); }, head},
        {"endless_output",
         [](ServiceScript& s, const std::string& t) { s.MisbehaveOnEvaluate(t, Misbehaviour::EndlessOutput); },
         "evaluate: The template engine wrote more than 4 MiB to its standard error"},
    };
    std::vector<std::string> templates;
    const StandInOperatorSettings engine(ScriptOf(cases, templates));
    GenerationStand stand(templates);
    const auto run = [&](const std::vector<std::string>& names) { return GenerateInOneBatch(stand, names); };
    // The program's own memory, with a routine the engine renders as it
    // should.
    const KelTest::ProgramResult fine = run({"upd_tpl"});
    ASSERT_TRUE(fine.exited && fine.exitCode == 0) << fine.err;
    ASSERT_THAT(fine.out, ::testing::HasSubstr("The routine \"r_upd_tpl\" was generated")) << fine.out;

    const auto began = std::chrono::steady_clock::now();
    const KelTest::ProgramResult result = run(templates);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60)) << "each at its limit, not its time";
    ExpectEachFailed(result, stand, cases);
    // A chunk of the body held by the library up to its limit, in a buffer
    // that grows by copies to twice that, and a margin: the limits stop the
    // reply where its bytes are taken in, so no load lets it pass them.
    constexpr long LimitsKiB = 2 * (16L << 10) + (32L << 10);
    EXPECT_LT(result.peakResidentKiB, fine.peakResidentKiB + LimitsKiB);
    EXPECT_EQ(stand.repository.check.Scalar(L"SELECT COUNT(DISTINCT pl_obj_key) FROM " + stand.repository.prefix +
                                            L"vq_pro_line"),
              L"1")
        << "only the routine rendered as it should has its text";
}

// A reply whose chunk line or trailers never end, whose body comes in a
// coding the program does not undo, or whose status HTTP does not have:
// each generation fails in the words of its fault, and nothing of the reply
// is stored as the routine's text.
TEST(ServiceWaitStandProgram, AnEngineReplyFramedOrCodedBeyondWhatTheProgramTakesStoresNothing)
{
    const std::string coding =
        "evaluate: The template engine's reply is sent in a transfer coding the program cannot undo: ";
    const std::string status = "evaluate: The template engine's reply has the status ";
    const std::vector<EngineFault> cases = {
        {"ext_tpl",
         [](ServiceScript& s, const std::string& t) {
             s.OnLongFraming(ServiceScript::EvaluateKey(t), Framing::ChunkExtension, 0);
         },
         "evaluate: The template engine's reply has a chunk line or trailers longer than 64 KiB"},
        {"trailers_tpl",
         [](ServiceScript& s, const std::string& t) {
             s.OnLongFraming(ServiceScript::EvaluateKey(t), Framing::Trailers, 0);
         },
         "evaluate: The template engine's reply has a chunk line or trailers longer than 64 KiB"},
        {"gzip_last",
         [](ServiceScript& s, const std::string& t) {
             s.OnTransferCoding(ServiceScript::EvaluateKey(t), "chunked, gzip");
         },
         coding + "chunked, gzip"},
        {"gzip_first",
         [](ServiceScript& s, const std::string& t) {
             s.OnTransferCoding(ServiceScript::EvaluateKey(t), "gzip, chunked");
         },
         coding + "gzip, chunked"},
        {"status_099", [](ServiceScript& s, const std::string& t) { s.OnStatus(ServiceScript::EvaluateKey(t), 99); },
         status + "099, which HTTP does not have"},
        {"status_600", [](ServiceScript& s, const std::string& t) { s.OnStatus(ServiceScript::EvaluateKey(t), 600); },
         status + "600, which HTTP does not have"},
    };
    std::vector<std::string> templates;
    const StandInOperatorSettings engine(ScriptOf(cases, templates));
    GenerationStand stand(templates);
    const KelTest::ProgramResult result = GenerateInOneBatch(stand, templates);
    ExpectEachFailed(result, stand, cases);
    EXPECT_EQ(KelCommandTest::Occurrences(result.out, "was generated"), 0u) << result.out;
    EXPECT_EQ(stand.repository.check.Scalar(L"SELECT COUNT(*) FROM " + stand.repository.prefix + L"vq_pro_line"), L"0");
}

// An engine whose address is no plain HTTP, or whose port a narrower number
// would carry to another: the generation fails, the log names the address,
// nothing is stored, and the service on the port the address would reach
// sees no connection (nor the engine's token).
TEST(ServiceWaitStandProgram, AnEngineAddressThatIsNotPlainHttpOrWouldWrapIsRefusedNamingIt)
{
    const Orvalin::Testing::StandInAdapter listening{ServiceScript{}};
    const std::string port = std::to_string(listening.Port());
    const std::string wrapped = std::to_string(listening.Port() + 65536);
    const struct {
        std::string url;
        std::string reason;
    } cases[] = {
        {"https://127.0.0.1:" + port + "/", "evaluate: The service address \"https://127.0.0.1:" + port +
                                                "/\" is of the scheme \"https\", which the program does not speak"},
        {"http://127.0.0.1:" + wrapped + "/", "evaluate: The service address \"http://127.0.0.1:" + wrapped +
                                                  "/\" has the port \"" + wrapped +
                                                  "\", which is not a number from 1 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const StandInOperatorSettings engine(ServiceScript{}, false,
                                             R"({"success":true,"message":")" + c.url + R"(","token":"secret"})");
        GenerationStand stand;
        const KelTest::ProgramResult result = GenerateInOneBatch(stand, {"upd_tpl"});
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        EXPECT_THAT(result.out, ::testing::HasSubstr("Failed to generate text for the routine using the template."));
        EXPECT_THAT(KelCommandTest::ProgramLogText(stand.folder.path / "data"), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(stand.repository.check.Scalar(L"SELECT COUNT(*) FROM " + stand.repository.prefix + L"vq_pro_line"),
                  L"0");
    }
    EXPECT_EQ(listening.Connections(), 0u);
}

// The template engine's operator is looked for beside the program, then in
// the absolute folders of PATH only. One planted in the working folder, or in
// a folder that an empty or relative entry of PATH names, as another user may
// plant one in a shared folder, is never run, and the generation fails, its
// log naming the program and the folders looked in.
TEST(ServiceWaitStandProgram, AnOperatorPlantedWhereTheProgramRunsIsNeverRun)
{
    const std::string system = "/usr/bin:/bin";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"an empty entry", ":" + system},
        {"an empty entry last", system + ":"},
        {"a relative entry", "planted:" + system},
        {"the working folder as \".\"", ".:" + system},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationStand stand;
        const std::filesystem::path marker = stand.folder.path / "planted operator ran";
        for (const std::filesystem::path& folder : {stand.folder.path, stand.folder.path / "planted"}) {
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "VqlServiceOperator") << "#!/bin/sh\necho \"$0\" >> '" << marker.string() << "'\n";
            std::filesystem::permissions(folder / "VqlServiceOperator", std::filesystem::perms::owner_all);
        }
        KelTest::ProgramRun run;
        run.arguments = stand.Command("upd_tpl", "planted");
        run.workingFolder = stand.folder.path.string();
        run.environment["PATH"] = c.path;
        run.environment["KEL_PROGRAM_DATA"] = (stand.folder.path / "data").string();
        run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        const KelTest::ProgramResult result = KelTest::RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
        EXPECT_FALSE(std::filesystem::exists(marker)) << Orvalin::Testing::ReadBytes(marker);
        const std::string failure =
            "The program \"VqlServiceOperator\" was not found beside this program nor in an absolute folder of PATH "
            "(looked in: " +
            std::filesystem::path(KelTest::KelCliPath()).parent_path().string() + ", /usr/bin, /bin); nothing was run.";
        // The generation fails as any failure of the engine fails it, the
        // reason in the log.
        EXPECT_THAT(result.out, ::testing::HasSubstr(
                                    "An error occurred. Failed to generate text for the routine using the template."))
            << result.out;
        EXPECT_THAT(KelCommandTest::ProgramLogText(stand.folder.path / "data"), ::testing::HasSubstr(failure));
        EXPECT_THAT(result.out, ::testing::Not(::testing::HasSubstr("was generated"))) << result.out;
        EXPECT_EQ(stand.repository.check.Scalar(L"SELECT COUNT(*) FROM " + stand.repository.prefix + L"vq_pro_line"),
                  L"0");
    }
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ProcFile(pid_t pid, const std::string& name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The TCP ports the process listens on, on any address (as ss -ltnp finds
// them: its sockets' inodes in the system's tables).
std::vector<int> ListeningPorts(pid_t pid)
{
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ProcFile(pid, "fd"), error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            sockets.insert(target.substr(8, target.size() - 9));
    }
    std::vector<int> ports;
    for (const char* name : {"net/tcp", "net/tcp6"}) {
        std::ifstream table(ProcFile(pid, name));
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string number, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> number >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && sockets.count(inode) != 0)
                ports.push_back(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

int ThreadCount(pid_t pid)
{
    std::ifstream status(ProcFile(pid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

int OpenFileCount(pid_t pid)
{
    std::error_code error;
    int count = 0;
    for (auto it = fs::directory_iterator(ProcFile(pid, "fd"), error); !error && it != fs::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

// The processor time the process has used, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream file(ProcFile(pid, "stat"));
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // After the name, which may hold spaces: the state is the 3rd field,
    // user and system time the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i)
        fields >> field;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Waits until the engine has the program's request.
void WaitUntilAsked(const StandInOperatorSettings& engine)
{
    KelTest::WaitUntil([&] { return !engine.Requests().empty(); });
}

// While the engine answers a generation slowly, the program listens on no
// port that another local user could reach (its requests go to the engine
// over connections of its own), its threads and files stay as they were,
// and the real reply is stored, over the one connection the engine took.
TEST(ServiceWaitStandProgram, WhileAGenerationWaitsTheProgramListensOnNoPortAndHoldsItsThreadsAndFiles)
{
    ServiceScript script;
    // Five seconds of interim replies, 50 ms apart, before the real one.
    script.OnEvaluateAfterInterim(100, "slow_tpl", 200, "OK", "text/plain; charset=utf-8",
                                  "-- the real reply\nselect 3\n");
    const StandInOperatorSettings engine(script);
    GenerationStand stand({"slow_tpl"});
    KelCommandTest::TypedSession session(stand.Command("slow_tpl", "waited"),
                                         {{"KEL_PROGRAM_DATA", (stand.folder.path / "data").string()}});
    WaitUntilAsked(engine);
    ASSERT_FALSE(engine.Requests().empty()) << session.Seen();
    const pid_t pid = session.Pid();
    const int threadsBefore = ThreadCount(pid);
    const int filesBefore = OpenFileCount(pid);
    int mostThreads = 0;
    int mostFiles = 0;
    std::size_t mostPorts = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(3000);
    while (Clock::now() < until && !session.HasEnded()) {
        mostThreads = std::max(mostThreads, ThreadCount(pid));
        mostFiles = std::max(mostFiles, OpenFileCount(pid));
        mostPorts = std::max(mostPorts, ListeningPorts(pid).size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(mostPorts, 0u) << "no port of the program's own";
    EXPECT_LE(mostThreads, threadsBefore + 1) << "before: " << threadsBefore;
    EXPECT_LE(mostFiles, filesBefore + 2) << "before: " << filesBefore;

    EXPECT_EQ(session.WaitForEnd(120'000), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), ::testing::HasSubstr("The routine \"waited\" was generated")) << session.Seen();
    const std::wstring& p = stand.repository.prefix;
    const auto lines = stand.repository.check.Query(L"SELECT l.pl_line FROM " + p + L"vq_pro_line l JOIN " + p +
                                                    L"vq_obj_object o ON o.oo_obj_key = l.pl_obj_key WHERE o.oo_name "
                                                    L"= 'waited' ORDER BY l.pl_line_no");
    std::vector<std::wstring> stored;
    for (const auto& row : lines)
        stored.push_back(row[0].value_or(L"(null)"));
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"-- the real reply\n", L"select 3\n"}));
    std::set<int> carried;
    for (const auto& request : engine.Requests())
        carried.insert(request.connection);
    EXPECT_EQ(engine.Connections(), carried.size()) << "every connection the engine took carried a request";
}

// Sets the process's soft limit of open files.
void LimitFiles(pid_t pid, rlim_t most)
{
    rlimit files{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &files), 0);
    files.rlim_cur = most;
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &files, nullptr), 0);
}

// A wait on the engine while the program may open no more files (its
// RLIMIT_NOFILE lowered below the files it has open, once it waits): it uses
// next to no processor time meanwhile, one SIGINT ends a wait on an engine
// that never answers within half a second, and the engine's slow reply is
// read over the connection the request holds, and stored once the program
// may open files again.
TEST(ServiceWaitStandProgram, AWaitAtTheFileLimitCostsNoProcessorTimeAndOneInterruptStillEndsTheProgram)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered after 7 s" : "never answered, SIGINT");
        ServiceScript script;
        if (answered)
            script.OnEvaluateAfterInterim(140, "upd_tpl", 200, "OK", "text/plain; charset=utf-8",
                                          "-- the real reply\nselect 4\n");
        else
            script.MisbehaveOnEvaluate("upd_tpl", Misbehaviour::NeverAnswer);
        const StandInOperatorSettings engine(script);
        GenerationStand stand;
        KelCommandTest::TypedSession session(stand.Command("upd_tpl", "limited"),
                                             {{"KEL_PROGRAM_DATA", (stand.folder.path / "data").string()}});
        WaitUntilAsked(engine);
        ASSERT_FALSE(engine.Requests().empty()) << session.Seen();
        const pid_t pid = session.Pid();
        // Below the files it has open; in the sanitized build a few above
        // them: the sanitizers look at an object's type through a pipe, and
        // a program that can make none has every object taken for one of no
        // type.
        LimitFiles(pid, static_cast<rlim_t>(OpenFileCount(pid) + (KEL_ADDRESS_SANITIZER ? 8 : -1)));

        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double before = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        EXPECT_LT(CpuSeconds(pid) - before, 0.25) << "processor time over 5 s of the wait";
        if (answered) {
            LimitFiles(pid, 1024);
            EXPECT_EQ(session.WaitForEnd(120'000), 0) << session.Seen();
            EXPECT_THAT(session.Seen(), ::testing::HasSubstr("The routine \"limited\" was generated"))
                << session.Seen();
            EXPECT_EQ(
                stand.repository.check.Scalar(L"SELECT COUNT(*) FROM " + stand.repository.prefix + L"vq_pro_line"),
                L"2");
        } else {
            const auto interrupted = Clock::now();
            session.Signal(SIGINT);
            while (!session.HasEnded() && Clock::now() - interrupted < std::chrono::seconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_LT(Clock::now() - interrupted, std::chrono::milliseconds(500));
            EXPECT_EQ(session.WaitForEnd(10'000), 0) << session.Seen();
        }
        EXPECT_EQ(engine.Connections(), 1u) << "the request's one connection";
    }
}

}  // namespace
