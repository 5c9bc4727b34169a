// Extended property definitions, the scopes they are enabled for and the
// values objects hold for them, written and read back on the stand in each
// RDBMS form: keys come from the database, names match in any case, a scope
// of one kind matches only with its other two kinds NULL, and an index takes
// the properties of its table's object type.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/ExtendedProperties/AllExtendedPropertyScopesJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"
#include "DaoLib/ExtendedProperties/ExtPropValueJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"
#include "DaoLib/ExtendedProperties/ListDefinedExtendedPropertiesJoin.h"
#include "DaoLib/ExtendedProperties/OrphanExtPropDefScopesJoin.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin::Dao {
namespace {

using Rdbms::ToWString;
using Testing::Collect;
using Testing::StandForm;
using Testing::StandRepository;

// These values go into the type column of the objects. The 6 is also written as a plain number in
// the scope rows of AddScopes, so the two have to be changed together.
constexpr std::int32_t DimensionType = 6;
constexpr std::int32_t IndexType = 10;
constexpr std::int32_t ConnectionType = 11;

// Scopes: 1 database connections ('D'), 2 database type 5, 3 dimensions,
// 4 dimensions of database type 5 (two kinds set: never matched by a lookup
// of one kind).
void AddScopes(StandRepository& repository)
{
    const std::wstring& p = repository.prefix;
    // Each text is a row in the column order of the statement: id, connection type, object type,
    // database type. The ids are fixed because the tests link definitions to scopes by these
    // numbers.
    for (const wchar_t* values : {L"1, 'D', NULL, NULL", L"2, NULL, NULL, 5", L"3, NULL, 6, NULL", L"4, NULL, 6, 5"}) {
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_ext_prop_scope (eps_id, eps_con_type, eps_obj_type, eps_db_type) VALUES (" +
                                 values + L")");
    }
}

// A dimension (501), an index of it (502), a database connection (503) and
// a connection whose database type is left to the repository's (505).
void AddObjects(StandRepository& repository)
{
    const std::wstring& p = repository.prefix;
    // The names are put into the SQL between quotes as they are, so a name with a quote in it
    // would break the statement.
    const std::tuple<int, const wchar_t*, int> objects[] = {
        {501, L"Dim Customer", DimensionType},
        {502, L"Dim Customer idx", IndexType},
        {503, L"Source", ConnectionType},
        {505, L"Own Source", ConnectionType},
    };
    for (const auto& [key, name, type] : objects) {
        repository.check.Execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" +
                                 std::to_wstring(key) + L", '" + name + L"', " + std::to_wstring(type) + L")");
    }
    // This row makes object 502 an index of 501. Through it the index gets the scopes of
    // dimensions, as no scope names the index type itself.
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES (502, 501, 'idx')");
    // Connection 503 fits two scopes at once, number 1 by its type D and number 2 by its database
    // type 5. The list of defined properties has to choose between them.
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                             L"(503, 'Source', 'D', 5)");
    // Type O fits no scope, and database type 0 stands in no scope either, so 505 takes part only
    // in the count by the repository's own type.
    repository.check.Execute(L"INSERT INTO " + p +
                             L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                             L"(505, 'Own Source', 'O', 0)");
}

// Shared by both tests, so it names the tables either of them needs. At namespace scope the array
// behind the list lives as long as the list itself.
const std::initializer_list<const wchar_t*> ExtendedPropertyTables = {
    L"vq_ext_prop_def", L"vq_ext_prop_def_scope", L"vq_ext_prop_scope", L"vq_ext_prop_value",
    L"vq_obj_object",   L"vq_index_header",       L"vq_dbc_connect",
};

// Goes from definitions to their links, then to the lookups that need both, and last to orphans
// and deletes. The links made in the middle decide the results of all later checks.
TEST(ExtendedPropertiesStand, DefinitionsAndTheirScopes)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, ExtendedPropertyTables);
        AddScopes(repository);
        auto definitions = repository.Layer().GetExtPropDefTable();

        // The first definition put at the end gets order 0 and the next one 1. The third is given
        // -3, so it sorts before both although its key is the highest.
        const std::int32_t owner = definitions->InsertAtEnd(L"Owner's", L"Owner", L"Who's responsible", false);
        const std::int32_t colour = definitions->InsertAtEnd(L"colour", L"Colour", L"", true);
        const std::int32_t cost = definitions->InsertWithOrder(L"Cost", L"Cost", L"per month", false, -3);
        EXPECT_GT(owner, 0);
        EXPECT_GT(colour, owner);
        EXPECT_GT(cost, colour);
        const auto nameAndOrder = [](const ExtPropDefTableRow& row) {
            return std::pair{ToWString(row.epd_variable_name), row.epd_order.Value()};
        };
        // The expected list is in order of epd_order and is not sorted here, so the order of the
        // query itself is checked.
        EXPECT_EQ(Collect(definitions->GetAll(), nameAndOrder),
                  (std::vector<std::pair<std::wstring, std::int32_t>>{{L"Cost", -3}, {L"Owner's", 0}, {L"colour", 1}}));

        const auto found = definitions->GetByVariableName(L"OWNER'S");
        // Stops the test before the empty optional would be dereferenced.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->epd_key.Value(), owner);
        EXPECT_EQ(ToWString(found->epd_desc), L"Who's responsible");
        // The false given as the last argument of the insert is stored as the letter N.
        EXPECT_EQ(ToWString(found->epd_mask), L"N");
        EXPECT_FALSE(definitions->GetByVariableName(L"Nobody").has_value());

        // Moves colour to order 7, which leaves -3, 0 and 7. The next insert at the end must
        // therefore get 8, one more than the highest order; the number of rows, 3, would be wrong.
        EXPECT_TRUE(definitions->Update(colour, L"Colour", L"Colour's name", L"d", false, 7));
        const std::int32_t last = definitions->InsertAtEnd(L"Last", L"", L"", true);
        EXPECT_GT(last, cost);
        EXPECT_EQ(definitions->GetByVariableName(L"last")->epd_order.Value(), 8);
        EXPECT_EQ(ToWString(definitions->GetByVariableName(L"colour")->epd_display_name), L"Colour's name");
        EXPECT_TRUE(definitions->Delete(last));
        // Deleting or updating a key that is gone is no error: the call returns false because it
        // touched no row.
        EXPECT_FALSE(definitions->Delete(last));
        EXPECT_FALSE(definitions->Update(last, L"x", L"", L"", false, 0));

        auto links = repository.Layer().GetExtPropDefScopeTable();
        links->InsertAll(owner, {3, 1});
        // An empty list is allowed and links nothing. The link to scope 4 that follows is then the
        // only one colour has, which the lookups below depend on.
        links->InsertAll(colour, {});
        links->Insert(colour, 4);
        links->Insert(cost, 2);
        EXPECT_TRUE(links->Exists(owner, 3));
        EXPECT_FALSE(links->Exists(owner, 2));
        auto scopeIds = Collect(links->GetByDefKey(owner),
                                [](const ExtPropDefScopeTableRow& row) { return row.epds_scope_id.Value(); });
        std::sort(scopeIds.begin(), scopeIds.end());
        EXPECT_EQ(scopeIds, (std::vector<std::int32_t>{1, 3}));

        auto enabled = repository.Layer().GetExtPropDefScopeJoin();
        // Owner is linked to scopes 3 and 1, so it is found for dimensions and for connection type
        // D. Cost is found through scope 2 alone.
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"owner's", ObjectTypeScope{DimensionType}), owner);
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"OWNER'S", ConnectionTypeScope{L'D'}), owner);
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"cost", DatabaseTypeScope{5}), cost);
        // No scope row has connection type O, so the definition exists but is not enabled there,
        // and the result is an empty optional.
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"owner's", ConnectionTypeScope{L'O'}), std::nullopt);
        // Scope 4 names an object type and a database type.
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"colour", DatabaseTypeScope{5}), std::nullopt);
        EXPECT_EQ(enabled->GetEnabledExtPropDefKeyByVariableName(L"colour", ObjectTypeScope{DimensionType}),
                  std::nullopt);

        // All four scopes come back, not just the linked ones; the flag at the end marks the two
        // that owner has. A kind that is NULL in the table reads as 0 for the connection type and
        // as -1 for the two numbers.
        auto scopes = repository.Factory().CreateAllExtendedPropertyScopesJoin({})->GetScopesForDefKey(owner);
        std::sort(scopes.begin(), scopes.end(),
                  [](const auto& a, const auto& b) { return a.identifier < b.identifier; });
        EXPECT_EQ(scopes, (std::vector<IExtPropScopeTable::Scope>{
                              {1, L'D', -1, -1, true},
                              {2, 0, -1, 5, false},
                              {3, 0, DimensionType, -1, true},
                              {4, 0, DimensionType, 5, false},
                          }));

        auto orphans = repository.Factory().CreateOrphanExtPropDefScopesJoin({});
        EXPECT_TRUE(orphans->GetOrphanDefKeys()->WasEmpty());
        EXPECT_TRUE(orphans->GetOrphanScopeIds()->WasEmpty());
        // Each of these links has one side that does not exist: definition 9999 with the real
        // scope 1, and the real owner with scope 77. So each orphan query has exactly one row to
        // find.
        links->Insert(9999, 1);
        links->Insert(owner, 77);
        // Both queries give their result in the same column: a definition key in the first, a
        // scope id in the second.
        const auto value = [](const OrphanExtPropDefScopesJoinRow& row) { return row.eps_id.Value(); };
        EXPECT_EQ(Collect(orphans->GetOrphanDefKeys(), value), std::vector<std::int32_t>{9999});
        EXPECT_EQ(Collect(orphans->GetOrphanScopeIds(), value), std::vector<std::int32_t>{77});

        EXPECT_TRUE(links->Delete(owner, 77));
        EXPECT_FALSE(links->Delete(owner, 77));
        // Removes the links of owner to scopes 1 and 3 in one call, so a second call finds
        // nothing. The link of 9999 has to stay, which the last check confirms.
        EXPECT_TRUE(links->DeleteByDefKey(owner));
        EXPECT_FALSE(links->DeleteByDefKey(owner));
        EXPECT_TRUE(links->GetByDefKey(owner)->WasEmpty());
        EXPECT_TRUE(links->Exists(9999, 1));
    }
}

// Values are read through each kind of scope, then listed, counted, changed and deleted. The final
// row counts depend on every insert and delete before them.
TEST(ExtendedPropertiesStand, ValuesOfObjectsIndexesAndConnections)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, ExtendedPropertyTables);
        AddScopes(repository);
        AddObjects(repository);
        auto definitions = repository.Layer().GetExtPropDefTable();
        // The orders 0, 1 and 2 fix the sequence of the rows in the expected lists below, which
        // are not sorted.
        const std::int32_t owner = definitions->InsertWithOrder(L"Owner", L"Owner", L"", false, 0);
        const std::int32_t colour = definitions->InsertWithOrder(L"Colour", L"Colour", L"", true, 1);
        const std::int32_t cost = definitions->InsertWithOrder(L"Cost", L"Cost", L"", false, 2);
        auto links = repository.Layer().GetExtPropDefScopeTable();
        // Owner is enabled for dimensions and D connections, colour for dimensions, cost for
        // database type 5. Each lookup below follows from these links.
        links->InsertAll(owner, {3, 1});
        links->InsertAll(colour, {3});
        links->InsertAll(cost, {2});

        auto values = repository.Layer().GetExtPropValueTable();
        values->Insert(501, owner, L"it's me");
        values->Insert(502, colour, L"red");
        values->Insert(503, cost, L"10");
        values->Insert(503, owner, L"ops");

        using Shown = std::tuple<std::int32_t, std::optional<std::wstring>, std::optional<std::wstring>>;
        // NULL becomes an empty optional before ToWString is called, so that a definition without
        // a value cannot pass for one with an empty text.
        const auto shown = [](const ExtPropValueJoinRow& row) {
            const auto text = [](const TextColumn& column) {
                return column.IsNull() ? std::nullopt : std::optional<std::wstring>(ToWString(column));
            };
            return Shown{row.epd_key.Value(), text(row.epv_value), text(row.oo_name)};
        };
        auto join = repository.Layer().GetExtPropValueJoin();
        // A definition without a value of the object comes once, its value NULL.
        EXPECT_EQ(Collect(join->GetForObjectType(501, DimensionType), shown),
                  (std::vector<Shown>{{owner, L"it's me", L"Dim Customer"}, {colour, std::nullopt, std::nullopt}}));
        // With the indexes taken in, colour has the value red of index 502, and the object name
        // shows where it comes from. Without them, as above, colour had no value for 501.
        EXPECT_EQ(Collect(join->GetForObjectTypeWithIndexes(501, DimensionType), shown),
                  (std::vector<Shown>{{owner, L"it's me", L"Dim Customer"}, {colour, L"red", L"Dim Customer idx"}}));
        // The index takes the scopes of its table's type.
        EXPECT_EQ(Collect(join->GetForObjectType(502, IndexType), shown),
                  (std::vector<Shown>{{owner, std::nullopt, std::nullopt}, {colour, L"red", L"Dim Customer idx"}}));
        EXPECT_EQ(Collect(join->GetForDatabaseType(503, 5), shown), (std::vector<Shown>{{cost, L"10", L"Source"}}));
        EXPECT_EQ(Collect(join->GetForConnectionType(503, L'D'), shown),
                  (std::vector<Shown>{{owner, L"ops", L"Source"}}));
        // A quote as the connection type must be handled as a plain character: the statement still
        // runs and finds no row.
        EXPECT_TRUE(join->GetForConnectionType(503, L'\'')->WasEmpty());

        auto listed = repository.Factory().CreateListDefinedExtendedPropertiesJoin({});
        using Listed = std::tuple<std::wstring, std::int32_t, std::wstring>;
        const auto listedRow = [](const ListDefinedExtendedPropertiesJoinRow& row) {
            return Listed{ToWString(row.epd_variable_name), row.obj_oo_type_key.Value(), ToWString(row.obj_oo_name)};
        };
        // Sorted by name and then by type number, which puts the dimension (6) before the
        // connection (11) for Owner.
        auto all = Collect(listed->GetAll(), listedRow);
        std::sort(all.begin(), all.end());
        // The connection's connection-type scope comes before its
        // database-type one: its cost is not listed.
        EXPECT_EQ(all, (std::vector<Listed>{{L"Colour", IndexType, L"Dim Customer idx"},
                                            {L"Owner", DimensionType, L"Dim Customer"},
                                            {L"Owner", ConnectionType, L"Source"}}));
        EXPECT_EQ(Collect(listed->GetByObjKey(503), listedRow),
                  (std::vector<Listed>{{L"Owner", ConnectionType, L"Source"}}));
        // Each object with a listed value appears once. Connection 505 has no value at this point
        // and is not among them.
        auto names = Collect(listed->GetObjectNames(), [](const ListDefinedExtendedPropertiesJoinRow& row) {
            return ToWString(row.obj_oo_name);
        });
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Dim Customer", L"Dim Customer idx", L"Source"}));

        // The Teradata form writes an empty scope list as "SELECT NULL", which
        // the stand's PostgreSQL types as text and will not compare with an
        // integer: its counts are pinned by the recorded tests only.
        if (!form.teradata) {
            auto scopes = repository.Factory().CreateAllExtendedPropertyScopesJoin({})->GetScopesForDefKey(owner);
            // Owner has values on 501, matched by the dimension scope, and on 503, matched by
            // connection type D: that makes 2. Cost has just the one on 503, matched by database
            // type 5.
            EXPECT_EQ(listed->CountValuesInScopes(owner, scopes), 2);
            EXPECT_EQ(listed->CountValuesInScopes(
                          cost, repository.Factory().CreateAllExtendedPropertyScopesJoin({})->GetScopesForDefKey(cost)),
                      1);
            // A connection whose database type is 0 counts as of the repository's
            // own RDBMS (Oracle's is 5, the type of the other connection too).
            const std::int32_t ownType = repository.repository->GetRepositorySettings().RdbmsType();
            // The scope is built by hand for the repository's own type. Connection 505 always fits
            // it through its 0; connection 503 fits too when that type is 5, which gives 2 in
            // place of 1.
            values->Insert(505, cost, L"20");
            EXPECT_EQ(listed->CountValuesInScopes(cost, {{9, 0, -1, ownType, true}}),
                      ownType == Rdbms::RdbmsTypeOracle ? 2 : 1);
            // No scopes, or scopes of which none is marked, count nothing: the flag decides, not
            // the presence in the list.
            EXPECT_EQ(listed->CountValuesInScopes(owner, {}), 0);
            for (auto& scope : scopes)
                scope.marked = false;
            EXPECT_EQ(listed->CountValuesInScopes(owner, scopes), 0);
            // Takes the extra value away again, so that the row counts at the end are the same for
            // the Teradata form, which skips this block.
            values->Delete(505, cost);
        }

        // Reads and changes by name find the definition in any case.
        EXPECT_EQ(Collect(values->GetByVariableName(501, L"OWNER"),
                          [](const ExtPropValueTableRow& row) { return ToWString(row.epv_value); }),
                  std::vector<std::wstring>{L"it's me"});
        // The change comes before the copy, so object 504 receives O'Brien and not the first text.
        values->UpdateByVariableName(501, L"owner", L"O'Brien");
        values->Update(502, colour, L"blue");
        values->CopyValues(501, 504);
        const auto objectAndValue = [](const ExtPropValueTableRow& row) {
            return std::pair{row.epv_obj_key.Value(), ToWString(row.epv_value)};
        };
        // 504 is no object.
        EXPECT_EQ(Collect(values->GetOrphansByObjKey(), objectAndValue),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{504, L"O'Brien"}}));
        EXPECT_TRUE(values->GetOrphansByDefKey()->WasEmpty());
        // Definition 9999 does not exist while object 501 does, so this row is an orphan by
        // definition only.
        values->Insert(501, 9999, L"gone");
        EXPECT_EQ(Collect(values->GetOrphansByDefKey(), objectAndValue),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{501, L"gone"}}));
        EXPECT_EQ(Collect(values->GetByVariableName(502, L"Colour"), objectAndValue),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{502, L"blue"}}));

        const auto count = [&repository] {
            return repository.check.Scalar(L"SELECT COUNT(*) FROM " + repository.prefix + L"vq_ext_prop_value");
        };
        // Six rows: owner and 9999 on 501, colour on 502, cost and owner on 503, and the copied
        // owner on 504. Scalar gives text, hence the comparison with a string.
        EXPECT_EQ(count(), L"6");
        values->DeleteByVariableName(504, L"OWNER");
        values->Delete(502, colour);
        // Takes both values of 503. With the ones of 504 and 502 gone as well, the two rows of
        // object 501 are left.
        values->DeleteByObjKey(503);
        EXPECT_EQ(count(), L"2");
        values->DeleteByDefKeys({});
        // The keys are passed as text. One call removes the rows of both definitions, including
        // 9999, which has no definition row.
        values->DeleteByDefKeys({std::to_wstring(owner), L"9999"});
        EXPECT_EQ(count(), L"0");
    }
}

}  // namespace
}  // namespace Orvalin::Dao
