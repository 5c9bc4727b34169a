/*
 * Turns the text of an answer script into an ordered list of rules and picks the rule that answers
 * a given statement. Parsing cuts each line at its raw tabs first and decodes the escapes of the
 * separate fields afterwards, so an escaped tab cannot split a value. A "when" line opens a rule,
 * and the lines below it fill that rule or its latest result. Answering walks the rules in script
 * order and uses up their counts, so the same statement can get different answers over time.
 */
#include "tests/stand/driver/AnswerScript.h"

#include <sstream>
#include <stdexcept>

namespace Orvalin::Stand {

// The result holds no raw tab, line feed or carriage return, so it fits in one field of one line.
// The backslash is escaped too; otherwise a backslash followed by a plain t would come back from
// UnescapeField as a tab.
std::string EscapeField(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeField(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        switch (field[++i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            // Covers the doubled backslash, and any other escaped character loses its backslash:
            // \x gives x.
            default:
                out += field[i];
        }
    }
    return out;
}

// Keeps empty fields: "a", tab, tab, "b" gives three fields, and a trailing tab adds an empty last
// one. Even an empty line yields one field, so the caller may read index 0 unchecked.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

AnswerScript AnswerScript::Parse(const std::string& text)
{
    AnswerScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    ScriptRule* rule = nullptr;
    // Captures the line counter by reference, so the message names the line being parsed when it
    // is called. Comments and blank lines count as well.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error("answer script line " + std::to_string(number) + ": " + what);
    };
    auto toInt = [&](const std::string& s) -> int64_t {
        try {
            size_t used = 0;
            // stoll stops quietly at the first character it cannot use: "12x" gives 12 with used =
            // 2, which the size comparison turns into an error.
            const int64_t v = std::stoll(s, &used);
            if (used != s.size())
                fail("\"" + s + "\" is not a number");
            return v;
        } catch (const std::logic_error&) {
            // Reached for text without digits and for values out of range, both logic errors. The
            // runtime_error that fail throws above is not one, so it passes this handler
            // unchanged.
            fail("\"" + s + "\" is not a number");
        }
        return 0;
    };
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the line feed; in a file with CRLF endings the carriage return
        // would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> raw = SplitFields(line);
        const std::string& directive = raw[0];
        if (directive == "when") {
            if (raw.size() < 2)
                fail("when needs a match kind");
            ScriptRule next;
            const std::string pattern = raw.size() > 2 ? UnescapeField(raw[2]) : std::string();
            if (raw[1] == "contains")
                next.match = ScriptRule::Match::Contains;
            else if (raw[1] == "equals")
                next.match = ScriptRule::Match::Equals;
            else if (raw[1] == "regex")
                next.match = ScriptRule::Match::Regex;
            else if (raw[1] == "any")
                next.match = ScriptRule::Match::Any;
            else
                fail("unknown match kind \"" + raw[1] + "\"");
            // The size is tested against 3, not the pattern against empty: "when", "equals" and a
            // trailing tab is a valid rule for the empty statement.
            if (next.match != ScriptRule::Match::Any && raw.size() != 3)
                fail("when " + raw[1] + " needs one pattern");
            next.pattern = pattern;
            // Compiled once here, so that a bad expression is reported with its line and Answer
            // can reuse the compiled form.
            if (next.match == ScriptRule::Match::Regex) {
                try {
                    next.regex = std::regex(pattern);
                } catch (const std::regex_error& e) {
                    fail(std::string("bad regular expression: ") + e.what());
                }
            }
            // A rule starts with one empty result, so results.back() below is valid before any
            // "result" line.
            next.results.emplace_back();
            script.m_rules.push_back(std::move(next));
            // Taken anew after each push_back, which may move the rules and leave the earlier
            // pointer dangling.
            rule = &script.m_rules.back();
            continue;
        }
        if (rule == nullptr)
            fail("\"" + directive + "\" before the first \"when\"");
        ScriptResult& result = rule->results.back();
        if (directive == "times" && raw.size() == 2) {
            // 0 makes a rule that never answers, and a negative number one that is never spent.
            rule->remaining = static_cast<int>(toInt(raw[1]));
        } else if (directive == "column" && raw.size() == 3) {
            // Rows are checked against the columns known at that point; a later column would leave
            // the earlier rows one value short.
            if (!result.rows.empty())
                fail("columns must come before the rows");
            result.columns.push_back({UnescapeField(raw[1]), raw[2]});
        } else if (directive == "row") {
            if (raw.size() - 1 != result.columns.size())
                fail("the row has " + std::to_string(raw.size() - 1) + " values for " +
                     std::to_string(result.columns.size()) + " columns");
            std::vector<ScriptValue> row;
            for (size_t i = 1; i < raw.size(); ++i) {
                // Compared before unescaping, which would turn the marker into a plain N. A value
                // that really consists of backslash and N is written with the backslash doubled
                // and so does not match here.
                if (raw[i] == "\\N")
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(UnescapeField(raw[i]));
            }
            result.rows.push_back(std::move(row));
        } else if (directive == "rowcount" && raw.size() == 2) {
            result.rowCount = toInt(raw[1]);
        } else if (directive == "nodata" && raw.size() == 1) {
            result.noData = true;
        } else if (directive == "error" && raw.size() == 4) {
            if (raw[1].size() != 5)
                fail("an SQLSTATE has five characters");
            rule->error = ScriptError{raw[1], static_cast<int32_t>(toInt(raw[2])), UnescapeField(raw[3])};
        } else if ((directive == "info" || directive == "fetcherror") && raw.size() == 4) {
            if (raw[1].size() != 5)
                fail("an SQLSTATE has five characters");
            ScriptError answer{raw[1], static_cast<int32_t>(toInt(raw[2])), UnescapeField(raw[3])};
            if (directive == "info")
                rule->info = std::move(answer);
            else
                result.fetchError = std::move(answer);
        } else if (directive == "result" && raw.size() == 1) {
            rule->results.emplace_back();
        } else {
            fail("malformed directive \"" + directive + "\"");
        }
    }
    return script;
}

std::optional<ScriptRule> AnswerScript::Answer(const std::string& sql)
{
    for (auto& rule : m_rules) {
        // A spent rule is passed over, so a later rule that matches the same statement takes its
        // place.
        if (rule.remaining == 0)
            continue;
        bool hit = false;
        switch (rule.match) {
            case ScriptRule::Match::Contains:
                hit = sql.find(rule.pattern) != std::string::npos;
                break;
            case ScriptRule::Match::Equals:
                hit = sql == rule.pattern;
                break;
            case ScriptRule::Match::Regex:
                hit = std::regex_search(sql, rule.regex);
                break;
            case ScriptRule::Match::Any:
                hit = true;
                break;
        }
        if (!hit)
            continue;
        // Counts down only from a positive number; the default of -1 stays as it is and never
        // reaches 0.
        if (rule.remaining > 0)
            --rule.remaining;
        // Returns a copy whose remaining count already includes this use.
        return rule;
    }
    return std::nullopt;
}

}  // namespace Orvalin::Stand
