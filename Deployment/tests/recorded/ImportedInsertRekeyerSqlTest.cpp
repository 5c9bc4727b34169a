// The re-keying of imported inserts over the repository's data access,
// through the recording driver: the sample application's source mappings in
// the four repository forms with the look-ups they send, and the rules of
// remembering, conflicts, rewriting and key recording.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "Deployment/ImportedInsertRekeyer.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::SourceMapping {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;
using Deployment::XapTesting::Repository;

// Start of the look-up that joins a source mapping to its parent object. The expectations add the
// WHERE line, and the repository's Sql gives the whole text in the form under test before it is
// compared. The order of the columns is also the order of the values in the row that MappingNamed
// answers with.
const std::wstring kParentColumns =
    L"SELECT smt_source_mapping_key, smt_parent_obj_key, smt_table_name, oo_type_key, oo_name\n"
    L"FROM $vq_source_mapping_tab\nJOIN $vq_obj_object\n  ON smt_parent_obj_key = oo_obj_key\n";
// Start of the look-up on the mapping table alone, which rewriting sends to find the key of an
// existing mapping. It compares names in upper case, while the parent join above compares them as
// written.
const std::wstring kHeaders =
    L"SELECT smt_source_mapping_key, smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, "
    L"smt_build_key, smt_update_key, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, "
    L"smt_doc_4, smt_doc_5, smt_doc_6, smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, "
    L"smt_doc_13, smt_doc_14, smt_doc_15, smt_doc_16\nFROM $vq_source_mapping_tab\n";

// Stands in for the person who is asked about conflicting names. It gives the same answer to each
// question until a test assigns another one, so a test sets the answer before it parses the
// statement that should raise the question.
class RecordingResolver : public IDuplicateNamesResolver {
public:
    DuplicateNamesAnswer ResolveDuplicateNames(const NameInUse& name, const NameInUse& shortName) override
    {
        // Both names are kept even when just one is in conflict, so a test can check the
        // AlreadyInUse flag of either.
        questions.push_back({name, shortName});
        return answer;
    }

    std::vector<std::pair<NameInUse, NameInUse>> questions;
    // The new name, the new short name and a result code. An empty optional keeps the name that
    // was read. With 0 parsing goes on; with 1 the mapping is left out and ParseLineAndStore
    // returns 1.
    DuplicateNamesAnswer answer;
};

// A re-keyer over the recorded repository of one form.
struct Rekeying {
    explicit Rekeying(const RdbmsForm& form)
        : repository(form),
          rekeyer(form.rdbmsType, repository.factory.CreateSourceMappingTabTable({}),
                  repository.factory.CreateSourceMappingParentJoin({}), resolver)
    {}

    // Source mappings of the name, under a parent object of the name.
    void MappingNamed(const std::wstring& column, const std::wstring& value, const std::wstring& parent)
    {
        // The value goes into the SQL fragment as it stands, so a name with a quote must be passed
        // with the quote doubled, as in O''Brien. The row holds mapping key 900, parent key 33,
        // the mapping's name, object type 7 and the parent's name; the parent's name decides
        // whether the mapping counts as a conflict.
        repository.Answer<Dao::SourceMappingParentJoinRow>(L"WHERE " + column + L" = '" + value + L"'",
                                                           {{L"900", L"33", value, L"7", parent}});
    }
    // Every other look-up finds nothing.
    void NothingElse()
    {
        // This fragment is part of the column list of the parent look-up, so it also fits the
        // statements that MappingNamed answers. The tests therefore register their particular
        // answers first and call this last.
        repository.Answer<Dao::SourceMappingParentJoinRow>(L"oo_type_key, oo_name", {});
        repository.Answer<Dao::SourceMappingTabTableRow>(L"UPPER(smt_table_name)", {});
    }

    // Members are initialised in the order of their declaration. The repository and the resolver
    // must stay above the re-keyer, which is built from both and is destroyed before them.
    RecordedFactory repository;
    RecordingResolver resolver;
    ImportedInsertRekeyer rekeyer;
};

// The statements of the text, each with what follows it up to the next.
std::vector<std::wstring> Statements(const std::wstring& text)
{
    // Text before the first marker is dropped, and text without a marker gives an empty list. For
    // example, "a_VQ&SQL_ x_VQ&SQL_ y" gives "_VQ&SQL_ x" and "_VQ&SQL_ y".
    std::vector<std::wstring> statements;
    for (std::size_t at = text.find(L"_VQ&SQL_"); at != std::wstring::npos;) {
        // The search starts one character further on, otherwise it would find the marker at the
        // current position again and the loop would not end.
        const std::size_t next = text.find(L"_VQ&SQL_", at + 1);
        statements.push_back(text.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at));
        at = next;
    }
    return statements;
}

// The sample's statements as a repository of the form receives them: the
// deployment engine's first pass gives the key tokens of Db2 and Teradata
// the texts of the repository's dialect before the re-keyer reads them.
std::vector<std::wstring> SampleStatements(const RdbmsForm& form)
{
    // The type numbers are those the re-keyer is constructed with: 2 is SQL Server, 3 is Db2, 4 is
    // Teradata, and whatever remains is taken as Oracle.
    const Repository repository = form.rdbmsType == 2   ? Repository::SqlServer
                                  : form.rdbmsType == 3 ? Repository::Db2
                                  : form.rdbmsType == 4 ? Repository::Teradata
                                                        : Repository::Oracle;
    auto file = Deployment::XapTesting::ApplicationFile(Utf8ToUtf16(Deployment::XapTesting::SampleMartPath().string()),
                                                        repository);
    EXPECT_TRUE(file->LoadApplication());
    std::wstring text = Deployment::XapTesting::AllStatements(*file);
    // The tokens are replaced together with the comma and blank after them, so the dialect's text
    // decides whether a value and its separator remain in the row.
    if (form.rdbmsType == 3 || form.rdbmsType == 4) {
        const auto dialect = CreateDeploymentMetaRepo(form.rdbmsType);
        text =
            ReplaceAll(text, L"_VQ&SRCMAPPINGKEY_NEXT_, ", dialect->NextTokenReplacement(SourceMappingTabKeySequence));
        text = ReplaceAll(text, L"_VQ&SMKEY_CURRENT_, ", dialect->CurrentTokenReplacement(SourceMappingTabKeySequence));
        text = ReplaceAll(text, L"_VQ&OBJKEY_NEXT_, ", dialect->NextTokenReplacement(ObjObjectKeySequence));
        // Here the quote of the next literal follows the comma directly. It belongs to the
        // searched text, so it has to be put back after the replacement.
        text = ReplaceAll(text, L"_VQ&OBJKEY_NEXT_,'", dialect->NextTokenReplacement(ObjObjectKeySequence) + L"'");
    }
    return Statements(text);
}

// The comparison is exact, so letter case and blanks in the part matter: "values (" is not found
// where the re-keyer wrote "VALUES (".
bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Runs in two passes over the same statements. The first parses them all, which finds the objects
// and settles the name conflicts; the second replays the mapping statements of one table with keys
// recorded in between, in the way the engine executes them.
TEST(ImportedInsertRekeyerSql, SampleMartInEveryForm)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        // A new re-keyer for each form, so no remembered object, key or logged statement carries
        // over from the form before.
        Rekeying r(form);
        // "from_database" is the name of a mapping of another object.
        r.MappingNamed(L"smt_table_name", L"from_database", L"other_object");
        r.NothingElse();
        // The mapping is renamed and its short name stays. That is why the rewritten row further
        // down reads 'from_db2', 'from_database'.
        r.resolver.answer = {L"from_db2", std::nullopt, 0};

        const std::vector<std::wstring> statements = SampleStatements(form);
        for (const std::wstring& statement : statements)
            ASSERT_EQ(r.rekeyer.ParseLineAndStore(statement), 0);

        // Two look-ups for each mapping, first the name and then the short name. The short name is
        // looked up even when the name is already known to be taken. No look-up for an existing
        // key is sent while parsing.
        EXPECT_EQ(r.repository.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.repository.Sql(kParentColumns + L"WHERE smt_table_name = 'from_file'"),
                      r.repository.Sql(kParentColumns + L"WHERE smt_short_name = 'from_file'"),
                      r.repository.Sql(kParentColumns + L"WHERE smt_table_name = 'from_database'"),
                      r.repository.Sql(kParentColumns + L"WHERE smt_short_name = 'from_database'"),
                  }));
        // Only "from_database" belongs to another object in the repository, so "from_file" raises
        // no question. The short name of the same text is free, because the answer was registered
        // for the name column alone.
        ASSERT_EQ(r.resolver.questions.size(), 1u);
        EXPECT_TRUE(r.resolver.questions[0].first.AlreadyInUse);
        EXPECT_EQ(r.resolver.questions[0].first.Name, L"from_database");
        EXPECT_FALSE(r.resolver.questions[0].second.AlreadyInUse);

        std::vector<std::wstring> names;
        for (const ImportedObject& object : r.rekeyer.Objects())
            names.push_back(object.Name + L":" + std::to_wstring(object.Type));
        EXPECT_EQ(names,
                  (std::vector<std::wstring>{L"load_customer:8", L"stage_customer:7", L"stage_customer_dv:7",
                                             L"dim_customer:6", L"fact_sales:5", L"hub_customer:28", L"sat_customer:29",
                                             L"view_customer:18", L"dim_customer_idx_0:10", L"dim_customer_idx_A:10"}));
        // Objects are found in any letter case. The pointer is used until the key checks near the
        // end, which works because nothing more is parsed in this round that could add an object.
        const ImportedObject* stage = r.rekeyer.FindObject(L"STAGE_CUSTOMER");
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->SourceMappings.size(), 2u);
        EXPECT_EQ(stage->SourceMappings[0].Name, L"from_file");
        // An empty new name means that the mapping keeps the name it was read with.
        EXPECT_EQ(stage->SourceMappings[0].NewName, L"");
        EXPECT_EQ(stage->SourceMappings[1].Name, L"from_database");
        EXPECT_EQ(stage->SourceMappings[1].NewName, L"from_db2");
        ASSERT_EQ(stage->Columns.size(), 2u);
        EXPECT_EQ(stage->Columns[1].Name, L"customer_name");

        // The stage table's statements as the engine runs them.
        r.repository.sql.ClearLog();
        // The log was cleared so that it holds only what rewriting sends. Of the table's two
        // columns just customer_code gets a key; customer_name stays without one and shows up as
        // -1 below.
        r.rekeyer.SetObjectKey(L"stage_customer", 105);
        r.rekeyer.SetColumnKey(L"stage_customer", L"customer_code", 501);
        // The keys the caller can supply, by mapping name. With no value for "from_db2" the
        // re-keyer turns to the repository, which has no such mapping either, so a new key has to
        // be made.
        const auto keyForName = [](const std::wstring& name) -> std::optional<std::int32_t> {
            return name == L"from_file" ? std::optional<std::int32_t>(42) : std::nullopt;
        };
        std::vector<std::wstring> run;
        for (const std::wstring& statement : statements) {
            // The short prefix fits both the parent tokens, _VQ&SUB_M_, and the column tokens,
            // _VQ&SUB_MC_. For this table that leaves five statements: two mappings with two and
            // one columns.
            if (!Has(statement, L"_VQ&SUB_M") || !Has(statement, L"#stage_customer#"))
                continue;
            std::wstring text = r.rekeyer.ResolveSourceMappingParentTokens(statement);
            // The statements must run in their order. Rewriting a mapping insert sets the current
            // mapping key, and the column inserts after it take that key: from_file gives 42, and
            // so do its two column rows.
            text = r.rekeyer.RewriteInsert(text, keyForName);
            text = r.rekeyer.ResolveSourceMappingColumnTokens(text, L"stage_customer");
            // The word is searched in an upper-case copy because a statement may hold "values" as
            // written or "VALUES" after new names were put in. Adding 8 skips "VALUES (" itself,
            // so the text starts at the first value.
            run.push_back(text.substr(ToUpperCase(text).find(L"VALUES (") + 8, 200));
            // The name is read from the rewritten text, so for the second mapping it is
            // "from_db2". The key is then recorded under the new name and still reaches the
            // mapping that was read as "from_database".
            if (const auto name = r.rekeyer.FindInsertedSourceMappingName(text)) {
                r.rekeyer.SetSourceMappingKey(L"stage_customer", *name, *name == L"from_file" ? 42 : 77);
                // Where the repository made the key, this tells the re-keyer which one it was. The
                // column rows of Db2 and Teradata depend on it, as the 77 expected below shows.
                r.rekeyer.SetLastInsertedMappingKey(*name == L"from_file" ? 42 : 77);
            }
        }
        // First value of a mapping row when no key is imposed: SQL Server and Oracle keep their
        // expression, Teradata gets NULL, and for Db2 the value is absent, so its row begins with
        // the parent key 105.
        const std::wstring newKey = form.rdbmsType == 2   ? L"IDENT_CURRENT('vq_source_mapping_tab')+1, "
                                    : form.rdbmsType == 5 ? L"vq_source_mapping_tab_seq.nextval, "
                                    : form.rdbmsType == 4 ? L"NULL, "
                                                          : L"";
        // First value of a column row under that mapping. SQL Server and Oracle refer to the last
        // key by their own expression even though 77 was recorded; Db2 and Teradata get the
        // recorded number.
        const std::wstring currentKey = form.rdbmsType == 2   ? L"IDENT_CURRENT('vq_source_mapping_tab'), "
                                        : form.rdbmsType == 5 ? L"vq_source_mapping_tab_seq.currval, "
                                                              : L"77, ";
        const std::vector<std::wstring> expected = {
            L"42, 105, 'from_file', 'from_file', '', 0, 0, '', 'load_custo",
            L"42, 501, 'load_customer', 'customer_code', '', '', '', 'N',",
            // A column whose key was never recorded.
            L"42, -1, 'load_customer', 'customer_name', 'A', 'UPPER(load_customer.customer_name)'",
            newKey + L"105, 'from_db2', 'from_database', '', 0, 0, '', 'customer",
            currentKey + L"501, 'customers', 'cust_no', '', '', '', 'N', '', '', '",
        };
        // Stops here on a different count, since the loop below indexes the expected rows by the
        // position in run.
        ASSERT_EQ(run.size(), expected.size());
        // Only the beginning of each row is compared, up to the length of the expected text; the
        // values after it are not checked here.
        for (std::size_t i = 0; i < run.size(); ++i)
            EXPECT_EQ(run[i].substr(0, expected[i].size()), expected[i]) << i;
        // A single look-up for the whole replay, and it uses the new name. The key of "from_file"
        // came from the caller, so the repository was not asked about it, and the column rows send
        // nothing.
        EXPECT_EQ(r.repository.sql.Statements(), (std::vector<std::wstring>{r.repository.Sql(
                                                     kHeaders + L"WHERE UPPER(smt_table_name) = UPPER('from_db2')")}));
        EXPECT_EQ(stage->SourceMappings[0].Key, 42);
        EXPECT_EQ(stage->SourceMappings[1].Key, 77);
        if (form.rdbmsType == 3) {
            // Without a key to impose, Db2's key column leaves the row.
            bool seen = false;
            // Goes through the unrewritten statements again, where the mapping still has its old
            // name. The table name with its opening parenthesis picks the insert into the mapping
            // table itself.
            for (const std::wstring& statement : statements) {
                if (Has(statement, L"'from_database'") && Has(statement, L"vq_source_mapping_tab (")) {
                    const std::wstring text =
                        r.rekeyer.RewriteInsert(r.rekeyer.ResolveSourceMappingParentTokens(statement), keyForName);
                    // The key must disappear from the column list and from the values alike,
                    // otherwise the remaining values would move against their columns. Both lists
                    // now begin with the parent key.
                    EXPECT_TRUE(Has(text, L"vq_source_mapping_tab (smt_parent_obj_key, smt_table_name,"));
                    EXPECT_TRUE(Has(text, L"VALUES (105, 'from_db2', 'from_database', '', 0"));
                    seen = true;
                }
            }
            // Without this check the loop could pass by finding no such statement at all.
            EXPECT_TRUE(seen);
        }
    }
}

// Statements in the SQL Server form.
std::wstring ObjectInsert(const std::wstring& name, const std::wstring& type)
{
    // The type is passed as text and placed unquoted. The key is an expression, so the statement
    // does not tell which key the object will get; that is recorded later through SetObjectKey.
    return L"_VQ&SQL_ insert into _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) values "
           L"(IDENT_CURRENT('vq_obj_object')+1, '" +
           name + L"', " + type + L", 'Y');\r\n";
}

// The insert does not name its object, it only refers to the last object key. A column therefore
// belongs to the object insert parsed before it, and the order of these calls matters in the
// tests.
std::wstring ColumnInsert(const std::wstring& name)
{
    return L"_VQ&SQL_ insert into _VQ&DATABASE_vq_dim_col (dc_obj_key, dc_col_name, dc_order) values "
           L"(IDENT_CURRENT('vq_obj_object'), '" +
           name + L"', 10);\r\n";
}

// The parent is named in a token between hash signs, which is replaced by the object's key before
// execution. The names are put between quotes as given, so quotes inside them must be doubled by
// the caller; rest is a complete SQL value with its own quotes.
std::wstring MappingInsert(const std::wstring& parent, const std::wstring& name, const std::wstring& shortName,
                           const std::wstring& rest = L"''")
{
    return L"_VQ&SQL_ insert into _VQ&DATABASE_vq_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, "
           L"smt_table_name, smt_short_name, smt_where) values (IDENT_CURRENT('vq_source_mapping_tab')+1, "
           L"_VQ&SUB_M_5000_#" +
           parent + L"#, '" + name + L"', '" + shortName + L"', " + rest + L");\r\n";
}

// The mapping is referred to by the current key and the parent column by a token with two names.
// The key is resolved from the first name and from the object passed to the resolving method.
std::wstring MappingColumnInsert(const std::wstring& column, const std::wstring& mapping)
{
    return L"_VQ&SQL_ insert into _VQ&DATABASE_vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
           L"smc_src_table, smc_src_column, smc_transform_type) values (IDENT_CURRENT('vq_source_mapping_tab'), "
           L"_VQ&SUB_MC_5000_#" +
           column + L"#_#" + mapping + L"#, 'src', 'col', '');\r\n";
}

TEST(ImportedInsertRekeyerSql, RememberingObjectsColumnsAndMappings)
{
    Rekeying r(Dao::Testing::SqlServerForm);
    r.NothingElse();
    // Nothing remembered: every statement passes unchanged.
    const std::wstring current = L"values (IDENT_CURRENT('vq_source_mapping_tab'), 1, 'a', 'b', 'c');";
    // No mapping insert has been rewritten yet, so there is no current key to put in and the
    // expression stays.
    EXPECT_EQ(r.rekeyer.RewriteInsert(current, {}), current);
    // 0 means that the object is unknown. An object that is remembered but has no key yet gives
    // -1, as checked further down.
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"dim_a"), 0);

    // Each statement returns 0, also those of which nothing is stored: skipping a duplicate or an
    // unmatched name is no reason to stop the engine. The column "missing" is not a column of the
    // object, so the mapping does not get it.
    for (const std::wstring& statement : {
             ObjectInsert(L"dim_a", L"6"),
             ColumnInsert(L"k"),
             ColumnInsert(L"K"),
             ColumnInsert(L"v"),
             MappingInsert(L"dim_a", L"dim_a", L"s1"),
             MappingColumnInsert(L"v", L"dim_a"),
             MappingColumnInsert(L"missing", L"dim_a"),
             // Another letter case of the same object: nothing new, what follows attaches to it.
             ObjectInsert(L"DIM_A", L"6"),
             ColumnInsert(L"w"),
             // A parent token naming the object in another case: not remembered.
             MappingInsert(L"DIM_A", L"m_case", L"s2"),
             // A type outside -1 to 33: nothing of it is remembered.
             ObjectInsert(L"odd", L"40"),
             ColumnInsert(L"x"),
             MappingInsert(L"odd", L"m_odd", L"s3"),
         })
        EXPECT_EQ(r.rekeyer.ParseLineAndStore(statement), 0);

    // Three object inserts give two objects, since DIM_A falls together with dim_a. The object
    // with type 40 is kept by name with type -1, but its column and its mapping are not.
    ASSERT_EQ(r.rekeyer.Objects().size(), 2u);
    const ImportedObject& dim = r.rekeyer.Objects()[0];
    EXPECT_EQ(dim.Type, 6);
    std::vector<std::wstring> columns;
    for (const ImportedColumn& column : dim.Columns)
        columns.push_back(column.Name);
    // "K" repeats "k" in another letter case and is dropped. "w" is here because the second insert
    // of the object made it the one that following columns attach to.
    EXPECT_EQ(columns, (std::vector<std::wstring>{L"k", L"v", L"w"}));
    ASSERT_EQ(dim.SourceMappings.size(), 1u);
    EXPECT_EQ(dim.SourceMappings[0].Name, L"dim_a");
    EXPECT_EQ(dim.SourceMappings[0].ShortName, L"s1");
    ASSERT_EQ(dim.SourceMappings[0].Columns.size(), 1u);
    EXPECT_EQ(dim.SourceMappings[0].Columns[0].ParentColumn, L"v");
    EXPECT_EQ(dim.SourceMappings[0].Columns[0].SourceTable, L"src");
    EXPECT_EQ(r.rekeyer.Objects()[1].Name, L"odd");
    EXPECT_EQ(r.rekeyer.Objects()[1].Type, -1);
    EXPECT_TRUE(r.rekeyer.Objects()[1].Columns.empty());
    EXPECT_TRUE(r.rekeyer.Objects()[1].SourceMappings.empty());
    // The names of the mapping in another case were still looked up; the
    // odd object's mapping was not.
    const auto sent = r.repository.sql.Statements();
    // Two look-ups each for the mappings "dim_a" and "m_case", in that order, so the last one asks
    // for the short name of "m_case".
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back(), r.repository.Sql(kParentColumns + L"WHERE smt_short_name = 's2'"));

    // Keys as the engine records them.
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"dim_a"), -1);
    // Recording keys ignores letter case for objects and columns. The call for "nobody" below has
    // no object to write to and is passed over without an error.
    r.rekeyer.SetObjectKey(L"Dim_A", 71);
    r.rekeyer.SetColumnKey(L"dim_a", L"V", 710);
    r.rekeyer.SetColumnKey(L"nobody", L"v", 1);
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"DIM_A"), 71);
    EXPECT_EQ(r.rekeyer.Objects()[0].Columns[1].Key, 710);
    // Each token in the text is replaced, and here the object may be written in another letter
    // case, unlike the parent token of a mapping that is to be remembered.
    EXPECT_EQ(r.rekeyer.ResolveSourceMappingParentTokens(L"x _VQ&SUB_M_5000_#Dim_A# y _VQ&SUB_M_5000_#Dim_A#"),
              L"x 71 y 71");
    // A token whose object is unknown stays in the text as it is.
    EXPECT_EQ(r.rekeyer.ResolveSourceMappingParentTokens(L"x _VQ&SUB_M_5000_#gone#"), L"x _VQ&SUB_M_5000_#gone#");
    // The key comes from the column name and the object passed in; the second name in the token
    // plays no part. A column the object does not have leaves the token alone, in contrast to a
    // known column without a key, which gives -1.
    EXPECT_EQ(r.rekeyer.ResolveSourceMappingColumnTokens(L"(_VQ&SUB_MC_1_#v#_#whatever#, 2)", L"dim_a"), L"(710, 2)");
    EXPECT_EQ(r.rekeyer.ResolveSourceMappingColumnTokens(L"(_VQ&SUB_MC_1_#q#_#dim_a#, 2)", L"dim_a"),
              L"(_VQ&SUB_MC_1_#q#_#dim_a#, 2)");

    // What an executed statement inserted.
    const InsertedObjectColumn literal =
        r.rekeyer.FindInsertedObjectColumn(L"INSERT INTO dbo.vq_dim_col (a, b) VALUES (71, 'v', 10)", L"dim_a", false);
    // The object's key is read from the first value and the column's name from the second. The
    // type is that of the remembered object named in the call.
    EXPECT_TRUE(literal.Found);
    EXPECT_EQ(literal.ObjectKey, 71);
    EXPECT_EQ(literal.ObjectType, 6);
    EXPECT_EQ(literal.ColumnName, L"v");
    const InsertedObjectColumn expression = r.rekeyer.FindInsertedObjectColumn(
        L"insert into dbo.vq_dim_col (a, b) values (IDENT_CURRENT('vq_obj_object'), 'w', 10)", L"dim_a", false);
    // With an expression as the first value there is no number to read, so the key recorded for
    // the object, 71, is reported.
    EXPECT_TRUE(expression.Found);
    EXPECT_EQ(expression.ObjectKey, 71);
    EXPECT_EQ(expression.ColumnName, L"w");
    // With true as the last argument an insert whose key is such an expression is not accepted.
    EXPECT_FALSE(
        r.rekeyer
            .FindInsertedObjectColumn(
                L"insert into dbo.vq_dim_col (a) values (IDENT_CURRENT('vq_obj_object'), 'w', 10)", L"dim_a", true)
            .Found);
    // The column table must be the one that goes with the object's type: type 6 fits vq_dim_col
    // but not vq_fact_col. In the next check the object has type -1, for which the same insert is
    // not recognised.
    EXPECT_FALSE(
        r.rekeyer.FindInsertedObjectColumn(L"insert into dbo.vq_fact_col (a) values (71, 'w', 10)", L"dim_a", false)
            .Found);
    EXPECT_FALSE(
        r.rekeyer.FindInsertedObjectColumn(L"insert into dbo.vq_dim_col (a) values (71, 'w', 10)", L"odd", false)
            .Found);
    // The name is the third value. The parentheses and quotes inside the key expression before it
    // must not disturb the count.
    EXPECT_EQ(r.rekeyer.FindInsertedSourceMappingName(
                  L"insert into dbo.vq_source_mapping_tab (a) values (IDENT_CURRENT('vq_source_mapping_tab')+1, 71, "
                  L"'m1', 's')"),
              L"m1");
    EXPECT_EQ(r.rekeyer.FindInsertedSourceMappingName(L"insert into dbo.vq_source_mapping_col (a) values (1, 71, 'm1', "
                                                      L"'s')"),
              std::nullopt);

    // An object is found by its name in any letter case, beyond ASCII too,
    // and a name stored later leaves the earlier ones where they were.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(L"\u00e4rger_\u0131d", L"6")), 0);
    // Both names have the same upper-case form, because the dotless i becomes an ordinary I. The
    // second insert adds nothing, so the list grows from two objects to three.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(L"\u00c4RGER_ID", L"6")), 0);
    ASSERT_EQ(r.rekeyer.Objects().size(), 3u);
    r.rekeyer.SetObjectKey(L"\u00c4rger_Id", 72);
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"\u00e4RGER_\u0131D"), 72);
    // The beginning of a name is not enough for a match.
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"\u00e4rger"), 0);
    EXPECT_EQ(r.rekeyer.FindObjectKey(L"Dim_a"), 71);
}

// The mapping an insert names is found whatever case the table's name is in,
// also where a character outside ASCII is an ASCII letter in upper case; a
// statement that does not insert into the table names none.
TEST(ImportedInsertRekeyerSql, InsertedSourceMappingNameFoundInEveryForm)
{
    // No answers are registered and nothing is parsed: the name is read from the statement text
    // alone.
    Rekeying r(Dao::Testing::SqlServerForm);
    // In the third case the long s stands in the table's name and becomes S in upper case, so the
    // name still matches. The cases with line breaks show that blanks around the column list may
    // be of any such kind.
    const struct {
        std::wstring statement;
        std::optional<std::wstring> name;
    } cases[] = {
        {L"INSERT INTO dbo.VQ_SOURCE_MAPPING_TAB (a) VALUES (1, 71, 'm1', 's')", L"m1"},
        {L"insert into dbo.Vq_Source_Mapping_Tab (a) values (1, 71, 'm2', 's')", L"m2"},
        {L"insert into dbo.vq_\u017Fource_mapping_tab (a) values (1, 71, 'm3', 's')", L"m3"},
        {L"insert into dbo.vq_source_mapping_tab (a) values (1, 71, 'n\u00E9', 's')", L"n\u00E9"},
        {L"insert into dbo.vq_source_mapping_tab\n(a)\nvalues (1, 71, 'm4', 's')", L"m4"},
        {L"update dbo.vq_source_mapping_tab set smt_table_name = 'x'", std::nullopt},
        {L"insert into dbo.vq_dim_col (a) values (1, 71, 'm5', 's')", std::nullopt},
        {L"insert into dbo.vq_dim_col (a) values (1, 71, 'caf\u00E9', 's')", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.rekeyer.FindInsertedSourceMappingName(c.statement), c.name) << Utf16ToUtf8(c.statement);
}

TEST(ImportedInsertRekeyerSql, NameConflicts)
{
    Rekeying r(Dao::Testing::SqlServerForm);
    // A mapping of the same name under the object itself (in another case)
    // is the one being replaced; under another object the name is taken.
    r.MappingNamed(L"smt_table_name", L"own", L"DIM_A");
    r.MappingNamed(L"smt_short_name", L"taken", L"dim_b");
    r.MappingNamed(L"smt_table_name", L"O''Brien", L"dim_b");
    r.NothingElse();
    r.resolver.answer = {std::nullopt, std::nullopt, 0};

    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(L"dim_a", L"6")), 0);
    // The mapping found in the repository has the parent DIM_A, which is this object in another
    // letter case. It will be replaced, so nobody is asked.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"own", L"s_own")), 0);
    EXPECT_TRUE(r.resolver.questions.empty());
    // The name is free but the short name belongs to a mapping of dim_b, which is enough for a
    // question.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"m2", L"taken")), 0);
    // A name this application already used.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"OWN", L"s3")), 0);
    // A quote in a name: looked up and asked about as the name it is.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"O''Brien", L"s4")), 0);
    ASSERT_EQ(r.resolver.questions.size(), 3u);
    // Questions are in the order of parsing. "own" raised none, so index 0 belongs to m2, 1 to OWN
    // and 2 to the name with the quote.
    EXPECT_FALSE(r.resolver.questions[0].first.AlreadyInUse);
    EXPECT_TRUE(r.resolver.questions[0].second.AlreadyInUse);
    EXPECT_EQ(r.resolver.questions[0].second.Name, L"taken");
    EXPECT_TRUE(r.resolver.questions[1].first.AlreadyInUse);
    EXPECT_EQ(r.resolver.questions[1].first.Name, L"OWN");
    EXPECT_TRUE(r.resolver.questions[2].first.AlreadyInUse);
    EXPECT_EQ(r.resolver.questions[2].first.Name, L"O'Brien");
    // An answer without names keeps the names read.
    const ImportedObject* dim = r.rekeyer.FindObject(L"dim_a");
    ASSERT_EQ(dim->SourceMappings.size(), 4u);
    EXPECT_EQ(dim->SourceMappings[1].NewName, L"");
    EXPECT_EQ(dim->SourceMappings[1].NewShortName, L"");
    // Each mapping sends two look-ups, whether or not it is in conflict. Three mappings came
    // before, so index 6 is the first look-up of the fourth, and the quote is doubled again in the
    // SQL.
    EXPECT_EQ(r.repository.sql.Statements()[6],
              r.repository.Sql(kParentColumns + L"WHERE smt_table_name = 'O''Brien'"));

    // A new name that conflicts with a remembered new name is a conflict too.
    r.resolver.answer = {L"renamed", L"short'ened", 0};
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"m5", L"taken")), 0);
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"RENAMED", L"s6")), 0);
    // The second mapping was also answered with "renamed", yet there is no further question: an
    // answer is taken without being checked for a conflict of its own.
    EXPECT_EQ(r.resolver.questions.size(), 5u);
    EXPECT_TRUE(r.resolver.questions[4].first.AlreadyInUse);

    // Cancelling leaves the mapping out and asks the engine to stop.
    r.resolver.answer = {std::nullopt, std::nullopt, 1};
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"m7", L"taken")), 1);
    // Four mappings from before plus the two renamed ones. The cancelled m7 is not among them.
    EXPECT_EQ(r.rekeyer.FindObject(L"dim_a")->SourceMappings.size(), 6u);
}

TEST(ImportedInsertRekeyerSql, RewritingMappingInserts)
{
    Rekeying r(Dao::Testing::SqlServerForm);
    // Keys of existing mappings by name: one row gives the key, two rows for the same name are an
    // error. "plain" gets no answer of its own and falls to the empty one below.
    r.repository.Answer<Dao::SourceMappingTabTableRow>(L"UPPER('from_repository')", {{L"12"}});
    r.repository.Answer<Dao::SourceMappingTabTableRow>(L"UPPER('twice')", {{L"1"}, {L"2"}});
    r.MappingNamed(L"smt_table_name", L"taken_name", L"dim_z");
    r.NothingElse();
    r.resolver.answer = {L"A2", L"B'2", 0};

    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(L"dim_a", L"6")), 0);
    for (const std::wstring name : {L"from_repository", L"twice", L"plain"})
        EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", name, L"s_" + std::wstring(name))), 0);
    r.rekeyer.SetObjectKey(L"dim_a", 7);
    // A caller that knows no keys, so that each key in the following checks has to come from the
    // repository.
    const auto none = [](const std::wstring&) -> std::optional<std::int32_t> { return std::nullopt; };

    // The repository's mapping of the name gives its key, to the columns after it too.
    const std::wstring fromRepository =
        r.rekeyer.ResolveSourceMappingParentTokens(MappingInsert(L"dim_a", L"from_repository", L"s_from_repository"));
    // Only the key changes. Without new names the values are not written anew, which is why
    // "values" is still in lower case.
    EXPECT_TRUE(Has(r.rekeyer.RewriteInsert(fromRepository, none),
                    L"values (12, 7, 'from_repository', 's_from_repository', '');"));
    EXPECT_EQ(r.rekeyer.CurrentMappingKey(), 12);
    // The column insert takes the key the mapping insert left behind. Its column token stays for
    // ResolveSourceMappingColumnTokens, which is a separate step.
    EXPECT_TRUE(Has(r.rekeyer.RewriteInsert(MappingColumnInsert(L"k", L"dim_a"), none), L"values (12, _VQ&SUB_MC_"));
    EXPECT_EQ(ErrorOf([&] {
                  r.rekeyer.RewriteInsert(
                      r.rekeyer.ResolveSourceMappingParentTokens(MappingInsert(L"dim_a", L"twice", L"s_twice")), none);
              }),
              "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
              "(RowSet had more than one row)");
    // A mapping insert that was not parsed before cannot be rewritten, because its new names would
    // be unknown. It is reported instead of being passed through.
    EXPECT_EQ(ErrorOf([&] {
                  r.rekeyer.RewriteInsert(
                      r.rekeyer.ResolveSourceMappingParentTokens(MappingInsert(L"dim_a", L"unknown", L"s")), none);
              }),
              "Source mapping does not exist. This typically means the 'sInsertStatement' has changed since it was "
              "passed into ParseLineAndStore (usually an invalid unit test).");
    // No key anywhere: the repository makes one.
    const std::wstring plain =
        r.rekeyer.ResolveSourceMappingParentTokens(MappingInsert(L"dim_a", L"plain", L"s_plain"));
    EXPECT_EQ(r.rekeyer.RewriteInsert(plain, none), plain);
    // The current key is emptied again. If 12 were kept, the columns of this mapping would go to
    // the mapping rewritten before.
    EXPECT_EQ(r.rekeyer.CurrentMappingKey(), std::nullopt);

    // The new names go in with their quotes doubled.
    r.rekeyer.SetLastInsertedMappingKey(0);
    // The name belongs to dim_z, so the resolver is asked and the mapping becomes "A2" with the
    // short name "B'2". It is the fourth of the object, at index 3.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"taken_name", L"B")), 0);
    // Knows a key only for the new name. The 12 in the result proves that the caller is asked with
    // the new name and not with the one in the statement.
    const auto twelve = [](const std::wstring& name) -> std::optional<std::int32_t> {
        return name == L"A2" ? std::optional<std::int32_t>(12) : std::nullopt;
    };
    const std::wstring renamed = r.rekeyer.RewriteInsert(
        L"_VQ&SQL_ insert into _VQ&DATABASE_vq_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, "
        L"smt_table_name, smt_short_name, smt_where) values (IDENT_CURRENT('vq_source_mapping_tab')+1, 7, "
        L"'taken_name', 'B', 'w');",
        twelve);
    EXPECT_TRUE(renamed.ends_with(L") VALUES (12, 7, 'A2', 'B''2', 'w');")) << Utf16ToUtf8(renamed);
    // Blanks after the short name go with the match.
    EXPECT_EQ(r.rekeyer.ReplaceSourceMappingValues(L"x values (12, 7, 'A', 'B'  , 'w')", L"A2", L"B2"),
              L"x VALUES (12, 7, 'A2', 'B2', 'w')");
    // Empty names keep the values that are there, but the matched part is still written anew:
    // "values" becomes upper case and the blanks before the comma go.
    EXPECT_EQ(r.rekeyer.ReplaceSourceMappingValues(L"x values (12, 7, 'A', 'B'  , 'w')", L"", L""),
              L"x VALUES (12, 7, 'A', 'B', 'w')");

    // Keys recorded by the new name before the old one.
    r.rekeyer.SetSourceMappingKey(L"dim_a", L"A2", 99);
    // Found by its new name. The first mapping still has -1 although it was rewritten with 12,
    // since rewriting does not record keys; only SetSourceMappingKey does.
    EXPECT_EQ(r.rekeyer.FindObject(L"dim_a")->SourceMappings[3].Key, 99);
    EXPECT_EQ(r.rekeyer.FindObject(L"dim_a")->SourceMappings[0].Key, -1);
}

TEST(ImportedInsertRekeyerSql, NewNameFirstWhenItIsAnotherMappingsName)
{
    Rekeying r(Dao::Testing::SqlServerForm);
    r.NothingElse();
    r.resolver.answer = {L"m1", std::nullopt, 0};
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(L"dim_a", L"6")), 0);
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"m1", L"s1")), 0);
    // The same name again conflicts with the first: it becomes "m1" by the answer too.
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(L"dim_a", L"M1", L"s2")), 0);
    // "m1" is the name of the first mapping and the new name of the second. New names are compared
    // first, so the key 5 goes to the second although the first stands earlier in the list.
    r.rekeyer.SetSourceMappingKey(L"dim_a", L"m1", 5);
    EXPECT_EQ(r.rekeyer.FindObject(L"dim_a")->SourceMappings[0].Key, -1);
    EXPECT_EQ(r.rekeyer.FindObject(L"dim_a")->SourceMappings[1].Key, 5);
}

TEST(ImportedInsertRekeyerSql, EveryPatternOnAMillionCharacters)
{
    Rekeying r(Dao::Testing::SqlServerForm);
    r.NothingElse();
    // Used in turn as the object's name, the column's name and inside the tokens, so that each
    // method which reads statement text meets a very long run of characters in the place it has to
    // match.
    const std::wstring huge(1'000'000, L'n');
    // The value carries its own quotes because MappingInsert places it unquoted after the names.
    const std::wstring where = L"'" + std::wstring(1'000'000, L'w') + L"'";
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ObjectInsert(huge, L"6")), 0);
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(ColumnInsert(huge)), 0);
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingInsert(huge, L"m", L"s", where)), 0);
    EXPECT_EQ(r.rekeyer.ParseLineAndStore(MappingColumnInsert(huge, L"m")), 0);
    ASSERT_EQ(r.rekeyer.Objects().size(), 1u);
    // The whole name must be kept; a cut one would not be found by the calls below, which pass it
    // in full.
    EXPECT_EQ(r.rekeyer.Objects()[0].Name.size(), huge.size());
    EXPECT_EQ(r.rekeyer.Objects()[0].Columns.size(), 1u);
    EXPECT_EQ(r.rekeyer.Objects()[0].SourceMappings.size(), 1u);

    r.rekeyer.SetObjectKey(huge, 3);
    const std::wstring mapping = r.rekeyer.ResolveSourceMappingParentTokens(MappingInsert(huge, L"m", L"s", where));
    EXPECT_TRUE(Has(mapping, L"values (IDENT_CURRENT('vq_source_mapping_tab')+1, 3, 'm'"));
    const std::wstring rewritten = r.rekeyer.RewriteInsert(mapping, [](const std::wstring&) { return 4; });
    EXPECT_TRUE(Has(rewritten, L"values (4, 3, 'm', 's', 'www"));
    EXPECT_EQ(r.rekeyer.FindInsertedSourceMappingName(rewritten), L"m");
    // "m2" is one character longer than "m", the empty short name leaves 's' as it is, and
    // changing the case of "values" does not alter the length.
    EXPECT_EQ(r.rekeyer.ReplaceSourceMappingValues(rewritten, L"m2", L"").size(), rewritten.size() + 1);
    r.rekeyer.SetColumnKey(huge, huge, 8);
    // The expected length is that of a short statement without its token, plus one for the single
    // digit of key 8. The long name has to vanish completely along with the token.
    EXPECT_EQ(r.rekeyer.ResolveSourceMappingColumnTokens(MappingColumnInsert(huge, L"m"), huge).size(),
              MappingColumnInsert(L"x", L"m").size() - std::wstring(L"_VQ&SUB_MC_5000_#x#_#m#").size() + 1);
    const InsertedObjectColumn column = r.rekeyer.FindInsertedObjectColumn(
        L"insert into dbo.vq_dim_col (a) values (3, '" + huge + L"', 1)", huge, false);
    EXPECT_TRUE(column.Found);
    EXPECT_EQ(column.ColumnName.size(), huge.size());
    EXPECT_EQ(r.rekeyer.FindObjectKey(huge), 3);
}

TEST(ImportedInsertRekeyerSql, OnlyTheFourRepositoryTypes)
{
    RecordedFactory repository(Dao::Testing::SqlServerForm);
    RecordingResolver resolver;
    // The values lie on both sides of the accepted types 2 to 5. The constructor itself refuses
    // them, so no re-keyer of an unknown type can be used.
    for (int type : {-1, 0, 1, 6, 7}) {
        EXPECT_EQ(ErrorOf([&] {
                      ImportedInsertRekeyer(type, repository.factory.CreateSourceMappingTabTable({}),
                                            repository.factory.CreateSourceMappingParentJoin({}), resolver);
                  }),
                  "Invalid metadata repository type");
    }
}

}  // namespace
}  // namespace Orvalin::SourceMapping
