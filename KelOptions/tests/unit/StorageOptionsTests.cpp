// The Storage group built from object type configurations and the storage
// rows, and from an options document: which object types each family
// offers on each RDBMS and default target, the labels, what is forbidden,
// the values the rows give and the document written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/Groups/StorageOptions.h"

namespace Orvalin::KelOptions::StorageTests {
namespace {

using KelObjectType::ObjectTypeConfig;
using Testing::ErrorOf;

// The tests keep this a local declared before the groups built on it, so the context is destroyed
// after them.
struct StorageContext {
    explicit StorageContext(std::int32_t rdbmsType)
    {
        OptionsContextSettings settings;
        settings.rdbmsType = rdbmsType;
        // The null pointers stand for the check-out querier and the cancel flag, and the callback
        // drops the progress texts, so the RDBMS type is the only setting a test varies.
        context.Fill(settings, nullptr, nullptr, [](const std::wstring&) {});
    }

    InternalOptionsContext context;
};

// One configuration for each key from 1 to 33, with the other fields left at their defaults. The
// position is the key less one: configs[4] is key 5 (Fact) and configs[7] is key 8 (Load). The
// default targets and the optional create clauses are indexed by the key itself, so the same Fact
// is 5 there.
std::vector<ObjectTypeConfig> AllTypes()
{
    std::vector<ObjectTypeConfig> configs;
    for (std::int32_t key = 1; key <= 33; ++key) {
        ObjectTypeConfig config;
        config.TypeKey = key;
        configs.push_back(config);
    }
    return configs;
}

// With -1 in every entry no type has a default target of its own, and the repository's RDBMS type
// decides what is offered. A test overrides single entries by type key.
DefaultTargetTypes NoTargets()
{
    return DefaultTargetTypes(DefaultTargetTypeCount, -1);
}

// Without a value the column is left as the row constructs it, which is the NULL case. An empty
// string is a stored value and is read differently: NULL switches Force Target Usage on, an empty
// text switches it off.
Dao::TableAttributesTableRow General(const std::optional<std::wstring>& forceTargetUsage)
{
    Dao::TableAttributesTableRow row;
    if (forceTargetUsage)
        row.ta_ind_7 = Dao::TextColumn(*forceTargetUsage);
    return row;
}

// The keys come in the map's own order and are compared as vectors, so the expected lists have to
// be written in ascending order.
template <typename Map>
std::vector<int> KeysOf(const Map& map)
{
    std::vector<int> keys;
    for (const auto& [key, value] : map)
        keys.push_back(static_cast<int>(key));
    return keys;
}

// The keys whose option of the storage sections is accessible.
std::vector<int> Accessible(const TableStorageGroup& storage, WideStringOption ObjectTypeStorageSection::*option)
{
    std::vector<int> keys;
    for (const auto& [key, section] : storage) {
        // The member pointer picks table, index or temporary, so one helper serves all three. The
        // parentheses are needed because the call would otherwise bind before the .* operator.
        if ((section.*option).IsAccessible())
            keys.push_back(static_cast<int>(key));
    }
    return keys;
}

// Each case builds the group from the same 33 types, without default targets and with Force Target
// Usage off. Differences between the cases therefore come from the RDBMS type alone.
TEST(StorageOptions, WhatEachFamilyOffersOnEachRdbms)
{
    // The vectors hold type keys. An empty vector means that no type is offered the option, as
    // with index storage on Teradata (4).
    struct Case {
        std::int32_t rdbmsType;
        std::vector<int> table, index, temporary, foreignKeys, primaryIndexes;
        std::wstring viewStorageName, foreignKeyDefault;
    };
    const std::vector<int> storedTables{2, 5, 6, 7, 8, 9, 20, 22, 26, 27, 28, 29, 30, 31, 32};
    // The same keys as storedTables plus 21, which gets a primary index type on Teradata but no
    // accessible table storage.
    const std::vector<int> primaryIndexTypes{2, 5, 6, 7, 8, 9, 20, 21, 22, 26, 27, 28, 29, 30, 31, 32};
    const Case cases[] = {
        {2, storedTables, storedTables, {}, {2, 5, 6, 9}, {}, L"View Filegroup", L"Nonclustered Index"},
        {3, storedTables, storedTables, {}, {2, 5, 6, 9}, {}, L"View Table space", L"COVERING"},
        {4,
         {2, 5, 6, 7, 8, 9, 18, 20, 22, 26, 27, 28, 29, 30, 31, 32},
         {},
         {8, 13, 22},
         {},
         primaryIndexTypes,
         L"View Database",
         L""},
        {5, storedTables, storedTables, {}, {2, 5, 6, 9}, {}, L"View Tablespace", L"BITMAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        StorageContext s(c.rdbmsType);
        // The "N" matters for the Teradata case: with Force Target Usage on, the table storage
        // would be forbidden by another option and the last check of the loop would fail.
        StorageOptions group(s.context, AllTypes(), General(L"N"), {}, NoTargets());
        EXPECT_EQ(KeysOf(group.TargetLocation()),
                  (std::vector<int>{2, 5, 6, 7, 8, 9, 12, 18, 20, 26, 27, 28, 29, 30, 31, 32}));
        // Key 14 is the one type without a storage section, which leaves 32 keys. Having a section
        // does not mean that its options can be used: UIConfig has one, yet its table option is
        // forbidden by the object type.
        std::vector<int> allButGroup;
        for (int key = 1; key <= 33; ++key) {
            if (key != 14)
                allButGroup.push_back(key);
        }
        EXPECT_EQ(KeysOf(group.TableStorage()), allButGroup);
        EXPECT_EQ(Accessible(group.TableStorage(), &ObjectTypeStorageSection::table), c.table);
        EXPECT_EQ(Accessible(group.TableStorage(), &ObjectTypeStorageSection::index), c.index);
        EXPECT_EQ(Accessible(group.TableStorage(), &ObjectTypeStorageSection::temporary), c.temporary);
        EXPECT_EQ(group.TableStorage().at(ObjectType::View).table.GetName(), c.viewStorageName);
        EXPECT_EQ(group.TableStorage().at(ObjectType::UIConfig).table.GetForbiddenBy(), ForbiddenBy::ObjectType);
        EXPECT_EQ(KeysOf(group.IndexTypes().ForeignKeys()), c.foreignKeys);
        EXPECT_EQ(KeysOf(group.IndexTypes().PrimaryIndexes()), c.primaryIndexes);
        // On Teradata the foreign key map is empty and at() would throw, so the default is
        // compared only where there are entries.
        if (!c.foreignKeys.empty()) {
            EXPECT_EQ(group.IndexTypes().ForeignKeys().at(ObjectType::Fact).GetDefaultValue(), c.foreignKeyDefault);
        }
        EXPECT_EQ(KeysOf(group.OptionalCreateClauses().Clauses()),
                  (std::vector<int>{2, 5, 6, 7, 8, 9, 20, 21, 22, 26, 27, 28, 29, 30, 31, 32}));
        EXPECT_EQ(group.Statistics().GetForbiddenBy(),
                  c.rdbmsType == 5 ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType);
        EXPECT_EQ(group.TableStorage().GetForbiddenBy(), ForbiddenBy::Nothing) << "Force Target Usage is off";
    }

    // A type whose default target is on Teradata gets a primary index type
    // instead of a foreign key index type, and its target's storage term.
    StorageContext sqlServer(2);
    // The index is the type key and the value an RDBMS type: Fact (5) goes to Teradata (4) and
    // Dimension (6) to Oracle (5), while the repository stays on SQL Server.
    DefaultTargetTypes targets = NoTargets();
    targets[5] = 4;
    targets[6] = 5;
    StorageOptions group(sqlServer.context, AllTypes(), General(L"N"), {}, targets);
    // Without targets the list is 2, 5, 6, 9. Fact leaves it for the primary indexes; Dimension
    // stays, because Oracle also has foreign key index types, and changes only its storage term.
    EXPECT_EQ(KeysOf(group.IndexTypes().ForeignKeys()), (std::vector<int>{2, 6, 9}));
    EXPECT_EQ(KeysOf(group.IndexTypes().PrimaryIndexes()), (std::vector<int>{5}));
    EXPECT_EQ(group.TableStorage().at(ObjectType::Dim).GetName(), L"Dimension Tablespace");
    EXPECT_EQ(group.TableStorage().at(ObjectType::Fact).index.GetName(), L"Fact Table Index Database");
}

TEST(StorageOptions, ForceTargetUsageAndTheRulesItDrives)
{
    struct Case {
        std::optional<std::wstring> stored;
        bool expected;
    };
    // Only NULL and a single y in either case count as on. "YES" shows that the whole text is
    // compared and not its first letter.
    for (const Case& c : {Case{std::nullopt, true}, Case{L"y", true}, Case{L"Y", true}, Case{L"YES", false},
                          Case{L"N", false}, Case{L"", false}}) {
        // The trace prints NULL for the missing value, which keeps that case apart from the empty
        // string when one fails.
        SCOPED_TRACE(Utf16ToUtf8(c.stored.value_or(L"NULL")));
        EXPECT_EQ(ReadForceTargetUsage(General(c.stored)), c.expected);
        StorageContext teradata(4);
        StorageOptions fromRows(teradata.context, AllTypes(), General(c.stored), {}, NoTargets());
        EXPECT_EQ(fromRows.TargetUsage().Section().ForceTargetUsage().GetCurrentValue(), c.expected);
        EXPECT_EQ(fromRows.TableStorage().GetForbiddenBy(),
                  c.expected ? ForbiddenBy::AnotherOption : ForbiddenBy::Nothing);
        // From a file the option takes the file's value, while the rules
        // follow the repository's row.
        StorageOptions fromFile(teradata.context, nullptr, General(c.stored), NoTargets());
        // The null element holds no value, so the option shows true even where the row says "N".
        // In that case the table storage checked next is still not forbidden, since the rule reads
        // the row.
        EXPECT_EQ(fromFile.TargetUsage().Section().ForceTargetUsage().GetCurrentValue(), true);
        EXPECT_EQ(fromFile.TableStorage().GetForbiddenBy(),
                  c.expected ? ForbiddenBy::AnotherOption : ForbiddenBy::Nothing);
        EXPECT_EQ(fromFile.TargetLocation().at(ObjectType::Fact).defaultTarget.GetDescription(),
                  c.expected ? L"The default target for new objects.\nTarget of \"(local)\" disabled with Force "
                               L"Target Usage set."
                             : L"The default target for new objects.\nWhen \"(local)\" is selected, default location "
                               L"comes from \"Table Storage\" setting.");
    }
    // A NULL column switches the option on here too, so the result shows that the RDBMS type alone
    // lifts the rule.
    StorageContext sqlServer(2);
    StorageOptions forced(sqlServer.context, AllTypes(), General(std::nullopt), {}, NoTargets());
    EXPECT_EQ(forced.TableStorage().GetForbiddenBy(), ForbiddenBy::Nothing) << "only Teradata";
}

TEST(StorageOptions, ValuesTheRowsGive)
{
    std::vector<ObjectTypeConfig> configs = AllTypes();
    // The reference stays valid because no element is added to the vector after this point.
    ObjectTypeConfig& fact = configs[4];
    fact.ObjTgtSet = 1;
    fact.ObjTgtKey = 17;
    fact.Tablespace = L"facts";
    fact.IndexTablespace = L"fact_idx";
    // Oracle's default for a foreign key index is BITMAP, so a different value proves that the row
    // was read.
    fact.ForeignKeyIndexType = L"COVERING";
    fact.TeradataPiType = 2;
    configs[5].TeradataPiType = 7;        // Dimension
    // The two texts differ so that the Teradata check below can tell which of them the temporary
    // storage took.
    configs[12].Tablespace = L"exports";  // Export
    configs[12].IndexTablespace = L"export_idx";
    StorageAttributes attributes;
    attributes.optionalCreateClauses.emplace(5, L"COMPRESS");
    // Creates the statistics row with its columns unset. Only the one filled next gives a command,
    // the second in the list; the first reads as an empty text.
    attributes.statistics.emplace();
    attributes.statistics->ta_text_6 = Dao::TextColumn(L"analyze quick");

    StorageContext oracle(5);
    StorageOptions group(oracle.context, configs, General(L"N"), attributes, NoTargets());
    const ObjectTypeDefaultTargetSection& factTarget = group.TargetLocation().at(ObjectType::Fact);
    EXPECT_EQ(factTarget.GetName(), L"Fact Table Default Target");
    EXPECT_EQ(factTarget.targetAction.GetCurrentValueText(), L"Set Target");
    EXPECT_EQ(factTarget.targetAction.GetDefaultValue(), KelObjectType::TargetAction::SameAsSource);
    EXPECT_EQ(factTarget.defaultTarget.GetCurrentValueText(), L"17");
    // Nothing stored: the default action and target 0.
    const ObjectTypeDefaultTargetSection& load = group.TargetLocation().at(ObjectType::Load);
    EXPECT_EQ(load.targetAction.GetCurrentValueText(), L"Set Target");
    EXPECT_EQ(load.targetAction.GetDescription(),
              L"Available Target Action is \"Set Target\" (set the default target).");
    EXPECT_EQ(load.defaultTarget.GetCurrentValueText(), L"0");

    EXPECT_EQ(group.TableStorage().at(ObjectType::Fact).table.GetCurrentValueText(), L"facts");
    EXPECT_EQ(group.TableStorage().at(ObjectType::Fact).index.GetCurrentValueText(), L"fact_idx");
    EXPECT_EQ(group.IndexTypes().ForeignKeys().at(ObjectType::Fact).GetCurrentValueText(), L"COVERING");

    const auto& clauses = group.OptionalCreateClauses().Clauses();
    EXPECT_EQ(clauses.at(ObjectType::Fact).GetCurrentValueText(), L"COMPRESS");
    // Dimension has no stored clause and falls back to its Oracle default.
    EXPECT_EQ(clauses.at(ObjectType::Dim).GetCurrentValueText(), L"PARALLEL NOLOGGING");
    EXPECT_EQ(clauses.at(ObjectType::Load).GetDefaultValue(), L"NOLOGGING");
    EXPECT_EQ(clauses.at(ObjectType::Fact).GetName(), L"Default 'Optional CREATE Clause' for Fact Table");

    const auto& commands = group.Statistics().Section().Commands();
    // An assertion that ends the test, because the lines below index the list up to 7.
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[0].GetName(), L"Statistics Command for Table Analyze Full");
    EXPECT_EQ(commands[0].GetCurrentValueText(), L"") << "NULL column";
    EXPECT_EQ(commands[1].GetCurrentValueText(), L"analyze quick");
    EXPECT_NE(commands[7].GetDescription().find(L"$INDEX$ will be automatically replaced by the index name and "
                                                L"parameter $SCHEMA$ will be replaced by the owner name.\nCommand Call "
                                                L"Example:\n\nAnalyze\n"),
              std::wstring::npos);

    // On Teradata the primary index types: 2 kept, 7 read as 0; the
    // temporary storage of Export is its table storage, of the others the
    // index storage.
    StorageContext teradata(4);
    // Set only now, before the Teradata group is built. Load has no table storage text, so
    // "load_tmp" can come only from the index storage.
    configs[7].IndexTablespace = L"load_tmp";  // Load
    StorageOptions onTeradata(teradata.context, configs, General(L"N"), attributes, NoTargets());
    const auto& primary = onTeradata.IndexTypes().PrimaryIndexes();
    EXPECT_EQ(primary.at(ObjectType::Fact).GetCurrentValueText(), L"No Primary Index (NOPI)");
    EXPECT_EQ(primary.at(ObjectType::Dim).GetCurrentValueText(), L"Non-Unique Primary Index (NUPI)");
    EXPECT_EQ(onTeradata.TableStorage().at(ObjectType::Export).temporary.GetCurrentValueText(), L"exports");
    EXPECT_EQ(onTeradata.TableStorage().at(ObjectType::Load).temporary.GetCurrentValueText(), L"load_tmp");
    EXPECT_EQ(onTeradata.OptionalCreateClauses().Clauses().at(ObjectType::Dim).GetDefaultValue(), L"");
    // Without a statistics row every command is "".
    StorageOptions withoutRow(oracle.context, configs, General(L"N"), {}, NoTargets());
    EXPECT_EQ(withoutRow.Statistics().Section().Commands()[1].GetCurrentValueText(), L"");

    // One character over the limit of 64, so building the group has to fail. This stays last
    // because any later group built from these configurations would fail as well.
    configs[4].Tablespace = std::wstring(65, L's');
    EXPECT_EQ(ErrorOf([&] { StorageOptions tooLong(oracle.context, configs, General(L"N"), {}, NoTargets()); }),
              "String length is outside of the acceptable range. Minimum is 0. Maximum is 64.");
}

TEST(StorageOptions, TheDocumentHoldsStatisticsOnlyOnOracle)
{
    for (const std::int32_t rdbmsType : {2, 5}) {
        SCOPED_TRACE(rdbmsType);
        StorageContext s(rdbmsType);
        StorageOptions group(s.context, AllTypes(), General(L"N"), {}, NoTargets());
        // The option is true when a file gives no value, so reading "false" back below proves that
        // it was written. The setters must run before BuildXml for the document to hold their
        // values.
        group.TargetUsage().Section().ForceTargetUsage().SetCurrentValueText(L"false");
        // Given in lower case, it comes back as "Set Target", the spelling of the option's own
        // list.
        group.TargetLocation().at(ObjectType::Fact).targetAction.SetCurrentValueText(L"set target");
        group.OptionalCreateClauses().Clauses().at(ObjectType::Fact).SetCurrentValueText(L"WITH (DATA_COMPRESSION)");
        const auto document = CreateXmlDocument();
        const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
        // The group adds its own Storage element under Tools, which is the element selected below
        // to read it back.
        group.BuildXml(*document, tools);
        const std::string text = PrettyPrintXml(*document);
        EXPECT_EQ(text.find("<Statistics>") != std::string::npos, rdbmsType == 5) << text.substr(0, 2000);
        EXPECT_NE(text.find("<Fact_Table_Default_Target>"), std::string::npos);

        // Read back from the document.
        StorageOptions back(s.context, SelectChildElement(tools, L"Storage"), General(L"N"), NoTargets());
        EXPECT_EQ(back.TargetUsage().Section().ForceTargetUsage().GetCurrentValueText(), L"false");
        EXPECT_EQ(back.TargetLocation().at(ObjectType::Fact).targetAction.GetCurrentValueText(), L"Set Target");
        EXPECT_EQ(back.OptionalCreateClauses().Clauses().at(ObjectType::Fact).GetCurrentValueText(),
                  L"WITH (DATA_COMPRESSION)");
        // From a file the keys 1 to 32: no section for UIConfig.
        EXPECT_EQ(back.TableStorage().count(ObjectType::UIConfig), 0u);
        // count is used because at() would throw for a missing key. The group built from
        // configurations has the section since AllTypes goes up to 33.
        EXPECT_EQ(group.TableStorage().count(ObjectType::UIConfig), 1u);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions::StorageTests
