#pragma once
// The text of a statement the program sends to a target database. It is
// made of three things only: the program's own text (a constant of its
// source), the values the table of target fields took (TargetFieldSql in
// TargetFields.h: names, words, numbers, data types, literals quoted by the
// target's own rule, and the fields that are code by nature), and other such
// statements. No other text converts to it, and every way of sending a text
// to a target takes nothing else: a row value pasted without its check does
// not build.
//
// The values the table took, but for code, stay marked in the statement. The
// passes that replace tokens work on the rest only, so that a name goes out
// as it was checked: a column "amount$OBJECT$" or "[SCHEMA.x]" is never
// rewritten by them, and a value they put in is marked in turn.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvalin {

// A text of the program's own source. The constructor runs at compile time
// only, so a text made while the program runs does not convert.
class ProgramSql {
public:
    consteval ProgramSql(const wchar_t* text) : m_text(text) {}
    constexpr std::wstring_view Text() const { return m_text; }

private:
    std::wstring_view m_text;
};

class TargetUnits;
struct TargetSqlMaker;

class TargetSql {
public:
    TargetSql() = default;
    TargetSql(ProgramSql text) : m_text(text.Text()) {}

    // The digits of a number the program holds.
    static TargetSql Number(std::int64_t value);

    TargetSql& operator+=(const TargetSql& other);
    TargetSql& operator+=(ProgramSql text)
    {
        m_text.append(text.Text());
        return *this;
    }
    friend TargetSql operator+(TargetSql left, const TargetSql& right)
    {
        left += right;
        return left;
    }
    friend TargetSql operator+(TargetSql left, ProgramSql right)
    {
        left += right;
        return left;
    }
    friend TargetSql operator+(ProgramSql left, const TargetSql& right)
    {
        TargetSql joined(left);
        joined += right;
        return joined;
    }
    bool operator==(const TargetSql&) const = default;

    // The text as the target receives it.
    const std::wstring& Text() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }

    // Units [begin, end) of the text hold one value.
    struct ValueSpan {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool operator==(const ValueSpan&) const = default;
    };
    // The values' places, in order.
    const std::vector<ValueSpan>& Values() const { return m_values; }

    // Whether the text outside the values holds `text`.
    bool CodeHolds(std::wstring_view text) const { return FindInCode(text) != std::wstring::npos; }
    // The first occurrence of `text` from `from` on that shares no unit with
    // a value; npos for none.
    std::size_t FindInCode(std::wstring_view text, std::size_t from = 0) const;
    // Whether the unit at `at` belongs to a value.
    bool InValue(std::size_t at) const;

    // Each occurrence of the token that lies wholly outside the values,
    // replaced by `value`.
    void ReplaceInCode(std::wstring_view token, const TargetSql& value);
    // Each opener + name + closer outside the values whose value `valueOf`
    // gives, replaced by it; the search goes on after the value put in. A
    // name without a value stays; with `closerMayOpen` its closer may open
    // the next one ("$" of "$P...$"). `valueOf` is asked once per name.
    void ReplaceDelimitedInCode(std::wstring_view opener, std::wstring_view closer,
                                const std::function<std::optional<TargetSql>(const std::wstring& name)>& valueOf,
                                bool closerMayOpen);

    // The units from `begin` to `end` with the values among them.
    TargetSql Part(std::size_t begin, std::size_t end) const;
    // The pieces between the occurrences of the separator outside the
    // values.
    std::vector<TargetSql> Split(std::wstring_view separator) const;
    // Without the blanks and line breaks at either end.
    TargetSql Trimmed() const;
    // Every line of the code ending in CR LF, whatever ended it.
    TargetSql WithCrLf() const;

    // The text in the UTF-16 units the driver takes; the statement is spent.
    TargetUnits IntoUnits() &&;
    // The text itself, without a copy; the statement is spent.
    std::wstring IntoText() &&;

private:
    using Held = ValueSpan;

    void AppendValue(std::wstring_view text);
    void AppendCode(std::wstring_view text) { m_text.append(text); }

    std::wstring m_text;
    std::vector<Held> m_values;

    friend struct TargetSqlMaker;
};

// A statement's text as the driver takes it (see TargetSql::IntoUnits).
class TargetUnits {
public:
    const std::u16string& Units() const { return m_units; }

private:
    explicit TargetUnits(std::u16string units) : m_units(std::move(units)) {}
    std::u16string m_units;

    friend class TargetSql;
};

}  // namespace Orvalin
