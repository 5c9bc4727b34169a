// Procedures, code lines and templates of CVqlMetaCom on the repository test
// stand: the fast save through the repository's save procedure on Teradata
// (the stand answers its probe by the call's arguments), and in the three
// forms a procedure and a template that the real program imported, read,
// changed, saved, exported and shown again by the program, linked and
// deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin {
namespace {

using Dao::Testing::StandForm;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;
using testing::HasSubstr;

// A code text of `length` characters in lines of 100 (line feed included).
CString CodeOfLength(std::size_t length)
{
    // Whole lines of 99 y and a line feed are added while they fit, then a tail of z without a
    // line feed fills the rest. A length of 150 gives one full line and 50 z, 8000 gives 80 full
    // lines and no tail, and 63999 gives 639 lines and 99 z.
    CString code;
    while (code.size() < length)
        code += code.size() + 100 <= length ? CString(99, L'y') + L"\n" : CString(length - code.size(), L'z');
    return code;
}

// The arguments of a save procedure call: the key and ten chunks, the code
// cut after every 8000 characters.
CString SaveArguments(int key, const CString& code)
{
    // The code goes between the apostrophes as it stands, without doubling any in it, so this
    // helper suits code without apostrophes, such as that of CodeOfLength.
    CString arguments = std::to_wstring(key);
    // The count of full chunks also tells where the tail goes. With 63999 characters it is 7:
    // chunks 0 to 6 take 56000 characters, chunk 7 the other 7999, and chunks 8 and 9 stay empty.
    // With exactly 8000 it is 1, and the tail is cut at the end of the text, which substr allows
    // and answers with an empty string. From 80000 characters on, the ten chunks leave no place
    // for the tail.
    const std::size_t full = code.size() < 8000 ? 0 : code.size() / 8000;
    for (std::size_t i = 0; i < 10; ++i) {
        CString chunk;
        if (full == 0 && i == 0)
            chunk = code;
        else if (i < full)
            chunk = code.substr(i * 8000, 8000);
        else if (i == full && full > 0)
            chunk = code.substr(full * 8000);
        arguments += L",'" + chunk + L"'";
    }
    // The two question marks are the call's output parameters, which the recorded argument text
    // shows as plain markers.
    return arguments + L",?,?";
}

TEST(ProcedureTemplateStand, TeradataSavesProcedureCodeThroughItsSaveProcedure)
{
    Stand::FreshRepository fresh;
    const Stand::StandInfo& stand = Stand::Stand();
    // CVqlMetaCom below is built without a connection, so the repository has to be connected
    // first. The variable is not read again but keeps that connection for the whole test.
    const auto repository =
        KelCli::ConnectToMetadataRepository(Stand::kTeradataDsn, stand.user, stand.password, stand.teradataDatabase, 1);
    Stand::OdbcConnection db(Stand::kTeradataDsn, stand.user, stand.password);
    // The probe is answered -99, a save 0, the save of key 7 a failure.
    db.Execute(L"INSERT INTO public.kel_stand_call_answer VALUES ('vq_procedure_save', -99, '', '^0,''CHECKIT''')");
    // The last column is a pattern for the argument text. This row has none and answers the calls
    // that neither of the other two patterns takes, here the saves of key 5.
    db.Execute(L"INSERT INTO public.kel_stand_call_answer VALUES ('vq_procedure_save', 0, 'saved', NULL)");
    db.Execute(L"INSERT INTO public.kel_stand_call_answer VALUES ('vq_procedure_save', -3, 'locked', '^7,')");
    // Sorting by id makes back() the latest call. The table is read again at each use, so the
    // counts below grow with the calls made so far.
    const auto calls = [&db] {
        std::vector<CString> arguments;
        for (const auto& row :
             db.Query(L"SELECT arguments FROM public.kel_stand_call WHERE lower(name) = 'kelrepo.vq_procedure_save' "
                      L"ORDER BY id"))
            arguments.push_back(row.at(0).value_or(L""));
        return arguments;
    };
    // COUNT(*) gives a row even when no line matches, so the optional can be read without a test.
    const auto lines = [&db](int key) {
        return std::stoi(
            *db.Scalar(L"SELECT COUNT(*) FROM kelrepo.vq_pro_line WHERE pl_obj_key = " + std::to_wstring(key)));
    };

    CVqlMetaCom meta;
    // The probe is a call of the save procedure itself with key 0 and the word CHECKIT as its
    // first chunk. The answer -99 is what tells the program that the procedure is there.
    ASSERT_TRUE(meta.IsFastSaveAvailable()) << Utf16ToUtf8(meta.lastError);
    EXPECT_EQ(calls(), std::vector<CString>{L"0,'CHECKIT','','','','','','','','','',?,?"});

    // 8000 characters go as two chunks, the second empty; 63999 as eight.
    for (const std::size_t length : {std::size_t{150}, std::size_t{8000}, std::size_t{63999}}) {
        SCOPED_TRACE(length);
        const CString code = CodeOfLength(length);
        ASSERT_TRUE(meta.SaveCodeLines(5, code, CVqlMetaCom::ProcedureCode)) << Utf16ToUtf8(meta.lastError);
        // A successful save leaves the procedure's text in lastError, so a text there is no sign
        // of failure; the return value is.
        EXPECT_EQ(meta.lastError, L"saved") << "the procedure's message";
        EXPECT_EQ(calls().back(), SaveArguments(5, code));
        // The stand records the call but writes no code lines. A count of 0 therefore proves that
        // SaveCodeLines did not store the lines itself as well.
        EXPECT_EQ(lines(5), 0) << "the procedure stores it";
    }
    // One probe and three saves make four calls, so the probe is not repeated before each save.
    EXPECT_EQ(calls().size(), 4u);
    CString emptyChunks;
    for (int i = 0; i < 9; ++i)
        emptyChunks += L",''";
    // This checks the helper itself at the border: one full chunk and nine empty ones make up the
    // ten. Without it, a mistake in SaveArguments could hide behind an equal one in the program.
    EXPECT_EQ(SaveArguments(5, CodeOfLength(8000)), L"5,'" + CodeOfLength(8000) + L"'" + emptyChunks + L",?,?");

    // Too long, naming the save procedure in any case, or refused by it: the
    // lines are stored instead.
    ASSERT_TRUE(meta.SaveCodeLines(6, CodeOfLength(64000), CVqlMetaCom::ProcedureCode));
    EXPECT_EQ(meta.lastError, L"Procedure too big for fast save > 64000 bytes");
    EXPECT_EQ(lines(6), 640);
    // Code that mentions the save procedure is kept away from it, and the mixed case shows that
    // the search for the name ignores case.
    ASSERT_TRUE(meta.SaveCodeLines(8, L"call kelrepo.vQ_pRoCeDuRe_SaVe(1);\n", CVqlMetaCom::ProcedureCode));
    EXPECT_EQ(lines(8), 1);
    // Key 7 matches the pattern of the third answer, so the procedure is called and returns -3.
    // SaveCodeLines then stores the two lines and returns true, with the refusal's message left in
    // lastError.
    ASSERT_TRUE(meta.SaveCodeLines(7, L"select 1;\nselect 2;\n", CVqlMetaCom::ProcedureCode));
    EXPECT_EQ(meta.lastError, L"locked");
    EXPECT_EQ(lines(7), 2);
    // The four calls from before and the one for key 7 make five; the saves of keys 6 and 8 were
    // turned aside before any call.
    EXPECT_EQ(calls().size(), 5u) << "only the refused save was called";

    // Scripts and templates never go through it.
    ASSERT_TRUE(meta.SaveCodeLines(9, L"echo 1\n", CVqlMetaCom::ScriptCode));
    ASSERT_TRUE(meta.SaveTemplateLines(9, L"{{ t }}\n"));
    EXPECT_EQ(db.Scalar(L"SELECT sl_line FROM kelrepo.vq_scr_line WHERE sl_obj_key = 9"), L"echo 1\n");
    EXPECT_EQ(db.Scalar(L"SELECT tl_line FROM kelrepo.vq_zt_tem_line WHERE tl_obj_key = 9"), L"{{ t }}\n");
    EXPECT_EQ(calls().size(), 5u);
}

// One stand form with a repository of the test's own, connected.
struct FormSession {
    // The members are set up in the order of their declaration, not of this list. The repository
    // must stay declared before prefix, which is read from it.
    explicit FormSession(const StandForm& form)
        : form(form),
          repository(KelCli::ConnectToMetadataRepository(form.dsn, Stand::Stand().user, Stand::Stand().password,
                                                         form.database, 1)),
          prefix(repository->GetPrefixAndTerminator().first),
          db(form.dsn, Stand::Stand().user, Stand::Stand().password)
    {}

    // A missing value becomes the text <NULL>, which shows up plainly in a failed comparison.
    // Where a key is wanted, stoi or stol throws on that text, so a row that is not there ends the
    // test instead of giving key 0.
    std::wstring Scalar(const std::wstring& sql) const { return db.Scalar(sql).value_or(L"<NULL>"); }

    StandForm form;
    std::unique_ptr<KelCli::MetadataRepository> repository;
    std::wstring prefix;
    Stand::OdbcConnection db;
};

TEST(ProcedureTemplateStand, AnImportedProcedureIsReadAndItsCodeSavedAgain)
{
    TempDir folder;
    // The file has bare line feeds, an empty line and no line feed at its end. Read back below,
    // the code has CR LF after each line, the last one included, and the empty line is still
    // there.
    WriteBytes(folder / "load_it.sql", "select 'a';\nselect 2;\n\nend");
    const std::string file = (folder / "load_it.sql").string();
    const std::string exported = (folder / "out.sql").string();
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // Each form starts from a fresh repository, so the name load_it is free again and the
        // lookup by name finds the one import of this round.
        Stand::FreshRepository fresh;
        KelCommandTest::ExpectSucceeded(
            KelCommandTest::RunOnStand(form, {"procedure", "import-file", "-f", file}),
            "The file \"" + file + "\" was read and inserted into " + KelCommandTest::StandDescription(form));
        FormSession session(form);
        const std::wstring key =
            session.Scalar(L"SELECT ph_obj_key FROM " + session.prefix + L"vq_pro_header WHERE ph_name = 'load_it'");
        CVqlMetaCom meta;

        EXPECT_EQ(meta.GetVqlProcedureCode(std::stol(key)), L"select 'a';\r\nselect 2;\r\n\r\nend\r\n");

        // A structure with neither key nor name is refused with a message of its own, different
        // from the one for a key that no procedure has.
        structVqlProcedure procedure;
        EXPECT_FALSE(meta.GetProcedureInfo(procedure));
        EXPECT_EQ(meta.lastError, L"No Procedure Key or Name Provided for call to Get Procedure Info");
        procedure.procKey = 999999;
        EXPECT_FALSE(meta.GetProcedureInfo(procedure));
        EXPECT_EQ(meta.lastError, L"The specified procedure could not be found.");
        // Key 0 counts as not given, so setting it back lets the name decide. The call then fills
        // in the key along with the other fields.
        procedure.procKey = 0;
        procedure.name = L"load_it";
        ASSERT_TRUE(meta.GetProcedureInfo(procedure)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(std::to_wstring(procedure.procKey), key);
        EXPECT_EQ(procedure.targetKey, 0);
        EXPECT_EQ(procedure.dbType, GetMetaRepositoryRdbmsType());
        EXPECT_EQ(procedure.author, L"Orvalin KEL CLI");
        EXPECT_FALSE(procedure.created.empty());
        // The owner part of the qualified name depends on the form: the database on Teradata, the
        // connected user on Oracle and dbo otherwise.
        const CString owner = form.teradata ? form.database : form.name == "Oracle" ? Stand::Stand().user : L"dbo";
        EXPECT_EQ(procedure.qualifiedName, owner + L".load_it");
        EXPECT_FALSE(procedure.useProcedureConnection);

        // New code with quotes and CR LF, written after the old lines went,
        // comes back from the program byte for byte.
        session.db.Execute(L"DELETE FROM " + session.prefix + L"vq_pro_line WHERE pl_obj_key = " + key);
        // The text joins what is easily damaged on the way: a doubled apostrophe, double quotes,
        // an empty line, CR LF ends and a letter that takes two bytes in UTF-8.
        const std::string bytes = "update t set c = 'it''s \"q\"';\r\n\r\n-- caf\xC3\xA9\r\nselect 1;\r\n";
        ASSERT_TRUE(meta.SaveCodeLines(std::stoi(key), Utf8ToUtf16(bytes), CVqlMetaCom::ProcedureCode))
            << Utf16ToUtf8(meta.lastError);
        // The folder outlives the loop, so an export left by the previous form could pass for this
        // one's. Removing a file that is not there is no error for this call.
        std::filesystem::remove(exported);
        const KelTest::ProgramResult export_ =
            KelCommandTest::RunOnStand(form, {"procedure", "export", "--name", "load_it", "--file-name", exported});
        EXPECT_THAT(export_.out, HasSubstr("Completed successfully.\n")) << export_.out;
        EXPECT_EQ(ReadBytes(exported), bytes);
        EXPECT_EQ(meta.GetVqlProcedureCode(std::stol(key)), Utf8ToUtf16(bytes));
    }
}

TEST(ProcedureTemplateStand, AnImportedTemplateIsChangedSavedLinkedAndDeleted)
{
    TempDir folder;
    // The second line ends in blanks and the lines end in CR LF. GetCode below returns the text
    // without those blanks and with bare line feeds.
    WriteBytes(folder / "plain.peb", "CREATE TABLE {{ t }} (\r\n  a int   \r\n);\r\n");
    const std::string file = (folder / "plain.peb").string();
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::FreshRepository fresh;
        KelCommandTest::ExpectSucceeded(
            KelCommandTest::RunOnStand(form, {"template", "import-file", "-f", file}),
            "The file \"" + file + "\" was read and inserted into " + KelCommandTest::StandDescription(form));
        FormSession session(form);
        const std::wstring& p = session.prefix;
        const int key =
            std::stoi(session.Scalar(L"SELECT th_obj_key FROM " + p + L"vq_tem_header WHERE th_name = 'plain'"));
        const std::wstring keyText = std::to_wstring(key);
        CVqlMetaCom meta;

        std::unique_ptr<IVqlTemplateCom> opened = CVqlTemplateCom::Open(meta, key);
        ASSERT_TRUE(opened) << Utf16ToUtf8(meta.lastError);
        // The dirty flags are read through the concrete class. This pointer owns nothing and ends
        // with the object held by opened, so it must not be used after the template is opened
        // again further down.
        auto* concrete = dynamic_cast<CVqlTemplateCom*>(opened.get());
        ASSERT_NE(concrete, nullptr);
        EXPECT_EQ(opened->GetName(), L"plain");
        EXPECT_EQ(opened->GetTemplateType(), TemplateType(TemplateTypeCode::Ddl));
        EXPECT_EQ(opened->GetDatabaseType(), -1);
        EXPECT_EQ(opened->GetAuthor(), L"Orvalin KEL CLI");
        EXPECT_EQ(opened->GetCode(), L"CREATE TABLE {{ t }} (\n  a int\n);\n");

        // The same name leaves the header clean; the same user key does not.
        EXPECT_TRUE(opened->SetName(L"plain"));
        EXPECT_FALSE(concrete->IsHeaderDirty());
        EXPECT_FALSE(opened->SetName(L""));

        // A change of code alone touches the lines only.
        const std::wstring headerState =
            L"SELECT th_updated, th_name FROM " + p + L"vq_tem_header WHERE th_obj_key = " + keyText;
        const auto before = session.db.Query(headerState);
        ASSERT_TRUE(opened->SetCode(L"-- only code\n"));
        EXPECT_FALSE(concrete->IsHeaderDirty());
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(session.db.Query(headerState), before);
        EXPECT_EQ(session.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_tem_line WHERE tl_obj_key = " + keyText), L"1");
        // Empty code deletes every line and stores none; code saved then
        // deletes no line and stores its own.
        ASSERT_TRUE(opened->SetCode(L""));
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(session.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_tem_line WHERE tl_obj_key = " + keyText), L"0");
        ASSERT_TRUE(opened->SetCode(L"-- again\n"));
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(session.Scalar(L"SELECT tl_line FROM " + p + L"vq_tem_line WHERE tl_obj_key = " + keyText),
                  L"-- again\n");

        opened->SetUserKey(opened->GetUserKey());
        EXPECT_TRUE(concrete->IsHeaderDirty());

        // Renamed with new code and an apostrophe in its purpose; the program
        // shows it.
        ASSERT_TRUE(opened->SetName(L"renamed"));
        ASSERT_TRUE(opened->SetPurpose(L"it's mine"));
        ASSERT_TRUE(opened->SetDatabaseType(5));
        ASSERT_TRUE(opened->SetCode(L"CREATE TABLE {{ t }} (b int);\r\nGO\r\n"));
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        EXPECT_FALSE(concrete->IsHeaderDirty());
        EXPECT_FALSE(concrete->IsCodeDirty());
        EXPECT_EQ(session.Scalar(L"SELECT oo_name FROM " + p + L"vq_obj_object WHERE oo_obj_key = " + keyText),
                  L"renamed");
        EXPECT_EQ(session.Scalar(L"SELECT th_purpose FROM " + p + L"vq_tem_header WHERE th_obj_key = " + keyText),
                  L"it's mine");
        EXPECT_EQ(session.Scalar(L"SELECT ta_val_1 FROM " + p +
                                 L"vq_table_attributes WHERE ta_type = 'F' AND "
                                 L"ta_obj_key = " +
                                 keyText),
                  L"5");
        // The program runs on its own connection and so shows what was really stored. It gives the
        // line ends as CR LF.
        const KelTest::ProgramResult shown = KelCommandTest::RunOnStand(form, {"template", "show", "-n", "renamed"});
        EXPECT_THAT(shown.out, HasSubstr("Field \"Contents\" -> [CREATE TABLE {{ t }} (b int);\r\nGO\r\n]"))
            << shown.out;

        // Found by name and database type; a database type of 14 fails.
        std::vector<std::unique_ptr<IVqlTemplateCom>> found;
        // One matching type in the list is enough: the template has type 5, and 7 matches nothing.
        // With -1, its type before the change, the search succeeds but finds nothing, which is not
        // the same as the failure for 14.
        ASSERT_TRUE(meta.FindTemplates(L"ren%", {5, 7}, found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetKey(), key);
        found.clear();
        ASSERT_TRUE(meta.FindTemplates(L"ren%", {-1}, found));
        EXPECT_TRUE(found.empty());
        EXPECT_FALSE(meta.FindTemplates(L"%", {14}, found));

        // Read-only: no setter but the three, no save, no delete.
        session.db.Execute(L"UPDATE " + p +
                           L"vq_table_attributes SET ta_ind_1 = 'R' WHERE ta_type = 'F' AND "
                           L"ta_obj_key = " +
                           keyText);
        // The object in hand was loaded before the row was changed by SQL, so the template is
        // opened again to see the R.
        opened = CVqlTemplateCom::Open(meta, key);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->IsReadOnly());
        EXPECT_FALSE(opened->SetName(L"other"));
        EXPECT_FALSE(opened->SetPurpose(L"other"));
        EXPECT_FALSE(opened->SetCode(L"other"));
        EXPECT_FALSE(opened->SetDatabaseType(2));
        // The status is accepted although the template is read-only, and the refused save does not
        // lose it. Once SetReadOnly(false) is called, the next save writes both the status and the
        // W.
        opened->SetStatus(L"checked");
        EXPECT_FALSE(opened->Save());
        EXPECT_EQ(opened->Delete(true), IVqlTemplateCom::DeleteFailed);
        opened->SetReadOnly(false);
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(session.Scalar(L"SELECT ta_ind_1 FROM " + p +
                                 L"vq_table_attributes WHERE ta_type = 'F' AND "
                                 L"ta_obj_key = " +
                                 keyText),
                  L"W");
        EXPECT_EQ(session.Scalar(L"SELECT th_status FROM " + p + L"vq_tem_header WHERE th_obj_key = " + keyText),
                  L"checked");

        // Linked by a dimension (update procedure) and a source mapping
        // (custom procedure), and a connection's default.
        session.db.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (700, 'dim_x', 6)");
        // The row holds two pairs of operation and template: 1 with this template and 4 with
        // template 55. The second pair shows later what deleting does to a neighbour.
        session.db.Execute(L"INSERT INTO " + p +
                           L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1, ta_ind_2, ta_val_2) VALUES "
                           L"(700, 'L', '1', " +
                           keyText + L", '4', 55)");
        session.db.Execute(L"INSERT INTO " + p +
                           L"vq_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                           L"VALUES (800, 700, 'src')");
        // The mapping names template 56 for its update and this one as its custom procedure, so
        // one row has a reference to clear and one to keep.
        session.db.Execute(L"INSERT INTO " + p +
                           L"vq_source_mapping_att (sma_source_mapping_key, sma_update_template_key, "
                           L"sma_custom_template_key) VALUES (800, 56, " +
                           keyText + L")");
        session.db.Execute(L"INSERT INTO " + p +
                           L"vq_dbc_default_template (ddt_connect_key, ddt_template_key, ddt_operation_type) VALUES "
                           L"(3, " +
                           keyText + L", '6')");
        std::set<TemplateLink> links;
        ASSERT_TRUE(opened->GetTemplateLinks(links)) << Utf16ToUtf8(meta.lastError);
        // A link is the operation, the type and the key of the object that uses the template; the
        // source mapping appears as type 69. The connection's default is not among the links,
        // though deleting removes it as well.
        EXPECT_EQ(links, (std::set<TemplateLink>{{OperationType::UpdateRoutine, 6, 700},
                                                 {OperationType::CustomRoutine, 69, 800}}));
        const auto linked = CVqlTemplateCom::OpenLinked(meta, 800, 69, OperationType::CustomRoutine);
        ASSERT_TRUE(linked);
        EXPECT_EQ(linked->GetKey(), key);
        EXPECT_FALSE(CVqlTemplateCom::OpenLinked(meta, 800, 69, OperationType::UpdateRoutine)) << "56 is no template";

        // Without force, a linked template is reported and left alone. With force, the references
        // are cleared and the template goes.
        EXPECT_EQ(opened->Delete(false), IVqlTemplateCom::Linked);
        EXPECT_EQ(session.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_tem_header WHERE th_obj_key = " + keyText), L"1");
        EXPECT_EQ(opened->Delete(true), IVqlTemplateCom::Deleted) << Utf16ToUtf8(meta.lastError);
        // The pair of the deleted template is gone and the other has moved up into its place: 1,
        // key, 4, 55 becomes 4, 55, NULL, NULL.
        EXPECT_EQ(session.db.Query(L"SELECT ta_ind_1, ta_val_1, ta_ind_2, ta_val_2 FROM " + p +
                                   L"vq_table_attributes WHERE ta_obj_key = 700"),
                  (std::vector<Stand::Row>{{L"4", L"55", std::nullopt, std::nullopt}}));
        EXPECT_EQ(session.db.Query(L"SELECT sma_update_template_key, sma_custom_template_key FROM " + p +
                                   L"vq_source_mapping_att WHERE sma_source_mapping_key = 800"),
                  (std::vector<Stand::Row>{{L"56", std::nullopt}}));
        // Each text stops just before the key, which is appended to form the whole condition. The
        // connection's default is looked up by its template, the other rows by their own object
        // key.
        for (const std::wstring left : {L"vq_obj_object WHERE oo_obj_key = ", L"vq_tem_header WHERE th_obj_key = ",
                                        L"vq_table_attributes WHERE ta_obj_key = ", L"vq_tem_line WHERE tl_obj_key = ",
                                        L"vq_dbc_default_template WHERE ddt_template_key = "})
            EXPECT_EQ(session.Scalar(L"SELECT COUNT(*) FROM " + p + left + keyText), L"0") << Utf16ToUtf8(left);
    }
}

}  // namespace
}  // namespace Orvalin
