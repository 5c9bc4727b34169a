/*
 * Converts rows of the object type table to ObjectTypeConfig values and back. Loading runs each
 * row through FromRow, which copies the plain columns and hands the two option strings to the
 * parsers; Save has the formatters rebuild both strings, checks their lengths and then inserts or
 * updates. Parsers and formatters spell the item keys separately, so a key changed on one side
 * must change on the other. FormatIndexOptions also settles the foreign key fields of the object,
 * so Save can leave a configuration different from what it was before the call.
 */
#include "KelObjectType/ObjectTypeConfig.h"

#include "CommonLib/NumberText.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <stdexcept>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::KelObjectType {
namespace {

// Both a marker in memory and text that reaches the stored row. ParseIndexOptions writes the same
// spelling out in its search text, so the two have to stay alike.
constexpr std::wstring_view kNoForeignKeyIndex = L"(None)";

// The integer at the start of a text as the repository's readers take it:
// leading white space, a sign, the digits up to the first other character;
// no digits read as 0.
// The value of "key" (which ends in "="): the text after it up to the next
// ";", or nothing when the key or the ";" is missing.
std::optional<std::wstring_view> ItemValue(std::wstring_view text, std::wstring_view key)
{
    // A plain substring search. The "=" that ends the key matters: without it OBJCOLOR would also
    // be found at the start of OBJCOLORTXT.
    const auto at = text.find(key);
    if (at == std::wstring_view::npos)
        return std::nullopt;
    const auto start = at + key.size();
    // The search starts right behind the key, so "OBJSUBTYPE=;" gives an empty value, which is not
    // the same as a missing item.
    const auto end = text.find(L';', start);
    if (end == std::wstring_view::npos)
        return std::nullopt;
    // The result is a view into the caller's text; the parsers copy it into a string before they
    // store it.
    return text.substr(start, end - start);
}

std::optional<std::int32_t> IntegerItem(std::wstring_view text, std::wstring_view key)
{
    // A missing item stays empty instead of turning into a number, which lets the parsers leave
    // the field as it was.
    if (auto value = ItemValue(text, key))
        return LeadingDecimal(*value);
    return std::nullopt;
}

bool Contains(std::wstring_view text, std::wstring_view item)
{
    return text.find(item) != std::wstring_view::npos;
}

// The text of `length` characters that starts `offset` characters after the
// end of the key, cut at the end of the text.
std::wstring CountedText(std::wstring_view text, std::size_t keyEnd, std::size_t offset, std::int32_t length)
{
    const std::size_t start = keyEnd + offset;
    // substr throws when it starts beyond the end of the text, so a count with nothing behind it
    // is answered with an empty string here.
    if (start >= text.size())
        return {};
    // A negative length would become a huge unsigned one and take the whole rest; callers pass
    // only lengths above 0.
    return std::wstring(text.substr(start, static_cast<std::size_t>(length)));
}

// Pads with zeros on the left: 3 at two digits gives "03". ParseOptions cuts the count out by
// position, so the width used here and the slice taken there must agree.
std::wstring ZeroPadded(std::size_t number, int digits)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%0*zu", digits, number);
    return buffer;
}

// An empty field writes no item at all, while 0 is written as "KEY=0;", so the two stay distinct
// when read back.
void AppendInteger(std::wstring& out, std::wstring_view key, const std::optional<std::int32_t>& value)
{
    if (value)
        out.append(key).append(std::to_wstring(*value)).append(L";");
}

}  // namespace

ObjectTypeConfig ObjectTypeConfig::FromRow(const Dao::ObjTypeTableRow& row)
{
    ObjectTypeConfig config;
    config.TypeKey = row.ot_type_key.Value();
    config.LikeObject = row.ot_like_obj.ToOptional();
    config.Position = row.ot_position.ToOptional();
    // NULL leaves the field empty; a text other than "Y" or "y" reads as false.
    if (auto visible = Rdbms::ToOptionalWString(row.ot_end_user_visible))
        config.EndUserVisible = *visible == L"Y" || *visible == L"y";
    config.ShortCode = Rdbms::ToOptionalWString(row.ot_short_code);
    config.Description = Rdbms::ToOptionalWString(row.ot_description);
    config.PreFix = Rdbms::ToOptionalWString(row.ot_pre_fix);
    config.PostFix = Rdbms::ToOptionalWString(row.ot_post_fix);
    config.Tablespace = Rdbms::ToOptionalWString(row.ot_tablespace);
    config.IndexTablespace = Rdbms::ToOptionalWString(row.ot_index_tablespace);
    config.Flags = Rdbms::ToOptionalWString(row.ot_flags);
    // The NULL check decides more than whether there is text to parse: ParseIndexOptions sets
    // ForeignKeyIndex even when it finds no item, so only a NULL column leaves that flag empty.
    if (auto indexOptions = Rdbms::ToOptionalWString(row.ot_index_options))
        config.ParseIndexOptions(*indexOptions);
    if (auto options = Rdbms::ToOptionalWString(row.ot_options))
        config.ParseOptions(*options);
    return config;
}

void ObjectTypeConfig::ParseIndexOptions(std::wstring_view text)
{
    if (auto piType = IntegerItem(text, L"TDATAPITYPE="))
        TeradataPiType = piType;
    // Set before the type is looked at. A text without a FOREIGNKEYINDEXTYPE item therefore ends
    // with the flag true and the type unchanged; only the "(None)" item below clears it.
    ForeignKeyIndex = true;
    // A type of the repository's own database (the option takes any text)
    // reads as it was written; the spellings below are read as before.
    if (auto type = ItemValue(text, L"FOREIGNKEYINDEXTYPE="))
        ForeignKeyIndexType = std::wstring(*type);
    if (Contains(text, L"FOREIGNKEYINDEXTYPE=(None);")) {
        ForeignKeyIndex = false;
        ForeignKeyIndexType = std::wstring(kNoForeignKeyIndex);
    }
    // The ";" closing the search text keeps COVERING from matching "COVERING ColumnStore Index;".
    for (std::wstring_view type : {L"COVERING ColumnStore Index", L"COVERING", L"BITMAP"})
        if (Contains(text, L"FOREIGNKEYINDEXTYPE=" + std::wstring(type) + L";"))
            ForeignKeyIndexType = std::wstring(type);
    // Both spellings of the regular index stand for the repository database's
    // own name of it.
    for (std::wstring_view regular : {L"FOREIGNKEYINDEXTYPE=BTREE;", L"FOREIGNKEYINDEXTYPE=(Regular);"})
        if (Contains(text, regular))
            ForeignKeyIndexType = IndexTypeDisplayName(0, 1);
}

void ObjectTypeConfig::ParseOptions(std::wstring_view text)
{
    if (auto color = IntegerItem(text, L"OBJCOLOR="))
        ObjColor = color;
    if (auto color = IntegerItem(text, L"OBJCOLORTXT="))
        ObjColorTxt = color;
    if (auto target = IntegerItem(text, L"OBJTGTKEY="))
        ObjTgtKey = target;
    if (auto subType = ItemValue(text, L"OBJSUBTYPE="))
        ObjSubType = std::wstring(*subType);
    // A number other than 0 or 1 clears the field, even one set earlier, whereas a missing item
    // keeps it.
    if (auto action = IntegerItem(text, L"OBJTGTSET=")) {
        if (*action == 0 || *action == 1)
            ObjTgtSet = action;
        else
            ObjTgtSet.reset();
    }

    // "N" wins when both items are present. With neither, AutoAddKey keeps its value and the type
    // and transformation below are not read.
    const bool keyOff = Contains(text, L"AUTOADDKEY=N;");
    if (keyOff || Contains(text, L"AUTOADDKEY=Y;")) {
        AutoAddKey = !keyOff;
        // The key column's data type and transformation are kept while no
        // key is added too (the options still offer them then).
        constexpr std::wstring_view typeKey = L"AUTOADDTYPE=";
        if (const auto at = text.find(typeKey); at != std::wstring_view::npos) {
            const auto keyEnd = at + typeKey.size();
            // The item carries its own length, so the text may itself contain ";". For
            // "AUTOADDTYPE=03;INT;" the two characters after the key give 3, and the text starts 3
            // characters after the key, past "03;", which yields "INT".
            const std::int32_t length = LeadingDecimal(text.substr(keyEnd, 2));
            if (length > 0)
                AutoAddType = CountedText(text, keyEnd, 3, length);
        }
        constexpr std::wstring_view transformKey = L"AUTOADDTRANSFORM=";
        if (const auto at = text.find(transformKey); at != std::wstring_view::npos) {
            const auto keyEnd = at + transformKey.size();
            // Same layout with a three-digit count, so the text starts 4 characters after the key.
            const std::int32_t length = LeadingDecimal(text.substr(keyEnd, 3));
            if (length > 0)
                AutoAddTransform = CountedText(text, keyEnd, 4, length);
        }
    }

    // Unlike the other fields, the icon is cleared first: a text without the item leaves no icon
    // name.
    IconFileName.reset();
    if (auto length = IntegerItem(text, L"IconFileName~=")) {
        const auto at = text.find(L"IconFileName~=");
        // IntegerItem succeeded, so the key and a ";" behind it are both there and neither search
        // can fail. The count has no fixed width, which is why the text is measured from the ";":
        // "IconFileName~=8;fact.ico;" gives the 8 characters "fact.ico".
        const auto separator = text.find(L';', at);
        if (*length > 0) {
            std::wstring icon = CountedText(text, separator, 1, *length);
            if (!icon.empty())
                IconFileName = std::move(icon);
        }
    }
}

// Not const, and not repeatable for an empty type: the first call writes no type item but sets the
// field to "(None)", so a second call writes "FOREIGNKEYINDEXTYPE=(None);".
std::wstring ObjectTypeConfig::FormatIndexOptions()
{
    std::wstring out;
    AppendInteger(out, L"TDATAPITYPE=", TeradataPiType);
    if (ForeignKeyIndexType) {
        out += L"FOREIGNKEYINDEXTYPE=" + *ForeignKeyIndexType + L";";
        ForeignKeyIndex = !EqualsIgnoreAsciiCase(*ForeignKeyIndexType, kNoForeignKeyIndex);
    } else {
        ForeignKeyIndex = false;
        ForeignKeyIndexType = std::wstring(kNoForeignKeyIndex);
    }
    return out;
}

std::wstring ObjectTypeConfig::FormatOptions() const
{
    std::wstring out;
    AppendInteger(out, L"OBJCOLOR=", ObjColor);
    AppendInteger(out, L"OBJCOLORTXT=", ObjColorTxt);
    AppendInteger(out, L"OBJTGTKEY=", ObjTgtKey);
    AppendInteger(out, L"OBJTGTSET=", ObjTgtSet);
    if (ObjSubType)
        out += L"OBJSUBTYPE=" + *ObjSubType + L";";
    // Written unconditionally because ParseOptions reads the two items below only when an
    // AUTOADDKEY item is present. An empty AutoAddKey thus comes back as false.
    out += AutoAddKey.value_or(false) ? L"AUTOADDKEY=Y;" : L"AUTOADDKEY=N;";
    if (AutoAddType && !AutoAddType->empty())
        out += L"AUTOADDTYPE=" + ZeroPadded(AutoAddType->size(), 2) + L";" + *AutoAddType + L";";
    if (AutoAddTransform && !AutoAddTransform->empty())
        out += L"AUTOADDTRANSFORM=" + ZeroPadded(AutoAddTransform->size(), 3) + L";" + *AutoAddTransform + L";";
    if (IconFileName && !IconFileName->empty())
        out += L"IconFileName~=" + std::to_wstring(IconFileName->size()) + L";" + *IconFileName + L";";
    return out;
}

void ObjectTypeConfig::Save(const std::shared_ptr<Dao::IObjTypeTable>& table)
{
    // The lookup goes by key alone, without the class, and decides between update and insert at
    // the end.
    const bool exists = !table->GetByTypeKey(TypeKey)->WasEmpty();

    Dao::IObjTypeTable::OptionalColumns columns;
    columns.ot_short_code = ShortCode;
    columns.ot_description = Description;
    columns.ot_class = L"U";
    columns.ot_pre_fix = PreFix;
    columns.ot_post_fix = PostFix;
    columns.ot_tablespace = Tablespace;
    columns.ot_index_tablespace = IndexTablespace;
    columns.ot_like_obj = LikeObject;
    columns.ot_sub_type = 0;
    columns.ot_position = Position;
    // An empty optional gives the column no value, so an update leaves the stored mark alone;
    // false is a value and writes "N".
    if (EndUserVisible)
        columns.ot_end_user_visible = *EndUserVisible ? L"Y" : L"N";
    columns.ot_flags = Flags;
    // This changes the foreign key fields before the length checks, so they stay changed even when
    // the save is refused.
    columns.ot_index_options = FormatIndexOptions();
    columns.ot_options = FormatOptions();
    // Each text gathers several settings (an icon file's name among them), so
    // only the whole can be held to its column: refused here, naming the
    // object type, rather than by the repository.
    const auto requireFits = [&](const std::wstring& text, std::size_t width) {
        if (Utf16Length(text) > width)
            throw SettingsTooLongError(Utf16ToUtf8(L"The settings of the object type \"" + Description.value_or(L"") +
                                                   L"\" come to more than the " + std::to_wstring(width) +
                                                   L" characters the repository takes"));
    };
    // Both checks come before the write, so a text that is too long leaves the row untouched. A
    // text of exactly the column's width passes.
    requireFits(*columns.ot_index_options, Dao::ObjTypeTableRow::Width::ot_index_options);
    requireFits(*columns.ot_options, Dao::ObjTypeTableRow::Width::ot_options);

    if (exists)
        table->UpdateByTypeKey(TypeKey, columns);
    else
        table->Insert(TypeKey, columns);
}

std::vector<ObjectTypeConfig> LoadObjectTypeConfigs(const std::shared_ptr<Dao::IObjTypeTable>& table)
{
    std::vector<ObjectTypeConfig> configs;
    // The order of the result is the order in which the table hands out the rows; nothing is
    // sorted here. A row that FromRow refuses ends the whole load.
    for (auto rows = table->GetByClass(L'U'); !rows->AtEnd(); rows->MoveNext())
        configs.push_back(ObjectTypeConfig::FromRow(rows->Current()));
    return configs;
}

std::optional<ObjectTypeConfig> LoadObjectTypeConfig(const std::shared_ptr<Dao::IObjTypeTable>& table, ObjectType type)
{
    // The enumerator's number is the type key stored in the row.
    const auto row = Dao::ZeroOrOneRow(table->GetByTypeKeyAndClass(static_cast<std::int32_t>(type), L'U'));
    if (!row)
        return std::nullopt;
    return ObjectTypeConfig::FromRow(*row);
}

}  // namespace Orvalin::KelObjectType
