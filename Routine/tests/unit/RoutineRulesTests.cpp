// The rules of routine generation that need no repository: the operation
// texts, where each operation may generate a routine, the base-name helpers,
// how a routine's text becomes lines and the version description.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/NamingRows.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"
#include "Routine/RoutineTypeDataAccess.h"

namespace Orvalin::Routine {
namespace {

using Orvalin::Testing::ErrorOf;

// Checks parsing, permission, naming and line-splitting rules on values built in memory, mostly
// through local tables of inputs and expected results that a loop walks. The loops use EXPECT, so
// one failing row does not hide the later ones, and most stream the row's input to identify it.
// Factory failures are compared by message through ErrorOf. The one setting that outlives a test
// body is the repository type: the permission matrix sets it for each row, and its fixture puts it
// back to 0.
TEST(RoutineOperationText, WholeTextsInAnyCaseAndNothingElse)
{
    const struct {
        const char* text;
        std::optional<RoutineOperation> operation;
    } cases[] = {
        {"Update", RoutineOperation::Update},
        {"CUSTOM", RoutineOperation::Custom},
        {"load", RoutineOperation::Load},
        {"post-load", RoutineOperation::PostLoad},
        {"POST-LOAD", RoutineOperation::PostLoad},
        {"PostLoad", std::nullopt},
        {" Load", std::nullopt},
        {"Load ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoutineOperationFromText(c.text), c.operation) << c.text;

    // The way back has one spelling: "post-load" and "POST-LOAD" both parse, but the text given is
    // "Post-Load", with the hyphen the enumerator's name lacks.
    EXPECT_EQ(RoutineOperationToText(RoutineOperation::PostLoad), L"Post-Load");
    EXPECT_EQ(RoutineOperationToText(RoutineOperation::Update), L"Update");
    // 4 and -1 lie just outside the enumerators on either side; each gives no text instead of a
    // neighbour's.
    EXPECT_EQ(RoutineOperationToText(static_cast<RoutineOperation>(4)), std::nullopt);
    EXPECT_EQ(RoutineOperationToText(static_cast<RoutineOperation>(-1)), std::nullopt);
    EXPECT_EQ(RoutineTypeToText(RoutineType::Script), L"Script");
    EXPECT_EQ(RoutineOwnerTypeToText(RoutineOwnerType::SourceMapping), L"Source-Mapping");
}

// Without a type key the column stays unset, which is how the matrix gets its NULL object type.
// The object key is the same for every row, so the cases differ only in what they pass.
Dao::ObjObjectTableRow TargetOfType(std::optional<std::int32_t> typeKey)
{
    Dao::ObjObjectTableRow row;
    row.oo_obj_key.Set(1);
    if (typeKey)
        row.oo_type_key.Set(*typeKey);
    return row;
}

class RepositoryType : public testing::Test {
protected:
    // Runs after each test of the fixture, even when an expectation failed, so a repository type
    // set by the matrix cannot reach a later test.
    ~RepositoryType() override { SetMetaRepositoryRdbmsType(0); }
};

using IsAllowedMatrix = RepositoryType;

// Each row is one full combination of inputs, and neighbouring rows often change a single one to
// show which input decides. An update script on object type 5 and database type 13 is allowed with
// repository 2 but refused with repository 4.
TEST_F(IsAllowedMatrix, EachOperationOnItsTargets)
{
    constexpr auto P = RoutineType::Procedure;
    constexpr auto S = RoutineType::Script;
    constexpr auto U = RoutineOperation::Update;
    constexpr auto C = RoutineOperation::Custom;
    constexpr auto L = RoutineOperation::Load;
    constexpr auto PL = RoutineOperation::PostLoad;
    // Typed as the column's optional so that it can stand in the table beside plain numbers.
    const std::optional<std::int32_t> null;
    const struct {
        RoutineOperation operation;
        RoutineType type;
        std::optional<std::int32_t> objectType;
        // The database type of the target, passed to IsAllowed as an argument; the repository's
        // type below is a separate input that reaches it only through the session setting.
        std::int32_t databaseType;
        int repository;
        bool allowed;
    } cases[] = {
        // Views: update only on Teradata, custom everywhere.
        {U, P, 18, 4, 2, true},
        {U, P, 18, 2, 2, false},
        {C, P, 18, 4, 2, true},
        {C, P, 18, 2, 2, true},
        // Nothing on a Tabular target.
        {U, P, 5, 12, 2, false},
        {C, P, 5, 12, 2, false},
        {U, P, 18, 12, 2, false},
        {C, P, 32, 12, 2, false},
        {U, P, 5, 2, 2, true},
        {U, P, 26, 5, 5, true},
        {U, P, 33, 2, 2, false},
        {U, P, 8, 2, 2, false},
        {C, P, 1, 2, 2, false},
        // A NULL object type allows nothing.
        {U, P, null, 2, 2, false},
        {C, P, null, 2, 2, false},
        {L, S, null, 2, 2, false},
        {PL, P, null, 2, 2, false},
        // Scripts only on a custom target of a SQL Server or Oracle repository.
        {U, S, 5, 13, 2, true},
        {U, S, 5, 13, 5, true},
        {U, S, 5, 13, 4, false},
        {U, S, 5, 13, 3, false},
        {U, S, 5, 2, 2, false},
        {C, S, 6, 13, 5, true},
        {C, S, 6, 4, 5, false},
        // Load tables: a load script anywhere, never a load procedure.
        {L, S, 8, 2, 4, true},
        {L, S, 8, 12, 4, true},
        {L, P, 8, 2, 2, false},
        {L, S, 5, 13, 2, false},
        // Post-load: a procedure anywhere, a script under the custom-target rule.
        {PL, P, 8, 12, 4, true},
        {PL, P, 8, 2, 2, true},
        {PL, S, 8, 2, 2, false},
        {PL, S, 8, 13, 2, true},
        {PL, S, 8, 13, 4, false},
        {PL, P, 5, 2, 2, false},
    };
    for (const auto& c : cases) {
        // IsAllowed has no parameter for the repository, so its type must be set before the call.
        // Setting it for every row also keeps a row from depending on the one before it.
        SetMetaRepositoryRdbmsType(c.repository);
        const auto access = CreateRoutineOperationDataAccess(c.operation);
        // The -99 in the message only marks a NULL object type when a row fails; IsAllowed itself
        // gets the row with the column unset.
        EXPECT_EQ(access->IsAllowed(c.type, TargetOfType(c.objectType), c.databaseType), c.allowed)
            << "operation " << static_cast<int>(c.operation) << ", type " << static_cast<int>(c.type) << ", object "
            << c.objectType.value_or(-99) << ", database " << c.databaseType << ", repository " << c.repository;
    }
}

// Custom and post-load share the operation type CustomRoutine, so only the naming group tells them
// apart here. Load pairs LoadScript with the UpdateScript naming group.
TEST(RoutineOperationAccess, OperationTypesAndNamingGroups)
{
    const struct {
        RoutineOperation operation;
        OperationType type;
        KelObjectType::NamingGroup naming;
    } cases[] = {
        {RoutineOperation::Update, OperationType::UpdateRoutine, KelObjectType::NamingGroup::UpdateProcedure},
        {RoutineOperation::Custom, OperationType::CustomRoutine, KelObjectType::NamingGroup::CustomProcedure},
        {RoutineOperation::Load, OperationType::LoadScript, KelObjectType::NamingGroup::UpdateScript},
        {RoutineOperation::PostLoad, OperationType::CustomRoutine, KelObjectType::NamingGroup::PostProcedure},
    };
    for (const auto& c : cases) {
        const auto access = CreateRoutineOperationDataAccess(c.operation);
        EXPECT_EQ(access->GetOperationType(), c.type);
        EXPECT_EQ(access->GetNameKind(), static_cast<std::int32_t>(c.naming));
    }
    // The factory must throw for a value past the last operation, not hand back an empty pointer
    // that the callers would dereference.
    EXPECT_EQ(ErrorOf([] { CreateRoutineOperationDataAccess(static_cast<RoutineOperation>(4)); }),
              "invalid routine operation");
}

TEST(RoutineTypeAccess, ObjectTypesTargetsAndInvalidTypes)
{
    const auto procedure = CreateRoutineTypeDataAccess(RoutineType::Procedure);
    const auto script = CreateRoutineTypeDataAccess(RoutineType::Script);
    EXPECT_EQ(procedure->GetObjectType(), 1);
    EXPECT_EQ(procedure->GetRoutineType(), RoutineType::Procedure);
    EXPECT_EQ(script->GetObjectType(), 3);
    EXPECT_EQ(script->GetRoutineType(), RoutineType::Script);
    EXPECT_EQ(ErrorOf([] { CreateRoutineTypeDataAccess(static_cast<RoutineType>(2)); }), "invalid routine type");

    Dao::ObjObjectTableRow target = TargetOfType(5);
    // 7 differs from the database types passed below and from 0, so a result of 7 can only be the
    // row's own target key.
    target.oo_target_key.Set(7);
    // A procedure takes a SQL Server object's target, nothing elsewhere; a
    // script never takes one.
    EXPECT_EQ(procedure->DetermineTarget(target, 2), 7);
    EXPECT_EQ(procedure->DetermineTarget(target, 4), 0);
    EXPECT_EQ(procedure->DetermineTarget(target, 0), 0);
    EXPECT_EQ(script->DetermineTarget(target, 2), 0);
    // A NULL target key gives 0 even for database type 2, the same result as a procedure that
    // takes no target.
    target.oo_target_key.SetNull();
    EXPECT_EQ(procedure->DetermineTarget(target, 2), 0);
}

TEST(RoutineBaseNames, PrefixesPostfixesAndNumericTails)
{
    const struct {
        const wchar_t* name;
        const wchar_t* prefix;
        const wchar_t* postfix;
        const wchar_t* stripped;
    } strips[] = {
        {L"load_customer", L"load_", L"", L"customer"},
        // Stripping would leave nothing: the name stays.
        {L"load_", L"load_", L"", L"load_"},
        {L"stage_sales_tmp", L"stage_", L"_tmp", L"sales"},
        {L"stage_tmp_sales", L"", L"_tmp", L"stage_tmp_sales"},
        {L"LOAD_customer", L"load_", L"", L"LOAD_customer"},
        {L"customer_tmp", L"", L"_tmp", L"customer"},
        {L"x", L"", L"", L"x"},
        {L"", L"a", L"b", L""},
    };
    // Affixes match only at their own end of the name and in exact case, unlike the operation
    // texts. "stage_sales_tmp" loses 6 characters in front and 4 behind, leaving "sales", while
    // "stage_tmp_sales" keeps its inner "_tmp".
    for (const auto& c : strips)
        EXPECT_EQ(StripPrefixAndPostfix(c.name, c.prefix, c.postfix), c.stripped) << c.name;

    const struct {
        const wchar_t* name;
        RoutineBaseName split;
    } splits[] = {
        {L"sales_12", {L"sales", L"_12"}},
        {L"sales12", {L"sales12", L""}},
        {L"12", {L"12", L""}},
        {L"sales_", {L"sales_", L""}},
        {L"_7", {L"", L"_7"}},
        {L"a_b_003", {L"a_b", L"_003"}},
        {L"", {L"", L""}},
    };
    // A suffix needs an underscore followed by digits up to the end, and it keeps the underscore
    // and leading zeros: "a_b_003" splits at its last underscore into "a_b" and "_003". Base and
    // suffix joined give the name back in every row. Unlike stripping, splitting may leave an
    // empty base, as "_7" shows.
    for (const auto& c : splits)
        EXPECT_EQ(SplitNumericSuffix(c.name), c.split) << c.name;
}

// Every line handed out ends in a line feed, added when the last one lacks it, and a final line
// feed starts no extra empty line. A carriage return is kept as content, so "no line feed\r"
// becomes "no line feed\r\n". The last case shows UTF-8 being decoded: the bytes C3 A9 arrive as
// the single character U+00E9.
TEST(RoutineText, OneLinePerLineFeed)
{
    using Lines = std::vector<std::wstring>;
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"one\ntwo", {L"one\n", L"two\n"}},
        {"one\n", {L"one\n"}},
        {"", {}},
        {"one\r\ntwo", {L"one\r\n", L"two\n"}},
        {"\n\n", {L"\n", L"\n"}},
        {"a\n\nb\n", {L"a\n", L"\n", L"b\n"}},
        {"no line feed\r", {L"no line feed\r\n"}},
        {"caf\xC3\xA9\n\xF0\x9F\x99\x82", {L"caf\u00E9\n", L"\U0001F642\n"}},
    };
    for (const auto& c : cases) {
        Lines lines;
        ForEachRoutineLine(c.text, [&](std::wstring line) { lines.push_back(std::move(line)); });
        // PrintToString escapes control characters, so a failure shows the line ends instead of
        // breaking the message at them.
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(std::string(c.text));
    }
}

TEST(RoutineVersion, DescriptionNamesTheUserWhenGiven)
{
    EXPECT_EQ(RegenerationVersionDescription(std::nullopt), L"Auto version on regeneration");
    EXPECT_EQ(RegenerationVersionDescription(L"o'neil"), L"Auto version on regeneration by o'neil");
    // An empty user name still counts as given and leaves "by " at the end; only nullopt drops
    // that part. The apostrophe above passes through undoubled.
    EXPECT_EQ(RegenerationVersionDescription(L""), L"Auto version on regeneration by ");
}

TEST(RoutineHeaderFields, LockAndEditingUserOfEitherKind)
{
    Dao::ProHeaderTableRow procedure;
    EXPECT_EQ(RoutineHeaderLockIndicator(RoutineHeader(procedure)), L"");
    EXPECT_EQ(RoutineHeaderUserKey(RoutineHeader(procedure)), std::nullopt);
    procedure.ph_user_key.Set(4);
    // The header is built again after the row changes, so the check does not rely on an earlier
    // header seeing the new key.
    EXPECT_EQ(RoutineHeaderUserKey(RoutineHeader(procedure)), 4);
    Dao::ScrHeaderTableRow script;
    script.sh_user_key.Set(0);
    // Key 0 is a value of its own and must not be taken for the nullopt of a row without a user.
    EXPECT_EQ(RoutineHeaderUserKey(RoutineHeader(script)), 0);
}

}  // namespace
}  // namespace Orvalin::Routine
