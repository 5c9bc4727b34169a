/*
 * Turns a specification text into typed items and back. Each item searches the whole text for
 * itself with a regular expression, so input order is free, while Format joins the items in one
 * fixed order. A GenSpec is first filled with defaults chosen by object type key and RDBMS type,
 * and the text is then laid over them. An absent flag becomes false, but an absent text or
 * enumeration keeps its default. The load functions at the end take the text from a table
 * attributes row.
 */
#include "KelObjectType/GenSpec.h"

#include <boost/regex.hpp>
#include <cwctype>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::KelObjectType {
namespace {

constexpr std::int32_t kStage = static_cast<std::int32_t>(ObjectType::Stage);
constexpr std::int32_t kSqlServer = 2;
constexpr std::int32_t kOracle = 5;

// The name as a literal part of a pattern.
std::wstring Escaped(const std::wstring& name)
{
    // Letters and digits must stay bare, because a backslash before one can give it a meaning of
    // its own in a Perl pattern, as in \d. Other characters are escaped, so "a.b" becomes "a\.b"
    // and matches only a real dot.
    std::wstring escaped;
    for (wchar_t c : name) {
        if (!std::iswalnum(c) && c != L'_')
            escaped += L'\\';
        escaped += c;
    }
    return escaped;
}

// Searches the text for an item: the pattern begins where an item begins,
// so that "Update" is never found inside "Minus_Update". The text is searched
// with a ";" before it, which stands for its start.
bool FindItem(std::wstring_view text, const std::wstring& name, const wchar_t* suffix, boost::wsmatch& match,
              std::wstring& searched)
{
    const boost::wregex pattern(L";" + Escaped(name) + suffix, boost::regex::perl | boost::regex::icase);
    // The match holds iterators into this string, not copies of it. The caller therefore owns the
    // string and must keep it alive and unchanged for as long as it reads the match.
    searched = L";";
    searched.append(text);
    return boost::regex_search(searched, match, pattern);
}

// A value is read on its own line: up to the first ";", a "~" before it dropped.
constexpr const wchar_t* kValueSuffix = L":([^\\r\\n]*?)~?;";

}  // namespace

template <typename T>
GenSpecItemBase<T>::GenSpecItemBase(std::wstring name) : m_name(std::move(name))
{
    // The checks read the member because the argument has already been moved from.
    if (m_name.empty())
        throw std::invalid_argument("Name must not be empty");
    // These characters separate names, values and items in the text, so a name holding one would
    // blur where the name ends.
    if (m_name.find_first_of(L":~;") != std::wstring::npos)
        throw std::invalid_argument("Name must not contain characters : ~ or ;");
}

// The member functions are defined in this source file, so other files can link only to the
// instantiations named here. An item with a new value type needs its own line.
template class GenSpecItemBase<bool>;
template class GenSpecItemBase<std::wstring>;
template class GenSpecItemBase<BuildType>;

BooleanGenSpecItem::BooleanGenSpecItem(std::wstring name, std::int32_t writeStyle, bool inverted)
    : GenSpecItemBase<bool>(std::move(name)), m_writeStyle(writeStyle), m_inverted(inverted)
{}

bool BooleanGenSpecItem::Get() const
{
    // Get and Set negate alike, so the inversion cancels out for callers. It shows only before the
    // first Set: the stored value starts as false, which an inverted flag reports as true.
    return m_inverted ? !m_value : m_value;
}

void BooleanGenSpecItem::Set(const bool& value)
{
    m_value = m_inverted ? !value : value;
}

bool BooleanGenSpecItem::Parse(std::wstring_view text)
{
    boost::wsmatch match;
    std::wstring searched;
    // The explicit form is looked for in the whole text first, so "X~;X=FALSE;" reads as false
    // although the bare mark stands further left. The result false means that the item was found,
    // whatever its value.
    if (FindItem(text, m_name, L"=(TRUE|FALSE);", match, searched)) {
        Set(EqualsIgnoreAsciiCase(match.str(1), L"TRUE"));
        return false;
    }
    // Without an explicit form, presence alone decides, with or without the "~". Absence
    // overwrites the earlier value, so a default of true does not survive a text that omits the
    // flag.
    Set(FindItem(text, m_name, L"~?;", match, searched));
    return !Get();
}

std::wstring BooleanGenSpecItem::Format() const
{
    if (m_writeStyle == ExplicitForm)
        return m_name + (Get() ? L"=TRUE;" : L"=FALSE;");
    // Writing nothing for false loses nothing, because Parse reads an absent flag as false.
    return Get() ? m_name + L"~;" : std::wstring();
}

WideStringGenSpecItem::WideStringGenSpecItem(std::wstring name, std::wstring value)
    : GenSpecItemBase<std::wstring>(std::move(name))
{
    m_value = std::move(value);
}

bool WideStringGenSpecItem::Parse(std::wstring_view text)
{
    boost::wsmatch match;
    std::wstring searched;
    // A missing item leaves the value as it was. "Select_Hint:~;" counts as found with an empty
    // value, and does replace it.
    if (!FindItem(text, m_name, kValueSuffix, match, searched))
        return true;
    Set(match.str(1));
    return false;
}

std::wstring WideStringGenSpecItem::Format() const
{
    // Written even when the value is empty, so that reading the text back clears a non-empty
    // default instead of keeping it.
    return m_name + L":" + Get() + L"~;";
}

template <typename E>
EnumerationGenSpecItem<E>::EnumerationGenSpecItem(std::wstring name, ToText toText, FromText fromText)
    : GenSpecItemBase<E>(std::move(name)), m_toText(std::move(toText)), m_fromText(std::move(fromText))
{}

template <typename E>
bool EnumerationGenSpecItem<E>::Parse(std::wstring_view text)
{
    boost::wsmatch match;
    std::wstring searched;
    if (!FindItem(text, this->m_name, kValueSuffix, match, searched))
        return true;
    // The conversion runs before Set, so if it throws, the item still has its earlier value.
    this->Set(m_fromText(match.str(1)));
    return false;
}

template <typename E>
std::wstring EnumerationGenSpecItem<E>::Format() const
{
    return this->m_name + L":" + m_toText(this->Get()) + L"~;";
}

template class EnumerationGenSpecItem<BuildType>;

// NoZeroKey is the one inverted flag here. That changes its stored bool, but neither its written
// form nor what Get returns.
GenSpec::GenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType)
    : m_objectTypeKey(objectTypeKey),
      m_rdbmsType(rdbmsType),
      Version(L"Version", L""),
      SbType(L"sbtype", &BuildTypeToText, &BuildTypeFromText),
      AnsiJoin(L"sansijoin", BooleanGenSpecItem::PresenceForm, false),
      InitialBuild(L"InitialBuild", BooleanGenSpecItem::PresenceForm, false),
      NoZeroKey(L"NoZeroKey", BooleanGenSpecItem::PresenceForm, true),
      ParallelDml(L"ParallelDml", BooleanGenSpecItem::PresenceForm, false),
      Distinct(L"Distinct", BooleanGenSpecItem::PresenceForm, false),
      PreDelete(L"PreDelete", BooleanGenSpecItem::PresenceForm, false),
      DeleteTruncate(L"DeleteTruncate", BooleanGenSpecItem::PresenceForm, false),
      Batch(L"Batch", BooleanGenSpecItem::PresenceForm, false),
      SelectHint(L"Select_Hint", L""),
      Update(L"Update", BooleanGenSpecItem::PresenceForm, false),
      MinusUpdate(L"Minus_Update", BooleanGenSpecItem::PresenceForm, false),
      UpdateHint(L"Update_Hint", L""),
      Insert(L"Insert", BooleanGenSpecItem::PresenceForm, false),
      MinusInsert(L"Minus_Insert", BooleanGenSpecItem::PresenceForm, false),
      InsertHint(L"Insert_Hint", L""),
      Merge(L"Merge", BooleanGenSpecItem::PresenceForm, false),
      MinusMerge(L"Minus_Merge", BooleanGenSpecItem::PresenceForm, false),
      MergeHint(L"Merge_Hint", L""),
      HisNullSupport(L"HISNullSupport", BooleanGenSpecItem::PresenceForm, false)
{
    SetDefaults();
}

GenSpec::GenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType, std::wstring_view text)
    : GenSpec(objectTypeKey, rdbmsType)
{
    // The delegated constructor has set every default by now. With type 7, RDBMS 2 and the text
    // "Update~;", Update becomes true, Insert and PreDelete drop from true to false, and
    // InsertHint keeps "TABLOCK".
    ParseAll(text);
}

void GenSpec::SetDefaults()
{
    const bool stage = m_objectTypeKey == kStage;
    Version.Set(L"08010");
    SbType.Set(BuildType::Set);
    AnsiJoin.Set(false);
    InitialBuild.Set(false);
    NoZeroKey.Set(true);
    ParallelDml.Set(false);
    Distinct.Set(false);
    PreDelete.Set(stage);
    DeleteTruncate.Set(stage);
    Batch.Set(false);
    SelectHint.Set(L"");
    Update.Set(!stage);
    MinusUpdate.Set(!stage);
    // Both tests together form the condition, so Stage on SQL Server gets an empty update hint,
    // while its insert hint below is still "TABLOCK".
    UpdateHint.Set(!stage && m_rdbmsType == kSqlServer ? L"TABLOCK" : L"");
    Insert.Set(true);
    MinusInsert.Set(true);
    InsertHint.Set(m_rdbmsType == kSqlServer ? L"TABLOCK" : m_rdbmsType == kOracle ? L"APPEND" : L"");
    Merge.Set(false);
    MinusMerge.Set(false);
    MergeHint.Set(L"");
    // For Stage the result is false without a catalogue lookup; other types take the catalogue's
    // default.
    HisNullSupport.Set(!stage && GetObjectTypeInfo(static_cast<ObjectType>(m_objectTypeKey)).HisNullSupportDefault);
}

// The order of these calls does not affect the result, since each item scans the full text. The
// return values are dropped because absence is no error. An empty text turns off every flag and
// leaves the texts and the build type at their defaults.
void GenSpec::ParseAll(std::wstring_view text)
{
    Version.Parse(text);
    SbType.Parse(text);
    AnsiJoin.Parse(text);
    InitialBuild.Parse(text);
    NoZeroKey.Parse(text);
    ParallelDml.Parse(text);
    Distinct.Parse(text);
    PreDelete.Parse(text);
    DeleteTruncate.Parse(text);
    Batch.Parse(text);
    SelectHint.Parse(text);
    Update.Parse(text);
    MinusUpdate.Parse(text);
    UpdateHint.Parse(text);
    Insert.Parse(text);
    MinusInsert.Parse(text);
    InsertHint.Parse(text);
    Merge.Parse(text);
    MinusMerge.Parse(text);
    MergeHint.Parse(text);
    HisNullSupport.Parse(text);
}

std::wstring GenSpec::Format() const
{
    // An item added to the class must be added here and in ParseAll, or its value is lost when a
    // specification is written and read back.
    return Version.Format() + SbType.Format() + AnsiJoin.Format() + InitialBuild.Format() + NoZeroKey.Format() +
           ParallelDml.Format() + Distinct.Format() + PreDelete.Format() + DeleteTruncate.Format() + Batch.Format() +
           SelectHint.Format() + Update.Format() + MinusUpdate.Format() + UpdateHint.Format() + Insert.Format() +
           MinusInsert.Format() + InsertHint.Format() + Merge.Format() + MinusMerge.Format() + MergeHint.Format() +
           HisNullSupport.Format();
}

GenSpec LoadDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType,
                           const std::shared_ptr<Dao::IRowSet<Dao::TableAttributesTableRow>>& rows)
{
    const auto row = Dao::ZeroOrOneRow(rows);
    if (!row || row->ta_text_1.IsNull())
        throw std::runtime_error("No default gen spec exists for object type");
    return GenSpec(objectTypeKey, rdbmsType, Rdbms::ToWString(row->ta_text_1));
}

GenSpec LoadDefaultGenSpec(std::int32_t objectTypeKey, std::int32_t rdbmsType, Dao::ITableAttributesTable& attributes)
{
    // The sign separates a type's own attributes from those of an object: type 7 is asked for as
    // key -7.
    return LoadDefaultGenSpec(objectTypeKey, rdbmsType, attributes.GetByObjKeyAndType(-objectTypeKey, L"M"));
}

}  // namespace Orvalin::KelObjectType
