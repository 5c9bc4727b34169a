// The exact SQL of the object versions (vq_obj_versions), the version numbers
// (vq_version_sequence, the Oracle sequence vq_version_seq) and the
// check-outs (vq_obj_checkout) in every RDBMS form, through the recording
// driver; and how the answers become numbers and flags.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Versions/ObjVersionsTable.h"
#include "DaoLib/Versions/VersionSequenceTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// Ends in a line break, so that each case can add its WHERE clause directly.
const std::wstring SelectVersions =
    L"SELECT ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, ov_version_description, ov_version_detail, "
    L"ov_creation_date, ov_retain_till_date, ov_target_key\nFROM $vq_obj_versions\n";

// Stops after VALUES because the two dates differ by RDBMS: the creation date is the server's
// current time and the keep-until date comes from the arguments. The cases add the values in the
// order of these columns.
const std::wstring InsertVersion =
    L"INSERT INTO $vq_obj_versions (ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, "
    L"ov_version_description, ov_version_detail, ov_creation_date, ov_retain_till_date, ov_target_key) VALUES ";

TEST(ObjVersionsTableSql, EveryStatementInEachRdbmsForm)
{
    // The keep-until date in the four date forms: Db2 and Teradata pad month
    // and day to two digits, Oracle and SQL Server write plain numbers.
    const std::wstring values = L"(12, 34, 'O''Brien', 1, 'Auto version on regeneration by o''neil', '', ";
    // The third member of a case holds the statements common to all forms. Where it is empty and a
    // fourth follows, the statements are listed by RDBMS number: 2 is SQL Server, 3 Db2, 4
    // Teradata and 5 Oracle.
    const std::vector<StatementCase<IObjVersionsTable>> cases = {
        {"insert, kept until a day in each date form",
         [](auto& t) {
             // The last four arguments are year, month, day and target key, so 2026, 3, 7, 5
             // becomes the seventh of March 2026 and a final 5. The quotes in name and description
             // are doubled, and the empty detail is written as ''.
             t.Insert(12, 34, L"O'Brien", 1, L"Auto version on regeneration by o'neil", L"", 2026, 3, 7, 5);
         },
         {},
         {{2, {InsertVersion + values + L"GETDATE(), CONVERT(DATETIME, '2026/3/7', 111), 5)"}},
          {3,
           {InsertVersion + values +
            L"CURRENT TIMESTAMP, TIMESTAMP_FORMAT('2026-03-07 00:00:00', 'YYYY-MM-DD HH24:MI:SS'), 5)"}},
          {4, {InsertVersion + values + L"CURRENT_TIMESTAMP, CAST('2026-03-07' AS TIMESTAMP FORMAT 'Y4-MM-DD'), 5)"}},
          {5, {InsertVersion + values + L"SYSDATE, TO_DATE('2026/3/7', 'YYYY/MM/DD'), 5)"}}}},
        {"two-digit month and day are written as they are",
         [](auto& t) { t.Insert(1, 2, L"n", 3, L"d", L"x'y", 2027, 12, 31, 0); },
         {},
         {{2, {InsertVersion + L"(1, 2, 'n', 3, 'd', 'x''y', GETDATE(), CONVERT(DATETIME, '2027/12/31', 111), 0)"}},
          {3,
           {InsertVersion + L"(1, 2, 'n', 3, 'd', 'x''y', CURRENT TIMESTAMP, "
                            L"TIMESTAMP_FORMAT('2027-12-31 00:00:00', 'YYYY-MM-DD HH24:MI:SS'), 0)"}},
          {4,
           {InsertVersion + L"(1, 2, 'n', 3, 'd', 'x''y', CURRENT_TIMESTAMP, "
                            L"CAST('2027-12-31' AS TIMESTAMP FORMAT 'Y4-MM-DD'), 0)"}},
          {5, {InsertVersion + L"(1, 2, 'n', 3, 'd', 'x''y', SYSDATE, TO_DATE('2027/12/31', 'YYYY/MM/DD'), 0)"}}}},
        {"by object",
         [](auto& t) { EXPECT_TRUE(t.GetByObjKey(34)->WasEmpty()); },
         {SelectVersions + L"WHERE ov_obj_key = 34"}},
        {"latest of a name and type",
         [](auto& t) { t.GetLatestByNameAndType(L"o'brien", 1); },
         {SelectVersions + L"WHERE ov_version_no IN(\n   SELECT MAX(ov_version_no)\n   FROM $vq_obj_versions\n"
                           L"   WHERE UPPER(ov_obj_name) = UPPER('o''brien')\n   AND ov_obj_type_key = 1\n)"}},
    };
    ExpectStatementsInEachForm<IObjVersionsTable>(
        cases, [](RecordedFactory& r) { r.Answer<ObjVersionsTableRow>(L"SELECT", {}); },
        [](RecordedFactory& r) { return r.factory.CreateObjVersionsTable({}); });
}

TEST(VersionSequenceTableSql, EveryStatementInEachRdbmsForm)
{
    // SCOPE_IDENTITY sees just the identities made in its own batch, so insert and select have to
    // travel as one request. Teradata stores its session with the row and takes the highest number
    // of that session, so a number drawn by another session at the same time is not picked up.
    // Oracle needs no row at all.
    const std::vector<StatementCase<IVersionSequenceTable>> cases = {
        {"a new number: a sequence row and its identity (on SQL Server in the one request that made it), or the "
         "Oracle sequence",
         [](auto& t) { EXPECT_EQ(t.GetNextVersionNumber(), 81); },
         {},
         {{2, {L"INSERT INTO $vq_version_sequence (vs_date) VALUES (GETDATE());\nSELECT SCOPE_IDENTITY()"}},
          {3,
           {L"INSERT INTO $vq_version_sequence (vs_date) VALUES (CURRENT TIMESTAMP)",
            L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"}},
          {4,
           {L"INSERT INTO $vq_version_sequence (vs_sequence, vs_date, vs_session) VALUES (NULL, CURRENT_TIMESTAMP, "
            L"SESSION)",
            L"SELECT MAX(vs_sequence) FROM $vq_version_sequence WHERE vs_session = SESSION"}},
          {5, {L"SELECT vq_version_seq.nextval FROM dual"}}}},
    };
    ExpectStatementsInEachForm<IVersionSequenceTable>(
        cases,
        [](RecordedFactory& r) {
            // The insert's row count comes first, as SQL Server answers.
            r.sql.When(L"SELECT SCOPE_IDENTITY()").RowCount(1).NextResult().Column(L"value", "integer").Row({L"81"});
            r.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"81"});
            // The second row, 3, must be ignored; the first row read is the answer.
            r.AnswerInteger(L"SELECT MAX(vs_sequence)", {L"81", L"3"});
            r.AnswerInteger(L"vq_version_seq.nextval", {L"81"});
        },
        [](RecordedFactory& r) { return r.factory.CreateVersionSequenceTable({}); });
}

// No row is -1; a NULL number is an error; the number's buffer is gone
// afterwards, so the next read on the statement binds its own.
TEST(VersionSequenceTableSql, NoRowIsMinusOneAndNullIsAnError)
{
    RecordedFactory none(Testing::SqlServerForm);
    // A result without rows means that no number was made, which the caller sees as -1.
    none.AnswerInteger(L"SCOPE_IDENTITY", {});
    EXPECT_EQ(none.factory.CreateVersionSequenceTable({})->GetNextVersionNumber(), -1);
    // The identity read in a request of its own is NULL on SQL Server.
    RecordedFactory lone(Testing::SqlServerForm);
    // Like the regular answer, but with NULL in the second result. This must raise an error and
    // not pass for a version number.
    lone.sql.When(L"SCOPE_IDENTITY").RowCount(1).NextResult().Column(L"value", "integer").Row({std::nullopt});
    EXPECT_EQ(ErrorOf([&] { lone.factory.CreateVersionSequenceTable({})->GetNextVersionNumber(); }),
              "Can't access null object");
    RecordedFactory null(Testing::OracleForm);
    null.AnswerInteger(L"nextval", {std::nullopt});
    // The test makes the statement itself and hands it to the table, so that it can go on using
    // the same statement after the failed read.
    auto statement = null.connection->CreateStatement();
    EXPECT_EQ(ErrorOf([&] { null.factory.CreateVersionSequenceTable(statement)->GetNextVersionNumber(); }),
              "Can't access null object");
    // The next result is text. If the integer buffer of the failed read were still bound, this
    // fetch would try to put "left over" into it.
    null.sql.When(L"SELECT 'left over'").Column(L"t", "varchar").Row({L"left over"});
    statement->ExecDirect(L"SELECT 'left over'");
    // ErrorOf gives "no error" when the call does not throw, so this checks that the fetch
    // succeeds even though the read before it ended in an exception.
    EXPECT_EQ(ErrorOf([&] { statement->Fetch(); }), "no error");
}

const std::wstring SelectCheckouts =
    L"SELECT oc_obj_key, oc_user_key, oc_checkout_date, oc_checkout_till, oc_checkout_by, oc_checkout_pwd, "
    L"oc_checkout_reason, oc_checkout_contact, oc_checkout_flags\nFROM $vq_obj_checkout\n";

TEST(ObjCheckoutTableSql, EveryStatementInEachRdbmsForm)
{
    // The object type decides how a name is looked up. Type 10 joins the index headers and
    // compares the index table name; type 5, standing for the rest, joins the object registry and
    // compares the registry name. Both comparisons ignore case.
    const std::vector<StatementCase<IObjCheckoutTable>> cases = {
        {"by object", [](auto& t) { t.GetByObjKey(34); }, {SelectCheckouts + L"WHERE oc_obj_key = 34"}},
        {"an index by its index table name",
         [](auto& t) { t.GetByObjectTypeAndName(10, L"ix'1"); },
         {SelectCheckouts + L"INNER JOIN $vq_index_header ON ih_obj_key = oc_obj_key\n"
                            L"WHERE UPPER(ih_table) = UPPER('ix''1')"}},
        {"any other object by its registry name",
         [](auto& t) { t.GetByObjectTypeAndName(5, L"fact'1"); },
         {SelectCheckouts + L"INNER JOIN $vq_obj_object ON oo_obj_key = oc_obj_key\n"
                            L"WHERE UPPER(oo_name) = UPPER('fact''1')"}},
        {"any checked out",
         [](auto& t) { EXPECT_TRUE(t.IsAnyObjectCheckedOut()); },
         {L"SELECT MIN(oc_obj_key)\nFROM $vq_obj_checkout\n"}},
        {"delete",
         [](auto& t) { EXPECT_TRUE(t.DeleteByObjKey(34)); },
         {L"DELETE FROM $vq_obj_checkout WHERE oc_obj_key = 34"}},
    };
    ExpectStatementsInEachForm<IObjCheckoutTable>(
        cases,
        [](RecordedFactory& r) {
            // The lowest key 3 makes the "any checked out" case true. The row reads begin with
            // "SELECT oc_obj_key" and so get their own, empty answer.
            r.AnswerInteger(L"SELECT MIN(oc_obj_key)", {L"3"});
            r.Answer<ObjCheckoutTableRow>(L"SELECT oc_obj_key", {});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateObjCheckoutTable({}); });
}

// Only a lowest key other than 0 says that something is checked out.
TEST(ObjCheckoutTableSql, AnyCheckedOutIsALowestKeyOtherThanZero)
{
    // The rows answered to the MIN query and the flag expected from them; an inner nullopt is a
    // row holding NULL.
    struct Case {
        std::vector<std::optional<std::wstring>> lowest;
        bool checkedOut;
    };
    // No row, a NULL minimum, as an empty table gives, and 0 all mean that nothing is checked out.
    // A negative key such as -2 counts as checked out, so the test is for unequal to 0, not
    // greater than 0. With 7 and 0 the first row decides.
    for (const Case& c : {Case{{}, false}, Case{{std::nullopt}, false}, Case{{L"0"}, false}, Case{{L"-2"}, true},
                          Case{{L"7", L"0"}, true}}) {
        RecordedFactory repository(Testing::TeradataForm);
        repository.AnswerInteger(L"MIN(oc_obj_key)", c.lowest);
        EXPECT_EQ(repository.factory.CreateObjCheckoutTable({})->IsAnyObjectCheckedOut(), c.checkedOut);
    }
    RecordedFactory none(Testing::SqlServerForm);
    // A delete that finds no check-out for the key reports false and raises no error.
    none.sql.When(L"DELETE").NoData();
    EXPECT_FALSE(none.factory.CreateObjCheckoutTable({})->DeleteByObjKey(1));
}

}  // namespace
}  // namespace Orvalin::Dao
