// The groups kept in the repository's settings rows: privacy, check-out,
// scheduler, metadata versioning and other. What each makes of the stored
// values, what it would store, what it writes into an options document, and
// the document read back into the same values.
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/Groups/CheckInCheckOutOptions.h"
#include "KelOptions/Groups/MetadataVersioningOptions.h"
#include "KelOptions/Groups/OtherOptions.h"
#include "KelOptions/Groups/RepositoryPrivacyOptions.h"
#include "KelOptions/Groups/SchedulerOptions.h"
#include "KelOptions/OptionGroupHelpers.h"
#include "KelOptions/OptionsModel.h"
#include "KelOptions/tests/unit/NoTables.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

// Answers whether anything is checked out as the test says.
class FixedCheckOuts : public ICheckedOutItemQuerier {
public:
    explicit FixedCheckOuts(bool checkedOut) : m_checkedOut(checkedOut) {}
    bool IsCheckedOut() override { return m_checkedOut; }

private:
    // Fixed at construction, so a context gives the same answer however often a group asks.
    bool m_checkedOut;
};

// Holds the context together with the querier and the cancel flag whose addresses it is given.
// Both are declared before the context and so are destroyed after it. The atomic flag makes the
// struct uncopyable, which keeps those addresses valid.
struct SettingsContext {
    // The tests vary the database type most, so login mode and check-outs have defaults. Login
    // mode 4 together with type 5 is the individual Oracle user tried below.
    explicit SettingsContext(std::int32_t rdbmsType, std::int32_t loginMode = 2, bool checkedOut = false)
        : querier(checkedOut)
    {
        OptionsContextSettings settings;
        settings.brandName = L"Maker";
        settings.defaultDwSchema = L"dbo";
        settings.rdbmsType = rdbmsType;
        settings.loginMode = loginMode;
        // The progress callback drops its texts, since these tests do not look at them.
        context.Fill(settings, &querier, &cancel, [](const std::wstring&) {});
    }

    FixedCheckOuts querier;
    std::atomic<bool> cancel{false};
    InternalOptionsContext context;
};

std::string Flags(const std::vector<bool>& flags)
{
    std::string text;
    for (const bool flag : flags)
        text += flag ? "Y" : "N";
    return text;
}

// "login|include|masks|editing|encrypt" as the options hold them.
std::string PrivacyValues(const RepositoryPrivacyOptions& group)
{
    // The three lists are filled in credential order, so a letter's position tells which
    // credential is wrong.
    std::vector<bool> masks, editing, encrypt;
    for (std::size_t n = 0; n < RepositoryPrivacyOptions::CredentialCount; ++n) {
        const MaskEnableSection& section = group.Credential(n);
        masks.push_back(*section.Mask().GetCurrentValue());
        editing.push_back(*section.EnableEditing().GetCurrentValue());
        // Not every credential has an encryption option, and those without are skipped. The
        // encrypt part is therefore shorter than the others: six letters against eight.
        if (section.Encrypt() != nullptr)
            encrypt.push_back(*section.Encrypt()->GetCurrentValue());
    }
    return Utf16ToUtf8(*group.UsernameAndPassword().MetaLoginMethod().GetCurrentValueText()) + "|" +
           (*group.UsernameAndPassword().IncludeUserDetails().GetCurrentValue() ? "true" : "false") + "|" +
           Flags(masks) + "|" + Flags(editing) + "|" + Flags(encrypt);
}

// "masks|editingDisabled|encrypt|login|exclude" of a stored record.
std::string RecordValues(const RepositoryPrivacySettings& record)
{
    // Editing is shown here as stored, where 1 means disabled, the reverse of the Y that the
    // options give for enabled. All options at N thus correspond to 11111111 in the record.
    std::string text;
    // The call to value() throws when the row is absent, so a record without its rows fails with a
    // clear exception before the later arrows reach into it.
    for (const bool mask : record.maskingAndEditing.value().maskInput)
        text += mask ? "Y" : "N";
    text += "|";
    for (const std::int32_t value : record.maskingAndEditing->editingDisabled)
        text += std::to_string(value);
    text += "|";
    for (const std::int32_t value : record.encryptionAndLogin.value().encrypt)
        text += std::to_string(value);
    return text + "|" + std::to_string(record.encryptionAndLogin->loginMethod) + "|" +
           std::to_string(record.encryptionAndLogin->excludeUserDetails);
}

// Without a login method the encryption and login row stays absent, which is not the same as a row
// of defaults; the masking row follows its own flag.
RepositoryPrivacySettings StoredPrivacy(std::optional<std::int32_t> loginMethod, bool withMaskingRow = false)
{
    RepositoryPrivacySettings settings;
    // Here emplace makes the row and returns it, so one field is set and the others keep the
    // record's defaults.
    if (loginMethod)
        settings.encryptionAndLogin.emplace().loginMethod = *loginMethod;
    if (withMaskingRow)
        settings.maskingAndEditing.emplace();
    return settings;
}

TEST(RepositoryPrivacy, ValuesFromTheStoredRows)
{
    // Both rows with uneven patterns, so a shifted index would show. The disabled values
    // 0,1,0,1,0,0,1,0 must come out reversed as YNYNYYNY. Of the encrypt values 1,0,0,1,0,1,1,1
    // the first six give YNNYNY, and the last two have no option. Exclude 1 becomes include false.
    RepositoryPrivacySettings mixed;
    mixed.maskingAndEditing.emplace().maskInput = {true, false, false, false, true, false, false, false};
    mixed.maskingAndEditing->editingDisabled = {0, 1, 0, 1, 0, 0, 1, 0};
    mixed.encryptionAndLogin.emplace().encrypt = {1, 0, 0, 1, 0, 1, 1, 1};
    mixed.encryptionAndLogin->loginMethod = 2;
    mixed.encryptionAndLogin->excludeUserDetails = 1;
    struct Case {
        const char* name;
        std::int32_t rdbmsType;
        RepositoryPrivacySettings stored;
        std::string expected;
    };
    // Method 3 is valid for type 4 alone and reads as Any elsewhere, and method 4 on type 5 also
    // reads as Any. An empty masking row differs from an absent one: nothing is masked and
    // everything may be edited.
    const Case cases[] = {
        // Without the masking row the passwords are masked and nothing may be edited.
        {"no rows", 2, {}, "Any|true|NYNYNNNY|NNNNNNNN|NNNNNN"},
        {"both rows", 2, mixed, "DB User/Password|false|YNNNYNNN|YNYNYYNY|YNNYNY"},
        {"wallet elsewhere", 2, StoredPrivacy(3), "Any|true|NYNYNNNY|NNNNNNNN|NNNNNN"},
        {"wallet on Teradata", 4, StoredPrivacy(3), "Teradata Wallet|true|NYNYNNNY|NNNNNNNN|NNNNNN"},
        {"Oracle individual user", 5, StoredPrivacy(4), "Any|true|NYNYNNNY|NNNNNNNN|NNNNNN"},
        {"an empty masking row", 2, StoredPrivacy(1, true), "OS/DSN Authentication|true|NNNNNNNN|YYYYYYYY|NNNNNN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsContext s(c.rdbmsType);
        const RepositoryPrivacyOptions group(s.context, c.stored);
        EXPECT_EQ(PrivacyValues(group), c.expected);
    }

    SettingsContext s(2);
    const RepositoryPrivacyOptions group(s.context, RepositoryPrivacySettings{});
    // Index 5 is the wallet itself, whose texts differ from the user ID and password pattern of
    // its neighbours.
    const MaskEnableSection& wallet = group.Credential(5);
    EXPECT_EQ(wallet.GetName(), L"Teradata Wallet Settings");
    EXPECT_EQ(wallet.GetDescription(), L"Username and Password settings");
    EXPECT_EQ(wallet.EnableEditing().GetName(), L"Enable Teradata Wallet Editing");
    EXPECT_EQ(wallet.Encrypt()->GetDescription(),
              L"Encrypts the Teradata Wallet in the meta repository using Orvalin encryption.");
    EXPECT_EQ(group.Credential(7).Encrypt(), nullptr) << "JDBC credentials are never encrypted";
}

TEST(RepositoryPrivacy, SavingLaysTheOptionsOverTheStoredRows)
{
    SettingsContext s(2);
    RepositoryPrivacyOptions group(s.context, RepositoryPrivacySettings{});
    // Without rows both are made: editing disabled everywhere, as loaded.
    EXPECT_EQ(RecordValues(group.Apply({})), "NYNYNNNY|11111111|00000000|0|0");

    // The text is matched without regard to case, and so is FALSE on the next line. The record
    // then holds login method 1 and, because include is false, exclude 1.
    group.UsernameAndPassword().MetaLoginMethod().SetCurrentValueText(L"os/dsn authentication");
    group.UsernameAndPassword().IncludeUserDetails().SetCurrentValueText(L"FALSE");
    group.Credential(0).EnableEditing().SetCurrentValue(true);
    group.Credential(1).Mask().SetCurrentValue(false);
    group.Credential(2).Encrypt()->SetCurrentValue(true);
    // This record has no masking row, so Apply must create that one while it overlays the other.
    RepositoryPrivacySettings stored;
    stored.encryptionAndLogin.emplace().encrypt = {0, 1, 0, 0, 0, 0, 1, 1};
    // The JDBC encryption values have no option and keep what was stored.
    EXPECT_EQ(RecordValues(group.Apply(stored)), "NNNYNNNY|01111111|00100011|1|1");

    // The wallet is a known method that type 2 does not offer, whereas Kerberos is not known at
    // all, so the two give different errors.
    EXPECT_EQ(ErrorOf([&] { group.UsernameAndPassword().MetaLoginMethod().SetCurrentValueText(L"Teradata Wallet"); }),
              "Invalid option");
    EXPECT_EQ(ErrorOf([&] { group.UsernameAndPassword().MetaLoginMethod().SetCurrentValueText(L"Kerberos"); }),
              "Invalid login mode type");
}

// The group's document for a context; the sections it holds by name.
std::vector<std::string> SectionElements(const TopLevelGroup& group)
{
    // Each call writes into a new document of its own, so the names found come from this group
    // alone.
    const auto document = CreateXmlDocument();
    const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
    group.BuildXml(*document, tools);
    std::vector<std::string> names;
    // Null when the group wrote no element. An absent group and a group without sections therefore
    // both give an empty list.
    const XmlElement element = SelectChildElement(tools, group.GetName());
    for (XmlElement child = element ? element->children : nullptr; child != nullptr; child = child->next) {
        // The child list of a libxml2 node can hold text and comments besides elements.
        if (child->type == XML_ELEMENT_NODE)
            names.push_back(reinterpret_cast<const char*>(child->name));
    }
    return names;
}

TEST(RepositoryPrivacy, SectionsAreLeftOutOfTheDocumentForIndividualOracleUsers)
{
    // Type 5 with an ordinary login: the database type alone must not hide anything. All nine
    // sections are expected, the user name and password section followed by the eight credentials.
    SettingsContext ordinary(5, 2);
    EXPECT_EQ(SectionElements(RepositoryPrivacyOptions(ordinary.context, RepositoryPrivacySettings{})),
              (std::vector<std::string>{
                  "Username_and_Password_Settings", "Extract_User_ID_Settings", "Extract_User_Password_Settings",
                  "Admin_User_ID_Settings", "Admin_User_Password_Settings", "Teradata_Wallet_User_ID_Settings",
                  "Teradata_Wallet_Settings", "JDBC_User_ID_Settings", "JDBC_User_Password_Settings"}));

    // The same database type with login mode 4, which is what takes the sections out of the
    // document.
    SettingsContext individual(5, 4);
    RepositoryPrivacyOptions group(individual.context, RepositoryPrivacySettings{});
    EXPECT_TRUE(SectionElements(group).empty());
    // The options stay accessible, so a save still writes every value.
    group.Credential(3).EnableEditing().SetCurrentValue(true);
    // Enabling the editing of credential 3 turns the fourth digit of the disabled values into 0,
    // which gives 11101111.
    EXPECT_EQ(RecordValues(group.Apply({})), "NYNYNNNY|11101111|00000000|0|0");
}

std::string CheckOutValues(const CheckInCheckOutOptions& group)
{
    // Enabled is read without the access check, because it is forbidden while anything is checked
    // out and the checked getter would throw. The other three are read with the check, so they
    // must stay accessible.
    return Utf16ToUtf8(*group.CheckOut().Enabled().GetCurrentValueTextUnchecked() + L"|" +
                       *group.CheckOut().MandatoryReason().GetCurrentValueText() + L"|" +
                       *group.RetentionPeriod().Years().GetCurrentValueText() + L"|" +
                       *group.RetentionPeriod().Months().GetCurrentValueText());
}

TEST(CheckInCheckOut, ValuesFromTheStoredSettings)
{
    using Settings = Dao::IMetaTable::CheckOutSettings;
    struct Case {
        std::optional<Settings> stored;
        std::string expected;
    };
    // 100 years is the highest value allowed and must load; 101 must fail with the limits in the
    // message rather than be cut to 100.
    const Case cases[] = {
        {Settings{true, true, 2, 6}, "true|true|2|6"},
        // No settings: one year and one month, not the default of no months.
        {std::nullopt, "false|false|1|1"},
        {Settings{false, false, 0, 0}, "false|false|0|0"},
        {Settings{false, true, 100, 11}, "false|true|100|11"},
        {Settings{false, false, 101, 0}, "Value is outside of the acceptable range. Minimum is 0. Maximum is 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string values;
        // Building the group and reading its values both happen inside, so the failure is caught
        // wherever it arises.
        const std::string error = ErrorOf([&] {
            SettingsContext s(2);
            values = CheckOutValues(CheckInCheckOutOptions(s.context, c.stored));
        });
        EXPECT_EQ(error == "no error" ? values : error, c.expected);
    }
}

TEST(CheckInCheckOut, EnabledIsForbiddenWhileAnythingIsCheckedOut)
{
    for (const bool checkedOut : {false, true}) {
        SCOPED_TRACE(checkedOut);
        SettingsContext s(2, 2, checkedOut);
        // Enabled is stored as true, which is not its default, so the rest of the test can tell a
        // value that was read from one that was filled in.
        const CheckInCheckOutOptions group(s.context, Dao::IMetaTable::CheckOutSettings{true, false, 1, 0});
        const BooleanOption& enabled = group.CheckOut().Enabled();
        const std::wstring sentence = L"Allow the checking-out and checking-in of objects for source control.";
        EXPECT_EQ(enabled.GetDescription(),
                  checkedOut ? sentence + L" This option cannot be changed while any check-outs exist." : sentence);
        EXPECT_EQ(enabled.GetForbiddenBy(), checkedOut ? ForbiddenBy::ItemCheckedOut : ForbiddenBy::Nothing);
        // Both sections are written in either case; a forbidden option does not take its section
        // along.
        EXPECT_EQ(SectionElements(group), (std::vector<std::string>{"Check_out", "Retention_Period"}));

        // The document leaves the forbidden option out; read back, it is
        // again forbidden and the other values come through.
        const auto document = CreateXmlDocument();
        const XmlElement tools = document->AppendElement(document->CreateRoot("KelOptions"), "Tools");
        group.BuildXml(*document, tools);
        const XmlElement section = SelectChildElement(SelectChildElement(tools, group.GetName()), L"Check out");
        // Compares the absence of the element with the flag: Enabled must be missing exactly when
        // something is checked out.
        EXPECT_EQ(SelectChildElement(section, L"Enabled") == nullptr, checkedOut);
        EXPECT_NE(SelectChildElement(section, L"Mandatory Reason"), nullptr);
        // Built from the group's element rather than from stored settings, with the same context
        // and so the same check-outs.
        const CheckInCheckOutOptions back(s.context, SelectChildElement(tools, group.GetName()));
        // With check-outs the stored true was never written, so the group read back shows false,
        // the default. The retention period of one year and no months comes through in both cases.
        EXPECT_EQ(CheckOutValues(back), checkedOut ? "false|false|1|0" : "true|false|1|0");

        // Saving reads every value with the access check before anything is
        // written: with no tables at all, only the forbidden text can come.
        Testing::NoOptionTables tables;
        if (checkedOut) {
            EXPECT_EQ(ErrorOf([&] { back.SaveToRepository(tables); }),
                      "Access to option is forbidden by \"Item Checked Out\"");
        }
    }
}

TEST(Scheduler, OnlyOracleRepositoriesHaveTheGroupButTheOptionIsAlwaysListed)
{
    struct Case {
        std::int32_t rdbmsType;
        std::optional<std::wstring> stored;
        bool value;
    };
    // The text must be exactly A: lower case a, Y, AA and an absent value all read as false. Types
    // 2 and 3 show that the value is still read where the group itself is forbidden.
    const Case cases[] = {{5, L"A", true},   {5, L"a", false}, {5, L"Y", false}, {5, std::nullopt, false},
                          {5, L"AA", false}, {2, L"A", true},  {3, L"A", true},  {4, std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        SettingsContext s(c.rdbmsType);
        // When the case has no stored text the column stays as the row makes it, the state that
        // has to read as false.
        Dao::MetaTableRow row;
        if (c.stored)
            row.meta_satellite_ind = Dao::TextColumn(*c.stored);
        SchedulerOptions group(s.context, row);
        EXPECT_EQ(group.GetForbiddenBy(),
                  c.rdbmsType == 5 ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType);
        // The group can be forbidden while its option is not, so the option can be read for every
        // database type.
        EXPECT_TRUE(group.General().AuthenticatedUser().IsAccessible());
        EXPECT_EQ(*group.General().AuthenticatedUser().GetCurrentValue(), c.value);
        std::vector<IterateAndSearchEntry> entries;
        group.AddIterateAndSearchEntries(entries);
        // The option is listed for types without the group too, so whoever searches the container
        // finds it everywhere.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].path, L"Scheduler/General/Scheduler Logon Uses Authenticated User");
    }
}

TEST(MetadataVersioning, EachSwitchStandsForItsOwnColumn)
{
    using Settings = Dao::IMetaTable::VersioningSettings;
    // In option order, the setting each switch is stored in.
    const std::pair<const wchar_t*, bool Settings::*> switches[] = {
        {L"Auto-Version before Table Delete", &Settings::tableDelete},
        {L"Auto-Version before Table Alter/Create", &Settings::tableCreate},
        {L"Auto-Version before Procedure Delete", &Settings::procDelete},
        {L"Auto-Version before Procedure Compile", &Settings::procCompile},
        {L"Auto-Version before Script Delete", &Settings::scriptDelete},
        {L"Auto-Version before Script Save", &Settings::scriptSave},
        {L"Auto-Version before Connection Delete", &Settings::connectDelete},
        {L"Auto-Version before Connection Save", &Settings::connectSave},
        {L"Auto-Version before Index Delete", &Settings::indexDelete},
        {L"Auto-Version before Template Delete", &Settings::templateDelete},
        {L"Auto-Version before Template Save", &Settings::templateSave},
    };
    // The loops below use one index for the table and for the switches, so unequal sizes must end
    // the test here.
    ASSERT_EQ(std::size(switches), MetadataVersioningSection::SwitchCount);
    // One setting at a time is on. Two switches wired to each other's columns would pass a test
    // with everything on, but here they show as two wrong positions.
    for (std::size_t on = 0; on < std::size(switches); ++on) {
        SCOPED_TRACE(Utf16ToUtf8(switches[on].first));
        Settings stored;
        // The subscript and the dot bind more tightly than the pointer-to-member operator, so no
        // parentheses are needed.
        stored.*switches[on].second = true;
        const MetadataVersioningOptions group(stored);
        // Gets a dot for each switch that is as expected and an x for each that is not, so a
        // failure shows every wrong position in one text.
        std::string values;
        for (std::size_t i = 0; i < std::size(switches); ++i) {
            const BooleanOption& option = group.Section().Switches()[i];
            EXPECT_EQ(option.GetName(), switches[i].first);
            values += *option.GetCurrentValue() == (i == on) ? "." : "x";
        }
        EXPECT_EQ(values, std::string(std::size(switches), '.'));
        // The way back to the settings is checked with the same table, so a switch must be stored
        // in the column it was read from.
        const Settings saved = group.Section().Settings();
        for (std::size_t i = 0; i < std::size(switches); ++i)
            EXPECT_EQ(saved.*switches[i].second, i == on);
    }

    const MetadataVersioningOptions none(std::nullopt);
    EXPECT_FALSE(*none.Section().Switches()[0].GetCurrentValue()) << "no vq_meta row: every switch off";
    // The hyphen and the slash are dropped and the spaces become underscores.
    EXPECT_EQ(none.Section().Switches()[1].GetXmlElementName(), L"AutoVersion_before_Table_AlterCreate");
    EXPECT_EQ(none.Section().Switches()[1].GetDescription(),
              L"A version of the metadata is written before the table is altered/created.");
    // The section has the group's name, so the document nests two elements of one name.
    EXPECT_EQ(SectionElements(none), (std::vector<std::string>{"Metadata_Versioning"}));
}

TEST(OtherAndFlagTexts, ShadowFlagReadAndStored)
{
    struct Case {
        std::optional<std::wstring> stored;
        bool value;
    };
    // Y counts in either case, unlike the scheduler's letter. Yes and 1 do not count, so the whole
    // text is compared and not just its first letter.
    for (const Case& c : {Case{L"Y", true}, Case{L"y", true}, Case{L"N", false}, Case{L"Yes", false}, Case{L"1", false},
                          Case{std::nullopt, false}}) {
        Dao::TableAttributesTableRow row;
        if (c.stored)
            row.ta_ind_4 = Dao::TextColumn(*c.stored);
        const OtherOptions group(row);
        EXPECT_EQ(*group.Diagrams().RemoveShadow().GetCurrentValue(), c.value)
            << Utf16ToUtf8(c.stored.value_or(L"NULL"));
        // Storing writes a plain Y or N whatever was read: a lower case y goes back as Y, and Yes,
        // 1 or an absent value as N.
        EXPECT_EQ(BooleanToYesNo(group.Diagrams().RemoveShadow()), c.value ? L"Y" : L"N");
    }
    // A forbidden option has no flag text: its column is left out.
    const BooleanOption forbidden(L"Forbidden", L"", true, std::optional<bool>(true),
                                  ForbiddenBy::MetadataRepositoryType);
    // The option holds true, yet there must be no text at all, since an N would overwrite a column
    // that the option may not touch.
    EXPECT_EQ(BooleanToYesNo(forbidden), std::nullopt);
}

// The groups of this file, which need no tables when built from a document.
const TopLevelGroupRegistration SettingsGroupsOnly[] = {
    {1, &RepositoryPrivacyOptions::FromRepository, &RepositoryPrivacyOptions::FromXml},
    {5, &CheckInCheckOutOptions::FromRepository, &CheckInCheckOutOptions::FromXml},
    {7, &SchedulerOptions::FromRepository, &SchedulerOptions::FromXml},
    {9, &MetadataVersioningOptions::FromRepository, &MetadataVersioningOptions::FromXml},
    {13, &OtherOptions::FromRepository, &OtherOptions::FromXml},
};

// Every group of this file built from a document with values other than the
// defaults, written, and read back: each option comes back with its value,
// so the element each option is written under is the one it is read from.
TEST(SettingsGroups, DocumentRoundTripKeepsEveryValue)
{
    // Type 4 offers the wallet login and type 5 has the scheduler group, so between them both
    // special cases are covered. The login mode stays at 2, so the privacy sections are written on
    // type 5 as well.
    for (const std::int32_t rdbmsType : {4, 5}) {
        SCOPED_TRACE(rdbmsType);
        Testing::NoOptionTables tables;
        SettingsContext s(rdbmsType);
        // Starts from no document, so every option holds its default before it is changed.
        ToolsOptionsModelImpl defaults(s.context, nullptr, FileOptionsData{}, tables, SettingsGroupsOnly);
        // Change each option of these groups away from its default.
        std::vector<std::pair<std::wstring, std::wstring>> changed;
        for (const IterateAndSearchEntry& entry : defaults.IterateAndSearchContainer()) {
            // The entry points at the model's own option, so a change made through it ends up in
            // the document built below.
            IOption& option = *entry.option;
            std::wstring value;
            switch (option.GetType()) {
                case OptionType::Boolean:
                    value = *option.GetCurrentValueText() == L"true" ? L"false" : L"true";
                    break;
                case OptionType::UnsignedInt32:
                    // Lies within the limits for both years and months and differs from the
                    // defaults of both, 1 and 0.
                    value = L"7";
                    break;
                case OptionType::EnumerationList:
                    // The one enumeration in these groups is the login method, and each type needs
                    // a choice that it offers.
                    value = rdbmsType == 4 ? L"Teradata Wallet" : L"DB User/Password";
                    break;
                default:
                    // An option of another type is neither changed nor noted, so the count after
                    // the loop fails and shows that the test needs a value for it.
                    continue;
            }
            option.SetCurrentValueText(value);
            changed.emplace_back(entry.path, value);
        }
        // Privacy (2 + 8 * 2 + 6), check-out (4), scheduler (1), versioning (11), other (1).
        EXPECT_EQ(changed.size(), 24u + 4u + 1u + 11u + 1u);

        // The document is handed over in memory, without a file between, so a difference comes
        // from the groups and not from saving.
        const auto document = defaults.BuildXmlDocument();
        // A second context of the same type, so what the first model holds can reach the second
        // through the document alone.
        SettingsContext target(rdbmsType);
        ToolsOptionsModelImpl back(target.context, SelectChildElement(document->Root(), L"Tools"), FileOptionsData{},
                                   tables, SettingsGroupsOnly);
        std::size_t compared = 0;
        for (const IterateAndSearchEntry& entry : back.IterateAndSearchContainer()) {
            // Entries are matched by path rather than by position, so the test does not depend on
            // both containers having one order.
            for (const auto& [path, value] : changed) {
                if (path != entry.path)
                    continue;
                ++compared;
                // Not on Oracle the scheduler group is left out of the document.
                const bool written = rdbmsType == 5 || !path.starts_with(L"Scheduler/");
                // On type 4 the scheduler option was changed to true but never written, so it has
                // to come back as its default, false.
                EXPECT_EQ(*entry.option->GetCurrentValueText(), written ? value : L"false") << Utf16ToUtf8(path);
            }
        }
        // Without this count an option missing from the second container would simply never be
        // compared and the test would pass.
        EXPECT_EQ(compared, changed.size());
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
