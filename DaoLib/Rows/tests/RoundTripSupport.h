#pragma once
// The machinery of the row round trips, shared by the SQLite and the stand
// variants: the values put into the table of each one-table entry of
// RowTables.h and the checks of what comes back through the bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Rows/tests/RowTables.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin::Dao::RowTesting {

inline std::string SqlType(const Stand::SchemaColumn& column)
{
    if (column.type == "varchar" || column.type == "char")
        return column.type + "(" + std::to_string(column.width) + ")";
    return column.type;
}

enum class Fill { FullWidth, Null, TooWide };

// The value of entry i (0-based) of a row; every column gets its own value so
// that a value landing in the wrong member shows.
inline std::wstring TextValue(std::size_t i, std::uint64_t width, Fill fill)
{
    const std::uint64_t length = fill == Fill::TooWide ? width + 1 : width;
    std::wstring text(length, static_cast<wchar_t>(L'a' + i % 26));
    text[0] = L'\u00e4';  // outside ASCII, inside one UTF-16 unit
    return text;
}
inline std::int32_t IntegerValue(std::size_t i)
{
    return static_cast<std::int32_t>(100000 + i);
}
inline SQL_TIMESTAMP_STRUCT TimestampValue(std::size_t i)
{
    SQL_TIMESTAMP_STRUCT value{};
    value.year = 2026;
    value.month = 12;
    value.day = static_cast<SQLUSMALLINT>(1 + i % 28);
    value.hour = 10;
    value.minute = static_cast<SQLUSMALLINT>(i % 60);
    value.second = 42;
    return value;
}

inline bool IsColumnName(const std::wstring& text)
{
    if (text.empty() || std::iswdigit(text[0]))
        return false;
    for (wchar_t c : text) {
        if (!(c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    }
    return true;
}

// Texts as the RDBMS of `variant` takes them: on Oracle a text longer than a
// string literal holds goes in pieces.
inline std::wstring Literal(const Rdbms::ColumnBinding& binding, std::size_t i, Fill fill,
                            DaoClassVariant variant = DaoClassVariant::Base)
{
    if (fill == Fill::Null)
        return L"NULL";
    switch (binding.Buffer->ValueType()) {
        case SQL_C_SLONG:
        case SQL_C_SSHORT:
            return std::to_wstring(IntegerValue(i));
        case SQL_C_TIMESTAMP: {
            const auto t = TimestampValue(i);
            wchar_t text[32];
            std::swprintf(text, 32, L"'%04d-%02d-%02d %02d:%02d:%02d'", t.year, t.month, t.day, t.hour, t.minute,
                          t.second);
            return text;
        }
        default:
            return QuoteLongText(variant, TextValue(i, binding.ItemCount, fill));
    }
}

inline std::string Narrow(const std::wstring& text)
{
    return Utf16ToUtf8(text);
}

// Checks the member of entry i after a fetch of a row filled with `fill`.
inline void ExpectMember(const Rdbms::ColumnBinding& binding, std::size_t i, Fill fill)
{
    SCOPED_TRACE(Narrow(binding.ColumnName));
    const bool replaced = !IsColumnName(binding.ColumnName);
    switch (binding.Buffer->ValueType()) {
        case SQL_C_SLONG: {
            auto& member = *static_cast<IntegerColumn*>(binding.Buffer);
            if (replaced) {
                EXPECT_EQ(member.Value(), 0);  // a routine key that the table kind lacks
            } else if (fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
                try {
                    member.Value();
                    ADD_FAILURE() << "a NULL integer was read as a value";
                } catch (const std::logic_error& error) {
                    EXPECT_STREQ(error.what(), "Can't access null object");
                }
            } else {
                EXPECT_EQ(member.Value(), IntegerValue(i));
            }
            break;
        }
        case SQL_C_TIMESTAMP: {
            auto& member = *static_cast<TimestampColumn*>(binding.Buffer);
            if (fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
            } else {
                const auto expected = TimestampValue(i);
                const auto& value = member.Value();
                EXPECT_EQ(value.year, expected.year);
                EXPECT_EQ(value.day, expected.day);
                EXPECT_EQ(value.minute, expected.minute);
                EXPECT_EQ(value.second, expected.second);
            }
            break;
        }
        case SQL_C_WCHAR: {
            auto& member = *static_cast<TextColumn*>(binding.Buffer);
            if (replaced || fill == Fill::Null) {
                EXPECT_TRUE(member.IsNull());
            } else if (fill == Fill::TooWide) {
                try {
                    Rdbms::ToWString(member);
                    ADD_FAILURE() << "a value wider than its column was accepted";
                } catch (const std::logic_error& error) {
                    EXPECT_STREQ(error.what(), "Data is not valid");
                }
            } else {
                EXPECT_EQ(Rdbms::ToWString(member), TextValue(i, binding.ItemCount, fill));
            }
            break;
        }
        default:
            ADD_FAILURE() << "unexpected member kind";
    }
}

// Puts one row at full width, one of NULLs and one with every text one
// character too wide into the case's table and reads each back. The stand's
// tables refuse a value wider than its column, so there the too-wide texts come
// from a select list of literals in the columns' places.
inline void RunRoundTrip(Rdbms::IConnection& connection, const RowTables& c, const std::wstring& schemaPrefix,
                         bool tooWideThroughTable, DaoClassVariant variant = DaoClassVariant::Base)
{
    const Stand::SchemaTable& schema = DescribedTable(c.tables.at(0));
    // An identity column given NULL is filled by the database: it reads back
    // a value.
    const auto nullable = [&schema](const std::wstring& column) {
        const Stand::SchemaColumn* described = FindColumn(schema, Narrow(column));
        return described == nullptr || (described->nullable && schema.identity != described->name);
    };
    auto scratch = c.makeRow();
    const ColumnBindings bindings = c.bindings(scratch.get());
    const std::wstring table = schemaPrefix + Utf8ToUtf16(c.tables.at(0));

    for (Fill fill : {Fill::FullWidth, Fill::Null, Fill::TooWide}) {
        SCOPED_TRACE(static_cast<int>(fill));
        const Fill stored = fill == Fill::TooWide && !tooWideThroughTable ? Fill::FullWidth : fill;
        auto statement = connection.CreateStatement();
        statement->ExecDirect(L"DELETE FROM " + table);
        std::wstring columns, values, selectList;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const auto& binding = bindings[i];
            std::wstring item = binding.ColumnName;
            if (IsColumnName(binding.ColumnName)) {
                columns += (columns.empty() ? L"" : L", ") + binding.ColumnName;
                const Fill columnFill =
                    stored == Fill::Null && !nullable(binding.ColumnName) ? Fill::FullWidth : stored;
                values += (values.empty() ? L"" : L", ") + Literal(binding, i, columnFill, variant);
                if (fill != stored && binding.Buffer->ValueType() == SQL_C_WCHAR)
                    item = Literal(binding, i, fill, variant);
            }
            selectList += (selectList.empty() ? L"" : L", ") + item;
        }
        // A row that reads part of a keyed table leaves out key columns
        // the table still needs.
        for (const auto& described : schema.columns) {
            const std::wstring name = Utf8ToUtf16(described.name);
            const bool bound = std::any_of(bindings.begin(), bindings.end(),
                                           [&](const auto& binding) { return binding.ColumnName == name; });
            if (bound || described.nullable)
                continue;
            const bool text = described.type == "varchar" || described.type == "char" || described.type == "text";
            columns += L", " + name;
            values += text ? L", 'k'" : L", 0";
        }
        statement->ExecDirect(L"INSERT INTO " + table + L" (" + columns + L") VALUES (" + values + L")");
        c.read(statement, L"SELECT " + selectList + L" FROM " + table, [&](const ColumnBindings& read) {
            ASSERT_EQ(read.size(), bindings.size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                if (fill == Fill::Null && IsColumnName(read[i].ColumnName) && !nullable(read[i].ColumnName)) {
                    continue;
                }
                ExpectMember(read[i], i, fill);
            }
        });
    }
}

}  // namespace Orvalin::Dao::RowTesting
