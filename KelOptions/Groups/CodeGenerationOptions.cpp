/*
 * Turns rows of the table attributes table into code generation options and back. Its parts share
 * that table but own different rows: general and SSIS settings under key 0, the default procedure
 * specification of an object type under its negated key, and the statistics settings under key -1
 * with a type letter of their own. Each part is built from its row or from an element of an
 * options document, and is saved and exported the same way whichever source it had.
 * CodeGenerationOptions joins the parts and hands save, export and search on to them.
 */
#include "KelOptions/Groups/CodeGenerationOptions.h"

#include "CommonLib/CaseCompare.h"
#include "CommonLib/LoadTypeMappings.h"
#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "KelObjectType/GenSpec.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {

// Names and titles serve as element names for SelectChildElement too, so changing one changes what
// an import finds in existing documents.
constexpr const wchar_t* CodeGenerationGroupName = L"Code Generation";
constexpr const wchar_t* GeneralName = L"General";
constexpr const wchar_t* SsisName = L"SQL Server Integration Services (SSIS)";
constexpr const wchar_t* DefaultProceduresName = L"Default Update Procedure Options";
constexpr const wchar_t* StatisticsName = L"Generated Code Statistics";
// Stored in ta_text_1 in place of a version to mean that SSIS is off, so one column carries both
// the on/off state and the version. Text reads compare it without regard to ASCII case.
constexpr const wchar_t* NotAvailable = L"Not Available";
constexpr std::int32_t GeneralAttributesKey = 0;
// The default specification of object type 1 would also sit under key -1. The type letter keeps
// the two rows apart: M for specifications, G for statistics.
constexpr std::int32_t CodeStatisticsKey = -1;
constexpr const wchar_t* SettingsType = L"M";
constexpr const wchar_t* CodeStatisticsType = L"G";

// ---- General

constexpr const wchar_t* WorkTaskTitle = L"Include VqWrkTask Procedure Call in Generated Procedures";
constexpr const wchar_t* WorkTaskDescription =
    L"Include a call to the VqWrkTask function at the end of most of the generated update procedures. These calls "
    L"to VqWrkTask result in counters being set in the meta table vq_wrk_task_log. These counters can be viewed via a "
    L"query on the view vq_admin_v_task.";
constexpr const wchar_t* ByDefaultTitle = L"Generate Procedures By Default";
constexpr const wchar_t* LegacyTitle = L"Enable Legacy File Load Routine";
constexpr const wchar_t* LegacyDescription = L"Enable Legacy File Load Routine (FastLoad, MultiLoad)";
constexpr const wchar_t* FileLoaderTitle = L"Default File Loader";
constexpr const wchar_t* EndOfStatementTitle = L"\"End Of Statement\" Indicator";
constexpr const wchar_t* EndOfStatementDescription =
    L"Indicates the end of a statement in a SQL block. Default is <EOS>. For instance, the SQL block \"select .... "
    L"<EOS> select ... \" contains two seperate statements.";
// Used twice when loading from a row: as the option's default and as the current value when the
// column is NULL or empty.
constexpr const wchar_t* EndOfStatementDefault = L"<EOS>";
// The column that keeps it: a longer text would be refused part-way through
// a save.
constexpr std::uint32_t EndOfStatementMaximum = Dao::TableAttributesTableRow::Width::ta_text_3;

constexpr const wchar_t* SsisEnabledTitle = L"Enable SSIS load/export";
constexpr const wchar_t* SsisEnabledDescription =
    L"Enable the use of SSIS to load data into the data warehouse and/or to export data from the data warehouse.";
constexpr const wchar_t* SsisVersionTitle = L"SSIS Version";
constexpr const wchar_t* SsisVersionDescription = L"Available version of SQL Server Integration Services.";
constexpr const wchar_t* SsisArchitectureTitle = L"SSIS Architecture";
constexpr const wchar_t* SsisArchitectureDescription = L"Available architecture of SQL Server Integration Services.";

// NULL and empty are both "no text".
std::optional<std::wstring> TextOf(const Dao::TextColumn& column)
{
    // Folding empty into nullopt lets callers test once. Statistics commands do not go through
    // here, so an empty command there stays an empty text.
    std::optional<std::wstring> text = Rdbms::ToOptionalWString(column);
    if (text && text->empty())
        return std::nullopt;
    return text;
}

// This and the next five functions wrap the free converters in lambdas of the shape the enum
// options take, so the row and the document constructors share the same text forms.
EnumToText<TeradataFileLoader> LoaderToText()
{
    return [](TeradataFileLoader value) { return TeradataFileLoaderToText(value); };
}
EnumFromText<TeradataFileLoader> LoaderFromText()
{
    return [](const std::wstring& text) { return TeradataFileLoaderFromText(text); };
}
EnumToText<SsisVersion> VersionToText()
{
    return [](SsisVersion value) { return SsisVersionToText(value); };
}
EnumFromText<SsisVersion> VersionFromText()
{
    return [](const std::wstring& text) { return SsisVersionFromText(text); };
}
EnumToText<Architecture> ArchitectureText()
{
    return [](Architecture value) { return ArchitectureToString(value); };
}
EnumFromText<Architecture> ArchitectureFromText()
{
    return [](const std::wstring& text) { return ParseArchitecture(std::wstring_view(text)); };
}

bool IsNotAvailable(const std::optional<std::wstring>& text)
{
    // A missing text counts as not available, which is why callers may dereference the text once
    // this has returned false.
    return !text || EqualsIgnoreAsciiCase(*text, NotAvailable);
}

std::optional<TeradataFileLoader> StoredLoader(const Dao::TableAttributesTableRow& row)
{
    // FastLoad stands in only for a missing text. Text that is present goes through the converter,
    // and its result is passed on unchanged.
    const std::optional<std::wstring> text = TextOf(row.ta_text_2);
    return text ? TeradataFileLoaderFromText(*text) : TeradataFileLoader::FastLoad;
}

std::optional<SsisVersion> StoredSsisVersion(const Dao::TableAttributesTableRow& row)
{
    const std::optional<std::wstring> text = TextOf(row.ta_text_1);
    // SSIS being off still yields a version: NULL, empty and "Not Available" all give Ssis2012, so
    // the version option has a value to show when SSIS is switched on.
    return IsNotAvailable(text) ? SsisVersion::Ssis2012 : SsisVersionFromText(*text);
}

std::optional<Architecture> StoredArchitecture(const Dao::TableAttributesTableRow& row)
{
    const std::optional<std::wstring> text = TextOf(row.ta_text_4);
    // A missing text gives Bits32, the same value the option uses as its default. The text in the
    // column is parsed, not compared with NotAvailable as the version is.
    return text ? ParseArchitecture(std::wstring_view(*text)) : Architecture::Bits32;
}

// ---- Default update procedures

constexpr std::uint32_t HintMaximum = 256;

std::wstring BuildOptionsDescription(const std::wstring& typeName)
{
    return L"Default procedure build options for " + typeName +
           L"\nNot all options applicable for all target database types";
}

std::wstring HintDescription(const wchar_t* statement)
{
    return std::wstring(L"Enter a Database-compliant hint to be used in the ") + statement +
           L" statement. Parameters such as $TABLE$ will be automatically replaced by the target table name at "
           L"procedure compile time.";
}

// The option defaults, which an options document falls back to; not the
// type's specification defaults.
std::wstring UpdateHintDefault(std::int32_t key, std::int32_t rdbmsType)
{
    // With rdbmsType 2, object type 1 gets TABLOCK and object type 7 gets an empty hint. With any
    // other rdbmsType the hint is empty whatever the object type.
    return rdbmsType == 2 && key != 7 ? L"TABLOCK" : L"";
}

std::wstring InsertHintDefault(std::int32_t rdbmsType)
{
    // Unlike the update hint this does not look at the object type: rdbmsType 2 gives TABLOCK, 5
    // gives APPEND, and the rest an empty hint.
    return rdbmsType == 2 ? L"TABLOCK" : rdbmsType == 5 ? L"APPEND" : L"";
}

// ---- Statistics

constexpr std::uint32_t CommandMaximum = 4000;
// Default for each of the four thresholds. It also counts when saving, as DiffersFromDefaults
// compares against it.
constexpr std::uint32_t ThresholdDefault = 1000;
constexpr const wchar_t* ThresholdDescription =
    L"Number of rows required before statistics are executed in the procedure.";
constexpr const wchar_t* CommandExample =
    L"\nCommand Call Example:\n\nBEGIN\n  dbms_stats.gather_table_stats(ownname=>USER,tabname=>'$TABLE$',estimate_"
    L"percent=>10);\nEND;\n";

std::wstring CommandDescription(const wchar_t* where)
{
    // The argument completes the first sentence: "for Stage tables" reads as "generated procedure
    // for Stage tables." It must therefore come without a full stop.
    return std::wstring(L"Statistics command entered here will be included in the automatically generated procedure ") +
           where +
           L". Parameter $TABLE$ will be automatically replaced by the table name. The key word $UNUSED$ will remove "
           L"the statistics portion from the generated code in procedure." +
           CommandExample;
}

// Where the statistics options' current values come from: the code
// statistics row (none: the defaults), or the section's element of an
// options document (null: the defaults).
struct StatisticsOrigin {
    // Two levels of absence. A null pointer means the values come from a document; a pointer to an
    // empty optional means a repository without the row. The pointer is used only while the
    // options are built, so it may refer to a constructor argument.
    const std::optional<Dao::TableAttributesTableRow>* row;
    XmlElement section;
};

WideStringOption CommandOption(std::wstring name, const wchar_t* where, const StatisticsOrigin& origin,
                               Dao::TextColumn Dao::TableAttributesTableRow::*column)
{
    // Stays empty when the repository has no row, or has one whose column is NULL. The pointer has
    // to be tested before the optional behind it, because for a document there is nothing to
    // dereference.
    std::optional<std::wstring> current;
    if (!origin.row)
        current = WideStringOption::SelectCurrentValue(SelectChildElement(origin.section, name));
    else if (*origin.row)
        current = Rdbms::ToOptionalWString((**origin.row).*column);
    // The name is moved only here, after the document lookup has used it. Moving it earlier would
    // make the lookup search for whatever the moved-from string holds.
    return WideStringOption(std::move(name), CommandDescription(where), L"", current, 0u, CommandMaximum);
}

// Follows the same three cases as CommandOption, for a number column. No lower or upper limit is
// passed, in contrast to the commands, which are held to 4000 characters.
UnsignedInt32Option ThresholdOption(std::wstring name, const StatisticsOrigin& origin,
                                    Dao::IntegerColumn Dao::TableAttributesTableRow::*column)
{
    std::optional<std::uint32_t> current;
    if (!origin.row) {
        current = UnsignedInt32Option::SelectCurrentValue(SelectChildElement(origin.section, name), name);
    } else if (*origin.row) {
        // A NULL column leaves the value unset rather than turning it into 0, so "not stored" and
        // "stored as zero" stay distinct.
        if (const std::optional<std::int32_t> value = ((**origin.row).*column).ToOptional())
            current = static_cast<std::uint32_t>(*value);
    }
    return UnsignedInt32Option(std::move(name), ThresholdDescription, ThresholdDefault, current, std::nullopt,
                               std::nullopt);
}

void AddEntries(std::vector<IterateAndSearchEntry>& entries, std::initializer_list<std::wstring_view> levels,
                const std::vector<IOption*>& options)
{
    // The levels are joined once and reused for each option. The views in the list need to live
    // only for the call, as the joined prefix is a string of its own.
    const std::wstring prefix = JoinOptionPath(levels);
    for (IOption* option : options)
        entries.push_back({JoinOptionPath({prefix, option->GetName()}), option});
}

}  // namespace

ForbiddenBy GetSsisSectionForbiddenBy(Dao::IDisabledLoadTypeMappingsTable& disabled)
{
    // One enabled SSIS mapping is enough to open the section. Disabled SSIS mappings do not count,
    // and an empty list leaves the section forbidden by another option.
    for (const auto& record : ListLoadTypeMappings(disabled))
        if (record.enabled && record.loadType == LoadType::Ssis)
            return ForbiddenBy::Nothing;
    return ForbiddenBy::AnotherOption;
}

// ---------------------------------------------------------------- General

CodeGenerationGeneralSection::CodeGenerationGeneralSection(const InternalOptionsContext& context,
                                                           const Dao::TableAttributesTableRow& row)
    : OptionSection(GeneralName, L"Code generation options"),
      m_includeWorkTaskCall(WorkTaskTitle, WorkTaskDescription, true, IsYesFlag(row.ta_ind_1, true)),
      m_generateProceduresByDefault(ByDefaultTitle, ByDefaultTitle, false, IsYesFlag(row.ta_ind_2, false)),
      m_legacyFileLoadRoutine(LegacyTitle, LegacyDescription, false, IsYesFlag(row.ta_ind_6, false),
                              ForbiddenUnlessTeradata(context)),
      m_defaultFileLoader(FileLoaderTitle, FileLoaderTitle, TeradataFileLoader::FastLoad, StoredLoader(row),
                          LoaderToText(), LoaderFromText(), ForbiddenUnlessTeradata(context)),
      m_endOfStatement(EndOfStatementTitle, EndOfStatementDescription, EndOfStatementDefault,
                       TextOf(row.ta_text_3).value_or(EndOfStatementDefault), std::nullopt, EndOfStatementMaximum)
{}

// Takes the same names, defaults, limits and Teradata lock as the row constructor and differs in
// where current values come from. A change to an option has to be made in both constructors, or
// its behaviour would depend on how it was loaded.
CodeGenerationGeneralSection::CodeGenerationGeneralSection(const InternalOptionsContext& context, XmlElement element)
    : OptionSection(GeneralName, L"Code generation options"),
      m_includeWorkTaskCall(WorkTaskTitle, WorkTaskDescription, true,
                            FromElement{SelectChildElement(element, WorkTaskTitle)}),
      // Offered on every repository, as a load from the repository offers
      // it: an exported value is imported too.
      m_generateProceduresByDefault(ByDefaultTitle, ByDefaultTitle, false,
                                    FromElement{SelectChildElement(element, ByDefaultTitle)}),
      m_legacyFileLoadRoutine(LegacyTitle, LegacyDescription, false,
                              FromElement{SelectChildElement(element, LegacyTitle)}, ForbiddenUnlessTeradata(context)),
      m_defaultFileLoader(FileLoaderTitle, FileLoaderTitle, TeradataFileLoader::FastLoad,
                          FromElement{SelectChildElement(element, FileLoaderTitle)}, LoaderToText(), LoaderFromText(),
                          ForbiddenUnlessTeradata(context)),
      m_endOfStatement(EndOfStatementTitle, EndOfStatementDescription, EndOfStatementDefault,
                       FromElement{SelectChildElement(element, EndOfStatementTitle)}, std::nullopt,
                       EndOfStatementMaximum)
{}

void CodeGenerationGeneralSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    // Lists the same five options that the document constructor looks up. One missing from this
    // list would be left out of an export while the import still searched for it.
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_includeWorkTaskCall, m_generateProceduresByDefault, m_legacyFileLoadRoutine,
                    m_defaultFileLoader, m_endOfStatement);
}

// One column feeds two options. With ta_text_1 holding a version, Enabled is true and the version
// is read from the text; with NULL or "Not Available", Enabled is false and the version is
// Ssis2012. The forbidden reason is given to the section, not to its options.
SsisSection::SsisSection(const Dao::TableAttributesTableRow& row, ForbiddenBy forbiddenBy)
    : OptionSection(SsisName, L"SQL Server Integration Services (SSIS) from Microsoft", forbiddenBy),
      m_enabled(SsisEnabledTitle, SsisEnabledDescription, false, !IsNotAvailable(TextOf(row.ta_text_1))),
      m_version(SsisVersionTitle, SsisVersionDescription, SsisVersion::Ssis2012, StoredSsisVersion(row),
                VersionToText(), VersionFromText()),
      m_architecture(SsisArchitectureTitle, SsisArchitectureDescription, Architecture::Bits32, StoredArchitecture(row),
                     ArchitectureText(), ArchitectureFromText())
{}

// In a document the on/off state and the version are separate elements, so a document can carry a
// version while SSIS is off. The row cannot, as both share one column.
SsisSection::SsisSection(XmlElement element, ForbiddenBy forbiddenBy)
    : OptionSection(SsisName, L"SQL Server Integration Services (SSIS) from Microsoft", forbiddenBy),
      m_enabled(SsisEnabledTitle, SsisEnabledDescription, false,
                FromElement{SelectChildElement(element, SsisEnabledTitle)}),
      m_version(SsisVersionTitle, SsisVersionDescription, SsisVersion::Ssis2012,
                FromElement{SelectChildElement(element, SsisVersionTitle)}, VersionToText(), VersionFromText()),
      m_architecture(SsisArchitectureTitle, SsisArchitectureDescription, Architecture::Bits32,
                     FromElement{SelectChildElement(element, SsisArchitectureTitle)}, ArchitectureText(),
                     ArchitectureFromText())
{}

void SsisSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_enabled, m_version, m_architecture);
}

CodeGenerationGeneralGroup::CodeGenerationGeneralGroup(const InternalOptionsContext& context,
                                                       const Dao::TableAttributesTableRow& row,
                                                       ForbiddenBy ssisForbiddenBy)
    : OptionGroup(GeneralName), m_general(context, row), m_ssis(row, ssisForbiddenBy)
{}

// The group and its first section have the same name, so the general options lie two levels deep:
// a General element inside the General element passed in.
CodeGenerationGeneralGroup::CodeGenerationGeneralGroup(const InternalOptionsContext& context, XmlElement groupElement,
                                                       ForbiddenBy ssisForbiddenBy)
    : OptionGroup(GeneralName),
      m_general(context, SelectChildElement(groupElement, GeneralName)),
      m_ssis(SelectChildElement(groupElement, SsisName), ssisForbiddenBy)
{}

void CodeGenerationGeneralGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // Columns are optional values. Those left unset below are not given to the update, which is
    // how the inaccessible ones are kept out of it.
    Dao::TableAttributesOptionalColumnValues columns;
    const std::optional<bool>& enabled = m_ssis.Enabled().GetCurrentValue();
    const std::optional<SsisVersion>& version = m_ssis.Version().GetCurrentValue();
    // A version is written only if SSIS is on and a real version is chosen. Otherwise the marker
    // is written, so switching SSIS off drops the stored version: after Enabled is false and the
    // row is loaded again, the version reads Ssis2012.
    columns.ta_text_1 = enabled.value_or(false) && version && *version != SsisVersion::NotAvailable
                            ? SsisVersionToText(*version)
                            : std::wstring(NotAvailable);
    // The access test guards the dereference and must stay in front of it. On a repository where
    // the loader option is forbidden, ta_text_2 is left unset instead of being written with a
    // value nobody could choose.
    if (m_general.DefaultFileLoader().IsAccessible())
        columns.ta_text_2 = TeradataFileLoaderToText(*m_general.DefaultFileLoader().GetCurrentValue());
    if (m_general.EndOfStatement().IsAccessible())
        columns.ta_text_3 = *m_general.EndOfStatement().GetCurrentValue();
    if (m_ssis.ArchitectureOption().IsAccessible())
        columns.ta_text_4 = ArchitectureToString(*m_ssis.ArchitectureOption().GetCurrentValue());
    // The flags hand the option itself to BooleanToYesNo, without an access test here, so the
    // treatment of a forbidden legacy routine option is decided in that helper.
    columns.ta_ind_1 = BooleanToYesNo(m_general.IncludeWorkTaskCall());
    columns.ta_ind_2 = BooleanToYesNo(m_general.GenerateProceduresByDefault());
    columns.ta_ind_6 = BooleanToYesNo(m_general.LegacyFileLoadRoutine());
    // Updates the row with key 0 and type M directly, while the other two groups go through
    // SaveAttributesRow and tell it whether their values differ from the defaults.
    dataAccess.GetTableAttributesTable()->UpdateByObjKeyAndType(GeneralAttributesKey, SettingsType, columns);
}

void CodeGenerationGeneralGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_general, m_ssis);
}

// ------------------------------------------------- Default update procedures

bool HasDefaultProcedureBuildOptions(std::int32_t objectTypeKey)
{
    // The range is tested first, so the cast and the type lookup below see only keys from 1 to 32.
    // Keys 0 and 33 return false here.
    if (objectTypeKey < 1 || objectTypeKey > 32)
        return false;
    // These types are left out even where their type information reports an update routine; key 9,
    // for example, returns false without reaching the lookup. Both constructors of the section map
    // use this test, so repository and document cover the same types.
    for (const std::int32_t excluded : {2, 9, 14, 18, 21, 22})
        if (objectTypeKey == excluded)
            return false;
    return GetObjectTypeInfo(static_cast<ObjectType>(objectTypeKey)).HasUpdateRoutine;
}

KelObjectType::GenSpec LoadStoredDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                                                Dao::ITableAttributesTable& attributes)
{
    // The key is negated: object type 7 has its specification in the row with key -7. This keeps
    // these rows clear of the general row, whose key is 0.
    const auto row = Dao::ZeroOrOneRow(attributes.GetByObjKeyAndType(-objectTypeKey, SettingsType));
    if (row) {
        if (const std::optional<std::wstring> text = TextOf(row->ta_text_1))
            return KelObjectType::GenSpec(objectTypeKey, rdbmsType, *text);
    }
    // Reached both without a row and with a row whose text is NULL or empty, so either case yields
    // the type's default specification. SaveToRepository relies on this when it decides whether a
    // specification differs from a missing row.
    return KelObjectType::GenSpec(objectTypeKey, rdbmsType);
}

namespace {

// Where a section's current values come from: the stored specification, or
// the section's element of an options document (null: the option defaults).
struct BuildOptionsOrigin {
    // Serves as the switch between the two sources: when it is set, the section is not looked at.
    // It is only read while the options are constructed, so it may point to a temporary of the
    // caller.
    const KelObjectType::GenSpec* stored;
    XmlElement section;
};

using KelObjectType::BooleanGenSpecItem;
using KelObjectType::GenSpec;
using KelObjectType::WideStringGenSpecItem;

BooleanOption FlagOption(std::wstring name, std::wstring description, bool defaultValue,
                         const BuildOptionsOrigin& origin, BooleanGenSpecItem GenSpec::*item)
{
    // The member pointer picks the item, so one helper serves each flag. A stored specification
    // always supplies a value here; a document may leave it open. The value is fetched before the
    // name is moved into the option below.
    const std::optional<bool> current =
        origin.stored ? std::optional<bool>((origin.stored->*item).Get())
                      : BooleanOption::SelectCurrentValue(SelectChildElement(origin.section, name));
    return BooleanOption(std::move(name), std::move(description), defaultValue, current);
}

WideStringOption HintOption(std::wstring name, const wchar_t* statement, std::wstring defaultValue,
                            const BuildOptionsOrigin& origin, WideStringGenSpecItem GenSpec::*item)
{
    const std::optional<std::wstring> current =
        origin.stored ? std::optional<std::wstring>((origin.stored->*item).Get())
                      : WideStringOption::SelectCurrentValue(SelectChildElement(origin.section, name));
    // Limits a hint to 256 characters. The default comes from the caller, as update and insert
    // hints depend on the database type while select and merge hints default to empty.
    return WideStringOption(std::move(name), HintDescription(statement), std::move(defaultValue), current, 0u,
                            HintMaximum);
}

}  // namespace

ObjectTypeDefaultProcedureBuildOptions::ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey,
                                                                               std::int32_t rdbmsType,
                                                                               const KelObjectType::GenSpec& stored)
    : ObjectTypeDefaultProcedureBuildOptions(objectTypeKey, rdbmsType, &stored, nullptr)
{}

// The element passed in is that of the whole map, the same for each object type. The type's own
// element is looked up in it by display name, which must therefore differ between types.
ObjectTypeDefaultProcedureBuildOptions::ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey,
                                                                               std::int32_t rdbmsType,
                                                                               XmlElement mapElement)
    : ObjectTypeDefaultProcedureBuildOptions(objectTypeKey, rdbmsType, nullptr,
                                             SelectChildElement(mapElement, ObjectTypeDisplayName(objectTypeKey)))
{}

// Common target of both public constructors; one of stored and element is null, depending on the
// source. The defaults given here belong to the options and matter for documents and for showing
// what is default, while stored specifications bring their own values.
ObjectTypeDefaultProcedureBuildOptions::ObjectTypeDefaultProcedureBuildOptions(std::int32_t objectTypeKey,
                                                                               std::int32_t rdbmsType,
                                                                               const KelObjectType::GenSpec* stored,
                                                                               XmlElement element)
    : OptionSection(ObjectTypeDisplayName(objectTypeKey),
                    BuildOptionsDescription(ObjectTypeDisplayName(objectTypeKey))),
      m_batch(FlagOption(L"Process " + GetName() + L" in Batch",
                         L"The process in batch option allows users to select a column to drive data processing in a "
                         L"loop based on the distinct ordered values of the selected column.",
                         false, {stored, element}, &GenSpec::Batch)),
      m_initialBuild(FlagOption(L"Include Initial Load Insert for " + GetName(),
                                L"The include initial load insert option adds an additional insert statement to the "
                                L"update procedure.\nIf the target table is empty, the new insert statement is run in "
                                L"place of the standard generated code.",
                                false, {stored, element}, &GenSpec::InitialBuild)),
      m_zeroKey(FlagOption(L"Insert Zero Key Record for " + GetName(),
                           L"The insert zero key record option adds an insert statement for an unknown record with an "
                           L"artificial key of zero.\nOnly applicable to tables with an artificial key.",
                           true, {stored, element}, &GenSpec::NoZeroKey)),
      m_parallelDml(FlagOption(L"Enable Parallel DML for " + GetName(),
                               L"The parallel DML option adds all code required to the update procedure for enabling "
                               L"Oracle parallel inserts.\nNote: Oracle only.",
                               false, {stored, element}, &GenSpec::ParallelDml)),
      m_distinct(FlagOption(L"Distinct Data Select for " + GetName(),
                            L"The distinct data select option ensures duplicate rows are not added to the table.",
                            false, {stored, element}, &GenSpec::Distinct)),
      m_selectHint(HintOption(L"Select Hint", L"SELECT", L"", {stored, element}, &GenSpec::SelectHint)),
      m_preDelete(FlagOption(L"Delete before Insert for " + GetName(),
                             L"The include delete before insert option enables a delete statement to be added to the "
                             L"update procedure before any update or insert statement.",
                             false, {stored, element}, &GenSpec::PreDelete)),
      m_truncate(FlagOption(L"Truncate",
                            L"The truncate option if chosen will delete all rows from the table before insert.", false,
                            {stored, element}, &GenSpec::DeleteTruncate)),
      m_update(FlagOption(L"Include Update Statement for " + GetName(),
                          L"The include update statement option includes an update statement in the procedure to "
                          L"update changing rows in the table.",
                          false, {stored, element}, &GenSpec::Update)),
      m_minusUpdate(FlagOption(L"Update Changed Rows Only",
                               L"The update changed rows only option uses change detection to work out what rows "
                               L"require updating.",
                               false, {stored, element}, &GenSpec::MinusUpdate)),
      m_updateHint(HintOption(L"Update Hint", L"UPDATE", UpdateHintDefault(objectTypeKey, rdbmsType), {stored, element},
                              &GenSpec::UpdateHint)),
      m_insert(FlagOption(L"Include Insert Statement for " + GetName(),
                          L"The include insert statement option includes an insert statement in the procedure to "
                          L"insert new rows in the table.",
                          false, {stored, element}, &GenSpec::Insert)),
      m_minusInsert(FlagOption(L"Insert New Rows Only",
                               L"The insert new rows only option uses change detection to work out what rows require "
                               L"inserting.",
                               false, {stored, element}, &GenSpec::MinusInsert)),
      m_insertHint(
          HintOption(L"Insert Hint", L"INSERT", InsertHintDefault(rdbmsType), {stored, element}, &GenSpec::InsertHint)),
      m_merge(FlagOption(L"Include Merge Statement for " + GetName(),
                         L"The include merge statement option includes an merge statement in the procedure to merge "
                         L"new/changed rows in the table.",
                         false, {stored, element}, &GenSpec::Merge)),
      m_minusMerge(FlagOption(L"Merge New/Changed Rows Only",
                              L"The merge new/changed rows only option uses change detection to work out what rows "
                              L"require merging.",
                              false, {stored, element}, &GenSpec::MinusMerge)),
      m_mergeHint(HintOption(L"Merge Hint", L"MERGE", L"", {stored, element}, &GenSpec::MergeHint))
{}

void ObjectTypeDefaultProcedureBuildOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    // Writes the section's options under the display name of the type, where the constructor for
    // documents looks them up again.
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_batch, m_initialBuild, m_zeroKey, m_parallelDml, m_distinct, m_selectHint,
                    m_preDelete, m_truncate, m_update, m_minusUpdate, m_updateHint, m_insert, m_minusInsert,
                    m_insertHint, m_merge, m_minusMerge, m_mergeHint);
}

void ObjectTypeDefaultProcedureBuildOptions::ApplyTo(KelObjectType::GenSpec& spec) const
{
    // The forbidden test comes before GetCurrentValue, which carries an access check of its own. A
    // forbidden option or one without a value leaves the item as the caller loaded it, so the
    // result is a merge and not a full replacement.
    const auto flag = [&](const BooleanOption& option, BooleanGenSpecItem& item) {
        if (option.GetForbiddenBy() == ForbiddenBy::Nothing && option.GetCurrentValue())
            item.Set(*option.GetCurrentValue());
    };
    const auto text = [&](const WideStringOption& option, WideStringGenSpecItem& item) {
        if (option.GetForbiddenBy() == ForbiddenBy::Nothing && option.GetCurrentValue())
            item.Set(*option.GetCurrentValue());
    };
    // The pairing of option and item must match the one in the constructor. A pair changed in one
    // place alone would load a value from one item and save it into another.
    flag(m_batch, spec.Batch);
    flag(m_initialBuild, spec.InitialBuild);
    flag(m_zeroKey, spec.NoZeroKey);
    flag(m_parallelDml, spec.ParallelDml);
    flag(m_distinct, spec.Distinct);
    text(m_selectHint, spec.SelectHint);
    flag(m_preDelete, spec.PreDelete);
    flag(m_truncate, spec.DeleteTruncate);
    flag(m_update, spec.Update);
    flag(m_minusUpdate, spec.MinusUpdate);
    text(m_updateHint, spec.UpdateHint);
    flag(m_insert, spec.Insert);
    flag(m_minusInsert, spec.MinusInsert);
    text(m_insertHint, spec.InsertHint);
    flag(m_merge, spec.Merge);
    flag(m_minusMerge, spec.MinusMerge);
    text(m_mergeHint, spec.MergeHint);
}

std::vector<IOption*> ObjectTypeDefaultProcedureBuildOptions::Options()
{
    // Pointers to members of this object, in the order of construction, for the search entries.
    // They become invalid when the section is destroyed or moved.
    return {&m_batch,       &m_initialBuild, &m_zeroKey, &m_parallelDml, &m_distinct,   &m_selectHint,
            &m_preDelete,   &m_truncate,     &m_update,  &m_minusUpdate, &m_updateHint, &m_insert,
            &m_minusInsert, &m_insertHint,   &m_merge,   &m_minusMerge,  &m_mergeHint};
}

DefaultUpdateProcedureOptionsSection::DefaultUpdateProcedureOptionsSection(const InternalOptionsContext& context,
                                                                           Dao::ITableAttributesTable& attributes)
    : OptionSectionMap(DefaultProceduresName, L"")
{
    const std::int32_t rdbmsType = context.Settings().rdbmsType;
    // Builds one section for each eligible type, even where nothing is stored, so the map is
    // complete after loading. Each stored specification is a temporary that lives until
    // try_emplace has finished, long enough for the section to copy its values out.
    for (std::int32_t key = 1; key <= 32; ++key)
        if (HasDefaultProcedureBuildOptions(key))
            try_emplace(static_cast<ObjectType>(key), key, rdbmsType,
                        LoadStoredDefaultGenSpec(key, rdbmsType, attributes));
}

DefaultUpdateProcedureOptionsSection::DefaultUpdateProcedureOptionsSection(const InternalOptionsContext& context,
                                                                           XmlElement element)
    : OptionSectionMap(DefaultProceduresName, L"")
{
    const std::int32_t rdbmsType = context.Settings().rdbmsType;
    // Walks the same keys as the repository constructor and not the elements of the document. A
    // type the document lacks still gets a section, built from a null element, and an element
    // matching no eligible type is never looked at.
    for (std::int32_t key = 1; key <= 32; ++key)
        if (HasDefaultProcedureBuildOptions(key))
            try_emplace(static_cast<ObjectType>(key), key, rdbmsType, element);
}

// The database type is kept in the group because SaveToRepository gets no context, yet needs it to
// rebuild the specifications.
DefaultUpdateProcedureOptionsGroup::DefaultUpdateProcedureOptionsGroup(const InternalOptionsContext& context,
                                                                       Dao::ITableAttributesTable& attributes)
    : OptionGroup(DefaultProceduresName), m_section(context, attributes), m_rdbmsType(context.Settings().rdbmsType)
{}

// Group and section share their name, so the search goes one level further down: the map's element
// is a child of an element with the same name.
DefaultUpdateProcedureOptionsGroup::DefaultUpdateProcedureOptionsGroup(const InternalOptionsContext& context,
                                                                       XmlElement groupElement)
    : OptionGroup(DefaultProceduresName),
      m_section(context, SelectChildElement(groupElement, DefaultProceduresName)),
      m_rdbmsType(context.Settings().rdbmsType)
{}

void DefaultUpdateProcedureOptionsGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // Held in a shared pointer for the whole loop, so the table object stays alive while each type
    // is read and written through it.
    const std::shared_ptr<Dao::ITableAttributesTable> attributes = dataAccess.GetTableAttributesTable();
    for (const auto& [type, section] : m_section) {
        const auto key = static_cast<std::int32_t>(type);
        // The stored items no option shows (version, build type, ANSI joins,
        // NULLs in history) are kept as they are.
        KelObjectType::GenSpec spec = LoadStoredDefaultGenSpec(key, m_rdbmsType, *attributes);
        section.ApplyTo(spec);
        // A missing row reads as the type's default specification.
        Dao::TableAttributesOptionalColumnValues values;
        // The whole specification is stored as one text, so the merge has to be complete before
        // this. Formatting half of it would overwrite the other half of the stored items.
        values.ta_text_1 = spec.Format();
        // The last argument compares the new text with that of the type's default. If they are
        // equal, a missing row would read back the same, so the flag is false; if one hint was
        // changed, the texts differ and it is true.
        SaveAttributesRow(*attributes, -key, SettingsType, values,
                          *values.ta_text_1 != KelObjectType::GenSpec(key, m_rdbmsType).Format());
    }
}

void DefaultUpdateProcedureOptionsGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_section);
}

// ------------------------------------------------------------- Statistics

GeneratedCodeStatisticsSection::GeneratedCodeStatisticsSection(const std::optional<Dao::TableAttributesTableRow>& row)
    : GeneratedCodeStatisticsSection(&row, nullptr)
{}

// The null row pointer marks the document as source. The element itself may be null too, in which
// case the options have no current values to read and fall back to their defaults.
GeneratedCodeStatisticsSection::GeneratedCodeStatisticsSection(XmlElement element)
    : GeneratedCodeStatisticsSection(nullptr, element)
{}

// Titles, descriptions and columns are paired here for both sources. Column numbers do not follow
// the order of the options: stage uses text and value 2, dimension 1, fact 3 and fact partition 4.
// Partition exchange has a command in ta_text_5 and no threshold.
GeneratedCodeStatisticsSection::GeneratedCodeStatisticsSection(const std::optional<Dao::TableAttributesTableRow>* row,
                                                               XmlElement element)
    : OptionSection(StatisticsName, L"Generated Code Statistics statements to be called in procedures."),
      m_stageCommand(CommandOption(L"Include Statistics in Generated Stage Update Procedure", L"for Stage tables",
                                   {row, element}, &Dao::TableAttributesTableRow::ta_text_2)),
      m_stageThreshold(ThresholdOption(L"Stage Table Inserted Rows Threshold for Statistics", {row, element},
                                       &Dao::TableAttributesTableRow::ta_val_2)),
      m_dimensionCommand(CommandOption(L"Include Statistics in Generated Dimension Update Procedure",
                                       L"for Dimension tables", {row, element},
                                       &Dao::TableAttributesTableRow::ta_text_1)),
      m_dimensionThreshold(ThresholdOption(L"Dimension Table Inserted Rows Threshold for Statistics", {row, element},
                                           &Dao::TableAttributesTableRow::ta_val_1)),
      m_factCommand(CommandOption(L"Include Statistics in Generated Fact Update Procedure", L"for Fact tables",
                                  {row, element}, &Dao::TableAttributesTableRow::ta_text_3)),
      m_factThreshold(ThresholdOption(L"Fact Table Inserted Rows Threshold for Statistics", {row, element},
                                      &Dao::TableAttributesTableRow::ta_val_3)),
      m_partitionExchangeCommand(CommandOption(L"Include Statistics during Partition Exchange",
                                               L"during partition exchanges", {row, element},
                                               &Dao::TableAttributesTableRow::ta_text_5)),
      m_factPartitionCommand(CommandOption(L"Include Statistics in Generated Fact Partition Update Procedure",
                                           L"for Partition tables", {row, element},
                                           &Dao::TableAttributesTableRow::ta_text_4)),
      m_factPartitionThreshold(ThresholdOption(L"Fact Partition Table Inserted Rows Threshold for Statistics",
                                               {row, element}, &Dao::TableAttributesTableRow::ta_val_4))
{}

void GeneratedCodeStatisticsSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    // The section's element holds commands and thresholds side by side, told apart by their titles
    // alone.
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_stageCommand, m_stageThreshold, m_dimensionCommand, m_dimensionThreshold,
                    m_factCommand, m_factThreshold, m_partitionExchangeCommand, m_factPartitionCommand,
                    m_factPartitionThreshold);
}

void GeneratedCodeStatisticsSection::ApplyTo(Dao::TableAttributesOptionalColumnValues& columns) const
{
    // An inaccessible option leaves its column unset, so nothing is put into the update for it.
    // The access test has to precede the dereference.
    const auto command = [](const WideStringOption& option, std::optional<std::wstring>& column) {
        if (option.IsAccessible())
            column = *option.GetCurrentValue();
    };
    // The option is unsigned while the column is signed, so the value is cast back here, the
    // reverse of the cast in ThresholdOption.
    const auto threshold = [](const UnsignedInt32Option& option, std::optional<std::int32_t>& column) {
        if (option.IsAccessible())
            column = static_cast<std::int32_t>(*option.GetCurrentValue());
    };
    // Column order, not option order. Each line has to name the same column as the constructor,
    // otherwise a saved stage command would come back as the one for dimensions.
    command(m_dimensionCommand, columns.ta_text_1);
    command(m_stageCommand, columns.ta_text_2);
    command(m_factCommand, columns.ta_text_3);
    command(m_factPartitionCommand, columns.ta_text_4);
    command(m_partitionExchangeCommand, columns.ta_text_5);
    threshold(m_dimensionThreshold, columns.ta_val_1);
    threshold(m_stageThreshold, columns.ta_val_2);
    threshold(m_factThreshold, columns.ta_val_3);
    threshold(m_factPartitionThreshold, columns.ta_val_4);
}

bool GeneratedCodeStatisticsSection::DiffersFromDefaults() const
{
    // An inaccessible option counts as not different, which also keeps the dereference behind the
    // access test.
    const auto differs = [](const auto& option) {
        return option.IsAccessible() && *option.GetCurrentValue() != option.GetDefaultValue();
    };
    // One deviation is enough: empty commands with thresholds of 1000 give false, and changing a
    // single threshold to 500 gives true. A new option has to be added here as well, or a change
    // to it alone would go unnoticed when the row is saved.
    return differs(m_stageCommand) || differs(m_stageThreshold) || differs(m_dimensionCommand) ||
           differs(m_dimensionThreshold) || differs(m_factCommand) || differs(m_factThreshold) ||
           differs(m_partitionExchangeCommand) || differs(m_factPartitionCommand) || differs(m_factPartitionThreshold);
}

std::vector<IOption*> GeneratedCodeStatisticsSection::Options()
{
    // Addresses of this section's own members, so the list must not be kept longer than the
    // section.
    return {&m_stageCommand,          &m_stageThreshold, &m_dimensionCommand,         &m_dimensionThreshold,
            &m_factCommand,           &m_factThreshold,  &m_partitionExchangeCommand, &m_factPartitionCommand,
            &m_factPartitionThreshold};
}

GeneratedCodeStatisticsGroup::GeneratedCodeStatisticsGroup(const std::optional<Dao::TableAttributesTableRow>& row)
    : OptionGroup(StatisticsName), m_section(row)
{}

// The group element contains a section element of the same name, so this lookup is one level below
// the one made by CodeGenerationOptions.
GeneratedCodeStatisticsGroup::GeneratedCodeStatisticsGroup(XmlElement groupElement)
    : OptionGroup(StatisticsName), m_section(SelectChildElement(groupElement, StatisticsName))
{}

void GeneratedCodeStatisticsGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    Dao::TableAttributesOptionalColumnValues columns;
    // The columns are collected first, then saved in one call with the row's key -1 and type G.
    // The flag tells SaveAttributesRow whether anything departs from what a repository without the
    // row would read.
    m_section.ApplyTo(columns);
    SaveAttributesRow(*dataAccess.GetTableAttributesTable(), CodeStatisticsKey, CodeStatisticsType, columns,
                      m_section.DiffersFromDefaults());
}

void GeneratedCodeStatisticsGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_section);
}

// ------------------------------------------------------------ The group

CodeGenerationOptions::CodeGenerationOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess,
                                             const Dao::TableAttributesTableRow& generalAttributes,
                                             Dao::IDisabledLoadTypeMappingsTable& disabledMappings)
    : TopLevelGroup(CodeGenerationGroupName),
      m_general(context, generalAttributes, GetSsisSectionForbiddenBy(disabledMappings)),
      m_defaultUpdateProcedures(context, *dataAccess.GetTableAttributesTable()),
      m_statistics(ReadGeneratedCodeStatisticsRow(dataAccess))
{}

// The lock on the SSIS section comes from the load type mappings and not from the document, so a
// document with SSIS on does not open the section by itself.
CodeGenerationOptions::CodeGenerationOptions(const InternalOptionsContext& context, XmlElement groupElement,
                                             Dao::IDisabledLoadTypeMappingsTable& disabledMappings)
    : TopLevelGroup(CodeGenerationGroupName),
      m_general(context, SelectChildElement(groupElement, GeneralName), GetSsisSectionForbiddenBy(disabledMappings)),
      m_defaultUpdateProcedures(context, SelectChildElement(groupElement, DefaultProceduresName)),
      m_statistics(SelectChildElement(groupElement, StatisticsName))
{}

void CodeGenerationOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // The three members write separate rows: key 0, one negated key per object type, and key -1
    // with type G. None reads a row written by another, so they do not depend on each other's
    // results.
    SaveMembers(dataAccess, m_general, m_defaultUpdateProcedures, m_statistics);
}

void CodeGenerationOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    // The group's element encloses those of its three members, matching the lookups by name in the
    // document constructor.
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_general, m_defaultUpdateProcedures, m_statistics);
}

void CodeGenerationOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    CodeGenerationGeneralSection& general = m_general.General();
    // The path repeats a name where group and section share it: here the levels are "Code
    // Generation", "General" and "General", followed by the option's title. The same happens for
    // the default procedures and the statistics.
    AddEntries(entries, {GetName(), m_general.GetName(), general.GetName()},
               {&general.IncludeWorkTaskCall(), &general.GenerateProceduresByDefault(),
                &general.LegacyFileLoadRoutine(), &general.DefaultFileLoader(), &general.EndOfStatement()});
    SsisSection& ssis = m_general.Ssis();
    AddEntries(entries, {GetName(), m_general.GetName(), ssis.GetName()},
               {&ssis.Enabled(), &ssis.Version(), &ssis.ArchitectureOption()});
    // One block of entries per object type. The type's name is an extra level in the path, which
    // keeps options with equal names, such as "Truncate", apart.
    for (auto& [type, section] : m_defaultUpdateProcedures.Section())
        AddEntries(entries,
                   {GetName(), m_defaultUpdateProcedures.GetName(), m_defaultUpdateProcedures.Section().GetName(),
                    section.GetName()},
                   section.Options());
    AddEntries(entries, {GetName(), m_statistics.GetName(), m_statistics.Section().GetName()},
               m_statistics.Section().Options());
}

std::unique_ptr<TopLevelGroup> CodeGenerationOptions::FromRepository(const InternalOptionsContext& context,
                                                                     const RepositoryOptionsData& data,
                                                                     IDataAccessLayer& dataAccess)
{
    // The mappings are dereferenced here, so data has to hold a table. The general row is taken
    // from data as well, while the specifications and the statistics row are read through
    // dataAccess during construction.
    return std::make_unique<CodeGenerationOptions>(context, dataAccess, data.generalAttributes,
                                                   *data.disabledLoadTypeMappings);
}

std::unique_ptr<TopLevelGroup> CodeGenerationOptions::FromXml(const InternalOptionsContext& context,
                                                              XmlElement groupElement, const FileOptionsData& data,
                                                              IDataAccessLayer&)
{
    // The data access layer is not used: apart from the context and the mappings, the values come
    // from the element. Stored specifications are read only when the group is saved.
    return std::make_unique<CodeGenerationOptions>(context, groupElement, *data.disabledLoadTypeMappings);
}

}  // namespace Orvalin::KelOptions
