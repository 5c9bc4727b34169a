// The rule of names on the data-access classes' statements, through the
// recording stand driver: every object the factory makes writes through a
// statement that holds it, every write of a turned table that the classes'
// code holds is refused outside its turn before anything of it is sent, and
// a turn noted on the session lets its own tables through and no others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"
#include "RdbmsLib/IStatement.h"

namespace {

namespace fs = std::filesystem;
using Orvalin::Dao::Testing::RdbmsForm;
using Orvalin::Dao::Testing::RecordedFactory;
using Orvalin::KelCli::TurnedTable;
using Orvalin::KelCli::TurnedTables;
using Orvalin::KelCli::TurnedWrites;

// What a text run on the statement came to: "sent", or the refusal's words.
std::string Outcome(const std::shared_ptr<Orvalin::Rdbms::IStatement>& statement, const std::wstring& sql,
                    RecordedFactory& r)
{
    const std::size_t before = r.sql.Statements().size();
    try {
        statement->ExecDirect(sql);
    } catch (const std::logic_error& refused) {
        if (r.sql.Statements().size() != before)
            return std::string("refused, yet sent: ") + refused.what();
        return refused.what();
    }
    return r.sql.Statements().size() == before + 1 ? "sent" : "sent, yet not recorded";
}

const TurnedTable* FirstTurnOf(const std::wstring& table)
{
    for (const TurnedTable& turned : TurnedTables()) {
        if (table == turned.table)
            return &turned;
    }
    return nullptr;
}

// Every kind of DaoKinds.def, as the factory makes it on a statement given
// and on a pooled connection: the statement it holds refuses a write of
// names made without their turn.
TEST(NamesWriteRuleSql, EveryKindTheFactoryMakesHoldsItsStatementToTheRule)
{
    const std::wstring write = L"DELETE FROM $dss_parameter WHERE dss_parameter_name = 'x'";
    const std::string refusal = Orvalin::KelCli::NamesWrittenOutsideTheirTurn(L"dss_parameter", L"dss_parameter");
    std::map<std::string, int> made;
    for (const RdbmsForm& form : Orvalin::Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // A session of its own: the recorded factory's holds every turn.
        const auto session = r.environment->Connect(r.sql.Dsn(), L"u", L"p", 1);
        const auto check = [&](const char* kind, const auto& make) {
            SCOPED_TRACE(kind);
            const auto statement = session->CreateStatement();
            try {
                make(statement);
            } catch (const std::runtime_error& e) {
                ASSERT_STREQ(e.what(), "Unsupported metadata repository type");
                return;
            }
            ++made[kind];
            EXPECT_EQ(Outcome(statement, r.Sql(write), r), refusal) << "made on a statement given";
            Orvalin::Rdbms::PooledConnection holder;
            try {
                make(holder);
            } catch (const std::runtime_error& e) {
                ADD_FAILURE() << "made on a statement, not on a pooled connection: " << e.what();
                return;
            }
            EXPECT_EQ(Outcome(holder.GetStatement(), r.Sql(write), r), refusal) << "made on a pooled connection";
        };
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    check(#kind, [&r]<typename Given>(Given& given) { \
        if constexpr (std::is_same_v<Given, Orvalin::Rdbms::PooledConnection>) \
            r.factory.Create##kind##OnPooledConnection(given); \
        else \
            r.factory.Create##kind(given); \
    });
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND
    }
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) EXPECT_GT(made[#kind], 0) << #kind << " was never made";
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND
}

// A write the data-access classes' code holds: the statement's first words
// and the table they name, as the source gives them.
struct SourceWrite {
    std::string place;
    std::wstring words;
    std::wstring table;
    // What the literal holds after the table's name.
    std::wstring tail;
};

// The literals of a source file in order, with where each ends.
struct Literal {
    std::string text;
    std::size_t begin;
    std::size_t end;
};

std::vector<Literal> LiteralsOf(const std::string& source)
{
    std::vector<Literal> literals;
    for (std::size_t at = 0; at < source.size();) {
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
        } else if (source.compare(at, 2, "/*") == 0) {
            at = source.find("*/", at);
            at = at == std::string::npos ? at : at + 2;
        } else if (source[at] == '\'') {
            at = source.find('\'', at + (source[at + 1] == '\\' ? 3 : 2)) + 1;
        } else if (source[at] == '"') {
            Literal literal{{}, at, 0};
            for (++at; at < source.size() && source[at] != '"'; ++at) {
                if (source[at] == '\\' && at + 1 < source.size()) {
                    ++at;
                    literal.text += source[at] == 'n' ? '\n' : source[at] == 't' ? '\t' : source[at];
                } else {
                    literal.text += source[at];
                }
            }
            literal.end = ++at;
            literals.push_back(std::move(literal));
        } else {
            ++at;
        }
        if (at == std::string::npos)
            break;
    }
    return literals;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The repository table at the start of the text, or nothing.
std::string LeadingTable(const std::string& text)
{
    if (text.rfind("vq_", 0) != 0 && text.rfind("dss_", 0) != 0)
        return {};
    std::size_t end = 0;
    while (end < text.size() && IsNameCharacter(text[end]))
        ++end;
    return text.substr(0, end);
}

// The write words a literal holds, each with where its text goes on.
std::vector<std::pair<std::string, std::size_t>> WriteWordsIn(const std::string& text)
{
    std::vector<std::pair<std::string, std::size_t>> found;
    for (const std::string first : {"INSERT", "UPDATE", "DELETE", "MERGE"}) {
        for (std::size_t at = text.find(first); at != std::string::npos; at = text.find(first, at + 1)) {
            if ((at > 0 && IsNameCharacter(text[at - 1])) ||
                (at + first.size() < text.size() && IsNameCharacter(text[at + first.size()])))
                continue;
            std::size_t next = at + first.size();
            std::string words = first;
            for (const std::string second : {"INTO", "FROM"}) {
                std::size_t word = next;
                while (word < text.size() && std::isspace(static_cast<unsigned char>(text[word])))
                    ++word;
                if (text.compare(word, second.size(), second) == 0 &&
                    (word + second.size() == text.size() || !IsNameCharacter(text[word + second.size()]))) {
                    words += " " + second;
                    next = word + second.size();
                }
            }
            found.emplace_back(words, next);
        }
    }
    return found;
}

// The literals of the body of the source's function `name` without
// arguments (a member that names the table a statement writes).
std::vector<std::string> TablesReturnedBy(const std::string& source, const std::vector<Literal>& literals,
                                          const std::string& name)
{
    const std::size_t definition = source.find("::" + name + "() const");
    if (definition == std::string::npos)
        return {};
    const std::size_t end = source.find("\n}", definition);
    std::vector<std::string> tables;
    for (const Literal& literal : literals) {
        if (literal.begin > definition && literal.end < end && !LeadingTable(literal.text).empty())
            tables.push_back(LeadingTable(literal.text));
    }
    return tables;
}

// The table a variable of the statement's function names, where the
// function gives it one text ("INTO " + prefix + "vq_app_obj (..."): from
// its last assignment before `before`.
std::vector<std::string> TablesAssignedTo(const std::string& source, const std::vector<Literal>& literals,
                                          const std::string& name, std::size_t before)
{
    const std::size_t assigned = source.rfind(" " + name + " =", before);
    if (assigned == std::string::npos)
        return {};
    const std::size_t end = source.find(';', assigned);
    for (const Literal& literal : literals) {
        if (literal.begin < assigned || literal.end > end)
            continue;
        std::string text = literal.text;
        for (const std::string word : {"INTO ", "FROM "}) {
            if (text.rfind(word, 0) == 0)
                text = text.substr(word.size());
        }
        if (!LeadingTable(text).empty())
            return {LeadingTable(text)};
    }
    return {};
}

// The term of the expression that follows a literal and comes before the
// next one: terms joined by "+" (the schema prefix, a table's name); empty
// when the expression ends first.
std::optional<std::vector<std::string>> TermsBefore(const std::string& source, std::size_t from, std::size_t next)
{
    std::vector<std::string> terms;
    std::string term;
    int depth = 0;
    for (std::size_t at = from; at < next; ++at) {
        const char c = source[at];
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            return std::nullopt;
        } else if (depth == 0 && (c == ';' || c == ',' || c == '{' || c == '}')) {
            return std::nullopt;
        }
        if (depth == 0 && c == '+') {
            if (!term.empty())
                terms.push_back(term);
            term.clear();
        } else if (!std::isspace(static_cast<unsigned char>(c)) && !(depth == 0 && c == 'L' && at + 1 == next)) {
            term += c;
        }
    }
    if (source.substr(from, next - from).find('+') == std::string::npos)
        // Literals side by side are one text.
        return term.empty() ? std::optional(terms) : std::nullopt;
    if (!term.empty() || terms.empty())
        return std::nullopt;
    return terms;
}

// Every write the data-access classes' sources hold; `unresolved` gets the
// place and the term of each whose table a variable names.
std::vector<SourceWrite> WritesOfTheDataAccessClasses(std::vector<std::string>& unresolved)
{
    std::vector<SourceWrite> writes;
    const fs::path daoLib = fs::path(KEL_SOURCE_DIR) / "DaoLib";
    for (const auto& entry : fs::recursive_directory_iterator(daoLib)) {
        const fs::path relative = fs::relative(entry.path(), daoLib);
        if (entry.path().extension() != ".cpp" || relative.string().find("tests") != std::string::npos ||
            relative.begin()->string() == "Repository")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        const std::vector<Literal> literals = LiteralsOf(source);
        for (std::size_t k = 0; k < literals.size(); ++k) {
            for (const auto& [words, after] : WriteWordsIn(literals[k].text)) {
                const std::string place =
                    "DaoLib/" + relative.string() + ":" +
                    std::to_string(1 + std::count(source.begin(),
                                                  source.begin() + static_cast<std::ptrdiff_t>(literals[k].begin),
                                                  '\n'));
                std::string rest = literals[k].text.substr(after);
                const std::size_t start = rest.find_first_not_of(" \n\t");
                rest = start == std::string::npos ? std::string() : rest.substr(start);
                std::vector<std::string> tables;
                std::string tail;
                if (!rest.empty()) {
                    // "UPDATE SET" of a MERGE, "DELETE WHERE": no table.
                    tables.push_back(LeadingTable(rest));
                    tail = rest.substr(tables.back().size());
                } else if (k + 1 < literals.size()) {
                    const auto terms = TermsBefore(source, literals[k].end, literals[k + 1].begin);
                    if (!terms)
                        continue;
                    const std::string& next = literals[k + 1].text;
                    if (!LeadingTable(next).empty()) {
                        tables.push_back(LeadingTable(next));
                        tail = next.substr(tables.back().size());
                    } else if (terms->empty()) {
                        continue;
                    } else if (terms->back().size() > 2 && terms->back().ends_with("()")) {
                        // A member naming the table, and what follows it.
                        std::string suffix;
                        while (suffix.size() < next.size() && IsNameCharacter(next[suffix.size()]))
                            suffix += next[suffix.size()];
                        const std::string member = terms->back().substr(terms->back().rfind('.') + 1);
                        for (const std::string& table :
                             TablesReturnedBy(source, literals, member.substr(0, member.size() - 2)))
                            tables.push_back(table + suffix);
                        tail = next.substr(suffix.size());
                        if (tables.empty())
                            unresolved.push_back(place + " " + terms->back());
                    } else {
                        tables = TablesAssignedTo(source, literals, terms->back(), literals[k].begin);
                        tail = next;
                        if (tables.empty())
                            unresolved.push_back(place + " " + terms->back());
                    }
                }
                for (const std::string& table : tables) {
                    if (!table.empty())
                        writes.push_back({place, Orvalin::Utf8ToUtf16(words), Orvalin::Utf8ToUtf16(table),
                                          Orvalin::Utf8ToUtf16(tail)});
                }
            }
        }
    }
    return writes;
}

// The writes whose table a variable names, and why none of them is a
// turned table: the place's file and the variable.
const std::map<std::string, const char*> GenericWrites{
    {"DaoLib/Columns/ObjColumnsTable.cpp tableName", "the column table of an object's type"},
    {"DaoLib/Common/LinedRowStatements.cpp m_table", "a table of one row per key, a version copy among them"},
    {"DaoLib/Common/OlapStatements.cpp table", "an OLAP or cube database table"},
    {"DaoLib/Objects/ObjTableTable.cpp tableName", "the table of an object's type"},
    {"DaoLib/SourceMapping/ObjGenSpecTable.cpp table", "a source-mapping table or its attributes"},
    {"DaoLib/SourceMapping/SourceMappingEntityJoin.cpp table", "a source-mapping table"},
    {"DaoLib/SourceMapping/SourceMappingParentColTable.cpp colTable", "a source-mapping column table"},
    {"DaoLib/SourceMapping/SourceMappingParentTabTable.cpp table", "a source-mapping table"},
};

// Every write of a turned table the classes' code holds, in each RDBMS
// form's words: refused outside a turn of the table, with nothing sent, and
// sent in each of its turns; an UPDATE of a table whose rows' other columns
// change freely is sent without one.
TEST(NamesWriteRuleSql, EveryWriteOfATurnedTableInTheDataAccessClassesIsRefusedOutsideItsTurn)
{
    std::vector<std::string> unresolved;
    const std::vector<SourceWrite> writes = WritesOfTheDataAccessClasses(unresolved);
    std::set<std::string> generic;
    for (const std::string& place : unresolved) {
        const std::string file = place.substr(0, place.find(':')) + place.substr(place.find(' '));
        EXPECT_TRUE(GenericWrites.count(file))
            << place << ": a write whose table the walk cannot tell; name the table where the statement is "
            << "written, or add the variable to GenericWrites with what it names";
        generic.insert(file);
    }
    for (const auto& [file, why] : GenericWrites)
        EXPECT_TRUE(generic.count(file)) << file << " (" << why << ") writes no table any longer";

    std::set<std::wstring> written;
    for (const RdbmsForm& form : Orvalin::Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        for (const SourceWrite& write : writes) {
            const TurnedTable* turned = FirstTurnOf(write.table);
            if (turned == nullptr)
                continue;
            written.insert(write.table);
            SCOPED_TRACE(write.place + " " + Orvalin::Utf16ToUtf8(write.words + L" " + write.table));
            const std::wstring sql = write.words + L" " + form.prefix + write.table + write.tail + form.terminator;
            const bool free = write.words == L"UPDATE" && turned->writes == TurnedWrites::AddedOrRemoved;
            const auto session = r.environment->Connect(r.sql.Dsn(), L"u", L"p", 1);
            const auto statement = session->CreateStatement();
            statement->SetRule(Orvalin::KelCli::NamesWriteRule());
            EXPECT_EQ(Outcome(statement, sql, r),
                      free ? "sent" : Orvalin::KelCli::NamesWrittenOutsideTheirTurn(write.table, turned->turn));
            for (const TurnedTable& turn : TurnedTables()) {
                if (turn.table != write.table)
                    continue;
                session->NoteLockTaken(turn.turn);
                EXPECT_EQ(Outcome(statement, sql, r), "sent") << "in the turn of " << Orvalin::Utf16ToUtf8(turn.turn);
                session->NoteLockGivenBack(turn.turn);
            }
        }
    }
    for (const TurnedTable& turned : TurnedTables())
        EXPECT_TRUE(written.count(turned.table))
            << Orvalin::Utf16ToUtf8(turned.table) << " is turned, and no data-access class writes it";
}

// What the rule takes for a write, and what a turn noted on the session
// lets through.
TEST(NamesWriteRuleSql, ATurnNotedOnTheSessionLetsItsOwnTablesThroughAndNoOthers)
{
    struct Case {
        const char* name;
        std::wstring sql;
        std::vector<std::wstring> held;
        const wchar_t* refusedTable;
        const wchar_t* refusedTurn;
    };
    const std::vector<Case> cases{
        {"a write of another table", L"INSERT INTO $vq_obj_pro_map (x) VALUES (1)", {}, nullptr, nullptr},
        {"a read", L"SELECT oo_name FROM $vq_obj_object WHERE oo_obj_key = 1", {}, nullptr, nullptr},
        {"the table in a literal", L"UPDATE $vq_app SET ap_name = 'DELETE FROM vq_obj_object'", {}, nullptr, nullptr},
        {"the table in a comment", L"-- DELETE FROM vq_obj_object\nSELECT 1", {}, nullptr, nullptr},
        {"a quoted name", L"DELETE FROM \"VQ_DBC_TARGET\"", {}, L"vq_dbc_target", L"vq_obj_object"},
        {"in brackets and any case", L"delete from [dbo].[Vq_Dbc_Target]", {}, L"vq_dbc_target", L"vq_obj_object"},
        {"the second statement of a request",
         L"SELECT 1;\nUPDATE $dss_parameter SET x = 1",
         {},
         L"dss_parameter",
         L"dss_parameter"},
        {"a merge",
         L"MERGE INTO $vq_meta_wizard_type t USING (SELECT 1 FROM dual) s ON (1 = 1)",
         {},
         L"vq_meta_wizard_type",
         L"vq_meta_wizard_set"},
        {"the rows' other columns", L"UPDATE $vq_meta_wizard_type SET mwt_order = 2", {}, nullptr, nullptr},
        {"in its turn", L"DELETE FROM $vq_meta_wizard_type", {L"vq_meta_wizard_set"}, nullptr, nullptr},
        {"in the turn of another table",
         L"DELETE FROM $vq_meta_wizard_type",
         {L"vq_meta_db_functions"},
         L"vq_meta_wizard_type",
         L"vq_meta_wizard_set"},
        {"an object in a routine's turn",
         L"INSERT INTO $vq_obj_object (oo_name) VALUES ('p')",
         {L"vq_scr_header"},
         nullptr,
         nullptr},
        {"for a deployment",
         L"INSERT INTO $vq_obj_object (oo_name) VALUES ('t')",
         {Orvalin::KelCli::DeploymentLockTable},
         nullptr,
         nullptr},
        {"for a creation or an upgrade",
         L"INSERT INTO $vq_meta_db_functions (x) VALUES (1)",
         {Orvalin::KelCli::CreationMarkerTable},
         nullptr,
         nullptr},
        {"a lock of another name",
         L"INSERT INTO $vq_obj_object (oo_name) VALUES ('t')",
         {L"vq_deploy_writers"},
         L"vq_obj_object",
         L"vq_obj_object"},
    };
    for (const RdbmsForm& form : Orvalin::Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto session = r.environment->Connect(r.sql.Dsn(), L"u", L"p", 1);
            for (const std::wstring& held : c.held)
                session->NoteLockTaken(held);
            const auto statement = session->CreateStatement();
            statement->SetRule(Orvalin::KelCli::NamesWriteRule());
            EXPECT_EQ(
                Outcome(statement, r.Sql(c.sql), r),
                c.refusedTable ? Orvalin::KelCli::NamesWrittenOutsideTheirTurn(c.refusedTable, c.refusedTurn) : "sent");
            for (const std::wstring& held : c.held)
                session->NoteLockGivenBack(held);
            if (c.refusedTable == nullptr && !c.held.empty()) {
                EXPECT_NE(Outcome(statement, r.Sql(c.sql), r), "sent") << "once the turn is given back";
            }
        }
    }
}

// A turn taken notes itself on its session until it ends, by its commit or
// by leaving it: a write of its table goes out in it and is refused after.
TEST(NamesWriteRuleSql, ATurnIsNotedOnItsSessionFromItsLockToItsEnd)
{
    for (const RdbmsForm& form : Orvalin::Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.sql.When(L"sp_").Column(L"result", "integer").Row({L"0"});
        const auto session = r.environment->Connect(r.sql.Dsn(), L"u", L"p", 1);
        const auto statement = session->CreateStatement();
        statement->SetRule(Orvalin::KelCli::NamesWriteRule());
        const std::wstring sql = r.Sql(L"UPDATE $vq_ui_config SET uc_name = 'b' WHERE uc_key = 1");
        const std::string refused = Orvalin::KelCli::NamesWrittenOutsideTheirTurn(L"vq_ui_config", L"vq_ui_config");
        for (const bool committed : {true, false}) {
            {
                Orvalin::KelCli::NameTurn turn(session, form.rdbmsType, form.prefix, form.terminator, L"vq_ui_config");
                EXPECT_EQ(Outcome(statement, sql, r), "sent");
                {
                    Orvalin::KelCli::NameTurn other(session, form.rdbmsType, form.prefix, form.terminator,
                                                    L"vq_script_language");
                }
                EXPECT_EQ(Outcome(statement, sql, r), "sent") << "after a turn of another table within it";
                if (committed) {
                    turn.Commit();
                    EXPECT_EQ(Outcome(statement, sql, r), refused) << "after the commit";
                }
            }
            EXPECT_EQ(Outcome(statement, sql, r), refused) << "after the turn";
        }
    }
}

}  // namespace
